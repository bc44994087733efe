// How this binary was built, as CMake configured it.
#pragma once

#include <string_view>

namespace ferrowick::cli {

struct BuildInfo {
  std::string_view type;      // CMake's build type, "" when none was chosen
  std::string_view compiler;  // CMake's compiler id ("GNU", "Clang", ...)
  std::string_view compiler_version;
  std::string_view flags{};  // the compile flags of the program's code
  bool lto = false;          // link-time optimisation
  bool hardening = false;    // stack protector, fortified calls, PIE, full RELRO
};

BuildInfo build_info();

}  // namespace ferrowick::cli
