// What several workers running at once achieved together, against one alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferrowick::cli {

// One timed run of a worker on the monotonic clock, which all processes of
// the machine share.
struct RunSpan {
  std::int64_t start = 0;  // nanoseconds
  std::int64_t end = 0;
};

struct Throughput {
  std::int64_t interval_start = 0;  // when the last worker began its first timed run
  std::int64_t interval_end = 0;    // when the first worker ended its last timed run
  double runs = 0;                  // the runs inside the interval, each counted by the share of it there
  double runs_per_second = 0;
};

// The runs per second of all workers together over the interval in which
// every worker was running. A run that straddles an end of the interval
// counts by the part of its time inside. Nothing (nullopt) when a worker has
// no runs, or the workers' runs never overlapped.
std::optional<Throughput> overlap_throughput(std::span<const std::vector<RunSpan>> workers);

struct Scaling {
  double factor = 0;      // throughput of the workers over that of one alone
  double efficiency = 0;  // factor / workers: 1 when every worker ran as fast as one alone
};

Scaling scaling(double single_runs_per_second, double multi_runs_per_second, int workers);

// One worker's result for the same-work check.
struct WorkerDigests {
  int worker = 0;  // 1-based
  int cpu = 0;
  std::vector<std::string> digests;  // every run's workload digest, warm-ups included
};

// The first worker with a run whose digest is not `reference`, or nullopt
// when all did the same work as the reference.
std::optional<WorkerDigests> first_worker_with_other_work(std::span<const WorkerDigests> workers,
                                                          const std::string& reference);

}  // namespace ferrowick::cli
