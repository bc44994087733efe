# Runs spread over processes, as a user runs them: the JSON report groups the
# runs by process and every process did the same work; a child killed in the
# middle ends the whole series with status 255 and leaves nothing running; a
# child someone stopped is named after a while.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/table.bash"

# first_child PID: the first child process of PID once one runs (waits up
# to 10 s), or a failure.
first_child() {
  local child="" i
  for ((i = 0; i < 1000; i++)); do
    child=$(pgrep -P "$1" | head -n 1 || true)
    [ -n "$child" ] && echo "$child" && return 0
    sleep 0.01
  done
  fail "no child process of $1 appeared"
}

# takes_stop_requests PID: the program itself (no longer the parent's fork)
# catches SIGTERM and does not block it.
takes_stop_requests() {
  local bit=$((1 << 14)) caught blocked
  tr '\0' ' ' < "/proc/$1/cmdline" 2>/dev/null | grep -q -- '--processes 1 ' || return 1
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  blocked=$(awk '/^SigBlk:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$caught" ] && [ -n "$blocked" ] && (((16#$caught & bit) != 0 && (16#$blocked & bit) == 0))
}

# --- three processes of two runs ---------------------------------------------
status=0
"$BIN" --processes 3 --runs 6 --json < /dev/null > "$WORK/json" 2> "$WORK/err" || status=$?
[ "$status" = 0 ] && [ ! -s "$WORK/err" ] || fail "--processes 3: status $status, error '$(cat "$WORK/err")'"
schema=$(dirname "$0")/../../docs/ferrowick-report.schema.json
python3 - "$WORK/json" "$schema" <<'PY' || fail "JSON report: see above"
import json, sys
import jsonschema
report = json.load(open(sys.argv[1]))
jsonschema.validate(report, json.load(open(sys.argv[2])))
runs = report["runs"]
assert report["processes"] == 3 and len(runs) == 6, report
assert [run["run"] for run in runs] == [1, 2, 3, 4, 5, 6], runs
assert [run["process"] for run in runs] == [1, 1, 2, 2, 3, 3], [run["process"] for run in runs]
assert {run["workload"] for run in runs} == {"25c7388a9eef0d85"}, [run["workload"] for run in runs]
assert report["workload_identical"] is True
# The children's runs on the parent's clock: from the series' start, one
# process after another.
assert runs[0]["start_ns"] > 0, runs[0]
assert all(a["end_ns"] <= b["start_ns"] for a, b in zip(runs, runs[1:])), runs
summary = report["summary"]
assert summary["between_processes"] >= 0 and summary["within_processes"] >= 0, summary
PY

# --- the text report shows both spreads; the CSV keeps each run's process ----
"$BIN" --processes 2 --runs 4 --warmup 1 --export-csv "$WORK/runs.csv" < /dev/null > "$WORK/text" 2> "$WORK/err" ||
  fail "text: status $?"
[ "$(cut -d , -f 5 "$WORK/runs.csv" | tr '\n' ' ')" = "process 1 1 2 2 " ] || fail "CSV: $(cat "$WORK/runs.csv")"
grep -q "^ferrowick .*: 4 runs after 2 warm-up runs$" "$WORK/text" ||
  fail "header: $(head -n 1 "$WORK/text")"
grep -Eq '^Processes: +2; spread of their means [0-9.]+ %, within them [0-9.]+ %$' "$WORK/text" ||
  fail "no spread line in: $(cat "$WORK/text")"

# --- SIGTERM while a child runs ------------------------------------------------
# The child is asked to stop after its run in progress: its runs so far are
# reported, no other child starts, and the parent ends as by SIGTERM.
setsid "$BIN" --processes 3 --runs 300 --json < /dev/null > "$WORK/out" 2> "$WORK/err" &
parent=$!
child=$(first_child "$parent")
# Once the child takes stop requests, the run it is in finishes and is reported.
wait_until takes_stop_requests "$child" || fail "the child never took stop requests"
kill -TERM "$parent"
status=0
wait "$parent" || status=$?
[ "$status" = 143 ] || fail "after SIGTERM: status $status, error '$(cat "$WORK/err")'"
python3 - "$WORK/out" <<'PY' || fail "interrupted report: see above"
import json, sys
report = json.load(open(sys.argv[1]))
runs = report["runs"]
assert report["interrupted"] is True and report["runs_requested"] == 300, report
assert 1 <= len(runs) < 100 and {run["process"] for run in runs} == {1}, [run["process"] for run in runs]
PY
[ -z "$(ps -o pid=,args= -s "$parent" || true)" ] || fail "left running after SIGTERM"

# --- the parent killed by SIGKILL: no child outlives it --------------------------
setsid "$BIN" --processes 2 --runs 400 --json < /dev/null > /dev/null 2> /dev/null &
parent=$!
child=$(first_child "$parent")
kill -KILL "$parent"
wait "$parent" 2> /dev/null || true
# A zombie waiting for its new parent to reap it is gone too.
alive() {
  local state
  state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2> /dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}
for _ in $(seq 200); do alive "$child" || break; sleep 0.05; done
! alive "$child" || fail "child $child outlived its parent killed by SIGKILL"

# --- a child killed mid-series ------------------------------------------------
# In a session of its own, so that what is left of it can be found by the
# session id.
setsid "$BIN" --processes 3 --runs 300 --json < /dev/null > "$WORK/out" 2> "$WORK/err" &
parent=$!
child=$(first_child "$parent")
kill -KILL "$child"
status=0
wait "$parent" || status=$?
[ "$status" = 255 ] || fail "after a killed child: status $status"
[ ! -s "$WORK/out" ] || fail "a report was written: $(head -c 200 "$WORK/out")"
grep -q "^ferrowick: process 1 of 3 killed by signal 9 (Killed)$" "$WORK/err" || fail "said: $(cat "$WORK/err")"
left=$(ps -o pid=,args= -s "$parent" || true)
[ -z "$left" ] || fail "still running in its session: $left"
# --- a child someone stopped is named, and goes on once continued ------------
# SIGSTOP to the first child: after 10 s stopped, a line on standard error
# names it by its PID; SIGCONT lets the series end as usual.
setsid "$BIN" --processes 2 --runs "$(series_runs 20)" --json < /dev/null > "$WORK/out" 2> "$WORK/err" &
parent=$!
child=$(first_child "$parent")
kill -STOP "$child" 2>/dev/null || fail "the child ended before it could be stopped"
named() { grep -q "^ferrowick: child process $child has been stopped for [0-9]* s; the series waits for it (kill -CONT $child lets it go on)$" "$WORK/err"; }
wait_until -t 30 named || fail "no line named the stopped child: '$(cat "$WORK/err")'"
kill -CONT "$child" 2>/dev/null || true
status=0
wait "$parent" || status=$?
[ "$status" = 0 ] || fail "after the stopped child went on: status $status, said: $(cat "$WORK/err")"
[ "$(wc -l < "$WORK/err")" = 1 ] || fail "more said than the one line: $(cat "$WORK/err")"
python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); assert len(r["runs"]) == int(sys.argv[2]), r["runs"]' \
  "$WORK/out" "$(series_runs 20)" || fail "after the stopped child went on: not every run reported"

# --- Ctrl-Z stops the children too, fg continues them -------------------------
# They lead process groups of their own, which the terminal does not stop.
runs=$(series_runs 20)
start sh -c 'exec "$0" --processes 2 --runs "$2" > "$1"' "$BIN" "$WORK/report" "$runs"
child=$(first_child "$PID")
keys C-z
until_file "$WORK/stopped" || fail "Ctrl-Z did not stop the program"
state=""
for _ in $(seq 1 200); do
  state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$child/status" 2>/dev/null || true)
  [ "$state" = T ] && break
  sleep 0.01
done
[ "$state" = T ] || fail "the child went on while the program was stopped (state '$state')"
touch "$WORK/resume"
wait_until -t 300 [ -f "$WORK/status" ] || true
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "after fg: status '$(cat "$WORK/status" 2>/dev/null)'"
all_runs_counted "$WORK/report" "$runs" || fail "after fg: no report of $runs runs: $(cat "$WORK/report")"
echo ok
