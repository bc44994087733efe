#include "stats/ratio_interval.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "stats/exact_math.h"
#include "stats/student_t.h"

namespace ferrowick::stats {
namespace {

// The median of run times, the mean of the two middle ones for an even
// count: a selection in `buffer`, which every process of a result reuses.
double median_of(const std::vector<std::int64_t>& runs, std::vector<std::int64_t>& buffer) {
  buffer.assign(runs.begin(), runs.end());
  const auto middle = buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() / 2);
  std::nth_element(buffer.begin(), middle, buffer.end());
  const auto upper = static_cast<double>(*middle);
  if (buffer.size() % 2 != 0) return upper;
  return (static_cast<double>(*std::max_element(buffer.begin(), middle)) + upper) / 2;
}

struct Side {
  int count = 0;
  double mean = 0;      // of the log process medians
  double variance = 0;  // n - 1 in the divisor; 0 for one process
};

Side summarise(const ProcessRuns& processes) {
  std::vector<double> logs;
  std::vector<std::int64_t> buffer;
  for (const auto& runs : processes) {
    if (runs.empty()) continue;
    if (*std::min_element(runs.begin(), runs.end()) <= 0)
      throw std::invalid_argument("compare_processes: a run time is not positive");
    logs.push_back(exact_log(median_of(runs, buffer)));
  }
  Side side;
  side.count = static_cast<int>(logs.size());
  if (logs.empty()) return side;
  // Two passes: the deviations are small against the logarithms themselves.
  double sum = 0;
  for (const double value : logs) sum += value;
  side.mean = sum / side.count;
  if (side.count > 1) {
    double squares = 0;
    for (const double value : logs) squares += (value - side.mean) * (value - side.mean);
    side.variance = squares / (side.count - 1);
  }
  return side;
}

}  // namespace

RatioInterval compare_processes(const ProcessRuns& base, const ProcessRuns& other) {
  const Side b = summarise(base);
  const Side o = summarise(other);
  if (b.count == 0 || o.count == 0) throw std::invalid_argument("compare_processes: a side has no runs");
  RatioInterval result;
  result.base_processes = b.count;
  result.other_processes = o.count;
  const double difference = b.mean - o.mean;  // log(base time / other time)
  result.ratio = exact_exp(difference);
  if (b.count < minimum_processes || o.count < minimum_processes) {
    result.verdict = RatioVerdict::too_few_processes;
    result.processes_needed = minimum_processes;
    return result;
  }
  const double base_share = b.variance / b.count;
  const double other_share = o.variance / o.count;
  const double variance = base_share + other_share;
  double half_width = 0;
  if (variance > 0) {
    // Welch-Satterthwaite; a side without spread contributes no term.
    double denominator = 0;
    if (base_share > 0) denominator += base_share * base_share / (b.count - 1);
    if (other_share > 0) denominator += other_share * other_share / (o.count - 1);
    // Never more than if both sides had the same variance: with few
    // processes on one side and many on the other, a small side whose spread
    // came out low by chance would otherwise also get the many degrees of the
    // other, and the interval would be too narrow just when it is wrong
    // (12% of A/A comparisons at 2 against 20 processes instead of 5%).
    const auto nb = static_cast<double>(b.count);
    const auto no = static_cast<double>(o.count);
    const double shares = 1 / nb + 1 / no;
    const double equal_variances = shares * shares / (1 / (nb * nb * (nb - 1)) + 1 / (no * no * (no - 1)));
    result.degrees_of_freedom = std::min(variance * variance / denominator, equal_variances);
    const double tail = (1 - ratio_confidence) / 2;
    half_width = student_t_quantile(1 - tail, result.degrees_of_freedom) * std::sqrt(variance);
  }
  // Without any spread (identical medians in every process) the interval is
  // the point: nothing in the data says it could be elsewhere.
  result.low = exact_exp(difference - half_width);
  result.high = exact_exp(difference + half_width);
  if (result.low > 1)
    result.verdict = RatioVerdict::faster;
  else if (result.high < 1)
    result.verdict = RatioVerdict::slower;
  else
    result.verdict = RatioVerdict::no_significant_difference;
  return result;
}

double slower_threshold(double percent) { return 100 / (100 + percent); }

bool slower_beyond(const RatioInterval& interval, double percent) {
  if (interval.verdict == RatioVerdict::too_few_processes) return false;
  if (!(percent >= 0)) throw std::invalid_argument("slower_beyond: percent must be 0 or more");
  return interval.high * (100 + percent) < 100;
}

}  // namespace ferrowick::stats
