#!/bin/bash
# The HTML pages in a real browser: each draws its figures, marks every
# interval, logs no error and fetches nothing (browser.py). Skipped (77)
# without a headless Chromium.
#   html_browser.sh PAGES_DIR OUTPUT_DIR
set -euo pipefail
pages=$1
output=$2
browser=""
for candidate in "${CHROMIUM:-}" chromium-headless-shell chromium /usr/lib/chromium/chromium-headless-shell \
  /usr/lib/chromium/chromium; do
  [ -n "$candidate" ] || continue
  if command -v "$candidate" > /dev/null 2>&1; then
    browser=$(command -v "$candidate")
    break
  fi
done
if [ -z "$browser" ]; then
  echo "SKIP: no headless Chromium (Debian's chromium-headless-shell); install-deps.sh test installs it"
  exit 77
fi
exec python3 "$(dirname "$0")/browser.py" "$browser" "$output" "$pages"/*.html
