"""tree-walk --value against Python's fractions.Fraction, on random infix
expressions whose values lie near the 64-bit bounds: exact wherever the
value of every subexpression fits in terms within +-(2^63 - 1), "too big"
wherever one does not, and never a wrong value.

    python3 values_check.py TREE_WALK
"""
import random
import subprocess
import sys
from fractions import Fraction

MOST = 2**63 - 1
OPERANDS = ["9223372036854775807", "9223372036854775806", "4611686018427387904",
            "4611686018427387903", "3037000499", "3037000500", "2147483648", "2", "3",
            "1", "0", "2.5", "0.5", "7", "1000000007", "6442450941"]


def fits(v):
    return abs(v.numerator) <= MOST and v.denominator <= MOST


class Zero(Exception):
    pass


def expression(rng, depth):
    """An infix text, its value, and whether every subexpression fits."""
    if depth == 0 or rng.random() < 0.25:
        token = rng.choice(OPERANDS)
        return token, Fraction(token), True
    if rng.random() < 0.1:
        text, value, ok = expression(rng, depth - 1)
        return f"-({text})", -value, ok and fits(-value)
    op = rng.choice("+-*/")
    lt, lv, lok = expression(rng, depth - 1)
    rt, rv, rok = expression(rng, depth - 1)
    if op == "/" and rv == 0:
        raise Zero
    value = {"+": lv + rv, "-": lv - rv, "*": lv * rv, "/": lv / rv if rv else 0}[op]
    return f"({lt}){op}({rt})", value, lok and rok and fits(value)


def shown(line):
    """The value that a line of --value writes: "37", "7/2 = 3.5"."""
    exact, _, decimal = line.partition(" = ")
    value = Fraction(exact)
    if decimal and Fraction(decimal) != value:
        sys.exit(f"{line!r}: its two forms differ")
    return value


def main():
    walk = sys.argv[1]
    rng = random.Random(63)
    cases = []
    while len(cases) < 600:
        try:
            cases.append(expression(rng, rng.randint(1, 3)))
        except Zero:
            continue
    exact = big = 0
    for start in range(0, len(cases), 100):
        batch = cases[start:start + 100]
        args = [walk, "--from=infix", "--value"]
        for text, _, _ in batch:
            args += ["-e", text]
        run = subprocess.run(args, capture_output=True, text=True)
        values = iter(run.stdout.splitlines())
        errors = run.stderr
        for i, (text, value, ok) in enumerate(batch, 1):
            failed = f"tree-walk: -e {i}:" in errors
            if ok:
                if failed:
                    sys.exit(f"{text}: refused, though its value {value} fits: {errors}")
                got = shown(next(values))
                if got != value:
                    sys.exit(f"{text}: {got}, not {value}")
                exact += 1
            else:
                if not failed:
                    sys.exit(f"{text}: a value was written, though a step of it does not fit")
                line = errors.split(f"tree-walk: -e {i}:", 1)[1].splitlines()[0]
                if "too big" not in line:
                    sys.exit(f"{text}: {line}")
                big += 1
        if next(values, None) is not None:
            sys.exit("more values than expressions")
    # Both kinds must come up, or the check proves little.
    if exact < 100 or big < 100:
        sys.exit(f"only {exact} exact and {big} too big of {len(cases)}")


if __name__ == "__main__":
    main()
