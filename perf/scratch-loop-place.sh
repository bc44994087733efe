#!/bin/bash
# Where the scratch loop sits in its 64-byte line in each program given (by
# default the builds of perf/whole-process-ratio.sh): the start of
# fill_scratch_array and the top of every loop in it (the target of a
# backward conditional branch), as offsets into their line, read from an
# x86-64 disassembly. The link decides the place, and on some cores it
# weighs (docs/ARCHITECTURE.md): run this after a change, beside the
# whole-process ratios. A description, not a test: it asserts nothing.
# Usage: perf/scratch-loop-place.sh [PROGRAM...]
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build-whole-*/ferrowick)
symbol=_ZN9ferrowick18fill_scratch_arrayERNS_12ScratchArrayERNS_11StoragePoolE

for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "$program: no such program" >&2; continue; }
  start=$(nm "$program" | awk -v s="$symbol" '$3 == s && ($2 == "T" || $2 == "t") { print $1 }')
  [ -n "$start" ] || { echo "$program: no $symbol" >&2; continue; }
  line="$program: start +$((0x$start % 64))"
  # The function's instructions up to its end; each conditional branch
  # backwards within it closes a loop.
  while read -r at target; do
    if ((0x$target < 0x$at && 0x$target >= 0x$start)); then
      line+=", loop of $((0x$at - 0x$target)) bytes at +$((0x$target % 64))"
    fi
  done < <(objdump -d --no-show-raw-insn "$program" |
    awk -v s="$start" '$0 ~ "^0*" s " <" { inside = 1; next }
      inside && /^$/ { exit }
      inside && $2 ~ /^j/ && $2 != "jmp" { sub(":", "", $1); print $1, $3 }')
  echo "$line"
done
