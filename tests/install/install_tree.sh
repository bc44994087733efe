# Installs the build into a temporary DESTDIR, checks the installed tree, and
# runs the installed binary with redirected streams, as a script would. Needs
# only bash, cmake and gzip, so a build without the test suite runs it too.
set -euo pipefail
BUILD=${1:?usage: install_tree.sh BUILD_DIR VERSION [CMAKE]}
VERSION=${2:?no version}
CMAKE=${3:-cmake}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/opt/ferrowick-test
DESTDIR="$work/root" "$CMAKE" --install "$BUILD" --prefix "$prefix" > "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
root="$work/root$prefix"

# Nothing may land outside DESTDIR + prefix.
[ -z "$(find "$work/root" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "files outside the prefix"
expected=$(printf '%s\n' bin/ferrowick share/doc/ferrowick/README.md share/doc/ferrowick/changelog.gz \
  share/doc/ferrowick/copyright share/man/man1/ferrowick.1.gz)
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:"$'\n'"$actual"

[ -x "$root/bin/ferrowick" ] || fail "bin/ferrowick is not executable"
# The installed copies are the sources', byte for byte.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cmp -s "$root/share/doc/ferrowick/README.md" "$source_dir/README.md" || fail "README differs"
# The manual is the source's with the version of project() filled in.
sed "s/@PROJECT_VERSION@/$VERSION/g" "$source_dir/docs/ferrowick.1" |
  cmp -s - <(gzip -dc "$root/share/man/man1/ferrowick.1.gz") || fail "manual page differs from the source's"
grep -q "^\.TH FERROWICK 1 [^ ]* \"Ferrowick $VERSION\" " <(gzip -dc "$root/share/man/man1/ferrowick.1.gz") ||
  fail "the installed manual does not name version $VERSION"
# The copyright file carries the whole licence, the changelog's newest entry
# is this version: a CHANGELOG.md not brought up to date shows here.
copyright="$root/share/doc/ferrowick/copyright"
while IFS= read -r line; do
  [ -z "$line" ] || grep -qxF " $line" "$copyright" || fail "copyright lacks the licence line '$line'"
done < <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat licence"
newest=$(gzip -dc "$root/share/doc/ferrowick/changelog.gz" | head -n 1)
[ "$newest" = "ferrowick ($VERSION) unstable; urgency=medium" ] || fail "newest changelog entry: '$newest'"
# man finds the page under the installed tree's man path.
if command -v man > /dev/null; then
  MANWIDTH=80 man -M "$root/share/man" 1 ferrowick > "$work/man.out" 2> "$work/man.err" ||
    fail "man -M does not find the installed page: $(cat "$work/man.err")"
  grep -q "^NAME" "$work/man.out" || fail "man -M shows no NAME section"
fi

# The installed binary runs from its new place with both streams redirected:
# the whole benchmark, a result line, status 0, nothing on standard error.
status=0
(cd "$work" && "$root/bin/ferrowick" < /dev/null > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 0 ] || fail "installed binary exited with status $status"
[ ! -s "$work/err" ] || fail "installed binary wrote to standard error: $(head -c 400 "$work/err")"
last=$(tail -n 1 "$work/out" | tr -d '\r')
[[ "$last" =~ ^Result:\ [\ -][0-9.]+(E[+-][0-9]{2})?\ $ ]] || fail "no result line: '$last'"

# Uninstalling by the install's record removes exactly what it put there: a
# file of someone else's beside them stays.
touch "$root/share/man/man1/other.1.gz"
cp "$BUILD/install_manifest.txt" "$work/record"
DESTDIR="$work/root" sh "$source_dir/scripts/uninstall.sh" "$work/record" > /dev/null || fail "uninstall failed"
left=$(cd "$work/root" && find . -mindepth 1 ! -type d | sed 's|^\./||')
[ "$left" = "${prefix#/}/share/man/man1/other.1.gz" ] || fail "after uninstall:"$'\n'"$left"
[ ! -e "$root/share/doc/ferrowick" ] || fail "the documentation directory is left"
[ ! -e "$work/record" ] || fail "the record of the install is left"
echo ok
