"""The module against tree-walk on random trees: every walk, notation,
view, figure, value and grade is the same."""

import fractions
import os
import random
import string
import subprocess

import pytest

import tree_traversal as tt

TREE_WALK = os.environ.get("TREE_WALK", "tree-walk")

# Every letter a value, none of them zero, so that most trees have one.
LETTERS = {c: i + 1 for i, c in enumerate(string.ascii_lowercase)}


def tree_walk(*args: str, stdin: bytes = b"") -> subprocess.CompletedProcess:
    # The outline is drawn in the locale's characters: both in UTF-8.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([TREE_WALK, *args], input=stdin, capture_output=True, env=env,
                          check=False)


def trees():
    cases = []
    for seed in range(12):
        size = seed % 6 + 1
        cases += [("textbook", t) for t in tt.random_exercises(2, seed=seed, size=size)]
        cases += [("program", t) for t in
                  tt.random_exercises(1, seed=seed, size=size, operators="program")]
    return cases


CASES = trees()

VIEWS = [
    ("--post", lambda t: " " + "  ".join(t.postorder()) + " \n"),
    ("--pre", lambda t: " " + "  ".join(t.preorder()) + " \n"),
    ("--in", lambda t: " " + "  ".join(t.inorder()) + " \n"),
    ("--level", lambda t: " " + "  ".join(t.levelorder()) + " \n"),
    ("--levels", lambda t: "".join(" " + "  ".join(level) + " \n" for level in t.levels())),
    ("--infix", lambda t: t.infix() + "\n"),
    ("--postfix", lambda t: t.postfix() + "\n"),
    ("--prefix", lambda t: t.prefix() + "\n"),
    ("--draw", lambda t: t.picture()),
    ("--outline", lambda t: t.outline()),
    ("--dot", lambda t: t.dot()),
    ("--svg", lambda t: t.svg()),
]


@pytest.mark.parametrize("operators, tree", CASES, ids=lambda c: getattr(c, "postfix", str)())
def test_every_view(operators, tree):
    flag = "--operators=+*" if operators == "program" else "--operators=all"
    for view, ours in VIEWS:
        run = tree_walk(flag, view, "-e", tree.postfix())
        assert run.returncode == 0, run.stderr
        assert run.stdout.decode() == ours(tree), view


@pytest.mark.parametrize("operators, tree", CASES, ids=lambda c: getattr(c, "postfix", str)())
def test_figures(operators, tree):
    run = tree_walk("--stats", "-e", tree.postfix())
    stats = dict(line.split(": ", 1) for line in run.stdout.decode().splitlines())
    f = tree.figures
    assert int(stats["nodes"]) == f.nodes
    assert int(stats["operators"]) == f.operators
    assert int(stats["operands"]) == f.operands
    assert stats["height"].split()[0] == str(f.height)
    assert stats["height"].split()[2] == str(f.height_edges)
    assert int(stats["width"]) == f.width
    for key in ("perfect", "complete", "balanced"):
        assert stats[key] == ("yes" if getattr(f, key) else "no")


@pytest.mark.parametrize("operators, tree", [c for c in CASES if c[0] == "textbook"],
                         ids=lambda c: getattr(c, "postfix", str)())
def test_values(operators, tree):
    lets = [a for c, v in LETTERS.items() for a in ("--let", f"{c}={v}")]
    run = tree_walk("--value", *lets, "-e", tree.postfix())
    try:
        value = tree.value(**LETTERS)
    except (ZeroDivisionError, OverflowError, ValueError):
        assert run.returncode != 0
        return
    assert run.returncode == 0, run.stderr
    shown = run.stdout.decode().split(" = ")[0].strip()
    assert fractions.Fraction(shown) == value


@pytest.mark.parametrize("operators, tree", CASES, ids=lambda c: getattr(c, "postfix", str)())
def test_grades(operators, tree):
    flag = "--operators=+*" if operators == "program" else "--operators=all"
    rng = random.Random(tree.postfix())
    for view, walk in (("post", tree.postorder), ("pre", tree.preorder),
                       ("level", tree.levelorder), ("infix", None)):
        if walk is None:
            answer = tree.infix()
            if rng.random() < 0.5:
                answer = answer.replace("+", "*", 1)
        else:
            tokens = walk()
            rng.shuffle(tokens) if rng.random() < 0.7 else None
            answer = " ".join(tokens[: rng.randint(0, len(tokens))] if rng.random() < 0.3
                              else tokens)
        run = tree_walk(flag, "--" + view, "--check=" + answer, "-e", tree.postfix())
        ours = tt.grade(tree, answer, view=view)
        assert run.stdout.decode() == ours.says + "\n", (view, answer)
        assert run.returncode == (0 if ours.verdict == "right" else 1)


@pytest.mark.parametrize("seed, size, operators, operands", [
    (1, 4, "all", "letters"), (99, 7, "all", "letters"), (5, 3, "+*", "letters"),
    (7, 5, "+-", "letters"), (8, 6, "*/-+", "digits"), (9, 3, "^%", "digits"),
])
def test_random_exercises_are_tree_walks(seed, size, operators, operands):
    run = tree_walk("--random=6", f"--seed={seed}", f"--size={size}",
                    f"--operators={operators}", f"--operands={operands}")
    assert run.returncode == 0, run.stderr
    named = {"all": "textbook", "+*": "program"}.get(operators, operators)
    ours = tt.random_exercises(6, seed=seed, size=size, operators=named, operands=operands)
    assert run.stdout.decode().splitlines() == [t.postfix() for t in ours]
    if operands == "digits":
        assert all(isinstance(t.value(), fractions.Fraction) for t in ours)


def test_errors_read_as_tree_walk_writes_them():
    for text in ("ab+*", "(a+b)*c", "a b + +", "ab*~+"):
        run = tree_walk(stdin=text.encode())
        with pytest.raises(tt.ExpressionError) as e:
            tt.parse(text)
        theirs = run.stderr.decode()
        # tree-walk names standard input and offers --from; the message and
        # the excerpt are the same.
        assert e.value.message in theirs
        excerpt = str(e.value).split("\n")[1:3]
        assert "\n".join(excerpt) in theirs
