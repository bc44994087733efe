#include "cli/compare.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "cli/command_line.h"
#include "cli/comparison.h"
#include "cli/measuring.h"
#include "cli/result_file.h"

namespace ferrowick::cli {
namespace {

constexpr int success_status = 0;
constexpr int refused_status = 2;
constexpr int failure_status = 255;

// As pyperf measures by default: 20 fresh processes of 3 timed runs, each
// after one warm-up run.
constexpr int default_turns = 20;
constexpr int default_runs_per_process = 3;
constexpr int default_warmup = 1;
constexpr int max_count = 10'000;

constexpr std::string_view usage_text =
    "Usage: ferrowick compare [--json] BASE.json OTHER.json...\n"
    "       ferrowick compare --run [--processes P] [--runs N] [--warmup K] [--json]\n"
    "                         PROGRAM_A PROGRAM_B...\n"
    "\n"
    "Compares saved results (the reports of 'ferrowick --json') with the first,\n"
    "the base: for each, how many times as fast it is as the base, with a 95%\n"
    "interval from a bootstrap of its processes and their runs, and whether the\n"
    "difference is real. With --run, measures the named Ferrowick programs here,\n"
    "one fresh process of each in turn (A B A B ...), and compares those.\n"
    "\n"
    "Options:\n"
    "  --json          the comparison as one JSON object\n"
    "  --run           measure the programs named instead of reading results\n"
    "  --processes P   with --run: P processes of each program (default 20)\n"
    "  --runs N        with --run: N timed runs of each, spread over its\n"
    "                  processes (default 3 per process)\n"
    "  --warmup K      with --run: K untimed runs in each process (default 1)\n"
    "  --help          this text\n"
    "\n"
    "Exit status: 0 when done, 2 for a bad argument or results that cannot be\n"
    "compared, 255 when a measured program fails.\n";

struct CompareOptions {
  bool json = false;
  bool run = false;
  std::optional<int> processes;
  std::optional<int> runs;
  std::optional<int> warmup;
  std::vector<std::string> inputs;
};

struct Refusal {
  std::string message;  // without the program's name
  int status = refused_status;
};

// A count as written: digits only, from `first` to max_count.
int count_value(std::string_view name, std::string_view text, int first) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
  if (!digits || error != std::errc() || end != text.data() + text.size() || value < first ||
      value > max_count)
    throw Refusal{"compare: option '" + std::string(name) + "' needs a whole number from " +
                  std::to_string(first) + " to " + std::to_string(max_count) + ", not '" + std::string(text) +
                  "'"};
  return value;
}

// Returns nullopt for --help.
std::optional<CompareOptions> parse_compare(std::span<const std::string_view> arguments) {
  CompareOptions options;
  struct Count {
    std::string_view name;
    std::optional<int>* target;
    int first;
  };
  const Count counts[] = {
      {"--processes", &options.processes, 1}, {"--runs", &options.runs, 1}, {"--warmup", &options.warmup, 0}};
  struct Flag {
    std::string_view name;
    bool* target;
  };
  const Flag flags[] = {{"--json", &options.json}, {"--run", &options.run}};
  bool options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_end || argument.size() < 2 || argument.substr(0, 1) != "-") {
      options.inputs.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    if (argument == "--help") return std::nullopt;
    const std::string_view name = argument.substr(0, argument.find('='));
    bool known = false;
    for (const Flag& flag : flags) {
      if (flag.name != name) continue;
      if (name != argument) throw Refusal{"compare: option '" + std::string(name) + "' takes no value"};
      if (*flag.target) throw Refusal{"compare: option '" + std::string(name) + "' given twice"};
      *flag.target = known = true;
    }
    for (const Count& count : counts) {
      if (count.name != name) continue;
      if (count.target->has_value()) throw Refusal{"compare: option '" + std::string(name) + "' given twice"};
      std::string_view value;
      if (name != argument) {
        value = argument.substr(name.size() + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      *count.target = count_value(name, value, count.first);
      known = true;
    }
    if (!known) throw Refusal{"compare: unknown argument '" + std::string(argument) + "'"};
  }
  if (!options.run && (options.processes || options.runs || options.warmup))
    throw Refusal{"compare: --processes, --runs and --warmup measure, so they need --run"};
  if (options.inputs.size() < 2)
    throw Refusal{std::string("compare: needs at least two ") + (options.run ? "programs" : "results") +
                  ", the base first"};
  return options;
}

std::string ending(const ProgramOutcome& outcome) {
  if (!outcome.started) return outcome.reason;
  std::string text = outcome.signal != 0 ? "was ended by signal " + std::to_string(outcome.signal)
                                         : "ended with status " + std::to_string(outcome.exit_status);
  // Its own first words on the matter, made safe for a terminal.
  const std::string said = outcome.errors.substr(0, outcome.errors.find('\n'));
  if (!said.empty())
    text += " (" + nlohmann::json(said).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
  return text;
}

// Refuses a program that does not answer --version as Ferrowick does.
void check_is_ferrowick(const std::string& program, const RunProgram& run_program) {
  const ProgramOutcome outcome = run_program(program, {"--version"});
  if (!outcome.started) throw Refusal{program + ": " + ending(outcome)};
  const bool answers = outcome.signal == 0 && outcome.exit_status == 0 &&
                       outcome.output.starts_with("ferrowick ") && outcome.output.ends_with("\n");
  if (!answers) throw Refusal{program + ": not a Ferrowick program: it does not answer --version as one"};
}

// The programs measured in turn, one process each, round after round, so that
// a slow phase of the machine falls on all of them alike. Each process's
// runs are one group of that program's result.
std::vector<SavedResult> measure_in_turn(platform::Platform& platform, const CompareOptions& options,
                                         const RunProgram& run_program) {
  for (const std::string& program : options.inputs) check_is_ferrowick(program, run_program);
  const int processes = options.processes.value_or(default_turns);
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
      if (!outcome.started || outcome.signal != 0 || outcome.exit_status != 0)
        throw Refusal{name + " " + ending(outcome), failure_status};
      SavedResult one;
      try {
        one = read_result(name, outcome.output);
      } catch (const ResultFault& fault) {
        throw Refusal{fault.message, failure_status};
      }
      SavedResult& result = results[p];
      if (process == 0) {
        result = one;
        result.name = program;
        result.groups.clear();
        result.runs = 0;
      } else if (one.workload != result.workload) {
        throw Refusal{name + ": other work (" + one.workload + ") than its process 1 (" + result.workload +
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
// with 128 plus the signal's number as the status.
RunProgram platform_runner(platform::Platform& platform) {
  platform.catch_stop_requests();
  const auto stop_if_asked = [&platform] {
    const platform::StopRequest request = platform.stop_request();
    if (request == platform::StopRequest::None) return;
    platform.end_children();
    throw Refusal{"compare: stopped before every program was measured; nothing compared",
                  platform::status_after(request)};
  };
  return [&platform, stop_if_asked](const std::string& program, const std::vector<std::string>& arguments) {
    // A request that came between two programs is seen before the next.
    stop_if_asked();
    const platform::ChildStart start = platform.start_child({program, arguments, std::nullopt});
    if (!start.child) return ProgramOutcome{false, 0, 0, "", "", start.error};
    const int child = *start.child;
    platform.close_child_input(child);
    std::optional<int> ended;
    while (!(ended = platform.wait_child()) || *ended != child) stop_if_asked();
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

int run_compare(platform::Platform& platform, std::span<const std::string_view> arguments,
                const RunProgram& run_program) {
  try {
    const std::optional<CompareOptions> options = parse_compare(arguments);
    if (!options) {
      write_or_end(platform, usage_text);
      return finish(platform, success_status);
    }
    std::vector<SavedResult> results;
    if (options->run) {
      results = measure_in_turn(platform, *options, run_program ? run_program : platform_runner(platform));
    } else {
      for (const std::string& path : options->inputs) results.push_back(read_result_file(path));
    }
    // The same file or program named twice is told apart by its place.
    for (std::size_t i = 1; i < results.size(); ++i) {
      int earlier = 0;
      for (std::size_t j = 0; j < i; ++j) earlier += options->inputs[j] == options->inputs[i] ? 1 : 0;
      if (earlier > 0) results[i].name += " (" + std::to_string(earlier + 1) + ")";
    }
    const Comparison comparison = compare_results(results);
    write_or_end(platform, options->json ? comparison_json(comparison) : comparison_text(comparison));
  } catch (const ResultFault& fault) {
    platform.write_error_output("ferrowick: " + fault.message + "\n");
    return finish(platform, refused_status);
  } catch (const Refusal& refusal) {
    std::string line = "ferrowick: " + refusal.message;
    if (refusal.status == refused_status && refusal.message.starts_with("compare:"))
      line += "; see 'ferrowick compare --help'";
    platform.write_error_output(line + "\n");
    return finish(platform, refusal.status);
  }
  return finish(platform, success_status);
}

}  // namespace ferrowick::cli
