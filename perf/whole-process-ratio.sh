#!/bin/bash
# The whole classic process against the bare twin as a process of its own
# (perf/twin/main.cpp), in every build of scripts/five-builds.sh, measured
# side by side on one core. Each round runs, for every build in turn, the
# classic run and the twin (one ratio of their wall times), then
# `ferrowick --runs 1 --processes 1` and the twin again for the time each
# spends outside its timed run (one ratio of those). Prints per build the
# median ratio and its range over the rounds. Timings drift with the load on
# a shared machine; the ratio of one pair much less. This is a measurement,
# not a test: it asserts nothing.
# Usage: perf/whole-process-ratio.sh [ROUNDS] [CORE] [BUILD...]
#   JOBS=N  parallel build jobs (default 6); BUILD_CPUS=LIST  CPUs for the builds (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-21}
core=${2:-2}
shift $(($# > 2 ? 2 : $#))
. scripts/five-builds.sh
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${five_builds[@]}")
build_cpus=${BUILD_CPUS:-$(taskset -pc $$ | sed 's/.*: //')}

for name in "${names[@]}"; do
  [ -n "${builds[$name]:-}" ] || { echo "unknown build $name" >&2; exit 2; }
  dir=build-whole-$name
  rm -f "$dir/CMakeCache.txt"
  # shellcheck disable=SC2086
  taskset -c "$build_cpus" cmake -S . -B "$dir" -G Ninja -DFERROWICK_WERROR=ON -DFERROWICK_TESTS=OFF \
    -DFERROWICK_BENCH=ON ${builds[$name]} >/dev/null
  taskset -c "$build_cpus" cmake --build "$dir" -j "${JOBS:-6}" --target ferrowick ferrowick-twin >/dev/null
done

# From here on this shell and everything it starts run on the one core.
taskset -pc "$core" $$ >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wall() {  # command... -> the wall time of the command in microseconds, its output in $work/out
  local start=${EPOCHREALTIME/./}
  "$@" </dev/null >"$work/out"
  echo $((${EPOCHREALTIME/./} - start))
}

for _ in $(seq "$rounds"); do
  for name in "${names[@]}"; do
    dir=build-whole-$name
    classic=$(wall "$dir/ferrowick")
    twin=$(wall "$dir/ferrowick-twin")
    echo "$name whole $classic $twin"
    measured=$(wall "$dir/ferrowick" --runs 1 --processes 1)
    # The run's line of the report: "    1   <score>   <seconds> s".
    measured_timed=$(awk '$1 == "1" && $NF == "s" { printf "%d\n", $3 * 1e6; exit }' "$work/out")
    twin=$(wall "$dir/ferrowick-twin")
    twin_timed=$(awk '$1 == "Timed:" { printf "%d\n", $2 * 1e6 }' "$work/out")
    echo "$name outside $((measured - measured_timed)) $((twin - twin_timed))"
  done
done >"$work/times"
[ -z "${TIMES:-}" ] || cp "$work/times" "$TIMES"

echo "whole process: classic / twin; outside the timed run: --runs 1 --processes 1 / twin"
echo "($rounds rounds on CPU $core; median [lowest-highest])"
for name in "${names[@]}"; do
  line=$name
  for kind in whole outside; do
    line+=$(awk -v n="$name" -v k="$kind" '$1 == n && $2 == k { printf "%.3f\n", $3 / $4 }' "$work/times" |
      sort -n | awk '{ r[NR] = $1 } END { printf "  %s %.3f [%.3f-%.3f]", k, r[int((NR + 1) / 2)], r[1], r[NR] }' k="$kind")
  done
  echo "$line"
done
