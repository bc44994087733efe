// `ferrowick compare`: saved results, or programs measured here in turn,
// compared against the first.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ferrowick::cli {

// What became of one program run: its standard output, and how it ended.
struct ProgramOutcome {
  bool started = true;  // false: it could not be run at all (`reason` says why)
  int exit_status = 0;  // when it exited
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string output;   // everything it wrote on standard output
  std::string errors;   // and on standard error
  std::string reason;
};

// Runs the program at `path` with the arguments (no shell) and waits for it.
using RunProgram =
    std::function<ProgramOutcome(const std::string& path, const std::vector<std::string>& arguments)>;

// The arguments after "compare". Writes the comparison on standard output,
// or one line on standard error (status 2 for a bad argument or a result
// that cannot be compared, 255 when a measured program fails), and ends the
// process through platform.exit_process. run_program runs the programs of
// --run; empty means the platform's own way.
int run_compare(platform::Platform& platform, std::span<const std::string_view> arguments,
                const RunProgram& run_program = {});

}  // namespace ferrowick::cli
