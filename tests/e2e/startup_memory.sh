# Start-up with too little memory never aborts. Under a shrinking address
# space limit (ulimit -v) every run that gets past the loader either ends
# with the start-up failure "DOS memory-arena error", alone and with status
# 0, or fails its first step with the report of error 7 and status 255, or
# runs to its result line with status 0. The sweep starts at the
# smallest limit the loader itself can live with, so it passes the point
# where the program's own first allocations fail.
set -euo pipefail
BIN=$(readlink -f "${1:?usage: startup_memory.sh path/to/ferrowick}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-memory.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# An address-sanitised build reserves terabytes of shadow memory at start.
if grep -q __asan_init "$BIN"; then
  echo "skipped: sanitizer build"
  exit 0
fi

# run_at KB: one run with the limit; prints loader, arena, report, result or
# the fault.
run_at() {
  local status=0
  (ulimit -v "$1"; exec "$BIN") < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
  if [ "$status" = 127 ] && [ ! -s "$WORK/out" ]; then echo loader; return; fi
  # The dynamic loader itself can die of the limit while it sets up the
  # thread-local storage, after the libraries are mapped and before any of
  # the program runs: a fault with nothing written, told apart by the sweep.
  if [ "$status" = 139 ] && [ ! -s "$WORK/out" ] && [ ! -s "$WORK/err" ]; then echo silent-fault; return; fi
  if [ "$status" = 0 ] && [ "$(cat "$WORK/out")" = "DOS memory-arena error" ] && [ ! -s "$WORK/err" ]; then
    echo arena; return
  fi
  if [ "$status" = 255 ] && [ "$(head -c 42 "$WORK/out")" = $'\r\nOut of memory in module QUELMO   at addr' ]; then
    echo report; return
  fi
  if [ "$status" = 0 ] && tail -n 1 "$WORK/out" | grep -q '^Result: ' && [ ! -s "$WORK/err" ]; then
    echo result; return
  fi
  echo "status $status, stderr '$(head -c 80 "$WORK/err")', output '$(head -c 40 "$WORK/out" | tr '\r\n' '  ')'"
}

# The smallest limit in KB at which the loader gets the program started.
low=1024 high=65536
[ "$(run_at $high)" = result ] || { echo "FAIL: no run even at $high KB"; exit 1; }
while [ $((high - low)) -gt 4 ]; do
  mid=$(((low + high) / 2))
  if [ "$(run_at $mid)" = loader ]; then low=$mid; else high=$mid; fi
done

# Up to 128 KB past the first complete run (at most 4 MB above the loader's
# limit), in steps of 8 KB.
failures=0 arena=0 result=0 first_result="" started=""
for ((kb = low; kb <= low + 4096; kb += 8)); do
  outcome=$(run_at $kb)
  case $outcome in
    loader) ;;
    # Below the first limit at which the program starts, only the loader runs.
    silent-fault) [ -z "$started" ] || { echo "FAIL at $kb KB: a silent fault"; failures=$((failures + 1)); } ;;
    report) started=yes ;;
    arena) arena=$((arena + 1)) started=yes ;;
    result) result=$((result + 1)) started=yes; first_result=${first_result:-$kb} ;;
    *) echo "FAIL at $kb KB: $outcome"; failures=$((failures + 1)) ;;
  esac
  [ -n "$first_result" ] && [ $kb -ge $((first_result + 128)) ] && break
done
echo "from $low KB: $arena start-up failures, $result runs, $failures faults"
[ "$failures" = 0 ] || exit 1
[ "$arena" -gt 0 ] && [ "$result" -gt 0 ] || { echo "FAIL: the sweep missed the edge"; exit 1; }
echo ok
