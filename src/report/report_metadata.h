// What a report says about the build and the machine, so that results can
// be compared, and the pre-flight check: the conditions that make figures
// unsteady, each with what to do about it. Nothing is changed on the system.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "report/build_info.h"
#include "stats/statistics.h"

namespace ferrowick::cli {

// The machine at the start of a series, and the one fact that changes
// while it runs.
struct MachineState {
  platform::SystemFacts start;
  std::optional<double> load_average_end;
  std::string measured_at;  // UTC, ISO 8601, when the series started
};

nlohmann::ordered_json build_json(const BuildInfo& build);
nlohmann::ordered_json system_json(const MachineState& machine);
// A series' summary in seconds, with the spread check and its threshold.
nlohmann::ordered_json summary_json(const Summary& summary);

// Rows for the text report: a name ("Build:") and its value; unknown facts
// say so.
std::vector<std::pair<std::string, std::string>> metadata_rows(const BuildInfo& build,
                                                               const MachineState& machine);

// One short line per condition found, each saying what to do.
std::vector<std::string> preflight_warnings(const platform::SystemFacts& facts);

// The text in lines of at most `width` columns, broken at blanks, each
// line after the first indented by `indent` blanks, each ended by a line
// feed. A word longer than a line stands on a line of its own.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width = 80);

}  // namespace ferrowick::cli
