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
# --jobs hands its report to the same writer.
case_row "--jobs 1 text report > /dev/full" 1 "$full" '"$BIN" --jobs 1 --runs 1 < /dev/null > /dev/full'
case_row "--jobs 1 JSON report >&-" 1 "$closed" '"$BIN" --jobs 1 --runs 1 --json < /dev/null >&-'
case_row "--jobs 1 | a reader that closes at once" 141 "" \
  'set -o pipefail; "$BIN" --jobs 1 --runs 1 < /dev/null | true'
# An export that cannot be written is refused before any run.
case_row "--jobs 1 --export-csv into a missing folder" 2 \
  "ferrowick: cannot write '/nonexistent/x.csv': No such file or directory" \
  '"$BIN" --jobs 1 --runs 1 --export-csv /nonexistent/x.csv < /dev/null > /dev/null'
case_row "--version | head -c 5" 0 "" '[ "$("$BIN" --version | head -c 5)" = ferro ]'

[ "$failures" = 0 ] || fail "$failures of the write-error cases failed"
echo ok
