// The report of --jobs: the single-core reference, each worker, and what
// they achieved together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "report/build_info.h"
#include "report/report_metadata.h"
#include "report/worker_records.h"
#include "stats/scaling.h"
#include "stats/scaling_interval.h"

namespace ferrowick::cli {

struct WorkerResult {
  int worker = 0;  // 1-based; 0 for the reference
  int cpu = 0;
  std::vector<WorkerRun> runs;  // warm-ups first, in the order run
  long max_resident_kib = 0;    // the process's peak resident memory; 0 when unknown
};

struct Placement {
  std::vector<int> allowed;  // the CPUs this process may run on
  std::vector<int> order;    // where workers go, first to last
  int cores = 0;             // physical cores the allowed CPUs span
  bool topology_known = false;
};

// The reference and the workers take turns: in each round the reference
// alone, then the N workers at once, each in fresh processes. `reference`
// and each worker hold their runs of every round, each run marked with its
// round.
struct JobsReport {
  WorkerResult reference;
  std::vector<WorkerResult> workers;
  int rounds = 1;                 // rounds whose workers ran
  std::int64_t series_start = 0;  // the parent's monotonic reading before the first round
  Placement placement;
  int warmup_runs = 0;
  int runs_requested = 0;
  bool interrupted = false;  // a stop request ended the workers early
  BuildInfo build;
  MachineState machine;
  std::optional<std::string> label;
};

// The scaling of the workers against the reference, from their timed runs
// (the geometric mean over the rounds); nullopt when no round has a
// throughput of both.
std::optional<Scaling> scaling_of(const WorkerResult& reference, const std::vector<WorkerResult>& workers);

// The same figures with their 95% interval, as the report gives them;
// nullopt when no round has a throughput of both.
std::optional<stats::ScalingInterval> scaling_interval_of(const JobsReport& report);

// "worker 2 on CPU 5 did other work than the single-core reference (digest
// ... instead of ...)", or nullopt when every run of every worker did the
// reference's work.
std::optional<std::string> other_work_message(const JobsReport& report);

std::string jobs_text_report(const JobsReport& report);
std::string jobs_json_report(const JobsReport& report);
// One row per timed run, the reference as worker 0.
std::string jobs_csv_report(const JobsReport& report);
// The workers' summaries as a table, and the scaling.
std::string jobs_markdown_report(const JobsReport& report);

// "0-3,8,10": the kernel's list form.
std::string cpu_list_text(const std::vector<int>& cpus);

}  // namespace ferrowick::cli
