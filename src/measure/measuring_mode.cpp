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

struct Export {
  const std::string& path;
  std::string (*write)(const MeasurementReport&);
};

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

}  // namespace

int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  const Export exports[] = {{options.export_json, json_report},
                            {options.export_csv, csv_report},
                            {options.export_markdown, markdown_report}};
  for (const Export& file : exports) {
    if (file.path.empty()) continue;
    if (auto refused = platform.check_output_file(file.path)) {
      platform.write_error_output("ferrowick: cannot write " + in_quotes(file.path) + ": " + *refused + "\n");
      platform.exit_process(usage_status);
    }
  }

  // The region a fresh pool stands on in every run, as large as the classic
  // run's.
  constexpr std::size_t units = storage_pool_cap / StoragePool::unit_bytes;
  const auto region = std::make_unique<AlignedUnit[]>(units);
  const std::span<std::byte> bytes(region[0].bytes, storage_pool_cap);
  int runs_started = 0;
  const RunOnce real_run = [&] {
    ++runs_started;
    const bool warmup = runs_started <= options.warmup_runs;
    TrappedRun run{&platform,
                   bytes,
                   (warmup ? "warm-up " : "run ") +
                       std::to_string(warmup ? runs_started : runs_started - options.warmup_runs),
                   {}};
    platform.run_trapping_divide_faults(trapped_body, end_by_divide_fault, &run);
    return run.record;
  };

  // A worker of --jobs reports its runs only: the parent describes the
  // machine, and the worker stays small.
  MachineState machine;
  if (!options.worker) machine = {platform.system_facts(), {}, platform.utc_time()};
  platform.catch_stop_requests();
  Series series;
  if (options.processes > 1) {
    ProcessSeries shared = run_in_processes(platform, options);
    if (!shared.failure.empty()) {
      platform.write_error_output("ferrowick: " + shared.failure + "\n");
      platform.exit_process(failure_status);
    }
    series.records = std::move(shared.records);
    series.stopped = shared.stopped;
  } else {
    if (options.worker) {
      // Started and ready: one line end tells the parent so, then the
      // parent's byte releases every worker at once. A parent that goes
      // first gets no runs.
      platform.write_output("\n");
      if (!platform.read_input_byte()) platform.exit_process(usage_status);
    }
    platform.install_divide_fault_handler();
    series = run_series(platform, options, run_once ? run_once : real_run);
    platform.restore_divide_fault_handler();
    if (options.worker && !series.failure) {
      write_or_end(platform, worker_records_json(series.records));
      platform.exit_process(success_status);
    }
  }
  machine.load_average_end = platform.system_facts().load_average;

  if (series.failure) {
    platform.write_error_output(failure_line(*series.failure));
    platform.exit_process(failure_status);
  }
  int status = success_status;
  if (series.stopped == platform::StopRequest::Interrupt) status = interrupt_status;
  if (series.stopped == platform::StopRequest::Terminate) status = terminate_status;
  const bool timed_run_done =
      std::any_of(series.records.begin(), series.records.end(), [](const RunRecord& r) { return !r.warmup; });
  if (!timed_run_done) platform.exit_process(status);  // stopped before any timed run: nothing to report

  const MeasurementReport report{
      series.records,    build_info(), machine, options.runs, series.stopped != platform::StopRequest::None,
      options.processes, options.label};
  const bool unicode = platform.stdout_is_console() && platform.locale_is_utf8();
  const int columns = platform.terminal_columns(platform::StandardStream::Output);
  write_or_end(platform, options.json ? json_report(report)
                                      : text_report(report, {columns > 0 ? columns : 80, unicode}));
  for (const Export& file : exports) {
    if (file.path.empty()) continue;
    if (auto failed = platform.write_file_whole(file.path, file.write(report))) {
      platform.write_error_output("ferrowick: cannot write " + in_quotes(file.path) + ": " + *failed + "\n");
      status = write_error_status;
    }
  }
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
