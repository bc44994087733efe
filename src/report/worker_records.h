// What a worker of --jobs hands its parent: its runs, with the monotonic
// times the parent needs to find the interval all workers shared.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/value.h"
#include "report/records.h"

namespace ferrowick::cli {

// A run as the parent sees it: the workload by its digest only.
struct WorkerRun {
  bool warmup = false;
  Single classic;
  std::int64_t started = 0;  // monotonic nanoseconds
  std::int64_t nanoseconds = 0;
  std::string workload;  // 16 hexadecimal digits
  int round = 1;         // --jobs: the round of reference and workers it was made in, from 1
  bool stopped = false;  // the worker was stopped (Ctrl-Z) during it: left out of the figures
};

WorkerRun worker_run_of(const RunRecord& record);

// The worker's report for its parent: the JSON report of its runs (at least
// one timed), as the measuring mode writes it, each run with its start.
std::string worker_report_json(std::span<const RunRecord> records, int runs_requested, bool interrupted);

// The runs from a worker's standard output (its ready signal, a line end,
// first), read by the one reader of reports; or nullopt with `problem`
// saying why.
std::optional<std::vector<WorkerRun>> read_worker_report(std::string_view text, std::string& problem);

}  // namespace ferrowick::cli
