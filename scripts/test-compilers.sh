#!/bin/bash
# Builds with g++ and clang++ at -O0 and -O2, warnings as errors, and runs
# every test but the terminal ones in each build. Then checks that the
# workload's numeric results are bit-identical across the builds.
# Usage: scripts/test-compilers.sh [PRESET...]   (default: all four)
#   COMPARE_BUILDS="DIR..."  builds made and tested already whose workload
#   digests join the comparison (CI passes the ci preset's, which is g++ at
#   -O2 with debug information, in place of building gcc-O2 once more)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(gcc-O0 gcc-O2 clang-O0 clang-O2)
read -r -a compared <<< "${COMPARE_BUILDS:-}"

for preset in "${presets[@]}"; do
  echo "=== $preset"
  cmake --preset "$preset" > /dev/null
  cmake --build "build-$preset" -j "$jobs"
  bash scripts/ctest.sh --test-dir "build-$preset" --output-on-failure -j "$jobs" -LE e2e
done

# The same workload output from every build, whether or not a digest has
# been committed yet.
dirs=()
for preset in "${presets[@]}"; do dirs+=("build-$preset"); done
dirs+=("${compared[@]}")
reference=""
for dir in "${dirs[@]}"; do
  eval_tool="$dir/ferrowick-eval"
  [ -x "$eval_tool" ] || { echo "no $eval_tool" >&2; exit 1; }
  digest=$(printf 'run_arithmetic_workload 60000\n' | "$eval_tool" | sha256sum | cut -c1-64)
  echo "$dir: workload digest $digest"
  if [ -z "$reference" ]; then
    reference=$digest
  elif [ "$digest" != "$reference" ]; then
    echo "FAIL: $dir computes other workload results than ${dirs[0]}" >&2
    exit 1
  fi
done
