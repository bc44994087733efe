/*
 * Chooses what one invocation does and carries it out. A leading "compare" hands the remaining
 * arguments to run_compare; otherwise parse_arguments turns them into an action for the switch.
 * Help, version, refusals and run_jobs leave a status that goes to exit_process at the end, while
 * the classic run, compare and measure() return straight from their own calls.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <memory>

#include "cli/arguments.h"
#include "cli/compare.h"
#include "measure/exit_status.h"
#include "measure/jobs.h"
#include "measure/measuring_mode.h"
#include "measure/report_writer.h"
#include "runtime/program.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

constexpr std::string_view usage_head =
    "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT]\n"
    "                 [--json] [--export-json FILE] [--export-csv FILE]\n"
    "                 [--export-markdown FILE] [--export-html FILE] [--jobs N|all]\n"
    "       ferrowick compare [--json] [--export-html FILE] BASE.json OTHER.json...\n"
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

// The option lines come from option_table(), so a row added there with a help text appears here by
// itself. The synopsis in usage_head is written by hand and has to be changed along with it.
std::string usage_text() {
  std::string text = std::string(usage_head) + options_help(option_table());
  return text + std::string(usage_tail);
}

}  // namespace

int run_command_line(platform::Platform& platform, std::span<const std::string_view> arguments) {
  // Only the first argument can name the subcommand: in "--json compare" the word goes to
  // parse_arguments like any other argument.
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
      // A worker that passed the test above has no jobs value, so it goes on to measure() and
      // cannot start jobs of its own.
      if (command.options.jobs != no_jobs) {
        status = run_jobs(platform, command.options);
        break;
      }
      return measure(platform, command.options);
    case Action::Help: write_or_end(platform, usage_text()); break;
    case Action::Version: write_or_end(platform, "ferrowick " + std::string(program_version) + "\n"); break;
    // The message has no line end, so it is added here. Both refusals in this switch end with
    // usage_status.
    case Action::Refuse:
      platform.write_error_output(command.message + "\n");
      status = usage_status;
      break;
  }
  // Help and version come here with the success_status set before the switch.
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace ferrowick::cli
