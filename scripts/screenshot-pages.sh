#!/bin/bash
# The pictures of the HTML reports in docs/screenshots/: a series, a --jobs 2
# run and a comparison of the g++ and clang++ release builds measured here in
# turn, each page checked and photographed by the headless browser of the
# tests (tests/e2e/html/browser.py). The comparison is the README's picture.
#   scripts/screenshot-pages.sh [GCC_BINARY CLANG_BINARY]
# Without binaries, builds both release builds in build-shots-gcc/ and
# build-shots-clang/. JOBS (default 6) limits the build.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-6}
if [ $# -eq 2 ]; then
  gcc_binary=$(readlink -f "$1")
  clang_binary=$(readlink -f "$2")
else
  for compiler in gcc:g++ clang:clang++; do
    name=${compiler%%:*}
    cmake -S "$source_dir" -B "$source_dir/build-shots-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DFERROWICK_TESTS=OFF -DCMAKE_CXX_COMPILER="${compiler#*:}" > /dev/null
    cmake --build "$source_dir/build-shots-$name" -j "$jobs" --target ferrowick > /dev/null
  done
  gcc_binary=$source_dir/build-shots-gcc/ferrowick
  clang_binary=$source_dir/build-shots-clang/ferrowick
fi
browser=""
for candidate in "${CHROMIUM:-}" chromium-headless-shell chromium; do
  [ -n "$candidate" ] && command -v "$candidate" > /dev/null 2>&1 && browser=$(command -v "$candidate") && break
done
[ -n "$browser" ] || { echo "no headless Chromium (Debian's chromium-headless-shell)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/pages" "$work/shots"
"$gcc_binary" --runs 12 --processes 4 --label "g++ release" --export-html "$work/pages/series.html" \
  < /dev/null > /dev/null
"$gcc_binary" --jobs 2 --runs 6 --label "g++ release, two workers" --export-html "$work/pages/jobs.html" \
  < /dev/null > /dev/null
# Links named after the builds, so the page names them.
ln -s "$gcc_binary" "$work/g++"
ln -s "$clang_binary" "$work/clang++"
(cd "$work" && "$gcc_binary" compare --run --processes 6 --runs 12 --export-html pages/comparison.html \
  ./g++ ./clang++ < /dev/null > /dev/null)
python3 "$source_dir/tests/e2e/html/browser.py" "$browser" "$work/shots" "$work/pages"/*.html
mkdir -p "$source_dir/docs/screenshots"
for page in series jobs comparison; do
  cp "$work/shots/$page-desktop.png" "$source_dir/docs/screenshots/$page.png"
done
wc -c "$source_dir/docs/screenshots"/*.png
