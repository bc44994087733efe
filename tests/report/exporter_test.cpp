// The exporters of the formats a comparison has no other test of, and the
// text report's cut of a long series.
#include "report/exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
  const Comparison comparison = compare_results(results, 20);
  const std::string csv = render(*exporter_for(Format::Csv), &comparison);
  EXPECT_EQ(csv,
            "name,label,base,median_seconds,runs,processes,ratio,low,high\n"
            "c.json,,0,0.000000050,3,1,2.0000,2.0000,2.0000\n"
            "\"a,\"\"b\"\".json\",x|y,1,0.000000100,3,1,1.0000,1.0000,1.0000\n");
  const std::string markdown = render(*exporter_for(Format::Markdown), &comparison);
  EXPECT_NE(markdown.find("| a,\"b\".json | x\\|y | "), std::string::npos) << markdown;
  EXPECT_EQ(render(*exporter_for(Format::Json), &comparison), comparison_json(comparison));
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
