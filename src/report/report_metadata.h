// What a report says about the build and the machine, so that results can
// be compared, and the pre-flight check: the conditions that make figures
// unsteady, each with what to do about it. Nothing is changed on the system.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/value.h"
#include "platform/platform.h"
#include "report/build_info.h"
#include "stats/outliers.h"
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
  std::optional<int> round{};  // --jobs: the round, from 1
};

// When a run was made, on the monotonic clock of the series it is part of.
struct RunTimes {
  std::int64_t started = 0;       // the monotonic reading the run's interval starts at
  std::int64_t nanoseconds = 0;   // its length
  std::int64_t series_start = 0;  // the reading the series started at (its parent's, with children)
};

// One run of a report's "runs" or "warmups" list, numbered from 1, with its
// start and end in nanoseconds from the series' start and whether it lies
// far out from the other timed runs (never for a warm-up).
nlohmann::ordered_json run_json(int number, const RunPlace& place, Single classic, const RunTimes& times,
                                const std::string& workload,
                                stats::OutlierSide outlier = stats::OutlierSide::none);

// "slow", "fast" or null, as reports name an outlier.
nlohmann::ordered_json outlier_json(stats::OutlierSide outlier);

struct OutlierCounts {
  int slow = 0;
  int fast = 0;
};
OutlierCounts outlier_counts(std::span<const stats::RunScore> scores);
// "1 slow, 2 fast", "3 fast" or "none".
std::string outlier_count_text(std::span<const stats::RunScore> scores);
// The rule, as the text reports give it after the count: "by |0.6745 (time -
// median) / MAD| > 3.5".
std::string outlier_rule_text();
// A summary's count of outliers and the rule's limit: {"slow", "fast", "limit"}.
nlohmann::ordered_json outliers_json(std::span<const stats::RunScore> scores);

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
