# scripts/change_scope.py on a small CMake project of its own: after each
# change to the base, it names exactly the translation units whose source,
# included files or compile command changed, and "ALL" when it cannot judge;
# with --any, whether the change can affect the files a pattern names.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowick-scope.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

repo=$work/repo
mkdir -p "$repo/scripts"
cp "$source_dir/scripts/change_scope.py" "$source_dir/scripts/preset-dir.py" "$repo/scripts/"
cd "$repo"
cat > CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES CXX)
set(NAME one)
configure_file(${CMAKE_SOURCE_DIR}/name.h.in ${CMAKE_BINARY_DIR}/generated/name.h @ONLY)
add_library(a STATIC a.cpp)
target_include_directories(a PRIVATE ${CMAKE_BINARY_DIR}/generated)
add_library(b STATIC b.cpp)
EOF
cat > CMakePresets.json <<'EOF'
{"version": 3, "configurePresets": [{"name": "ci", "generator": "Ninja", "binaryDir": "${sourceDir}/build",
  "cacheVariables": {"CMAKE_EXPORT_COMPILE_COMMANDS": "ON"}}]}
EOF
echo '#define NAME "@NAME@"' > name.h.in
printf '#include "name.h"\nconst char* a() { return NAME; }\n' > a.cpp
printf '#include "b.h"\nint b() { return B; }\n' > b.cpp
echo '#define B 1' > b.h
echo 'Checks: "-*"' > .clang-tidy
printf '# runs the checks\nrun-clang-tidy -quiet\n' > scripts/tidy.sh
echo build/ > .gitignore
git init -q . && git add -A && git -c user.name=t -c user.email=t@t commit -qm base
base=$(git rev-parse HEAD)

# scope CHANGE PRESET [ARGS]: the units chosen after CHANGE (a shell command)
# with SCOPE_PRESET=PRESET, as sorted file names, or ALL, or what ARGS (in
# place of "build BASE") print; the change is undone after.
scope() {
  eval "$1"
  cmake --preset ci > /dev/null && cmake --build build > /dev/null
  local out args=(build "$base")
  [ $# -gt 2 ] && args=("${@:3}")
  out=$(SCOPE_PRESET=$2 python3 scripts/change_scope.py "${args[@]}")
  git checkout -q -- . && git clean -qfd -e build
  if [ "$out" = ALL ]; then echo ALL; return; fi
  out=${out#^(}
  echo "${out%)\$}" | tr '|' '\n' | sed 's/\\//g; s|.*/||' | sort | tr '\n' ' ' | sed 's/ $//'
}

check() {  # check NAME EXPECTED CHANGE [PRESET [ARGS]]
  local got
  got=$(scope "$3" "${4-ci}" "${@:5}")
  if [ "$got" = "$2" ]; then
    printf 'ok    %-52s %s\n' "$1" "${got:-(none)}"
  else
    printf 'FAIL  %-52s got "%s", expected "%s"\n' "$1" "$got" "$2"
    failures=$((failures + 1))
  fi
}

check "nothing changed" "" ":"
check "a comment in the build" "" "echo '# a note' >> CMakeLists.txt"
check "a definition for one target" "b.cpp" "echo 'target_compile_definitions(b PRIVATE EXTRA=1)' >> CMakeLists.txt"
check "a header one unit includes" "b.cpp" "echo '#define C 2' >> b.h"
check "the template of a generated header" "a.cpp" "echo '#define MORE 1' >> name.h.in"
check "a value the generated header takes" "a.cpp" "sed -i 's/set(NAME one)/set(NAME two)/' CMakeLists.txt"
check "a new unit" "c.cpp" "echo 'int c() { return 3; }' > c.cpp; echo 'add_library(c STATIC c.cpp)' >> CMakeLists.txt"
check "the checks" "ALL" "echo 'WarningsAsErrors: \"*\"' >> .clang-tidy"
check "a comment in the runner" "" "sed -i 's/runs the checks/runs every check/' scripts/tidy.sh"
check "an option of the runner" "ALL" "sed -i 's/-quiet/-quiet -fix/' scripts/tidy.sh"
check "the selection script, which this test checks" "" "echo '# a note' >> scripts/change_scope.py"
check "the build changed and no preset is named" "ALL" "echo '# a note' >> CMakeLists.txt" ""
check "a base that does not configure with the preset" "ALL" "echo '# a note' >> CMakeLists.txt" "missing"

definition="echo 'target_compile_definitions(b PRIVATE EXTRA=1)' >> CMakeLists.txt"
check "any: b's command changed, asked about b" "changed" "$definition" ci --any "$base" '^b\.' build
check "any: b's command changed, asked about a" "" "$definition" ci --any "$base" '^a\.' build
check "any: a file it names" "changed" "echo '#define C 2' >> b.h" ci --any "$base" '^b\.h$'
check "any: the build changed, no build tree to judge by" "changed" "$definition" ci --any "$base" '^a\.'

[ "$failures" = 0 ] || { echo "FAIL: $failures cases" >&2; exit 1; }
