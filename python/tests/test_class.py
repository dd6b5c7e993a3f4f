"""A class graded by the module, held to tree-walk --answers --report."""

import csv
import io
import json
import os
import subprocess

import pytest

import tree_traversal as tt

TREE_WALK = os.environ.get("TREE_WALK", "tree-walk")

SHEET = "ab+c*\nab*c+\n\n# a comment\nab+*\nabc*+\n"

# Each student's file: right, wrong, skipped, labelled out of order, an
# unlabelled line that names a view not graded, an infix answer that is no
# expression, a short file and an empty one.
STUDENTS = {
    "ann.txt": "pre: * + a b c\npost: a b + c *\n* + a b c\n?\na b\nc\n+ a * b c\n - \n",
    "bob.txt": "* + a c b\npost: a b + c *\n",
    "cy.txt": "level: * + c a b\nab+c*\n",
    "dee.txt": "",
    "ed.txt": "in: a + b * c\nx y z\n" * 4,
}


@pytest.fixture()
def classroom(tmp_path):
    (tmp_path / "sheet.txt").write_text(SHEET)
    for name, text in STUDENTS.items():
        (tmp_path / name).write_text(text)
    return tmp_path


def tree_walk_report(folder, views, files, form):
    args = [TREE_WALK, "--lines", *("--" + v for v in views),
            *("--answers=" + f for f in files), "--report=" + form, "sheet.txt"]
    return subprocess.run(args, cwd=folder, capture_output=True, check=False).stdout.decode()


@pytest.mark.parametrize("views", [["pre", "post"], ["post"], ["infix"], ["level", "in"]])
def test_reports_are_tree_walks(classroom, views):
    files = [*STUDENTS, "missing.txt"]
    os.chdir(classroom)
    report = tt.grade_class("sheet.txt", files, views)
    assert report.to_json() == tree_walk_report(classroom, views, files, "json")
    assert report.to_csv() == tree_walk_report(classroom, views, files, "csv")
    assert report.to_csv("files") == tree_walk_report(classroom, views, files, "csv-files")
    assert report.to_csv("exercises") == tree_walk_report(classroom, views, files,
                                                          "csv-exercises")
    document = json.loads(report.to_json())
    assert report.records == document["records"]
    assert report.files == document["files"]
    assert (report.right, report.graded) == (document["right"], document["graded"])
    assert any("missing.txt" in t for t in report.troubles)
    rows = list(csv.DictReader(io.StringIO(report.to_csv())))
    assert len(rows) == len(report.records)


def test_records_hold_each_verdict(classroom):
    os.chdir(classroom)
    report = tt.grade_class("sheet.txt", ["ann.txt", "bob.txt"], ["pre", "post"])
    verdicts = [(r["answers"], r["line"], r["view"], r["verdict"]) for r in report.records]
    assert verdicts[:8] == [
        ("ann.txt", 1, "pre", "right"), ("ann.txt", 1, "post", "right"),
        ("ann.txt", 2, "pre", "wrong"), ("ann.txt", 2, "post", "skipped"),
        # the expression of line 5 cannot be read
        ("ann.txt", 5, "pre", "trouble"), ("ann.txt", 5, "post", "trouble"),
        ("ann.txt", 6, "pre", "right"), ("ann.txt", 6, "post", "skipped")]
    # Out of the sheet: the answers that bob's file does not give are skipped.
    assert verdicts[8:] == [
        ("bob.txt", 1, "pre", "wrong"), ("bob.txt", 1, "post", "right"),
        ("bob.txt", 2, "pre", "skipped"), ("bob.txt", 2, "post", "skipped"),
        ("bob.txt", 5, "pre", "trouble"), ("bob.txt", 5, "post", "trouble"),
        ("bob.txt", 6, "pre", "skipped"), ("bob.txt", 6, "post", "skipped")]
    assert [r["exercise"] for r in report.records[:8]] == [1, 1, 2, 2, 3, 3, 4, 4]
    ann, bob = report.files
    assert (ann["right"], ann["wrong"], ann["skipped"], ann["trouble"], ann["graded"]) == (
        3, 1, 2, 2, 8)
    assert (bob["right"], bob["wrong"], bob["skipped"], bob["trouble"], bob["graded"]) == (
        1, 1, 4, 2, 8)
    assert bob["score"] == 1 + 0.6
    first = report.exercises[0]
    assert (first["exercise"], first["view"], first["files"], first["right"],
            first["wrong"], first["mean_score"]) == (1, "pre", 2, 1, 1, 0.8)
    assert report.skipped == 6 and report.graded == 16
    # A short file is answers left out; one with more lines than the sheet
    # asks for is trouble.
    assert not any("bob.txt" in t for t in report.troubles)
    (classroom / "long.txt").write_text("a\n" * 9)
    long = tt.grade_class("sheet.txt", ["long.txt"], ["pre", "post"])
    assert long.troubles == ["sheet.txt:5: the expression cannot be read",
                             "sheet.txt has 4 expressions, 8 answers with 2 views, and long.txt "
                             "9 answers"]


def test_a_sheet_given_as_expressions_or_trees(classroom):
    os.chdir(classroom)
    by_text = tt.grade_class(["ab+c*", "ab*c+"], ["ann.txt"], ["pre", "post"])
    by_tree = tt.grade_class([tt.parse("ab+c*"), tt.parse("ab*c+")], ["ann.txt"],
                             ["pre", "post"])
    assert by_text.records == by_tree.records
    assert [r["verdict"] for r in by_text.records] == ["right", "right", "wrong", "skipped"]


def test_what_cannot_be_graded(classroom):
    os.chdir(classroom)
    with pytest.raises(OSError):
        tt.grade_class("no-sheet.txt", ["ann.txt"])
    with pytest.raises(ValueError):
        tt.grade_class("sheet.txt", ["ann.txt"], ["sideways"])
    with pytest.raises(ValueError):
        tt.grade_class("sheet.txt", ["ann.txt"], [])
    with pytest.raises(TypeError):
        tt.grade_class([3], ["ann.txt"])
    # A folder is said so, and graded as an empty file: every answer skipped.
    report = tt.grade_class("sheet.txt", [str(classroom)], ["pre"])
    assert report.troubles[-1] == f"{classroom}: Is a directory"
    assert [r["verdict"] for r in report.records] == ["skipped", "skipped", "trouble", "skipped"]
    with pytest.raises(ValueError):
        report.to_csv("sideways")
    # An endless file is cut in bounded memory, and said so.
    endless = tt.grade_class("sheet.txt", ["/dev/zero", "ann.txt"], ["pre"])
    assert "/dev/zero: stopped at line 1, past 16 MiB: the lines after it answer nothing" in (
        endless.troubles)
    assert endless.files[0]["skipped"] == 3 and endless.files[1]["answers"] == "ann.txt"
