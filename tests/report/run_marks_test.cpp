// What a series' report says of each run: where it lies on the series'
// clock and whether it lies far out from the others.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/measurement_report.h"

namespace ferrowick::cli {
namespace {

// Lays out a made-up series on a clock in nanoseconds and reads the resulting report back, both as
// text and as JSON. series places a warm-up and the timed runs end to end, report_of adds the
// moment the series started, and the tests check the marks and the times derived from them. The
// start of 1000 ms in report_of and the 1005 ms in series belong together: moving one shifts each
// expected start and end.
constexpr std::int64_t ms = 1'000'000;

// A warm-up, then runs of these lengths in milliseconds back to back, the
// series started 5 ms before the first.
std::vector<RunRecord> series(const std::vector<std::int64_t>& lengths) {
  std::vector<RunRecord> records = {{true, Single(0.0f), 500 * ms, "w", 1, 1005 * ms}};
  // The warm-up's end, 1005 + 500 ms; each run then starts where the one before it ended.
  std::int64_t at = 1505 * ms;
  for (const std::int64_t length : lengths) {
    records.push_back({false, Single(0.0f), length * ms, "w", 1, at});
    at += length * ms;
  }
  return records;
}

MeasurementReport report_of(const std::vector<RunRecord>& records) {
  // The run count leaves out the one warm-up that series puts first, so eight lengths make nine
  // records and a count of 8.
  return {records, {}, {}, static_cast<int>(records.size()) - 1, false, 1, std::nullopt, 1000 * ms};
}

TEST(RunMarks, OutliersByTheModifiedZScoreAreNamedInTheTextAndTheJson) {
  // Median 100, MAD 1.5: 150 scores 22.5 (slow), 60 scores -18 (fast), 102
  // only 0.9.
  struct Case {
    std::vector<std::int64_t> lengths;
    std::vector<std::string> marks;  // per run: "", "slow" or "fast"
    std::string counted;
  };
  // In the last case the MAD is 0, since six of seven times equal the median: 140 must still be
  // marked slow, and the runs at the median must stay unmarked. The counted text leaves out a side
  // that has no outliers.
  const std::vector<Case> cases = {
      {{100, 101, 99, 102, 98, 100, 150, 60}, {"", "", "", "", "", "", "slow", "fast"}, "1 slow, 1 fast"},
      {{100, 101, 99, 102, 98}, {"", "", "", "", ""}, "none"},
      {{100, 100, 100, 100, 100, 100, 140}, {"", "", "", "", "", "", "slow"}, "1 slow"},
  };
  for (const Case& c : cases) {
    const std::vector<RunRecord> records = series(c.lengths);
    const MeasurementReport report = report_of(records);
    const std::string text = text_report(report, {});
    const nlohmann::json json = nlohmann::json::parse(json_report(report));
    int slow = 0;
    int fast = 0;
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      // Rows number the timed runs from 1, right-aligned in five columns. The newline put before
      // the search text ties the match to the start of a line.
      const std::string row = std::string(5 - number.size(), ' ') + number + "  ";
      const std::size_t at = text.find("\n" + row);
      ASSERT_NE(at, std::string::npos) << text;
      const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
      const std::string mark = c.marks[i].empty() ? "" : "  " + c.marks[i] + " outlier";
      // An unmarked row must end right after its unit, so a mark wrongly given to an ordinary run
      // fails here as well.
      EXPECT_TRUE(line.ends_with(" s" + mark)) << line;
      const nlohmann::json& outlier = json["runs"][i]["outlier"];
      EXPECT_EQ(outlier.is_null() ? "" : outlier.get<std::string>(), c.marks[i]);
      slow += c.marks[i] == "slow";
      fast += c.marks[i] == "fast";
    }
    EXPECT_NE(text.find("Outliers:         " + c.counted + " by |0.6745 (time - median) / MAD| > 3.5\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(json["summary"]["outliers"], (nlohmann::json{{"slow", slow}, {"fast", fast}, {"limit", 3.5}}));
    EXPECT_TRUE(json["warmups"][0]["outlier"].is_null()) << "warm-ups are not scored";
  }
}

TEST(RunMarks, EachRunStartsAndEndsInNanosecondsFromTheSeriesStart) {
  // The vector from series is a temporary that lives to the end of this statement, so the report
  // is turned into JSON while its records still exist.
  const nlohmann::json json = nlohmann::json::parse(json_report(report_of(series({100, 120}))));
  EXPECT_EQ(json["warmups"][0]["start_ns"], 5 * ms);
  EXPECT_EQ(json["warmups"][0]["end_ns"], 505 * ms);
  EXPECT_EQ(json["runs"][0]["start_ns"], 505 * ms);
  // The first run starts at 1505 - 1000 = 505 ms and lasts 100, so the second starts at 605 and,
  // after its 120, ends at 725.
  EXPECT_EQ(json["runs"][1]["start_ns"], 605 * ms);
  EXPECT_EQ(json["runs"][1]["end_ns"], 725 * ms);
  EXPECT_EQ(json["runs"][1]["started"], 1605 * ms) << "the clock's own reading stays";
}

}  // namespace
}  // namespace ferrowick::cli
