// split_high_low: the result of one operation, rounded as usual, plus its
// exact value cut in two, so that the logarithm and the power can carry a few
// bits beyond the precision. high is the exact value truncated toward zero to
// its leading 8 (Single) or 13 (Double) significant bits; low is the rest of
// the exact value, rounded on its own. A part below the smallest normal is +0.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "error/error.h"
#include "numeric/function_support.h"
#include "numeric/value.h"
#include "numeric/wide_unsigned.h"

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
  if (rounded.is_zero()) {
    // Unknown to the optimiser, or it would fold the caller's next steps on this path.
    const Single zero = function_support::unknown(Single{});
    return {zero, zero, zero};
  }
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

namespace split_detail {

inline constexpr int double_high_bits = 13;

// significand * 2^exponent as a Double; +0 below the normal range, error 6 above it.
inline Double double_from_parts(bool negative, std::uint64_t significand, int exponent) {
  // significand lies in [2^52, 2^53]; 2^53 carries into the exponent field.
  const int field = exponent + 52 + 1023;
  if (field <= 0) return Double{};
  if (field >= 2047 || (field == 2046 && significand == (std::uint64_t{1} << 53))) {
    raise_error(error_code::overflow);
  }
  // field is 1..2046 here, so the field times 2^52 stays below 2^63.
  const std::uint64_t bits =
      static_cast<std::uint64_t>(field) * (std::uint64_t{1} << 52) + (significand - (std::uint64_t{1} << 52));
  return Double::from_bits(bits | (std::uint64_t{negative} << 63));
}

// The fast route. The hardware quotient q = S * 2^e, S of 53 bits, is within
// a relative 3.01 * 2^-53 of the exact one (numerator, denominator and
// quotient each rounded once), so the exact N 2^-e / D lies within 3.02 of S
// and rho = N 2^-e - S D, below 2^59 in magnitude, is exact in the low 64
// bits of the integers; 2 rho against odd multiples of D decides the
// rounding. When S's low 40 bits (what the high part leaves of it) are at
// least 2^12 away from both ends, the exact value's leading 13 bits and its
// binade are S's, and the rest of it is those bits plus rho/D: from its
// double estimate the low part is found the same way. Anything else goes to
// the digit route: a tie, a distance of 2.5 units or more, S's low bits near
// an end, a quotient of 2^53 or more.
struct Approximation {
  std::uint64_t significand;  // S, 2^52 <= S < 2^53
  int exponent;               // of S's lowest digit
};

constexpr std::uint64_t smallest_significand = std::uint64_t{1} << 52;

inline bool approximate(double value, Approximation& a) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  a.significand = (bits & (smallest_significand - 1)) | smallest_significand;
  a.exponent = static_cast<int>(bits >> 52) - 1075;
  return a.exponent <= 0;
}

// S + k nearest to S + rho/d, k from -2 to 2; false for a tie or a distance
// of 2.5 or more, where 2 rho - 2 k d is not inside (-d, d). The common
// case, k = 0, is only a branch: the result waits on S alone, not on rho.
inline bool nearest_offset(std::int64_t rho, std::int64_t d, std::int64_t& k) {
  const std::int64_t twice = 2 * rho;
  k = 0;
  if (static_cast<std::uint64_t>(twice + d - 1) < static_cast<std::uint64_t>(2 * d - 1)) [[likely]]
    return true;
  k = std::int64_t{twice > d} + std::int64_t{twice > 3 * d} - std::int64_t{twice < -d} -
      std::int64_t{twice < -3 * d};
  const std::int64_t left = twice - 2 * k * d;
  return static_cast<std::uint64_t>(left + d - 1) < static_cast<std::uint64_t>(2 * d - 1);
}

// significand (2^52 to 2^53) * 2^exponent for a field known to be in range:
// 2^53 carries into the field.
inline Double pack_normal(bool negative, std::uint64_t significand, int field) {
  return Double::from_bits(((static_cast<std::uint64_t>(field - 1) << 52) + significand) |
                           (std::uint64_t{negative} << 63));
}

inline bool fast_split(const ExactQuotient& quotient, DoubleSplit& split) {
  constexpr int low_digits = 53 - double_high_bits;
  constexpr std::uint64_t low_mask = (std::uint64_t{1} << low_digits) - 1;
  constexpr std::uint64_t margin = std::uint64_t{1} << 12;
  const std::uint64_t n = quotient.numerator;
  const std::uint64_t d = quotient.denominator;
  const auto divisor = static_cast<std::int64_t>(d);
  const double d_approx = static_cast<double>(divisor);
  const double reciprocal = 1.0 / d_approx;

  Approximation q{};
  if (!approximate(static_cast<double>(static_cast<std::int64_t>(n)) / d_approx, q)) return false;
  const auto rho =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(Wide{n} << -q.exponent) - q.significand * d);
  std::int64_t round_offset = 0;
  if (!nearest_offset(rho, divisor, round_offset)) return false;
  const std::uint64_t rest_digits = q.significand & low_mask;
  if (rest_digits - margin > low_mask - 2 * margin) return false;

  // The rest, rest_digits + rho/d, at least 2^12 - 3: rho/d is within a
  // relative 4.01 * 2^-53, so within 2^-48 absolute, and the sum within half
  // a unit of its last place plus that, 0.51 units in all.
  Approximation low{};
  const double rest =
      static_cast<double>(static_cast<std::int64_t>(rest_digits)) + static_cast<double>(rho) * reciprocal;
  if (!approximate(rest, low)) return false;
  // The rest times d, scaled to low's last digit (a shift of 12 to 41), less
  // low's significand times d: below d in magnitude, so the low 64 bits of
  // each product are enough.
  const auto sigma = static_cast<std::int64_t>(
      ((rest_digits * d + static_cast<std::uint64_t>(rho)) << -low.exponent) - low.significand * d);
  std::int64_t low_offset = 0;
  if (!nearest_offset(sigma, divisor, low_offset)) return false;
  // The exact rest may lie just below low's binade.
  if (sigma < 0 && low.significand == smallest_significand) return false;

  // Fields from 1 to 2045 for all three: no underflow, no overflow even
  // when rounding carries into the next binade.
  const int field = quotient.scale + q.exponent + 1075;
  const int low_field = field + low.exponent;
  if (low_field < 1 || field > 2045) return false;
  const bool negative = quotient.negative;
  split.rounded = pack_normal(negative, q.significand + static_cast<std::uint64_t>(round_offset), field);
  split.high = pack_normal(negative, q.significand - rest_digits, field);
  split.low = pack_normal(negative, low.significand + static_cast<std::uint64_t>(low_offset), low_field);
  return true;
}

// The exact route for every quotient, out of line.
[[gnu::noinline, gnu::cold]] DoubleSplit split_by_digits(const ExactQuotient& quotient);

}  // namespace split_detail

// Inline, so that the rounded quotient goes on to the next operation while
// the low part is still being worked out.
inline DoubleSplit split_high_low_double(const ExactQuotient& quotient) {
  if (DoubleSplit split; quotient.numerator != 0 && split_detail::fast_split(quotient, split)) [[likely]]
    return split;
  return split_detail::split_by_digits(quotient);
}

}  // namespace ferrowick
