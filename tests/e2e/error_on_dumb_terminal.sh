# A terminal that cannot show colour: the display mode is refused (error 5),
# the report and the prompt appear, a key ends the program with status 255,
# and the terminal is left exactly as it was.
source "$(dirname "$0")/lib/tmux.bash"

start_pane 80 25 env TERM=dumb "$BIN"
wait_for "Hit any key to return to system"
capture > /dev/null
grep -q "^Illegal function call in module QUELMO   at address [0-9A-F]\{4\}:[0-9A-F]\{4\}$" "$WORK/screen.txt" ||
  fail "no error 5 report"
# One empty line between the report and the prompt.
grep -A2 "^Illegal function call" "$WORK/screen.txt" | sed -n 2p | grep -q '^$' || fail "no empty line before the prompt"
[ ! -f "$WORK/status" ] || fail "ended before a key was pressed"
keys q
status=$(wait_exit)
[ "$status" = 255 ] || fail "exit status $status"
expect_terminal_restored
echo ok
