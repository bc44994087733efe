/*
 * Combines the timed runs of concurrent workers into one rate and sets that rate against a lone
 * worker's. The overlap is settled in a first pass over the workers and the runs are weighed in a
 * second, because a run's share is unknown until the last worker has narrowed the interval. The
 * digest search is independent of both.
 */
#include "stats/scaling.h"

#include <algorithm>

namespace ferrowick::cli {

std::optional<Throughput> overlap_throughput(std::span<const std::vector<RunSpan>> workers) {
  if (workers.empty()) return std::nullopt;
  Throughput result;
  bool first = true;
  for (const std::vector<RunSpan>& runs : workers) {
    if (runs.empty()) return std::nullopt;
    // Takes the first and last runs as the worker's extent, so the runs must be in time order.
    const std::int64_t start = runs.front().start;
    const std::int64_t end = runs.back().end;
    result.interval_start = first ? start : std::max(result.interval_start, start);
    result.interval_end = first ? end : std::min(result.interval_end, end);
    first = false;
  }
  if (result.interval_end <= result.interval_start) return std::nullopt;
  for (const std::vector<RunSpan>& runs : workers) {
    for (const RunSpan& run : runs) {
      // A run without length would divide by zero below.
      if (run.end <= run.start) continue;
      const std::int64_t inside =
          std::min(run.end, result.interval_end) - std::max(run.start, result.interval_start);
      // With an interval from 100 to 200, a run from 50 to 150 adds 50 / 100 = 0.5; one wholly
      // outside gives zero or less and is skipped.
      if (inside > 0) result.runs += static_cast<double>(inside) / static_cast<double>(run.end - run.start);
    }
  }
  const double seconds = static_cast<double>(result.interval_end - result.interval_start) / 1e9;
  result.runs_per_second = result.runs / seconds;
  return result;
}

Scaling scaling(double single_runs_per_second, double multi_runs_per_second, int workers) {
  Scaling result;
  if (single_runs_per_second <= 0 || workers <= 0) return result;
  result.factor = multi_runs_per_second / single_runs_per_second;
  result.efficiency = result.factor / workers;
  return result;
}

std::optional<WorkerDigests> first_worker_with_other_work(std::span<const WorkerDigests> workers,
                                                          const std::string& reference) {
  for (const WorkerDigests& worker : workers) {
    if (std::any_of(worker.digests.begin(), worker.digests.end(),
                    [&](const std::string& digest) { return digest != reference; }))
      return worker;
  }
  return std::nullopt;
}

}  // namespace ferrowick::cli
