# Shared helpers for the end-to-end tests: drive the real binary in a private
# tmux server, as a person at an 80 x 25 terminal would.
set -euo pipefail

BIN=${1:?usage: test.sh path/to/ferrowick [path/to/ferrowick-eval]}
BIN=$(readlink -f "$BIN")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-e2e.XXXXXX")
SOCK="ferrowick-e2e-$$-$RANDOM"
export TMUX=  # never talk to a server the test runner itself may live in

# A sanitizer build runs the workload many times slower. series_runs N: the
# runs of a series that must last a while, N, or a fifth of it (at least 2)
# in such a build, which still lasts longer than N runs elsewhere.
sanitized=0
grep -aq __asan_init "$BIN" && sanitized=1
series_runs() { if [ "$sanitized" = 1 ] && [ "$1" -ge 10 ]; then echo $(($1 / 5)); else echo "$1"; fi; }

cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK/screen.txt" ]; then echo "--- last screen ---" >&2; cat "$WORK/screen.txt" >&2; fi
  exit 1
}

# The private server's settings: no status line, no escape delay, the
# terminal type PANE_TERM (default screen), and any lines in PANE_CONF.
write_tmux_conf() {
  cat > "$WORK/tmux.conf" <<CONF
set -g status off
set -g escape-time 0
set -g default-terminal "${PANE_TERM:-screen}"
${PANE_CONF:-}
CONF
}

# Tables of cases: row CASE OBSERVED PASS(0/1) prints one row and counts the
# failed ones in $failures.
failures=0
row() {
  printf '%-46s | %-48s | %s\n' "$1" "$2" "$([ "$3" = 1 ] && echo pass || echo FAIL)"
  [ "$3" = 1 ] || failures=$((failures + 1))
}

# start_pane COLS ROWS COMMAND...: a fresh server whose one pane runs COMMAND
# through a wrapper that records the terminal settings before and after, and
# the exit status.
start_pane() {
  local cols=$1 rows=$2
  shift 2
  write_tmux_conf
  cat > "$WORK/run.sh" <<RUN
stty -g > "$WORK/stty.before"
"\$@"
echo \$? > "$WORK/status.tmp"
stty -g > "$WORK/stty.after"
mv "$WORK/status.tmp" "$WORK/status"
exec sleep 600  # keep the pane alive: a dead pane reports no cursor state
RUN
  tmux -f "$WORK/tmux.conf" -L "$SOCK" new-session -d -x "$cols" -y "$rows" \
    bash --norc --noprofile "$WORK/run.sh" "$@"
}

export SCREEN  # for row_colour
capture() {  # the screen with colours, one line per row
  tmux -L "$SOCK" capture-pane -p -e > "$WORK/screen.txt"
  SCREEN="$WORK/screen.txt"
  cat "$WORK/screen.txt"
}

plain_row() {  # plain_row N: row N of the screen without colours
  tmux -L "$SOCK" capture-pane -p | sed -n "${1}p"
}

# row_colour N: the foreground SGR number (31, 35, ...) in force at the first
# non-blank character of row N of the last capture. capture-pane -e writes a
# colour only where it changes, so the colour carries over from earlier rows.
row_colour() {
  perl -e '
    my ($want) = @ARGV; my $fg = 39; my $row = 0;
    open(my $f, "<", $ENV{SCREEN}) or die;
    while (my $line = <$f>) {
      $row++;
      while ($line =~ /\e\[([0-9;]*)m|([^\e])/g) {
        if (defined $1) {
          for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
            $fg = $p if ($p >= 30 && $p <= 37) || ($p >= 90 && $p <= 97) || $p == 39;
            $fg = 39 if $p == 0;
          }
        } elsif ($row == $want && $2 ne " " && $2 ne "\n") { print "$fg\n"; exit 0; }
      }
    }
    print "none\n";' "$1"
}

pane_flag() {  # pane_flag NAME: a tmux format variable of the pane
  tmux -L "$SOCK" display-message -p "#{$1}"
}

# wait_for TEXT [SECONDS]: until TEXT appears on the screen.
wait_for() {
  local text=$1 limit=${2:-30} i
  for ((i = 0; i < limit * 20; i++)); do
    if tmux -L "$SOCK" capture-pane -p 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  capture > /dev/null || true
  fail "timed out waiting for '$text'"
}

# wait_until [-t SECONDS] COMMAND...: until COMMAND succeeds, polled every
# 20 ms; false once the deadline (default 10 s) has passed, so that a table
# row can still report what it saw.
wait_until() {
  local limit=10
  if [ "$1" = -t ]; then limit=$2; shift 2; fi
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

wait_exit() {  # wait_exit [SECONDS]: until the program has ended; prints its status
  local limit=${1:-30} i
  for ((i = 0; i < limit * 20; i++)); do
    if [ -f "$WORK/status" ]; then cat "$WORK/status"; return 0; fi
    sleep 0.05
  done
  fail "program did not end"
}

keys() { tmux -L "$SOCK" send-keys "$@"; }

# all_runs_counted REPORT N: the text report has N timed runs, the figures
# counting all of them or all but the one a stop and continue came during
# (none when the stop fell between two runs).
all_runs_counted() {
  grep -q "^Runs:             $2$" "$1" && ! grep -q "^Stopped:" "$1" && return 0
  grep -q "^Runs:             $(($2 - 1))$" "$1" &&
    grep -q "^Stopped:          1 run left out of the figures (stopped by Ctrl-Z)$" "$1" &&
    [ "$(grep -c ' s  stopped$' "$1")" = 1 ]
}

expect_terminal_restored() {
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "terminal settings changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "alternate screen still on"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "cursor still hidden"
}
