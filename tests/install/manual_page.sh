# The manual page (as configured, with the version filled in) renders without
# a warning from the formatter or from man, names the version built, holds
# the sections a user looks for, and fits an 80-column terminal.
set -euo pipefail
PAGE=${1:?usage: manual_page.sh path/to/ferrowick.1 [VERSION]}
VERSION=${2:-}
fail() { echo "FAIL: $*" >&2; exit 1; }

# The title line names the version being built.
if [ -n "$VERSION" ]; then
  grep -q "^\.TH FERROWICK 1 [^ ]* \"Ferrowick $VERSION\" " "$PAGE" || fail "the .TH line does not name version $VERSION"
fi

# Every warning class on, output discarded: anything said is a fault.
warnings=$(groff -ww -z -t -man "$PAGE" 2>&1)
[ -z "$warnings" ] || fail "groff warnings:"$'\n'"$warnings"
if command -v man > /dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$PAGE" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man warnings:"$'\n'"$warnings"
fi

# The page as a reader sees it, without bold or underline.
text=$(groff -t -man -Tascii -rLL=80n -P-cbou "$PAGE")
for section in NAME SYNOPSIS DESCRIPTION SIGNALS "EXIT STATUS" ENVIRONMENT FILES NOTES DIAGNOSTICS BUGS EXAMPLES \
  AUTHORS COPYRIGHT "SEE ALSO"; do
  grep -q "^$section\$" <<< "$text" || fail "no section $section"
done
# The licence is named where the copyright is.
sed -n '/^COPYRIGHT$/,/^[A-Z]/p' <<< "$text" | grep -qw LICENSE || fail "COPYRIGHT does not name the LICENSE file"
# No rendered line runs past the 80 columns it was laid out for.
long=$(awk 'length($0) > 80' <<< "$text")
[ -z "$long" ] || fail "lines longer than 80 columns:"$'\n'"$long"
echo ok
