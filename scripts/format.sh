#!/bin/sh
# Formats every C++ file of the project with clang-format (.clang-format at
# the top). With --check nothing is changed: the files that differ are listed
# with the first lines of their diff, and the exit status is 1 if any differ.
set -eu
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-clang-format}
command -v "$FORMAT" > /dev/null || { echo "format: $FORMAT not found" >&2; exit 2; }

files=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc')
[ -n "$files" ] || exit 0

if [ "${1:-}" != "--check" ]; then
  printf '%s\n' "$files" | xargs "$FORMAT" -i
  exit 0
fi

status=0
diff_file=$(mktemp)
trap 'rm -f "$diff_file"' EXIT
for file in $files; do
  if ! "$FORMAT" "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - > "$diff_file"; then
    status=1
    echo "$file: $(grep -c '^-[^-]' "$diff_file") line(s) to change"
    sed -n '3,12p' "$diff_file" | sed 's/^/    /'
  fi
done
[ "$status" = 0 ] && echo "format: every file matches .clang-format"
exit "$status"
