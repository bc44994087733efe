// --jobs N: in each of several rounds a single-core reference series, then N
// workers at once, each its own process pinned to its own CPU.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "measure/options.h"
#include "platform/platform.h"
#include "report/jobs_report.h"

namespace ferrowick::cli {

// The rounds --jobs takes turns in, and the runs each worker does in each:
// the runs shared out as equally as they go (the first rounds one more), one
// round per two runs, at most max_jobs_rounds. Each round pairs the reference
// with the workers close in time, so a slow phase of the machine moves both;
// two runs a round at least keep the workers' start apart small against the
// time they run together; ten rounds bring the t quantile of the interval to
// 2.26 (12.7 with two), and more would only repeat the warm-ups.
inline constexpr int max_jobs_rounds = 10;
std::vector<int> jobs_round_runs(int runs);

// Where the workers go, or why not (one line for status 2).
struct JobsPlan {
  Placement placement;
  int workers = 0;
  std::string refusal;  // empty when the plan stands
};

// `jobs` is a count or all_jobs.
JobsPlan plan_jobs(int jobs, const platform::CpuTopology& topology, const std::vector<int>& allowed);

// How a worker process ended.
struct WorkerEnd {
  std::string output;            // its standard output, whole
  std::string errors;            // its standard error, whole
  int status = 0;                // exit status when it exited
  int signal = 0;                // the signal that ended it, 0 when it exited
  std::string signal_name;       // "Killed", "Segmentation fault", ...
  bool ended_by_parent = false;  // killed because another worker failed
  long max_resident_kib = 0;     // peak resident memory; 0 when unknown
};

// The worker processes of one series, as run_worker_series needs them. The
// real one starts this program again; tests script it.
class WorkerProcesses {
 public:
  virtual ~WorkerProcesses() = default;
  // Starts one worker with these arguments pinned to `cpu`; nullopt when
  // started, else why the system refused the process or the pin.
  virtual std::optional<std::string> start(int cpu, std::span<const std::string> arguments) = 0;
  // Waits until every started worker has said it is ready, or one has ended.
  // True when all are ready.
  virtual bool wait_ready() = 0;
  // Releases every worker at once.
  virtual void release() = 0;
  // Waits for every worker to end, in the order started. As soon as one ends
  // by a signal or with a status other than 0, the others are ended.
  virtual std::vector<WorkerEnd> finish() = 0;

 protected:
  WorkerProcesses() = default;
  WorkerProcesses(const WorkerProcesses&) = default;
  WorkerProcesses& operator=(const WorkerProcesses&) = default;
};

// Why a series has no results: one line, and the exit status it ends with
// (2 when the system refused a process or a pin, 255 when a worker failed).
struct SeriesFailure {
  int status = 0;
  std::string message;
};

// One series: a worker per CPU in `cpus`, numbered `first_number` on, each
// doing the options' warm-ups and runs.
std::variant<std::vector<WorkerResult>, SeriesFailure> run_worker_series(WorkerProcesses& processes,
                                                                         std::span<const int> cpus,
                                                                         int first_number,
                                                                         const MeasureOptions& options);

// Worker processes that run `program` (this program's own executable when
// empty) again.
std::unique_ptr<WorkerProcesses> worker_processes(platform::Platform& platform, std::string program = {});

// The reference, the series of workers and the report; the exit status:
// 0, 2 for a refusal, 255 for a failed worker or other work.
int run_jobs(platform::Platform& platform, const MeasureOptions& options);

// Same, with the worker processes given (tests).
int run_jobs(platform::Platform& platform, const MeasureOptions& options,
             const std::function<std::unique_ptr<WorkerProcesses>()>& make_processes);

}  // namespace ferrowick::cli
