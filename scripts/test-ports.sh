#!/bin/bash
# Builds the program for other processors with Debian's cross compilers (and
# clang with a target), warnings as errors, and runs what it built under
# qemu-user: the unit tests where Debian has the test libraries for the
# target, and on every target the workload digest, the bytes of a stored
# element, and a whole run with redirected streams and in a terminal (tmux).
# A Release build is -O3: each target's vector runner is built once more at
# -O3, alone (the cheapest build that still shows what the optimiser may
# change), and gives the workload digest again. On 32-bit x86 the guard in
# numeric/value.h must refuse a hand-made build without SSE2 arithmetic.
# The tests, the platform layer and the instrument compile as unity builds
# (cmake/unity.cmake).
# Ends with one line per target: compiler, whether it built, the checks
# passed, the digest.
# Usage: scripts/test-ports.sh [TARGET...]   (default: all, see below)
set -euo pipefail
cd "$(dirname "$0")/.."
export TERM=${TERM:-xterm-256color}
jobs=${JOBS:-$(nproc)}

# Target (a file in cmake/toolchains/), what runs there, and its emulator.
# "tests": every unit test; "program": the program and the vector runner.
# The unit tests run once per processor: the second compiler's build is
# judged by the digests and the whole runs, as the native builds show the
# tests pass with both compilers.
declare -A scope=([aarch64-gcc]=tests [aarch64-clang]=program [i686-gcc]=tests [i686-clang]=program
                  [riscv64-gcc]=program [s390x-gcc]=program)
# Debian has the terminal database's library for arm64 and i386 only; the
# others judge terminals by their names.
declare -A terminfo=([riscv64-gcc]=OFF [s390x-gcc]=OFF)
declare -A emulator=([aarch64]=qemu-aarch64 [i686]=qemu-i386 [riscv64]=qemu-riscv64 [s390x]=qemu-s390x)
all=(aarch64-gcc aarch64-clang i686-gcc i686-clang riscv64-gcc s390x-gcc)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

expected=$(grep -Eo '^[0-9a-f]{64}' tests/e2e/workload_digest.sha256 | head -n 1)
# The exhaustive fast-path scan is for the processor itself; emulated, the
# sampled one runs (sparser still with FERROWICK_SCAN_STRIDE).
unset FERROWICK_FULL_SCAN
export FERROWICK_SCAN_STRIDE=${FERROWICK_SCAN_STRIDE:-97}

# refused_by_sse2_guard COMPILER FLAGS...: numeric/value.h does not compile,
# and for the guard's reason.
refused_by_sse2_guard() {
  local output
  ! output=$("$@" -std=c++20 -Isrc -fsyntax-only -x c++ - <<< '#include "numeric/value.h"' 2>&1) &&
    grep -q "double arithmetic must use SSE2" <<< "$output"
}

rows=()
failed=0
for target in "${targets[@]}"; do
  [ -n "${scope[$target]:-}" ] || { echo "test-ports.sh: unknown target '$target'" >&2; exit 2; }
  started=$SECONDS
  dir=build-ports/$target
  run=${emulator[${target%%-*}]}
  export FERROWICK_EMULATOR=$run
  tests=OFF
  [ "${scope[$target]}" = tests ] && tests=ON
  echo "=== $target"
  built=no passed=0 total=0 digest=-
  if cmake -G Ninja -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$target.cmake" \
       -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DFERROWICK_WERROR=ON -DFERROWICK_TESTS=$tests -DFERROWICK_EVAL_TOOL=ON \
       -DFERROWICK_UNITY=ON -DFERROWICK_TERMINFO="${terminfo[$target]:-ON}" > /dev/null &&
     cmake --build "$dir" -j "$jobs"; then
    built=yes
    digest=$(printf 'run_arithmetic_workload 60000\n' | "$run" "$dir/ferrowick-eval" | sha256sum | cut -c1-64)
    check() {  # name, command...
      total=$((total + 1))
      if "${@:2}"; then passed=$((passed + 1)); else echo "FAIL: $target: $1" >&2; fi
    }
    check "workload digest $digest, expected $expected" test "$digest" = "$expected"
    check "stored element bytes" test "$(echo scratch_element_bytes | "$run" "$dir/ferrowick-eval")" = "17 84 bb 40"
    o3=$dir-O3
    digest_o3=-
    if cmake -G Ninja -S . -B "$o3" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$target.cmake" \
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" -DFERROWICK_WERROR=ON -DFERROWICK_TESTS=OFF \
         -DFERROWICK_EVAL_TOOL=ON -DFERROWICK_UNITY=ON -DFERROWICK_TERMINFO="${terminfo[$target]:-ON}" > /dev/null &&
       cmake --build "$o3" -j "$jobs" --target ferrowick-eval; then
      digest_o3=$(printf 'run_arithmetic_workload 60000\n' | "$run" "$o3/ferrowick-eval" | sha256sum | cut -c1-64)
    fi
    check "workload digest at -O3 $digest_o3" test "$digest_o3" = "$expected"
    if [[ $target == i686-* ]]; then
      cxx=("${target%%-*}-linux-gnu-g++")
      [[ $target == *-clang ]] && cxx=(clang++ --target=i686-linux-gnu)
      for flags in "-msse" "-march=pentium3"; do
        check "$flags refused by the SSE2 guard" refused_by_sse2_guard "${cxx[@]}" $flags
      done
      check "-msse2 -mfpmath=sse passes the SSE2 guard" "${cxx[@]}" -msse2 -mfpmath=sse -std=c++20 -Isrc \
        -fsyntax-only -x c++ - <<< '#include "numeric/value.h"'
    fi
    # The real program with its standard streams redirected, through the emulator.
    printf '#!/bin/sh\nexec %s %q "$@"\n' "$run" "$PWD/$dir/ferrowick" > "$dir/ferrowick-emulated"
    chmod +x "$dir/ferrowick-emulated"
    check "redirected run" bash tests/e2e/redirected_output.sh "$dir/ferrowick-emulated"
    check "run in a terminal" bash tests/e2e/run_in_terminal.sh "$dir/ferrowick-emulated"
    if [ $tests = ON ]; then
      log=$dir/ctest.log
      # The unit tests alone: the digest is checked above, and the layer
      # probes, the HTML check and the runner's line check run host tools
      # whose outcome no processor changes (the native builds run them).
      ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'e2e|install|digest|build|report|tools' > "$log" 2>&1 || true
      tail -n 30 "$log" | grep -E 'tests passed|FAILED|Failed|\(Not Run\)' || true
      summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" || echo "1 tests failed out of 0")
      read -r bad _ _ _ _ count <<< "$summary"
      total=$((total + count))
      passed=$((passed + count - bad))
    fi
  fi
  compiler=g++
  [[ $target == *-clang ]] && compiler=clang++
  rows+=("$(printf '%-14s %-8s %-6s %5s/%-5s %s (%ds)' "${target%%-*}" "$compiler" "$built" "$passed" "$total" \
    "$digest" $((SECONDS - started)))")
  [ "$built" = yes ] && [ "$passed" = "$total" ] || failed=1
done

echo
printf '%-14s %-8s %-6s %-11s %s\n' target compiler builds passed digest
printf '%s\n' "${rows[@]}"
exit $failed
