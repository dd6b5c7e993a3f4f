#!/usr/bin/python3
"""The page's size and speed in headless Chromium.

Opens the page from its file several times over, each in a fresh tab of
one browser, and reports the page's size, the median time from the start
of its loading to its first views of the worked example, and the median
time that one keystroke takes to show every view of expressions of about
10^5 bytes, the most that the page shows as one types, and the time of
one step of a walk's trace of a tree of 10^3 nodes, drawing and all.

    /usr/bin/python3 bench/page_bench.py build/web/web/tree-walk.html [--runs N]
"""

import argparse
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))


def balanced(nodes):
    """A complete tree of about that many nodes in postfix, level by level filled."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    count = [0]

    def build(n):
        if n == 1:
            count[0] += 1
            return letters[count[0] % 26]
        left = (n - 1) // 2
        if left % 2 == 0:
            left += 1
        return build(left) + build(n - 1 - left) + "+*"[count[0] % 2]

    return build(nodes | 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", type=Path)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,1000"]:
        options.add_argument(a)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    url = args.page.resolve().as_uri()
    try:
        first = []
        for _ in range(args.runs):
            driver.switch_to.new_window("tab")
            driver.get(url + "?expr=ab%2Bc*")
            for _ in range(400):
                ready = driver.execute_script("return document.body.dataset.ready || ''")
                if ready:
                    break
                time.sleep(0.01)
            first.append(float(ready))
            driver.close()
            driver.switch_to.window(driver.window_handles[0])
        print(f"the page: {args.page.stat().st_size} bytes")
        print(f"first views of ab+c*, from the start of loading: median {statistics.median(first):.0f} ms "
              f"(of {args.runs}, {min(first):.0f} to {max(first):.0f})")
        driver.get(url + "?expr=a")
        for _ in range(400):
            if driver.execute_script("return document.body.dataset.ready || ''"):
                break
            time.sleep(0.01)
        for name, text in [("a balanced tree", balanced(99999)),
                           ("a left chain", "a" + "b+" * 49999),
                           ("a right chain", "a" * 50000 + "+" * 49999)]:
            times = []
            for _ in range(args.runs):
                # One keystroke: the text changes and the views follow.
                ms = driver.execute_script(
                    "const e = document.getElementById('expr'); e.value = arguments[0];"
                    "const t = performance.now(); e.dispatchEvent(new Event('input'));"
                    "document.body.offsetHeight; return performance.now() - t;", text)
                times.append(ms)
                driver.execute_script(
                    "const e = document.getElementById('expr'); e.value = 'a';"
                    "e.dispatchEvent(new Event('input'));")
            print(f"one keystroke on {name} of {len(text)} bytes: median "
                  f"{statistics.median(times):.0f} ms ({min(times):.0f} to {max(times):.0f})")
        # A step of a walk's trace of a tree of 10^3 nodes: its line, its
        # stack, and the drawing's marks.
        driver.execute_script(
            "const e = document.getElementById('expr'); e.value = arguments[0];"
            "e.dispatchEvent(new Event('input'));"
            "const s = document.getElementById('trace-of'); s.value = 'post';"
            "s.dispatchEvent(new Event('change'));", balanced(1001))
        times = []
        for _ in range(max(args.runs, 20)):
            times.append(driver.execute_script(
                "const t = performance.now(); document.getElementById('next').click();"
                "document.body.offsetHeight; return performance.now() - t;"))
        print(f"one step of the postorder trace of a tree of 1001 nodes: median "
              f"{statistics.median(times):.1f} ms ({min(times):.1f} to {max(times):.1f})")
    finally:
        driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
