#!/usr/bin/env python3
"""Runs every console block of a page as a reader would, and compares what
each command writes with what the page shows, byte for byte.

    readme_check.py BUILD_DIR PAGE...

A block is the lines between ```console and ```; each line that begins with
"$ " is a command, run by bash in a folder of its own for the page, so that
the files that a block makes are there for the blocks after it, and the
lines up to the next command are its output, standard output and standard
error together, as a terminal shows them. build/release/ in a command
stands for BUILD_DIR, the build that the tests run.
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def blocks(text):
    """The console blocks of a page: each a list of (command, output)."""
    found = []
    for block in re.findall(r"^```console\n(.*?)^```$", text, flags=re.M | re.S):
        runs = []
        for line in block.splitlines(keepends=True):
            if line.startswith("$ "):
                runs.append([line[2:].rstrip("\n"), ""])
            elif runs:
                runs[-1][1] += line
        found.append(runs)
    return found


def interleaves(shown, out, err):
    """Whether the lines `shown` are the lines of `out` and `err`, each in
    order, interleaved."""
    shown, out, err = (t.splitlines(keepends=True) for t in (shown, out, err))
    reach = {(0, 0)}  # the lines of out and of err that the shown ones so far took
    for line in shown:
        reach = {(i + 1, j) for i, j in reach if i < len(out) and out[i] == line} | \
                {(i, j + 1) for i, j in reach if j < len(err) and err[j] == line}
    return (len(out), len(err)) in reach


def main():
    build = Path(sys.argv[1]).resolve()
    failed = 0
    ran = 0
    # A terminal of the page's: 80 columns, UTF-8, the outline's box lines.
    env = dict(os.environ, COLUMNS="80", LC_ALL="C.UTF-8",
               PATH=f"{build}{os.pathsep}{os.environ.get('PATH', '')}",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
    for page in sys.argv[2:]:
        with tempfile.TemporaryDirectory() as folder:
            for runs in blocks(Path(page).read_text(encoding="utf-8")):
                for command, expected in runs:
                    line = command.replace("build/release/", f"{build}/")
                    r = subprocess.run(["bash", "-c", line], cwd=folder, env=env,
                                       capture_output=True, stdin=subprocess.DEVNULL,
                                       check=False)
                    out = r.stdout.decode("utf-8", "replace")
                    err = r.stderr.decode("utf-8", "replace")
                    ran += 1
                    if not interleaves(expected, out, err):
                        failed += 1
                        print(f"{page}: $ {command}\n  shows:  {expected!r}\n"
                              f"  writes: {out!r}\n  and on standard error: {err!r}")
    print(f"{ran - failed} passed, {failed} failed")
    return 1 if failed or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
