// Runs that lie far out from the others of their series, named one by one.
//
// The rule (Iglewicz and Hoaglin's modified z-score): a run's score is
// 0.6745 (x - median) / MAD, with MAD the median absolute deviation from the
// median; a run with |score| > 3.5 is an outlier. Median and MAD ignore the
// outliers themselves, so one disturbed run cannot hide another as a mean and
// standard deviation would. When more than half the runs are equal the MAD is
// 0; the score then uses the mean absolute deviation, 1.2533 x mean |x - median|
// in place of MAD / 0.6745 (both estimate the standard deviation of normal
// data). When every run is equal no run is out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ferrowick::stats {

inline constexpr double outlier_score_limit = 3.5;

enum class OutlierSide { none, slow, fast };

struct RunScore {
  double score = 0;  // the modified z-score; positive for slower than the median
  OutlierSide outlier = OutlierSide::none;
};

// One score per run, in the order given; nothing for no runs.
std::vector<RunScore> score_runs(std::span<const std::int64_t> nanoseconds);

}  // namespace ferrowick::stats
