#include "cli/command_line.h"

#include <memory>

#include "cli/arguments.h"
#include "cli/build_info.h"
#include "cli/compare.h"
#include "cli/measurement_report.h"
#include "cli/processes.h"
#include "memory/storage_pool.h"
#include "runtime/program.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

constexpr int success_status = 0;
constexpr int usage_status = 2;
constexpr int failure_status = 255;

constexpr std::string_view usage_text =
    "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT] [--json]\n"
    "       ferrowick compare [--json] BASE.json OTHER.json...\n"
    "       ferrowick --help | --version\n"
    "\n"
    "Without arguments, runs the benchmark on the full screen and shows its score,\n"
    "the elapsed seconds by the time-of-day clock.\n"
    "\n"
    "With any of the options below, measures instead: complete runs of the same\n"
    "work, each from the program's start-up state, with no screen, timed by the\n"
    "time-of-day clock and by a monotonic clock in nanoseconds; then a summary of\n"
    "the precise times in seconds.\n"
    "\n"
    "Options:\n"
    "  --runs N         N timed runs, 1 to 10000 (default 10)\n"
    "  --warmup K       K untimed runs first in each process, 1 to 10000 (default 0)\n"
    "  --processes P    the runs shared out over P fresh processes, 1 to N\n"
    "                   (default one per two runs, at most 20; 1: all in this one)\n"
    "  --label TEXT     a name for the result, kept in its report\n"
    "  --json           the report as one JSON object\n"
    "  --help           this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "'ferrowick compare --help' tells how results are compared.\n"
    "\n"
    "Exit status: 0 when done, 2 for a bad argument, 255 after a run-time error,\n"
    "a failed or killed process, or when the runs did not all do the same work.\n"
    "See ferrowick(1) for the report's fields.\n";

// Leaves the program entry once its end sequence has put everything back.
struct DifferentWork {};

struct AlignedUnit {
  alignas(StoragePool::unit_bytes) std::byte bytes[StoragePool::unit_bytes];
};

}  // namespace

int measure(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  try {
    program_entry(platform, [&](BenchmarkDevices& devices, BenchmarkVariables&) {
      // The region a fresh pool stands on in every run, as large as the
      // classic run's.
      constexpr std::size_t units = storage_pool_cap / StoragePool::unit_bytes;
      const auto region = std::make_unique<AlignedUnit[]>(units);
      const std::span<std::byte> bytes(region[0].bytes, storage_pool_cap);
      const RunOnce real_run = [&] { return run_from_startup_state(devices.platform, bytes); };

      MachineState machine{devices.platform.system_facts(), {}, devices.platform.utc_time()};
      const std::vector<RunRecord> records =
          run_series(devices.platform, options, run_once ? run_once : real_run);
      machine.load_average_end = devices.platform.system_facts().load_average;
      const MeasurementReport report{records, build_info(), machine, 1, options.label};
      devices.platform.write_output(options.json ? json_report(report) : text_report(report));
      const std::vector<std::string> other = runs_with_other_work(records);
      if (!other.empty()) {
        devices.platform.write_error_output("ferrowick: " + other.front() +
                                            " did other work than the first run: this build or this "
                                            "machine does not compute as it should\n");
        throw DifferentWork{};
      }
    });
  } catch (const DifferentWork&) {
    platform.exit_process(failure_status);
  }
  return success_status;  // not reached: the entry ends the process
}

int run_command_line(platform::Platform& platform, std::span<const std::string_view> arguments) {
  if (!arguments.empty() && arguments.front() == "compare")
    return run_compare(platform, arguments.subspan(1));
  const Command command = parse_arguments(arguments);
  int status = success_status;
  switch (command.action) {
    case Action::Classic: return program_entry(platform);
    case Action::Measure:
      if (command.options.processes > 1) return measure_in_processes(platform, command.options);
      return measure(platform, command.options);
    case Action::Help: platform.write_output(usage_text); break;
    case Action::Version: platform.write_output("ferrowick " + std::string(program_version) + "\n"); break;
    case Action::Refuse:
      platform.write_error_output(command.message + "\n");
      status = usage_status;
      break;
  }
  platform.exit_process(status);
  return status;  // not reached: exit_process ends the process
}

}  // namespace ferrowick::cli
