#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60). Any crash or mismatch fails the run; the input
# that caused it is left in build-fuzz/findings/.
set -eu
seconds=${FUZZ_SECONDS:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERROWICK_FUZZ=ON -DFERROWICK_TESTS=OFF -DFERROWICK_WERROR=ON > /dev/null
cmake --build build-fuzz -j "$(nproc)"
mkdir -p build-fuzz/findings
for target in build-fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" > build-fuzz/"$name".log 2>&1; then
    tail -n 40 build-fuzz/"$name".log
    echo "FAIL: $name found a fault"
    exit 1
  fi
  tail -n 4 build-fuzz/"$name".log
done
