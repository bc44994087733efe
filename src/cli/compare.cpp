/*
 * Runs the compare subcommand from its arguments to its exit status. The shared parser fills the
 * options and collects the operands, which become the inputs to compare. A check of the options
 * taken together follows, since the parser judges them one at a time. Help and refusals end here
 * through finish(); anything that stands goes on to compare().
 */
#include "cli/compare.h"

#include <string>

#include "cli/arguments.h"
#include "measure/exit_status.h"
#include "measure/report_writer.h"

namespace ferrowick::cli {
namespace {

constexpr std::string_view usage_head =
    "Usage: ferrowick compare [--json] [--export-html FILE] BASE.json OTHER.json...\n"
    "       ferrowick compare --run [--processes P] [--runs N] [--warmup K]\n"
    "                         [--timeout SECONDS] [--json] [--export-html FILE]\n"
    "                         PROGRAM_A PROGRAM_B...\n"
    "       (either form also takes --fail-if-slower PERCENT)\n"
    "\n"
    "Compares saved results (the reports of 'ferrowick --json') with the first,\n"
    "the base: for each, how many times as fast it is as the base, with a 95%\n"
    "interval (Welch's t on the logarithms of its processes' medians), and whether\n"
    "the difference is real (a result needs 2 processes for that). With --run,\n"
    "measures the named Ferrowick programs here, one fresh process of each in\n"
    "turn (A B A B ...), and compares those.\n"
    "\n"
    "Options:\n";

constexpr std::string_view usage_tail =
    "\n"
    "Exit status: 0 when done, 1 when the HTML page could not be written, 2 for a\n"
    "bad argument or results that cannot be compared, 3 when --fail-if-slower\n"
    "finds a result slower than allowed (its whole interval beyond PERCENT), 255\n"
    "when a measured program fails.\n";

// What the options say together, beyond each alone; nothing when it stands.
std::optional<std::string> refusal_of(const CompareOptions& options) {
  // Saved results were measured earlier, so options that shape a measurement would have no effect
  // without --run; they are refused instead of being ignored.
  if (!options.run && (options.processes || options.runs || options.warmup || options.timeout))
    return "--processes, --runs, --warmup and --timeout measure, so they need --run";
  // One input leaves nothing to hold against the base. The wording follows the form used:
  // "programs" with --run, "results" without.
  if (options.inputs.size() < 2)
    return std::string("needs at least two ") + (options.run ? "programs" : "results") + ", the base first";
  return std::nullopt;
}

int finish(platform::Platform& platform, int status) {
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace

int run_compare(platform::Platform& platform, std::span<const std::string_view> arguments,
                const RunProgram& run_program) {
  // The last argument lets operands through, as the file or program names are operands here.
  const Parsed parsed = parse_options(compare_option_table(), arguments, true);
  // Help is answered before refusal_of runs, so "compare --help" with no names prints the usage
  // and not the complaint about two inputs.
  if (parsed.action == Action::Help) {
    write_or_end(platform,
                 std::string(usage_head) + options_help(compare_option_table()) + std::string(usage_tail));
    return finish(platform, success_status);
  }
  CompareOptions options = parsed.settings.compare;
  // This has to come before refusal_of, which counts the inputs.
  options.inputs = parsed.operands;
  std::optional<std::string> refusal;
  // A parser refusal wins: the settings may then be only partly filled, so they are not checked
  // together.
  if (parsed.action == Action::Refuse) {
    refusal = parsed.message;
  } else {
    refusal = refusal_of(options);
  }
  if (refusal) {
    platform.write_error_output("ferrowick: compare: " + *refusal + "; see 'ferrowick compare --help'\n");
    return finish(platform, usage_status);
  }
  return compare(platform, options, run_program);
}

}  // namespace ferrowick::cli
