#include "measure/processes.h"

#include "measure/exit_status.h"
#include "report/result_file.h"

namespace ferrowick::cli {
namespace {

// Waits for the child to end. A signal while it runs: the child is asked,
// once, to stop after its run in progress and to report what it finished.
// The request passed on, if any.
platform::StopRequest wait_passing_stops_on(platform::Platform& platform) {
  using platform::StopRequest;
  StopRequest passed_on = StopRequest::None;
  while (!platform.wait_child()) {
    const StopRequest request = platform.stop_request();
    if (passed_on != StopRequest::None) continue;
    if (request == StopRequest::Interrupt) platform.interrupt_children();
    if (request == StopRequest::Terminate) platform.terminate_children();
    if (request == StopRequest::HangUp) platform.hang_up_children();
    passed_on = request;
  }
  return passed_on;
}

}  // namespace

std::vector<int> runs_per_process(int runs, int processes) {
  std::vector<int> shares(static_cast<std::size_t>(processes), runs / processes);
  for (int i = 0; i < runs % processes; ++i) ++shares[static_cast<std::size_t>(i)];
  return shares;
}

std::vector<std::string> child_arguments(const MeasureOptions& options, int runs) {
  std::vector<std::string> arguments = {"--processes", "1", "--runs", std::to_string(runs)};
  if (options.warmup_runs > 0) {
    arguments.emplace_back("--warmup");
    arguments.push_back(std::to_string(options.warmup_runs));
  }
  arguments.emplace_back("--json");
  return arguments;
}

ProcessSeries run_in_processes(platform::Platform& platform, const MeasureOptions& options) {
  using platform::StopRequest;
  ProcessSeries series;
  const std::vector<int> shares = runs_per_process(options.runs, options.processes);
  const std::string program = platform.own_executable();
  series.started = platform.monotonic_nanoseconds();
  // Counted in timed runs: each child's warm-ups are part of its share.
  ProgressLine progress(platform, options.runs);
  const auto failed = [&](int number, const std::string& what) {
    progress.erase();
    series.failure =
        "process " + std::to_string(number) + " of " + std::to_string(options.processes) + " " + what;
    platform.end_children();
    return series;
  };
  int done = 0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    series.stopped = platform.stop_request();
    if (series.stopped != StopRequest::None) break;
    progress.show(done, 0);
    done += shares[i];
    const platform::ChildStart started =
        platform.start_child({program, child_arguments(options, shares[i]), std::nullopt, true});
    series.not_started = !started.child;
    if (!started.child) return failed(number, "did not start: " + started.error);
    const int child = *started.child;
    platform.close_child_input(child);
    const StopRequest passed_on = wait_passing_stops_on(platform);
    const platform::ChildEnd end = platform.child_end(child);
    const std::string errors = platform.child_error_output(child);
    if (!errors.empty()) platform.write_error_output(errors);
    const std::string output = platform.child_output(child);
    // A child that stopped on request ends as after that signal, with the
    // report of its finished runs, or nothing when it finished none; asked
    // before it could take the request, the signal itself ended it.
    StopRequest child_stop = StopRequest::None;
    for (const StopRequest request : {StopRequest::Interrupt, StopRequest::Terminate, StopRequest::HangUp}) {
      if (end.kind == platform::ChildEnd::Kind::Exited && end.code == platform::status_after(request))
        child_stop = request;
    }
    const bool stopped = passed_on != StopRequest::None || child_stop != StopRequest::None;
    series.stopped = passed_on != StopRequest::None ? passed_on : child_stop;
    if (stopped && output.empty()) break;
    ChildReport report = read_child_report(output, number);
    // Output that is no report is what the child had to say: passed on
    // where people read errors.
    if (!report.error.empty() && !output.empty())
      platform.write_error_output(output.back() == '\n' ? output : output + "\n");
    if (!end.success() && !stopped) return failed(number, end.description);
    if (!report.error.empty()) return failed(number, "gave no report: " + report.error);
    for (RunRecord& record : report.records) series.records.push_back(std::move(record));
    if (stopped) break;
  }
  progress.erase();
  return series;
}

}  // namespace ferrowick::cli
