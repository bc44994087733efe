// The program's command line, above the program entry.
#pragma once

#include <span>
#include <string_view>

#include "cli/measuring.h"
#include "platform/platform.h"

namespace ferrowick::cli {

// Acts on the arguments after the program name and ends the process through
// platform.exit_process: the classic program for none, the help or the
// version (status 0), a one-line error on standard error for a bad argument
// (status 2), or the measuring mode. Returns only where exit_process does.
int run_command_line(platform::Platform& platform, std::span<const std::string_view> arguments);

// The measuring mode on the program entry: start-up and the end sequence as
// in the classic run, so a run-time error in any run ends with its report and
// status 255. Runs whose work differs end it with the report and status 255
// too. run_once stands in for the real run in tests; empty means the real one.
int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once = {});

}  // namespace ferrowick::cli
