// The scaling of N workers with its interval, on synthetic rounds whose
// figures were computed independently to 30 digits.
#include "stats/scaling_interval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::stats {
namespace {

// Each round pairs the figure of one worker with that of all the workers; its ratio is second over
// first, so {10, 19} gives 1.9.
struct Case {
  std::string name;
  std::vector<ScalingRound> rounds;
  int workers;
  // The geometric mean of the rounds' ratios: 1.9 and 2.1 give sqrt(3.99) = 1.9975.
  double factor;
  // The bounds are a 95% Student t interval on the logs of the ratios, so they lie evenly around
  // the factor by ratio, not by difference. Two rounds leave one degree of freedom and t = 12.7,
  // hence 1.06 to 3.77 from ratios as close as 1.9 and 2.1.
  double low;
  double high;
  // Set by where the whole interval lies against the worker count: 1.45 to 1.55 is below 2, 2.08
  // to 2.33 above it, and 3.95 to 4.05 contains 4.
  PerfectScaling perfect;
};

TEST(ScalingInterval, PairedByRound) {
  const std::vector<Case> cases = {
      // A slow phase halves both figures of the second round: the pairing keeps the ratio.
      {"two rounds, one in a slow phase",
       {{10, 19}, {8, 16.8}},
       2,
       1.9974984355438179,
       1.0576560201980846,
       3.7724930637209699,
       PerfectScaling::indistinguishable},
      {"three rounds below perfect",
       {{10, 15}, {10, 15.2}, {9, 13.32}},
       2,
       1.4999111058431011,
       1.4510418259130183,
       1.5504262422042224,
       PerfectScaling::below},
      {"three rounds above perfect",
       {{10, 22}, {8, 18}, {12, 25.8}},
       2,
       2.1996211468841919,
       2.0788534694537826,
       2.3274046299623978,
       PerfectScaling::above},
      {"four rounds of four workers",
       {{10, 40}, {10, 39.6}, {10, 40.4}, {10, 39.9}},
       4,
       3.9973977116369522,
       3.9452134393226734,
       4.0502722376773864,
       PerfectScaling::indistinguishable},
  };
  for (const Case& c : cases) {
    const ScalingInterval result = scaling_interval(c.rounds, c.workers);
    EXPECT_EQ(result.rounds, static_cast<int>(c.rounds.size())) << c.name;
    EXPECT_NEAR(result.factor, c.factor, 1e-12) << c.name;
    EXPECT_NEAR(result.efficiency, c.factor / c.workers, 1e-12) << c.name;
    // Stops the test here, since the optionals are dereferenced below.
    ASSERT_TRUE(result.factor_low && result.factor_high && result.perfect) << c.name;
    EXPECT_NEAR(*result.factor_low, c.low, 1e-9) << c.name;
    EXPECT_NEAR(*result.factor_high, c.high, 1e-9) << c.name;
    EXPECT_NEAR(*result.efficiency_low, c.low / c.workers, 1e-9) << c.name;
    EXPECT_NEAR(*result.efficiency_high, c.high / c.workers, 1e-9) << c.name;
    EXPECT_EQ(*result.perfect, c.perfect) << c.name;
  }
}

TEST(ScalingInterval, OneRoundHasNoInterval) {
  const std::vector<ScalingRound> one = {{10, 19}};
  const ScalingInterval result = scaling_interval(one, 2);
  EXPECT_NEAR(result.factor, 1.9, 1e-12);
  EXPECT_NEAR(result.efficiency, 0.95, 1e-12);
  // Passes only if all four bounds are empty: one ratio has no spread to build an interval from,
  // though the factor still stands.
  EXPECT_FALSE(result.factor_low || result.factor_high || result.efficiency_low || result.efficiency_high);
  EXPECT_FALSE(result.perfect);
}

TEST(ScalingInterval, RefusesWhatCannotBeAScaling) {
  const std::vector<ScalingRound> none;
  // The zero is in the second round, so checking the first alone would not be enough; a ratio over
  // zero has no value.
  const std::vector<ScalingRound> zero = {{10, 19}, {0, 19}};
  const std::vector<ScalingRound> fine = {{10, 19}};
  EXPECT_THROW(scaling_interval(none, 2), std::invalid_argument);
  EXPECT_THROW(scaling_interval(zero, 2), std::invalid_argument);
  EXPECT_THROW(scaling_interval(fine, 0), std::invalid_argument);
}

}  // namespace
}  // namespace ferrowick::stats
