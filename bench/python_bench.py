#!/usr/bin/env python3
"""The Python module's speed against tree-walk's, on each shape.

    bench/python_bench.py [--build build/bench] [--bytes 10000000] [--runs 5]
                          [--csv doc/benchmark/python.csv]

For each shape of 10^7 bytes of postfix it times, best of the runs:

- parse: tt.parse() of the input's bytes in a new interpreter, whose
  memory is fresh as tree-walk's is, against the whole of
  `tree-walk --post FILE > /dev/null` (reading, walking and writing);
  the target is at most 1.3 of tree-walk's time. "again" is the same
  parse in one interpreter that has freed the tree before, whose memory
  it may take again without a page fault;
- walk: tree.postorder(), a list of tokens, against the library's walk
  into bytes that no Python object holds (the C++ walk) plus str.split()
  of the same listing (Python's own fastest way to make that list); the
  target is at most 2 of the two together.

It prints a table and writes it as CSV. Times are wall-clock seconds on
this machine; nothing else should run meanwhile.
"""

import argparse
import csv
import gc
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SHAPES = ["balanced", "random", "left", "right"]


def best(runs: int, call, before=lambda: None) -> float:
    times = []
    for _ in range(runs):
        before()
        gc.collect()
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def parse_in_new_process(build: Path, path: Path) -> float:
    """Seconds of one tt.parse() of the file's bytes, in a new interpreter."""
    code = ("import sys, time\n"
            f"sys.path.insert(0, {str(build / 'python')!r})\n"
            "import tree_traversal as tt\n"
            f"data = open({str(path)!r}, 'rb').read()\n"
            "start = time.perf_counter()\n"
            "tree = tt.parse(data)\n"
            "print(time.perf_counter() - start)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          check=True)
    return float(done.stdout)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=Path("build/bench"))
    parser.add_argument("--bytes", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--csv", type=Path)
    args = parser.parse_args()
    sys.path.insert(0, str(args.build / "python"))
    import tree_traversal as tt

    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for shape in SHAPES:
            path = Path(folder) / f"{shape}.txt"
            with open(path, "wb") as out:
                subprocess.run([str(args.build / "bench" / "make-input"), shape,
                                str(args.bytes)], stdout=out, check=True)
            data = path.read_bytes()
            with open(os.devnull, "wb") as null:
                walk = best(args.runs, lambda: subprocess.run(
                    [str(args.build / "tree-walk"), "--post", str(path)], stdout=null,
                    check=True))
            # A parse in a process of its own, whose memory is fresh, as
            # tree-walk's is: the figure held to the target.
            first = min(parse_in_new_process(args.build, path) for _ in range(args.runs))
            holder = []

            # Again in this process, which holds the memory freed by the
            # tree before; that tree is released before the clock starts.
            parse_time = best(args.runs, lambda: holder.append(tt.parse(data)), holder.clear)
            tree = holder[0]
            listing = " " + "  ".join(tree.postorder()) + " \n"
            list_time = best(args.runs, tree.postorder)
            cpp_walk = best(args.runs, lambda: tree._core.walk_bytes("post"))
            split = best(args.runs, listing.split)
            nodes = tree.figures.nodes
            del tree, holder[:]
            rows.append({
                "shape": shape,
                "nodes": nodes,
                "tree_walk_post_s": f"{walk:.4f}",
                "parse_s": f"{first:.4f}",
                "parse_ratio": f"{first / walk:.2f}",
                "parse_again_s": f"{parse_time:.4f}",
                "postorder_s": f"{list_time:.4f}",
                "cpp_walk_s": f"{cpp_walk:.4f}",
                "split_s": f"{split:.4f}",
                "postorder_ratio": f"{list_time / (cpp_walk + split):.2f}",
            })
    print(f"{'shape':9} {'nodes':>9} {'tree-walk':>9} {'parse':>7} {'ratio':>5} {'again':>7}  "
          f"{'list':>7} {'C++ walk':>8} {'split':>7} {'ratio':>5}")
    for r in rows:
        print(f"{r['shape']:9} {r['nodes']:>9} {r['tree_walk_post_s']:>9} {r['parse_s']:>7} "
              f"{r['parse_ratio']:>5} {r['parse_again_s']:>7}  {r['postorder_s']:>7} "
              f"{r['cpp_walk_s']:>8} {r['split_s']:>7} {r['postorder_ratio']:>5}")
    print("targets: parse ratio at most 1.3, list ratio at most 2")
    if args.csv:
        with open(args.csv, "w", newline="", encoding="utf-8") as out:
            writer = csv.DictWriter(out, fieldnames=list(rows[0]))
            writer.writeheader()
            writer.writerows(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
