#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded
# processor time (FUZZ_SECONDS, default 60), all at once: each fuzzer is one
# process, so with more fuzzers than processors (FUZZ_JOBS) they share them
# and run longer by the same ratio (3 on 2 processors: 90 s each), leaving no
# processor idle while the last one runs alone. Any crash or mismatch fails
# the run; the input that caused it is left in build-fuzz/findings/.
# FUZZ_BUILD=DIR: a clang++ build at -O2 made already (CI's clang-O2), given
# the fuzz targets, so that the library is not compiled once more at the
# same level; the logs, corpora and findings stay in build-fuzz/.
set -eu
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=${FUZZ_BUILD:-build-fuzz}
if [ "$build" = build-fuzz ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFERROWICK_FUZZ=ON -DFERROWICK_TESTS=OFF -DFERROWICK_WERROR=ON > /dev/null
else
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  case $(basename "${compiler:-none}") in
    clang++*) ;;
    *) echo "fuzz.sh: $build is no clang++ build" >&2; exit 2 ;;
  esac
  cmake -S . -B "$build" -DFERROWICK_FUZZ=ON > /dev/null
fi
cmake --build "$build" -j "$(nproc)"
mkdir -p build-fuzz/findings

# fuzz NAME: runs one fuzzer; its log is build-fuzz/NAME.log.
fuzz() {
  mkdir -p "build-fuzz/corpus/$1"
  "$build/$1" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$1"- "build-fuzz/corpus/$1" > "build-fuzz/$1.log" 2>&1
}

# report NAME STATUS: the end of its log, and whether it found a fault.
failed=0
report() {
  if [ "$2" != 0 ]; then
    tail -n 40 "build-fuzz/$1.log"
    echo "FAIL: $1 found a fault"
    failed=1
  else
    echo "$1:"
    tail -n 4 "build-fuzz/$1.log"
  fi
}

# run_batch NAME...: the fuzzers at once, then their reports.
run_batch() {
  for name in "$@"; do
    echo "fuzzing $name for ${seconds}s"
    { if fuzz "$name"; then echo 0; else echo 1; fi > "build-fuzz/$name.status"; } &
  done
  wait
  for name in "$@"; do report "$name" "$(cat "build-fuzz/$name.status")"; done
}

# The targets' names have no blanks: the list is split on them.
names="" count=0
for target in "$build"/*_fuzz; do
  names="$names $(basename "$target")" count=$((count + 1))
done
if [ "$count" -gt "$jobs" ]; then
  seconds=$(((seconds * count + jobs - 1) / jobs))
fi
# shellcheck disable=SC2086
run_batch $names
exit $failed
