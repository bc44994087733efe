# Builds the Debian package from a build tree and checks its control fields
# and that it holds exactly the installed tree under /usr.
set -euo pipefail
BUILD=${1:?usage: debian_package.sh BUILD_DIR [CPACK]}
CPACK=${2:-cpack}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "$CPACK" -G DEB -B "$work" --config "$BUILD/CPackConfig.cmake") > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = ferrowick ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Version)" ] || fail "no version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
# The shared libraries the binary needs are declared.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<< "$depends" || fail "Depends lacks libc6: $depends"

listing=$(dpkg-deb -c "$deb")
expected=$(printf '%s\n' ./usr/bin/ferrowick ./usr/share/doc/ferrowick/README.md ./usr/share/man/man1/ferrowick.1)
actual=$(awk '$1 !~ /^d/ { print $NF }' <<< "$listing" | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "package contents differ:"$'\n'"$actual"
grep -q '^-rwxr-xr-x .* \./usr/bin/ferrowick$' <<< "$listing" || fail "binary not executable in the package"
echo ok
