// What a report says about the build and the machine, so that results can
// be compared, and the pre-flight check: the conditions that make figures
// unsteady, each with what to do about it. Nothing is changed on the system.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/value.h"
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

// The layout version of the JSON report. Within one version fields are only
// ever added (docs/ferrowick-report.schema.json).
inline constexpr int report_schema_version = 1;

// The members every JSON report opens with: the layout version, the program
// and its version, the label, when it was measured, the build, the system.
nlohmann::ordered_json report_head_json(const std::optional<std::string>& label, const BuildInfo& build,
                                        const MachineState& machine);
// The classic score as the full-screen run prints it, without its leading
// blank.
std::string classic_score(Single score);

// Where a run was made: its process and, under --jobs, its worker and CPU.
struct RunPlace {
  int process = 1;
  std::optional<int> worker{};
  int cpu = 0;
};

// One run of a report's "runs" or "warmups" list, numbered from 1.
// `started` is the monotonic reading the run's interval starts at.
nlohmann::ordered_json run_json(int number, const RunPlace& place, Single classic, std::int64_t started,
                                std::int64_t nanoseconds, const std::string& workload);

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

// How every text report ends: the label, the build and machine rows (names
// padded to `column`, values wrapped under it) and the pre-flight check.
std::string metadata_text(const std::optional<std::string>& label, const BuildInfo& build,
                          const MachineState& machine, std::size_t column);

}  // namespace ferrowick::cli
