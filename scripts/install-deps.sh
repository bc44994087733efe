#!/bin/sh
# Installs what the build and the tests need, from Debian's packages, when a
# fresh machine lacks it. Does nothing when everything is present.
set -e
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# clang-format and clang-tidy: layout and static checks; man-db and groff-base:
# the manual page check; dpkg-dev: the Debian package's dependency list.
for pkg in cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
           libbenchmark-dev libgmp-dev tmux clang-format clang-tidy man-db groff-base dpkg-dev; do
  have "$pkg" || need="$need $pkg"
done
[ -z "$need" ] && exit 0
echo "installing:$need"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
