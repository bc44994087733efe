// The program entry: start-up, the driver, and the one end sequence that
// every way of ending passes through.
#pragma once

#include "platform/platform.h"

namespace ferrowick {

// Runs the whole program on the given platform and ends the process through
// platform.exit_process. Returns only when exit_process returns (never on
// Linux); the value is then the exit status.
int program_entry(platform::Platform& platform);

}  // namespace ferrowick
