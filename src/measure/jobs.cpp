/*
 * Measures how the work runs on several CPUs at once against one CPU alone. run_jobs plans the
 * placement, then alternates a one-worker reference series and a series of workers, round after
 * round, and gathers their runs into one report. Each series gets fresh processes and goes through
 * a fixed order: start them, wait until they are ready, release them together, collect their ends,
 * read their records. A refusal or failure travels back as a status and one line of text; a stop
 * request keeps the complete rounds and shapes the final status.
 */
#include "measure/jobs.h"

#include <algorithm>

#include "measure/cpu_order.h"
#include "measure/exit_status.h"
#include "measure/processes.h"
#include "measure/report_writer.h"
#include "report/build_info.h"

namespace ferrowick::cli {
namespace {

// Number 0 is kept for the reference, so workers of the parallel series count from 1.
std::string worker_name(int number, int cpu) {
  return (number == 0 ? std::string("the single-core reference") : "worker " + std::to_string(number)) +
         " on CPU " + std::to_string(cpu);
}

// The run count is this round's share, not the whole request, because run_jobs passes a copy of
// the options with `runs` replaced.
std::vector<std::string> worker_arguments(const MeasureOptions& options) {
  std::vector<std::string> arguments = {"--jobs-worker", "--runs", std::to_string(options.runs)};
  if (options.warmup_runs > 0) {
    arguments.emplace_back("--warmup");
    arguments.push_back(std::to_string(options.warmup_runs));
  }
  return arguments;
}

// The worker's own last line on standard error, if it wrote one.
std::string last_line(const std::string& text) {
  // Line ends at the tail go first, or "a\nb\n" would give an empty last line instead of "b".
  std::string_view rest(text);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  const auto newline = rest.rfind('\n');
  return std::string(newline == std::string_view::npos ? rest : rest.substr(newline + 1));
}

}  // namespace

// 7 runs make 3 rounds and 50 make 10, the cap; the lower bound of 1 keeps a single run, where
// runs / 2 is 0, from making no round.
std::vector<int> jobs_round_runs(int runs) {
  return runs_per_process(runs, std::clamp(runs / 2, 1, max_jobs_rounds));
}

// Settles the CPUs before any process starts. A plan with a refusal has 0 workers and must not be
// run; otherwise `workers` is at most the length of placement.order, which workers_series relies
// on when it takes the first CPUs of it.
JobsPlan plan_jobs(int jobs, const platform::CpuTopology& topology, const std::vector<int>& allowed) {
  JobsPlan plan;
  plan.placement.allowed = allowed;
  std::sort(plan.placement.allowed.begin(), plan.placement.allowed.end());
  plan.placement.order = worker_cpu_order(topology, plan.placement.allowed);
  plan.placement.cores = allowed_core_count(topology, plan.placement.allowed);
  plan.placement.topology_known = !topology.threads.empty();
  const int usable = static_cast<int>(plan.placement.order.size());
  // Also the case when each allowed CPU is offline, since the order leaves those out.
  if (usable == 0) {
    plan.refusal = "--jobs: the system does not say which CPUs this process may run on";
    return plan;
  }
  plan.workers = jobs == all_jobs ? usable : jobs;
  if (plan.workers > usable) {
    // The order goes core by core, such as 0, 1, 4, 5 or 0, 2, 1, 3, so a sorted copy is made for
    // the message and the placement stays as it is.
    std::vector<int> usable_cpus = plan.placement.order;
    std::sort(usable_cpus.begin(), usable_cpus.end());
    plan.refusal = "--jobs " + std::to_string(jobs) + ": more workers than the " + std::to_string(usable) +
                   (usable == 1 ? " CPU" : " CPUs") + " this process may run on (" +
                   cpu_list_text(usable_cpus) + "); at most --jobs " + std::to_string(usable);
    plan.workers = 0;
  }
  return plan;
}

// Results come back in the order of `cpus`, one for each, or not at all: a single bad worker turns
// the series into a failure. The checks run from the most telling cause to the least, so the
// message names the worker that went wrong rather than those ended because of it.
std::variant<std::vector<WorkerResult>, SeriesFailure> run_worker_series(WorkerProcesses& processes,
                                                                         std::span<const int> cpus,
                                                                         int first_number,
                                                                         const MeasureOptions& options) {
  const std::vector<std::string> arguments = worker_arguments(options);
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    if (const auto refused = processes.start(cpus[i], arguments)) {
      // Not finished: the workers already started wait for a release that
      // never comes, and end with the processes.
      return SeriesFailure{
          usage_status,
          "cannot start " + worker_name(first_number + static_cast<int>(i), cpus[i]) + ": " + *refused};
    }
  }
  // finish is called even when a worker was not ready, because the ends it collects are what tells
  // which one failed and how.
  if (processes.wait_ready()) processes.release();
  const std::vector<WorkerEnd> ends = processes.finish();

  std::vector<WorkerResult> results;
  // The loops below index `ends` by the position in `cpus`, so a shorter list must stop here.
  if (ends.size() < cpus.size()) return SeriesFailure{failure_status, "a worker was not waited for"};
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    const int number = first_number + static_cast<int>(i);
    const std::string name = worker_name(number, cpus[i]);
    const WorkerEnd& end = ends[i];
    // A worker ended on account of another is not the cause; the search goes on to the one that
    // is.
    if (end.ended_by_parent) continue;
    if (end.signal != 0) {
      return SeriesFailure{failure_status, name + " was ended by signal " + std::to_string(end.signal) +
                                               (end.signal_name.empty() ? "" : " (" + end.signal_name + ")")};
    }
    if (end.status != 0) {
      // A run-time error's report is on standard output, as in the classic run.
      std::string said = last_line(end.errors);
      if (said.empty()) said = last_line(end.output);
      return SeriesFailure{failure_status, name + " ended with status " + std::to_string(end.status) +
                                               (said.empty() ? "" : ": " + said)};
    }
  }
  // Here no worker failed by signal or status. If some were still ended by the parent, the one
  // that was not must have left early with status 0, and it is the one to report.
  const bool others_ended =
      std::any_of(ends.begin(), ends.end(), [](const WorkerEnd& end) { return end.ended_by_parent; });
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    if (others_ended && !ends[i].ended_by_parent)
      return SeriesFailure{failure_status, worker_name(first_number + static_cast<int>(i), cpus[i]) +
                                               " ended before the others without its records"};
  }
  // A status of 0 does not prove the records are whole, so each output still has to parse.
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    std::string problem;
    auto runs = read_worker_report(ends[i].output, problem);
    if (!runs)
      return SeriesFailure{failure_status, worker_name(first_number + static_cast<int>(i), cpus[i]) +
                                               " handed back " + problem};
    results.push_back(WorkerResult{first_number + static_cast<int>(i), cpus[i], std::move(*runs),
                                   ends[i].max_resident_kib});
  }
  return results;
}

namespace {

// Ctrl-C, SIGTERM or SIGHUP: the workers stop after their run in progress
// and the report has what they did; with nothing to compare, no report.
int stopped_status(platform::Platform& platform) { return platform::status_after(platform.stop_request()); }

int fail(platform::Platform& platform, const SeriesFailure& failure) {
  platform.write_error_output("ferrowick: " + failure.message + "\n");
  return failure.status;
}

// False for a worker stopped while still in its warm-ups, which has records but nothing to
// compare.
bool has_timed_run(const WorkerResult& worker) {
  return std::any_of(worker.runs.begin(), worker.runs.end(),
                     [](const WorkerRun& run) { return !run.warmup; });
}

// One series of `count` workers from the first CPU of the plan on; the
// workers' results, or the status it ends with. `first` is the first
// series of all.
std::variant<std::vector<WorkerResult>, int> workers_series(
    platform::Platform& platform, const MeasureOptions& options, const JobsPlan& plan, std::size_t count,
    int first_number, bool first, const std::function<std::unique_ptr<WorkerProcesses>()>& make_processes) {
  const std::unique_ptr<WorkerProcesses> processes = make_processes();
  auto series =
      run_worker_series(*processes, std::span(plan.placement.order).first(count), first_number, options);
  // Read after the series, so a stop that came while the workers ran is seen. It decides how a
  // failure below is taken: as an error to report, or as a round cut short, passed on as an empty
  // list.
  const bool stopped = platform.stop_request() != platform::StopRequest::None;
  // Stopped during the first reference: nothing to compare workers with;
  // in a later series the rounds before it still stand, without this one
  // when a worker of it has no records.
  if (stopped && first) return stopped_status(platform);
  if (const auto* failure = std::get_if<SeriesFailure>(&series)) {
    if (!stopped) return fail(platform, *failure);
    return std::vector<WorkerResult>{};
  }
  return std::move(std::get<std::vector<WorkerResult>>(series));
}

// A series' results added to what the earlier rounds gave, marked `round`.
void add_round(WorkerResult& to, WorkerResult&& from, int round) {
  // Runs are appended, so the calls must come in round order. The peak memory is the highest of
  // the rounds, as each round has new processes: 300 KiB, then 280, stays 300.
  for (WorkerRun& run : from.runs) {
    run.round = round;
    to.runs.push_back(std::move(run));
  }
  to.worker = from.worker;
  to.cpu = from.cpu;
  to.max_resident_kib = std::max(to.max_resident_kib, from.max_resident_kib);
}

}  // namespace

// Export targets and the plan are checked before anything is measured, so a bad argument costs no
// measuring time. Stop requests are caught before the first worker starts.
int run_jobs(platform::Platform& platform, const MeasureOptions& options,
             const std::function<std::unique_ptr<WorkerProcesses>()>& make_processes) {
  const ReportTargets targets = report_targets(options);
  check_exports(platform, targets);
  const JobsPlan plan = plan_jobs(options.jobs, platform.cpu_topology(), platform.allowed_cpus());
  if (!plan.refusal.empty()) return fail(platform, {usage_status, plan.refusal});
  JobsReport report;
  report.placement = plan.placement;
  report.warmup_runs = options.warmup_runs;
  report.runs_requested = options.runs;
  platform.catch_stop_requests();
  report.machine = {platform.system_facts(), {}, platform.utc_time()};

  const std::vector<int> shares = jobs_round_runs(options.runs);
  report.workers.resize(static_cast<std::size_t>(plan.workers));
  report.rounds = 0;
  report.series_start = platform.monotonic_nanoseconds();
  const auto stopped = [&platform] { return platform.stop_request() != platform::StopRequest::None; };
  for (std::size_t i = 0; i < shares.size() && !stopped(); ++i) {
    const int round = static_cast<int>(i) + 1;
    // Only the run count changes; the warm-ups are repeated in full in each round, because its
    // processes are new.
    MeasureOptions share = options;
    share.runs = shares[i];
    auto reference = workers_series(platform, share, plan, 1, 0, i == 0, make_processes);
    if (const int* status = std::get_if<int>(&reference)) return *status;
    auto& alone = std::get<std::vector<WorkerResult>>(reference);
    // Empty only after a stop that left the reference without usable records.
    if (!alone.empty()) add_round(report.reference, std::move(alone.front()), round);
    // The reference runs just added stay in the report though this round gets no workers; `rounds`
    // is not raised for it.
    if (stopped()) break;
    auto together = workers_series(platform, share, plan, static_cast<std::size_t>(plan.workers), 1, false,
                                   make_processes);
    if (const int* status = std::get_if<int>(&together)) return *status;
    auto& workers = std::get<std::vector<WorkerResult>>(together);
    for (std::size_t w = 0; w < workers.size(); ++w)
      add_round(report.workers[w], std::move(workers[w]), round);
    // Counts a round only once its workers have handed back results, so a stop in the third
    // round's reference leaves 2.
    if (!workers.empty()) report.rounds = round;
  }
  report.interrupted = stopped();
  if (report.rounds == 0) return stopped_status(platform);
  // A stop can leave a counted round with warm-ups alone. Without a stop, the same gap is a
  // worker's failure and gives 255.
  if (!has_timed_run(report.reference) ||
      !std::all_of(report.workers.begin(), report.workers.end(), has_timed_run))
    return report.interrupted ? stopped_status(platform)
                              : fail(platform, {failure_status, "a worker handed back no timed run"});

  report.build = build_info();
  // Read again after the last series; the facts taken before the first one hold the load at the
  // start.
  report.machine.load_average_end = platform.system_facts().load_average;
  report.label = options.label;
  int status = write_report(platform, targets, &report);
  // Checked after the report is written, so the figures are still there to look at, and its 255
  // takes the place of whatever status the writing gave.
  if (const auto other = other_work_message(report))
    return fail(platform,
                {failure_status, *other + ": this machine or this build does not compute as it should"});
  // A failed write keeps its own status; the stop's status replaces only success.
  if (report.interrupted) status = status == success_status ? stopped_status(platform) : status;
  return status;
}

}  // namespace ferrowick::cli
