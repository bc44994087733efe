// The digit route of the Double split, for what the inline route leaves:
// exact integer quotients of 55 or 56 digits from the hardware's estimate
// and a correction by the exact remainder, then rounding by hand.
#include <bit>

#include "numeric/functions.h"

namespace ferrowick {
namespace {

using split_detail::double_from_parts;

// The denominator with its reciprocal, shared by the two divisions of a split.
struct Divisor {
  std::uint64_t value;
  double reciprocal;
  explicit Divisor(std::uint64_t denominator)
      : value(denominator), reciprocal(1.0 / static_cast<double>(static_cast<std::int64_t>(denominator))) {}
};

struct Division {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// floor(a * 2^shift / d) and the remainder, for a < 2^57, d < 2^56 and a
// quotient below 2^57, without a 128-bit division. a, d and the reciprocal
// are each rounded once, the product once more: the estimate is within a
// relative 4.01 * 2^-53 of the quotient, so within 65 of it, and the
// remainder it leaves is below 66 d < 2^63 in magnitude: its low 64 bits are
// all of it. The remainder times the reciprocal is then within 2^-43 of the
// correction, whose truncation is off by at most one: one last step fixes it.
Division divide_shifted(std::uint64_t a, int shift, const Divisor& d) {
  const double power = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + shift) << 52);
  const double estimate = static_cast<double>(static_cast<std::int64_t>(a)) * d.reciprocal * power;
  auto quotient = static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate));
  const auto low_bits = static_cast<std::uint64_t>(Wide{a} << shift);
  auto remainder = static_cast<std::int64_t>(low_bits - quotient * d.value);
  // Within (-67, 67): adding 128 makes the truncation a floor.
  const std::int64_t correction =
      static_cast<std::int64_t>(static_cast<double>(remainder) * d.reciprocal + 128.0) - 128;
  const auto divisor = static_cast<std::int64_t>(d.value);
  quotient += static_cast<std::uint64_t>(correction);
  remainder -= correction * divisor;
  if (remainder < 0) [[unlikely]] {
    --quotient;
    remainder += divisor;
  } else if (remainder >= divisor) [[unlikely]] {
    ++quotient;
    remainder -= divisor;
  }
  return {quotient, static_cast<std::uint64_t>(remainder)};
}

// numerator / denominator * 2^scale, numerator > 0, quotient digits produced
// until there are 55 or 56 of them; the remainder says whether any were left.
struct LongQuotient {
  std::uint64_t digits;  // 55 or 56 significant bits, the exact quotient truncated
  std::uint64_t remainder;
  int scale;  // value of the lowest digit is 2^scale
};

// The first quotient: numerator below 2^55 times the denominator, so the
// shift is at least 0.
LongQuotient divide(std::uint64_t numerator, const Divisor& d, int scale) {
  const int shift =
      55 + static_cast<int>(std::bit_width(d.value)) - static_cast<int>(std::bit_width(numerator));
  const Division q = divide_shifted(numerator, shift, d);
  return {q.quotient, q.remainder, scale - shift};
}

// The quotient of what the high part leaves, digits * d + remainder (with
// remainder < d), over d: the digits shifted, then the remainder divided.
// The rest is at most 2^43 d, so the shift is at least 12; digits * 2^shift
// stays below the 56-bit quotient.
LongQuotient divide_rest(std::uint64_t digits, std::uint64_t remainder, const Divisor& d, int scale) {
  const Wide rest = static_cast<Wide>(digits) * d.value + remainder;
  const int shift = 55 + static_cast<int>(std::bit_width(d.value)) - bit_length(rest);
  const Division q = divide_shifted(remainder, shift, d);
  return {static_cast<std::uint64_t>(Wide{digits} << shift) + q.quotient, q.remainder, scale - shift};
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

namespace split_detail {

DoubleSplit split_by_digits(const ExactQuotient& quotient) {
  if (quotient.numerator == 0) return {};
  const Divisor divisor(quotient.denominator);
  const LongQuotient q = divide(quotient.numerator, divisor, quotient.scale);
  const Double rounded = rounded_to_double(quotient.negative, q);

  const int low_digits = static_cast<int>(std::bit_width(q.digits)) - double_high_bits;
  const std::uint64_t high_digits = q.digits >> low_digits;
  const Double high = double_from_parts(quotient.negative, high_digits << (53 - double_high_bits),
                                        q.scale + low_digits - (53 - double_high_bits));
  // What the high part leaves of the exact quotient, over the same denominator.
  const std::uint64_t rest_digits = q.digits - (high_digits << low_digits);
  if (rest_digits == 0 && q.remainder == 0) return {rounded, high, Double{}};
  return {rounded, high,
          rounded_to_double(quotient.negative, divide_rest(rest_digits, q.remainder, divisor, q.scale))};
}

}  // namespace split_detail

}  // namespace ferrowick
