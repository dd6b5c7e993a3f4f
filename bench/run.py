#!/usr/bin/env python3
"""Whole-program benchmark: times the Release binary on generated inputs.

Generates postfix inputs of four shapes (left chain, right chain, complete
balanced tree, random shape with a fixed seed) at each size, runs the program
and the array-based yardstick several times on each, and prints a table of
median wall time, input throughput, peak resident memory and bytes per tree
node. Writes the table as CSV and, where gnuplot is installed, a log-log plot
of time against size.

    cmake --preset release && cmake --build --preset release
    python3 bench/run.py
"""

import argparse
import csv
import hashlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SHAPES = ["left", "right", "balanced", "random"]
ROOT = Path(__file__).resolve().parent.parent
TIME = "/usr/bin/time"  # GNU time, Debian's package "time"


def run_once(command, input_path, output=subprocess.DEVNULL):
    """Wall seconds of one run."""
    with open(input_path, "rb") as stdin:
        start = time.perf_counter()
        proc = subprocess.run(command, stdin=stdin, stdout=output, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if proc.returncode != 0 or proc.stderr:
        sys.exit(f"{command[-1]} failed on {input_path}: status {proc.returncode}, "
                 f"{proc.stderr!r}")
    return seconds


def peak_kb(binary, input_path):
    """Peak resident kilobytes of one run. A small C program starts it: a
    child forked from this interpreter would count the interpreter's pages
    as its own."""
    with tempfile.NamedTemporaryFile() as report:
        run_once([TIME, "-q", "-f", "%M", "-o", report.name, str(binary)], input_path)
        return int(Path(report.name).read_text().split()[-1])


def listing_digest(binary, input_path):
    with tempfile.TemporaryFile() as out:
        run_once([str(binary)], input_path, out)
        out.seek(0)
        digest = hashlib.sha256()
        for block in iter(lambda: out.read(1 << 20), b""):
            digest.update(block)
        return digest.hexdigest()


def median_seconds(binaries, input_path, runs):
    """Median wall seconds of each binary. Their runs alternate, so that both
    meet the same conditions on a machine whose speed drifts."""
    times = [[] for _ in binaries]
    for _ in range(runs):
        for i, binary in enumerate(binaries):
            times[i].append(run_once([str(binary)], input_path))
    return [statistics.median(t) for t in times]


def plot(rows, png):
    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        print("gnuplot not found: no plot")
        return
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for shape in SHAPES:
            points = [r for r in rows if r["shape"] == shape]
            data = Path(tmp) / f"{shape}.dat"
            data.write_text("".join(f"{r['bytes']} {r['median_s']}\n" for r in points))
            plots.append(f"'{data}' using 1:2 with linespoints title '{shape}'")
        script = "\n".join([
            "set terminal pngcairo size 800,560",
            f"set output '{png}'",
            "set logscale xy",
            "set xlabel 'input bytes'",
            "set ylabel 'median wall seconds'",
            "set key top left",
            "set grid",
            "plot " + ", ".join(plots),
        ])
        subprocess.run([gnuplot], input=script.encode(), check=True)
    print(f"plot written to {png}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=ROOT / "build" / "release", type=Path,
                        help="the Release build directory")
    parser.add_argument("--sizes", default="100000,1000000,10000000",
                        help="comma-separated input sizes in bytes")
    parser.add_argument("--runs", default=7, type=int, help="runs of each binary per input")
    parser.add_argument("--out", default=ROOT / "bench" / "results", type=Path,
                        help="where the CSV and the plot go")
    parser.add_argument("--no-deep", action="store_true",
                        help="skip the left chain of 10^7 operators")
    args = parser.parse_args()

    program = args.build / "tree-traversal"
    baseline = args.build / "bench" / "array-baseline"
    make_input = args.build / "bench" / "make-input"
    for binary in (program, baseline, make_input):
        if not binary.exists():
            sys.exit(f"{binary} is missing: build the release preset first")
    if not Path(TIME).exists():
        sys.exit(f"{TIME} is missing: apt-get install time")

    # (shape, bytes, plotted): the deep chain stands alone, off the plot.
    cases = [(shape, int(size), True) for size in args.sizes.split(",") for shape in SHAPES]
    if not args.no_deep:
        cases.append(("left", 2 * 10**7, False))  # 10^7 operators

    args.out.mkdir(parents=True, exist_ok=True)
    rows = []
    plot_rows = []
    header = (f"{'shape':<9} {'bytes':>10} {'median s':>9} {'MB/s':>7} {'peak MB':>8} "
              f"{'B/node':>7} {'ns/node':>8} {'array s':>8} {'ratio':>6}")
    print(header)
    print("-" * len(header))
    with tempfile.TemporaryDirectory() as tmp:
        for shape, size, plotted in cases:
            path = Path(tmp) / f"{shape}-{size}"
            with open(path, "wb") as f:
                subprocess.run([str(make_input), shape, str(size)], stdout=f, check=True)
            nbytes = path.stat().st_size
            nodes = nbytes - 1  # all but the final newline
            if listing_digest(program, path) != listing_digest(baseline, path):
                sys.exit(f"the program and the yardstick disagree on {path.name}")
            seconds, base_seconds = median_seconds([program, baseline], path, args.runs)
            kb = peak_kb(program, path)
            row = {
                "shape": shape, "bytes": nbytes, "nodes": nodes,
                "median_s": round(seconds, 4),
                "mb_per_s": round(nbytes / seconds / 1e6, 1),
                "peak_rss_mb": round(kb / 1024, 1),
                "bytes_per_node": round(kb * 1024 / nodes, 1),
                "ns_per_node": round(seconds / nodes * 1e9, 1),
                "array_median_s": round(base_seconds, 4),
                "ratio": round(seconds / base_seconds, 2),
            }
            rows.append(row)
            if plotted:
                plot_rows.append(row)
            print(f"{shape:<9} {nbytes:>10} {row['median_s']:>9.3f} {row['mb_per_s']:>7.1f} "
                  f"{row['peak_rss_mb']:>8.1f} {row['bytes_per_node']:>7.1f} "
                  f"{row['ns_per_node']:>8.1f} {row['array_median_s']:>8.3f} {row['ratio']:>6.2f}",
                  flush=True)
            path.unlink()

    csv_path = args.out / "results.csv"
    with open(csv_path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=list(rows[0]))
        writer.writeheader()
        writer.writerows(rows)
    print(f"table written to {csv_path}")
    plot(plot_rows, args.out / "scaling.png")


if __name__ == "__main__":
    main()
