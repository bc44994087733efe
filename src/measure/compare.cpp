#include "measure/compare.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "measure/exit_status.h"
#include "measure/measuring.h"
#include "measure/report_writer.h"
#include "report/comparison.h"
#include "report/result_file.h"
#include "report/terminal_text.h"
#include "stats/ratio_interval.h"
#include "stats/statistics.h"

namespace ferrowick::cli {
namespace {

// As pyperf measures by default: 20 fresh processes of 3 timed runs, each
// after one warm-up run.
constexpr int default_turns = 20;
constexpr int default_runs_per_process = 3;
constexpr int default_warmup = 1;
// A process of the defaults takes a few seconds here; ten minutes leaves room
// for a machine or an emulator a hundred times slower before a program that
// hangs is taken for one.
constexpr int default_timeout_seconds = 600;
struct Refusal {
  std::string message;  // without the program's name
  int status = usage_status;
};

std::string ending(const ProgramOutcome& outcome) {
  if (!outcome.started || outcome.timed_out) return outcome.reason;
  std::string text = outcome.signal != 0 ? "was ended by signal " + std::to_string(outcome.signal)
                                         : "ended with status " + std::to_string(outcome.exit_status);
  // Its own first words on the matter, made safe for a terminal.
  const std::string said = outcome.errors.substr(0, outcome.errors.find('\n'));
  if (!said.empty()) text += " (" + in_quotes(said) + ")";
  return text;
}

// Refuses a program that does not answer --version as Ferrowick does.
void check_is_ferrowick(const std::string& program, const RunProgram& run_program) {
  const ProgramOutcome outcome = run_program(program, {"--version"});
  if (!outcome.started) throw Refusal{printable(program) + ": " + ending(outcome)};
  if (outcome.timed_out) throw Refusal{printable(program) + ": " + ending(outcome), failure_status};
  const bool answers = outcome.signal == 0 && outcome.exit_status == 0 &&
                       outcome.output.starts_with("ferrowick ") && outcome.output.ends_with("\n");
  if (!answers)
    throw Refusal{printable(program) + ": not a Ferrowick program: it does not answer --version as one"};
}

// The programs measured in turn, one process each, round after round, so that
// a slow phase of the machine falls on all of them alike. Each process's
// runs are one group of that program's result.
std::vector<SavedResult> measure_in_turn(platform::Platform& platform, const CompareOptions& options,
                                         const RunProgram& run_program) {
  for (const std::string& program : options.inputs) check_is_ferrowick(program, run_program);
  // Runs given alone are spread as the measuring mode spreads them.
  const int processes =
      options.processes.value_or(options.runs ? stats::recommended_processes(*options.runs) : default_turns);
  const int runs = options.runs.value_or(processes * default_runs_per_process);
  const int warmup = options.warmup.value_or(default_warmup);
  if (runs < processes)
    throw Refusal{"compare: --runs " + std::to_string(runs) + " is fewer than one run for each of the " +
                  std::to_string(processes) + " processes"};

  std::vector<SavedResult> results(options.inputs.size());
  ProgressLine progress(platform, processes * static_cast<int>(options.inputs.size()), "process");
  int started = 0;
  for (int process = 0; process < processes; ++process) {
    // The first runs % processes processes take one run more.
    const int share = runs / processes + (process < runs % processes ? 1 : 0);
    // --processes 1: each program's share runs in the one process started
    // here, never spread further, so the turns stay one process each.
    std::vector<std::string> arguments = {"--processes", "1", "--runs", std::to_string(share), "--json"};
    if (warmup > 0) arguments.insert(arguments.end(), {"--warmup", std::to_string(warmup)});
    for (std::size_t p = 0; p < options.inputs.size(); ++p) {
      const std::string& program = options.inputs[p];
      const std::string name = program + ", process " + std::to_string(process + 1);
      progress.show(started++, 0);
      const ProgramOutcome outcome = run_program(program, arguments);
      if (!outcome.started || outcome.timed_out || outcome.signal != 0 || outcome.exit_status != 0)
        throw Refusal{printable(name) + " " + ending(outcome), failure_status};
      SavedResult one;
      try {
        one = read_result(name, outcome.output);
      } catch (const ResultFault& fault) {
        throw Refusal{fault.message, failure_status};
      }
      if (one.runs != share)
        throw Refusal{printable(name) + ": reported " +
                          plural(static_cast<std::size_t>(one.runs), "run", "runs") +
                          " where it was asked for " + std::to_string(share),
                      failure_status};
      SavedResult& result = results[p];
      if (process == 0) {
        result = one;
        result.name = program;
        result.groups.clear();
        result.runs = 0;
      } else if (one.workload != result.workload) {
        throw Refusal{printable(name) + ": other work (" + printable(one.workload) +
                          ") than its process 1 (" + printable(result.workload) +
                          "): this build or this machine does not compute as it should",
                      failure_status};
      }
      for (auto& group : one.groups) result.groups.push_back(std::move(group));
      result.runs += one.runs;
      result.processes = static_cast<int>(result.groups.size());
    }
  }
  return results;
}

// One child at a time through the platform: its input closed at once, its
// output kept. Ctrl-C, SIGTERM or SIGHUP ends the child and the comparison,
// with 128 plus the signal's number as the status. A child still running
// after timeout_seconds is ended, its process group with it.
RunProgram platform_runner(platform::Platform& platform, int timeout_seconds) {
  platform.catch_stop_requests();
  const auto stop_if_asked = [&platform] {
    const platform::StopRequest request = platform.stop_request();
    if (request == platform::StopRequest::None) return;
    platform.end_children();
    throw Refusal{"compare: stopped before every program was measured; nothing compared",
                  platform::status_after(request)};
  };
  return [&platform, stop_if_asked, timeout_seconds](const std::string& program,
                                                     const std::vector<std::string>& arguments) {
    // A request that came between two programs is seen before the next.
    stop_if_asked();
    const platform::ChildStart start = platform.start_child({program, arguments, std::nullopt});
    if (!start.child) return ProgramOutcome{false, 0, 0, "", "", start.error};
    const int child = *start.child;
    platform.close_child_input(child);
    const std::int64_t deadline =
        platform.monotonic_nanoseconds() + static_cast<std::int64_t>(timeout_seconds) * 1'000'000'000;
    std::optional<int> ended;
    while (!(ended = platform.wait_child()) || *ended != child) {
      stop_if_asked();
      if (platform.monotonic_nanoseconds() < deadline) continue;
      platform.end_children();
      ProgramOutcome outcome{true, 0, 0, "", "", ""};
      outcome.timed_out = true;
      outcome.reason = "did not end within " +
                       plural(static_cast<std::size_t>(timeout_seconds), "second", "seconds") +
                       " (--timeout); it was ended";
      return outcome;
    }
    const platform::ChildEnd end = platform.child_end(child);
    const bool signalled = end.kind == platform::ChildEnd::Kind::Signalled;
    return ProgramOutcome{true,
                          signalled ? 0 : end.code,
                          signalled ? end.code : 0,
                          platform.child_output(child),
                          platform.child_error_output(child),
                          ""};
  };
}

int finish(platform::Platform& platform, int status) {
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace

int compare(platform::Platform& platform, const CompareOptions& options, const RunProgram& run_program) {
  ReportTargets targets{options.json, {}};
  if (!options.export_html.empty()) targets.exports.push_back({options.export_html, Format::Html});
  check_exports(platform, targets);
  int status = success_status;
  try {
    std::vector<SavedResult> results;
    if (options.run) {
      results = measure_in_turn(
          platform, options,
          run_program ? run_program
                      : platform_runner(platform, options.timeout.value_or(default_timeout_seconds)));
    } else {
      for (const std::string& path : options.inputs) results.push_back(read_result_file(platform, path));
    }
    // The same file or program named twice is told apart by its place.
    for (std::size_t i = 1; i < results.size(); ++i) {
      int earlier = 0;
      for (std::size_t j = 0; j < i; ++j) earlier += options.inputs[j] == options.inputs[i] ? 1 : 0;
      if (earlier > 0) results[i].name += " (" + std::to_string(earlier + 1) + ")";
    }
    const Comparison comparison = compare_results(results, options.fail_if_slower);
    status = write_report(platform, targets, &comparison);
    // A report that could not be written says more than the gate.
    if (status == success_status && comparison.gate_failed()) status = slower_status;
  } catch (const ResultFault& fault) {
    platform.write_error_output("ferrowick: " + fault.message + "\n");
    return finish(platform, usage_status);
  } catch (const Refusal& refusal) {
    std::string line = "ferrowick: " + refusal.message;
    if (refusal.status == usage_status && refusal.message.starts_with("compare:"))
      line += "; see 'ferrowick compare --help'";
    platform.write_error_output(line + "\n");
    return finish(platform, refusal.status);
  }
  return finish(platform, status);
}

}  // namespace ferrowick::cli
