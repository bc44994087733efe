# The measuring options as a user runs them: the JSON report read by a real
# JSON parser and checked against its schema by a real validator, the text
# report, the exports, help, version and a refused argument with
# redirected streams, and the progress line on a terminal's standard error.
source "$(dirname "$0")/lib/tmux.bash"

# --- the JSON report, streams redirected: nothing on standard error --------
status=0
"$BIN" --runs 3 --json < /dev/null > "$WORK/json" 2> "$WORK/err" || status=$?
[ "$status" = 0 ] || fail "--runs 3 --json: exit status $status"
[ ! -s "$WORK/err" ] || fail "--json wrote to standard error: $(cat "$WORK/err")"
version=$("$BIN" --version)
schema=$(dirname "$0")/../../docs/ferrowick-report.schema.json
python3 - "$WORK/json" "${version#ferrowick }" "$(uname -r)" "$schema" <<'PY' || fail "JSON report: see above"
import json, re, sys
import jsonschema
path, version, kernel, schema = sys.argv[1:]
text = open(path).read()
report = json.loads(text)  # one object and nothing else
jsonschema.Draft7Validator(json.load(open(schema))).validate(report)
assert report["schema_version"] == 1 and report["runs_requested"] == 3 and report["interrupted"] is False
assert text.endswith("}\n") and text.count("\n") == 1, "not one line"
assert report["program"] == "ferrowick" and report["version"] == version, report["version"]
build, system, summary, runs = report["build"], report["system"], report["summary"], report["runs"]
assert build["type"] and build["compiler"] and re.match(r"^\d+\.\d+", build["compiler_version"]), build
assert isinstance(system["cpu_model"], str) and system["cpu_model"], system
assert isinstance(system["logical_cores"], int) and system["logical_cores"] >= 1, system
assert system["kernel_release"] == kernel, system
assert report["warmup_runs"] == 0 and len(runs) == 3 and summary["runs"] == 3
for number, run in enumerate(runs, 1):
    assert run["run"] == number, run
    assert isinstance(run["nanoseconds"], int) and run["nanoseconds"] > 0, run
    assert abs(run["seconds"] - run["nanoseconds"] / 1e9) < 1e-12, run
    assert re.fullmatch(r"-?\d*\.?\d+(E[+-]\d\d)?", run["classic"]), run
    assert isinstance(run["classic_seconds"], float), run
# Placed on the series' clock, one after another.
starts = [run["start_ns"] for run in runs]
assert 0 <= starts[0] and all(r["end_ns"] - r["start_ns"] == r["nanoseconds"] for r in runs), runs
assert all(a["end_ns"] <= b["start_ns"] for a, b in zip(runs, runs[1:])), runs
assert summary["outliers"]["limit"] == 3.5, summary
# Every run did the same work: the final values' digest, the same on every
# machine and with every build.
assert {run["workload"] for run in runs} == {"25c7388a9eef0d85"}, [run["workload"] for run in runs]
assert report["workload_identical"] is True
assert report["workload"] == "25c7388a9eef0d85" and report["warmups"] == []
# Every figure at full precision: the same doubles as from the nanoseconds.
nanoseconds = sorted(run["nanoseconds"] for run in runs)
assert summary["min"] == nanoseconds[0] / 1e9 and summary["max"] == nanoseconds[-1] / 1e9, summary
assert summary["median"] == nanoseconds[1] / 1e9 and summary["mean"] == sum(nanoseconds) / 3 / 1e9, summary
assert summary["min"] <= summary["p95"] <= summary["max"] and summary["stddev"] >= 0, summary
assert summary["busy_warning"] == (summary["iqr_over_median"] > summary["busy_threshold"]), summary
PY

# --- the text report ---------------------------------------------------------
"$BIN" --warmup 1 --runs 2 --processes 1 < /dev/null > "$WORK/text" 2> "$WORK/err" || fail "text report: status $?"
[ ! -s "$WORK/err" ] || fail "the text report wrote to standard error"
[ "$(head -n 1 "$WORK/text")" = "$version: 2 runs after 1 warm-up run" ] || fail "header: $(head -n 1 "$WORK/text")"
grep -Eq '^    1  [ -][0-9.]+(E[+-][0-9]{2})? +[0-9]+\.[0-9]{9} s$' "$WORK/text" || fail "no row for run 1"
grep -Eq '^    2   ' "$WORK/text" && ! grep -Eq '^    3 ' "$WORK/text" || fail "not two rows"
for label in "Runs:             2" "Minimum:  " "Median:   " "Mean:     " "Maximum:  " "95th percentile:  " \
  "Workload:         identical in every run" "Processes:        1, too few to compare: compare needs 2"; do
  grep -q "^$label" "$WORK/text" || fail "no '$label' line"
done

# --- the exports: whole files beside the text report, refused paths -----------
mkdir "$WORK/folder"
"$BIN" --runs 2 --export-csv "$WORK/runs.csv" --export-json "$WORK/folder/r.json" --export-markdown "$WORK/s.md" \
  < /dev/null > "$WORK/text" 2> "$WORK/err" || fail "exports: status $?"
[ "$(head -n 1 "$WORK/runs.csv")" = "run,classic,nanoseconds,workload,process" ] && [ "$(wc -l < "$WORK/runs.csv")" = 3 ] ||
  fail "CSV: $(cat "$WORK/runs.csv")"
# Two runs are two processes by default: the second run is the second's.
grep -Eq '^2,[-.0-9E]+,[0-9]+,25c7388a9eef0d85,2$' "$WORK/runs.csv" || fail "CSV row 2: $(cat "$WORK/runs.csv")"
python3 -c 'import json, sys; assert len(json.load(open(sys.argv[1]))["runs"]) == 2' "$WORK/folder/r.json" ||
  fail "exported JSON"
grep -q '^| 2 |' "$WORK/s.md" && grep -q "^Runs:             2$" "$WORK/text" || fail "Markdown or text report"
[ -z "$(find "$WORK" "$WORK/folder" -maxdepth 1 -name '.*.??????')" ] || fail "a temporary file was left"
for option in --export-csv --export-html; do
  for refused in "$WORK/folder" "$WORK/none/r.csv" /proc/version; do
    status=0
    "$BIN" --runs 1 "$option" "$refused" < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
    [ "$status" = 2 ] && [ ! -s "$WORK/out" ] && grep -q "^ferrowick: cannot write '$refused': " "$WORK/err" ||
      fail "$option $refused: status $status, '$(cat "$WORK/err")'"
  done
done

# --- help, version, a refused argument ---------------------------------------
"$BIN" --help > "$WORK/out" 2> "$WORK/err" || fail "--help: status $?"
[ "$(head -n 1 "$WORK/out")" = "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT]" ] && [ ! -s "$WORK/err" ] ||
  fail "--help wrote: $(head -n 1 "$WORK/out")"
# Both help texts fit an 80-column terminal.
"$BIN" compare --help >> "$WORK/out" 2> "$WORK/err" || fail "compare --help: status $?"
long=$(awk 'length > 80' "$WORK/out")
[ -z "$long" ] || fail "help lines over 80 columns: $long"
[[ "$version" =~ ^ferrowick\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version wrote '$version'"
status=0
"$BIN" --runs 0 < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$WORK/out" ] && [ "$(wc -l < "$WORK/err")" = 1 ] ||
  fail "--runs 0: status $status, output '$(cat "$WORK/out")', error '$(cat "$WORK/err")'"
grep -q "^ferrowick: --runs '0'.*see 'ferrowick --help'$" "$WORK/err" || fail "--runs 0 said '$(cat "$WORK/err")'"

# --- the progress line on a terminal ------------------------------------------
runs=$(series_runs 25)
start_pane 80 25 bash -c '"$0" --runs "$2" > "$1"' "$BIN" "$WORK/report" "$runs"
wait_for "ferrowick: run " 60
capture > /dev/null
[[ "$(plain_row 1)" =~ ^ferrowick:\ run\ [0-9]+\ of\ $runs,\ [0-9]+\.[0-9]\ s\ elapsed(,\ about\ [0-9]+\.[0-9]\ s\ left)?$ ]] ||
  fail "row 1 reads '$(plain_row 1)'"
[ -z "$(plain_row 2 | tr -d ' ')" ] || fail "the progress took more than one line"
status=$(wait_exit 600)
[ "$status" = 0 ] || fail "exit status $status"
capture > /dev/null
[ -z "$(tmux -L "$SOCK" capture-pane -p | tr -d ' \n')" ] || fail "the progress line was not erased"
grep -q "^Runs: *$runs$" "$WORK/report" || fail "no report of $runs runs"
expect_terminal_restored
echo ok
