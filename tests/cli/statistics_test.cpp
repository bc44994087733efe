/*
 * Checks the summary of a sample of run times, and the texts made from seconds and nanoseconds,
 * against tables of worked values. Samples go in as whole nanoseconds and come out as seconds.
 */
#include "cli/statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferrowick::cli {
namespace {

// For the first sample, sorted as 100, 200, 300, 400, 1000, the 95th percentile has rank 0.95 * 4
// = 3.8, so it is 400 + 0.8 * 600 = 880 ms. The deviation divides by n - 1, and a single run gives
// 0.
TEST(Statistics, SummaryOfASample) {
  struct Case {
    std::vector<std::int64_t> milliseconds;
    Summary expected;
  };
  // Median and 95th percentile at ranks 0.5 (n - 1) and 0.95 (n - 1).
  const std::vector<Case> cases = {
      {{300, 1000, 100, 400, 200}, {5, 0.1, 0.3, 0.4, 0.35355339059327373, 1.0, 0.88, 10.0}},
      {{250}, {1, 0.25, 0.25, 0.25, 0.0, 0.25, 0.25, 1.0}},
      {{100, 120}, {2, 0.1, 0.11, 0.11, 0.014142135623730951, 0.12, 0.119, 1.2}},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> nanoseconds;
    for (const auto ms : c.milliseconds) nanoseconds.push_back(ms * 1'000'000);
    const Summary s = summarise(nanoseconds);
    SCOPED_TRACE(c.milliseconds.size());
    EXPECT_EQ(s.runs, c.expected.runs);
    EXPECT_DOUBLE_EQ(s.minimum, c.expected.minimum);
    EXPECT_DOUBLE_EQ(s.median, c.expected.median);
    EXPECT_DOUBLE_EQ(s.mean, c.expected.mean);
    EXPECT_NEAR(s.standard_deviation, c.expected.standard_deviation, 1e-15);
    EXPECT_DOUBLE_EQ(s.maximum, c.expected.maximum);
    EXPECT_DOUBLE_EQ(s.percentile_95, c.expected.percentile_95);
    EXPECT_DOUBLE_EQ(s.spread, c.expected.spread);
  }
  // The limit itself is not busy: a spread of 1.26 is, 1.25 is not.
  EXPECT_TRUE(summarise(std::vector<std::int64_t>{100, 126}).busy());
  EXPECT_FALSE(summarise(std::vector<std::int64_t>{100, 125}).busy());
}

// Rounding can add a digit before the point, and a decimal is then dropped: 9.99951 becomes 10.00,
// not 10.000.
TEST(Statistics, FourSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {0.0912345, "0.09123"},     {0.09, "0.09000"}, {12.3456, "12.35"}, {9.99951, "10.00"},
      {0.000123456, "0.0001235"}, {1.5, "1.500"},    {123.44, "123.4"},  {0.0, "0.000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(four_digits(value), text) << value;
}

TEST(Statistics, NanosecondsAsSeconds) {
  EXPECT_EQ(nanoseconds_as_seconds(91'234'567), "0.091234567");
  EXPECT_EQ(nanoseconds_as_seconds(12'000'000'001), "12.000000001");
  EXPECT_EQ(nanoseconds_as_seconds(0), "0.000000000");
}

}  // namespace
}  // namespace ferrowick::cli
