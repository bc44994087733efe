// split_high_low: the result of one operation, rounded as usual, plus its
// exact value cut in two, so that the logarithm and the power can carry a few
// bits beyond the precision. high is the exact value truncated toward zero to
// its leading 8 (Single) or 13 (Double) significant bits; low is the rest of
// the exact value, rounded on its own. A part below the smallest normal is +0.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/value.h"
#include "runtime/error.h"

namespace ferrowick {

struct SingleSplit {
  Single rounded;
  Single high;
  Single low;
};
struct DoubleSplit {
  Double rounded;
  Double high;
  Double low;
};

namespace split_detail {

// The Single nearest to an exact value held in a double: error 6 past the
// range, +0 below the smallest normal.
inline Single single_from_exact(double exact) {
  if (std::fabs(exact) < 0x1p-126) return Single{};
  const float rounded = static_cast<float>(exact);
  if (std::isinf(rounded)) raise_error(error_code::overflow);
  return Single(rounded);
}

// v truncated toward zero to its leading 8 significant bits.
inline double truncated_to_8_bits(double v) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & ~((std::uint64_t{1} << 45) - 1));
}

}  // namespace split_detail

// Single form. The operation's exact result is numerator / denominator, each
// held exactly in a double: a product of two Singles over 1, or a Single over
// a divisor of at most 25 bits. Overflow of the rounded result is error 6.
// Inline, so that the rounded quotient is not held back until the low part
// is ready.
inline SingleSplit split_high_low_single(double numerator, double denominator) {
  // The double quotient holds the exact one to 53 bits. With a Single
  // numerator over a divisor of at most 25 bits, an exact quotient that is not
  // itself a 24-bit tie or an 8-bit boundary lies at least 2^-50 (relative)
  // away from one, so rounding the double gives the exact quotient's rounding.
  const double quotient = numerator / denominator;
  const Single rounded = split_detail::single_from_exact(quotient);
  if (rounded.is_zero()) return {rounded, Single{}, Single{}};
  const double high = split_detail::truncated_to_8_bits(quotient);
  // Exact: at most 34 significant bits for a quotient, 48 for a product.
  const double rest = numerator - high * denominator;
  return {rounded, Single(static_cast<float>(high)), split_detail::single_from_exact(rest / denominator)};
}

// Double form. The exact result is (negative ? -1 : 1) * numerator /
// denominator * 2^scale, with 0 < denominator < 2^56, numerator < 2^57 and
// numerator below 2^55 times the denominator.
struct ExactQuotient {
  bool negative = false;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  int scale = 0;
};
DoubleSplit split_high_low_double(const ExactQuotient& quotient);

}  // namespace ferrowick
