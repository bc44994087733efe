// How this binary was built, as CMake configured it.
#pragma once

#include <string_view>

namespace ferrowick::cli {

struct BuildInfo {
  std::string_view type;      // CMake's build type, "" when none was chosen
  std::string_view compiler;  // CMake's compiler id ("GNU", "Clang", ...)
  std::string_view compiler_version;
};

BuildInfo build_info();

}  // namespace ferrowick::cli
