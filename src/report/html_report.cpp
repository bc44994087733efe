/*
 * Reshapes a measurement, a jobs run or a comparison into the plain structures of an HTML page and
 * passes them to the renderers. For a measurement and a jobs run, the timed runs are gathered in
 * TimedRuns without the warm-ups, and timed_series turns them into summary, histogram and the
 * busy-machine warning. The caller then adds its own warnings and the facts, which must exist
 * before insert_second places a row behind the program's name. A comparison takes its ratios and
 * verdict words from its rows through compared_figures and works out no ratio itself.
 */
#include "report/html_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "report/report_metadata.h"
#include "stats/histogram.h"
#include "stats/ratio_interval.h"
#include "stats/statistics.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using report::HtmlBin;
using report::HtmlFact;
using report::HtmlRun;
using report::HtmlSummary;

// The fields are filled by position, so the order here must follow the declaration of HtmlSummary.
// A changed order of fields of the same type would still compile and show wrong figures.
HtmlSummary html_summary(const Summary& s) {
  return {s.runs,           s.minimum, s.lower_quartile,     s.median,
          s.upper_quartile, s.mean,    s.standard_deviation, s.percentile_95,
          s.maximum};
}

// The bins of the text report's histogram, as counts.
std::vector<HtmlBin> html_histogram(const std::vector<double>& seconds, const Summary& summary) {
  // Without runs there is no range to divide into bins.
  if (seconds.empty()) return {};
  const int bins = histogram_bins(static_cast<int>(seconds.size()), summary.minimum, summary.maximum);
  // With a minimum of 1 s, a maximum of 3 s and 4 bins, the width is 0.5 s and the bins begin at
  // 1, 1.5, 2 and 2.5 s.
  const double width = (summary.maximum - summary.minimum) / bins;
  std::vector<HtmlBin> out;
  for (int bin = 0; bin < bins; ++bin) {
    const double low = summary.minimum + width * bin;
    // The last bin ends at the maximum itself, as adding up widths could miss it by a rounding
    // error.
    out.push_back({low, bin + 1 == bins ? summary.maximum : low + width, 0});
  }
  for (const double s : seconds) {
    // The slowest run falls just past the last bin: (3 - 1) / 0.5 gives 4 where the last index is
    // 3, so the clamp brings it back. When all times are equal the width is 0, and the runs go to
    // the first bin without a division by zero.
    const int bin = width > 0 ? std::clamp(static_cast<int>((s - summary.minimum) / width), 0, bins - 1) : 0;
    ++out[static_cast<std::size_t>(bin)].count;
  }
  return out;
}

// Timed runs with their process or worker, in the order run.
struct TimedRuns {
  // The three vectors run in parallel: add appends to each, so one index means the same run in all
  // of them. The integer times feed summarise, the seconds feed the histogram and the page.
  std::vector<HtmlRun> runs;
  std::vector<std::int64_t> nanoseconds;
  std::vector<double> seconds;
  void add(int group, std::int64_t time) {
    runs.push_back({group, static_cast<double>(time) / 1e9});
    nanoseconds.push_back(time);
    seconds.push_back(runs.back().seconds);
  }
};

// The summary, histogram and runs of a page.
report::HtmlSeries timed_series(std::string title, const TimedRuns& timed) {
  report::HtmlSeries series;
  series.title = std::move(title);
  series.runs = timed.runs;
  // A series without timed runs keeps its title and gets no summary, so summarise is not called on
  // an empty list.
  if (timed.runs.empty()) return series;
  const std::vector<double>& seconds = timed.seconds;
  const std::vector<std::int64_t>& nanoseconds = timed.nanoseconds;
  // The times go in as nanoseconds, but the summary is in seconds: the histogram sets its minimum
  // and maximum against the seconds of the runs.
  const Summary summary = summarise(nanoseconds);
  series.summary = html_summary(summary);
  series.histogram = html_histogram(seconds, summary);
  if (summary.busy()) {
    series.warnings.push_back("The middle half of the runs spreads over " +
                              fixed_decimals(summary.iqr_over_median * 100, 1) +
                              " % of the median (more than " + fixed_decimals(busy_threshold * 100, 0) +
                              " %): the machine was probably busy. Close other programs and measure again.");
  }
  return series;
}

// The program and the label, then the text report's rows of build and machine.
std::vector<HtmlFact> facts_of(const std::optional<std::string>& label, const BuildInfo& build,
                               const MachineState& machine) {
  std::vector<HtmlFact> facts;
  facts.emplace_back("Program", "ferrowick " + std::string(program_version));
  // An empty label is still listed here, while title_of treats it as no label.
  if (label) facts.emplace_back("Label", *label);
  // The pair is a copy, so the name can be shortened and both strings moved out of it.
  for (auto [name, value] : metadata_rows(build, machine)) {
    // The rows are shared with the text report; a colon at the end of a name is dropped for the
    // page.
    if (name.ends_with(':')) name.pop_back();
    facts.emplace_back(std::move(name), std::move(value));
  }
  return facts;
}

// Appends behind the warnings already there, and looks at the state of the machine at the start of
// the run.
void add_warnings(report::HtmlSeries& series, const MachineState& machine) {
  for (std::string& warning : preflight_warnings(machine.start))
    series.warnings.push_back(std::move(warning));
}

// An empty label would leave the page without a title, so it falls back like a missing one.
std::string title_of(const std::optional<std::string>& label, const std::string& otherwise) {
  return label && !label->empty() ? *label : otherwise;
}

// The one place the page takes its figures from the comparison: ratio, interval and verdict words
// of one row, as the comparison model gives them.
struct ComparedFigures {
  double ratio = 1;
  double low = 1;
  double high = 1;
  std::string verdict;
};

// The verdict in the JSON report's words, spelt for reading.
ComparedFigures compared_figures(const ComparedResult& row) {
  std::string verdict = verdict_name(row);
  std::replace(verdict.begin(), verdict.end(), '_', ' ');
  // The base is compared with itself: ratio 1 and an interval without width, whatever its ratio
  // field holds.
  if (row.base) return {1, 1, 1, verdict};
  const stats::RatioInterval& r = row.ratio;
  // No interval to draw: the estimate alone, as a mark without width.
  if (r.verdict == stats::RatioVerdict::too_few_processes) return {r.ratio, r.ratio, r.ratio, verdict};
  // The gate is mentioned only for rows that have an interval, as the base and rows with too few
  // processes have returned by now.
  if (row.slower_than_allowed) verdict += ", beyond the gate";
  return {r.ratio, r.low, r.high, verdict};
}

// A fact's value as JSON text shown plainly: strings without their quotes;
// "" (not known) for null or a result without it.
std::string fact_text(const std::optional<std::string>& value) {
  if (!value) return {};
  // With exceptions switched off, text that is not JSON comes back as a discarded value and is
  // shown as it stands. A number such as 8 also keeps its own spelling, as the input text is
  // returned and not a new serialisation.
  const auto parsed = nlohmann::json::parse(*value, nullptr, false);
  if (parsed.is_discarded()) return *value;
  if (parsed.is_null()) return {};
  if (parsed.is_string()) return parsed.get<std::string>();
  return *value;
}

// A fact right after the program's name, which facts_of puts first.
void insert_second(std::vector<report::HtmlFact>& facts, std::string name, std::string value) {
  report::HtmlFact fact{std::move(name), std::move(value)};
  if (facts.empty()) {
    facts.push_back(std::move(fact));
    return;
  }
  facts.insert(std::next(facts.begin()), std::move(fact));
}

}  // namespace

report::HtmlSeries html_series(const MeasurementReport& report) {
  TimedRuns runs;
  for (const RunRecord& record : report.records) {
    // Warm-ups stay out of the figures and out of the count in the title, though
    // runs_with_other_work below still sees them.
    if (!record.warmup) runs.add(record.process, record.nanoseconds);
  }
  const std::string counted = plural(runs.runs.size(), "run", "runs");
  report::HtmlSeries series = timed_series(
      title_of(report.label, "ferrowick " + std::string(program_version) + ": " + counted), runs);
  if (report.interrupted) {
    // Put in front because timed_series may already have added the busy warning, and a reader
    // should first learn that runs are absent.
    series.warnings.insert(
        series.warnings.begin(),
        "Interrupted: " + counted + " of the " + std::to_string(report.runs_requested) + " asked for.");
  }
  const std::vector<std::string> other = runs_with_other_work(report.records);
  if (!other.empty()) {
    std::string names;
    for (const std::string& name : other) names += (names.empty() ? "" : ", ") + name;
    series.warnings.push_back("The workload differed from the first run's in " + names + ".");
  }
  add_warnings(series, report.machine);
  series.facts = facts_of(report.label, report.build, report.machine);
  // Needs at least one record. The workload is that of the first record, warm-up or not, the same
  // run the warning above compares with.
  insert_second(series.facts, "Workload", report.records.front().workload);
  return series;
}

report::HtmlJobs html_jobs(const JobsReport& report) {
  TimedRuns runs;
  for (const WorkerResult& worker : report.workers) {
    // The workers' runs form one pooled series, worker after worker, with the worker's number as
    // the group.
    for (const WorkerRun& run : worker.runs) {
      if (!run.warmup) runs.add(worker.worker, run.nanoseconds);
    }
  }
  report::HtmlJobs jobs;
  const std::size_t n = report.workers.size();
  jobs.workers = timed_series(title_of(report.label, "ferrowick " + std::string(program_version) + ": " +
                                                         plural(n, "worker", "workers") + " at once"),
                              runs);
  // The reference's times are kept apart from the pooled series, so they do not enter its summary
  // or histogram.
  for (const WorkerRun& run : report.reference.runs) {
    if (!run.warmup) jobs.reference_seconds.push_back(static_cast<double>(run.nanoseconds) / 1e9);
  }
  // Without a round that gives a throughput of both sides there is no scaling, and the page's
  // field stays empty. The factor can also be there without its interval.
  if (const auto scale = scaling_interval_of(report)) {
    jobs.scaling = report::HtmlScaling{static_cast<int>(n), scale->factor, scale->efficiency, std::nullopt};
    if (scale->factor_low && scale->factor_high)
      jobs.scaling->factor_interval = {*scale->factor_low, *scale->factor_high};
  }
  if (report.interrupted)
    jobs.workers.warnings.insert(jobs.workers.warnings.begin(),
                                 "Interrupted: the runs each worker finished before it was asked to stop.");
  // The message comes without a full stop, so that each report can set it into its own sentence.
  if (const auto other = other_work_message(report)) jobs.workers.warnings.push_back(*other + ".");
  add_warnings(jobs.workers, report.machine);
  jobs.workers.facts = facts_of(report.label, report.build, report.machine);
  std::string cpus = "the reference on CPU " + std::to_string(report.reference.cpu);
  for (const WorkerResult& worker : report.workers)
    cpus += "; worker " + std::to_string(worker.worker) + " on CPU " + std::to_string(worker.cpu);
  insert_second(jobs.workers.facts, "CPUs used", cpus);
  return jobs;
}

report::HtmlComparison html_comparison(const Comparison& comparison) {
  report::HtmlComparison page;
  // The first row decides the word for the whole page.
  if (!comparison.rows.empty() && comparison.rows.front().result->jobs > 1) page.group_word = "round";
  if (comparison.fail_if_slower) page.gate_threshold = stats::slower_threshold(*comparison.fail_if_slower);
  // There may be no base; the title then leaves out the "against" part.
  const auto base = std::find_if(comparison.rows.begin(), comparison.rows.end(),
                                 [](const ComparedResult& row) { return row.base; });
  page.title = "ferrowick " + std::string(program_version) + ": " +
               plural(comparison.rows.size(), "result", "results") +
               (base == comparison.rows.end() ? std::string() : " against " + base->result->name);
  for (const ComparedResult& row : comparison.rows) {
    const SavedResult& result = *row.result;
    report::HtmlComparedResult shown;
    // A label alone may be the same for two results, so the name follows it: label "fast" and name
    // "a" give "fast (a)".
    shown.name =
        result.label && !result.label->empty() ? *result.label + " (" + result.name + ")" : result.name;
    shown.base = row.base;
    shown.median = row.median_seconds;
    const ComparedFigures figures = compared_figures(row);
    shown.ratio = figures.ratio;
    shown.low = figures.low;
    shown.high = figures.high;
    shown.verdict = figures.verdict;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
      // Groups are numbered from 1 on the page, so index 0 becomes group 1.
      for (const std::int64_t ns : result.groups[g])
        shown.runs.push_back({static_cast<int>(g) + 1, static_cast<double>(ns) / 1e9});
    }
    page.results.push_back(std::move(shown));
  }
  for (const FactDifference& difference : comparison.differences) {
    report::HtmlFactDifference shown{difference.fact, {}};
    for (const FactDifference::Value& value : difference.values)
      shown.values.emplace_back(fact_text(value.value), value.names);
    page.differences.push_back(std::move(shown));
  }
  page.notes = comparison.notes;
  // The note on the method comes last, after the comparison's own notes.
  page.notes.push_back(method_note() + ".");
  return page;
}

std::string html_report(const MeasurementReport& report) {
  return report::render_series_page(html_series(report));
}
std::string jobs_html_report(const JobsReport& report) { return report::render_jobs_page(html_jobs(report)); }
std::string comparison_html(const Comparison& comparison) {
  return report::render_comparison_page(html_comparison(comparison));
}

}  // namespace ferrowick::cli
