// split_high_low: one operation's result together with its exact value cut
// into a short high part and a separately rounded low part, so that the
// logarithm and the power can carry a few bits beyond the precision.
#include <bit>
#include <cmath>

#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int single_high_bits = 8;
constexpr int double_high_bits = 13;
constexpr double smallest_normal_single = 0x1p-126;

// The Single nearest to an exact value held in a double: error 6 past the
// range, +0 below the smallest normal.
Single single_from_exact(double exact) {
  if (std::fabs(exact) < smallest_normal_single) return Single{};
  const float rounded = static_cast<float>(exact);
  if (std::isinf(rounded)) raise_error(error_code::overflow);
  return Single(rounded);
}

// v truncated toward zero to its leading `bits` significant bits.
double truncated_to_bits(double v, int bits) {
  const std::uint64_t pattern = std::bit_cast<std::uint64_t>(v);
  return std::bit_cast<double>(pattern & ~((std::uint64_t{1} << (52 - bits + 1)) - 1));
}

int bit_length(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 64 + std::bit_width(high) : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(v)));
}

// significand * 2^exponent as a Double; +0 below the normal range, error 6 above it.
Double double_from_parts(bool negative, std::uint64_t significand, int exponent) {
  // significand lies in [2^52, 2^53]; 2^53 carries into the exponent field.
  const int field = exponent + 52 + 1023;
  if (field <= 0) return Double{};
  if (field >= 2047 || (field == 2046 && significand == (std::uint64_t{1} << 53))) {
    raise_error(error_code::overflow);
  }
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(field) << 52) + (significand - (std::uint64_t{1} << 52));
  return Double::from_bits(bits | (negative ? function_support::double_sign : 0));
}

// numerator / denominator * 2^scale, numerator > 0, quotient digits produced
// until there are 55 or 56 of them; the remainder says whether any were left.
struct LongQuotient {
  std::uint64_t digits;  // 55 or 56 significant bits, the exact quotient truncated
  std::uint64_t remainder;
  int scale;  // value of the lowest digit is 2^scale
};

LongQuotient divide(Wide numerator, std::uint64_t denominator, int scale) {
  const int shift = 55 + std::bit_width(denominator) - bit_length(numerator);
  // Callers keep numerator at most 2^43 times the denominator, so shift >= 12
  // and the shifted numerator stays within 112 bits.
  const Wide shifted = numerator << shift;
  return {static_cast<std::uint64_t>(shifted / denominator), static_cast<std::uint64_t>(shifted % denominator),
          scale - shift};
}

Double rounded_to_double(bool negative, const LongQuotient& q) {
  const int drop = std::bit_width(q.digits) - 53;
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  const std::uint64_t rest = q.digits & ((std::uint64_t{1} << drop) - 1);
  std::uint64_t significand = q.digits >> drop;
  if (rest > half || (rest == half && (q.remainder != 0 || (significand & 1) != 0))) ++significand;
  return double_from_parts(negative, significand, q.scale + drop);
}

}  // namespace

SingleSplit split_high_low_single(double numerator, double denominator) {
  // The double quotient holds the exact one to 53 bits. With a Single
  // numerator over a divisor of at most 25 bits, an exact quotient that is not
  // itself a 24-bit tie or an 8-bit boundary lies at least 2^-50 (relative)
  // away from one, so rounding the double gives the exact quotient's rounding.
  const double quotient = numerator / denominator;
  const Single rounded = single_from_exact(quotient);
  if (rounded.is_zero()) return {rounded, Single{}, Single{}};
  const double high = truncated_to_bits(quotient, single_high_bits);
  // Exact: at most 34 significant bits for a quotient, 48 for a product.
  const double rest = numerator - high * denominator;
  return {rounded, Single(static_cast<float>(high)), single_from_exact(rest / denominator)};
}

DoubleSplit split_high_low_double(const ExactQuotient& quotient) {
  if (quotient.numerator == 0) return {};
  const LongQuotient q = divide(quotient.numerator, quotient.denominator, quotient.scale);
  const Double rounded = rounded_to_double(quotient.negative, q);

  const int low_digits = std::bit_width(q.digits) - double_high_bits;
  const std::uint64_t high_digits = q.digits >> low_digits;
  const Double high = double_from_parts(quotient.negative, high_digits << (53 - double_high_bits),
                                        q.scale + low_digits - (53 - double_high_bits));
  // What the high part leaves of the exact quotient, over the same denominator.
  const Wide rest = static_cast<Wide>(q.digits - (high_digits << low_digits)) * quotient.denominator + q.remainder;
  if (rest == 0) return {rounded, high, Double{}};
  return {rounded, high, rounded_to_double(quotient.negative, divide(rest, quotient.denominator, q.scale))};
}

}  // namespace ferrowick
