# Export targets as the shell's `>` treats them: a link's target written and
# the link kept, a FIFO and a character device written through, a file the
# user may not write, a folder and one file named twice refused with status 2
# before any run, a write that fails with status 1 and the old file kept. No
# row leaves a temporary file beside its target.
source "$(dirname "$0")/lib/tmux.bash"

D="$WORK/t"
mkdir "$D"

# What is at a path: its type, and whether it holds a JSON report.
what_is() {
  local kind=missing
  if [ -L "$1" ]; then echo "link to $(readlink "$1")"; return; fi
  if [ -p "$1" ]; then kind=fifo
  elif [ -c "$1" ]; then kind=chardev
  elif [ -d "$1" ]; then kind=folder
  elif [ -f "$1" ]; then kind="file $(stat -c %a "$1")"
  fi
  if [ -f "$1" ] && grep -q '"schema_version"' "$1"; then kind="$kind, report"
  elif [ -f "$1" ]; then kind="$kind, '$(head -c 10 "$1")'"
  fi
  echo "$kind"
}
leftovers() { find "${1:-$D}" -maxdepth 1 -name '.*.??????' | wc -l; }

# export_row NAME STATUS MESSAGE PATH-SHOWN WANT-THERE ARGS...: runs one run
# with ARGS, compares its status, its standard error and what is at PATH-SHOWN.
export_row() {
  local name=$1 want_status=$2 want_error=$3 shown=$4 want_there=$5 status=0
  shift 5
  "$BIN" --runs 1 "$@" < /dev/null > /dev/null 2> "$WORK/err" || status=$?
  local error there left
  error=$(cat "$WORK/err")
  there=$(what_is "$shown")
  left=$(leftovers)
  ok=0
  [ "$status" = "$want_status" ] && [ "$error" = "$want_error" ] && [ "$there" = "$want_there" ] &&
    [ "$left" = 0 ] && ok=1
  row "$name" "status $status, $there, left $left, '${error:0:30}'" $ok
}

echo old > "$D/real"
ln -s real "$D/link"
export_row "symbolic link" 0 "" "$D/link" "link to real" --export-json "$D/link"
[ "$(what_is "$D/real")" = "file 644, report" ] || fail "the link's target holds $(what_is "$D/real")"

export_row "new name" 0 "" "$D/new.json" "file 644, report" --export-csv "$D/x.csv" --export-json "$D/new.json"

export_row "the same new name twice" 2 "ferrowick: cannot write '$D/./twice.json': named by two exports" \
  "$D/twice.json" missing --export-json "$D/twice.json" --export-markdown "$D/./twice.json"
export_row "a file and a link to it" 2 "ferrowick: cannot write '$D/link': named by two exports" \
  "$D/link" "link to real" --export-json "$D/real" --export-csv "$D/link"

export_row "a folder" 2 "ferrowick: cannot write '$D': is a folder" "$D" folder --export-json "$D"

# A FIFO: a reader gets the report, the FIFO stays.
mkfifo "$D/fifo"
timeout 120 cat "$D/fifo" > "$WORK/from-fifo" &
reader=$!
export_row "FIFO" 0 "" "$D/fifo" fifo --export-json "$D/fifo"
wait "$reader" || true
grep -q '"schema_version"' "$WORK/from-fifo" && ok=1 || ok=0
row "FIFO: what the reader got" "$(head -c 24 "$WORK/from-fifo")" $ok

# A read-only file. The kernel decides, as for `>`: root may write it (the
# file is replaced, its mode kept); a user may not, even in a folder they may
# write.
echo old > "$D/readonly"
chmod 0444 "$D/readonly"
if [ "$(id -u)" = 0 ]; then
  export_row "read-only file, as root" 0 "" "$D/readonly" "file 444, report" --export-json "$D/readonly"
  echo old > "$D/readonly"
  chmod 0444 "$D/readonly"
  user=$((40000 + $$ % 20000))
  chmod 0711 "$WORK"
  chmod 0777 "$D"
  status=0
  setpriv --reuid="$user" --regid="$user" --clear-groups \
    "$BIN" --runs 1 --export-json "$D/readonly" < /dev/null > /dev/null 2> "$WORK/err" || status=$?
  ok=0
  [ "$status" = 2 ] && [ "$(cat "$WORK/err")" = "ferrowick: cannot write '$D/readonly': Permission denied" ] &&
    [ "$(what_is "$D/readonly")" = "file 444, 'old'" ] && [ "$(leftovers)" = 0 ] && ok=1
  row "read-only file of another user" "status $status, $(what_is "$D/readonly")" $ok
  chmod 0755 "$D"
else
  export_row "read-only file, as a user" 2 "ferrowick: cannot write '$D/readonly': Permission denied" \
    "$D/readonly" "file 444, 'old'" --export-json "$D/readonly"
fi

# A character device, in a tmpfs of a private mount namespace: the device
# stays a device. Only root may make one, or mount a small file system to
# fill.
if [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2> /dev/null; then
  mkdir "$D/dev"
  seen=$(unshare -m --propagation private bash -c '
    mount -t tmpfs none "$1" && mknod -m 666 "$1/null" c 1 3 || exit 99
    status=0
    "$2" --runs 1 --export-json "$1/null" < /dev/null > /dev/null 2>&1 || status=$?
    kind=other; [ -c "$1/null" ] && kind=chardev
    echo "status $status, $kind, left $(find "$1" -name ".*.??????" | wc -l)"' sh "$D/dev" "$BIN") || true
  [ "$seen" = "status 0, chardev, left 0" ] && ok=1 || ok=0
  row "character device" "$seen" $ok
  # A write that fails on a full file system: status 1, the old file kept.
  seen=$(unshare -m --propagation private bash -c '
    mount -t tmpfs -o size=64k none "$1" && echo old > "$1/full.json" || exit 99
    head -c 1M /dev/zero > "$1/filler" 2> /dev/null
    status=0
    "$2" --runs 1 --export-json "$1/full.json" < /dev/null > /dev/null 2> "$1/../err" || status=$?
    echo "status $status, $(cat "$1/full.json"), left $(find "$1" -name ".*.??????" | wc -l)"' sh "$D/dev" "$BIN") || true
  [ "$seen" = "status 1, old, left 0" ] &&
    [ "$(cat "$D/err")" = "ferrowick: cannot write '$D/dev/full.json': No space left on device" ] && ok=1 || ok=0
  row "a full file system" "$seen" $ok
else
  echo "character device: skipped (needs root and a private mount namespace)"
fi

[ "$(leftovers "$D")" = 0 ] || fail "temporary files left: $(ls -A "$D")"
[ "$failures" = 0 ] || fail "$failures of the export-target cases failed"
echo ok
