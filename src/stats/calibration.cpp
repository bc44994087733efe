/*
 * Measures how often a comparison method is right by giving it synthetic results whose true ratio
 * is known. calibrate_cell draws them from one seeded generator, hands them to the method and
 * counts its verdicts; CellRates turns the counts into shares of the comparisons that had an
 * interval. All draws share one stream, so changing their order changes the figures for a given
 * seed.
 */
#include "stats/calibration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/exact_math.h"

namespace ferrowick::stats {
namespace {

constexpr double typical_run_ns = 1e8;
constexpr double slow_share = 0.1;
constexpr double slow_scale = 5;

double tail_draw(Tails tails, SplitMix64& draws) {
  switch (tails) {
    case Tails::normal: return draws.normal();
    case Tails::student_t3: {
      double chi_square = 0;
      for (int i = 0; i < 3; ++i) {
        const double z = draws.normal();
        chi_square += z * z;
      }
      // t3 / sqrt(3): variance 1. sqrt(3 / chi^2) / sqrt(3) = 1 / sqrt(chi^2).
      return draws.normal() / std::sqrt(chi_square);
    }
    case Tails::slow_mixture: {
      double value = draws.normal();
      // One-sided: about a tenth of the draws gain 5 times a half-normal amount, which lifts the
      // mean to about 0.4.
      if (draws.uniform() < slow_share) value += slow_scale * std::fabs(draws.normal());
      return value;
    }
  }
  return 0;
}

double rate(int count, int of) { return of == 0 ? 0 : static_cast<double>(count) / of; }

}  // namespace

std::uint64_t SplitMix64::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// Takes the top 53 bits; the half step keeps the result above 0, the smallest being 2^-54.
double SplitMix64::uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }

double SplitMix64::normal() {
  for (;;) {
    const double u = 2 * uniform() - 1;
    const double v = 2 * uniform() - 1;
    const double square = u * u + v * v;
    // Polar method: points outside the unit circle are drawn again, and so is the origin, where
    // the logarithm and the division below would fail.
    if (square >= 1 || square == 0) continue;
    return u * std::sqrt(-2 * exact_log(square) / square);
  }
}

ProcessRuns synthetic_result(Shape shape, const Noise& noise, double log_time, SplitMix64& draws) {
  ProcessRuns result(static_cast<std::size_t>(shape.processes));
  for (auto& runs : result) {
    // One offset shared by all runs of a process, so they are correlated; noise.process is a
    // multiple of the run noise. Noise adds to the logarithm, so it scales the time: +0.01 turns
    // 100,000,000 ns into about 101,005,017.
    const double offset = log_time + noise.process * noise.run * tail_draw(noise.tails, draws);
    for (int r = 0; r < shape.runs; ++r) {
      const double time = exact_exp(offset + noise.run * tail_draw(noise.tails, draws));
      runs.push_back(std::llround(time));
    }
  }
  return result;
}

Judgement welch_judgement(const ProcessRuns& base, const ProcessRuns& other) {
  const RatioInterval interval = compare_processes(base, other);
  if (interval.verdict == RatioVerdict::too_few_processes) return {};
  return {true, interval.low, interval.high};
}

double CellRates::false_difference_rate() const {
  return rate(called_different, comparisons - without_interval);
}
double CellRates::coverage() const { return rate(covered, comparisons - without_interval); }
double CellRates::power() const { return rate(called_faster, comparisons - without_interval); }

CellRates calibrate_cell(const Method& method, Shape base, Shape other, const Noise& noise, double true_ratio,
                         int comparisons, std::uint64_t seed) {
  return calibrate_cell(method, base, other, noise, noise, true_ratio, comparisons, seed);
}

CellRates calibrate_cell(const Method& method, Shape base, Shape other, const Noise& base_noise,
                         const Noise& other_noise, double true_ratio, int comparisons, std::uint64_t seed) {
  SplitMix64 draws(seed);
  const double log_time = exact_log(typical_run_ns);
  // The ratio is base over other: a true_ratio of 1.25 puts the other side at 80,000,000 ns.
  const double other_log_time = log_time - exact_log(true_ratio);
  CellRates rates;
  rates.comparisons = comparisons;
  std::vector<double> widths;
  for (int i = 0; i < comparisons; ++i) {
    // All four results are drawn before the method is called, so methods given the same seed judge
    // the same data.
    const ProcessRuns a = synthetic_result(base, base_noise, log_time, draws);
    const ProcessRuns b = synthetic_result(other, other_noise, log_time, draws);
    const ProcessRuns c = synthetic_result(base, base_noise, log_time, draws);
    const ProcessRuns d = synthetic_result(other, other_noise, other_log_time, draws);
    const Judgement same = method(a, b);
    const Judgement known = method(c, d);
    // One missing interval drops the whole pair, keeping a single denominator for all rates.
    if (!same.has_interval || !known.has_interval) {
      ++rates.without_interval;
      continue;
    }
    if (same.low > 1 || same.high < 1) ++rates.called_different;
    widths.push_back(same.high / same.low);
    if (known.low <= true_ratio && true_ratio <= known.high) ++rates.covered;
    if (known.low > 1) ++rates.called_faster;
  }
  if (!widths.empty()) {
    std::sort(widths.begin(), widths.end());
    // For an even count this is the upper middle: of 4 widths, the third.
    rates.median_width = widths[widths.size() / 2];
  }
  return rates;
}

}  // namespace ferrowick::stats
