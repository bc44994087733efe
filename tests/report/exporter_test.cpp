// The exporters of the formats a comparison has no other test of.
#include "report/exporter.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ferrowick::cli
