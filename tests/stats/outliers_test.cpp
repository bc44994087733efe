// The modified z-score rule on small series whose scores are worked out by hand.
#include "stats/outliers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::stats {
namespace {

constexpr auto none = OutlierSide::none;
constexpr auto slow = OutlierSide::slow;
constexpr auto fast = OutlierSide::fast;

struct Case {
  std::string name;
  std::vector<std::int64_t> runs;
  std::vector<OutlierSide> expected;
};

TEST(ScoreRuns, MarksTheRunsFarOut) {
  const std::vector<Case> cases = {
      // Median 100, MAD 1: 106 scores 0.6745 x 6 = 4.05; 105 scores 3.37 and stays in.
      {"one slow run", {100, 101, 99, 100, 106, 101, 99}, {none, none, none, none, slow, none, none}},
      {"just inside", {100, 101, 99, 100, 105, 101, 99}, {none, none, none, none, none, none, none}},
      {"fast and slow",
       {94, 100, 101, 99, 100, 107, 101, 99},
       {fast, none, none, none, none, slow, none, none}},
      // Two slow runs: median and MAD do not move for them, so neither hides the other.
      {"two slow runs",
       {100, 150, 101, 99, 100, 160, 101, 99, 100},
       {none, slow, none, none, none, slow, none, none, none}},
      // More than half equal: MAD 0; mean absolute deviation 10 / 5 = 2, so
      // 110 scores 10 / (1.2533 x 2) = 3.99.
      {"MAD of zero", {100, 100, 100, 110, 100}, {none, none, none, slow, none}},
      {"all equal", {100, 100, 100}, {none, none, none}},
      {"one run", {100}, {none}},
      {"two runs", {100, 200}, {none, none}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<RunScore> scores = score_runs(c.runs);
    ASSERT_EQ(scores.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < scores.size(); ++i)
      EXPECT_EQ(scores[i].outlier, c.expected[i]) << c.name << " run " << i;
  }
}

TEST(ScoreRuns, TheScoreItself) {
  const std::vector<std::int64_t> runs = {100, 101, 99, 100, 106, 101, 99};
  const std::vector<RunScore> scores = score_runs(runs);
  EXPECT_NEAR(scores[4].score, 0.6745 * 6, 1e-12);
  EXPECT_NEAR(scores[2].score, -0.6745, 1e-12);
  EXPECT_EQ(scores[0].score, 0);
  EXPECT_NEAR(score_runs(std::vector<std::int64_t>{100, 100, 100, 110, 100})[3].score, 10 / (1.253314 * 2),
              1e-12);
}

}  // namespace
}  // namespace ferrowick::stats
