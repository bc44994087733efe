// The measuring mode over several processes: the parent runs none of the
// work itself, it starts the children one after another and writes the one
// report of all their runs.
#include <algorithm>

#include "cli/build_info.h"
#include "cli/measurement_report.h"
#include "cli/processes.h"

namespace ferrowick::cli {
namespace {

constexpr int failure_status = 255;
// As after the signal that stopped the children (their status tells which).
constexpr int interrupted_status = 130;
constexpr int terminated_status = 143;

}  // namespace

int measure_in_processes(platform::Platform& platform, const MeasureOptions& options) {
  MachineState machine{platform.system_facts(), {}, platform.utc_time()};
  ProcessSeries series = run_in_processes(platform, options);
  machine.load_average_end = platform.system_facts().load_average;
  if (!series.failure.empty()) {
    platform.write_error_output("ferrowick: " + series.failure + "\n");
    platform.exit_process(failure_status);
  }
  if (!series.records.empty() && !std::all_of(series.records.begin(), series.records.end(),
                                              [](const RunRecord& record) { return record.warmup; })) {
    const MeasurementReport report{series.records, build_info(), machine, options.processes, options.label};
    platform.write_output(options.json ? json_report(report) : text_report(report));
    const std::vector<std::string> other = runs_with_other_work(series.records);
    if (!other.empty()) {
      platform.write_error_output("ferrowick: " + other.front() +
                                  " did other work than the first run: this build or this machine does not "
                                  "compute as it should\n");
      platform.exit_process(failure_status);
    }
  }
  platform.exit_process(
      series.interrupted ? (series.status == terminated_status ? terminated_status : interrupted_status) : 0);
  return 0;
}

}  // namespace ferrowick::cli
