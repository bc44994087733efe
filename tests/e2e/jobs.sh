# Workers on several CPUs, as a user runs them: two workers (one where only
# one CPU is allowed) on distinct CPUs doing identical work, each small in
# memory; --jobs beyond the allowed CPUs refused; a worker the system refuses
# ends everything at once with status 2, a worker killed in the middle with
# status 255, and neither leaves anything running.
source "$(dirname "$0")/lib/tmux.bash"

allowed=$(nproc)
jobs=$((allowed >= 2 ? 2 : 1))
# Sanitizer builds carry their shadow memory: the resident limit is the
# program's own, not theirs ($sanitized comes with lib/tmux.bash).

# --- two workers, four runs each in two rounds -----------------------------------
status=0
"$BIN" --jobs "$jobs" --runs 4 --json --export-json "$WORK/export.json" --export-csv "$WORK/export.csv" \
  --export-markdown "$WORK/export.md" < /dev/null > "$WORK/json" 2> "$WORK/err" || status=$?
[ "$status" = 0 ] && [ ! -s "$WORK/err" ] || fail "--jobs $jobs: status $status, error '$(cat "$WORK/err")'"
schema=$(dirname "$0")/../../docs/ferrowick-report.schema.json
# The exports are the same report: the JSON byte for byte, the CSV a row per
# timed run (the reference's two among them), the Markdown a row per worker.
cmp -s "$WORK/json" "$WORK/export.json" || fail "--jobs --export-json differs from standard output"
[ "$(wc -l < "$WORK/export.csv")" = $((1 + 4 * (jobs + 1))) ] || fail "--jobs CSV: $(cat "$WORK/export.csv")"
[ "$(grep -c '^| [0-9]' "$WORK/export.md")" = "$jobs" ] || fail "--jobs Markdown: $(cat "$WORK/export.md")"
python3 - "$WORK/json" "$jobs" "$sanitized" "$schema" <<'PY' || fail "JSON report: see above"
import json, sys
import jsonschema
report = json.load(open(sys.argv[1]))
jobs, sanitized = int(sys.argv[2]), sys.argv[3] == "1"
jsonschema.Draft7Validator(json.load(open(sys.argv[4]))).validate(report)
assert report["jobs"] == jobs, report["jobs"]
workers = report["workers"]
cpus = [worker["cpu"] for worker in workers]
assert len(workers) == jobs and len(set(cpus)) == jobs, workers
runs = report["runs"]
assert len(runs) == 4 * jobs, runs
assert sorted((run["worker"], run["run"]) for run in runs) == [(w, r) for w in range(1, jobs + 1) for r in range(1, 5)]
# Two rounds, each the reference alone, then the workers at once, each a
# fresh process; on the series' clock the round's interval in which all ran
# holds within the workers' runs of that round.
assert [r["round"] for r in report["rounds"]] == [1, 2], report["rounds"]
assert report["processes"] == 2 * jobs, report["processes"]
assert {(run["round"], run["process"]) for run in runs} == {(r, (r - 1) * jobs + w) for r in (1, 2) for w in range(1, jobs + 1)}
for r in report["rounds"]:
    inside = [run for run in runs if run["round"] == r["round"]]
    alone = [run for run in report["single_core"]["runs"] if run["round"] == r["round"]]
    assert max(run["end_ns"] for run in alone) <= min(run["start_ns"] for run in inside), (alone, inside)
    assert max(run["start_ns"] for run in inside if run["run"] in (1, 3)) == r["together_start_ns"], r
    assert min(run["end_ns"] for run in inside if run["run"] in (2, 4)) == r["together_end_ns"], r
assert report["scaling_interval"]["low"] <= report["scaling"] <= report["scaling_interval"]["high"], report
assert report["perfect_scaling"] in ("below", "indistinguishable", "above"), report["perfect_scaling"]
assert all(run["cpu"] == cpus[run["worker"] - 1] for run in runs), runs
single = report["single_core"]
digests = {run["workload"] for run in runs + single["runs"]}
assert digests == {"25c7388a9eef0d85"}, digests
assert report["workload_identical"] is True
assert report["scaling"] > 0 and report["efficiency"] > 0, report
assert report["throughput"]["runs_in_interval"] > 0, report["throughput"]
assert single["cpu"] == report["topology"]["cpu_order"][0], single
for worker in workers + [single]:
    resident = worker["max_resident_kib"]
    assert resident is not None and resident > 0, worker
    assert sanitized or resident < 5 * 1024, f"worker on CPU {worker['cpu']}: {resident} KiB resident"
PY

# --- refusals naming the limit, before anything runs -----------------------------
status=0
"$BIN" --jobs $((allowed + 1)) < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$WORK/out" ] || fail "--jobs $((allowed + 1)): status $status"
grep -q "^ferrowick: --jobs $((allowed + 1)): more workers than the $allowed CPUs\{0,1\} this process may run on (.*); at most --jobs $allowed$" "$WORK/err" ||
  fail "said: $(cat "$WORK/err")"
cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
status=0
taskset -c "$cpu" "$BIN" --jobs 2 < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 2 ] || fail "one allowed CPU, --jobs 2: status $status"
grep -q "^ferrowick: --jobs 2: more workers than the 1 CPU this process may run on ($cpu); at most --jobs 1$" "$WORK/err" ||
  fail "said: $(cat "$WORK/err")"

# --- a worker or process the system refuses: everything ends at once, status 2 ---
# The process limit counts every process of the user, so the rows run as a
# user id of their own, which root alone can take.
refused_row() {  # refused_row LIMIT WANT-ERROR ARGS...
  local limit=$1 want=$2 status=0
  shift 2
  timeout -k 5 120 setpriv --reuid="$user" --regid="$user" --clear-groups \
    bash -c 'ulimit -u "$0"; exec "$@"' "$limit" "$BIN" "$@" < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
  [ "$status" = 2 ] || fail "$* under ulimit -u $limit: status $status, said: $(cat "$WORK/err")"
  grep -q "^$want: cannot start a process: Resource temporarily unavailable$" "$WORK/err" ||
    fail "$* under ulimit -u $limit said: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "$* under ulimit -u $limit wrote a report"
  left=$(ps -o pid=,args= -u "$user" || true)
  [ -z "$left" ] || fail "$* under ulimit -u $limit left running: $left"
}
user=$((40000 + $$ % 20000))
if [ "$(id -u)" = 0 ] && [ -z "$(ps -o pid= -u "$user" || true)" ]; then
  # The parent and one worker may run: the reference's series starts, the
  # second worker of the series together does not.
  [ "$jobs" -ge 2 ] && refused_row 2 "ferrowick: cannot start worker 2 on CPU [0-9]*" --jobs 2 --runs 2
  refused_row 1 "ferrowick: process 1 of 2 did not start" --processes 2 --runs 2
else
  echo "refused processes: skipped (needs root, to run as a user of its own)"
fi

# --- a worker killed mid-series, and the whole run asked to stop -----------------
# In a session of its own, so that what is left of it can be found by the
# session id. Two children at once are workers of the series together, which
# starts once the reference's runs (a few seconds) are over.
long_runs=$((sanitized ? 6 : 40))  # some seconds a series
start_and_wait_for_workers() {
  setsid "$BIN" --jobs "$jobs" --runs "$long_runs" < /dev/null > "$WORK/out" 2> "$WORK/err" &
  parent=$!
  victim=""
  for _ in $(seq 1 3000); do
    children=$(pgrep -P "$parent" || true)
    if [ "$(echo "$children" | grep -c .)" -ge "$jobs" ] && [ "$jobs" -ge 2 ]; then
      victim=$(echo "$children" | tail -n 1)
      break
    fi
    [ "$jobs" = 1 ] && [ -n "$children" ] && victim=$children && break
    sleep 0.02
  done
  [ -n "$victim" ] || fail "no worker appeared"
}
nothing_left() {
  left=$(ps -o pid=,args= -s "$parent" || true)
  [ -z "$left" ] || fail "still running in its session: $left"
}

# --- the reference stopped and continued in a run: the run marked --------------
# SIGSTOP to the single-core reference once it is into its runs (it has
# used some CPU time), SIGCONT once it is stopped: the run it was in is
# marked stopped and left out of the figures, and the series goes on.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }
into_runs() { local ticks; ticks=$(cpu_ticks "$1"); [ "$ticks" = gone ] || [ "$ticks" -ge 5 ]; }
in_state_t() { grep -q '^State:[[:space:]]*T' "/proc/$1/status" 2>/dev/null || ! kill -0 "$1" 2>/dev/null; }
setsid "$BIN" --jobs "$jobs" --runs "$long_runs" --json < /dev/null > "$WORK/out" 2> "$WORK/err" &
parent=$!
reference=""
for _ in $(seq 1 1000); do
  reference=$(pgrep -P "$parent" | head -n 1 || true)
  [ -n "$reference" ] && break
  sleep 0.01
done
[ -n "$reference" ] || fail "no reference process appeared"
wait_until -t 60 into_runs "$reference" || fail "the reference never ran"
[ "$(cpu_ticks "$reference")" != gone ] || fail "the reference ended before it could be stopped"
kill -STOP "$reference"
wait_until -t 30 in_state_t "$reference" || fail "the reference did not stop"
kill -CONT "$reference" 2>/dev/null || true
status=0
wait "$parent" || status=$?
[ "$status" = 0 ] || fail "after a stopped reference: status $status, said: $(cat "$WORK/err")"
python3 - "$WORK/out" <<'PY' || fail "stopped run: see above"
import json, sys
report = json.load(open(sys.argv[1]))
alone, together = report["single_core"]["runs"], report["runs"]
stopped = [run for run in alone if run.get("stopped")]
assert len(stopped) == 1 and stopped[0]["round"] == 1, stopped
assert not any(run.get("stopped") for run in together), "no worker was stopped"
assert report["stopped_runs"] == 1, report["stopped_runs"]
assert report["single_core"]["summary"]["runs"] == len(alone) - 1, report["single_core"]["summary"]
assert 1 not in [r["round"] for r in report["rounds"]], "round 1's throughput counts the time stopped"
PY
nothing_left

start_and_wait_for_workers
kill -KILL "$victim"
status=0
wait "$parent" || status=$?
[ "$status" = 255 ] || fail "after a killed worker: status $status"
[ ! -s "$WORK/out" ] || fail "a report was written: $(head -c 200 "$WORK/out")"
grep -Eq "^ferrowick: (worker [0-9]+|the single-core reference) on CPU [0-9]+ was ended by signal 9 \(Killed\)$" "$WORK/err" ||
  fail "said: $(cat "$WORK/err")"
nothing_left

# SIGTERM: every worker stops after its run in progress, the report has what
# they did, and the status says which signal asked.
if [ "$jobs" -ge 2 ]; then
  start_and_wait_for_workers
  # Released once it uses processor time: each worker then finishes the run
  # it is in.
  wait_until -t 60 into_runs "$victim" || fail "the workers never ran"
  kill -TERM "$parent"
  status=0
  wait "$parent" || status=$?
  [ "$status" = 143 ] || fail "after SIGTERM: status $status, said: $(cat "$WORK/err")"
  grep -q "^Interrupted: the runs each worker finished before it was asked to stop.$" "$WORK/out" ||
    fail "no interrupted report: $(cat "$WORK/out")"
  grep -q "^Scaling: " "$WORK/out" || fail "no scaling in: $(cat "$WORK/out")"
  nothing_left
fi
echo ok
