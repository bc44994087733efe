#!/bin/sh
# Installs, from Debian's packages, what a fresh machine lacks for the named
# sets (default: build test). Does nothing when everything is present. Uses
# apt-get as root, or through sudo otherwise. Without apt-get (another
# distribution) it looks for the programs and headers the packages provide,
# names what is missing and fails, or goes on when nothing is.
#   build    what building and running the program needs
#   package  what building and checking the Debian package needs, on top
#   test     what the tests, benchmarks and source tools need (all of the above)
#   ports    cross compilers, qemu-user and the target libraries for
#            scripts/test-ports.sh (adds Debian's arm64 and i386 architectures)
set -e
# The program itself: a compiler, CMake and Ninja, the terminfo library
# (libtinfo) that tells it what the terminal can do, and the JSON library
# (header-only) the measuring mode's report is written with.
build="cmake ninja-build g++ libtinfo-dev nlohmann-json3-dev"
# dpkg-dev: the Debian package's dependency list; lintian: its check.
package="dpkg-dev lintian"
# clang-format and clang-tidy: layout and static checks; man-db and groff-base:
# the manual page check; python3: the JSON report read by a real parser;
# python3-jsonschema: the JSON report checked against its schema;
# valgrind, lld and llvm: the rule check counts what runs under callgrind in
# g++ and clang++ builds, thin LTO among them; python3-html5lib: the HTML
# reports parsed by a strict parser; chromium-headless-shell: the HTML reports
# drawn by a real browser (about 95 MB to download, 290 MB installed with
# chromium-common).
test="clang libgtest-dev libbenchmark-dev libgmp-dev tmux clang-format clang-tidy man-db groff-base
  python3 python3-jsonschema python3-html5lib chromium-headless-shell valgrind lld llvm"
# Other processors: Debian's cross compilers (clang uses their libraries
# too), qemu-user to run what they build, and the test libraries of the
# targets whose unit tests run, and the terminal database's library (Debian
# has them for arm64 and i386).
ports="clang g++-aarch64-linux-gnu g++-i686-linux-gnu g++-riscv64-linux-gnu g++-s390x-linux-gnu qemu-user"
ports_libraries="libgtest-dev:arm64 libgmp-dev:arm64 libncurses-dev:arm64 libgtest-dev:i386 libgmp-dev:i386 libncurses-dev:i386"
# The clang runtime for the fuzzers and sanitizers, matching the installed clang.
clang_runtime() {
  major=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}

[ $# -gt 0 ] || set -- build test
wanted=""
for set_name in "$@"; do
  case $set_name in
    build) wanted="$wanted $build" ;;
    package) wanted="$wanted $build $package" ;;
    test) wanted="$wanted $build $package $test" ;;
    ports) wanted="$wanted $build $ports $ports_libraries" ;;
    *) echo "install-deps.sh: unknown set '$set_name'" >&2; exit 2 ;;
  esac
done

# What a package provides that shows it is there, on a system without Debian's
# package tools: a program on PATH, or a header the compiler finds.
provides() {
  case $1 in
    ninja-build) echo "program ninja" ;;
    libtinfo-dev) echo "header term.h" ;;
    dpkg-dev) echo "program dpkg-shlibdeps" ;;
    clang) echo "program clang++" ;;
    libgtest-dev) echo "header gtest/gtest.h" ;;
    libbenchmark-dev) echo "header benchmark/benchmark.h" ;;
    libgmp-dev) echo "header gmpxx.h" ;;
    man-db) echo "program man" ;;
    groff-base) echo "program groff" ;;
    lld) echo "program ld.lld" ;;
    llvm) echo "program llvm-ar" ;;
    qemu-user) echo "program qemu-aarch64" ;;
    g++-*-linux-gnu) echo "program ${1#g++-}-g++" ;;
    *:*) echo "unknown" ;;  # a library of another architecture
    *) echo "program $1" ;;
  esac
}
found() {
  set -- $(provides "$1")
  case $1 in
    program) command -v "$2" > /dev/null 2>&1 ;;
    header) printf '#include <%s>\n' "$2" | "${CXX:-c++}" -E -x c++ - > /dev/null 2>&1 ;;
    *) return 0 ;;
  esac
}
if ! command -v apt-get > /dev/null 2>&1 || ! command -v dpkg-query > /dev/null 2>&1; then
  missing=""
  # shellcheck disable=SC2086
  for pkg in $wanted; do found "$pkg" || missing="$missing $pkg"; done
  if [ -n "$missing" ]; then
    echo "install-deps.sh: no apt-get here; install what these Debian packages provide:$missing" >&2
    exit 1
  fi
  exit 0
fi

have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
install_missing() {
  need=""
  for pkg in "$@"; do have "$pkg" || need="$need $pkg"; done
  [ -z "$need" ] && return 0
  echo "installing:$need"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
}
case " $* " in
  *" ports "*)
    for arch in arm64 i386; do
      dpkg --print-foreign-architectures | grep -qx "$arch" || $SUDO dpkg --add-architecture "$arch"
    done ;;
esac
# shellcheck disable=SC2086
install_missing $wanted
case " $* " in
  *" test "*) rt=$(clang_runtime) && [ -n "$rt" ] && install_missing "$rt" ;;
esac
exit 0
