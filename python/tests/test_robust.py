"""Threads, memory, and whatever Python can pass in."""

import gc
import os
import random
import subprocess
import sys
import threading
import tracemalloc

import pytest

import tree_traversal as tt


def big_postfix(seed: int, operators: int) -> bytes:
    # A random tree of `operators` binary operators, in postfix.
    rng = random.Random(seed)
    out, depth = [], 0
    for _ in range(operators):
        out.append(rng.choice("abcdefgh"))
        depth += 1
        while depth >= 2 and rng.random() < 0.5:
            out.append(rng.choice("+-*/"))
            depth -= 1
    out.append("a")
    depth += 1
    while depth >= 2:
        out.append("+")
        depth -= 1
    return "".join(out).encode()


def test_threads_read_and_walk_distinct_trees_at_once():
    texts = [big_postfix(seed, 20_000) for seed in range(8)]
    expected = [tt.parse(t).postorder() for t in texts]
    results = [None] * 8
    errors = []
    start = threading.Barrier(8)

    def work(k: int) -> None:
        try:
            start.wait()
            for _ in range(3):
                tree = tt.parse(texts[k])
                results[k] = (tree.postorder(), tree.figures.nodes, tree.infix())
        except BaseException as e:  # reported below, with the thread's number
            errors.append((k, e))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for k in range(8):
        assert results[k][0] == expected[k]
        assert results[k][1] == len(expected[k])
        assert tt.parse(results[k][2], "infix") == tt.parse(texts[k])


def test_threads_share_one_tree():
    tree = tt.parse(big_postfix(1, 10_000))
    want = (tree.preorder(), tree.svg())
    seen = []

    def work() -> None:
        seen.append((tree.preorder(), tree.svg()))

    threads = [threading.Thread(target=work) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert seen == [want] * 8


def resident_kib() -> int:
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


def test_nothing_leaks_over_many_trees():
    text = big_postfix(3, 2_000)

    def churn(n: int) -> None:
        for i in range(n):
            tree = tt.parse(text)
            node = tree.root.left
            tree.postorder()
            tree.trace("level") if i % 50 == 0 else None
            del tree
            assert node.token  # the node keeps its tree alive
            del node

    churn(100)  # the allocator's and the interpreter's own caches
    gc.collect()
    before_rss = resident_kib()
    churn(400)
    gc.collect()
    after_rss = resident_kib()
    # 400 trees of 4,001 nodes are some 100 MB made and freed.
    assert after_rss - before_rss < 16 * 1024
    # And nothing that Python allocates stays: tracemalloc, apart, as its
    # own tables take memory.
    tracemalloc.start()
    before, _ = tracemalloc.get_traced_memory()
    churn(100)
    gc.collect()
    after, _ = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    assert after - before < 64 * 1024


def test_memory_that_runs_out_is_a_memory_error_and_the_process_goes_on():
    script = r"""
import resource, tree_traversal as tt
text = b"ab+" * 4_000_000
small = tt.parse("ab+c*")
resource.setrlimit(resource.RLIMIT_AS, (400 << 20, resource.RLIM_INFINITY))
outcomes = []
for attempt in ("parse", "walk"):
    try:
        if attempt == "parse":
            trees = [tt.parse(text) for _ in range(40)]
        else:
            tree = tt.parse(text[: 3 * 3_000_000])
            lists = [tree.postorder() for _ in range(40)]
        outcomes.append("no error")
    except MemoryError:
        outcomes.append("MemoryError")
    trees = lists = tree = None
print(outcomes, small.postorder(), tt.parse("xy*").infix())
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         env=os.environ, check=False)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == (
        "['MemoryError', 'MemoryError'] ['a', 'b', '+', 'c', '*'] x*y")


# What each call may raise for any input: Python's own exceptions, never a
# crash or another type.
ALLOWED = (tt.ExpressionError, ValueError, TypeError, ZeroDivisionError, OverflowError,
           NameError, UnicodeEncodeError)


def random_input(rng: random.Random):
    alphabet = "ab1.2x_~-+*/%^() \n\t\u00a0\u2212é字\ud800\x00"
    kind = rng.randrange(6)
    size = rng.randrange(0, 40)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(size))
    if kind == 1:
        return "".join(rng.choice(alphabet) for _ in range(size))
    if kind == 2:
        return bytearray(rng.choice(b"ab+*~- ") for _ in range(size))
    if kind == 3:
        return rng.choice([None, 3, 2.5, [], object(), ("a",)])
    if kind == 4:
        import io

        return io.BytesIO("".join(rng.choice("ab+*-~ ") for _ in range(size)).encode())
    return rng.choice(["ab+", "ab+c*", "12 3 +", "a~", "x y /", "1 0 /"])


def random_word(rng: random.Random, *good: str):
    if good and rng.random() < 0.8:
        return rng.choice(good)
    return rng.choice(["postfix", "infix", "prefix", "textbook", "program", "post", "pre", "in",
                       "level", "build", "value", "postfix ", "", "\x00", "é", 7, None])


def test_fuzzed_arguments_raise_only_pythons_exceptions():
    rng = random.Random(2027)
    read = 0
    for _ in range(20_000):
        try:
            notation = random_word(rng, "postfix", "infix", "prefix")
            text = random_input(rng)
            if rng.random() < 0.4 and notation in ("postfix", "infix", "prefix"):
                # A tree that reads, mangled now and then by a byte.
                shape = tt.random_exercises(1, seed=rng.randrange(1000), size=rng.randrange(6))[0]
                text = getattr(shape, notation)()
                if rng.random() < 0.3:
                    at = rng.randrange(len(text) + 1)
                    text = text[:at] + rng.choice("~-+(é ") + text[at:]
            tree = tt.parse(text, notation, random_word(rng, "textbook", "program"))
        except ALLOWED:
            continue
        read += 1
        for _ in range(3):
            call = rng.randrange(7)
            try:
                if call == 0:
                    tree.value(**{rng.choice("abxy"): rng.choice([1, "1/2", "0", "-", 2**70])})
                elif call == 1:
                    tt.grade(tree, random_input(rng),
                             view=random_word(rng, "post", "pre", "in", "level", "infix",
                                              "postfix"))
                elif call == 2:
                    tree.trace(random_word(rng, "post", "pre", "in", "level", "build",
                                           "value"))
                elif call == 3:
                    # The infix form reads back where no operand is a parenthesis.
                    again = tt.Tree(tree.infix(), operators=tree.operators)
                    if not {"(", ")"} & set(tree.postorder()):
                        assert again == tree, tree.infix()
                elif call == 4:
                    tt.Tree(rng.choice([("+", "a"), ("~",), ("*", "a", ("~", "b")), "a+",
                                        tt.Node("x y"), ("+", 1, 2)]))
                elif call == 5:
                    tree.levels(), tree.outline(), tree.dot(), tree.figures
                else:
                    tt.random_exercises(rng.randrange(3), seed=rng.randrange(-2, 5),
                                        size=rng.randrange(-1, 6),
                                        operators=random_word(rng, "textbook", "program"))
            except ALLOWED:
                pass
    assert read > 2_500  # the calls after parse() were driven too


@pytest.mark.parametrize("text", [b"a" + b"b+" * 20_000, "a" * 20_000 + "+" * 19_999],
                         ids=["left chain", "right chain"])
def test_deep_and_wide_trees_walk_without_recursion(text):
    tree = tt.parse(text)
    assert len(tree.postorder()) == tree.figures.nodes
    assert tt.Tree(tree.root) == tree
