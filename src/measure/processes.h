// Runs spread over several fresh processes of this program: how the runs are
// shared out, what each child is asked, how its report is read back, and the
// spread between the processes beside the spread within them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "measure/measuring.h"
#include "measure/options.h"
#include "platform/platform.h"

namespace ferrowick::cli {

// The timed runs of each of `processes` processes: as equal as can be, the
// first ones one more when they do not divide. processes is 1 to runs.
std::vector<int> runs_per_process(int runs, int processes);

// The arguments a child gets: its share of the runs, the warm-up runs, and
// its report as JSON on standard output (one process of its own).
std::vector<std::string> child_arguments(const MeasureOptions& options, int runs);

// The series done by one child process after another, merged in the order
// run, or how it failed. A child that fails or is killed ends the series:
// the others are ended too.
// A stop request (see Platform::catch_stop_requests) while a child runs is
// passed to it: it stops after its run in progress and reports the runs it
// finished; no other child starts.
struct ProcessSeries {
  std::vector<RunRecord> records;
  platform::StopRequest stopped = platform::StopRequest::None;
  std::string failure;       // "process 2 of 3 killed by signal 9 (Killed)"; empty on success
  bool not_started = false;  // the failure: the system refused a process
  // The parent's monotonic reading before the first child: the children's
  // runs are on the same clock.
  std::int64_t started = 0;
};
ProcessSeries run_in_processes(platform::Platform& platform, const MeasureOptions& options);

}  // namespace ferrowick::cli
