// The measuring mode's reports: lines for people, one JSON object, a CSV
// table of the runs and a Markdown table of the summary.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "report/build_info.h"
#include "report/records.h"
#include "report/report_metadata.h"
#include "report/report_output.h"
#include "stats/histogram.h"
#include "stats/outliers.h"

namespace ferrowick::cli {

struct MeasurementReport {
  std::span<const RunRecord> records;  // warm-ups first, in the order run; at least one timed run
  BuildInfo build;
  MachineState machine{};
  int runs_requested = 0;
  bool interrupted = false;  // a stop request cut the series short
  int processes = 1;         // the runs were spread over this many processes
  std::optional<std::string> label{};
  std::int64_t series_start = 0;  // the monotonic reading the series started at; runs are placed from it
};

// The runs, warm-ups among them, whose workload values differ from the first
// run's, named as the report names them: "warm-up 2", "run 3".
std::vector<std::string> runs_with_other_work(std::span<const RunRecord> records);

// The spread of the timed runs' times between and within processes, as
// fractions of their mean: the standard deviation of the processes' mean
// times, and the pooled standard deviation of the runs around their own
// process's mean. Nothing where it is not defined (one process; no process
// with two runs).
struct ProcessSpread {
  std::optional<double> between;
  std::optional<double> within;
};
ProcessSpread process_spread(std::span<const RunRecord> records);

// How the text report counts the outliers among timed runs: "1 slow, 2 fast
// by |0.6745 (time - median) / MAD| > 3.5", or "none by ...".
std::string outliers_text(std::span<const stats::RunScore> scores);

// The spread as the text report words it.
std::string process_spread_text(const ProcessSpread& spread);

std::string text_report(const MeasurementReport& report, const HistogramStyle& style);
std::string json_report(const MeasurementReport& report);
std::string csv_report(const MeasurementReport& report);
// The same, written run by run as they are produced.
void text_report(const MeasurementReport& report, const HistogramStyle& style, ReportOutput& out);
void json_report(const MeasurementReport& report, ReportOutput& out);
void csv_report(const MeasurementReport& report, ReportOutput& out);
std::string markdown_report(const MeasurementReport& report);

}  // namespace ferrowick::cli
