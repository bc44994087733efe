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
};

WorkerRun worker_run_of(const RunRecord& record);

// One JSON object on one line: {"worker_runs":[{"warmup":..,"classic_bits":..,
// "started":..,"nanoseconds":..,"workload":".."},...]}.
std::string worker_records_json(std::span<const RunRecord> records);

// The runs from a worker's standard output (leading blank lines, the
// worker's ready signal, allowed), or nullopt with `problem` saying why.
std::optional<std::vector<WorkerRun>> parse_worker_records(std::string_view text, std::string& problem);

}  // namespace ferrowick::cli
