#!/bin/bash
# The benchmark rule, checked by counting what runs: in each build a user or
# packager may make, the floating-point operations (by class and precision)
# and the calls of the elementary functions that the timed work executes are
# counted under callgrind and compared with the table in
# tests/rules/expected_counts.txt, which follows from the statements and the
# functions' steps. Any difference fails: a folded, merged, hoisted or added
# operation shows as a changed count.
#
# What is counted (scripts/count_ops.py reads the profiles):
#   arithmetic  iterations 301..600 of run_arithmetic_workload (600 runs less 300)
#   scratch     iterations 21..40 of fill_scratch_array
#   driver      the whole timed run of the real program, without the two workloads
# and the same driver counts for one measured run (`ferrowick --runs 1`),
# which must equal the classic run's line for line.
# The scratch loop's own instructions per element must stay within
# MAX_PER_ELEMENT (default 12). The table was taken from the O0 build, which
# folds nothing, and checked by hand (see its head).
#
# Usage: scripts/test-rules.sh [BUILD...]   (default: the five but O0)
#   RULES_TABLE=FILE   compare with another table; RULES_WRITE=1 prints the counts only
#   RULES_BUILT="NAME=DIR ..."   count build NAME in DIR, a build tree made
#     already with the same compiler, build type and flags (CI's first stage
#     for default, the package's for release), instead of making it again
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(uname -m)" != x86_64 ]; then
  # The instruction classes are read from an x86-64 disassembly.
  echo "SKIP: the rule check counts x86-64 instructions, this is $(uname -m)"
  exit 0
fi
jobs=${JOBS:-$(nproc)}
table=${RULES_TABLE:-tests/rules/expected_counts.txt}
max_per_element=${MAX_PER_ELEMENT:-11}

. scripts/five-builds.sh
names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${five_builds[@]}")

callgrind() {  # output-file [valgrind option...] command... (stdin: the command's input)
  local out=$1
  shift
  valgrind --tool=callgrind --dump-instr=yes --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log" ||
    { cat "$out.log" >&2; return 1; }
}

declare -A built=()
for pair in ${RULES_BUILT:-}; do built[${pair%%=*}]=${pair#*=}; done

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }  # DIR NAME
# same_settings NAME DIR: DIR's cache has the compiler and build type that
# build NAME names, CMake's own flags for that type, warnings as errors and
# nothing else that changes the code (the ci preset names g++ as c++), and
# no unity build.
same_settings() {
  local name=$1 dir=$2 compiler type flags
  compiler=$(grep -Eo -- '-DCMAKE_CXX_COMPILER=[^ ]+' <<< "${builds[$name]}" | cut -d= -f2)
  type=$(grep -Eo -- '-DCMAKE_BUILD_TYPE=[^ ]+' <<< "${builds[$name]}" | cut -d= -f2)
  declare -A flags_of=([RelWithDebInfo]="-O2 -g -DNDEBUG" [Release]="-O3 -DNDEBUG")
  flags=${flags_of[$type]:-}
  if [ "${builds[$name]}" = "-DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=$type" ] && [ -n "$flags" ] &&
    [ -f "$dir/CMakeCache.txt" ] &&
    [ "$(readlink -f "$(cache_value "$dir" CMAKE_CXX_COMPILER)")" = "$(readlink -f "$(command -v "$compiler")")" ] &&
    [ "$(cache_value "$dir" CMAKE_BUILD_TYPE)" = "$type" ] && [ "$(cache_value "$dir" FERROWICK_WERROR)" = ON ] &&
    [ -z "$(cache_value "$dir" CMAKE_CXX_FLAGS)" ] &&
    [ "$(cache_value "$dir" "CMAKE_CXX_FLAGS_${type^^}")" = "$flags" ] &&
    [ "$(cache_value "$dir" FERROWICK_SANITIZE)" = OFF ] &&
    [ "$(cache_value "$dir" FERROWICK_UNITY)" != ON ] &&
    [ "$(cache_value "$dir" CMAKE_INTERPROCEDURAL_OPTIMIZATION)" != ON ]; then
    return 0
  fi
  echo "test-rules.sh: $dir is not a build of the $name settings" >&2
  return 1
}

# profile INPUT COMMAND...: runs COMMAND with standard input from the file
# INPUT in the background, once fewer than $jobs run; profiles_done waits for
# them all, false if any failed.
running=0 profile_failed=0
profile() {
  if [ "$running" -ge "$jobs" ]; then
    wait -n || profile_failed=1
    running=$((running - 1))
  fi
  "${@:2}" <"$1" &
  running=$((running + 1))
}
profiles_done() {
  while [ "$running" -gt 0 ]; do
    wait -n || profile_failed=1
    running=$((running - 1))
  done
  [ "$profile_failed" = 0 ]
}

status=0
for name in "${names[@]}"; do
  [ -n "${builds[$name]:-}" ] || { echo "unknown build $name" >&2; exit 2; }
  dir=build-rules-$name
  echo "=== $name"
  if [ -n "${built[$name]:-}" ]; then
    dir=${built[$name]}
    same_settings "$name" "$dir" || exit 2
  else
    # A fresh cache: a changed compiler would otherwise drop the other settings.
    rm -f "$dir/CMakeCache.txt"
    # shellcheck disable=SC2086
    cmake -S . -B "$dir" -G Ninja -DFERROWICK_WERROR=ON ${builds[$name]} >/dev/null
  fi
  cmake --build "$dir" -j "$jobs" --target ferrowick ferrowick-eval >/dev/null
  work=$dir/rules
  mkdir -p "$work"
  eval_tool=$dir/ferrowick-eval
  # The six profiles are independent, each one process: $jobs at once.
  for n in 300 600; do
    echo "run_arithmetic_workload $n" >"$work/arithmetic-$n.in"
    profile "$work/arithmetic-$n.in" callgrind "$work/arithmetic-$n" --toggle-collect='*run_arithmetic_workload*' "$eval_tool"
  done
  for n in 20 40; do
    echo "fill_scratch_array $n" >"$work/scratch-$n.in"
    profile "$work/scratch-$n.in" callgrind "$work/scratch-$n" --toggle-collect='*fill_scratch_array*' "$eval_tool"
  done
  # Entering a workload toggles the collection off again, leaving the driver's own work.
  timed=(--toggle-collect='*run_timed_passes*' --toggle-collect='*run_arithmetic_workload*'
    --toggle-collect='*fill_scratch_array*')
  profile /dev/null callgrind "$work/driver" "${timed[@]}" "$dir/ferrowick"
  profile /dev/null callgrind "$work/measured" "${timed[@]}" "$dir/ferrowick" --runs 1
  profiles_done || exit 1
  {
    python3 scripts/count_ops.py "$work/arithmetic-300" "$work/arithmetic-600" | sed 's/^/arithmetic /'
    python3 scripts/count_ops.py --loop ferrowick::fill_scratch_array 1000 "$work/scratch-20" "$work/scratch-40" | sed 's/^/scratch /'
    python3 scripts/count_ops.py "$work/driver" | sed 's/^/driver /'
  } >"$work/counts.txt"
  if [ -n "${RULES_WRITE:-}" ]; then
    cat "$work/counts.txt"
    continue
  fi
  python3 scripts/compare_counts.py "$table" "$work/counts.txt" "$max_per_element" || status=1
  # The measuring mode runs the same timed section as the classic run: its
  # counts, in place of the classic run's, must meet the same table (calls of
  # lambdas, "{lambda()#1}", are none of the table's and read as comments).
  { grep -v '^driver ' "$work/counts.txt"; python3 scripts/count_ops.py "$work/measured" | grep -v '#' | sed 's/^/driver /'; } \
    >"$work/counts-measured.txt"
  echo "  one measured run (ferrowick --runs 1):"
  python3 scripts/compare_counts.py "$table" "$work/counts-measured.txt" "$max_per_element" || status=1
done
exit $status
