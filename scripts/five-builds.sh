# The builds a user or packager may make, by name: the cmake arguments of
# each (sourced by test-rules.sh and perf/whole-process-ratio.sh). O0 folds
# nothing and is where the rule table comes from; the five others are the
# ones checked and timed.
# shellcheck disable=SC2034
declare -A builds=(
  [default]="-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo"
  [release]="-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release"
  [gcc-lto]="-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON"
  [clang-release]="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release"
  [clang-thinlto]="-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-flto=thin -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_AR=$(command -v llvm-ar) -DCMAKE_RANLIB=$(command -v llvm-ranlib)"
  [O0]="-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0"
)
five_builds=(default release gcc-lto clang-release clang-thinlto)
