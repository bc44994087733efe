// The compare subcommand's command line.
#pragma once

#include <span>
#include <string_view>

#include "measure/compare.h"
#include "platform/platform.h"

namespace ferrowick::cli {

// The arguments after "compare", read by the one option parser; a bad one
// is one line on standard error and status 2, --help the usage. Otherwise
// the comparison (see compare()). Ends the process through
// platform.exit_process.
int run_compare(platform::Platform& platform, std::span<const std::string_view> arguments,
                const RunProgram& run_program = {});

}  // namespace ferrowick::cli
