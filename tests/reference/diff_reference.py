#!/usr/bin/python3
"""The difference of two sequences, from its rule, against the program's on random cases.

Rule: the steps, read in order, give the left sequence from its kept and removed items and the
right one from its kept and added items; a shortest difference keeps as many items as the
longest common subsequence of the two holds (so it changes as few as can be). Past the bound
of changes it keeps none of those in the middle, yet still gives both sequences.

Usage: diff_reference.py DIFF_CASES [CASES]
"""

import subprocess
import sys

from reflib import disagree, seeded

MAX_EDITS = 1000  # the bound the program states


def lcs_length(a, b):
    """The longest common subsequence's length, by the textbook table."""
    row = [0] * (len(b) + 1)
    for x in a:
        diagonal = 0
        for j, y in enumerate(b, 1):
            above = row[j]
            row[j] = diagonal + 1 if x == y else max(row[j], row[j - 1])
            diagonal = above
    return row[-1]


def random_case(rng):
    alphabet = [chr(ord("a") + i) for i in range(rng.choice([1, 2, 3, 5, 26]))]
    size = rng.choice([0, 1, 2, 5, 20, 80])
    left = [rng.choice(alphabet) for _ in range(rng.randint(0, size))]
    right = list(left)
    for _ in range(rng.randint(0, size)):  # edits of a near copy, as two calls differ
        where = rng.randint(0, len(right))
        if rng.random() < 0.5 and right:
            del right[min(where, len(right) - 1)]
        else:
            right.insert(where, rng.choice(alphabet))
    if rng.random() < 0.2:
        right = [rng.choice(alphabet) for _ in range(rng.randint(0, size))]
    return left, right


def check(case, line):
    left, right = case
    verdict, *steps = line.split(" ")
    kept = [s[1:] for s in steps if s[0] == "="]
    from_left = [s[1:] for s in steps if s[0] in "=-"]
    from_right = [s[1:] for s in steps if s[0] in "=+"]
    if from_left != left or from_right != right:
        return "the steps do not give both sequences"
    changes = len(steps) - len(kept)
    shortest = len(left) + len(right) - 2 * lcs_length(left, right)
    if verdict == "shortest" and changes != shortest:
        return f"{changes} changes where {shortest} are the fewest"
    if verdict == "bounded" and shortest <= MAX_EDITS:
        return f"bounded at {shortest} changes, within the bound"
    return None


def main():
    rng = seeded("diff_reference")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    cases = [random_case(rng) for _ in range(count)]
    # Around the bound: n items removed round one kept, so the fewest changes are n + 2.
    for n in (MAX_EDITS - 3, MAX_EDITS - 2, MAX_EDITS - 1):
        cases.append(([f"x{i}" for i in range(n // 2)] + ["k"] + [f"y{i}" for i in range(n - n // 2)],
                      ["p", "k", "q"]))
    stdin = "".join(" ".join(l) + "\n" + " ".join(r) + "\n" for l, r in cases)
    out = subprocess.run([sys.argv[1]], input=stdin.encode(), capture_output=True, timeout=60,
                         check=True).stdout.decode().splitlines()
    failures = 0
    for case, line in zip(cases, out):
        fault = check(case, line)
        if fault:
            failures += disagree(fault, case, "a valid difference", line, failures)
    if len(out) != len(cases):
        failures += disagree("answers", len(cases), len(cases), len(out), failures)
    bounded = [line.split(" ")[0] for line in out[-3:]]
    if bounded != ["shortest", "shortest", "bounded"]:
        failures += disagree("the bound", "n + 2 changes round the bound",
                             ["shortest", "shortest", "bounded"], bounded, failures)
    print(f"diff_reference: {len(cases)} cases, {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
