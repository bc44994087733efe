// Whether one result is faster than another, and by how much: the ratio of
// their medians with a 95% interval from a bootstrap that keeps the runs of
// one process together. Pure functions over run times; the same figures on
// every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferrowick::cli {

// The run times of one result in nanoseconds, one inner vector per process
// (each non-empty). Runs of one process share its noise (memory layout,
// clock frequency, the neighbours of that moment), so they are not
// independent samples; processes are.
using ProcessGroups = std::vector<std::vector<std::int64_t>>;

inline constexpr int default_resamples = 10'000;
inline constexpr double confidence_level = 0.95;

// The median of all runs together; the mean of the two middle ones for an
// even count.
double pooled_median(const ProcessGroups& groups);

// The medians of `resamples` bootstrap samples, in the order drawn: each
// draws as many processes as there are, with replacement, and from each drawn
// process as many of its runs as it has, with replacement. Drawing the runs
// again counts their noise once more than a bootstrap of processes alone; it
// widens the interval a little, and is what still gives an interval when
// there is only one process. `stream` picks an independent sequence of draws
// from the one fixed seed: the same stream gives the same medians.
std::vector<double> bootstrap_medians(const ProcessGroups& groups, int resamples, std::uint64_t stream);

// How many times as fast the other result is as the base: the base's median
// over the other's. low and high are the 2.5th and 97.5th percentiles of the
// same ratio over the paired bootstrap medians.
struct SpeedRatio {
  double ratio = 1;
  double low = 1;
  double high = 1;
};

enum class Verdict { Faster, Slower, NoSignificantDifference };

SpeedRatio speed_ratio(double base_median, const std::vector<double>& base_resampled, double other_median,
                       const std::vector<double>& other_resampled);

// Faster when the whole interval lies above 1, slower when below.
Verdict verdict_of(const SpeedRatio& ratio);

// "1.12 times as fast (1.09 to 1.15)", "0.94 times as fast (slower)" or
// "no significant difference".
std::string verdict_text(const SpeedRatio& ratio);

// A ratio with two decimals ("1.12"), independent of the locale.
std::string two_decimals(double value);

}  // namespace ferrowick::cli
