// Where every mode's report goes.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace ferrowick::cli {

// Writes to standard output; a failure ends the process: quietly, as by
// SIGPIPE, when the reader went away, else with one line and status 1.
void write_or_end(platform::Platform& platform, std::string_view bytes);

}  // namespace ferrowick::cli
