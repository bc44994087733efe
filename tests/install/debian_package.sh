# Builds the Debian package from a build tree and checks its control fields,
# that it holds exactly the installed tree under /usr, and that lintian finds
# no error and no warning in it (with "fortified": no hardening finding either).
set -euo pipefail
BUILD=${1:?usage: debian_package.sh BUILD_DIR VERSION [CPACK] [fortified]}
VERSION=${2:?no version}
CPACK=${3:-cpack}
FORTIFIED=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && "$CPACK" -G DEB -B "$work" --config "$BUILD/CPackConfig.cmake") > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = ferrowick ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "version $(dpkg-deb -f "$deb" Version), built $VERSION"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
# The shared libraries the binary needs are declared.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6' <<< "$depends" || fail "Depends lacks libc6: $depends"

listing=$(dpkg-deb -c "$deb")
expected=$(printf '%s\n' ./usr/bin/ferrowick ./usr/share/doc/ferrowick/README.md ./usr/share/doc/ferrowick/changelog.gz \
  ./usr/share/doc/ferrowick/copyright ./usr/share/man/man1/ferrowick.1.gz)
actual=$(awk '$1 !~ /^d/ { print $NF }' <<< "$listing" | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "package contents differ:"$'\n'"$actual"
grep -q '^-rwxr-xr-x .* \./usr/bin/ferrowick$' <<< "$listing" || fail "binary not executable in the package"

# Every finding is shown; errors and warnings fail, and so does any hardening
# finding where the build is meant to have it all.
findings=$(lintian --pedantic --info --display-level '>=pedantic' --fail-on none "$deb" 2>&1) ||
  fail "lintian did not run: $findings"
findings=$(grep -v '^running with root' <<< "$findings" || true)
[ -z "$findings" ] || printf 'lintian:\n%s\n' "$findings"
! grep -q '^[EW]: ' <<< "$findings" || fail "lintian reports errors or warnings"
# Lintian's "no fortify functions" only says that no call in the binary went
# to a checked variant: with every buffer size proven at compile time (the
# program's calls have constant sizes or unknown buffers), none does, though
# the build is fortified. Every other hardening finding fails.
if [ "$FORTIFIED" = fortified ]; then
  ! grep ': hardening-' <<< "$findings" | grep -qv ': hardening-no-fortify-functions ' ||
    fail "lintian finds hardening missing"
fi
echo ok
