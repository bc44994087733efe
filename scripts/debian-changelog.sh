#!/bin/sh
# Writes CHANGELOG.md as a Debian changelog on standard output. Each
# "## VERSION - YYYY-MM-DD" heading (or "YYYY-MM-DD HH:MM", UTC, where one
# day has two versions) opens an entry, a "- " item becomes
# "  * ", and an item's continuation lines ("  ...") stay under its text.
# Usage: debian-changelog.sh CHANGELOG.md PACKAGE "NAME <ADDRESS>"
set -eu
source=${1:?usage: debian-changelog.sh CHANGELOG.md PACKAGE MAINTAINER}
package=${2:?no package name}
maintainer=${3:?no maintainer}
date=""

close_entry() {
  if [ -n "$date" ]; then
    printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$date")"
  fi
}

while IFS= read -r line; do
  case $line in
    "## "*)
      if [ -n "$date" ]; then
        close_entry
        echo
      fi
      heading=${line#"## "}
      version=${heading%% - *}
      date=${heading#* - }
      [ "$version" != "$heading" ] || { echo "debian-changelog.sh: no date in '$line'" >&2; exit 1; }
      printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$version"
      ;;
    "- "*) [ -z "$date" ] || printf '  * %s\n' "${line#"- "}" ;;
    "  "*) [ -z "$date" ] || printf '    %s\n' "${line#"  "}" ;;
  esac
done < "$source"
[ -n "$date" ] || { echo "debian-changelog.sh: no '## VERSION - DATE' heading in $source" >&2; exit 1; }
close_entry
