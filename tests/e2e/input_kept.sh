# Input that the program does not need stays where it was, nothing typed is
# echoed over the screen, and the final wait sleeps. The real binary in tmux
# and with redirected streams; one table row per case, and the script fails
# if any row fails.
source "$(dirname "$0")/lib/tmux.bash"

# start COMMAND...: a fresh 80 x 25 pane whose shell runs COMMAND once the
# file "go" exists, so that keys can be typed before the program starts.
# Afterwards the shell reads, without waiting long, whatever the program left
# in the terminal's queue into the file "rest".
start() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  rm -f "$WORK"/{go,pid,status,status.tmp,rest,stty.*}
  write_tmux_conf
  cat > "$WORK/run.sh" <<RUN
stty -g > "$WORK/stty.before"
until [ -f "$WORK/go" ]; do sleep 0.02; done
sh -c 'echo \$\$ > "$WORK/pid"; exec "\$@"' sh "\$@"
status=\$?
stty -g > "$WORK/stty.after"
echo \$status > "$WORK/status.tmp"; mv "$WORK/status.tmp" "$WORK/status"
rest=; IFS= read -r -n 1 -t 1 rest || true
printf '%s' "\$rest" > "$WORK/rest"
exec sleep 600  # keep the pane alive: a dead pane reports no cursor state
RUN
  tmux -f "$WORK/tmux.conf" -L "$SOCK" new-session -d -x 80 -y 25 bash --norc --noprofile "$WORK/run.sh" "$@"
}
go() {
  touch "$WORK/go"
  local i
  for ((i = 0; i < 500; i++)); do [ -s "$WORK/pid" ] && break; sleep 0.01; done
  PID=$(cat "$WORK/pid")
}
shown() {  # shown TEXT [SECONDS]: TEXT is on the screen within the time
  local i
  for ((i = 0; i < ${2:-30} * 50; i++)); do
    tmux -L "$SOCK" capture-pane -p 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.02
  done
  return 1
}
ended() {  # ended [SECONDS]: prints the exit status, or "none"
  local i
  for ((i = 0; i < ${1:-30} * 50; i++)); do
    if [ -f "$WORK/status" ]; then cat "$WORK/status"; return 0; fi
    sleep 0.02
  done
  echo none
}
same_stty() { cmp -s "$WORK/stty.before" "$WORK/stty.after" && echo same || echo changed; }

# ---- redirected input left for the next reader -----------------------------
printf 'xyz' > "$WORK/input"
after=$( (timeout 20 "$BIN" > /dev/null; cat) < "$WORK/input")
row "file: the reader after the program gets 'yz'" "got '$after'" $([ "$after" = yz ] && echo 1 || echo 0)
after=$(printf 'xyz' | (timeout 20 "$BIN" > /dev/null; cat))
row "pipe: the reader after the program gets 'yz'" "got '$after'" $([ "$after" = yz ] && echo 1 || echo 0)

# ---- keys typed before start-up ------------------------------------------------
# The line discipline echoes them while the shell waits, which shows they are
# queued before the program takes the terminal over.
start "$BIN"
keys x
shown x 5 || true
go
status=$(ended 10)
ok=0; [ "$status" = 0 ] && [ "$(same_stty)" = same ] && ok=1
row "a key typed before start-up ends the wait" "status $status without another key, stty $(same_stty)" $ok

start "$BIN"
keys Up b
shown b 5 || true
go
status=$(ended 10)
for ((i = 0; i < 150; i++)); do [ -f "$WORK/rest" ] && break; sleep 0.02; done
rest=$(cat "$WORK/rest" 2>/dev/null || echo none)
ok=0; [ "$status" = 0 ] && [ "$rest" = b ] && [ "$(same_stty)" = same ] && ok=1
row "cursor up, b typed ahead: b reaches the shell" "status $status, the shell read '$rest'" $ok

# ---- nothing echoed with standard input a pipe -----------------------------------
# The pipe stays open until the file "eof" exists; Ctrl-C must not end it.
start bash -c 'until [ -f "$1" ]; do sleep 0.05; done | "$2"' sh "$WORK/eof" "$BIN"
go
shown "Result:" 30 || true
others() { tmux -L "$SOCK" capture-pane -p | sed -n '4p;6p;8,25p' | tr -d ' \n'; }
keys hello
sleep 0.3
echoed=$(others)
keys C-c
sleep 0.3
echoed=$echoed$(others)
alt=$(pane_flag alternate_on)
touch "$WORK/eof"
status=$(ended 10)
ok=0; [ -z "$echoed" ] && [ "$alt" = 1 ] && [ "$status" = 0 ] && [ "$(same_stty)" = same ] && ok=1
row "stdin a pipe: 'hello', Ctrl-C typed in the wait" "echoed '$echoed', alt=$alt, then status $status" $ok

# ---- the wait sleeps ----------------------------------------------------------------
# utime + stime of the program in clock ticks; 0 once it has gone.
cpu() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$PID/stat" 2> /dev/null || echo 0; }
start "$BIN"
go
shown "Result:" 30 || true
before=$(cpu)
sleep 3
used=$(($(cpu) - before))
limit=$(($(getconf CLK_TCK) * 3 * 5 / 100))
still=$([ -f "$WORK/status" ] && echo ended || echo waiting)
keys q
status=$(ended 10)
ok=0; [ "$used" -lt "$limit" ] && [ "$still" = waiting ] && [ "$status" = 0 ] && ok=1
row "3 s of waiting cost below 5% of one core" "$used ticks (limit $limit), $still, status $status" $ok

[ "$failures" = 0 ] || fail "$failures cases failed"
echo ok
