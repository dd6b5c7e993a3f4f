#!/usr/bin/env python3
"""tree-walk's reports read back as a script reads them, with a JSON parser
and a CSV reader, and a sheet made at random graded against its own key.

    grading_check.py TREE_WALK
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path


# tree-walk leaves its last tree to the end of the process, as freeing it
# would only cost time: a sanitized build is not to call that a leak.
ENV = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def run(walk, *args, stdin=b""):
    return subprocess.run([walk, *args], input=stdin, capture_output=True, check=False, env=ENV)


def check(condition, what):
    if not condition:
        sys.exit(f"grading_check: {what}")


def main():
    walk = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        sheet = tmp / "sheet.txt"
        sheet.write_bytes(b"# Week 5\nab+c*\n\n(a+b\na 12 +\n")
        ann = tmp / "ann, 1.txt"  # a comma, which CSV quotes
        ann.write_bytes(b"pre: * + a b c\r\npre: + a b\r\npre: a + 12\r\n")
        bob = tmp / "bob.txt"
        bob.write_bytes(b"*+abc\n")

        # The JSON document: a record for every (file, expression, view),
        # an answer not given included, the files' counts out of the sheet
        # and each exercise's, and nothing else on standard output.
        r = run(walk, "--pre", "--report=json", f"--answers={ann}", f"--answers={bob}", str(sheet))
        check(r.returncode == 2, f"JSON: status {r.returncode}, not 2 (trouble)")
        report = json.loads(r.stdout)
        records = report["records"]
        check([(x["answers"], x["line"], x["exercise"], x["verdict"]) for x in records] ==
              [(str(ann), 2, 1, "right"), (str(ann), 4, 2, "trouble"), (str(ann), 5, 3, "wrong"),
               (str(bob), 2, 1, "right"), (str(bob), 4, 2, "trouble"),
               (str(bob), 5, 3, "skipped")], f"JSON records: {records}")
        wrong = records[2]
        check(wrong["expression"] == "a 12 +" and wrong["view"] == "pre" and
              wrong["answer_line"] == 3, f"JSON record: {wrong}")
        check(isinstance(wrong["score"], (int, float)) and 0 < wrong["score"] < 1,
              f"JSON score: {wrong['score']}")
        check(wrong["mistakes"] == [{"place": "node 1", "expected": "+", "found": "a"},
                                    {"place": "node 2", "expected": "a", "found": "+"}],
              f"JSON mistakes: {wrong['mistakes']}")
        check(records[0]["score"] == 1 and records[0]["mistakes"] == [], "JSON: a right answer")
        check(records[1]["mistakes"][0]["place"] == "trouble", "JSON: the trouble")
        check(records[5]["answer_line"] == 0 and records[5]["mistakes"] == [],
              "JSON: an answer not given")
        # Each summary is the sum of its records.
        verdicts = ("right", "wrong", "skipped", "trouble")
        for f in report["files"]:
            mine = [x for x in records if x["answers"] == f["answers"]]
            check(f["graded"] == len(mine) == 3, f"JSON file out of the sheet: {f}")
            for v in verdicts:
                check(f[v] == sum(x["verdict"] == v for x in mine), f"JSON file's {v}: {f}")
            check(abs(f["score"] - sum(x["score"] for x in mine)) < 1e-9, f"JSON score: {f}")
        for e in report["exercises"]:
            mine = [x for x in records if (x["exercise"], x["view"]) == (e["exercise"], e["view"])]
            check(e["files"] == len(mine) == 2, f"JSON exercise: {e}")
            for v in verdicts:
                check(e[v] == sum(x["verdict"] == v for x in mine), f"JSON exercise's {v}: {e}")
            mean = sum(x["score"] for x in mine) / len(mine)
            check(0 <= mean - e["mean_score"] < 1e-4, f"JSON mean score: {e}")
        check([e["exercise"] for e in report["exercises"]] == [1, 2, 3], "JSON exercises")
        check((report["right"], report["skipped"], report["trouble"], report["graded"]) ==
              (2, 1, 2, 6), "JSON totals")
        check(r.stderr.count(b"\n") == 3 and b"has 3 expressions" not in r.stderr,
              f"JSON: a short file is no trouble: {r.stderr!r}")

        # The same records as CSV, with a header row.
        r = run(walk, "--pre", "--report=csv", f"--answers={ann}", f"--answers={bob}", str(sheet))
        rows = list(csv.DictReader(io.StringIO(r.stdout.decode(), newline="")))
        check([(x["answers"], x["line"], x["verdict"], x["score"]) for x in rows] ==
              [(str(ann), "2", "right", "1"), (str(ann), "4", "trouble", "0"),
               (str(ann), "5", "wrong", str(wrong["score"])), (str(bob), "2", "right", "1"),
               (str(bob), "4", "trouble", "0"), (str(bob), "5", "skipped", "0")],
              f"CSV rows: {rows}")
        check(rows[2]["mistakes"] == "node 1: expected '+', the answer has 'a'; "
              "node 2: expected 'a', the answer has '+'", f"CSV mistakes: {rows[2]}")
        check(list(rows[0].keys()) == ["answers", "line", "answer_line", "expression", "view",
                                       "verdict", "score", "mistakes", "exercise"], "CSV header")
        # The files' and the exercises' tables, as the JSON has them.
        for form, key in (("csv-files", "files"), ("csv-exercises", "exercises")):
            r = run(walk, "--pre", f"--report={form}", f"--answers={ann}", f"--answers={bob}",
                    str(sheet))
            rows = list(csv.DictReader(io.StringIO(r.stdout.decode(), newline="")))
            check([{k: str(v) for k, v in x.items()} for x in report[key]] == rows,
                  f"{form}: {rows}")

        # A sheet at random, its key, and the key graded all right.
        for notation in ("postfix", "infix", "prefix"):
            made = tmp / f"random-{notation}.txt"
            key = tmp / f"key-{notation}.txt"
            r = run(walk, "--random=10", "--seed=5", f"--from={notation}")
            check(r.returncode == 0 and r.stdout.count(b"\n") == 10, f"--random: {r}")
            made.write_bytes(r.stdout)
            again = run(walk, "--random=10", "--seed=5", f"--from={notation}")
            check(again.stdout == r.stdout, "--random: the same seed, other expressions")
            r = run(walk, "-l", "--key", "--pre", "--post", f"--from={notation}", str(made))
            check(r.returncode == 0, f"--key: {r}")
            key.write_bytes(r.stdout)
            r = run(walk, "-l", "--pre", "--post", f"--from={notation}", f"--answers={key}",
                    str(made))
            check(r.returncode == 0 and r.stdout.endswith(b"20 of 20 right\n"),
                  f"the key graded: {r}")

            # The sheet numbered to hand out, which reads back as the same
            # worksheet: its key is the key of the sheet.
            r = run(walk, "--sheet", f"--from={notation}", str(made))
            check(r.returncode == 0 and r.stdout.decode().splitlines()[9].startswith("10. "),
                  f"--sheet: {r}")
            handed = tmp / f"handed-{notation}.txt"
            handed.write_bytes(r.stdout)
            r = run(walk, "--key", "--pre", "--post", f"--from={notation}", str(handed))
            check([x for x in r.stdout.decode().splitlines() if not x.startswith("#")] ==
                  [x for x in key.read_text().splitlines() if not x.startswith("#")],
                  f"the key of the numbered sheet: {r}")
            made = handed

            # The template to fill in: graded as it is, every answer
            # skipped; filled in from the key by a script, all right, the
            # answers in another order.
            r = run(walk, "-l", "--template", "--pre", "--post", f"--from={notation}", str(made))
            check(r.returncode == 0, f"--template: {r}")
            template = r.stdout.decode().splitlines()
            check([x for x in template if not x.startswith("#")] ==
                  [f"{n}. {v}:" for n in range(1, 11) for v in ("pre", "post")],
                  f"--template: {template}")
            blank = tmp / f"template-{notation}.txt"
            blank.write_text(r.stdout.decode())
            r = run(walk, "-l", "--pre", "--post", f"--from={notation}", f"--answers={blank}",
                    str(made))
            check(r.returncode == 1 and r.stdout.endswith(b"0 of 20 right, 20 skipped\n"),
                  f"the template graded: {r}")
            answers = dict(x.split(": ", 1) for x in key.read_text().splitlines()
                           if not x.startswith("#"))
            filled = tmp / f"filled-{notation}.txt"
            filled.write_text("".join(f"{x} {answers[x[:-1]]}\n"
                                      for x in reversed(template) if not x.startswith("#")))
            r = run(walk, "-l", "--pre", "--post", f"--from={notation}", f"--answers={filled}",
                    str(made))
            check(r.returncode == 0 and r.stdout.endswith(b"20 of 20 right\n"),
                  f"the template filled in and graded: {r}")


if __name__ == "__main__":
    main()
