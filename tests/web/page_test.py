#!/usr/bin/python3
"""The page in headless Chromium, held to tree-walk itself.

For a table of expressions, every view that the page shows, its error and
its warnings are byte for byte what tree-walk writes for the same bytes in
a file named "expression"; stepping through each trace shows each of its
lines in turn, with the stack drawn from it; the grader says what
tree-walk --check says; a link opens on its expression; a phone's width
takes no sideways scrolling; an expression too long to show as one types
gets its figures on request, and a picture too big to look at is declined.
The page is opened from its file and from a web server on 127.0.0.1 that
the test starts and stops.

    page_test.py PAGE TREE_WALK [--screenshot PNG]

Prints "SKIPPED: ..." and exits 0 where tree-walk or the browser is not
there, except in CI (CI set to true), where it fails.
"""

import argparse
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"

# Every view of tree-walk that the page shows, by the page's id for it.
VIEWS = {
    "post": "--post", "pre": "--pre", "in": "--in", "level": "--level",
    "levels": "--levels", "infix": "--infix", "postfix": "--postfix",
    "prefix": "--prefix", "draw": "--draw", "outline": "--outline",
    "dot": "--dot", "stats": "--stats", "value": "--value",
}

CASES = [
    ("the worked example", "ab+c*", "postfix"),
    ("a leaf", "a", "postfix"),
    ("blanks", "a b\t+  c *", "postfix"),
    ("tilde and DEL", "~\x7f+", "postfix"),
    ("a chain", "a" + "b+" * 60, "postfix"),
    ("an operand that is an operator elsewhere", "ab+-*", "postfix"),
    ("infix", "(a+b)*c", "infix"),
    ("prefix", "*+abc", "prefix"),
    ("too few operands", "ab+*", "postfix"),
    ("an operator missing", "ab+c", "postfix"),
    ("nothing", "", "postfix"),
    ("blanks alone", " \n ", "postfix"),
    ("a UTF-8 character", "ab\u00d7", "postfix"),
    ("infix, an operand missing", "a+*b", "infix"),
    ("infix, never closed", "(a", "infix"),
    ("infix, closing nothing", "a)", "infix"),
    ("prefix, more after the end", "+ab c", "prefix"),
    ("infix read as postfix", "a+b", "postfix"),
    ("a textbook exercise", "5 6 2 + * 12 4 / -", "postfix"),
    ("fractions and powers", "(2+5)*(3-6)/(7*8)-2^-2", "infix"),
    ("a division by zero", "4/(2-2)", "infix"),
    ("a unary minus", "~ ^ a 2", "prefix"),
]

TRACED = ["build", "post", "pre", "in", "level", "value"]
WALKS = ["post", "pre", "in", "level"]


def written_by(line):
    """The tokens that a walk's trace line says it wrote, in turn."""
    tokens = []
    for part in line.split(";"):
        match = re.search(r"wrote ((?:'[^']*' ?)+)", part)
        if match:
            tokens += re.findall(r"'([^']*)'", match.group(1))
    return tokens


class Failures:
    def __init__(self):
        self.count = 0

    def expect(self, ok, what):
        if not ok:
            self.count += 1
            print(f"FAIL: {what}", file=sys.stderr)


def tree_walk(tree_walk_path, workdir, text, *args):
    """What tree-walk writes for the expression `text` in a file named expression."""
    (workdir / "expression").write_bytes(text.encode("utf-8"))
    env = dict(os.environ, LC_ALL="C.UTF-8", COLUMNS="80")
    r = subprocess.run([tree_walk_path, *args, "expression"], cwd=workdir, env=env,
                       capture_output=True, check=False)
    # The page names its control where tree-walk names the option.
    err = re.sub(r"--from=(\w+) reads it so", r"choose Read as: \1", r.stderr.decode("utf-8"))
    err = re.sub(r"give it a value with '(--let [^']*)'",
                 r"the page gives names no values: tree-walk '\1' gives it one", err)
    return r.stdout.decode("utf-8"), err, r.returncode


def stack_of(line, header):
    """The stack column of a trace line, each part's entries: what the page draws."""
    rest = "  ".join(re.split(r" {2,}", line)[2:]).strip()
    if " | " in header:
        # One blank each side of the split; entries stand two apart.
        split = r"(?<=\S) \| (?=\S)" if re.search(r"(?<=\S) \| (?=\S)", rest) else r"^\| (?=\S)"
        parts = re.split(split, rest, maxsplit=1) if re.search(split, rest) else [rest, ""]
    else:
        parts = [rest]
    drawn = []
    for i, part in enumerate(parts):
        if i > 0:
            drawn.append("|")
        drawn += [e for e in re.split(r" {2,}", part.strip()) if e]
    return drawn


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def open(self, text, notation):
        # Blanks as %20: the page reads a '+' in a link as a plus.
        query = urllib.parse.urlencode({"expr": text, "from": notation},
                                       quote_via=urllib.parse.quote)
        self.driver.get(f"{self.url}?{query}")
        for _ in range(200):
            if self.driver.execute_script("return document.body.dataset.ready || ''"):
                return
            time.sleep(0.05)
        raise RuntimeError(f"the page never got ready: {self.text('status')!r}")

    def wait(self):
        for _ in range(200):
            if self.driver.execute_script("return document.body.dataset.ready || ''"):
                return
            time.sleep(0.05)
        raise RuntimeError(f"the page never got ready: {self.text('status')!r}")

    def el(self, element_id):
        return self.driver.find_element("id", element_id)

    def text(self, element_id):
        return self.el(element_id).get_attribute("textContent")

    def text_once_written(self, element_id, seconds=5):
        """The element's text once it has any, or "" after `seconds`: for a
        view that an event written later in the page's own time fills."""
        deadline = time.time() + seconds
        while True:
            text = self.text(element_id)
            if text or time.time() >= deadline:
                return text
            time.sleep(0.02)

    def shown(self, element_id):
        return self.el(element_id).is_displayed()

    def stack(self):
        """The stack's boxes, each its entry's text without the node's number."""
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#stack li'))"
            ".map((li) => li.firstChild ? li.firstChild.textContent : '')")

    def marked(self, kind):
        """The tokens of the drawing's nodes of a class, in level order."""
        return self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#drawing g.node.' + arguments[0]))"
            ".map((g) => g.textContent)", kind)

    def select(self, element_id, value):
        self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); e.value = arguments[1];"
            "e.dispatchEvent(new Event('change'));", element_id, value)


def check_views(page, f, tree_walk_path, workdir, name, text, notation):
    page.open(text, notation)
    f.expect(page.el("expr").get_property("value") == text, f"{name}: the link's expression")
    out, err, status = tree_walk(tree_walk_path, workdir, text, f"--from={notation}")
    if status != 0:
        f.expect(page.text("error") == err, f"{name}: the error\n{page.text('error')!r}\n{err!r}")
        f.expect(page.shown("error"), f"{name}: the error is shown")
        return
    f.expect(not page.shown("error"), f"{name}: no error")
    f.expect(page.text("warnings") == err, f"{name}: the warnings {page.text('warnings')!r} {err!r}")
    for view, option in VIEWS.items():
        expected, said, _ = tree_walk(tree_walk_path, workdir, text, f"--from={notation}", option)
        if view == "value":
            # The page shows why there is none in its place; the notes after
            # the reading, which tree-walk writes first, stand in the
            # warnings, as above.
            expected += said[len(err):] if said.startswith(err) else said
        f.expect(page.text("v-" + view) == expected or view == "dot",
                 f"{name}: {option}\n{page.text('v-' + view)!r}\n{expected!r}")
    # The graph is written out as its box opens, by the box's toggle event,
    # which comes after the click.
    f.expect(page.text("v-dot") == "", f"{name}: no graph before its box opens")
    page.el("dot-box").find_element("tag name", "summary").click()
    expected, _, _ = tree_walk(tree_walk_path, workdir, text, f"--from={notation}", "--dot")
    f.expect(page.text_once_written("v-dot") == expected, f"{name}: --dot")


def check_traces(page, f, tree_walk_path, workdir, name, text, notation):
    page.open(text, notation)
    for what in TRACED:
        out, err, status = tree_walk(tree_walk_path, workdir, text, f"--from={notation}",
                                     f"--trace={what}")
        lines = [line for line in out.split("\n") if line]
        page.select("trace-of", what)
        f.expect(page.text("trace-all") == out, f"{name}: the whole trace of {what}")
        if not lines:
            continue
        # Back to the first step, then each in turn.
        for _ in range(len(lines)):
            page.el("back").click()
        for at in range(1, len(lines)):
            shown = page.text("trace-step")
            f.expect(shown == lines[0] + "\n" + lines[at],
                     f"{name}: step {at} of {what}\n{shown!r}\n{lines[at]!r}")
            drawn = page.stack()
            f.expect(drawn == stack_of(lines[at], lines[0]),
                     f"{name}: the stack at step {at} of {what}: {drawn} {lines[at]!r}")
            if what == "post":
                markers = page.driver.find_elements("css selector", "#stack li.marker")
                f.expect(len(markers) == stack_of(lines[at], lines[0]).count("z"),
                         f"{name}: the markers at step {at}, and no operand z among them")
            if what in WALKS:
                # The drawing: one current node, the nodes written so far,
                # and the listing so far, as the trace's lines have them.
                wrote = [w for line in lines[1:at + 1] for w in written_by(line)]
                current = page.marked("current")
                f.expect(len(current) == 1, f"{name}: {what} step {at} marks {current}")
                here = written_by(lines[at])
                if here and current:
                    f.expect(current[0] == here[0],
                             f"{name}: {what} step {at}: the current node {current} {here}")
                f.expect(sorted(page.marked("written")) == sorted(wrote),
                         f"{name}: {what} step {at}: written {page.marked('written')} {wrote}")
                f.expect(page.text("so-far") == " ".join(wrote),
                         f"{name}: {what} step {at}: so far {page.text('so-far')!r} {wrote}")
            page.el("next").click()
        f.expect(page.text("trace-error") == (err if status != 0 else ""),
                 f"{name}: the trace's error at its end {page.text('trace-error')!r} {err!r}")
    # Play runs the steps by itself, from the first to the last.
    page.select("trace-of", "post")
    steps = len([line for line in page.text("trace-all").split("\n") if line]) - 1
    if steps > 1:
        page.el("play").click()
        deadline = time.time() + steps * 0.7 + 5
        while time.time() < deadline and page.text("step-count") != f"step {steps} of {steps}":
            time.sleep(0.1)
        f.expect(page.text("step-count") == f"step {steps} of {steps}", f"{name}: play runs on")
        f.expect(page.text("play") == "Play", f"{name}: play stops at the end")


def check_grader(page, f, tree_walk_path, workdir):
    text = "ab+c*"
    page.open(text, "postfix")
    for view, answer in [("post", "a b + c *"), ("pre", "* + a c b"), ("in", "a+b*c"),
                         ("level", "*+cab"), ("infix", "(a+b)*c"), ("infix", "a+b*c"),
                         ("infix", "(a+"), ("postfix", "ab+c*"), ("prefix", "*+acb")]:
        page.select("check-view", view)
        field = page.el("answer")
        field.clear()
        field.send_keys(answer)
        page.el("check").click()
        option = {"post": "--post", "pre": "--pre", "in": "--in", "level": "--level",
                  "infix": "--infix", "postfix": "--postfix", "prefix": "--prefix"}[view]
        out, err, status = tree_walk(tree_walk_path, workdir, text, option, f"--check={answer}")
        if status == 2:
            f.expect(page.text("check-error") == err,
                     f"the grader's error for {answer!r}: {page.text('check-error')!r} {err!r}")
        else:
            f.expect(page.text("verdict") == out,
                     f"the grade of {answer!r} as {view}: {page.text('verdict')!r} {out!r}")


def check_typing(page, f):
    page.open("ab+", "postfix")
    field = page.el("expr")
    field.send_keys("c*")
    f.expect(page.text("v-post") == " a  b  +  c  * \n", "the views follow the typing")
    # The address catches up within half a second of the last keystroke,
    # with '+' encoded so that any reader of addresses reads it.
    deadline = time.time() + 2
    while time.time() < deadline and "c*" not in urllib.parse.unquote(page.driver.current_url):
        time.sleep(0.05)
    url = page.driver.current_url
    query = urllib.parse.parse_qs(urllib.parse.urlparse(url).query)
    f.expect(query.get("expr") == ["ab+c*"] and "%2B" in url,
             f"the address follows the typing: {url}")


def check_several_lines(page, f, tree_walk_path, workdir):
    """Several lines are several expressions, as tree-walk --lines reads
    them: each with its drawing and views, or its error at its line; the
    views and the trace are the chosen line's, the cursor's where it is."""
    text = "# Week 5\nab+c*\n\nab*\n(a\n"
    page.open(text, "postfix")
    blocks = page.driver.find_elements("css selector", "#lines .line-block")
    f.expect(len(blocks) == 3, f"three lines, three blocks: {len(blocks)}")
    if len(blocks) == 3:
        counts = [len(b.find_elements("css selector", "g.node")) for b in blocks[:2]]
        f.expect(counts == [5, 3], f"each line's drawing: {counts}")
        (workdir / "expression").write_bytes(text.encode())
        r = subprocess.run([tree_walk_path, "-l", "expression"], cwd=workdir, capture_output=True,
                           env=dict(os.environ, LC_ALL="C.UTF-8", COLUMNS="80"))
        said = re.sub(r"--from=(\w+) reads it so", r"choose Read as: \1", r.stderr.decode())
        f.expect(blocks[2].find_element("tag name", "pre").get_attribute("textContent") == said,
                 f"the third line's error, at its line: {said!r}")
    f.expect(page.text("v-post") == " a  b  +  c  * \n", "the first line's views")
    page.select("line", "4")
    f.expect(page.text("v-post") == " a  b  * \n", f"the chosen line's views {page.text('v-post')!r}")
    page.select("trace-of", "post")
    f.expect(page.text("trace-all").count("\n") == 5, "the chosen line's trace")
    # The cursor on line 2 shows it again.
    page.driver.execute_script(
        "const e = document.getElementById('expr'); e.focus(); e.setSelectionRange(10, 10);"
        "e.dispatchEvent(new Event('click'));")
    f.expect(page.text("v-post") == " a  b  +  c  * \n",
             f"the cursor's line's views {page.text('v-post')!r}")


def check_links(page, f, tree_walk_path, workdir):
    """Links written by hand: a literal '+', a notation in capitals, an
    unknown one, and a trace opened at its step."""
    page.driver.get(f"{page.url}?expr=(a+b)*c&from=INFIX&trace=post&step=3")
    page.wait()
    f.expect(page.el("expr").get_property("value") == "(a+b)*c",
             f"a literal '+': {page.el('expr').get_property('value')!r}")
    f.expect(page.el("from").get_property("value") == "infix", "from= without regard to case")
    f.expect(page.text("step-count").startswith("step 3 of "),
             f"the link's step: {page.text('step-count')!r}")
    f.expect(len(page.marked("current")) == 1, "the link's step marks its node")
    # Copy link copies a link to the expression, the trace and the step.
    page.driver.execute_script(
        "window.copied = null; navigator.clipboard.writeText = (t) => {"
        " window.copied = t; return Promise.resolve(); };")
    page.el("copy-link").click()
    copied = page.driver.execute_script("return window.copied") or ""
    f.expect(copied.endswith("?expr=(a%2Bb)*c&from=infix&trace=post&step=3"),
             f"the link copied: {copied!r}")
    page.driver.get(f"{page.url}?expr=ab%2B&from=sideways")
    page.wait()
    f.expect(page.shown("error") and "sideways" in page.text("error"),
             f"an unknown notation in a link: {page.text('error')!r}")


def check_lone_surrogate(page, f, tree_walk_path, workdir):
    """A lone surrogate in the box, which no UTF-8 holds, reaches the
    library as U+FFFD, as tree-walk reads that character; the link holds
    it too, and Copy link, refused the clipboard, says so and throws
    nothing."""
    page.open("a", "infix")
    page.driver.execute_script(
        "const e = document.getElementById('expr'); e.value = 'a+\\ud800';"
        "e.dispatchEvent(new Event('input'));")
    out, err, status = tree_walk(tree_walk_path, workdir, "a+\ufffd", "--from=infix", "--post")
    shown = page.text("v-post") if status == 0 else page.text("error")
    f.expect(shown == (out if status == 0 else err),
             f"a lone surrogate as U+FFFD: {shown!r} {out!r} {err!r}")
    page.driver.execute_script(
        "window.onerror = () => { window.thrown = true; };"
        "navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));")
    page.el("copy-link").click()
    deadline = time.time() + 2
    while time.time() < deadline and not page.text("status").startswith("The link"):
        time.sleep(0.05)
    said = page.text("status")
    f.expect(said.startswith("The link could not be copied: ") and "%EF%BF%BD" in said,
             f"a refused copy is said, with the link: {said!r}")
    f.expect(not page.driver.execute_script("return window.thrown || false"),
             "Copy link throws nothing")


def check_drawing(page, f, tree_walk_path, workdir):
    """The drawing is tree-walk --svg's, and so is the file downloaded."""
    for text, notation in [("ab+c*", "postfix"), ("rate*x1-3.5", "infix"), ("<+&", "infix")]:
        page.open(text, notation)
        svg, _, _ = tree_walk(tree_walk_path, workdir, text, f"--from={notation}", "--svg")
        nodes = page.driver.execute_script(
            "return Array.from(document.querySelectorAll('g.node')).map((g) => g.textContent)")
        level, _, _ = tree_walk(tree_walk_path, workdir, text, f"--from={notation}", "--level")
        f.expect(nodes == level.split(), f"{text}: the drawing's nodes {nodes} {level!r}")
        page.driver.execute_script(
            "window.downloaded = null; const make = URL.createObjectURL;"
            "URL.createObjectURL = (b) => { b.text().then((t) => { window.downloaded = t; });"
            " return make(b); };"
            "HTMLAnchorElement.prototype.click = function () { window.named = this.download; };")
        page.el("download-svg").click()
        deadline = time.time() + 5
        while time.time() < deadline and page.driver.execute_script("return window.downloaded") is None:
            time.sleep(0.05)
        f.expect(page.driver.execute_script("return window.downloaded") == svg,
                 f"{text}: the SVG downloaded is tree-walk --svg's")
        name = page.driver.execute_script("return window.named")
        f.expect(name.endswith(".svg") and "/" not in name and "*" not in name,
                 f"{text}: the file's name {name!r}")


def check_large(page, f, tree_walk_path, workdir):
    # A chain of 5 * 10^4 operators: 10^5 bytes, shown as typed, but its
    # picture and outline are declined with their sizes.
    chain = "a" + "b+" * 49999
    page.open("a", "postfix")
    page.driver.execute_script(
        "const e = document.getElementById('expr'); e.value = arguments[0];"
        "e.dispatchEvent(new Event('input'));", chain)
    _, err, _ = tree_walk(tree_walk_path, workdir, chain, "--draw")
    size = re.search(r"would be (\d+) bytes", err).group(1)
    f.expect(page.text("v-draw").startswith(f"The picture would be {size} bytes"),
             f"the picture too big: {page.text('v-draw')[:80]!r} ({size})")
    # A long view shows its beginning, and the whole on request.
    out, _, _ = tree_walk(tree_walk_path, workdir, chain, "--post")
    f.expect(page.text("v-post") == out[:16384], "the beginning of a listing of 10^5 bytes")
    page.el("v-post-more").click()
    f.expect(page.text("v-post") == out, "the whole listing of 10^5 bytes, on request")
    # Above 10^5 bytes, the figures on request alone.
    longer = chain + "c*"
    page.driver.execute_script(
        "const e = document.getElementById('expr'); e.value = arguments[0];"
        "e.dispatchEvent(new Event('input'));", longer)
    f.expect(page.shown("big") and page.text("v-post") == "", "a longer one is not shown as typed")
    page.el("show-figures").click()
    out, _, _ = tree_walk(tree_walk_path, workdir, longer, "--stats")
    f.expect(page.text("v-stats") == out, "its figures on request")
    # Above 10^6 bytes, not even those.
    longest = "a" + "b+" * 500000
    page.driver.execute_script(
        "const e = document.getElementById('expr'); e.value = arguments[0];"
        "e.dispatchEvent(new Event('input'));", longest)
    f.expect(not page.shown("show-figures") and "tree-walk --stats" in page.text("big-says"),
             f"one above 10^6 bytes is not read: {page.text('big-says')!r}")


def check_phone(page, f):
    page.driver.set_window_size(360, 800)
    page.open("a" + "b+" * 60, "postfix")
    wide = page.driver.execute_script("return document.documentElement.scrollWidth")
    inner = page.driver.execute_script("return document.documentElement.clientWidth")
    f.expect(wide <= inner, f"on a phone the page is {wide} pixels wide in {inner}")
    # Several lines, one of them long: its heading wraps, and the line
    # chooser fits the screen.
    page.open("ab+c*\n" + "a" + "b+" * 300 + "\nab*\n", "postfix")
    wide = page.driver.execute_script("return document.documentElement.scrollWidth")
    f.expect(wide <= inner, f"on a phone, lines make the page {wide} pixels wide in {inner}")
    # An error and its notes wrap, nothing cut, and the excerpt is windowed
    # so that its caret stays under its byte.
    page.open("(a+b)*c+" * 8 + "d", "postfix")
    box = page.el("error")
    cut = page.driver.execute_script("return arguments[0].scrollWidth > arguments[0].clientWidth", box)
    f.expect(page.shown("error") and not cut, "on a phone the error is cut off")
    f.expect(not page.shown("views-all") and page.shown("views-none"),
             "views with nothing to show say so")
    lines = page.text("error").split("\n")
    caret = next((i for i, line in enumerate(lines) if line.strip() == "^"), None)
    f.expect(caret is not None and len(lines[caret - 1]) < 60,
             f"the excerpt is windowed to the box: {lines!r}")
    # Stepping a walk, the current node and the buttons are on screen.
    page.open("ab+cd+*", "postfix")
    page.select("trace-of", "post")
    page.el("next").click()
    on_screen = """
        const r = arguments[0].getBoundingClientRect();
        return r.top >= 0 && r.bottom <= window.innerHeight;"""
    current = page.driver.find_element("css selector", "#drawing g.node.current")
    page.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", page.el("next"))
    f.expect(page.driver.execute_script(on_screen, page.el("next")) and
             page.driver.execute_script(on_screen, current),
             "on a phone the current node and the buttons are on screen together")
    page.driver.set_window_size(1200, 1000)


def serve(directory):
    """A web server for the page's folder on 127.0.0.1, in a thread."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page", type=Path)
    parser.add_argument("tree_walk", type=Path)
    parser.add_argument("--screenshot", type=Path)
    args = parser.parse_args()
    args.tree_walk = args.tree_walk.resolve()
    in_ci = os.environ.get("CI") == "true"
    if not args.tree_walk.is_file():
        print(f"{'FAIL' if in_ci else 'SKIPPED'}: no tree-walk at {args.tree_walk}")
        return 1 if in_ci else 0
    if not (Path(CHROMIUM).exists() and Path(DRIVER).exists()):
        print(f"{'FAIL' if in_ci else 'SKIPPED'}: Chromium and its driver are not installed "
              "(scripts/install-deps web)")
        return 1 if in_ci else 0
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service

    options = Options()
    options.binary_location = CHROMIUM
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,1000",
              "--disable-extensions", "--no-first-run", "--disable-background-networking"]:
        options.add_argument(a)
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    server = serve(str(args.page.resolve().parent))
    workdir = Path(tempfile.mkdtemp())
    f = Failures()
    try:
        file_page = Page(driver, args.page.resolve().as_uri())
        for name, text, notation in CASES:
            check_views(file_page, f, args.tree_walk, workdir, name, text, notation)
        for name, text, notation in CASES[:2] + CASES[6:10] + [
                ("an operand z", "zz*z+", "postfix"), ("an operand |", "(a+|)*|", "infix"),
                ("operands |", "|*(|+a)", "infix")]:
            check_traces(file_page, f, args.tree_walk, workdir, name, text, notation)
        check_links(file_page, f, args.tree_walk, workdir)
        check_several_lines(file_page, f, args.tree_walk, workdir)
        check_drawing(file_page, f, args.tree_walk, workdir)
        check_grader(file_page, f, args.tree_walk, workdir)
        check_typing(file_page, f)
        check_lone_surrogate(file_page, f, args.tree_walk, workdir)
        check_large(file_page, f, args.tree_walk, workdir)
        check_phone(file_page, f)
        # The same page from a web server.
        port = server.server_address[1]
        served = Page(driver, f"http://127.0.0.1:{port}/{args.page.name}")
        check_views(served, f, args.tree_walk, workdir, "served", "ab+c*", "postfix")
        if args.screenshot:
            file_page.open("ab+c*", "postfix")
            file_page.select("trace-of", "post")
            for _ in range(2):
                file_page.el("next").click()
            file_page.el("answer").send_keys("a b + c *")
            file_page.el("check").click()
            driver.set_window_size(1100, 1700)
            driver.save_screenshot(str(args.screenshot))
    finally:
        driver.quit()
        server.shutdown()
        server.server_close()
        shutil.rmtree(workdir)
    if f.count:
        print(f"{f.count} checks failed", file=sys.stderr)
        return 1
    print("every check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
