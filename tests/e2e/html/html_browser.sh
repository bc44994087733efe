#!/bin/bash
# The HTML pages in a real browser: each draws its figures, marks every
# interval, logs no error and fetches nothing (browser.py). With the program,
# also the pages it writes here: a series over three processes, a --jobs 1
# run and a comparison of two saved results, each parsed strictly first
# (check_html.sh), the comparison written twice to the same bytes. Skipped
# (77) without a headless Chromium.
#   html_browser.sh PAGES_DIR OUTPUT_DIR [FERROWICK]
set -euo pipefail
pages=$1
output=$2
program=${3:-}
here=$(dirname "$0")
browser=""
for candidate in "${CHROMIUM:-}" chromium-headless-shell chromium /usr/lib/chromium/chromium-headless-shell \
  /usr/lib/chromium/chromium; do
  [ -n "$candidate" ] || continue
  if command -v "$candidate" > /dev/null 2>&1; then
    browser=$(command -v "$candidate")
    break
  fi
done
written=()
if [ -n "$program" ]; then
  rm -rf "$output/written"
  mkdir -p "$output/written"
  cd "$output/written"
  fail() {
    echo "FAIL: $*" >&2
    exit 1
  }
  # Two runs a process: each process's trace is a line, so the run-order
  # figure holds more than its axes and a few marks.
  "$program" --runs 6 --processes 3 --export-html written-series.html --json < /dev/null > base.json ||
    fail "--export-html of a series: status $?"
  "$program" --runs 2 --processes 2 --label "the other" --json < /dev/null > other.json || fail "a second result"
  "$program" --jobs 1 --runs 2 --export-html written-jobs.html < /dev/null > /dev/null || fail "--jobs 1: status $?"
  for page in written-comparison again; do
    "$program" compare --export-html "$page.html" base.json other.json > /dev/null ||
      fail "compare --export-html: status $?"
  done
  cmp -s written-comparison.html again.html || fail "the same comparison gave other bytes"
  rm again.html
  cd - > /dev/null
  bash "$here/../../report/check_html.sh" "$output/written"
  written=("$output/written"/*.html)
fi
if [ -z "$browser" ]; then
  echo "SKIP: no headless Chromium (Debian's chromium-headless-shell); install-deps.sh test installs it"
  exit 77
fi
exec python3 "$here/browser.py" "$browser" "$output" "$pages"/*.html "${written[@]}"
