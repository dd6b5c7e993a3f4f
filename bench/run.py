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

Last, tree-walk's listings and infix form against the program on each
shape at the largest size, time and peak memory, and the time of its
picture and outline of a 1000-node tree.

With --busy, a machine in use instead: at 10^7 bytes of each shape, each
run of the program, of its system-allocator build, of tree-walk --post and
of the yardstick follows a run of the recursive program on a random tree
of as many bytes, which has just used and freed some 300 MB through malloc,
as another process on a desktop or a server does; the runs interleave with
runs of each alone. The table gives each one's median alone, and its
median and maximum on the busy machine over that.

With --kinds, the three kinds of run that a machine which hands freed
memory back to its hypervisor makes: a cold run, after at least 7 s idle,
so that freed memory has gone back; repeated runs, back to back; and a run
right after other processes (after idle, the yardstick and the recursive
program in turn, each on a random tree of as many bytes). Each at 10^7 bytes of each
shape, for the program, tree-walk --post, the yardstick and any builds
given with --compare NAME=DIR, with each run's minor faults beside its
time; then the floor, the probe's time to touch as many bytes as the
program's peak, in small pages, in huge pages and populated at once, cold
and right after a run.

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


def run_faults(command, input_path):
    """Wall seconds and minor faults of one run of a command, a list of words,
    as the kernel counts them for the child alone."""
    with open(input_path, "rb") as stdin:
        start = time.perf_counter()
        proc = subprocess.Popen(command, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
        err = proc.stderr.read()
        proc.stderr.close()
        proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0 or err:
        raise RunFailed(f"{command[-1]} failed on {input_path}: status {proc.returncode}, "
                        f"{err[:200]!r}")
    return seconds, usage.ru_minflt


def run_once(command, input_path, output=subprocess.DEVNULL):
    """Wall seconds of one run of a command, a list of words."""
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


def write_input(maker, path, *args):
    """Writes to `path` the input that make-input makes of its arguments:
    a shape and a size, and a seed where one is given."""
    with open(path, "wb") as f:
        subprocess.run([str(maker), *map(str, args)], stdout=f, check=True)


def write_csv(rows, path):
    """The rows as a CSV table, their keys in the order they first come."""
    with open(path, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=list(dict.fromkeys(k for row in rows for k in row)))
        writer.writeheader()
        writer.writerows(rows)


def peak_kb(command, input_path):
    """Peak resident kilobytes of one run of a binary, or a command given as
    a list of words. A small C program starts it: a child forked from this
    interpreter would count the interpreter's pages as its own."""
    words = [str(w) for w in (command if isinstance(command, list) else [command])]
    with tempfile.NamedTemporaryFile() as report:
        run_once([TIME, "-q", "-f", "%M", "-o", report.name] + words, input_path)
        return int(Path(report.name).read_text().split()[-1])


def listing_digest(command, input_path):
    """The digest of what a binary, or a command given as a list of words,
    writes."""
    words = [str(w) for w in (command if isinstance(command, list) else [command])]
    with tempfile.TemporaryFile() as out:
        run_once(words, input_path, out)
        out.seek(0)
        digest = hashlib.sha256()
        for block in iter(lambda: out.read(1 << 20), b""):
            digest.update(block)
        return digest.hexdigest()


def median_seconds(commands, input_path, runs):
    """Median wall seconds of each binary, or command given as a list of
    words. Their runs alternate, so that all meet the same conditions on a
    machine whose speed drifts."""
    return median_seconds_each([(c, input_path) for c in commands], runs)


def median_seconds_each(pairs, runs):
    """The same for (command, input) pairs, each command on its own input."""
    pairs = [([str(w) for w in (c if isinstance(c, list) else [c])], path) for c, path in pairs]
    times = [[] for _ in pairs]
    for _ in range(runs):
        for i, (command, path) in enumerate(pairs):
            times[i].append(run_once(command, path))
    return [statistics.median(t) for t in times]


def busy_rows(binaries, peer, make_input, size, runs, out):
    """The busy machine: (name, command) pairs timed alone and each right
    after a run of the peer, interleaved, at `size` bytes of each shape."""
    header = (f"{'shape':<9} {'binary':<15} {'alone s':>8} {'busy s':>8} {'max s':>8} "
              f"{'median/':>8} {'max/':>6}")
    print("The busy machine: each run right after the recursive program's, "
          f"{runs} of each, at {size} bytes")
    print(header)
    print("-" * len(header))
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        noise = Path(tmp) / "noise"
        write_input(make_input, noise, "random", size, "7")
        for shape in SHAPES:
            path = Path(tmp) / shape
            write_input(make_input, path, shape, size)
            alone = {name: [] for name, _ in binaries}
            busy = {name: [] for name, _ in binaries}
            for _ in range(runs):
                for name, command in binaries:
                    words = [str(w) for w in command]
                    alone[name].append(run_once(words, path))
                    run_once([str(peer)], noise)
                    busy[name].append(run_once(words, path))
            for name, _ in binaries:
                a = statistics.median(alone[name])
                b = statistics.median(busy[name])
                worst = max(busy[name])
                row = {"shape": shape, "binary": name, "alone_s": round(a, 4),
                       "busy_median_s": round(b, 4), "busy_max_s": round(worst, 4),
                       "median_over_alone": round(b / a, 2), "max_over_alone": round(worst / a, 2)}
                rows.append(row)
                print(f"{shape:<9} {name:<15} {a:>8.3f} {b:>8.3f} {worst:>8.3f} "
                      f"{row['median_over_alone']:>8.2f} {row['max_over_alone']:>6.2f}",
                      flush=True)
            path.unlink()
    csv_path = out / "busy.csv"
    write_csv(rows, csv_path)
    print(f"busy-machine table written to {csv_path}")


IDLE_S = 7  # freed memory has gone back to the hypervisor by then


def kinds_rows(binaries, peer, baseline, probe, make_input, size, runs, out):
    """(name, command) pairs in each kind of run at `size` bytes of each
    shape: cold, repeated and after another process; the median time and
    minor faults of each, its ratio to the yardstick's in the same kind, and
    the floor. Writes kinds.csv."""
    print(f"Three kinds of run, {runs} of each, at {size} bytes: cold (after {IDLE_S} s idle), "
          "repeated, and after another process")
    header = (f"{'shape':<9} {'kind':<9} {'binary':<16} {'median s':>8} {'min s':>7} "
              f"{'max s':>7} {'faults':>8} {'/yardstick':>10}")
    print(header)
    print("-" * len(header))
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        noise = Path(tmp) / "noise"
        write_input(make_input, noise, "random", size, "7")
        for shape in SHAPES:
            path = Path(tmp) / shape
            write_input(make_input, path, shape, size)
            commands = [(name, [str(w) for w in command]) for name, command in binaries]
            got = {(kind, name): [] for kind in ("cold", "repeated", "after")
                   for name, _ in commands}
            for _ in range(runs):
                for name, words in commands:
                    time.sleep(IDLE_S)
                    got[("cold", name)].append(run_faults(words, path))
                    # Runs that follow their own: the second and third take
                    # what the one before freed.
                    run_faults(words, path)
                    for _ in range(2):
                        got[("repeated", name)].append(run_faults(words, path))
                # After idle, as the cold run, but for the processes that
                # used and freed some 500 MB of small pages just before.
                for name, words in commands:
                    time.sleep(IDLE_S)
                    run_faults([str(baseline)], noise)
                    run_faults([str(peer)], noise)
                    got[("after", name)].append(run_faults(words, path))
            for kind in ("cold", "repeated", "after"):
                yard = statistics.median(s for s, _ in got[(kind, "yardstick")])
                for name, _ in commands:
                    times = [s for s, _ in got[(kind, name)]]
                    faults = statistics.median(f for _, f in got[(kind, name)])
                    m = statistics.median(times)
                    row = {"shape": shape, "kind": kind, "binary": name,
                           "median_s": round(m, 4), "min_s": round(min(times), 4),
                           "max_s": round(max(times), 4), "minor_faults": int(faults),
                           "over_yardstick": round(m / yard, 2)}
                    rows.append(row)
                    print(f"{shape:<9} {kind:<9} {name:<16} {m:>8.3f} {min(times):>7.3f} "
                          f"{max(times):>7.3f} {int(faults):>8} {m / yard:>10.2f}", flush=True)
            # The floor: as many bytes as the program's peak, touched by the
            # probe in each way, cold and right after a run of the program.
            mib = max(2, peak_kb(commands[0][1], path) // 1024)
            for how in ("small", "huge", "populate"):
                for kind in ("cold", "after"):
                    if kind == "cold":
                        time.sleep(IDLE_S)
                    else:
                        run_faults(commands[0][1], path)
                    line = subprocess.run([str(probe), str(mib), how], capture_output=True,
                                          check=True, text=True).stdout
                    ms = float(line.split(": ")[1].split(" ms")[0])
                    rows.append({"shape": shape, "kind": f"floor {kind}", "binary": f"probe {how}",
                                 "median_s": round(ms / 1e3, 4), "min_s": "", "max_s": "",
                                 "minor_faults": "", "over_yardstick": ""})
                    print(f"{shape:<9} {'floor':<9} {how + ' ' + kind:<16} {ms / 1e3:>8.3f}   "
                          f"({mib} MiB)", flush=True)
            path.unlink()
    csv_path = out / "kinds.csv"
    write_csv(rows, csv_path)
    print(f"kinds-of-run table written to {csv_path}")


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


# Where the kernel hands memory that has stayed free this long back to a
# hypervisor (free page reporting, in a virtual machine), taking it again
# costs the next run up to a second of system time, at random: a large
# run then measures the hypervisor.
PAGE_REPORTING = Path("/sys/module/page_reporting/parameters/min_free_ms")


def warn_of_page_reporting():
    try:
        ms = int(PAGE_REPORTING.read_text())
    except (OSError, ValueError):
        return
    if ms < 10000:
        print(f"warning: free memory goes back to the hypervisor after {ms} ms, so large runs "
              f"take it back at random; as root, hold it for a minute first:\n"
              f"  echo 60000 > {PAGE_REPORTING}", file=sys.stderr)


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


WALK_VIEWS = ["--pre", "--in", "--level", "--infix"]


def ratio_row(shape, size, view, s, base_s, kb, base_kb, note=""):
    """A row of tree_walk.csv: a command's median time and peak memory
    against those of the one it is held to, printed as it is made."""
    row = {"shape": shape, "bytes": size, "view": view,
           "tree_walk_s": round(s, 4), "program_s": round(base_s, 4),
           "time_ratio": round(s / base_s, 3), "tree_walk_mb": round(kb / 1024, 1),
           "program_mb": round(base_kb / 1024, 1), "memory_ratio": round(kb / base_kb, 3)}
    print(f"{shape:<9} {view:<8} {s:>11.3f} {base_s:>9.3f} {row['time_ratio']:>10.3f} "
          f"{row['tree_walk_mb']:>12.1f} {row['program_mb']:>10.1f} "
          f"{row['memory_ratio']:>12.3f}{note}", flush=True)
    return row


def reader_rows(walk, shape, path, runs, tmp):
    """The same tree read in infix and in prefix, each listed in postorder,
    against tree-walk --post reading it in postfix: time and peak memory,
    from one alternating run. The readers hold a stack as deep as the
    chains, which the memory shows."""
    forms = {}
    for notation in ("infix", "prefix"):
        forms[notation] = tmp / f"{path.name}.{notation}"
        with open(path, "rb") as stdin, open(forms[notation], "wb") as f:
            subprocess.run([str(walk), f"--{notation}"], stdin=stdin, stdout=f, check=True)
    postfix = [walk, "--post"]
    readers = [([walk, f"--from={n}", "--post"], forms[n]) for n in ("infix", "prefix")]
    expected = listing_digest(postfix, path)
    for command, form in readers:
        if listing_digest(command, form) != expected:
            sys.exit(f"{' '.join(map(str, command[1:]))} lists {path.name} otherwise")
    seconds = median_seconds_each([(postfix, path)] + readers, runs)
    postfix_kb = peak_kb(postfix, path)
    rows = []
    for (command, form), s in zip(readers, seconds[1:]):
        view = " ".join(map(str, command[1:]))
        rows.append(ratio_row(shape, form.stat().st_size, view, s, seconds[0],
                              peak_kb(command, form), postfix_kb,
                              "  (against tree-walk --post)"))
        form.unlink()
    return rows


def respelled(path, target, spell):
    """The postfix input at `path` written to `target` with each operand byte
    spelled anew by `spell(random)` and every token followed by a space."""
    import random
    rng = random.Random(5)
    data = path.read_bytes()
    with open(target, "wb") as f:
        for b in data:
            c = bytes([b])
            if c in b"+*":
                f.write(c + b" ")
            elif c not in b" \n":
                f.write(spell(rng) + b" ")
        f.write(b"\n")


def word_rows(walk, make_input, shape, size, path, runs, tmp):
    """The same tree with operands of up to eight letters against one of one
    letter, both separated by spaces: tree-walk --post's time and peak
    memory, which are per node since the trees have as many; then --value on
    numbers at a tenth of the size and at the size, whose ratio of time per
    byte shows it linear."""
    letters = b"abcdefgh"
    words = tmp / f"{path.name}.words"
    single = tmp / f"{path.name}.single"
    respelled(path, words, lambda r: bytes(r.choice(letters) for _ in range(r.randint(1, 8))))
    respelled(path, single, lambda r: bytes([r.choice(letters)]))
    post = [walk, "--post"]
    seconds = median_seconds_each([(post, words), (post, single)], runs)
    rows = [ratio_row(shape, words.stat().st_size, "words", seconds[0], seconds[1],
                      peak_kb(post, words), peak_kb(post, single),
                      "  (against one letter an operand)")]
    # --value and its trace, on numbers, at a tenth of the size and at the
    # size: the time a byte of each shows them linear, chains included.
    for bytes_, source in ((size // 10, None), (size, path)):
        if source is None:
            source = tmp / f"{path.name}.small"
            write_input(make_input, source, shape, bytes_)
        numbers = tmp / f"{path.name}.numbers"
        # Zeros, whose sums and products stay within 64 bits at any size,
        # as ones do not on a balanced tree; every node is still computed.
        respelled(source, numbers, lambda r: b"0")
        length = numbers.stat().st_size
        for view in (["--value"], ["--trace=value"]):
            command = [walk, *view]
            s_ = median_seconds_each([(command, numbers)], runs)[0]
            rows.append({"shape": shape, "bytes": length, "view": view[0],
                         "tree_walk_s": round(s_, 4),
                         "ns_per_byte": round(s_ / length * 1e9, 2)})
            print(f"{shape:<9} {view[0]:<14} {length:>10} bytes {s_:>8.3f} s "
                  f"{s_ / length * 1e9:>7.2f} ns a byte", flush=True)
        numbers.unlink()
        if source != path:
            source.unlink()
    for f in (words, single):
        f.unlink()
    return rows


def class_row(walk, runs, tmp):
    """A class graded in one run: thirty answers files of a hundred answers
    each (fifty expressions, two views), each file the key with a tenth of
    its lines spoilt, against a sheet made at random."""
    import random
    sheet = tmp / "sheet.txt"
    with open(sheet, "wb") as f:
        subprocess.run([str(walk), "--random=50", "--seed=7", "--size=8"], stdout=f, check=True)
    key = subprocess.run([str(walk), "--key", "--pre", "--infix", str(sheet)],
                         capture_output=True, check=True).stdout.splitlines(keepends=True)
    rng = random.Random(7)
    answers = []
    for student in range(30):
        path = tmp / f"student-{student}.txt"
        lines = [line if line.startswith(b"#") or rng.random() > 0.1
                 else line.replace(b"+", b"*", 1) for line in key]
        path.write_bytes(b"".join(lines))
        answers.append(f"--answers={path}")
    command = [str(walk), "--pre", "--infix", *answers, str(sheet)]
    # Some answers are wrong, so the status is 1: timed here rather than
    # through run_once, which takes any status but 0 for a failure.
    import time
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if proc.returncode != 1 or proc.stderr:
            sys.exit(f"grading the class: status {proc.returncode}, {proc.stderr!r}")
    s = statistics.median(times)
    print(f"a class of 30 answers files of 100 answers each: {s * 1e3:.1f} ms a run")
    return {"shape": "class", "bytes": sheet.stat().st_size, "view": "--answers x30",
            "tree_walk_s": round(s, 4)}


def tree_walk_rows(program, walk, make_input, size, runs, out):
    """tree-walk's listings and infix form against the program's postorder
    listing on each shape at the largest size: median time and peak memory
    of each, from one alternating run; the readers of infix and prefix
    against tree-walk's of postfix; then the picture and the outline of a
    1000-node tree. Writes tree_walk.csv."""
    rows = []
    print(f"tree-walk on {size}-byte inputs, against the program in the same run")
    header = (f"{'shape':<9} {'view':<8} {'tree-walk s':>11} {'program s':>9} {'time ratio':>10} "
              f"{'tree-walk MB':>12} {'program MB':>10} {'memory ratio':>12}")
    print(header)
    print("-" * len(header))
    with tempfile.TemporaryDirectory() as tmp:
        for shape in SHAPES:
            path = Path(tmp) / f"{shape}-{size}"
            write_input(make_input, path, shape, size)
            if listing_digest([walk, "--post"], path) != listing_digest(program, path):
                sys.exit(f"tree-walk --post and the program disagree on {path.name}")
            commands = [[walk, view] for view in WALK_VIEWS]
            seconds = median_seconds([program] + commands, path, runs)
            program_kb = peak_kb(program, path)
            rows += reader_rows(walk, shape, path, runs, Path(tmp))
            rows += word_rows(walk, make_input, shape, size, path, runs, Path(tmp))
            for view, command, walk_s in zip(WALK_VIEWS, commands, seconds[1:]):
                rows.append(ratio_row(shape, path.stat().st_size, view, walk_s, seconds[0],
                                      peak_kb(command, path), program_kb))
            path.unlink()
        small = Path(tmp) / "random-1000"
        write_input(make_input, small, "random", "1000")
        for view in ["--draw", "--outline"]:
            ms = median_seconds([[walk, view]], small, runs)[0] * 1e3
            rows.append({"shape": "random", "bytes": small.stat().st_size, "view": view,
                         "tree_walk_s": round(ms / 1e3, 5)})
            print(f"{view} of a random tree of 1000 nodes: {ms:.2f} ms a run")
        rows.append(class_row(walk, runs, Path(tmp)))
    csv_path = out / "tree_walk.csv"
    write_csv(rows, csv_path)
    print(f"tree-walk table written to {csv_path}")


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
    parser.add_argument("--tree-walk-only", action="store_true",
                        help="time tree-walk's views against the program alone")
    parser.add_argument("--kinds", action="store_true",
                        help="time cold runs, repeated runs and runs after another process")
    parser.add_argument("--compare", action="append", default=[], metavar="NAME=DIR",
                        help="with --kinds, the programs of another build directory too")
    parser.add_argument("--busy", action="store_true",
                        help="time the programs on a machine in use, after a process "
                        "that fragments memory, against each alone")
    args = parser.parse_args()

    program = args.build / "tree-traversal"
    walk = args.build / "tree-walk"
    system = args.build / "tests" / "tree-traversal-system-alloc"
    peer = args.build / "bench" / "recursive-peer"
    baseline = args.build / "bench" / "array-baseline"
    make_input = args.build / "bench" / "make-input"
    copy = args.build / "bench" / "copy"
    probe = args.build / "bench" / "touch-probe"
    for binary in (program, walk, system, peer, baseline, make_input, copy, probe):
        if not binary.exists():
            sys.exit(f"{binary} is missing: build the bench preset first")
    if not Path(TIME).exists():
        sys.exit(f"{TIME} is missing: apt-get install time")

    warn_of_page_reporting()
    args.out.mkdir(parents=True, exist_ok=True)
    largest = max(int(size) for size in args.sizes.split(","))
    if args.tree_walk_only:
        tree_walk_rows(program, walk, make_input, largest, args.runs, args.out)
        return
    if args.kinds:
        binaries = [("program", [program]), ("tree-walk", [walk, "--post"])]
        for other in args.compare:
            name, _, directory = other.partition("=")
            binaries.append((name, [Path(directory) / "tree-traversal"]))
        binaries.append(("yardstick", [baseline]))
        kinds_rows(binaries, peer, baseline, probe, make_input, largest, args.runs, args.out)
        return
    if args.busy:
        busy_rows([("program", [program]), ("system malloc", [system]),
                   ("tree-walk", [walk, "--post"]), ("yardstick", [baseline])],
                  peer, make_input, largest, args.runs, args.out)
        return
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
            write_input(make_input, path, shape, size)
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
    write_csv(rows, csv_path)
    print(f"table written to {csv_path}")
    plot(plot_rows, args.out / "scaling.png")
    print()
    tree_walk_rows(program, walk, make_input, largest, args.runs, args.out)


if __name__ == "__main__":
    try:
        main()
    except RunFailed as e:
        sys.exit(str(e))
