// The measuring mode's report: lines for people, or one JSON object.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/build_info.h"
#include "cli/measuring.h"
#include "cli/report_metadata.h"
#include "platform/platform.h"

namespace ferrowick::cli {

struct MeasurementReport {
  std::span<const RunRecord> records;  // warm-ups first, in the order run
  BuildInfo build;
  MachineState machine{};
  int processes = 1;  // the runs were spread over this many processes
  std::optional<std::string> label{};
};

// The runs whose workload values differ from the first run's, named as the
// report names them: "warm-up 2", "run 3".
std::vector<std::string> runs_with_other_work(std::span<const RunRecord> records);

std::string text_report(const MeasurementReport& report);
std::string json_report(const MeasurementReport& report);

}  // namespace ferrowick::cli
