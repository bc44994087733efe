#include "report/build_info.h"

#include "build_flags.h"

namespace ferrowick::cli {

// CMakeLists.txt defines the three for this file alone and generates the header.
BuildInfo build_info() {
  return {FERROWICK_BUILD_TYPE,
          FERROWICK_COMPILER_ID,
          FERROWICK_COMPILER_VERSION,
          generated::compile_flags,
          generated::link_time_optimisation,
          generated::hardening};
}

}  // namespace ferrowick::cli
