# Every way the program can end, and every fault it must survive, on the real
# binary in tmux: the terminal settings (stty -g), the cursor and the
# alternate screen afterwards, and the exit status. Prints one table row per
# fault and fails if any row fails.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/table.bash"

declare -A number=([HUP]=1 [QUIT]=3 [ABRT]=6 [BUS]=7 [FPE]=8 [SEGV]=11 [TERM]=15)

# ---- terminating signals and crashes ------------------------------------
# A SIGFPE sent from outside is no divide fault of the program's: it ends it
# like the others, not with a report.
for sig in TERM HUP QUIT SEGV ABRT BUS FPE; do
  for when in run wait; do
    start "$BIN"
    if [ $when = run ]; then until_shown "Progress:"; else until_shown "Result:"; fi
    kill -$sig "$PID"
    status=$(status_now)
    ok=0; [ "$status" = $((128 + number[$sig])) ] && restored && ok=1
    row "SIG$sig during the $when" "status $status, $(state)" $ok
  done
done

# A stack overflow leaves no stack for the handler's frame: it runs on its own.
start "${OVERFLOW_STACK:?the stack-overflow tool (the build sets OVERFLOW_STACK)}"
status=$(status_now)
ok=0; [ "$status" = 139 ] && restored && ok=1
row "stack overflow on the screen" "status $status, $(state)" $ok

start "$BIN"
until_shown "Result:"
kill -TERM "$PID"; signal_if_running TERM; signal_if_running HUP
status=$(status_now)
# The waiting program sleeps in poll(), so all three may be pending when it
# wakes, and the kernel hands out the lowest-numbered first: it ends by
# SIGTERM or by SIGHUP, once, with the terminal restored. It may also have
# ended by the first before the others were sent.
ok=0; { [ "$status" = 143 ] || [ "$status" = 129 ]; } && restored && ok=1
row "SIGTERM, SIGTERM, SIGHUP at once" "status $status, $(state)" $ok

start sh -c "trap '' HUP; exec '$BIN'"
until_shown "Result:"
kill -HUP "$PID"; taken HUP || true
still=$(running && echo running || echo ended)
keys q
status=$(status_now)
ok=0; [ "$still" = running ] && [ "$status" = 0 ] && restored && ok=1
row "SIGHUP ignored by the parent" "$still after SIGHUP, then status $status" $ok

# ---- break requests ---------------------------------------------------------
start "$BIN"
until_shown "Progress:"
kill -INT "$PID"
until_shown "Result:"
kill -INT "$PID"; taken INT || true
still=$(running && echo running || echo ended)
keys C-c
status=$(status_now)
ok=0; [ "$still" = running ] && [ "$status" = 0 ] && restored && ! plain_row 8 | grep -q . && ok=1
row "SIGINT in the run and the wait, then Ctrl-C" "$still after SIGINT, Ctrl-C: status $status" $ok

# ---- stop and continue -----------------------------------------------------
start "$BIN"
until_shown "Result:"
kill -TSTP "$PID"
until_file "$WORK/stopped"
stopped_state="alt=$(pane_flag alternate_on) cursor=$(pane_flag cursor_flag)"
ok=0; cmp -s "$WORK/stty.before" "$WORK/stty.stopped" && [ "$stopped_state" = "alt=0 cursor=1" ] && ok=1
touch "$WORK/resume"
screen_back() {
  back="alt=$(pane_flag alternate_on) cursor=$(pane_flag cursor_flag)"
  [ "$back" = "alt=1 cursor=0" ] && [ "$(plain_row 5)" = "Progress:  100 %" ]
}
wait_until screen_back || ok=0
keys x
status=$(status_now)
[ "$status" = 0 ] && restored || ok=0
row "SIGTSTP in the wait, then fg" "stopped: $stopped_state; back: $back; status $status" $ok

# A stopped job killed from outside, as the shell's kill does (SIGTERM,
# SIGCONT): it is in the background now and must end without touching the
# terminal, which the shell owns (touching it would stop the job again).
start "$BIN"
until_shown "Result:"
kill -TSTP "$PID"
until_file "$WORK/stopped"
kill -TERM "$PID"; kill -CONT "$PID"
ended=no; gone && ended=yes
row "SIGTSTP, then SIGTERM and SIGCONT" "ended: $ended" $([ $ended = yes ] && echo 1 || echo 0)

# A stop no handler sees; meanwhile someone puts the terminal in line mode
# with echo, as a shell does. After SIGCONT raw mode is back.
JOB_CONTROL=off start "$BIN"
until_shown "Progress:"
kill -STOP "$PID"
tty=$(pane_flag pane_tty)
stty sane < "$tty"
kill -CONT "$PID"
until_shown "Result:"
raw_mode() { modes=$(stty -a < "$tty") && [[ "$modes" == *"-icanon"* && "$modes" == *"-echo "* ]]; }
raw=no; wait_until raw_mode && raw=yes
keys -l zzz
status=$(status_now)
ok=0; [ $raw = yes ] && [ "$status" = 0 ] && restored && ok=1
row "SIGSTOP in the run, line mode set, SIGCONT" "raw mode after SIGCONT: $raw, status $status" $ok

# ---- resizing ----------------------------------------------------------------
start "$BIN"
until_shown "Progress:"
for size in "30 6" "1 1" "80 25"; do
  set -- $size
  tmux -L "$SOCK" resize-window -x "$1" -y "$2"
  wait_until [ "$(pane_flag pane_width)x$(pane_flag pane_height)" = "$1x$2" ] || true
done
until_shown "Result:"
finished() { expected=$(plain_row 5) && [ "$expected" = "Progress:  100 %" ]; }
wait_until finished || true
tmux -L "$SOCK" resize-window -x 20 -y 4
small_drawn() {
  small=$(tmux -L "$SOCK" capture-pane -p | head -4 | tr -d ' \n')
  [ "$small" = "FerrowickWrittenbytCopyright(C)2" ] || [ "$small" = "Ferrowick[TARNEditWrittenbytheFerroCopyright(C)2026t" ]
}
ok=0; wait_until small_drawn && ok=1
tmux -L "$SOCK" resize-window -x 80 -y 25
full_drawn() {
  full=$(tmux -L "$SOCK" capture-pane -p)
  [ "$(sed -n 5p <<< "$full")" = "Progress:  100 %" ] && [ "$(sed -n 1p <<< "$full")" = "Ferrowick [TARN Edition]" ] &&
    [ "$(sed -n '8,25p' <<< "$full" | tr -d ' \n')" = "" ]
}
wait_until full_drawn && [ "$expected" = "Progress:  100 %" ] || ok=0
keys q
status=$(status_now)
[ "$status" = 0 ] && restored || ok=0
row "resized to 30x6, 1x1, 80x25, 20x4, 80x25" "rows redrawn from the model: $([ $ok = 1 ] && echo yes || echo no), status $status" $ok

# ---- the keyboard --------------------------------------------------------------
# What the program leaves of the paste reaches the wrapper: no signals from it.
SETUP="stty -isig" start "$BIN"
until_shown "Progress:"
head -c 100000 /dev/urandom | tr -d '\000' > "$WORK/paste"
printf '\e[1;' >> "$WORK/paste"  # the storm ends in half a sequence
tmux -L "$SOCK" load-buffer "$WORK/paste"
tmux -L "$SOCK" paste-buffer
status=$(status_now)
ok=0; [ "$status" = 0 ] && restored && ok=1
row "100 KB random paste during the run" "status $status, $(state)" $ok

start "$BIN"
until_shown "Result:"
keys Escape
status=$(status_now)
ok=0; [ "$status" = 0 ] && restored && ok=1
row "Escape alone in the wait" "status $status" $ok

start "$BIN"
until_shown "Result:"
tmux -L "$SOCK" kill-server
ended=no; gone && ended=yes
row "the terminal goes away (tmux killed)" "ended: $ended" $([ $ended = yes ] && echo 1 || echo 0)

# ---- standard streams -------------------------------------------------------------
# A background job at a prompt with job control (`ferrowick </dev/null &`):
# the screen is on the terminal, but the shell owns the terminal's settings;
# changing them would stop the job (SIGTTOU, status 150) instead of letting
# it finish.
tmux -L "$SOCK" kill-server 2>/dev/null || true
rm -f "$WORK"/{status,status.tmp,stty.*}
# Interactive: a script's background jobs ignore SIGTTOU, a prompt's do not.
start_pane 80 25 bash --norc --noprofile -i -c '"$0" < /dev/null & wait $!' "$BIN"
status=$(status_now)
ok=0; [ "$status" = 0 ] && cmp -s "$WORK/stty.before" "$WORK/stty.after" && ok=1
row "a background job on the terminal" "status $status" $ok

stream_case() {  # stream_case NAME SHELL-COMMAND: status 0 expected
  local status=0
  timeout 20 bash -c "$2" > /dev/null 2>&1 || status=$?
  row "$1" "status $status" $([ "$status" = 0 ] && echo 1 || echo 0)
}
stream_case "standard output closed" "echo q | '$BIN' >&-"
stream_case "standard output to /dev/full" "echo q | '$BIN' > /dev/full"
stream_case "standard output to a pipe with no reader" "echo q | '$BIN' | true; exit \${PIPESTATUS[1]}"
stream_case "standard input closed" "'$BIN' <&- > /dev/null"

[ "$failures" = 0 ] || fail "$failures faults not survived"
echo ok
