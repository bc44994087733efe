#include "measure/measuring_mode.h"

#include <algorithm>
#include <memory>

#include "measure/exit_status.h"
#include "measure/processes.h"
#include "measure/report_writer.h"
#include "memory/storage_pool.h"
#include "report/build_info.h"
#include "report/measurement_report.h"
#include "report/terminal_text.h"
#include "report/worker_records.h"
#include "runtime/report.h"

namespace ferrowick::cli {
namespace {

struct AlignedUnit {
  alignas(StoragePool::unit_bytes) std::byte bytes[StoragePool::unit_bytes];
};

// The report of a run-time error, on one line of standard error.
std::string failure_line(const RunFailure& failure) {
  char area[text_area_bytes];
  std::string_view report = compose_error_report(failure.code, failure.site, area);
  while (!report.empty() && (report.front() == '\r' || report.front() == '\n')) report.remove_prefix(1);
  while (!report.empty() && (report.back() == '\r' || report.back() == '\n')) report.remove_suffix(1);
  return "ferrowick: " + failure.run + ": " + std::string(report) + "\n";
}

struct TrappedRun {
  platform::Platform* platform;
  std::span<std::byte> region;
  std::string name;  // as reports name it: "warm-up 2", "run 3"
  RunRecord record;
};

void trapped_body(void* context) {
  auto& run = *static_cast<TrappedRun*>(context);
  run.record = run_from_startup_state(*run.platform, run.region);
}

// A processor divide fault is that statement's error 11, as in the classic
// run. It ends in place, on top of the frames it interrupted, which are
// neither resumed nor unwound: nothing here may throw.
void end_by_divide_fault(void* context) {
  auto& run = *static_cast<TrappedRun*>(context);
  run.platform->erase_progress_line();
  run.platform->write_error_output(
      failure_line(RunFailure{run.name, error_code::division_by_zero, current_call_site}));
  run.platform->exit_process(failure_status);
}

// The runs of this process, each from the program's start-up state on a
// fresh pool, with a processor divide fault trapped as in the classic run.
class TrappedRuns {
 public:
  TrappedRuns(platform::Platform& platform, int warmup_runs)
      : platform_(platform),
        warmup_runs_(warmup_runs),
        region_(std::make_unique_for_overwrite<AlignedUnit[]>(units)) {}

  RunRecord operator()() {
    ++started_;
    const bool warmup = started_ <= warmup_runs_;
    TrappedRun run{
        &platform_,
        std::span<std::byte>(region_[0].bytes, storage_pool_cap),
        (warmup ? "warm-up " : "run ") + std::to_string(warmup ? started_ : started_ - warmup_runs_),
        {}};
    platform_.run_trapping_divide_faults(trapped_body, end_by_divide_fault, &run);
    return run.record;
  }

 private:
  // The region a fresh pool stands on in every run, as large as the classic
  // run's. Left as the heap gives it: clearing it all would fault in every
  // page of it before the first run, where the classic run touches a few.
  static constexpr std::size_t units = storage_pool_cap / StoragePool::unit_bytes;
  platform::Platform& platform_;
  int warmup_runs_;
  std::shared_ptr<AlignedUnit[]> region_;
  int started_ = 0;
};

Series series_in_processes(platform::Platform& platform, const MeasureOptions& options) {
  ProcessSeries shared = run_in_processes(platform, options);
  if (!shared.failure.empty()) {
    platform.write_error_output("ferrowick: " + shared.failure + "\n");
    platform.exit_process(shared.not_started ? usage_status : failure_status);
  }
  return Series{std::move(shared.records), shared.stopped, std::nullopt, shared.started};
}

Series series_here(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  if (options.worker) {
    // Started and ready: one line end tells the parent so, then the
    // parent's byte releases every worker at once. A parent that goes
    // first gets no runs.
    platform.write_output("\n");
    if (!platform.read_input_byte()) platform.exit_process(usage_status);
  }
  platform.install_divide_fault_handler();
  Series series = run_series(platform, options,
                             run_once ? run_once : RunOnce(TrappedRuns(platform, options.warmup_runs)));
  platform.restore_divide_fault_handler();
  // A worker of --jobs hands its records to the parent, which reports them.
  if (options.worker && !series.failure) {
    const bool timed = std::any_of(series.records.begin(), series.records.end(),
                                   [](const RunRecord& record) { return !record.warmup; });
    if (timed)
      write_or_end(platform, worker_report_json(series.records, options.runs,
                                                series.stopped != platform::StopRequest::None));
    platform.exit_process(success_status);
  }
  return series;
}

int stop_status(platform::StopRequest stopped) {
  return stopped == platform::StopRequest::None ? success_status : platform::status_after(stopped);
}

}  // namespace

int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  const ReportTargets targets = report_targets(options);
  check_exports(platform, targets);
  // A worker of --jobs reports its runs only: the parent describes the
  // machine, and the worker stays small.
  MachineState machine;
  if (!options.worker) machine = {platform.system_facts(), {}, platform.utc_time()};
  platform.catch_stop_requests();
  const Series series = options.processes > 1 ? series_in_processes(platform, options)
                                              : series_here(platform, options, run_once);
  machine.load_average_end = platform.system_facts().load_average;
  if (series.failure) {
    platform.write_error_output(failure_line(*series.failure));
    platform.exit_process(failure_status);
  }
  int status = stop_status(series.stopped);
  const bool timed_run_done =
      std::any_of(series.records.begin(), series.records.end(), [](const RunRecord& r) { return !r.warmup; });
  if (!timed_run_done) platform.exit_process(status);  // stopped before any timed run: nothing to report

  const MeasurementReport report{series.records,
                                 build_info(),
                                 machine,
                                 options.runs,
                                 series.stopped != platform::StopRequest::None,
                                 options.processes,
                                 options.label,
                                 series.started};
  if (write_report(platform, targets, &report) != success_status) status = write_error_status;
  const std::vector<std::string> other = runs_with_other_work(series.records);
  if (!other.empty()) {
    platform.write_error_output("ferrowick: " + other.front() +
                                " did other work than the first run: this build or this machine does not "
                                "compute as it should\n");
    status = failure_status;
  }
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace ferrowick::cli
