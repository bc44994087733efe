#!/usr/bin/env python3
"""Compares counts (lines "section class count", from test-rules.sh) with the
table of what the statements and the functions' steps run.

  compare_counts.py TABLE COUNTS MAX_PER_ELEMENT

Every operation class of the table and of the counts must agree (but the
totals of instructions, which are only reported); of the calls
only those the table names are compared (inlining of anything else is the
compiler's business). The scratch loop's instructions per element must not
exceed MAX_PER_ELEMENT. Exit status 1 on any difference.
"""
import sys

NOT_COMPARED = ("instructions", "unknown-address", "loop-instructions")
SCRATCH_ELEMENTS = 20 * 1000  # iterations 21..40, 1000 elements each


def read(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                words = line.split()  # a function's name may hold blanks
                table[(words[0], " ".join(words[1:-1]))] = int(words[-1])
    return table


def main(table_path, counts_path, max_per_element):
    expected = read(table_path)
    actual = read(counts_path)
    failures = []
    for key in sorted(set(expected) | set(actual)):
        section, name = key
        if name in NOT_COMPARED:
            continue
        if name.startswith("call:") and key not in expected:
            continue
        want, got = expected.get(key, 0), actual.get(key, 0)
        if want != got:
            failures.append(f"  {section} {name}: {got}, expected {want}")
    per_element = actual.get(("scratch", "loop-instructions"), 0) / SCRATCH_ELEMENTS
    if per_element > max_per_element:
        failures.append(f"  scratch loop: {per_element:.2f} instructions per element, at most {max_per_element}")
    print(f"  arithmetic {actual.get(('arithmetic', 'instructions'), 0) / 300:.1f} instructions per iteration,"
          f" scratch {actual.get(('scratch', 'instructions'), 0) / 20:.0f} per iteration,"
          f" loop {per_element:.2f} per element")
    if failures:
        print("FAIL: what runs differs from the table:")
        print("\n".join(failures))
        return 1
    print("  ok: every counted operation and call as in the table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], float(sys.argv[3])))
