// The exporters of the formats a comparison has no other test of, and the
// text report's cut of a long series.
#include "report/exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "stats/ratio_interval.h"

namespace ferrowick::cli {
namespace {

std::vector<SavedResult> two_results() {
  SavedResult base;
  base.name = "a,\"b\".json";
  base.label = "x|y";
  base.workload = "w";
  base.groups = {{100, 100, 100}};
  base.runs = 3;
  SavedResult other = base;
  other.name = "c.json";
  other.label.reset();
  other.groups = {{50, 50, 50}};
  return {base, other};
}

TEST(Exporter, ComparisonRowsQuoteWhatWouldBreakTheirFormat) {
  const std::vector<SavedResult> results = two_results();
  const Comparison comparison = compare_results(results);
  const std::string csv = render(*exporter_for(Format::Csv), &comparison);
  EXPECT_EQ(csv,
            "name,label,base,median_seconds,runs,processes,ratio,low,high\n"
            "c.json,,0,0.000000050,3,1,2.0000,,\n"
            "\"a,\"\"b\"\".json\",x|y,1,0.000000100,3,1,1.0000,,\n");
  const std::string markdown = render(*exporter_for(Format::Markdown), &comparison);
  EXPECT_NE(markdown.find("| a,\"b\".json | x\\|y | "), std::string::npos) << markdown;
  EXPECT_EQ(render(*exporter_for(Format::Json), &comparison), comparison_json(comparison));
}

// The HTML page of a series: the timed runs in their order with their
// process, the summary and histogram of those alone, the facts of the input
// (when it was measured among them) and the pre-flight warnings.
TEST(Exporter, HtmlSeriesHoldsTheTimedRunsInOrderWithTheirProcessAndTheFacts) {
  const std::vector<RunRecord> records = {{true, Single(0.0f), 900, "w", 1},
                                          {false, Single(0.0f), 300, "w", 1},
                                          {false, Single(0.0f), 100, "w", 1},
                                          {false, Single(0.0f), 200, "w", 2},
                                          {false, Single(0.0f), 400, "v", 2}};
  MachineState machine;
  machine.start.governor = "powersave";
  machine.measured_at = "2026-12-25T10:00:00Z";
  const MeasurementReport report{records, {"Release", "GNU", "12.2.0"}, machine, 4, false, 2, "nightly"};
  const report::HtmlSeries series = html_series(report);
  EXPECT_EQ(series.title, "nightly");
  ASSERT_EQ(series.runs.size(), 4u) << "the warm-up is left out";
  const int groups[] = {1, 1, 2, 2};
  const double seconds[] = {300e-9, 100e-9, 200e-9, 400e-9};
  int binned = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(series.runs[i].group, groups[i]);
    EXPECT_EQ(series.runs[i].seconds, seconds[i]);
  }
  for (const report::HtmlBin& bin : series.histogram) binned += bin.count;
  EXPECT_EQ(binned, 4);
  EXPECT_EQ(series.histogram.front().low, 100e-9);
  EXPECT_EQ(series.histogram.back().high, 400e-9);
  EXPECT_EQ(series.summary.runs, 4);
  EXPECT_EQ(series.summary.median, 250e-9);
  const auto has = [](const auto& list, const auto& wanted) {
    return std::find(list.begin(), list.end(), wanted) != list.end();
  };
  EXPECT_TRUE(has(series.facts, report::HtmlFact{"Measured at", "2026-12-25T10:00:00Z"}));
  EXPECT_TRUE(has(series.facts, report::HtmlFact{"Label", "nightly"}));
  // The spread, the work that differed, then the pre-flight check.
  ASSERT_EQ(series.warnings.size(), 3u);
  EXPECT_NE(series.warnings[0].find("probably busy"), std::string::npos) << series.warnings[0];
  EXPECT_EQ(series.warnings[1], "The workload differed from the first run's in run 4.");
  EXPECT_NE(series.warnings[2].find("'powersave'"), std::string::npos) << series.warnings[2];
  EXPECT_EQ(render(*exporter_for(Format::Html), &report), report::render_series_page(series));
}

// The jobs page: each worker's timed runs by worker, the reference's apart,
// the scaling as the jobs report computes it.
TEST(Exporter, HtmlJobsHoldsEachWorkersRunsTheReferenceAndTheScaling) {
  const auto worker = [](int number, int cpu, std::int64_t length) {
    WorkerResult result{number, cpu, {}, 0};
    result.runs.push_back({true, Single(0.0f), 0, 999, "w"});
    for (std::int64_t start = 1000; start < 1000 + 3 * length; start += length)
      result.runs.push_back({false, Single(0.0f), start, length, "w"});
    return result;
  };
  JobsReport report;
  report.reference = worker(0, 4, 100);
  report.workers = {worker(1, 4, 100), worker(2, 5, 200)};
  const report::HtmlJobs jobs = html_jobs(report);
  EXPECT_EQ(jobs.reference_seconds, (std::vector<double>{100e-9, 100e-9, 100e-9})) << "no warm-up";
  ASSERT_EQ(jobs.workers.runs.size(), 6u);
  EXPECT_EQ(jobs.workers.runs[2].group, 1);
  EXPECT_EQ(jobs.workers.runs[3].group, 2);
  EXPECT_EQ(jobs.workers.runs[3].seconds, 200e-9);
  const auto scale = scaling_of(report.reference, report.workers);
  ASSERT_TRUE(scale && jobs.scaling);
  EXPECT_EQ(jobs.scaling->workers, 2);
  EXPECT_EQ(jobs.scaling->factor, scale->factor);
  EXPECT_EQ(jobs.scaling->efficiency, scale->efficiency);
  EXPECT_EQ(render(*exporter_for(Format::Html), &report), report::render_jobs_page(jobs));
}

// The comparison's page: every result in the table's order, its ratio,
// interval and verdict in words, its runs by process, the facts that differ.
TEST(Exporter, HtmlComparisonHoldsEveryResultsRatioVerdictAndRunsByProcess) {
  std::vector<SavedResult> results = two_results();
  results[0].groups = {{100, 101}, {102, 99}};
  results[1].groups = {{50, 51}, {49, 50}};
  results[0].facts = {{"build.compiler", "\"GNU\""}};
  results[1].facts = {{"build.compiler", "null"}};
  const Comparison comparison = compare_results(results, 20);
  const report::HtmlComparison page = html_comparison(comparison);
  EXPECT_EQ(page.gate_threshold, stats::slower_threshold(20)) << "the gate's line";
  ASSERT_EQ(page.results.size(), 2u);
  const report::HtmlComparedResult& faster = page.results[0];
  EXPECT_EQ(faster.name, "c.json");
  EXPECT_FALSE(faster.base);
  EXPECT_EQ(faster.verdict, "faster");
  EXPECT_EQ(faster.ratio, comparison.rows[0].ratio.ratio);
  EXPECT_EQ(faster.low, comparison.rows[0].ratio.low);
  EXPECT_EQ(faster.high, comparison.rows[0].ratio.high);
  const report::HtmlComparedResult& base = page.results[1];
  EXPECT_EQ(base.name, "x|y (a,\"b\".json)") << "the label, then the file";
  EXPECT_TRUE(base.base);
  EXPECT_EQ(base.verdict, "base");
  ASSERT_EQ(base.runs.size(), 4u);
  EXPECT_EQ(base.runs[2].group, 2);
  EXPECT_EQ(base.runs[2].seconds, 102e-9);
  ASSERT_EQ(page.differences.size(), 1u);
  ASSERT_EQ(page.differences[0].values.size(), 2u);
  EXPECT_EQ(page.differences[0].values[0].first, "GNU") << "a string without its quotes";
  EXPECT_EQ(page.differences[0].values[1].first, "") << "null is not known";
  EXPECT_EQ(render(*exporter_for(Format::Html), &comparison), report::render_comparison_page(page));
  EXPECT_EQ(page.group_word, "process");
  // --jobs results are compared round by round, and the page says so.
  for (SavedResult& result : results) result.jobs = 2;
  const report::HtmlComparison rounds = html_comparison(compare_results(results));
  EXPECT_EQ(rounds.group_word, "round");
  EXPECT_NE(report::render_comparison_page(rounds).find("Runs by result and round"), std::string::npos);
}

// Each verdict in the page's words and the JSON report's, which are the same
// words, and the gate said on the page.
TEST(Exporter, HtmlComparisonSaysEachVerdictInTheJsonReportsWords) {
  const std::vector<SavedResult> results = two_results();
  const struct {
    stats::RatioVerdict verdict;
    bool beyond_gate;
    std::string json;
    std::string page;
  } cases[] = {
      {stats::RatioVerdict::faster, false, "faster", "faster"},
      {stats::RatioVerdict::slower, true, "slower", "slower, beyond the gate"},
      {stats::RatioVerdict::no_significant_difference, false, "no significant difference",
       "no significant difference"},
      {stats::RatioVerdict::too_few_processes, false, "too_few_processes", "too few processes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Comparison comparison;
    comparison.rows.push_back({&results[0], true, 1e-7, {}, false});
    ComparedResult row{&results[1], false, 5e-8, {}, c.beyond_gate};
    row.ratio.verdict = c.verdict;
    row.ratio.ratio = 0.5;
    comparison.rows.push_back(row);
    EXPECT_EQ(verdict_name(comparison.rows[1]), c.json);
    const report::HtmlComparison page = html_comparison(comparison);
    ASSERT_EQ(page.results.size(), 2u);
    EXPECT_EQ(page.results[0].verdict, "base");
    EXPECT_EQ(page.results[1].verdict, c.page);
  }
}

// The run rows of a text report: their numbers, in order.
std::vector<int> listed_runs(const std::string& text) {
  std::vector<int> numbers;
  std::size_t at = text.find("Precise time\n");
  for (at = text.find('\n', at) + 1; at < text.size() && text[at] != '\n'; at = text.find('\n', at) + 1) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    if (line.find("...") == std::string::npos) numbers.push_back(std::stoi(line));
  }
  return numbers;
}

TEST(TextReport, ALongSeriesListsItsFirstAndLastTenRunsAndCountsTheRest) {
  struct Case {
    int runs;
    std::string left_out;  // the line that says so, or empty when all are listed
  };
  for (const Case& c : {Case{30, ""}, Case{31, "  ... 11 runs left out here (JSON and CSV keep them all)\n"},
                        Case{200, "  ... 180 runs left out here (JSON and CSV keep them all)\n"}}) {
    std::vector<RunRecord> records;
    records.reserve(static_cast<std::size_t>(c.runs));
    for (int i = 0; i < c.runs; ++i) records.push_back({false, Single(0.0f), 1'000'000 + i, "w"});
    const MeasurementReport report{records, {}, {}, c.runs, false};
    const std::string text = text_report(report, {80, false});
    std::vector<int> want;
    for (int i = 1; i <= c.runs; ++i)
      if (c.left_out.empty() || i <= 10 || i > c.runs - 10) want.push_back(i);
    EXPECT_EQ(listed_runs(text), want) << c.runs;
    EXPECT_EQ(text.find("left out") != std::string::npos, !c.left_out.empty()) << text;
    // Between the tenth row and the tenth from the end.
    if (!c.left_out.empty()) {
      const std::string next = std::to_string(c.runs - 9);
      EXPECT_NE(text.find(" s\n" + c.left_out + std::string(5 - next.size(), ' ') + next + "  "),
                std::string::npos)
          << text;
    }
    // The figures are of every run, listed or not.
    EXPECT_NE(text.find("Runs:             " + std::to_string(c.runs) + "\n"), std::string::npos) << text;
    const auto csv = render(*exporter_for(Format::Csv), &report);
    EXPECT_EQ(static_cast<int>(std::count(csv.begin(), csv.end(), '\n')), c.runs + 1);
  }
}

}  // namespace
}  // namespace ferrowick::cli
