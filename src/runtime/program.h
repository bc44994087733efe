// The program entry: start-up, the driver, and the one end sequence that
// every way of ending passes through.
#pragma once

#include <functional>

#include "bench/driver.h"
#include "platform/platform.h"

namespace ferrowick {

// Runs the whole program on the given platform and ends the process through
// platform.exit_process. Returns only when exit_process returns (never on
// Linux); the value is then the exit status.
int program_entry(platform::Platform& platform);

// What runs once start-up is done; the program's is run_benchmark.
using ProgramBody = std::function<void(BenchmarkDevices&, BenchmarkVariables&)>;

// The same entry with body in place of run_benchmark, so that tests can end
// the run at a chosen point: a raised error, a processor divide fault, the
// end of redirected input, or a normal return.
int program_entry(platform::Platform& platform, const ProgramBody& body);

}  // namespace ferrowick
