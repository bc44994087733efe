/*
 * Measures in several child processes of this program, one after another, and joins their records
 * into one series. run_in_processes divides the runs, starts a child for each share, waits for it
 * to end, and turns its JSON output into records marked with that child's number. A stop request
 * ends the series early but keeps what was gathered before it; a failure also ends it, with a
 * message naming the child. process_spread later uses the process numbers in the records to tell
 * variation between processes from variation within them.
 */
#include "cli/processes.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/statistics.h"

namespace ferrowick::cli {
namespace {

using nlohmann::json;

// One run record of a report, or nothing when a field is missing or of the
// wrong kind.
std::optional<RunRecord> read_record(const json& run, bool warmup, int process) {
  if (!run.is_object()) return std::nullopt;
  // The warm-up flag and the process number come from the caller; a record is not asked for them.
  // The score may be any JSON number, while nanoseconds must be whole: 12.5 there rejects the
  // record.
  const auto classic = run.find("classic_seconds");
  const auto nanoseconds = run.find("nanoseconds");
  const auto workload = run.find("workload");
  if (classic == run.end() || !classic->is_number() || nanoseconds == run.end() ||
      !nanoseconds->is_number_integer() || workload == run.end() || !workload->is_string())
    return std::nullopt;
  // The score is a Single written at full precision: back to the same float.
  return RunRecord{warmup, Single(static_cast<float>(classic->get<double>())),
                   nanoseconds->get<std::int64_t>(), workload->get<std::string>(), process};
}

}  // namespace

// The remainder goes one each to the first processes: 10 runs over 4 give 3, 3, 2, 2. The number
// of processes is a divisor and must be at least 1; with fewer runs than processes the last shares
// are 0.
std::vector<int> runs_per_process(int runs, int processes) {
  std::vector<int> shares(static_cast<std::size_t>(processes), runs / processes);
  for (int i = 0; i < runs % processes; ++i) ++shares[static_cast<std::size_t>(i)];
  return shares;
}

std::vector<std::string> child_arguments(const MeasureOptions& options, int runs) {
  std::vector<std::string> arguments = {"--processes", "1", "--runs", std::to_string(runs)};
  // Warm-ups are not divided: every child gets the full number, whatever its share of the runs.
  if (options.warmup_runs > 0) {
    arguments.emplace_back("--warmup");
    arguments.push_back(std::to_string(options.warmup_runs));
  }
  arguments.emplace_back("--json");
  return arguments;
}

ChildReport read_child_report(std::string_view text, int process) {
  ChildReport report;
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // tests, instead of being thrown.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    report.error = "its output is not a JSON report";
    return report;
  }
  const auto program = document.find("program");
  if (program == document.end() || *program != "ferrowick") {
    report.error = "its output is not a report of this program";
    return report;
  }
  // Warm-ups are read first, so they precede the timed runs in the records. Their list may be
  // absent, but one that is present must be an array; the list of runs is required, though it may
  // be empty.
  for (const auto& [key, warmup] : {std::pair{"warmups", true}, std::pair{"runs", false}}) {
    const auto list = document.find(key);
    if (list == document.end() && warmup) continue;
    if (list == document.end() || !list->is_array()) {
      report.error = std::string("its report has no \"") + key + "\" list";
      return report;
    }
    for (const json& run : *list) {
      std::optional<RunRecord> record = read_record(run, warmup, process);
      if (!record) {
        report.error = std::string("a record in its \"") + key + "\" list is incomplete";
        // One bad record rejects the whole report, including the warm-ups already read.
        report.records.clear();
        return report;
      }
      report.records.push_back(std::move(*record));
    }
  }
  const auto interrupted = document.find("interrupted");
  report.interrupted = interrupted != document.end() && interrupted->is_boolean() && interrupted->get<bool>();
  return report;
}

// Two processes with times 90, 110 and 190, 210 have means 100 and 200 and an overall mean of 150.
// Between them the deviation is sqrt(5000 / 1) / 150, about 0.471; within them it is sqrt(400 / 2)
// / 150, about 0.094. Both are fractions of the overall mean, and warm-ups do not count.
ProcessSpread process_spread(std::span<const RunRecord> records) {
  std::map<int, std::vector<double>> groups;
  double sum = 0;
  int count = 0;
  for (const RunRecord& record : records) {
    if (record.warmup) continue;
    groups[record.process].push_back(static_cast<double>(record.nanoseconds));
    sum += static_cast<double>(record.nanoseconds);
    ++count;
  }
  ProcessSpread spread;
  // The mean divides both figures, so without a positive one neither is set.
  if (count == 0 || sum <= 0) return spread;
  const double mean = sum / count;
  std::vector<double> means;
  double squares_within = 0;
  int freedom_within = 0;
  for (const auto& [process, times] : groups) {
    double group_sum = 0;
    for (const double time : times) group_sum += time;
    const double group_mean = group_sum / static_cast<double>(times.size());
    means.push_back(group_mean);
    for (const double time : times) squares_within += (time - group_mean) * (time - group_mean);
    // Each process gives up one degree of freedom for its own mean. A process with a single run
    // adds nothing here and nothing to the squares.
    freedom_within += static_cast<int>(times.size()) - 1;
  }
  if (means.size() >= 2) {
    // Every process weighs the same here, unlike in the overall mean: times 100, 100, 100 and 200
    // alone give 150 here but 125 overall.
    double mean_of_means = 0;
    for (const double m : means) mean_of_means += m;
    mean_of_means /= static_cast<double>(means.size());
    double squares = 0;
    for (const double m : means) squares += (m - mean_of_means) * (m - mean_of_means);
    spread.between = std::sqrt(squares / static_cast<double>(means.size() - 1)) / mean;
  }
  if (freedom_within > 0) spread.within = std::sqrt(squares_within / freedom_within) / mean;
  return spread;
}

std::string process_spread_text(const ProcessSpread& spread) {
  const auto percent = [](std::optional<double> fraction) {
    return fraction ? fixed_decimals(*fraction * 100, 2) + " %" : std::string("-");
  };
  return "spread of their means " + percent(spread.between) + ", within them " + percent(spread.within);
}

ProcessSeries run_in_processes(platform::Platform& platform, const MeasureOptions& options) {
  using platform::StopRequest;
  ProcessSeries series;
  const std::vector<int> shares = runs_per_process(options.runs, options.processes);
  const std::string program = platform.own_executable();
  // Counted in timed runs: each child's warm-ups are part of its share.
  ProgressLine progress(platform, options.runs);
  // The progress line is erased before anything else is reported. The caller gets a copy of the
  // series, with the records of earlier children still in it.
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
    // Shows the runs of the children before this one: shares of 4, 3, 3 show 0, 4, 7.
    progress.show(done, 0);
    done += shares[i];
    const platform::ChildStart started =
        platform.start_child({program, child_arguments(options, shares[i]), std::nullopt, true});
    // Set before failed is called, because failed copies the series as it stands.
    series.not_started = !started.child;
    if (!started.child) return failed(number, "did not start: " + started.error);
    const int child = *started.child;
    platform.close_child_input(child);
    // A signal while it runs: the child is asked to stop after its run in
    // progress and to report what it finished.
    StopRequest passed_on = StopRequest::None;
    while (!platform.wait_child()) {
      const StopRequest request = platform.stop_request();
      // Only the first request is passed on; after it the loop just waits for the child to end.
      if (passed_on != StopRequest::None) continue;
      if (request == StopRequest::Interrupt) platform.interrupt_children();
      if (request == StopRequest::Terminate) platform.terminate_children();
      if (request == StopRequest::HangUp) platform.hang_up_children();
      passed_on = request;
    }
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
    const bool stop_status = child_stop != StopRequest::None;
    const bool stopped = passed_on != StopRequest::None || stop_status;
    // A request seen here outranks the one read from the child's exit status.
    series.stopped = passed_on != StopRequest::None ? passed_on : child_stop;
    if (stopped && output.empty()) break;
    ChildReport report = read_child_report(output, number);
    // Output that is no report is what the child had to say: passed on
    // where people read errors.
    if (!report.error.empty() && !output.empty())
      platform.write_error_output(output.back() == '\n' ? output : output + "\n");
    // A bad ending is named before a bad report, since it usually explains it. A stopped child is
    // exempt from this test, but output it did write must still be a valid report.
    if (!end.success() && !stopped) return failed(number, end.description);
    if (!report.error.empty()) return failed(number, "gave no report: " + report.error);
    for (RunRecord& record : report.records) series.records.push_back(std::move(record));
    if (stopped) break;
  }
  progress.erase();
  return series;
}

}  // namespace ferrowick::cli
