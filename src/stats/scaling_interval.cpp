/*
 * Averages the rounds' throughput ratios as logarithms and turns the mean back into a ratio, so a
 * doubling and a halving cancel to a factor of 1. Unusable input throws before a result is built.
 * One round yields the factor and efficiency alone; from two on, the spread of the logarithms
 * gives the bounds, and the bounds give the verdict.
 */
#include "stats/scaling_interval.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "stats/exact_math.h"
#include "stats/student_t.h"

namespace ferrowick::stats {

ScalingInterval scaling_interval(std::span<const ScalingRound> rounds, int workers) {
  if (rounds.empty()) throw std::invalid_argument("scaling_interval: no rounds");
  if (workers < 1) throw std::invalid_argument("scaling_interval: no workers");
  std::vector<double> logs;
  logs.reserve(rounds.size());
  for (const ScalingRound& round : rounds) {
    // The negated comparisons refuse NaN as well as zero and negative values.
    if (!(round.single_runs_per_second > 0) || !(round.multi_runs_per_second > 0))
      throw std::invalid_argument("scaling_interval: a throughput is not positive");
    logs.push_back(exact_log(round.multi_runs_per_second / round.single_runs_per_second));
  }
  const auto n = static_cast<double>(logs.size());
  double sum = 0;
  for (const double value : logs) sum += value;
  const double mean = sum / n;

  ScalingInterval result;
  result.rounds = static_cast<int>(logs.size());
  result.factor = exact_exp(mean);
  result.efficiency = result.factor / workers;
  // A single round would make the divisor n - 1 zero.
  if (logs.size() < 2) return result;
  double squares = 0;
  for (const double value : logs) squares += (value - mean) * (value - mean);
  const double standard_error = std::sqrt(squares / (n - 1) / n);
  // The 0.975 quantile leaves 2.5% in each tail.
  const double half_width = student_t_quantile(0.975, n - 1) * standard_error;
  result.factor_low = exact_exp(mean - half_width);
  result.factor_high = exact_exp(mean + half_width);
  result.efficiency_low = *result.factor_low / workers;
  result.efficiency_high = *result.factor_high / workers;
  const auto perfect = static_cast<double>(workers);
  // Both comparisons are strict, so a bound exactly equal to the worker count still reads as
  // indistinguishable.
  if (*result.factor_high < perfect)
    result.perfect = PerfectScaling::below;
  else if (*result.factor_low > perfect)
    result.perfect = PerfectScaling::above;
  else
    result.perfect = PerfectScaling::indistinguishable;
  return result;
}

}  // namespace ferrowick::stats
