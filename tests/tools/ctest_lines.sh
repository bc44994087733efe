# scripts/ctest.sh on a fixture of ctest's own output, one line of each kind
# (pass, failure, skip, crash, a name longer than the line): the result lines
# fit 80 columns and keep their count, status, time and the ends of the name,
# everything else passes unchanged, and ctest's exit status comes through.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-ctest.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dots=$(printf '%.0s.' {1..60})
cat > "$work/ctest" <<FAKE
#!/bin/bash
cat <<'OUT'
Test project /somewhere/build
        Start   1: Clock.Short
  1/4 Test   #1: Clock.Short $dots   Passed    0.01 sec
        Start   2: Functions/FastPath.GivesTheCheckedBitsForEveryArgument/natural_logarithm_single
  2/4 Test   #2: Functions/FastPath.GivesTheCheckedBitsForEveryArgument/natural_logarithm_single ...***Failed    1.25 sec
tests/numeric/functions_fast_path_test.cpp:42: Failure, a line of the test's own output that stays as long as it is
  3/4 Test   #3: e2e.workload_digest $dots***Skipped   0.10 sec
  4/4 Test   #4: e2e.crash $dots***Exception: SegFault  0.02 sec

50% tests passed, 2 tests failed out of 4
OUT
exit 8
FAKE
chmod +x "$work/ctest"

status=0
CTEST="$work/ctest" bash "$source_dir/scripts/ctest.sh" --test-dir build > "$work/out" || status=$?
[ "$status" = 8 ] || fail "exit status $status, ctest's was 8"
expected='Test project /somewhere/build
    1/4 Passed   0.01s Clock.Short
    2/4 ***Failed   1.25s Functions/FastPath.GivesTh.../natural_logarithm_single
tests/numeric/functions_fast_path_test.cpp:42: Failure, a line of the test'"'"'s own output that stays as long as it is
    3/4 ***Skipped   0.10s e2e.workload_digest
    4/4 ***Exception: SegFault   0.02s e2e.crash

50% tests passed, 2 tests failed out of 4'
[ "$(cat "$work/out")" = "$expected" ] || fail "output differs:"$'\n'"$(cat "$work/out")"
echo ok
