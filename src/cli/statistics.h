// The summary of a series of run times, and how its figures are written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ferrowick::cli {

// Above this ratio of the slowest run to the fastest, the report warns that
// the machine was probably busy.
inline constexpr double busy_spread = 1.25;

struct Summary {
  int runs = 0;
  double minimum = 0;  // all in seconds
  double median = 0;
  double mean = 0;
  double standard_deviation = 0;  // of a sample: n - 1 in the divisor; 0 for one run
  double maximum = 0;
  double percentile_95 = 0;
  double spread = 0;  // maximum / minimum; 0 when the minimum is 0
  [[nodiscard]] bool busy() const { return spread > busy_spread; }
};

// At least one time. Median and 95th percentile interpolate linearly between
// the two nearest ranks of the sorted times (rank p x (n - 1), from 0).
Summary summarise(std::span<const std::int64_t> nanoseconds);

// Seconds with 4 significant digits in plain decimal form ("0.09123",
// "12.35", "0.000"), which is also a JSON number.
std::string four_digits(double seconds);

// Whole nanoseconds as seconds with all nine decimals ("0.091234567").
std::string nanoseconds_as_seconds(std::int64_t nanoseconds);

}  // namespace ferrowick::cli
