#!/bin/sh
# Runs clang-tidy (.clang-tidy at the top) over every project source in a
# build tree's compilation database. Findings are printed; the exit status is
# 1 if there are any. Usage: scripts/tidy.sh [BUILD_DIR] [clang-tidy options]
# TIDY_SINCE=REF: only the translation units whose source, included files or
# compile command changed since the work left REF (scripts/change_scope.py
# says which; all of them when the checks changed or REF is unknown).
# SCOPE_PRESET=NAME: the preset BUILD_DIR was configured with, so that a
# change to the build is judged by the commands it gives each unit (without
# it, such a change checks every unit).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json; configure first" >&2; exit 2; }
RUN=${RUN_CLANG_TIDY:-run-clang-tidy}
command -v "$RUN" > /dev/null || { echo "tidy: $RUN not found" >&2; exit 2; }
# The regex keeps the run to the project's own sources. For every file the
# runner prints the command it ran, and clang-tidy a count of the warnings it
# found in system headers and dropped; only those two kinds of line are left
# out, so a clean run prints nothing and a finding still names its file.
files="$(pwd)/(src|tests|tools|perf)/"
if [ -n "${TIDY_SINCE:-}" ]; then
  scope=$(python3 scripts/change_scope.py "$build" "$TIDY_SINCE")
  if [ -z "$scope" ]; then
    echo "tidy: no translation unit reads a file changed since $TIDY_SINCE"
    exit 0
  fi
  if [ "$scope" != ALL ]; then
    files=$scope
    echo "tidy: $(echo "$scope" | tr '|' '\n' | wc -l) translation units read files changed since $TIDY_SINCE"
  fi
fi
status=$(mktemp)
trap 'rm -f "$status"' EXIT
{
  rc=0
  "$RUN" -quiet -p "$build" -j "$(nproc)" "$@" "$files" 2>&1 || rc=$?
  echo "$rc" > "$status"
} |
  grep -v -E -e '^[0-9]+ warnings? generated\.$' -e '^[^ ]*clang-tidy[^ ]* .* -p=' || true
exit "$(cat "$status")"
