#!/bin/bash
# Runs ctest with the given arguments and makes its progress fit an 80-column
# terminal: ctest pads every name to the longest one, so each line of a
# result becomes "count status seconds name", a name too long for the rest of
# the line keeping its start and its end, and the "Start" lines are dropped.
# Everything else (failure output, the summary) passes unchanged; the exit
# status is ctest's. CTEST names another ctest.
set -uo pipefail
width=80
"${CTEST:-ctest}" "$@" | awk -v width="$width" '
  /^ +Start +[0-9]+: / { next }
  match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) {
    count = $1
    rest = substr($0, RLENGTH + 1)
    if (!match(rest, / \.\.\.+/)) { print; next }
    name = substr(rest, 1, RSTART - 1)
    outcome = substr(rest, RSTART + RLENGTH)
    sub(/^ +/, "", outcome)
    seconds = ""
    if (match(outcome, / +[0-9.]+ sec$/)) {
      seconds = substr(outcome, RSTART, RLENGTH)
      outcome = substr(outcome, 1, RSTART - 1)
      sub(/^ +/, "", seconds)
      sub(/ sec$/, "s", seconds)
    }
    line = sprintf("%7s %-6s %7s ", count, outcome, seconds)
    room = width - length(line)
    if (length(name) > room && room > 10) {
      tail = int((room - 3) / 2)
      name = substr(name, 1, room - 3 - tail) "..." substr(name, length(name) - tail + 1)
    }
    print line name
    fflush()
    next
  }
  { print; fflush() }
'
