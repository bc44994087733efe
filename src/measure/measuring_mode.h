// The measuring mode of one process, or of several in turn.
#pragma once

#include "measure/measuring.h"
#include "measure/options.h"
#include "platform/platform.h"

namespace ferrowick::cli {

// The measuring mode, a batch program beside the classic entry: it leaves the
// terminal alone, stops on request after the run in progress with the report
// of the runs done (status 130 or 143), reports a run-time error on standard
// error (status 255), and after the report ends with 255 when the runs did
// not all do the same work, or 1 when a report could not be written. Export
// files that cannot be written are refused (status 2) before any run.
// run_once stands in for the real run in tests; empty means the real one.
int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once = {});

}  // namespace ferrowick::cli
