# The arithmetic workload's results are bit-identical in every build: the
# vector runner's output for 60000 runs of the ten statements hashes to the
# digest committed beside this script, whatever the compiler and optimisation.
set -euo pipefail
EVAL=${2:-}
digest_file="$(dirname "$0")/workload_digest.sha256"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -n "$EVAL" ] && [ -x "$EVAL" ] || fail "no vector runner (ferrowick-eval) in this build"

# A cross build names the emulator that runs its programs.
read -r -a emulator <<< "${FERROWICK_EMULATOR:-}"
output=$(printf 'run_arithmetic_workload 60000\n' | "${emulator[@]}" "$EVAL")
actual=$(printf '%s\n' "$output" | sha256sum | cut -c1-64)
expected=$(grep -Eo '^[0-9a-f]{64}' "$digest_file" | head -n 1 || true)
if [ -z "$expected" ]; then
  # Exit code 77 is reported as skipped, never as passed.
  echo "SKIP: no digest in $digest_file; this build's output hashes to $actual:"
  head -n 20 <<< "$output"
  exit 77
fi
[ -n "$output" ] || fail "no output"
case "$output" in
  "?"*) fail "the runner cannot read the line: $output" ;;
  E[0-9]*) fail "the workload raised run-time error ${output#E}" ;;
esac
[ "$actual" = "$expected" ] || fail "digest $actual, expected $expected; output:"$'\n'"$(head -n 20 <<< "$output")"
echo ok
