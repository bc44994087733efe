#!/bin/bash
# An include may only go down the layers. Each probe is one file of a module
# that includes one header; it must build when the header's module lies below,
# and fail for want of that very header when it lies above.
# Arguments: cmake, the build tree, then rows of "target builds|refused header".
set -uo pipefail
cmake=$1 build_dir=$2
shift 2
failures=0
while [ $# -ge 3 ]; do
  target=$1 expected=$2 header=$3
  shift 3
  output=$("$cmake" --build "$build_dir" --target "$target" 2>&1)
  status=$?
  if [ "$expected" = builds ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $target: $header should build" >&2
    printf '%s\n' "$output" | tail -n 5 >&2
    failures=$((failures + 1))
  elif [ "$expected" = refused ] && { [ "$status" -eq 0 ] || ! grep -qF "$header" <<< "$output"; }; then
    echo "FAIL: $target: $header should not be found (status $status)" >&2
    printf '%s\n' "$output" | tail -n 5 >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
