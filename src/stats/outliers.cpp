/*
 * Scores each run by its distance from the median of its series, measured in a robust spread, and
 * marks those beyond the limit as slow or fast. score_runs takes the median, then the median of
 * the deviations from it, and derives one scale that all scores of the series share.
 */
#include "stats/outliers.h"

#include <algorithm>
#include <cmath>

namespace ferrowick::stats {
namespace {

// Works on a copy because the selection reorders it; score_runs still needs its times in the order
// given, to match scores by index. Must not be empty.
double median_of(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 != 0) return *middle;
  return (*std::max_element(values.begin(), middle) + *middle) / 2;
}

}  // namespace

std::vector<RunScore> score_runs(std::span<const std::int64_t> nanoseconds) {
  std::vector<RunScore> scores(nanoseconds.size());
  if (nanoseconds.empty()) return scores;
  std::vector<double> times(nanoseconds.begin(), nanoseconds.end());
  const double median = median_of(times);
  std::vector<double> deviations;
  deviations.reserve(times.size());
  for (const double time : times) deviations.push_back(std::fabs(time - median));
  // The scale that turns a deviation into a score: 0.6745 / MAD, or with the
  // MAD at 0, 1 / (1.2533 x mean absolute deviation).
  double scale = 0;
  const double mad = median_of(deviations);
  if (mad > 0) {
    scale = 0.6745 / mad;
  } else {
    // Times 10, 10, 10, 10, 20 have a MAD of 0 and a mean deviation of 2, so the scale is about
    // 0.399 and the 20 scores 3.99: slow. If all are equal, the scale stays 0 and so does every
    // score.
    double sum = 0;
    for (const double deviation : deviations) sum += deviation;
    const double mean_deviation = sum / static_cast<double>(deviations.size());
    if (mean_deviation > 0) scale = 1 / (1.253314 * mean_deviation);
  }
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double score = (times[i] - median) * scale;
    scores[i].score = score;
    // A score of exactly the limit is not an outlier.
    if (score > outlier_score_limit)
      scores[i].outlier = OutlierSide::slow;
    else if (score < -outlier_score_limit)
      scores[i].outlier = OutlierSide::fast;
  }
  return scores;
}

}  // namespace ferrowick::stats
