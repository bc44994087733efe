#include "cli/build_info.h"

namespace ferrowick::cli {

// CMakeLists.txt defines the three for this file alone.
BuildInfo build_info() { return {FERROWICK_BUILD_TYPE, FERROWICK_COMPILER_ID, FERROWICK_COMPILER_VERSION}; }

}  // namespace ferrowick::cli
