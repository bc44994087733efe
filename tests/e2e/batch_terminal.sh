# The measuring mode in a terminal, as a batch program: it leaves the
# terminal's settings alone (in the background, stopped and continued), stops
# on Ctrl-C, SIGTERM or a hang-up after the run in progress with the report of
# the runs done, and its progress line fits the window and is erased on every end.
# Prints one table row per case and fails if any row fails.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/table.bash"

# The status once the program has ended; runs are much slower under the
# sanitizers, so the wait is long.
final_status() {
  local i
  for ((i = 0; i < 12000; i++)); do [ -f "$WORK/status" ] && { cat "$WORK/status"; return; }; sleep 0.01; done
  echo none
}
hup_pending() {  # hup_pending PID: SIGHUP waits for it for a while (bit 0 of SigPnd or ShdPnd)
  local i key mask pending
  for ((i = 0; i < 500; i++)); do
    pending=0
    while read -r key mask; do
      case $key in SigPnd: | ShdPnd:) ((16#$mask & 1)) && pending=1 ;; esac
    done < "/proc/$1/status" 2> /dev/null || return 1
    [ $pending = 0 ] && return 1
    sleep 0.01
  done
  return 0
}
pane_tty_settings() { stty -g < "$(pane_flag pane_tty)"; }
blank_screen() {  # tmux may not have drawn the program's last bytes yet
  local i
  for ((i = 0; i < 50; i++)); do
    [ -z "$(tmux -L "$SOCK" capture-pane -p | tr -d ' \n')" ] && return 0
    sleep 0.02
  done
  return 1
}

# ---- in the background of a shell with job control --------------------------
SETUP="set -m" start bash -c '"$0" --runs 3 > "$1" & wait $!' "$BIN" "$WORK/report"
status=$(final_status)
ok=0; [ "$status" = 0 ] && [ ! -f "$WORK/stopped" ] && grep -q "^Runs:             3$" "$WORK/report" && restored && ok=1
row "background run (&) with output redirected" "status $status, $(state)" $ok

# ---- Ctrl-C: the run in progress finishes, then the report ------------------
# The stop requests come once the series' first process has ended (the time
# left is counted from it) and while many runs are still to come: under the
# sanitizers a fifth of the runs is still a long series, and the first
# process makes a fifth of the runs before the request can be sent.
long=$(series_runs 500)
start sh -c 'exec "$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$long"
until_shown "s left"  # a run is done
during=$(pane_tty_settings)
keys C-c
status=$(final_status)
header=$(head -n 1 "$WORK/report")
ok=0
[ "$status" = 130 ] && [ "$during" = "$(cat "$WORK/stty.before")" ] && restored && blank_screen &&
  [[ "$header" =~ interrupted\ after\ [0-9]+\ of\ $long\ runs$ ]] && ok=1
row "Ctrl-C after a few runs" "status $status, '${header#*: }'" $ok

start sh -c 'exec "$0" --runs "$2" --json > "$1"' "$BIN" "$WORK/report" "$long"
until_shown "s left"
# Two requests that cannot merge into one pending signal, sent before the
# run in progress can end: the second ends the program at once, by itself.
kill -INT "$PID"; kill -TERM "$PID" 2>/dev/null || true
# Ended by a signal, so the wrapping shell may take it as its own and end too:
# there is no status to read, only a process gone at once.
ended=$(gone && echo ended || echo running)
# The shell may say how the job ended; nothing of the progress line is left.
no_progress_line() { ! tmux -L "$SOCK" capture-pane -p | grep -q "elapsed"; }
wait_until no_progress_line || true
ok=0; [ "$ended" = ended ] && [ ! -s "$WORK/report" ] && no_progress_line && ok=1
row "a second stop request ends at once" "$ended, $(wc -c < "$WORK/report") bytes of report" $ok

# ---- SIGTERM: the same, and the progress line is gone -----------------------
start sh -c 'exec "$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$long"
until_shown "s left"
kill -TERM "$PID"
status=$(final_status)
ok=0; [ "$status" = 143 ] && blank_screen && grep -q "interrupted after" "$WORK/report" && ok=1
row "SIGTERM during the series" "status $status, $(blank_screen && echo blank || echo 'line left')" $ok

# ---- the window closes: the hang-up is one request ---------------------------
# An interactive shell in the pane runs the job. When the window goes, it
# passes SIGHUP on to the job and ends, and then the kernel sends the job
# another. The job's own shell catches SIGHUP (a handler, not an ignore the
# program would inherit) to live on and write the status.
tmux -L "$SOCK" kill-server 2>/dev/null || true
rm -f "$WORK/status" "$WORK/pid"
write_tmux_conf
cat > "$WORK/hangup.sh" <<HUP
trap 'true' HUP
sh -c 'echo \$\$ > "$WORK/pid"; exec "\$0" --runs 30' "$BIN" > "$WORK/report"
echo \$? > "$WORK/status.tmp"; mv "$WORK/status.tmp" "$WORK/status"
HUP
tmux -f "$WORK/tmux.conf" -L "$SOCK" new-session -d -x 80 -y 25 bash --norc --noprofile -i
keys "bash '$WORK/hangup.sh'" Enter
until_file "$WORK/pid"
until_shown "s left"
PID=$(cat "$WORK/pid")
shell=$(pane_flag pane_pid)
tmux -L "$SOCK" kill-server 2>/dev/null || true
# Two signals sent close together may merge into one: once the shell has gone
# and no SIGHUP is pending, one more is surely a second request.
for ((i = 0; i < 1000; i++)); do kill -0 "$shell" 2>/dev/null || break; sleep 0.01; done
hup_pending "$PID" && fail "the hang-up was never taken"
kill -HUP "$PID" 2>/dev/null || true  # it may have ended
status=$(final_status)
header=$(head -n 1 "$WORK/report")
# The kernel's SIGCONT that comes with the hang-up stopped no run.
stopped=$(grep -c '^Stopped:' "$WORK/report" || true)
ok=0; [ "$status" = 129 ] && [[ "$header" =~ interrupted\ after\ [0-9]+\ of\ 30\ runs$ ]] && [ "$stopped" = 0 ] && ok=1
row "the window closes during --runs 30 > f" "status $status, '${header#*: }', $stopped stopped lines" $ok

# ---- a divide fault in a run: one line, status 255, the progress line gone ---
if [ -n "${INJECT_DIVIDE_FAULT:-}" ]; then
  # One process: the fault is delivered to the process that runs the work.
  start sh -c 'exec "$0" --runs 500 --processes 1 > "$1"' "$BIN" "$WORK/report"
  until_shown "s left"
  "$INJECT_DIVIDE_FAULT" "$PID" || fail "the divide fault could not be delivered"
  status=$(final_status)
  screen=$(tmux -L "$SOCK" capture-pane -p | grep -v '^ *$' || true)
  ok=0
  [ "$status" = 255 ] && [ ! -s "$WORK/report" ] && restored &&
    [[ "$screen" =~ ^ferrowick:\ run\ [0-9]+:\ Division\ by\ zero\ in\ module\ QUELMO\ +at\ address ]] &&
    [ "$(echo "$screen" | wc -l)" = 1 ] && ok=1
  row "a divide fault during the series" "status $status, '${screen:0:40}'" $ok
fi

# ---- Ctrl-Z, then fg ----------------------------------------------------------
runs=$(series_runs 20)
start sh -c 'exec "$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$runs"
until_shown "s left"
keys C-z
until_file "$WORK/stopped"
stopped_same=$(cmp -s "$WORK/stty.before" "$WORK/stty.stopped" && echo same || echo changed)
touch "$WORK/resume"
status=$(final_status)
ok=0; [ "$stopped_same" = same ] && [ "$status" = 0 ] && all_runs_counted "$WORK/report" "$runs" && restored && ok=1
row "Ctrl-Z, then fg" "stopped: stty $stopped_same, then status $status" $ok

# ---- a 40-column window --------------------------------------------------------
tmux -L "$SOCK" kill-server 2>/dev/null || true
rm -f "$WORK/status"
start_pane 40 25 sh -c 'exec "$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$(series_runs 20)"
wait_for "s elapsed,"  # cut: the whole line is wider than 40 columns
line=$(plain_row 1)
second=$(plain_row 2)
status=$(wait_exit 120)
ok=0; [ "${#line}" -le 39 ] && [ -z "${second// /}" ] && [ "$status" = 0 ] && blank_screen && ok=1
row "40-column window" "'$line', then $(blank_screen && echo blank || echo 'lines left')" $ok

# ---- a resize storm: the window narrows and widens, narrowing in the end ------
# tmux re-wraps the written line onto the rows below when the window narrows;
# once the line is drawn again, only it and the lines before the series are
# on the screen. Polled: the next redraw comes after the run in progress.
tmux -L "$SOCK" kill-server 2>/dev/null || true
rm -f "$WORK/status"
start_pane 100 25 sh -c 'seq 5; exec "$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$(series_runs 200)"
wait_for "s left"
for width in 90 60 100 45 80 35 50 30; do tmux -L "$SOCK" resize-window -x $width; done
# Every row blank, a number from before the series, or the one progress line,
# which fits the narrowest width.
only_progress_line() {
  local screen lines
  screen=$(tmux -L "$SOCK" capture-pane -p | grep -v '^ *$' | grep -vx '[0-9]*') || true
  lines=$(printf '%s\n' "$screen" | grep -c . || true)
  [ "$lines" = 1 ] && [[ "$screen" =~ ^ferrowick:\ run\ [0-9]+\ of\ [0-9]+ ]] && [ "${#screen}" -le 29 ]
}
redrawn_alone() { wait_until -t 60 only_progress_line; }
left=$(redrawn_alone && echo "one line" || tmux -L "$SOCK" capture-pane -p | grep -v '^ *$' | tr '\n' '|')
ok=0; [ "$left" = "one line" ] && ok=1
# No need for the rest of the runs; it may have ended already.
for child in $(pgrep -P "$(pane_flag pane_pid)" || true); do kill -INT "$child" 2>/dev/null || true; done
row "a resize storm during the series" "${left:0:48}" $ok

# ---- the histogram on the terminal: blocks only in a UTF-8 locale -------------
for locale in C.UTF-8 C; do
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  rm -f "$WORK/status"
  start_pane 80 40 env LC_ALL=$locale "$BIN" --runs 3
  status=$(final_status)
  tmux -L "$SOCK" capture-pane -p > "$WORK/pane"
  blocks=$(grep -c $' s |\u2588' "$WORK/pane" || true)
  hashes=$(grep -c ' s |#' "$WORK/pane" || true)
  ok=0
  if [ $locale = C.UTF-8 ]; then [ "$blocks" -ge 1 ] && [ "$hashes" = 0 ] && ok=1; else [ "$blocks" = 0 ] && [ "$hashes" -ge 1 ] && ok=1; fi
  [ "$status" = 0 ] || ok=0
  row "histogram in the terminal, LC_ALL=$locale" "bars of blocks $blocks, of '#' $hashes" $ok
done

[ "$failures" = 0 ] || fail "$failures of the batch cases failed"
echo ok
