// The comparison's interval on synthetic results whose true ratio is known:
// run times with noise shared by the runs of one process, as on a real
// machine, so an interval that treats runs as independent is too narrow.
#include "stats/comparison_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

// Log-normal run times around a true median: each process gets its own
// factor (its memory layout, its clock frequency) and each run a smaller one.
class SyntheticMachine {
 public:
  explicit SyntheticMachine(std::uint64_t seed) : engine_(seed) {}

  ProcessGroups result(double median_seconds, int processes, int runs_per_process) {
    ProcessGroups groups;
    for (int p = 0; p < processes; ++p) {
      const double process_factor = std::exp(process_sigma * normal());
      std::vector<std::int64_t> runs;
      for (int r = 0; r < runs_per_process; ++r) {
        const double seconds = median_seconds * process_factor * std::exp(run_sigma * normal());
        runs.push_back(std::llround(seconds * 1e9));
      }
      groups.push_back(runs);
    }
    return groups;
  }

  // Between processes three times the spread within one: the case where a
  // comparison of runs alone goes wrong.
  static constexpr double process_sigma = 0.03;
  static constexpr double run_sigma = 0.01;

 private:
  // Box-Muller on the engine's bits: the same numbers with every library.
  double normal() {
    const double u1 = (static_cast<double>(engine_() >> 11) + 1) * 0x1p-53;
    const double u2 = static_cast<double>(engine_() >> 11) * 0x1p-53;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  }

  std::mt19937_64 engine_;
};

// A small resample count keeps a thousand comparisons quick; the code is the
// program's own.
constexpr int test_resamples = 200;
constexpr int comparisons = 1000;
constexpr int processes = 10;
constexpr int runs_per_process = 3;

SpeedRatio compare(const ProcessGroups& base, const ProcessGroups& other, std::uint64_t trial) {
  return speed_ratio(pooled_median(base), bootstrap_medians(base, test_resamples, 2 * trial),
                     pooled_median(other), bootstrap_medians(other, test_resamples, 2 * trial + 1));
}

TEST(ComparisonStatistics, TheIntervalCoversTheTrueRatioInAtLeast93PercentOfComparisons) {
  SyntheticMachine machine(1);
  const double true_ratios[] = {0.8, 0.95, 1.1, 1.3};
  int covered = 0;
  for (int trial = 0; trial < comparisons; ++trial) {
    const double truth = true_ratios[trial % 4];
    const ProcessGroups base = machine.result(0.09, processes, runs_per_process);
    const ProcessGroups other = machine.result(0.09 / truth, processes, runs_per_process);
    const SpeedRatio ratio = compare(base, other, static_cast<std::uint64_t>(trial));
    if (ratio.low <= truth && truth <= ratio.high) ++covered;
  }
  EXPECT_GE(covered, comparisons * 93 / 100);
}

TEST(ComparisonStatistics, TheSameBuildAgainstItselfIsNoSignificantDifferenceInAtLeast93Percent) {
  SyntheticMachine machine(2);
  int no_difference = 0;
  for (int trial = 0; trial < comparisons; ++trial) {
    const ProcessGroups base = machine.result(0.09, processes, runs_per_process);
    const ProcessGroups other = machine.result(0.09, processes, runs_per_process);
    const SpeedRatio ratio = compare(base, other, static_cast<std::uint64_t>(trial));
    if (verdict_of(ratio) == Verdict::NoSignificantDifference) ++no_difference;
  }
  EXPECT_GE(no_difference, comparisons * 93 / 100);
}

TEST(ComparisonStatistics, ClearlyDifferentResultsAreCalledFasterAndSlower) {
  SyntheticMachine machine(3);
  const ProcessGroups base = machine.result(0.09, processes, runs_per_process);
  const ProcessGroups faster = machine.result(0.09 / 1.5, processes, runs_per_process);
  const SpeedRatio up = compare(base, faster, 0);
  const SpeedRatio down = compare(faster, base, 0);
  EXPECT_EQ(verdict_of(up), Verdict::Faster);
  EXPECT_EQ(verdict_of(down), Verdict::Slower);
  EXPECT_NEAR(up.ratio, 1.5, 0.1);
  EXPECT_NEAR(up.ratio * down.ratio, 1.0, 1e-12);
}

TEST(ComparisonStatistics, ResultAgainstItselfIsExactlyOneWithNoSignificantDifference) {
  const ProcessGroups runs = SyntheticMachine(4).result(0.09, processes, runs_per_process);
  const SpeedRatio ratio = compare(runs, runs, 0);
  EXPECT_EQ(ratio.ratio, 1.0);
  EXPECT_LT(ratio.low, 1.0);
  EXPECT_GT(ratio.high, 1.0);
  EXPECT_EQ(verdict_text(ratio), "no significant difference");
}

TEST(ComparisonStatistics, OneProcessStillGivesAnIntervalFromItsRuns) {
  const ProcessGroups one = {{90, 91, 92, 93, 94, 95, 96}};
  const std::vector<double> medians = bootstrap_medians(one, 100, 0);
  const auto [lowest, highest] = std::minmax_element(medians.begin(), medians.end());
  EXPECT_LT(*lowest, *highest);
  EXPECT_GE(*lowest, 90.0);
  EXPECT_LE(*highest, 96.0);
}

TEST(ComparisonStatistics, TheSameStreamDrawsTheSameMediansAndAnotherStreamOthers) {
  const ProcessGroups groups = SyntheticMachine(5).result(0.09, processes, runs_per_process);
  EXPECT_EQ(bootstrap_medians(groups, 50, 7), bootstrap_medians(groups, 50, 7));
  EXPECT_NE(bootstrap_medians(groups, 50, 7), bootstrap_medians(groups, 50, 8));
}

TEST(ComparisonStatistics, PooledMedianOverAllProcesses) {
  struct Case {
    ProcessGroups groups;
    double median;
  };
  const Case cases[] = {
      {{{5}}, 5},
      {{{1, 9}, {4}}, 4},
      {{{10, 1}, {7, 3}}, 5},
      {{{2}, {2}, {8}, {8}}, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(pooled_median(c.groups), c.median);
}

TEST(ComparisonStatistics, VerdictInWords) {
  struct Case {
    SpeedRatio ratio;
    std::string text;
  };
  const Case cases[] = {
      {{1.12, 1.09, 1.15}, "1.12 times as fast (1.09 to 1.15)"},
      {{0.94, 0.91, 0.97}, "0.94 times as fast (slower)"},
      {{1.01, 0.98, 1.04}, "no significant difference"},
      {{1.004, 1.0, 1.01}, "no significant difference"},  // the interval touches 1
      {{0.996, 0.99, 1.0}, "no significant difference"},
      {{2.346, 2.3351, 2.4}, "2.35 times as fast (2.34 to 2.40)"},
  };
  for (const Case& c : cases) EXPECT_EQ(verdict_text(c.ratio), c.text);
}

}  // namespace
}  // namespace ferrowick::cli
