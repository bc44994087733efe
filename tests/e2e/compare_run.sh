# compare --run as a user runs it: this binary measured against itself in
# turn, programs that are not Ferrowick refused before anything runs, one that
# hangs ended by the time limit, one that reports other runs than asked for
# refused, and a stop request that ends the program being measured.
source "$(dirname "$0")/lib/tmux.bash"

# --- one executable against itself, two processes of one run each ------------
status=0
"$BIN" compare --run --processes 2 --runs 2 --warmup 0 --json "$BIN" "$BIN" < /dev/null > "$WORK/json" 2> "$WORK/err" ||
  status=$?
[ "$status" = 0 ] && [ ! -s "$WORK/err" ] || fail "compare --run: status $status, error '$(cat "$WORK/err")'"
schema=$(dirname "$0")/../../docs/ferrowick-compare.schema.json
python3 - "$WORK/json" "$BIN" "$schema" <<'PY' || fail "comparison JSON: see above"
import json, sys
import jsonschema
comparison, binary = json.load(open(sys.argv[1])), sys.argv[2]
jsonschema.Draft7Validator(json.load(open(sys.argv[3]))).validate(comparison)
rows = comparison["results"]
assert sorted(row["name"] for row in rows) == sorted([binary, binary + " (2)"]), rows
assert comparison["base"] == binary, comparison["base"]
for row in rows:
    assert row["runs"] == 2 and row["processes"] == 2 and row["workload"] == "25c7388a9eef0d85", row
    assert row["verdict"] in ("base", "faster", "slower", "no significant difference"), row
PY

# --- refused: no such program, and one that does not answer as Ferrowick -------
for case in "$WORK/missing|cannot run" "$(type -P true)|not a Ferrowick program"; do
  program=${case%%|*} said=${case#*|}
  status=0
  "$BIN" compare --run "$BIN" "$program" > "$WORK/out" 2> "$WORK/err" || status=$?
  [ "$status" = 2 ] && [ ! -s "$WORK/out" ] || fail "$program: status $status, output '$(cat "$WORK/out")'"
  [ "$(wc -l < "$WORK/err")" = 1 ] && grep -q "^ferrowick: $program: $said" "$WORK/err" ||
    fail "$program: said '$(cat "$WORK/err")'"
done
# --- a program that hangs once measured: ended by the time limit, named --------
cat > "$WORK/hangs" <<EOF
#!/bin/sh
[ "\$1" = --version ] && exec "$BIN" --version
echo \$\$ > "$WORK/hung"
exec sleep 1000
EOF
# --- and one that makes a run more than asked for ---------------------------
cat > "$WORK/overruns" <<EOF
#!/bin/sh
[ "\$1" = --version ] && exec "$BIN" --version
exec "$BIN" --runs 2 --json
EOF
chmod +x "$WORK/hangs" "$WORK/overruns"
# Each is measured first, so that the time limit never meets this binary's own
# run (slow under a sanitizer); only the hanging one gets a short limit.
for case in "hangs|1| did not end within 1 second (--timeout); it was ended" \
  "overruns|600|: reported 2 runs where it was asked for 1"; do
  program=$WORK/${case%%|*} rest=${case#*|}
  limit=${rest%%|*} said=${rest#*|}
  status=0
  "$BIN" compare --run --processes 1 --runs 1 --warmup 0 --timeout "$limit" "$program" "$BIN" < /dev/null \
    > "$WORK/out" 2> "$WORK/err" || status=$?
  [ "$status" = 255 ] && [ ! -s "$WORK/out" ] || fail "$program: status $status, output '$(cat "$WORK/out")'"
  [ "$(cat "$WORK/err")" = "ferrowick: $program, process 1$said" ] || fail "$program: said '$(cat "$WORK/err")'"
done
hung=$(cat "$WORK/hung")
for _ in $(seq 40); do kill -0 "$hung" 2> /dev/null || break; sleep 0.05; done
! kill -0 "$hung" 2> /dev/null || fail "the hung program $hung is still running"

# --- SIGTERM while a program is measured: it is ended, nothing is compared ---
"$BIN" compare --run --processes 5 --runs 50 "$BIN" "$BIN" > "$WORK/out" 2> "$WORK/err" &
parent=$!
for _ in $(seq 100); do child=$(pgrep -P "$parent" || true); [ -z "$child" ] || break; sleep 0.05; done
[ -n "$child" ] || fail "no program was started"
kill -TERM "$parent"
status=0
wait "$parent" || status=$?
[ "$status" = 143 ] && [ ! -s "$WORK/out" ] || fail "SIGTERM: status $status, output '$(cat "$WORK/out")'"
[ "$(cat "$WORK/err")" = "ferrowick: compare: stopped before every program was measured; nothing compared" ] ||
  fail "SIGTERM said '$(cat "$WORK/err")'"
for _ in $(seq 40); do kill -0 "$child" 2> /dev/null || break; sleep 0.05; done
! kill -0 "$child" 2> /dev/null || fail "the measured program $child is still running"
echo ok
