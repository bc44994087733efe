#include "cli/compare.h"

#include <string>

#include "cli/arguments.h"
#include "measure/exit_status.h"
#include "measure/report_writer.h"

namespace ferrowick::cli {
namespace {

constexpr std::string_view usage_head =
    "Usage: ferrowick compare [--json] BASE.json OTHER.json...\n"
    "       ferrowick compare --run [--processes P] [--runs N] [--warmup K]\n"
    "                         [--timeout SECONDS] [--json] PROGRAM_A PROGRAM_B...\n"
    "\n"
    "Compares saved results (the reports of 'ferrowick --json') with the first,\n"
    "the base: for each, how many times as fast it is as the base, with a 95%\n"
    "interval from a bootstrap of its processes and their runs, and whether the\n"
    "difference is real. With --run, measures the named Ferrowick programs here,\n"
    "one fresh process of each in turn (A B A B ...), and compares those.\n"
    "\n"
    "Options:\n";

constexpr std::string_view usage_tail =
    "\n"
    "Exit status: 0 when done, 2 for a bad argument or results that cannot be\n"
    "compared, 255 when a measured program fails.\n";

// What the options say together, beyond each alone; nothing when it stands.
std::optional<std::string> refusal_of(const CompareOptions& options) {
  if (!options.run && (options.processes || options.runs || options.warmup || options.timeout))
    return "--processes, --runs, --warmup and --timeout measure, so they need --run";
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
  const Parsed parsed = parse_options(compare_option_table(), arguments, true);
  if (parsed.action == Action::Help) {
    write_or_end(platform,
                 std::string(usage_head) + options_help(compare_option_table()) + std::string(usage_tail));
    return finish(platform, success_status);
  }
  CompareOptions options = parsed.settings.compare;
  options.inputs = parsed.operands;
  std::optional<std::string> refusal;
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
