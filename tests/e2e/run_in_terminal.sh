# The real binary in an 80 x 25 terminal: banner, progress, result, key wait,
# then the terminal exactly as it was.
source "$(dirname "$0")/lib/tmux.bash"

start_pane 80 25 "$BIN"
wait_for "Result:"
capture > /dev/null

[ "$(plain_row 1)" = "Ferrowick [TARN Edition]" ] || fail "row 1 reads '$(plain_row 1)'"
[[ "$(plain_row 2)" =~ [A-Za-z] && "$(plain_row 3)" =~ [A-Za-z] ]] || fail "rows 2-3 are not banner lines"
for r in 1 2 3; do [ "$(row_colour $r)" = 31 ] || fail "row $r is not red"; done
[ -z "$(plain_row 4 | tr -d ' ')" ] || fail "row 4 is not empty"
[ "$(plain_row 5)" = "Progress:  100 %" ] || fail "row 5 reads '$(plain_row 5)'"
[ "$(row_colour 5)" = 35 ] || fail "row 5 is not magenta"
[ -z "$(plain_row 6 | tr -d ' ')" ] || fail "row 6 is not empty"
[ "$(row_colour 7)" = 35 ] || fail "row 7 is not magenta"
[[ "$(plain_row 7)" =~ ^Result:\ [\ -][0-9.]+(E[+-][0-9][0-9])?$ ]] || fail "row 7 reads '$(plain_row 7)'"
[ "$(pane_flag alternate_on)" = 1 ] || fail "not on the alternate screen while waiting"
[ "$(pane_flag cursor_flag)" = 0 ] || fail "cursor shown while waiting"
[ ! -f "$WORK/status" ] || fail "ended before a key was pressed"

keys x
status=$(wait_exit)
[ "$status" = 0 ] || fail "exit status $status"
expect_terminal_restored
echo "ok"
