# Results from several machines collected in one folder, then compared, as
# the README shows for a fleet: here the "machines" are runs of this binary,
# each writing its report, labelled with its name, into the folder; a
# damaged report is refused by name.
source "$(dirname "$0")/lib/tmux.bash"

mkdir "$WORK/results"
for host in alpha beta gamma; do
  "$BIN" --runs 2 --processes 2 --label "$host" --json < /dev/null > "$WORK/results/$host.json" ||
    fail "$host: status $?"
done

# --- the table: three rows by median, the first file the base ----------------
status=0
"$BIN" compare "$WORK"/results/*.json < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 0 ] && [ ! -s "$WORK/err" ] || fail "compare: status $status, error '$(cat "$WORK/err")'"
grep -q "^ferrowick .*: 3 results against the base $WORK/results/alpha.json$" "$WORK/out" ||
  fail "header: $(head -n 1 "$WORK/out")"
[ "$(grep -c "^[* ] $WORK/results/[a-z]*\.json " "$WORK/out")" = 3 ] || fail "not three rows: $(cat "$WORK/out")"
grep -q "^\* $WORK/results/alpha.json  alpha .*  base$" "$WORK/out" || fail "base not marked: $(cat "$WORK/out")"

# --- the same as JSON ------------------------------------------------------------
"$BIN" compare --json "$WORK"/results/*.json > "$WORK/json" || fail "compare --json: status $?"
python3 - "$WORK/json" "$WORK/results" <<'PY' || fail "comparison JSON: see above"
import json, sys
comparison, folder = json.load(open(sys.argv[1])), sys.argv[2]
rows = comparison["results"]
assert comparison["type"] == "comparison" and comparison["base"] == folder + "/alpha.json", comparison
assert sorted(row["name"] for row in rows) == [folder + "/" + h + ".json" for h in ("alpha", "beta", "gamma")]
medians = [row["median"] for row in rows]
assert medians == sorted(medians), medians
assert [row["base"] for row in rows].count(True) == 1
for row in rows:
    assert row["runs"] == 2 and row["processes"] == 2 and row["workload"] == "25c7388a9eef0d85", row
    assert row["name"] == folder + "/" + row["label"] + ".json", row
    assert row["verdict"] in ("base", "faster", "slower", "no significant difference"), row
PY

# --- the gate: status 3 for a result surely slower than allowed ----------------
# A copy of alpha a thousand times as slow: with two processes a side the
# interval is wide, and the verdict must not hang on the live noise of a busy
# machine.
python3 - "$WORK/results/alpha.json" "$WORK/slow.json" <<'PY' || fail "could not make the slow copy"
import json, sys
report = json.load(open(sys.argv[1]))
for run in report["runs"]:
    run["nanoseconds"] *= 1000
json.dump(report, open(sys.argv[2], "w"))
PY
gate() {  # EXPECTED-STATUS ARGUMENT...
  local want=$1 status=0
  shift
  "$BIN" compare "$@" < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
  [ "$status" = "$want" ] && [ ! -s "$WORK/err" ] || fail "compare $*: status $status, '$(cat "$WORK/err")'"
}
gate 3 --fail-if-slower 50 "$WORK/results/alpha.json" "$WORK/slow.json"
grep -q "^--fail-if-slower 50%: failed, slower than that with confidence: $WORK/slow.json$" "$WORK/out" ||
  fail "no failed gate line: $(cat "$WORK/out")"
gate 0 --fail-if-slower=0 "$WORK/results/alpha.json" "$WORK/results/alpha.json"
grep -q "^--fail-if-slower 0%: passed" "$WORK/out" || fail "no passed gate line: $(cat "$WORK/out")"

# --- a report cut short: refused by name and place, nothing else written -------
head -c 100 "$WORK/results/beta.json" > "$WORK/results/delta.json"
status=0
"$BIN" compare "$WORK"/results/*.json > "$WORK/out" 2> "$WORK/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$WORK/out" ] || fail "damaged report: status $status, output '$(cat "$WORK/out")'"
[ "$(cat "$WORK/err")" = "ferrowick: $WORK/results/delta.json:1:101: not valid JSON: it ends early (byte 101)" ] ||
  fail "damaged report said '$(cat "$WORK/err")'"

# --- what cannot hold a report is refused at once, unread ------------------------
rm "$WORK/results/delta.json"
base=$WORK/results/alpha.json
truncate -s 65M "$WORK/huge.json"
refused() {  # NAME EXPECTED-ERROR ARGUMENT...
  local name=$1 want=$2 status=0
  shift 2
  "$BIN" compare "$@" < /dev/null > "$WORK/out" 2> "$WORK/err" || status=$?
  [ "$status" = 2 ] && [ ! -s "$WORK/out" ] && [ "$(cat "$WORK/err")" = "$want" ] ||
    fail "$name: status $status, said '$(cat -v "$WORK/err")'"
}
refused "a device" "ferrowick: /dev/zero: cannot read: not a regular file or a pipe" "$base" /dev/zero
refused "a folder" "ferrowick: $WORK/results: cannot read: is a folder" "$base" "$WORK/results"
refused "over the bound" "ferrowick: $WORK/huge.json: cannot read: larger than 64 MiB, more than any report holds" \
  "$base" "$WORK/huge.json"
# A page that cannot be written is refused before any result is read.
refused "an unwritable page" "ferrowick: cannot write '$WORK/results': is a folder" \
  --export-html "$WORK/results" "$base" /dev/zero
# Control bytes in an argument reach the terminal escaped.
refused "an argument with an escape" \
  "ferrowick: compare: unknown option '--x\\x1B[31mRED'; see 'ferrowick compare --help'" $'--x\x1b[31mRED'
# A pipe holds a report as well as a file does.
"$BIN" compare "$base" <(cat "$base") < /dev/null > "$WORK/out" 2> "$WORK/err" ||
  fail "a pipe: status $?, said '$(cat "$WORK/err")'"
echo ok
