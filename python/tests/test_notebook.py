"""The tour notebook, run as Jupyter runs it, then exported as nbconvert
exports it and stepped through in headless Chromium."""

import re
import tempfile
from pathlib import Path

import nbformat
import pytest
from nbclient import NotebookClient

import tree_traversal as tt

TOUR = Path(__file__).resolve().parents[2] / "examples" / "python" / "tour.ipynb"
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


@pytest.fixture(scope="module")
def executed():
    nb = nbformat.read(TOUR, as_version=4)
    NotebookClient(nb, timeout=120, kernel_name="python3",
                   resources={"metadata": {"path": str(TOUR.parent)}}).execute()
    return nb


def outputs_of(nb, source_start):
    for cell in nb.cells:
        if cell.cell_type == "code" and cell.source.startswith(source_start):
            return cell.outputs
    raise AssertionError(f"no cell begins {source_start!r}")


def test_every_cell_runs_without_an_error(executed):
    for cell in executed.cells:
        if cell.cell_type == "code":
            assert all(o.output_type != "error" for o in cell.outputs), cell.source


def test_a_tree_shows_as_its_drawing(executed):
    (out,) = outputs_of(executed, "import tree_traversal")
    svg = out.data["image/svg+xml"]
    tokens = re.findall(r'<g class="node">.*?<text[^>]*>([^<]*)</text>', svg, re.S)
    assert tokens == tt.parse("ab+c*").levelorder()
    assert out.data["text/plain"] == "Tree('(a+b)*c')"


def test_the_player_is_html_and_fetches_nothing(executed):
    (out,) = outputs_of(executed, 'tree.animate("post")')
    page = out.data["text/html"]
    assert "<svg" in page and "Next" in page and "Play" in page and "Back" in page
    assert "http://" not in page.replace("http://www.w3.org/2000/svg", "")
    assert "https://" not in page


def test_the_student_walk_and_the_value(executed):
    assert outputs_of(executed, "def postorder")[0].data["text/plain"] == "True"
    assert outputs_of(executed, "big.value")[0].data["text/plain"] == "Fraction(1, 1)"


def test_the_exported_page_steps_through_the_walk_in_chromium(executed):
    if not (Path(CHROMIUM).exists() and Path(DRIVER).exists()):
        pytest.fail("Chromium and its driver are not installed (scripts/install-deps test)")
    from nbconvert import HTMLExporter
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By

    body, _ = HTMLExporter().from_notebook_node(executed)
    with tempfile.TemporaryDirectory() as folder:
        page = Path(folder) / "tour.html"
        page.write_text(body, encoding="utf-8")
        options = Options()
        options.binary_location = CHROMIUM
        for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--disable-extensions", "--disable-background-networking",
                  f"--user-data-dir={folder}/profile"]:
            options.add_argument(a)
        driver = webdriver.Chrome(service=Service(DRIVER), options=options)
        try:
            driver.get(page.as_uri())
            player = driver.find_element(By.CSS_SELECTOR, ".tt-player")
            nodes = player.find_elements(By.CSS_SELECTOR, ".tt-drawing g.node")
            tokens = [n.text for n in nodes]
            next_button = player.find_element(By.CSS_SELECTOR, ".tt-next")
            written_order = []
            for _ in tt.parse("ab+c*").trace("post"):
                next_button.click()
                written = [tokens[i] for i, n in enumerate(nodes)
                           if "written" in n.get_attribute("class").split()]
                written_order += [t for t in written if t not in written_order]
                current = [n for n in nodes if "current" in n.get_attribute("class").split()]
                assert len(current) == 1
            assert written_order == tt.parse("ab+c*").postorder()
            assert player.find_element(By.CSS_SELECTOR, ".tt-so-far").text == "a b + c *"
            assert not next_button.is_enabled()
        finally:
            driver.quit()
