#!/bin/bash
# The whole timed run against its bare twin (perf/whole_run_bench.cpp), in
# paired runs on one core: each pair runs the project's passes, then the
# twin's, and gives one ratio of their times. Prints the median ratio and the
# spread (lowest and highest) over the pairs. Timings drift with the load on
# a shared machine; the ratio of one pair much less.
# Usage: scripts/whole-run-ratio.sh PERF-BINARY [PAIRS] [CORE]
set -euo pipefail
perf=$1
pairs=${2:-9}
core=${3:-1}
time_of() {  # benchmark name pattern -> mean time of one run, in ms
  taskset -c "$core" "$perf" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { print $3 }'
}
ratios=()
for _ in $(seq "$pairs"); do
  project=$(time_of '^whole_run/')
  twin=$(time_of '^whole_run_bare/')
  ratios+=("$(awk -v p="$project" -v t="$twin" 'BEGIN { printf "%.3f", p / t }')")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '
  { r[NR] = $1 }
  END { printf "median %.3f  lowest %.3f  highest %.3f  (%d pairs)\n", r[int((NR + 1) / 2)], r[1], r[NR], NR }'
