# A table of cases on the real binary in tmux panes with job control, as an
# interactive shell runs it. Needs lib/tmux.bash first (row, failures). Each
# case calls row; the script ends with `[ "$failures" = 0 ] || fail ...`.

# start COMMAND...: a fresh 80 x 25 pane. The program runs in its own
# foreground process group (job control on, as in an interactive shell), so
# that stop signals behave as at a prompt; a job that stops waits for the
# file "resume" and is brought back with fg. With JOB_CONTROL=off it shares the
# wrapper's process group instead and nothing touches the terminal while it
# is stopped. SETUP runs first (its settings are the ones to come back). The
# pane outlives the program (a dead pane always reports a hidden cursor).
# PANE_CONF adds lines to the tmux configuration; INPUT is a redirection of
# the program's standard input (for example '< <(exec sleep 600)').
start() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  rm -f "$WORK"/{pid,status,status.tmp,stty.*,stopped,resume}
  write_tmux_conf
  cat > "$WORK/run.sh" <<RUN
$([ "${JOB_CONTROL:-on}" = on ] && echo "set -m")
${SETUP:-}
stty -g > "$WORK/stty.before"
sh -c 'echo \$\$ > "$WORK/pid"; exec "\$@"' sh "\$@" ${INPUT:-}
status=\$?
while [ \$status -ge 145 ] && [ \$status -le 150 ]; do  # stopped (SIGSTOP, SIGTSTP)
  stty -g > "$WORK/stty.stopped"; touch "$WORK/stopped"
  while [ ! -f "$WORK/resume" ]; do sleep 0.02; done
  rm -f "$WORK/resume" "$WORK/stopped"
  fg; status=\$?
done
stty -g > "$WORK/stty.after"
echo \$status > "$WORK/status.tmp"; mv "$WORK/status.tmp" "$WORK/status"
exec sleep 600
RUN
  tmux -f "$WORK/tmux.conf" -L "$SOCK" new-session -d -x 80 -y 25 bash --norc --noprofile "$WORK/run.sh" "$@"
  local i
  for ((i = 0; i < 200; i++)); do [ -s "$WORK/pid" ] && break; sleep 0.01; done
  PID=$(cat "$WORK/pid")
}

# until_shown TEXT: polls fast, so a signal can land inside the short timed
# run, until a deadline in seconds long enough for a loaded machine under the
# sanitizers, where the text can take dozens of slow runs to appear.
until_shown() {
  local deadline=$((SECONDS + ${SHOWN_WITHIN:-150}))
  until tmux -L "$SOCK" capture-pane -p 2>/dev/null | grep -qF -- "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.01
  done
}
until_file() { local i; for ((i = 0; i < 1000; i++)); do [ -f "$1" ] && return 0; sleep 0.01; done; return 1; }
gone() {  # gone: the program has ended (a zombie has, too)
  local i
  for ((i = 0; i < 200; i++)); do
    if ! kill -0 "$PID" 2>/dev/null || grep -q '^State:.*Z' "/proc/$PID/status" 2>/dev/null; then return 0; fi
    sleep 0.01
  done
  return 1
}
status_now() { until_file "$WORK/status" && cat "$WORK/status" || echo none; }
running() { [ ! -f "$WORK/status" ] && kill -0 "$PID" 2>/dev/null; }
# restored: settings identical, cursor shown, alternate screen left.
restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" && [ "$(pane_flag alternate_on)" = 0 ] &&
    [ "$(pane_flag cursor_flag)" = 1 ]
}
state() { echo "alt=$(pane_flag alternate_on) cursor=$(pane_flag cursor_flag) stty=$(cmp -s "$WORK/stty.before" "$WORK/stty.after" && echo same || echo changed)"; }

# taken SIG: the signal sent to the program is no longer pending (a handler
# took it, or it was dropped as ignored), or the program has gone. Waits.
taken() { wait_until signal_not_pending "$1"; }
signal_not_pending() {
  local bit=$((1 << ($(kill -l "$1") - 1))) masks mask
  masks=$(awk '/^(SigPnd|ShdPnd):/ { print $2 }' "/proc/$PID/status" 2>/dev/null) || return 0
  for mask in $masks; do
    if (((16#$mask & bit) != 0)); then return 1; fi
  done
}
# signal_if_running SIG: sends SIG unless the program has already ended (a
# signal sent before may have ended it).
signal_if_running() { kill -"$1" "$PID" 2>/dev/null || true; }
