// How much faster N workers together run than one alone, from rounds that
// measure the single-core reference and the N workers back to back. Pairing
// by round cancels the slow phases of the machine that move both figures of
// a round together, which one reference series taken before all the workers
// cannot.
#pragma once

#include <optional>
#include <span>

namespace ferrowick::stats {

struct ScalingRound {
  double single_runs_per_second = 0;  // one worker alone
  double multi_runs_per_second = 0;   // all N workers together
};

// Where perfect scaling (factor N, efficiency 1) lies against the interval.
enum class PerfectScaling { below, indistinguishable, above };

struct ScalingInterval {
  int rounds = 0;
  double factor = 0;      // multi over single: the geometric mean of the rounds' ratios
  double efficiency = 0;  // factor / workers
  // The 95% interval (a t interval on the logarithms of the rounds' ratios,
  // n - 1 degrees of freedom); only from two rounds on.
  std::optional<double> factor_low;
  std::optional<double> factor_high;
  std::optional<double> efficiency_low;
  std::optional<double> efficiency_high;
  // Only with an interval: indistinguishable when it contains N.
  std::optional<PerfectScaling> perfect;
};

// At least one round, all throughputs positive, workers >= 1.
ScalingInterval scaling_interval(std::span<const ScalingRound> rounds, int workers);

}  // namespace ferrowick::stats
