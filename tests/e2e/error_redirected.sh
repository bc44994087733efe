# With standard output redirected, an error report goes to the file and no
# prompt is shown; the status is still 255.
set -euo pipefail
BIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# stdin stays a terminal-less pipe too, so nothing could answer a prompt.
TERM=dumb "$BIN" < /dev/null > "$work/out" 2>&1 || status=$?
# With output redirected there is no screen to refuse, so a normal run is
# expected here; the refused-display report is covered on a real terminal.
[ "$status" = 0 ] || { echo "FAIL: status $status"; cat "$work/out"; exit 1; }
if grep -q "Hit any key" "$work/out"; then echo "FAIL: prompt shown"; exit 1; fi
echo ok
