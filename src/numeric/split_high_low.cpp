// The Double form of split_high_low, for the logarithm's quotient of 54-bit
// integers: exact long division in 128-bit integers, then rounding by hand.
#include <bit>

#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

__extension__ typedef unsigned __int128 Wide;  // NOLINT(modernize-use-using): __extension__ takes no alias

constexpr int double_high_bits = 13;

int bit_length(Wide v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                   : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(v)));
}

// significand * 2^exponent as a Double; +0 below the normal range, error 6 above it.
Double double_from_parts(bool negative, std::uint64_t significand, int exponent) {
  // significand lies in [2^52, 2^53]; 2^53 carries into the exponent field.
  const int field = exponent + 52 + 1023;
  if (field <= 0) return Double{};
  if (field >= 2047 || (field == 2046 && significand == (std::uint64_t{1} << 53))) {
    raise_error(error_code::overflow);
  }
  // field is 1..2046 here, so the field times 2^52 stays below 2^63.
  const std::uint64_t bits =
      static_cast<std::uint64_t>(field) * (std::uint64_t{1} << 52) + (significand - (std::uint64_t{1} << 52));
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
  const int shift = 55 + static_cast<int>(std::bit_width(denominator)) - bit_length(numerator);
  // Callers keep numerator at most 2^43 times the denominator, so shift >= 12
  // and the shifted numerator stays within 112 bits.
  const Wide shifted = numerator << shift;
  return {static_cast<std::uint64_t>(shifted / denominator),
          static_cast<std::uint64_t>(shifted % denominator), scale - shift};
}

Double rounded_to_double(bool negative, const LongQuotient& q) {
  // divide() leaves 55 or 56 digits, so drop is 2 or 3.
  const int drop = static_cast<int>(std::bit_width(q.digits)) - 53;
  const std::uint64_t half = std::uint64_t{1}
                             << (drop - 1);  // NOLINT(clang-analyzer-core.UndefinedBinaryOperatorResult)
  const std::uint64_t rest = q.digits & ((std::uint64_t{1} << drop) - 1);
  std::uint64_t significand = q.digits >> drop;
  if (rest > half || (rest == half && (q.remainder != 0 || (significand & 1) != 0))) ++significand;
  return double_from_parts(negative, significand, q.scale + drop);
}

}  // namespace

DoubleSplit split_high_low_double(const ExactQuotient& quotient) {
  if (quotient.numerator == 0) return {};
  const LongQuotient q = divide(quotient.numerator, quotient.denominator, quotient.scale);
  const Double rounded = rounded_to_double(quotient.negative, q);

  const int low_digits = static_cast<int>(std::bit_width(q.digits)) - double_high_bits;
  const std::uint64_t high_digits = q.digits >> low_digits;
  const Double high = double_from_parts(quotient.negative, high_digits << (53 - double_high_bits),
                                        q.scale + low_digits - (53 - double_high_bits));
  // What the high part leaves of the exact quotient, over the same denominator.
  const Wide rest =
      static_cast<Wide>(q.digits - (high_digits << low_digits)) * quotient.denominator + q.remainder;
  if (rest == 0) return {rounded, high, Double{}};
  return {rounded, high, rounded_to_double(quotient.negative, divide(rest, quotient.denominator, q.scale))};
}

}  // namespace ferrowick
