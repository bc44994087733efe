/*
 * Estimates how many times as fast one set of run times is as another, with a percentile interval
 * from a two-level bootstrap. Each side goes through pooled_median and bootstrap_medians;
 * speed_ratio combines the four results, and verdict_of and verdict_text judge and word the ratio.
 * Calls share no state: each bootstrap builds its own generator from the fixed seed and its stream
 * number. Two sides resampled with one stream number would repeat the same sequence of draws, so
 * independent sides need different ones.
 */
#include "stats/comparison_statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "stats/statistics.h"

namespace ferrowick::cli {
namespace {

// The fixed seed: a comparison prints the same interval every time.
constexpr std::uint64_t seed = 0x6a09e667f3bcc908;

// SplitMix64: small, fast, and specified to the bit, so the draws are the same
// with every compiler and library (the standard's distributions are not).
class Draws {
 public:
  // The multiplier is odd, so distinct streams always start from distinct states; stream 0 starts
  // at the seed itself.
  explicit Draws(std::uint64_t stream) : state_(seed ^ (stream * 0x9e3779b97f4a7c15)) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }

  // Uniform in 0..count-1: draws below the largest multiple of count are
  // taken, so no index is favoured.
  std::size_t below(std::size_t count) {
    const std::uint64_t n = count;
    // Unsigned wrap-around makes 0 - n equal 2^64 - n, which has the same remainder. For count 3
    // the remainder is 1: only the value 0 is redrawn, and the other 2^64 - 1 values split evenly
    // over three indices. count must not be 0.
    const std::uint64_t reject_below = (0 - n) % n;  // 2^64 mod n
    std::uint64_t value = next();
    while (value < reject_below) value = next();
    return static_cast<std::size_t>(value % n);
  }

 private:
  std::uint64_t state_;
};

// The median of the values, which it reorders.
double median_in_place(std::vector<std::int64_t>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  // Needs at least one value. Everything before middle is now no larger than *middle, so the
  // largest of that part is the lower middle value: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
  std::nth_element(values.begin(), middle, values.end());
  const auto upper = static_cast<double>(*middle);
  if (values.size() % 2 != 0) return upper;
  const auto lower = static_cast<double>(*std::max_element(values.begin(), middle));
  return (lower + upper) / 2;
}

}  // namespace

double pooled_median(const ProcessGroups& groups) {
  std::vector<std::int64_t> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  if (all.empty()) throw std::invalid_argument("pooled_median: no runs");
  return median_in_place(all);
}

std::vector<double> bootstrap_medians(const ProcessGroups& groups, int resamples, std::uint64_t stream) {
  if (groups.empty()) throw std::invalid_argument("bootstrap_medians: no processes");
  Draws draws(stream);
  std::vector<double> medians;
  medians.reserve(static_cast<std::size_t>(resamples));
  std::vector<std::int64_t> sample;
  for (int i = 0; i < resamples; ++i) {
    sample.clear();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // A process drawn twice has its runs drawn afresh each time. With processes of unequal size
      // the sample's length varies between resamples.
      const auto& group = groups[draws.below(groups.size())];
      for (std::size_t r = 0; r < group.size(); ++r) sample.push_back(group[draws.below(group.size())]);
    }
    medians.push_back(median_in_place(sample));
  }
  return medians;
}

SpeedRatio speed_ratio(double base_median, const std::vector<double>& base_resampled, double other_median,
                       const std::vector<double>& other_resampled) {
  const std::size_t count = std::min(base_resampled.size(), other_resampled.size());
  if (count == 0) throw std::invalid_argument("speed_ratio: no resamples");
  std::vector<double> ratios(count);
  // Paired by index; surplus medians of the longer list are ignored.
  for (std::size_t i = 0; i < count; ++i) ratios[i] = base_resampled[i] / other_resampled[i];
  std::sort(ratios.begin(), ratios.end());
  const double tail = (1 - confidence_level) / 2;
  return {base_median / other_median, quantile(ratios, tail), quantile(ratios, 1 - tail)};
}

Verdict verdict_of(const SpeedRatio& ratio) {
  // Strict on both sides: an interval that just touches 1 is no significant difference.
  if (ratio.low > 1) return Verdict::Faster;
  if (ratio.high < 1) return Verdict::Slower;
  return Verdict::NoSignificantDifference;
}

std::string two_decimals(double value) {
  char text[64];
  // to_chars writes no terminating zero, so the string is bounded by the returned end pointer.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end);
}

std::string verdict_text(const SpeedRatio& ratio) {
  // The verdict uses the unrounded bounds, so a low of 1.004 counts as faster though it prints as
  // 1.00.
  switch (verdict_of(ratio)) {
    case Verdict::Faster:
      return two_decimals(ratio.ratio) + " times as fast (" + two_decimals(ratio.low) + " to " +
             two_decimals(ratio.high) + ")";
    case Verdict::Slower: return two_decimals(ratio.ratio) + " times as fast (slower)";
    case Verdict::NoSignificantDifference: break;
  }
  return "no significant difference";
}

}  // namespace ferrowick::cli
