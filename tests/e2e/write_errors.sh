# Write errors with redirected streams: a full disk and a closed standard
# output are one line on standard error and status 1; a reader that closes
# the pipe early ends the program as SIGPIPE ends other tools, without a
# word. Prints one table row per case.
source "$(dirname "$0")/lib/tmux.bash"

# case NAME EXPECTED-STATUS EXPECTED-ERROR COMMAND: runs COMMAND in bash with
# $BIN set; its status and standard error are compared.
case_row() {
  local name=$1 want_status=$2 want_error=$3 command=$4 status=0
  BIN=$BIN bash -c "$command" 2> "$WORK/err" || status=$?
  local error
  error=$(cat "$WORK/err")
  ok=0; [ "$status" = "$want_status" ] && [ "$error" = "$want_error" ] && ok=1
  row "$name" "status $status, '${error:0:40}'" $ok
}

full="ferrowick: write error: No space left on device"
closed="ferrowick: write error: Bad file descriptor"
case_row "text report > /dev/full" 1 "$full" '"$BIN" --runs 1 < /dev/null > /dev/full'
case_row "JSON report > /dev/full" 1 "$full" '"$BIN" --runs 1 --json < /dev/null > /dev/full'
case_row "--help > /dev/full" 1 "$full" '"$BIN" --help > /dev/full'
case_row "--version > /dev/full" 1 "$full" '"$BIN" --version > /dev/full'
case_row "--version >&-" 1 "$closed" '"$BIN" --version >&-'
case_row "JSON report >&-" 1 "$closed" '"$BIN" --runs 1 --json < /dev/null >&-'
# The reader is gone before the report is written: the run takes far longer
# than `true` does to end, and --help waits for it on purpose.
case_row "report | a reader that closes at once" 141 "" \
  'set -o pipefail; "$BIN" --runs 1 < /dev/null | true'
case_row "--help | a reader that closes at once" 141 "" \
  'set -o pipefail; { sleep 0.3; exec "$BIN" --help; } | true'
# Every mode hands its report to the same writer: a table of modes x sinks.
# The export file named beside a failing standard output is written all the
# same; one that cannot be written is refused before any run, or (a device
# that fails) after the report, with status 1.
# file_row NAME STATUS ERROR FILE-WANTED COMMAND: as case_row, and whether
# $WORK/x.json exists after it (yes or no).
file_row() {
  local name=$1 want_status=$2 want_error=$3 want_file=$4 command=$5 status=0
  rm -f "$WORK/x.json"
  WORK=$WORK BIN=$BIN bash -c "$command" 2> "$WORK/err" || status=$?
  local error file=no
  error=$(cat "$WORK/err")
  [ -s "$WORK/x.json" ] && file=yes
  ok=0; [ "$status" = "$want_status" ] && [ "$error" = "$want_error" ] && [ "$file" = "$want_file" ] && ok=1
  row "$name" "status $status, file $file, '${error:0:30}'" $ok
}
export_json='--export-json "$WORK/x.json"'
for mode in "--processes 1 --runs 1" "--processes 3 --runs 3" "--jobs 1 --runs 1" "--jobs 2 --runs 1"; do
  file_row "$mode > /dev/full" 1 "$full" yes "\"\$BIN\" $mode $export_json < /dev/null > /dev/full"
  file_row "$mode --json >&-" 1 "$closed" yes "\"\$BIN\" $mode --json $export_json < /dev/null >&-"
  file_row "$mode | a reader that closes at once" 141 "" yes \
    "set -o pipefail; \"\$BIN\" $mode $export_json < /dev/null | true"
  file_row "$mode --export-json into a missing folder" 2 \
    "ferrowick: cannot write '/nonexistent/x.json': No such file or directory" no \
    "\"\$BIN\" $mode --export-json /nonexistent/x.json < /dev/null > /dev/null"
  file_row "$mode --export-csv /dev/full" 1 "ferrowick: cannot write '/dev/full': No space left on device" no \
    "\"\$BIN\" $mode --export-csv /dev/full < /dev/null > /dev/null"
done
case_row "--version | head -c 5" 0 "" '[ "$("$BIN" --version | head -c 5)" = ferro ]'

[ "$failures" = 0 ] || fail "$failures of the write-error cases failed"
echo ok
