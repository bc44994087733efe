#include "cli/command_line.h"

#include <algorithm>
#include <memory>

#include "cli/arguments.h"
#include "cli/build_info.h"
#include "cli/compare.h"
#include "cli/jobs.h"
#include "cli/jobs_worker.h"
#include "cli/measurement_report.h"
#include "cli/processes.h"
#include "memory/storage_pool.h"
#include "runtime/program.h"
#include "runtime/report.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

constexpr int success_status = 0;
constexpr int write_error_status = 1;
constexpr int usage_status = 2;
constexpr int failure_status = 255;

constexpr std::string_view usage_head =
    "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT]\n"
    "                 [--json] [--export-json FILE] [--export-csv FILE]\n"
    "                 [--export-markdown FILE] [--jobs N|all]\n"
    "       ferrowick compare [--json] BASE.json OTHER.json...\n"
    "       ferrowick --help | --version\n"
    "\n"
    "Without arguments, runs the benchmark on the full screen and shows its score,\n"
    "the elapsed seconds by the time-of-day clock.\n"
    "\n"
    "With any of the options below, measures instead: complete runs of the same\n"
    "work, each from the program's start-up state, with no screen, timed by the\n"
    "time-of-day clock and by a monotonic clock in nanoseconds; then a summary of\n"
    "the precise times in seconds and their histogram. Ctrl-C stops after the run\n"
    "in progress and reports the runs done; a second Ctrl-C ends at once.\n"
    "\n"
    "Options (a unique beginning of a name is enough; -- ends the options):\n";

constexpr std::string_view usage_tail =
    "\n"
    "'ferrowick compare --help' tells how results are compared.\n"
    "\n"
    "Exit status: 0 when done, 1 when a report could not be written, 2 for a bad\n"
    "argument or file name or when the system refused a process, 129 after SIGHUP,\n"
    "130 after Ctrl-C, 143 after SIGTERM, 255 after a run-time error, a failed or\n"
    "killed process, or when the runs did not all do the same work.\n"
    "See ferrowick(1) for the report's fields.\n";

std::string usage_text() {
  std::string text(usage_head);
  for (const OptionRow& row : option_table()) {
    std::string left = "  ";
    left += row.name;
    if (!row.value.empty()) {
      left += ' ';
      left += row.value;
    }
    left.append(left.size() < 24 ? 24 - left.size() : 1, ' ');
    text += left + std::string(row.help) + "\n";
  }
  return text + std::string(usage_tail);
}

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

void write_or_end(platform::Platform& platform, std::string_view bytes) {
  const platform::WriteResult result = platform.write_stream(platform::StandardStream::Output, bytes);
  if (result.outcome == platform::WriteResult::Outcome::Written) return;
  if (result.outcome == platform::WriteResult::Outcome::BrokenPipe) platform.end_by_broken_pipe();
  platform.write_error_output("ferrowick: write error: " + result.reason + "\n");
  platform.exit_process(write_error_status);
}

int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  const Export exports[] = {{options.export_json, json_report},
                            {options.export_csv, csv_report},
                            {options.export_markdown, markdown_report}};
  for (const Export& file : exports) {
    if (file.path.empty()) continue;
    auto refused = platform.check_output_file(file.path);
    for (const Export& earlier : exports) {
      if (&earlier == &file) break;
      if (!refused && !earlier.path.empty() && platform.same_output_file(earlier.path, file.path))
        refused = "named by two exports";
    }
    if (refused) {
      platform.write_error_output("ferrowick: cannot write " + quoted(file.path) + ": " + *refused + "\n");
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
      platform.exit_process(shared.not_started ? usage_status : failure_status);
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
  if (series.stopped != platform::StopRequest::None) status = platform::status_after(series.stopped);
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
      platform.write_error_output("ferrowick: cannot write " + quoted(file.path) + ": " + *failed + "\n");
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

int run_command_line(platform::Platform& platform, std::span<const std::string_view> arguments) {
  if (!arguments.empty() && arguments.front() == "compare")
    return run_compare(platform, arguments.subspan(1));
  const Command command = parse_arguments(arguments);
  int status = success_status;
  switch (command.action) {
    case Action::Classic: return program_entry(platform);
    case Action::Measure:
      // A worker's line to its parent is its standard input; anyone else
      // meets the option as unknown.
      if (command.options.worker && (command.options.jobs != no_jobs || !platform.stdin_is_pipe())) {
        platform.write_error_output("ferrowick: unknown option '--jobs-worker'; see 'ferrowick --help'\n");
        status = usage_status;
        break;
      }
      if (command.options.jobs != no_jobs) {
        status = run_jobs(platform, command.options);
        break;
      }
      return measure(platform, command.options);
    case Action::Help: write_or_end(platform, usage_text()); break;
    case Action::Version: write_or_end(platform, "ferrowick " + std::string(program_version) + "\n"); break;
    case Action::Refuse:
      platform.write_error_output(command.message + "\n");
      status = usage_status;
      break;
  }
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace ferrowick::cli
