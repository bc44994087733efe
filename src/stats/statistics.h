// The summary of a series of run times, and how its figures are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ferrowick::cli {

// The spread check: above this interquartile range relative to the median,
// the report warns that the machine was probably busy. The middle half of
// the runs is what it looks at, so a few slow runs do not fire it, and its
// firing rate does not grow with the number of runs as the range from the
// fastest to the slowest does. Chosen from series on a quiet and on a loaded
// machine (see the manual).
inline constexpr double busy_threshold = 0.05;

struct Summary {
  int runs = 0;
  double minimum = 0;  // all in seconds
  double lower_quartile = 0;
  double median = 0;
  double upper_quartile = 0;
  double mean = 0;
  double standard_deviation = 0;  // of a sample: n - 1 in the divisor; 0 for one run
  double maximum = 0;
  double percentile_95 = 0;
  double iqr_over_median = 0;  // (upper - lower quartile) / median; 0 when the median is 0
  [[nodiscard]] bool busy() const { return iqr_over_median > busy_threshold; }
};

// The p-quantile (0 to 1) of sorted values, at least one: linear between the
// two nearest ranks (rank p x (n - 1), from 0). The one rule every quartile,
// percentile and interval bound of the program follows.
double quantile(std::span<const double> sorted, double p);

// At least one time. Quartiles, median and 95th percentile interpolate
// linearly between the two nearest ranks of the sorted times (rank
// p x (n - 1), from 0).
Summary summarise(std::span<const std::int64_t> nanoseconds);

// Seconds with 4 significant digits in plain decimal form ("0.09123",
// "12.35", "0.000"). Never depends on the locale.
std::string four_digits(double seconds);

// Fixed decimals ("0.0801"), never depending on the locale.
std::string fixed_decimals(double value, int decimals);

// A count and what it counts, in the singular for one: "1 run", "3 runs".
std::string plural(std::size_t count, std::string_view one, std::string_view many);

// Whole nanoseconds as seconds with all nine decimals ("0.091234567").
std::string nanoseconds_as_seconds(std::int64_t nanoseconds);

}  // namespace ferrowick::cli
