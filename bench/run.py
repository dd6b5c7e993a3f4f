#!/usr/bin/env python3
"""Whole-program benchmark: times the Release binary on generated inputs.

Generates postfix inputs of four shapes (left chain, right chain, complete
balanced tree, random shape with a fixed seed) at each size, and runs on
each, in turn and several times over:
  - the program;
  - the program built on the system's allocator;
  - a typical recursive program (bench/recursive_peer.cpp), which dies on
    deep chains: the table shows that as a crash;
  - the array-based yardstick (bench/array_baseline.cpp), the fastest plain
    program.
Prints a table of median wall times, the program's throughput, peak
resident memory and bytes per tree node, and its time over the yardstick's
and the recursive program's over its own. Writes the table as CSV and,
where gnuplot is installed, a log-log plot of time against size.

First, the run made most often: the worked example, ab+c*, started many
times over by each of those programs in turn and by a plain C program that
copies its input (bench/copy.c), the floor for any process; the median
time per run of each.

    cmake --preset bench && cmake --build --preset bench
    python3 bench/run.py
"""

import argparse
import csv
import hashlib
import os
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
        raise RunFailed(f"{command[-1]} failed on {input_path}: status {proc.returncode}, "
                        f"{proc.stderr[:200]!r}")
    return seconds


class RunFailed(Exception):
    pass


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
    """Median wall seconds of each binary. Their runs alternate, so that all
    meet the same conditions on a machine whose speed drifts."""
    times = [[] for _ in binaries]
    for _ in range(runs):
        for i, binary in enumerate(binaries):
            times[i].append(run_once([str(binary)], input_path))
    return [statistics.median(t) for t in times]


def short_run_ms(binaries, input_path, runs):
    """Median milliseconds of a whole run of each binary on a short input.
    Each is started straight from here (posix_spawn, no shell) and waited
    for; their runs alternate, as in median_seconds."""
    times = [[] for _ in binaries]
    stdin = os.open(input_path, os.O_RDONLY)
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        for run in range(runs):
            # Each round starts with the next binary, so that none is always
            # the first after this interpreter's own work.
            for k in range(len(binaries)):
                i = (run + k) % len(binaries)
                binary = binaries[i]
                os.lseek(stdin, 0, os.SEEK_SET)
                start = time.perf_counter()
                pid = os.posix_spawn(str(binary), [str(binary)], os.environ, file_actions=[
                    (os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, devnull, 1)])
                _, status = os.waitpid(pid, 0)
                times[i].append(time.perf_counter() - start)
                if status != 0:
                    raise RunFailed(f"{binary} failed on {input_path}: status {status}")
    finally:
        os.close(stdin)
        os.close(devnull)
    return [statistics.median(t) * 1e3 for t in times]


def fmt(seconds):
    return "crash" if seconds is None else f"{seconds:.3f}"


def plot(rows, png):
    """The program's median time against input size, one line a shape, with
    the yardstick's beside each, dashed."""
    gnuplot = shutil.which("gnuplot")
    if gnuplot is None:
        print("gnuplot not found: no plot")
        return
    with tempfile.TemporaryDirectory() as tmp:
        plots = []
        for n, shape in enumerate(SHAPES, start=1):
            points = [r for r in rows if r["shape"] == shape]
            data = Path(tmp) / f"{shape}.dat"
            data.write_text("".join(f"{r['bytes']} {r['median_s']} {r['array_s']}\n"
                                    for r in points))
            plots.append(f"'{data}' using 1:2 with linespoints lt {n} dt 1 title '{shape}'")
            plots.append(f"'{data}' using 1:3 with linespoints lt {n} dt 2 "
                         f"title '{shape}, array yardstick'")
        script = "\n".join([
            "set terminal pngcairo size 800,560",
            f"set output '{png}'",
            "set logscale xy",
            "set xlabel 'input bytes'",
            "set ylabel 'median wall seconds'",
            "set key bottom right",
            "set grid",
            "plot " + ", ".join(plots),
        ])
        subprocess.run([gnuplot], input=script.encode(), check=True)
    print(f"plot written to {png}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=ROOT / "build" / "bench", type=Path,
                        help="the build directory of the bench preset")
    parser.add_argument("--sizes", default="100000,1000000,10000000",
                        help="comma-separated input sizes in bytes")
    parser.add_argument("--runs", default=9, type=int, help="runs of each binary per input")
    parser.add_argument("--short-runs", default=2000, type=int,
                        help="runs of each binary on the worked example")
    parser.add_argument("--out", default=ROOT / "bench" / "results", type=Path,
                        help="where the CSV and the plot go")
    parser.add_argument("--no-deep", action="store_true",
                        help="skip the left chain of 10^7 operators")
    parser.add_argument("--short-only", action="store_true",
                        help="time the worked example alone")
    args = parser.parse_args()

    program = args.build / "tree-traversal"
    system = args.build / "bench" / "tree-traversal-system-alloc"
    peer = args.build / "bench" / "recursive-peer"
    baseline = args.build / "bench" / "array-baseline"
    make_input = args.build / "bench" / "make-input"
    copy = args.build / "bench" / "copy"
    for binary in (program, system, peer, baseline, make_input, copy):
        if not binary.exists():
            sys.exit(f"{binary} is missing: build the bench preset first")
    if not Path(TIME).exists():
        sys.exit(f"{TIME} is missing: apt-get install time")

    args.out.mkdir(parents=True, exist_ok=True)
    short = [("program", program), ("system allocator", system), ("recursive", peer),
             ("array", baseline), ("C copy", copy)]
    with tempfile.TemporaryDirectory() as tmp:
        worked = Path(tmp) / "worked-example"
        worked.write_bytes(b"ab+c*\n")
        expected = listing_digest(baseline, worked)
        for _, binary in short[:3]:
            if listing_digest(binary, worked) != expected:
                sys.exit(f"{binary.name} and the yardstick disagree on ab+c*")
        short_ms = short_run_ms([b for _, b in short], worked, args.short_runs)
    print(f"One short expression, ab+c*: median ms per run of {args.short_runs}")
    for (name, _), ms in zip(short, short_ms):
        print(f"  {name:<17} {ms:7.3f} ms  {ms / short_ms[-1]:5.2f} x the C copy")
    short_csv = args.out / "short.csv"
    with open(short_csv, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["program", "ms_per_run", "over_c_copy"])
        for (name, _), ms in zip(short, short_ms):
            writer.writerow([name, round(ms, 3), round(ms / short_ms[-1], 2)])
    print(f"short-run table written to {short_csv}")
    if args.short_only:
        return
    print()

    # (shape, bytes, plotted): the deep chain stands alone, off the plot.
    cases = [(shape, int(size), True) for size in args.sizes.split(",") for shape in SHAPES]
    if not args.no_deep:
        cases.append(("left", 2 * 10**7, False))  # 10^7 operators

    rows = []
    plot_rows = []
    header = (f"{'shape':<9} {'bytes':>10} {'program s':>9} {'MB/s':>6} {'peak MB':>8} "
              f"{'B/node':>7} {'ns/node':>8} {'system s':>8} {'recurs. s':>9} {'array s':>8} "
              f"{'/array':>7} {'recurs./':>8}")
    print(header)
    print("-" * len(header))
    with tempfile.TemporaryDirectory() as tmp:
        for shape, size, plotted in cases:
            path = Path(tmp) / f"{shape}-{size}"
            with open(path, "wb") as f:
                subprocess.run([str(make_input), shape, str(size)], stdout=f, check=True)
            nbytes = path.stat().st_size
            nodes = nbytes - 1  # all but the final newline
            expected = listing_digest(baseline, path)
            for binary in (program, system):
                if listing_digest(binary, path) != expected:
                    sys.exit(f"{binary.name} and the yardstick disagree on {path.name}")
            try:
                peer_ok = listing_digest(peer, path) == expected
            except RunFailed:
                peer_ok = False  # its recursion ran out of stack
            timed = [program, system, baseline] + ([peer] if peer_ok else [])
            seconds = median_seconds(timed, path, args.runs)
            program_s, system_s, base_s = seconds[:3]
            peer_s = seconds[3] if peer_ok else None
            kb = peak_kb(program, path)
            row = {
                "shape": shape, "bytes": nbytes, "nodes": nodes,
                "median_s": round(program_s, 4),
                "mb_per_s": round(nbytes / program_s / 1e6, 1),
                "peak_rss_mb": round(kb / 1024, 1),
                "bytes_per_node": round(kb * 1024 / nodes, 1),
                "ns_per_node": round(program_s / nodes * 1e9, 1),
                "system_alloc_s": round(system_s, 4),
                "recursive_s": "crash" if peer_s is None else round(peer_s, 4),
                "array_s": round(base_s, 4),
                "ratio_to_array": round(program_s / base_s, 2),
                "recursive_over_program": "" if peer_s is None else round(peer_s / program_s, 2),
            }
            rows.append(row)
            if plotted:
                plot_rows.append(row)
            print(f"{shape:<9} {nbytes:>10} {program_s:>9.3f} {row['mb_per_s']:>6.1f} "
                  f"{row['peak_rss_mb']:>8.1f} {row['bytes_per_node']:>7.1f} "
                  f"{row['ns_per_node']:>8.1f} {system_s:>8.3f} {fmt(peer_s):>9} "
                  f"{base_s:>8.3f} {row['ratio_to_array']:>7.2f} "
                  f"{row['recursive_over_program'] or '-':>8}", flush=True)
            path.unlink()

    csv_path = args.out / "results.csv"
    with open(csv_path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=list(rows[0]))
        writer.writeheader()
        writer.writerows(rows)
    print(f"table written to {csv_path}")
    plot(plot_rows, args.out / "scaling.png")


if __name__ == "__main__":
    try:
        main()
    except RunFailed as e:
        sys.exit(str(e))
