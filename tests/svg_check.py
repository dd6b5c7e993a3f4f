#!/usr/bin/env python3
"""tree-walk --svg read by an XML parser, on a table of trees: a viewBox,
one <g class="node"> for each node, holding its shape and its token alone,
in level order, and never nested.

    svg_check.py TREE_WALK
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"

# (expression, notation): one-byte tokens, words, numbers, a unary minus,
# bytes that XML must escape, and a byte it cannot hold.
TREES = [
    ("ab+c*", "postfix"),
    ("a", "postfix"),
    ("rate*x1-3.5", "infix"),
    ("(2+5)*(3-6)/(7*8)", "infix"),
    ("-a^2", "infix"),
    ("(<+&)*>", "infix"),
    ("\"'*\x01+", "postfix"),
    ("*+ab-cd", "prefix"),
]


# tree-walk leaves its last tree to the end of the process, as freeing it
# would only cost time: a sanitized build is not to call that a leak.
ENV = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def run(walk, *args):
    r = subprocess.run([walk, *args], capture_output=True, check=False, env=ENV)
    if r.returncode != 0:
        sys.exit(f"svg_check: {args}: status {r.returncode}: {r.stderr!r}")
    return r.stdout


def check(condition, what):
    if not condition:
        sys.exit(f"svg_check: {what}")


def main():
    walk = sys.argv[1]
    for text, notation in TREES:
        args = ["-e", text, f"--from={notation}"]
        svg = ET.fromstring(run(walk, "--svg", *args))
        check(svg.tag == SVG + "svg" and len(svg.get("viewBox").split()) == 4,
              f"{text!r}: no svg with a viewBox")
        nodes = [g for g in svg.iter(SVG + "g") if "node" in g.get("class", "").split()]
        stats = dict(line.split(": ") for line in run(walk, "--stats", *args).decode().splitlines())
        check(len(nodes) == int(stats["nodes"]), f"{text!r}: {len(nodes)} nodes drawn")
        for g in nodes:
            kids = [k.tag for k in g]
            check(len(kids) == 2 and kids[0] in (SVG + "circle", SVG + "rect") and
                  kids[1] == SVG + "text", f"{text!r}: a node holds {kids}")
            check(not list(g.iter(SVG + "g"))[1:], f"{text!r}: nested nodes")
        tokens = [g.find(SVG + "text").text for g in nodes]
        level = run(walk, "--level", "--operators=all", *args).decode().split()
        if "\x01" not in text:
            check(tokens == level, f"{text!r}: tokens {tokens}, not {level}")
        else:
            check("$'\\001'" in tokens, f"{text!r}: the control byte is {tokens}")
        edges = list(svg.iter(SVG + "line"))
        check(len(edges) == len(nodes) - 1, f"{text!r}: {len(edges)} edges")
    # Cut to its first levels, a tree draws those alone.
    svg = ET.fromstring(run(walk, "--svg", "--depth=2", "-e", "ab+cd+*"))
    check(len([g for g in svg.iter(SVG + "g")]) == 3, "--depth=2 draws three nodes")
    # Several expressions: each drawing follows its header.
    out = run(walk, "--svg", "-e", "ab+", "-e", "ab*").decode()
    parts = out.split("==> ")
    check(len(parts) == 3 and parts[1].startswith("-e 1 <==\n<svg") and
          parts[2].startswith("-e 2 <==\n<svg"), f"headers: {out[:200]!r}")
    for part in parts[1:]:
        ET.fromstring(part.split("\n", 1)[1])


if __name__ == "__main__":
    main()
