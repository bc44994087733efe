#!/bin/sh
# Removes what an install put in place, as its record lists it: CMake's
# install manifest, one installed path a line; DESTDIR, as given to the
# install, is put before each. Only the
# files listed go, and a directory named ferrowick once it is empty (the
# documentation directory); anything else found beside them stays.
# Usage: scripts/uninstall.sh RECORD
set -eu
record=${1:?usage: uninstall.sh RECORD}
[ -f "$record" ] || { echo "uninstall: no record of an install ($record): nothing to remove" >&2; exit 1; }
# The manifest's last line has no line end.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  file=${DESTDIR:-}$file
  if [ -f "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  dir=$(dirname -- "$file")
  if [ "$(basename -- "$dir")" = ferrowick ]; then rmdir -- "$dir" 2> /dev/null || true; fi
done < "$record"
rm -f -- "$record"
