#!/bin/sh
# Runs clang-tidy (.clang-tidy at the top) over every project source in a
# build tree's compilation database. Findings are printed; the exit status is
# 1 if there are any. Usage: scripts/tidy.sh [BUILD_DIR] [clang-tidy options]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json; configure first" >&2; exit 2; }
RUN=${RUN_CLANG_TIDY:-run-clang-tidy}
command -v "$RUN" > /dev/null || { echo "tidy: $RUN not found" >&2; exit 2; }
# The regex keeps the run to the project's own sources. clang-tidy counts the
# warnings it found in the system headers and then dropped, one line per
# file; those lines say nothing, and only they are left out.
status=$(mktemp)
trap 'rm -f "$status"' EXIT
{
  rc=0
  "$RUN" -quiet -p "$build" -j "$(nproc)" "$@" "$(pwd)/(src|tests|tools|perf)/" 2>&1 || rc=$?
  echo "$rc" > "$status"
} |
  grep -v -E '^[0-9]+ warnings? generated\.$' || true
exit "$(cat "$status")"
