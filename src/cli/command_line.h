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

// The measuring mode, a batch program beside the classic entry: it leaves the
// terminal alone, stops on request after the run in progress with the report
// of the runs done (status 130 or 143), reports a run-time error on standard
// error (status 255), and after the report ends with 255 when the runs did
// not all do the same work, or 1 when a report could not be written. Export
// files that cannot be written are refused (status 2) before any run.
// run_once stands in for the real run in tests; empty means the real one.
int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once = {});

// Writes to standard output; a failure ends the process: quietly, as by
// SIGPIPE, when the reader went away, else with one line and status 1.
void write_or_end(platform::Platform& platform, std::string_view bytes);

}  // namespace ferrowick::cli
