/*
 * Reduces integer run times to summary figures and writes numbers as text. The order figures come
 * from a sorted copy in seconds, while the mean and deviation are worked out on the original
 * nanoseconds and converted last. Of the text helpers, one picks the number of decimals and leaves
 * the writing to another.
 */
#include "stats/statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace ferrowick::cli {
namespace {

constexpr double nanoseconds_per_second = 1e9;

}  // namespace

double quantile(std::span<const double> sorted, double p) {
  // For four values and p = 0.25 the rank is 0.75: three quarters of the way from the first value
  // to the second.
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  // At p = 1 the lower index is already the last one, so the upper must not step past it.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

Summary summarise(std::span<const std::int64_t> nanoseconds) {
  std::vector<double> seconds;
  seconds.reserve(nanoseconds.size());
  for (const std::int64_t ns : nanoseconds)
    seconds.push_back(static_cast<double>(ns) / nanoseconds_per_second);
  std::sort(seconds.begin(), seconds.end());

  Summary summary;
  summary.runs = static_cast<int>(seconds.size());
  // quantile needs at least one value, so an empty series leaves with its zeros here.
  if (seconds.empty()) return summary;
  // In nanoseconds, exact sums: equal times have a deviation of exactly 0.
  const double n = static_cast<double>(seconds.size());
  std::int64_t sum = 0;
  for (const std::int64_t ns : nanoseconds) sum += ns;
  const double mean = static_cast<double>(sum) / n;
  summary.mean = mean / nanoseconds_per_second;
  if (seconds.size() > 1) {
    double squares = 0;
    for (const std::int64_t ns : nanoseconds)
      squares += (static_cast<double>(ns) - mean) * (static_cast<double>(ns) - mean);
    summary.standard_deviation = std::sqrt(squares / (n - 1)) / nanoseconds_per_second;
  }
  summary.minimum = seconds.front();
  summary.maximum = seconds.back();
  summary.lower_quartile = quantile(seconds, 0.25);
  summary.median = quantile(seconds, 0.5);
  summary.upper_quartile = quantile(seconds, 0.75);
  summary.percentile_95 = quantile(seconds, 0.95);
  if (summary.median > 0)
    summary.iqr_over_median = (summary.upper_quartile - summary.lower_quartile) / summary.median;
  return summary;
}

std::string fixed_decimals(double value, int decimals) {
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

std::string four_digits(double seconds) {
  // NaN fails this comparison too and is written as zero.
  if (!(std::fabs(seconds) > 0)) return "0.000";
  // The exponent after rounding to 4 digits decides the decimals, so 9.9996
  // becomes "10.00", not "10.000".
  char buffer[64];
  // Three decimals in scientific form are four significant digits: 9.9996 gives 1.000e+01, so the
  // exponent is 1 and two decimals remain.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::scientific, 3).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::string_view exponent_text = text.substr(text.find('e') + 1);
  int exponent = 0;
  // from_chars takes a minus sign but not a plus, so the plus is stepped over.
  const char* digits = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(digits, exponent_text.data() + exponent_text.size(), exponent);
  // 0.09123 has exponent -2 and gets five decimals; from 10000 up the count stays at zero and the
  // whole part is written in full.
  return fixed_decimals(seconds, std::max(0, 3 - exponent));
}

std::string nanoseconds_as_seconds(std::int64_t nanoseconds) {
  const bool negative = nanoseconds < 0;
  const std::uint64_t bits = static_cast<std::uint64_t>(nanoseconds);
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude does
  // not fit the signed type.
  const std::uint64_t magnitude = negative ? 0 - bits : bits;
  char whole[24];
  const auto whole_end = std::to_chars(whole, whole + sizeof whole, magnitude / 1'000'000'000).ptr;
  char fraction[16];
  const auto fraction_end =
      std::to_chars(fraction, fraction + sizeof fraction, magnitude % 1'000'000'000).ptr;
  const auto fraction_digits = static_cast<std::size_t>(fraction_end - fraction);
  // The padding keeps the place value of the fraction: 1000000005 splits into 1 and 5, and eight
  // zeros make it 1.000000005.
  return std::string(negative ? "-" : "") + std::string(whole, whole_end) + "." +
         std::string(9 - fraction_digits, '0') + std::string(fraction, fraction_end);
}

std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace ferrowick::cli
