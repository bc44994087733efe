/*
 * Turns the records of one measured series into text, JSON, CSV and Markdown. The text, JSON and
 * Markdown reports first divide the records into warm-ups and timed runs, then compute their
 * summary from the timed runs that count; CSV goes straight through the records. Text, JSON and
 * CSV are written piece by piece to an output, and their string-returning overloads run the same
 * writers into a buffer. Whether a stopped run counts is decided by one shared rule, so the
 * summary, the outlier marks and the spread between processes rest on the same runs. The text and
 * JSON reports read the first record's workload, so they need at least one record.
 */
#include "report/measurement_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "console/text_console.h"
#include "report/terminal_text.h"
#include "stats/ratio_interval.h"
#include "stats/statistics.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using Json = nlohmann::ordered_json;

// The pointers refer into the records given to split(), so those must outlive this object. With
// three timed runs of which the second was stopped, `timed` holds 3, `nanoseconds` 2 and `stopped`
// is 1; with all three stopped, `nanoseconds` holds 3, `stopped` is 0 and `all_stopped` is true.
struct Split {
  std::vector<const RunRecord*> timed;
  std::vector<const RunRecord*> warmups;
  // Of the timed runs the figures are made of: those the series was not
  // stopped during, or all when it was stopped during every one.
  std::vector<std::int64_t> nanoseconds;
  // The same runs in the same order as `nanoseconds`, for the histogram, which is drawn in
  // seconds.
  std::vector<double> seconds;
  std::size_t stopped = 0;   // timed runs left out
  bool all_stopped = false;  // then none is left out
};

// The one rule for which runs make the figures. split(), timed_marks() and process_spread() all
// use it; if one of them decided differently, marks would land on the wrong runs or the spread
// would describe other runs than the summary.
bool counted(const RunRecord& record, bool every_run_stopped) {
  return !record.warmup && (!record.stopped || every_run_stopped);
}

// Warm-ups pass the test so that they cannot hide that every timed run was stopped. Without any
// timed run the answer is true as well, which changes nothing, as there is then no run to count.
bool every_run_stopped(std::span<const RunRecord> records) {
  return std::all_of(records.begin(), records.end(),
                     [](const RunRecord& record) { return record.warmup || record.stopped; });
}

Split split(std::span<const RunRecord> records) {
  Split parts;
  // Exact sizes: a long series is not held twice while a vector grows.
  const auto timed = static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [](const RunRecord& record) { return !record.warmup; }));
  parts.timed.reserve(timed);
  parts.warmups.reserve(records.size() - timed);
  parts.nanoseconds.reserve(timed);
  parts.seconds.reserve(timed);
  // Needs a pass over all the records before the loop, because whether the first stopped run
  // counts depends on the runs after it.
  parts.all_stopped = every_run_stopped(records);
  for (const RunRecord& record : records) {
    if (record.warmup) {
      parts.warmups.push_back(&record);
      continue;
    }
    // Stopped runs are kept here even when they are left out of the figures, so that the reports
    // still list them.
    parts.timed.push_back(&record);
    if (!counted(record, parts.all_stopped)) {
      ++parts.stopped;
      continue;
    }
    parts.nanoseconds.push_back(record.nanoseconds);
    parts.seconds.push_back(static_cast<double>(record.nanoseconds) / 1e9);
  }
  return parts;
}

// One outlier mark per timed run, in the order of `parts.timed`, from the
// scores of the runs the figures are made of; a run left out has none.
std::vector<stats::OutlierSide> timed_marks(const Split& parts, std::span<const stats::RunScore> scores) {
  std::vector<stats::OutlierSide> marks;
  marks.reserve(parts.timed.size());
  // Position in `scores`, which has entries for counted runs only. For timed runs A, B, C with B
  // stopped, A takes scores[0], B gets none and C takes scores[1]; advancing on B too would leave
  // C without its mark.
  std::size_t next = 0;
  for (const RunRecord* record : parts.timed) {
    const bool in_figures = counted(*record, parts.all_stopped);
    marks.push_back(in_figures && next < scores.size() ? scores[next].outlier : stats::OutlierSide::none);
    if (in_figures) ++next;
  }
  return marks;
}

// The score exactly as the classic run prints it, without the sign position
// when it is blank ("8.984375E-02").

std::string padded(std::string text, std::size_t width) {
  // Text already at or over the width is returned whole, never cut, so a long value shifts its
  // line instead of losing characters.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The runs of one list; `marks` one per run (timed runs) or empty (warm-ups).
void runs_member(JsonObjectWriter& json, std::string_view key, const std::vector<const RunRecord*>& records,
                 std::int64_t series_start, std::span<const stats::OutlierSide> marks) {
  // Numbers start at 1 in each list, so the first warm-up and the first timed run are both number
  // 1.
  json.array_member(key, records.size(), [&](std::size_t index) {
    const RunRecord& record = *records[index];
    Json run = run_json(static_cast<int>(index) + 1, {record.process}, record.classic,
                        {record.started, record.nanoseconds, series_start}, record.workload,
                        marks.empty() ? stats::OutlierSide::none : marks[index]);
    // The key is present only on stopped runs; readers take its absence as not stopped.
    if (record.stopped) run["stopped"] = true;
    return run;
  });
}

// Lets the string overloads share the streaming writers: `write` fills a buffer whose text is then
// moved out. The move is spelled out because a returned member is not moved implicitly.
template <typename Write>
std::string whole(Write write) {
  WholeReport out;
  write(out);
  return std::move(out.text);
}

// The two leading spaces belong to the mark, so a line without one ends with no trailing blanks.
std::string outlier_mark(stats::OutlierSide side) {
  if (side == stats::OutlierSide::slow) return "  slow outlier";
  if (side == stats::OutlierSide::fast) return "  fast outlier";
  return "";
}

// Over listed_runs_at_most timed runs, the text report lists the first and
// the last listed_runs_each_end.
constexpr std::size_t listed_runs_at_most = 30;
// Twice this must not exceed listed_runs_at_most, or the unsigned subtraction in list_runs() could
// wrap around.
constexpr std::size_t listed_runs_each_end = 10;

std::string header(const MeasurementReport& report, const Split& parts) {
  std::string out = "ferrowick " + std::string(program_version) + ": ";
  // Counts every timed run, stopped ones included, so it can be higher than the number of runs in
  // the summary.
  const int runs = static_cast<int>(parts.timed.size());
  out += report.interrupted ? "interrupted after " + std::to_string(runs) + " of " +
                                  plural(static_cast<std::size_t>(report.runs_requested), "run", "runs")
                            : plural(static_cast<std::size_t>(runs), "run", "runs");
  if (!parts.warmups.empty())
    out += " after " + plural(static_cast<int>(parts.warmups.size()), "warm-up run", "warm-up runs");
  return out + "\n";
}

// One run's line of the text report: its number, its process when the series
// spreads over several, its classic score and precise time, and its marks.
std::string run_line(int number, const RunRecord& record, bool spread_out, stats::OutlierSide mark) {
  // The widths follow the headings in text_report(): 5 for "  Run" and 7 for "Process", both
  // aligned right. A change here needs the same change there.
  const std::string run = std::to_string(number);
  const std::string process = std::to_string(record.process);
  return std::string(run.size() < 5 ? 5 - run.size() : 0, ' ') + run + "  " +
         (spread_out ? std::string(process.size() < 7 ? 7 - process.size() : 0, ' ') + process + "  " : "") +
         padded(format_number(record.classic) + " ", 15) + " " + nanoseconds_as_seconds(record.nanoseconds) +
         " s" + (record.stopped ? "  stopped" : "") + outlier_mark(mark) + "\n";
}

// The run lines, each written as soon as it is made together with what `out`
// holds before it. A long series lists its first and last runs only, so that
// the summary stays on the screen; the JSON and CSV exports keep every run.
void list_runs(std::string& out, const Split& parts, std::span<const stats::OutlierSide> marks,
               bool spread_out, ReportOutput& output) {
  // With 31 timed runs, 31 - 20 = 11 are left out: runs 1 to 10 and 22 to 31 are listed, 11 to 21
  // are not. With 30, nothing is left out.
  const std::size_t left_out =
      parts.timed.size() > listed_runs_at_most ? parts.timed.size() - 2 * listed_runs_each_end : 0;
  int number = 0;
  for (const RunRecord* record : parts.timed) {
    ++number;
    if (left_out > 0 && number > static_cast<int>(listed_runs_each_end) &&
        number <= static_cast<int>(listed_runs_each_end + left_out)) {
      // Added once, at the first run skipped. It waits in `out` and is written together with the
      // next listed run.
      if (number == static_cast<int>(listed_runs_each_end) + 1)
        out += "  ... " + plural(left_out, "run", "runs") + " left out here (JSON and CSV keep them all)\n";
      continue;
    }
    out += run_line(number, *record, spread_out, marks[static_cast<std::size_t>(number - 1)]);
    output.write(out);
    // Emptied so that nothing is written twice. The caller goes on appending to the same string;
    // if there was no timed run, it still holds the header.
    out.clear();
  }
}

std::string workload_text(const MeasurementReport& report) {
  // The comparison covers warm-ups too, so a warm-up that did other work is named here although it
  // has no line in the list.
  const std::vector<std::string> other = runs_with_other_work(report.records);
  if (other.empty()) return "identical in every run (" + report.records.front().workload + ")";
  std::string names;
  for (const std::string& name : other) names += (names.empty() ? "" : ", ") + name;
  return "DIFFERENT from the first run's in " + names;
}

// The labelled figures below the run lines.
std::string summary_rows(const MeasurementReport& report, const Split& parts, const Summary& summary,
                         std::span<const stats::RunScore> scores) {
  std::string out;
  const auto row = [&out](std::string_view label, const std::string& value) {
    // Labels fill 18 columns and wrapped lines get the same indent, matching the 18 that
    // text_report() passes for the metadata below.
    out += wrapped(padded(std::string(label), 18) + value, 18);
  };
  row("Runs:", std::to_string(summary.runs));
  // When every run was stopped, split() leaves none out and the count is 0, so this row is missing
  // and the figures are those of the stopped runs.
  if (parts.stopped > 0)
    row("Stopped:", plural(parts.stopped, "run", "runs") + " left out of the figures (stopped by Ctrl-Z)");
  row("Minimum:", four_digits(summary.minimum) + " s");
  row("Median:", four_digits(summary.median) + " s");
  row("Mean:", four_digits(summary.mean) + " s (standard deviation " +
                   four_digits(summary.standard_deviation) + " s)");
  row("Maximum:", four_digits(summary.maximum) + " s");
  row("95th percentile:", four_digits(summary.percentile_95) + " s");
  row("Spread:", fixed_decimals(summary.iqr_over_median * 100, 2) + " % (interquartile range / median)");
  if (summary.runs > 1) row("Outliers:", outliers_text(scores));
  if (report.processes > 1)
    row("Processes:",
        std::to_string(report.processes) + "; " + process_spread_text(process_spread(report.records)));
  if (report.processes < stats::minimum_processes)
    row("Processes:", std::to_string(report.processes) + ", too few to compare: compare needs " +
                          std::to_string(stats::minimum_processes) + " per result (--processes " +
                          std::to_string(stats::minimum_processes) + " or more)");
  row("Workload:", workload_text(report));
  return out;
}

// Empty unless the runs spread too widely for a quiet machine.
std::string busy_warning(const Summary& summary) {
  if (!summary.busy()) return {};
  return "\nWarning: the middle half of the runs spreads over " +
         fixed_decimals(summary.iqr_over_median * 100, 1) + " % of the median (more than " +
         fixed_decimals(busy_threshold * 100, 0) +
         " %): the machine was probably busy.\n"
         "Close other programs and measure again.\n";
}

}  // namespace

// Compares each record with the first one, whichever kind that is. Warm-ups and timed runs have
// separate counters, which run on across processes, so the names match the numbers in the text and
// JSON lists. Without records the result is empty.
std::vector<std::string> runs_with_other_work(std::span<const RunRecord> records) {
  std::vector<std::string> names;
  int warmup = 0;
  int run = 0;
  for (const RunRecord& record : records) {
    // Built for every record, also for matching ones, because this is what advances the counters.
    // For a warm-up and two runs of which only the last differs, the result is "run 2".
    const std::string name =
        record.warmup ? "warm-up " + std::to_string(++warmup) : "run " + std::to_string(++run);
    if (record.workload != records.front().workload) names.push_back(name);
  }
  return names;
}

std::string text_report(const MeasurementReport& report, const HistogramStyle& style) {
  return whole([&](ReportOutput& out) { text_report(report, style, out); });
}

void text_report(const MeasurementReport& report, const HistogramStyle& style, ReportOutput& output) {
  const Split parts = split(report.records);
  const Summary summary = summarise(parts.nanoseconds);
  // The scores come in the order of `parts.nanoseconds`, which timed_marks() relies on to match
  // them to the listed runs.
  const std::vector<stats::RunScore> scores = stats::score_runs(parts.nanoseconds);
  const std::vector<stats::OutlierSide> marks = timed_marks(parts, scores);
  const bool spread_out = report.processes > 1;
  std::string out = header(report, parts);
  out += spread_out ? "\n  Run  Process  Classic score   Precise time\n"
                    : "\n  Run  Classic score   Precise time\n";
  // Writes the header with the first run line and hands `out` back empty, so what is appended
  // below is the part after the list.
  list_runs(out, parts, marks, spread_out, output);
  out += "\n";
  out += summary_rows(report, parts, summary, scores);
  // A single run has no distribution to draw.
  if (summary.runs > 1) {
    out += "\n";
    out += histogram(parts.seconds, summary, style);
  }
  out += busy_warning(summary);
  out += "\n";
  output.write(out);
  output.write(metadata_text(report.label, report.build, report.machine, 18));
}

std::string json_report(const MeasurementReport& report) {
  return whole([&](ReportOutput& out) { json_report(report, out); });
}

void json_report(const MeasurementReport& report, ReportOutput& out) {
  const Split parts = split(report.records);
  const Summary summary = summarise(parts.nanoseconds);
  // The writer replaces bytes that are not UTF-8 (a processor name read
  // from the system) rather than refusing them.
  JsonObjectWriter json(out);
  json.members(report_head_json(report.label, report.build, report.machine));
  // Per process: of those that ran, when a stop request came before the last.
  std::set<int> processes_run;
  for (const RunRecord& record : report.records) processes_run.insert(record.process);
  // For 2 warm-ups in each of 3 processes that ran out of 5 asked for, this is 6 / 3 = 2; dividing
  // by 5 would give 1. The maximum keeps the divisor from being zero.
  json.member("warmup_runs", parts.warmups.size() / std::max<std::size_t>(processes_run.size(), 1));
  json.member("runs_requested", report.runs_requested);
  json.member("interrupted", report.interrupted);
  json.member("processes", report.processes);
  json.member("jobs", 1);
  const std::vector<stats::RunScore> scores = stats::score_runs(parts.nanoseconds);
  runs_member(json, "runs", parts.timed, report.series_start, timed_marks(parts, scores));
  // Warm-ups are not scored; the empty marks make each of them "none".
  runs_member(json, "warmups", parts.warmups, report.series_start, {});
  json.member("stopped_runs", parts.stopped);
  Json summary_object = summary_json(summary);
  summary_object["outliers"] = outliers_json(scores);
  const ProcessSpread spread = process_spread(report.records);
  // Null rather than a missing key when there is no value, as between processes when only one ran.
  summary_object["between_processes"] = spread.between ? Json(*spread.between) : Json(nullptr);
  summary_object["within_processes"] = spread.within ? Json(*spread.within) : Json(nullptr);
  json.member("summary", summary_object);
  json.member("workload", report.records.front().workload);
  json.member("workload_identical", runs_with_other_work(report.records).empty());
  json.end();
}

std::string csv_report(const MeasurementReport& report) {
  return whole([&](ReportOutput& out) { csv_report(report, out); });
}

void csv_report(const MeasurementReport& report, ReportOutput& out) {
  // The process last, so that readers of the first four columns stay right;
  // with it the file keeps what compare groups the runs by.
  out.write("run,classic,nanoseconds,workload,process\n");
  // Counts timed runs only, so the numbers agree with the text and JSON reports. Stopped runs get
  // a row like the others.
  int number = 0;
  for (const RunRecord& record : report.records) {
    if (record.warmup) continue;
    out.write(std::to_string(++number) + "," + classic_score(record.classic) + "," +
              std::to_string(record.nanoseconds) + "," + record.workload + "," +
              std::to_string(record.process) + "\n");
  }
}

std::string markdown_report(const MeasurementReport& report) {
  // The table is built from the same counted runs as the text summary, so both show the same
  // figures.
  const Split parts = split(report.records);
  const Summary summary = summarise(parts.nanoseconds);
  std::string out =
      "| Runs | Min [s] | Median [s] | Mean [s] | Std. dev. [s] | Max [s] | P95 [s] | IQR / median |\n";
  out += "|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  out += "| " + std::to_string(summary.runs) + " | " + four_digits(summary.minimum) + " | " +
         four_digits(summary.median) + " | " + four_digits(summary.mean) + " | " +
         four_digits(summary.standard_deviation) + " | " + four_digits(summary.maximum) + " | " +
         four_digits(summary.percentile_95) + " | " + fixed_decimals(summary.iqr_over_median * 100, 2) +
         " % |\n";
  return out;
}

// Both spreads are standard deviations divided by the mean of all counted runs. For times 90 and
// 110 in one process and 190 and 210 in another, the mean is 150 and the process means are 100 and
// 200: between is 70.7 / 150 = 0.47, within is sqrt(400 / 2) / 150 = 0.09.
ProcessSpread process_spread(std::span<const RunRecord> records) {
  std::map<int, std::vector<double>> groups;
  double sum = 0;
  int count = 0;
  const bool all_stopped = every_run_stopped(records);
  for (const RunRecord& record : records) {
    if (!counted(record, all_stopped)) continue;
    // A group exists only once it has a counted run, so its size is at least 1 when its mean is
    // taken below.
    groups[record.process].push_back(static_cast<double>(record.nanoseconds));
    sum += static_cast<double>(record.nanoseconds);
    ++count;
  }
  ProcessSpread spread;
  // The mean divides both results, so without runs or with a zero sum both stay unset.
  if (count == 0 || sum <= 0) return spread;
  const double mean = sum / count;
  std::vector<double> means;
  double squares_within = 0;
  int freedom_within = 0;
  for (const auto& [process, times] : groups) {
    double group_sum = 0;
    for (const double time : times) group_sum += time;
    const double group_mean = group_sum / static_cast<double>(times.size());
    means.push_back(group_mean);
    for (const double time : times) squares_within += (time - group_mean) * (time - group_mean);
    // Each process gives up one degree of freedom for its own mean; a process with a single run
    // adds nothing.
    freedom_within += static_cast<int>(times.size()) - 1;
  }
  // The sample deviation divides by the number of means less one, so one process alone has no
  // spread between.
  if (means.size() >= 2) {
    // Weighs each process equally, whatever its number of runs, unlike `mean`, where a process
    // with more runs weighs more.
    double mean_of_means = 0;
    for (const double m : means) mean_of_means += m;
    mean_of_means /= static_cast<double>(means.size());
    double squares = 0;
    for (const double m : means) squares += (m - mean_of_means) * (m - mean_of_means);
    spread.between = std::sqrt(squares / static_cast<double>(means.size() - 1)) / mean;
  }
  // Stays unset when each process has just one counted run.
  if (freedom_within > 0) spread.within = std::sqrt(squares_within / freedom_within) / mean;
  return spread;
}

std::string outliers_text(std::span<const stats::RunScore> scores) {
  return outlier_count_text(scores) + " " + outlier_rule_text();
}

std::string process_spread_text(const ProcessSpread& spread) {
  // Fractions become percentages, 0.0123 giving "1.23 %"; a spread that process_spread() left
  // unset shows as "-", which keeps it apart from a true zero.
  const auto percent = [](std::optional<double> fraction) {
    return fraction ? fixed_decimals(*fraction * 100, 2) + " %" : std::string("-");
  };
  return "spread of their means " + percent(spread.between) + ", within them " + percent(spread.within);
}

}  // namespace ferrowick::cli
