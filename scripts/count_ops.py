#!/usr/bin/env python3
"""Counts what a run executes, from a callgrind profile made with
--dump-instr=yes --compress-strings=no --compress-pos=no: floating-point
operations by class and precision (from the disassembly of every object the
profile names), calls per function, and all instructions.

  count_ops.py [--loop FUNCTION ELEMENTS] PROFILE [PROFILE2]

With two profiles (the same workload run N and 2N times) it prints the
difference, which cancels everything done once. Output lines: "class count".
"""
import collections
import os
import re
import subprocess
import sys

# x86-64, AT&T mnemonics as objdump prints them.
ARITHMETIC = re.compile(r"^v?(add|sub|mul|div|min|max|sqrt)(ss|sd|ps|pd)$")
COMPARE = re.compile(r"^v?(u?comis[sd]|cmp(eq|lt|le|unord|neq|nlt|nle|ord)(ss|sd|ps|pd))$")
CONVERT = re.compile(r"^v?(cvt\w+|round(ss|sd|ps|pd))$")
BY_FUNCTION = bool(os.environ.get("COUNT_BY_FUNCTION"))  # also per function, to find a difference
CONVERSIONS = [
    (r"^cvt(ss2sd|ps2pd)", "single-to-double"),
    (r"^cvt(sd2ss|pd2ps)", "double-to-single"),
    (r"^cvt(si2ss|dq2ps)", "integer-to-single"),
    (r"^cvt(si2sd|dq2pd)", "integer-to-double"),
    (r"^cvtt?(ss2si|ps2dq)", "single-to-integer"),
    (r"^cvtt?(sd2si|pd2dq)", "double-to-integer"),
]
PRECISION = {"ss": "single", "sd": "double", "ps": "single-packed", "pd": "double-packed"}


def op_class(mnemonic):
    m = ARITHMETIC.match(mnemonic)
    if m:
        # x - c and x + (-c) are one operation: the compilers pick either form.
        operation = "add-subtract" if m.group(1) in ("add", "sub") else m.group(1)
        return f"{operation}.{PRECISION[m.group(2)]}"
    m = COMPARE.match(mnemonic)
    if m:
        kind = mnemonic[-2:]
        # The flags for a branch (comis) or a mask for a branch-free select (cmp).
        return f"compare.{PRECISION[kind]}"
    m = CONVERT.match(mnemonic)
    if m:
        # By direction: a scalar conversion may be compiled in its packed form.
        name = m.group(1)
        if name.startswith("round"):
            return f"round.{PRECISION[name[-2:]]}"
        for pattern, direction in CONVERSIONS:
            if re.match(pattern, name):
                return f"convert.{direction}"
        return f"convert.{name}"
    return None


def disassemble(obj):
    """address -> mnemonic for every instruction of an object file."""
    out = subprocess.run(["objdump", "-d", "--no-show-raw-insn", obj], capture_output=True,
                         text=True, check=True).stdout
    table = {}
    line_re = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)")
    for line in out.splitlines():
        m = line_re.match(line)
        if m:
            mnemonic = m.group(2)
            if mnemonic in ("rep", "repz", "repnz", "lock", "data16", "notrack", "bnd"):
                rest = line[m.end():].split()
                mnemonic = rest[0] if rest else mnemonic
            table[int(m.group(1), 16)] = mnemonic
    return table


def strip_function(name):
    """A function's name without its argument list or compiler suffixes."""
    name = re.sub(r"\.(constprop|isra|part|cold|lto_priv|llvm)\.?\d*", "", name)
    depth = 0
    for i, ch in enumerate(name):
        if ch == "(" and depth == 0 and i > 0 and not name.startswith("(anonymous", i):
            return name[:i]
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
    return name


def parse(path):
    costs = collections.Counter()      # (object, function, address) -> instructions executed
    calls = collections.Counter()      # function -> calls made to it
    ob = cob = fn = None
    cfn = None
    after_calls = False
    last = [0]
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("ob="):
                ob = line[3:]
                continue
            if line.startswith("cob="):
                cob = line[4:]
                continue
            if line.startswith("cfn="):
                cfn = line[4:]
                continue
            if line.startswith("calls="):
                count = int(line.split()[0][6:])
                calls[strip_function(cfn)] += count
                after_calls = True
                continue
            if line[0] in "0123456789+-*":
                fields = line.split()
                pos = fields[0]
                if pos == "*":
                    addr = last[0]
                elif pos[0] in "+-":
                    addr = last[0] + int(pos, 0)
                else:
                    addr = int(pos, 0)
                last[0] = addr
                if after_calls:
                    after_calls = False  # inclusive cost of the call: not this object's own
                    continue
                ir = int(fields[2]) if len(fields) > 2 else 0
                costs[(ob, fn, addr)] += ir
                continue
            if line.startswith("fn="):
                fn = strip_function(line[3:])
            continue
    return costs, calls


def summarise(costs, calls, disassembly, loop):
    counts = collections.Counter()
    if loop:
        # The loop body of one function: its own instructions that run at
        # least once per element (the rest run once per call).
        function, elements = loop
        runs = calls[function] * elements
        counts["loop-instructions"] = sum(ir for (_, fn, _), ir in costs.items()
                                          if fn == function and 2 * ir >= runs)
    for (obj, fn, addr), ir in costs.items():
        if obj not in disassembly:
            disassembly[obj] = disassemble(obj)
        mnemonic = disassembly[obj].get(addr)
        counts["instructions"] += ir
        if mnemonic is None:
            counts["unknown-address"] += ir
            continue
        cls = op_class(mnemonic)
        if cls:
            counts[cls] += ir
            if BY_FUNCTION:
                counts[f"{cls} in {fn}"] += ir
    for fn, n in calls.items():
        counts[f"call:{fn}"] += n
    return counts


def main(argv):
    loop = None
    if len(argv) > 2 and argv[1] == "--loop":
        # --loop FUNCTION ELEMENTS: also count FUNCTION's loop over ELEMENTS per call.
        loop = (argv[2], int(argv[3]))
        argv = argv[:1] + argv[4:]
    disassembly = {}
    first = summarise(*parse(argv[1]), disassembly, loop)
    if len(argv) > 2:
        second = summarise(*parse(argv[2]), disassembly, loop)
        keys = set(first) | set(second)
        result = {k: second[k] - first[k] for k in keys}
    else:
        result = dict(first)
    for key in sorted(result):
        if result[key] != 0:
            print(f"{key} {result[key]}")


if __name__ == "__main__":
    main(sys.argv)
