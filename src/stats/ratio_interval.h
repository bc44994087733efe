// Whether one result is faster than another, and by how much, with a 95%
// interval that stays honest however few processes there are.
//
// The method: each process is summarised by the logarithm of its median run;
// the two sides' process values are compared by Welch's t interval (unequal
// variances, Welch-Satterthwaite degrees of freedom), and the difference of
// the mean logarithms is turned back into a ratio. The degrees of freedom
// are capped at what they would be with equal variances on both sides, which
// keeps the interval honest when one side has far fewer processes. The process is the unit of
// sampling because it carries the largest noise (memory layout, clock
// frequency, the neighbours of that moment), which more runs of one process
// never average away. Welch's interval keeps its coverage with two or three
// processes, where resampling them cannot (a bootstrap of P processes shrinks
// their variance by (P - 1) / P); below two processes on a side there is no
// spread to measure and no verdict is given.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ferrowick::stats {

// The run times of one result in nanoseconds, one inner vector per process;
// an empty process is ignored.
using ProcessRuns = std::vector<std::vector<std::int64_t>>;

inline constexpr double ratio_confidence = 0.95;
// Per side; with two, the t quantile (12.7 to 4.3) makes the interval wide,
// but it covers.
inline constexpr int minimum_processes = 2;
inline constexpr std::string_view ratio_method = "welch-log-process-medians";

enum class RatioVerdict { faster, slower, no_significant_difference, too_few_processes };

// ratio is how many times as fast the other result is as the base: the
// base's time over the other's (above 1: the other is faster), from the
// geometric means of the per-process medians. low and high bound its 95%
// interval. With too few processes ratio is still the point estimate, low
// and high are 0 (no interval), and processes_needed says how many each side
// needs (otherwise it is 0).
struct RatioInterval {
  double ratio = 1;
  double low = 0;
  double high = 0;
  double degrees_of_freedom = 0;
  RatioVerdict verdict = RatioVerdict::too_few_processes;
  int base_processes = 0;
  int other_processes = 0;
  int processes_needed = 0;
  std::string_view method = ratio_method;
};

// Faster when the whole interval lies above 1, slower when below, no
// significant difference when it contains 1. Times must be positive.
RatioInterval compare_processes(const ProcessRuns& base, const ProcessRuns& other);

// How many processes a series of `runs` runs is best split into: one run
// each, up to 20 processes, then 20 with the runs shared out. For a given
// number of runs the interval is narrowest with the most processes, since a
// process's own noise is averaged only over processes (at 4 runs, 4 x 1 gives
// a median width of 1.05 where 2 x 2 gives 1.15, with process noise equal to
// the run noise); 20 keeps the start-ups, and a warm-up run each, in bounds.
inline constexpr int most_default_processes = 20;
constexpr int recommended_processes(int runs) {
  return runs < most_default_processes ? runs : most_default_processes;
}

// The gate: true when the other result is slower than the base by more than
// `percent` with confidence, that is when even the interval's upper end says
// the other takes more than percent% longer than the base:
// high < 100 / (100 + percent), i.e. other time > base time x (1 + percent/100)
// at the favourable end of the interval. Never true without an interval.
bool slower_beyond(const RatioInterval& interval, double percent);

// The ratio below which a whole interval fails that gate: 100 / (100 + percent).
double slower_threshold(double percent);

}  // namespace ferrowick::stats
