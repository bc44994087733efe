# With standard output redirected the screen is never used, so a terminal
# that cannot show colour does not stop the run: plain lines, status 0, and
# no prompt (there is no console to answer it).
set -euo pipefail
BIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
TERM=dumb "$BIN" < /dev/null > "$work/out" 2>&1 || status=$?
[ "$status" = 0 ] || { echo "FAIL: status $status"; cat "$work/out"; exit 1; }
grep -q '^Result: ' "$work/out" || { echo "FAIL: no result line"; exit 1; }
if grep -q "Hit any key" "$work/out"; then echo "FAIL: prompt shown"; exit 1; fi
echo ok
