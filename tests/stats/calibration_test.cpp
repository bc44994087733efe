// The calibration of the comparison on synthetic results with known answers:
// at every shape, identical builds called different in at most 6% and the
// true ratio covered in at least 93%, or no verdict at all where a side has
// too few processes. Each cell is a sample, so it is held to the 6% and 93%
// only up to its sampling noise (a binomial bound a calibrated method misses
// once in a thousand cells); the whole table, ten thousands of comparisons,
// is held to them exactly.
#include "stats/calibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::stats {
namespace {

constexpr int comparisons = 300;

// The largest count c with P(Binomial(n, p) >= c) >= 0.001: a count above it
// says the rate is above p.
int highest_plausible(int n, double p) {
  // The upper tail, summed from the top down with the terms' exact ratios.
  std::vector<double> terms(static_cast<std::size_t>(n) + 1);
  double term = 1;
  for (int i = 0; i < n; ++i) term *= 1 - p;
  terms[0] = term;
  for (int k = 0; k < n; ++k)
    terms[static_cast<std::size_t>(k) + 1] =
        terms[static_cast<std::size_t>(k)] * (n - k) / (k + 1) * p / (1 - p);
  double tail = 0;
  for (int c = n; c >= 0; --c) {
    tail += terms[static_cast<std::size_t>(c)];
    if (tail >= 0.001) return c;
  }
  return 0;
}

struct Row {
  Shape base;
  Shape other;
};

TEST(Calibration, EveryShapeEveryProcessNoise) {
  const std::vector<Row> rows = {
      {{1, 10}, {1, 10}},
      {{2, 1}, {2, 1}},
      {{2, 2}, {2, 2}},
      {{3, 2}, {3, 2}},
      {{5, 2}, {5, 2}},
      {{20, 3}, {20, 3}},
      {{5, 2}, {20, 3}},
      // Few processes against many, where Welch's own degrees of freedom are too many.
      {{2, 1}, {20, 3}},
      {{20, 3}, {3, 2}},
  };
  int judged = 0;
  int called_different = 0;
  int covered = 0;
  std::uint64_t seed = 0x13198a2e03707344;
  for (const Row& row : rows)
    for (const double k : {0.0, 1.0, 3.0, 10.0})
      for (const Tails tails : {Tails::normal, Tails::student_t3}) {
        const std::string cell =
            std::to_string(row.base.processes) + "x" + std::to_string(row.base.runs) + " vs " +
            std::to_string(row.other.processes) + "x" + std::to_string(row.other.runs) + ", k " +
            std::to_string(static_cast<int>(k)) + (tails == Tails::normal ? ", normal" : ", t3");
        const CellRates rates =
            calibrate_cell(welch_judgement, row.base, row.other, {0.01, k, tails}, 1.05, comparisons, ++seed);
        if (row.base.processes < minimum_processes || row.other.processes < minimum_processes) {
          EXPECT_EQ(rates.without_interval, comparisons) << cell;
          continue;
        }
        ASSERT_EQ(rates.without_interval, 0) << cell;
        EXPECT_LE(rates.called_different, highest_plausible(comparisons, 0.06)) << cell;
        EXPECT_LE(comparisons - rates.covered, highest_plausible(comparisons, 0.07)) << cell;
        judged += comparisons;
        called_different += rates.called_different;
        covered += rates.covered;
      }
  EXPECT_LE(called_different, 0.06 * judged);
  EXPECT_GE(covered, 0.93 * judged);
}

TEST(Calibration, SidesWithNoisesOfTheirOwn) {
  // The same median on both sides, but one side's processes far noisier:
  // the interval still covers, whichever side has the few processes.
  struct Cell {
    Shape base;
    double base_k;
    Shape other;
    double other_k;
  };
  const Cell cells[] = {
      {{2, 1}, 10, {20, 3}, 1}, {{20, 3}, 10, {2, 1}, 1}, {{3, 1}, 3, {3, 1}, 0}, {{5, 2}, 3, {20, 3}, 0}};
  std::uint64_t seed = 0xa4093822299f31d0;
  for (const Cell& c : cells) {
    const CellRates rates = calibrate_cell(welch_judgement, c.base, c.other, {0.01, c.base_k, Tails::normal},
                                           {0.01, c.other_k, Tails::normal}, 1.05, comparisons, ++seed);
    const std::string cell =
        std::to_string(c.base.processes) + " against " + std::to_string(c.other.processes);
    EXPECT_LE(rates.called_different, highest_plausible(comparisons, 0.06)) << cell;
    EXPECT_LE(comparisons - rates.covered, highest_plausible(comparisons, 0.07)) << cell;
  }
}

// The bound itself, so a slip there cannot wave every cell through.
TEST(Calibration, BinomialBound) {
  // P(Bin(300, 0.06) >= 32) = 0.00128, P(>= 33) = 0.00064;
  // P(Bin(10, 0.5) >= 9) = 11 / 1024, P(>= 10) = 1 / 1024.
  EXPECT_EQ(highest_plausible(300, 0.06), 32);
  EXPECT_EQ(highest_plausible(10, 0.5), 9);
}

TEST(Calibration, CatchesAnIntervalTooNarrow) {
  // An interval a quarter as wide as it should be, as a resampling of two
  // processes gives, is caught at 2 x 1.
  const Method narrow = [](const ProcessRuns& base, const ProcessRuns& other) {
    const RatioInterval wide = compare_processes(base, other);
    const double middle = (wide.low + wide.high) / 2;
    const double half = (wide.high - wide.low) / 8;  // a quarter of the half-width
    return Judgement{true, middle - half, middle + half};
  };
  const CellRates rates =
      calibrate_cell(narrow, {2, 1}, {2, 1}, {0.01, 1, Tails::normal}, 1.05, comparisons, 7);
  EXPECT_GT(rates.called_different, highest_plausible(comparisons, 0.06));
}

}  // namespace
}  // namespace ferrowick::stats
