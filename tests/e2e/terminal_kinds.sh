# The kinds of terminal a user brings, on the real binary in tmux: terminals
# without an alternate screen, terminal names the database refuses or accepts,
# and an error report that must survive a resize, a stop and continue, and the
# end of a run whose standard input is not the terminal. One table row each.
# The run-time error is a processor divide fault delivered from outside
# ($INJECT_DIVIDE_FAULT, set by the build).
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/table.bash"

INJECT=${INJECT_DIVIDE_FAULT:?the divide-fault injector (the build sets INJECT_DIVIDE_FAULT)}
report_line='^Division by zero in module QUELMO   at address [0-9A-F]{4}:[0-9A-F]{4}$'
prompt_line='Hit any key to return to system'

screen_text() { tmux -L "$SOCK" capture-pane -p; }
blank_screen() { [ -z "$(screen_text | tr -d ' \n')" ]; }
cursor_home() { [ "$(pane_flag cursor_x),$(pane_flag cursor_y)" = "0,0" ]; }

# ---- no alternate screen: nothing of the benchmark is left ---------------------
for term in linux screen; do
  PANE_CONF="set -wg alternate-screen off" SETUP="echo left by the shell" start env TERM=$term "$BIN"
  until_shown "Result:" || true
  ok=0; [ "$(plain_row 1)" = "Ferrowick [TARN Edition]" ] && ok=1
  keys x
  status=$(status_now)
  wait_until blank_screen || true  # tmux may not have drawn the last bytes yet
  [ "$status" = 0 ] && blank_screen && cursor_home && restored || ok=0
  row "no alternate screen, TERM=$term" "status $status, $(blank_screen && echo blank || echo 'text left'), cursor $(pane_flag cursor_x),$(pane_flag cursor_y)" $ok
done

SETUP="echo left by the shell" start "$BIN"
until_shown "Result:" || true
keys x
status=$(status_now)
shell_screen() { [ "$(plain_row 1)" = "left by the shell" ]; }
wait_until shell_screen || true
ok=0; [ "$status" = 0 ] && shell_screen && restored && ok=1
row "alternate screen: the shell's screen is back" "status $status, row 1 '$(plain_row 1)'" $ok

# ---- the terminal database decides ------------------------------------------------
start env TERM=xterm-r6 "$BIN"
until_shown "$prompt_line" || true
ok=0; screen_text | grep -Eq '^Illegal function call in module QUELMO   at address ' && ok=1
keys q
status=$(status_now)
[ "$status" = 255 ] && restored || ok=0
row "TERM=xterm-r6 (no colours): refused" "error 5 shown: $([ $ok = 1 ] && echo yes || echo no), status $status" $ok

# Both have 8 colours; pcansi cannot hide the cursor, so it is left shown.
for kind in "Eterm 1 0" "pcansi 0 1"; do
  set -- $kind
  start env TERM=$1 "$BIN"
  until_shown "Result:" || true
  seen="alt=$(pane_flag alternate_on) cursor=$(pane_flag cursor_flag)"
  ok=0; [ "$(plain_row 5)" = "Progress:  100 %" ] && [ "$seen" = "alt=$2 cursor=$3" ] && ok=1
  keys x
  status=$(status_now)
  [ "$status" = 0 ] && restored || ok=0
  row "TERM=$1: accepted" "while waiting $seen, status $status" $ok
done

# ---- the error report survives ------------------------------------------------------
# report_shown: the banner, the result and, below it, the report and the prompt.
report_shown() {
  local text
  text=$(screen_text)
  [ "$(sed -n 1p <<< "$text")" = "Ferrowick [TARN Edition]" ] && [[ "$(sed -n 7p <<< "$text")" == Result:* ]] &&
    sed -n 9p <<< "$text" | grep -Eq "$report_line" && [ "$(sed -n 11p <<< "$text")" = "$prompt_line" ]
}
error_in_the_wait() {  # the benchmark at its key wait, then error 11 raised in it
  start "$BIN"
  until_shown "Result:" || true
  "$INJECT" "$PID" || fail "the divide fault could not be delivered"
  until_shown "$prompt_line" || true
}

error_in_the_wait
tmux -L "$SOCK" resize-window -x 50 -y 12
tmux -L "$SOCK" resize-window -x 80 -y 25
ok=0; wait_until report_shown && ok=1
keys q
status=$(status_now)
[ "$status" = 255 ] && restored || ok=0
row "resize during the error prompt" "report and prompt redrawn: $([ $ok = 1 ] && echo yes || echo no), status $status" $ok

error_in_the_wait
kill -TSTP "$PID"
until_file "$WORK/stopped" || true
touch "$WORK/resume"
until_shown "$prompt_line" || true
back_on_screen() { back="alt=$(pane_flag alternate_on)" && [ "$back" = alt=1 ] && report_shown; }
ok=0; wait_until back_on_screen && ok=1
keys q
status=$(status_now)
[ "$status" = 255 ] && [ "$back" = alt=1 ] && restored || ok=0
row "stop and continue during the error prompt" "report and prompt redrawn: $([ $ok = 1 ] && echo yes || echo no), $back, status $status" $ok

# Standard input a pipe that never ends: no prompt, so the restore would
# clear the report away; it is written again on the normal screen.
mkfifo "$WORK/input"
exec 3<> "$WORK/input"
INPUT="< $WORK/input" start "$BIN"
until_shown "Result:" || true
"$INJECT" "$PID" || fail "the divide fault could not be delivered"
status=$(status_now)
report_left() { screen_text | grep -Eq "$report_line" && ! screen_text | grep -q Ferrowick; }
wait_until report_left || true
ok=0
screen_text | grep -Eq "$report_line" && ! screen_text | grep -q Ferrowick && [ "$status" = 255 ] && restored && ok=1
row "error with standard input redirected" "report on the normal screen: $(screen_text | grep -Ec "$report_line"), status $status" $ok
exec 3>&-

[ "$failures" = 0 ] || fail "$failures terminal kinds not handled"
echo ok
