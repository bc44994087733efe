/*
 * Reduces run times in whole nanoseconds to summary figures in seconds, and writes seconds as
 * text. The summary works on one sorted copy of the times, from which the extremes and the ranks
 * are read directly. Of the two text forms, one rounds to significant digits and the other is
 * exact, using integers only.
 */
#include "cli/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ferrowick::cli {
namespace {

constexpr double nanoseconds_per_second = 1e9;

// Needs sorted, non-empty input. For 5 times and p = 0.95 the rank is 3.8: the value at index 3
// plus 0.8 of the step to index 4.
double at_rank(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  // Keeps the upper index in range when the rank is the last one, as with a single time.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

}  // namespace

Summary summarise(std::span<const std::int64_t> nanoseconds) {
  std::vector<double> seconds;
  seconds.reserve(nanoseconds.size());
  for (const std::int64_t ns : nanoseconds)
    seconds.push_back(static_cast<double>(ns) / nanoseconds_per_second);
  std::sort(seconds.begin(), seconds.end());

  Summary summary;
  summary.runs = static_cast<int>(seconds.size());
  if (seconds.empty()) return summary;
  const double n = static_cast<double>(seconds.size());
  double sum = 0;
  for (const double s : seconds) sum += s;
  summary.mean = sum / n;
  if (seconds.size() > 1) {
    double squares = 0;
    for (const double s : seconds) squares += (s - summary.mean) * (s - summary.mean);
    summary.standard_deviation = std::sqrt(squares / (n - 1));
  }
  summary.minimum = seconds.front();
  summary.maximum = seconds.back();
  summary.median = at_rank(seconds, 0.5);
  summary.percentile_95 = at_rank(seconds, 0.95);
  summary.spread = summary.minimum > 0 ? summary.maximum / summary.minimum : 0;
  return summary;
}

std::string four_digits(double seconds) {
  // Written this way round, the test also catches NaN, which compares false.
  if (!(std::fabs(seconds) > 0)) return "0.000";
  // The exponent after rounding to 4 digits decides the decimals, so 9.9996
  // becomes "10.00", not "10.000".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3e", seconds);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  // 0.09123 has exponent -2 and gets 5 decimals; 12345 has exponent 4 and gets none, so all five
  // digits stay.
  const int decimals = std::max(0, 3 - exponent);
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, seconds);
  return buffer;
}

std::string nanoseconds_as_seconds(std::int64_t nanoseconds) {
  const bool negative = nanoseconds < 0;
  const std::uint64_t bits = static_cast<std::uint64_t>(nanoseconds);
  // Negated as unsigned, because the lowest 64-bit value has no positive signed counterpart. The
  // sign is written apart, so -5 keeps it: "-0.000000005".
  const std::uint64_t magnitude = negative ? 0 - bits : bits;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%09llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 1'000'000'000),
                static_cast<unsigned long long>(magnitude % 1'000'000'000));
  return buffer;
}

}  // namespace ferrowick::cli
