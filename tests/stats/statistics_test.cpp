#include "stats/statistics.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <vector>

namespace ferrowick::cli {
namespace {

TEST(Statistics, SummaryOfASample) {
  struct Case {
    std::vector<std::int64_t> milliseconds;
    int runs;
    double minimum, lower_quartile, median, upper_quartile, mean, standard_deviation, maximum, percentile_95;
  };
  // Quartiles, median and 95th percentile at ranks p (n - 1).
  const std::vector<Case> cases = {
      {{300, 1000, 100, 400, 200}, 5, 0.1, 0.2, 0.3, 0.4, 0.4, 0.35355339059327373, 1.0, 0.88},
      {{250}, 1, 0.25, 0.25, 0.25, 0.25, 0.25, 0.0, 0.25, 0.25},
      {{100, 120}, 2, 0.1, 0.105, 0.11, 0.115, 0.11, 0.014142135623730951, 0.12, 0.119},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> nanoseconds;
    for (const auto ms : c.milliseconds) nanoseconds.push_back(ms * 1'000'000);
    const Summary s = summarise(nanoseconds);
    SCOPED_TRACE(c.milliseconds.size());
    EXPECT_EQ(s.runs, c.runs);
    EXPECT_DOUBLE_EQ(s.minimum, c.minimum);
    EXPECT_DOUBLE_EQ(s.lower_quartile, c.lower_quartile);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.upper_quartile, c.upper_quartile);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_NEAR(s.standard_deviation, c.standard_deviation, 1e-15);
    EXPECT_DOUBLE_EQ(s.maximum, c.maximum);
    EXPECT_DOUBLE_EQ(s.percentile_95, c.percentile_95);
    EXPECT_NEAR(s.iqr_over_median, (c.upper_quartile - c.lower_quartile) / c.median, 1e-15);
  }
}

TEST(Statistics, FourSignificantDigits) {
  const std::pair<double, const char*> cases[] = {
      {0.0912345, "0.09123"},     {0.09, "0.09000"}, {12.3456, "12.35"}, {9.99951, "10.00"},
      {0.000123456, "0.0001235"}, {1.5, "1.500"},    {123.44, "123.4"},  {0.0, "0.000"},
      {1234.6, "1235"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(four_digits(value), text) << value;
}

TEST(Statistics, NanosecondsAsSeconds) {
  EXPECT_EQ(nanoseconds_as_seconds(91'234'567), "0.091234567");
  EXPECT_EQ(nanoseconds_as_seconds(12'000'000'001), "12.000000001");
  EXPECT_EQ(nanoseconds_as_seconds(0), "0.000000000");
  EXPECT_EQ(nanoseconds_as_seconds(-5), "-0.000000005");
}

// Synthetic series shaped like the quiet machine's: run times about 80 ms
// with a normal jitter of 1.5 % and, in 3 % of the runs, a slow run 5 to
// 30 % longer (an interrupt, a page fault, another program's moment). A
// portable generator and Box-Muller, so the series are the same everywhere.
class QuietSeries {
 public:
  explicit QuietSeries(std::uint64_t seed) : random_(seed) {}
  std::int64_t next() {
    const double u1 = uniform();
    const double u2 = uniform();
    const double normal = std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.141592653589793 * u2);
    double seconds = 0.080 * (1 + 0.015 * normal);
    if (uniform() < 0.03) seconds *= 1.05 + 0.25 * uniform();
    return static_cast<std::int64_t>(seconds * 1e9);
  }

 private:
  double uniform() { return (static_cast<double>(random_() >> 11) + 0.5) / 9007199254740992.0; }
  std::mt19937_64 random_;
};

double firing_rate(int runs, int series, std::uint64_t seed) {
  QuietSeries source(seed);
  int fired = 0;
  std::vector<std::int64_t> times(static_cast<std::size_t>(runs));
  for (int s = 0; s < series; ++s) {
    for (auto& t : times) t = source.next();
    fired += summarise(times).busy() ? 1 : 0;
  }
  return static_cast<double>(fired) / series;
}

// The check means the same at any run count: on a stationary series it fires
// about as often at 10 runs as at 10,000 (a maximum over the minimum fires
// more often the more runs there are, and always at 10,000).
TEST(SpreadCheck, FiresAsOftenAtTenRunsAsAtTenThousand) {
  const double at_10 = firing_rate(10, 20'000, 1);
  const double at_100 = firing_rate(100, 2'000, 2);
  const double at_10000 = firing_rate(10'000, 100, 3);
  EXPECT_LT(at_10, 0.03);
  EXPECT_NEAR(at_10, at_10000, 0.03);
  EXPECT_NEAR(at_100, at_10000, 0.03);
}

// A busy phase: a third of the series, in one stretch, 25 % slower.
TEST(SpreadCheck, ABusyPhaseFires) {
  for (const int runs : {10, 100, 10'000}) {
    QuietSeries source(static_cast<std::uint64_t>(runs));
    std::vector<std::int64_t> times;
    for (int i = 0; i < runs; ++i) {
      const bool busy = i >= runs / 3 && i < 2 * runs / 3;
      times.push_back(busy ? source.next() * 5 / 4 : source.next());
    }
    EXPECT_TRUE(summarise(times).busy()) << runs << " runs";
  }
}

}  // namespace
}  // namespace ferrowick::cli
