#!/bin/bash
# The golden HTML pages checked by check_html.py, with the first python3 that
# has html5lib (a python3 of its own on PATH may lack Debian's modules).
#   check_html.sh PAGES_DIR
set -euo pipefail
for python in python3 /usr/bin/python3; do
  if "$python" -c 'import html5lib' 2> /dev/null; then
    exec "$python" "$(dirname "$0")/check_html.py" "$1"/*.html
  fi
done
echo "FAIL: no python3 with html5lib (Debian's python3-html5lib; install-deps.sh test installs it)" >&2
exit 1
