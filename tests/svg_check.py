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
    # Boxes of several characters side by side, and a long one at the right.
    ("alpha*beta+gamma/delta", "infix"),
    ("a+averyveryverylongname", "infix"),
    ("(longer+x)*(y+longest)", "infix"),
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


def shape_of(g):
    """A node's shape as (left, top, right, bottom), and its text's place."""
    shape, text = list(g)
    if shape.tag == SVG + "circle":
        cx, cy, r = (float(shape.get(k)) for k in ("cx", "cy", "r"))
        box = (cx - r, cy - r, cx + r, cy + r)
    else:
        x, y, w, h = (float(shape.get(k)) for k in ("x", "y", "width", "height"))
        box = (x, y, x + w, y + h)
    return box, (float(text.get("x")), float(text.get("y")))


def check_geometry(text, svg, nodes):
    """Each token centred on its node, its characters within their box, no
    two nodes of a level overlapping, every node within the drawing, and
    every edge from a node's centre to another's."""
    _, _, width, height = (float(v) for v in svg.get("viewBox").split())
    boxes = []
    for g in nodes:
        (left, top, right, bottom), (x, y) = shape_of(g)
        token = g.find(SVG + "text").text
        check((left + right) / 2 == x and (top + bottom) / 2 == y,
              f"{text!r}: {token!r} is not centred on its node")
        # A monospace character of 16px is under 10 units wide, and the box
        # leaves room beside the text for its stroke. A byte shown escaped is
        # laid out as the one byte it is.
        if not token.startswith("$'"):
            check(right - left >= 10 * len(token) + 8, f"{text!r}: {token!r} fills its box")
        check(0 <= left and right <= width and 0 <= top and bottom <= height,
              f"{text!r}: {token!r} lies outside the drawing, {width} by {height}")
        boxes.append((left, top, right, bottom))
    for i, a in enumerate(boxes):
        for b in boxes[i + 1:]:
            check(a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1],
                  f"{text!r}: nodes overlap at {a} and {b}")
    centres = {((l + r) / 2, (t + b) / 2) for l, t, r, b in boxes}
    for edge in svg.iter(SVG + "line"):
        ends = [(float(edge.get("x" + k)), float(edge.get("y" + k))) for k in "12"]
        check(all(e in centres for e in ends), f"{text!r}: an edge {ends} joins no nodes")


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
        # The listing writes the unary minus '~'; the drawing, '-' over its
        # one child.
        level = ["-" if t == "~" else t
                 for t in run(walk, "--level", "--operators=all", *args).decode().split()]
        if "\x01" not in text:
            check(tokens == level, f"{text!r}: tokens {tokens}, not {level}")
        else:
            check("$'\\001'" in tokens, f"{text!r}: the control byte is {tokens}")
        edges = list(svg.iter(SVG + "line"))
        check(len(edges) == len(nodes) - 1, f"{text!r}: {len(edges)} edges")
        check(all(e.get("stroke-dasharray") is None for e in edges),
              f"{text!r}: a dashed edge in a whole tree")
        check_geometry(text, svg, nodes)
    # Cut to its first levels, a tree draws those alone.
    svg = ET.fromstring(run(walk, "--svg", "--depth=2", "-e", "ab+cd+*e+"))
    check(len([g for g in svg.iter(SVG + "g")]) == 3, "--depth=2 draws three nodes")
    # The edges to what is cut off are dashed, to the ellipsis at their ends;
    # the one to the whole leaf is not.
    cuts = {(float(t.get("x")), float(t.get("y"))) for t in svg.iter(SVG + "text")
            if t.get("class") == "cut"}
    check(len(cuts) == 2, f"--depth=2 cuts {len(cuts)} subtrees, not 2")
    for edge in svg.iter(SVG + "line"):
        to_cut = (float(edge.get("x2")), float(edge.get("y2"))) in cuts
        check((edge.get("stroke-dasharray") is not None) == to_cut,
              f"--depth=2: an edge {'to' if to_cut else 'not to'} a cut is "
              f"{'solid' if to_cut else 'dashed'}")
    # Several expressions: each drawing follows its header.
    out = run(walk, "--svg", "-e", "ab+", "-e", "ab*").decode()
    parts = out.split("==> ")
    check(len(parts) == 3 and parts[1].startswith("-e 1 <==\n<svg") and
          parts[2].startswith("-e 2 <==\n<svg"), f"headers: {out[:200]!r}")
    for part in parts[1:]:
        ET.fromstring(part.split("\n", 1)[1])


if __name__ == "__main__":
    main()
