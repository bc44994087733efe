// The program's command line, above the program entry.
#pragma once

#include <span>
#include <string_view>

#include "platform/platform.h"

namespace ferrowick::cli {

// Acts on the arguments after the program name and ends the process through
// platform.exit_process: the classic program for none, the help or the
// version (status 0), a one-line error on standard error for a bad argument
// (status 2), or the measuring mode. Returns only where exit_process does.
int run_command_line(platform::Platform& platform, std::span<const std::string_view> arguments);

}  // namespace ferrowick::cli
