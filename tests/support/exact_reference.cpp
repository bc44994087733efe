/*
 * Turns bit patterns into exact GMP rationals and rounds rationals back to packed patterns, using
 * integer and rational steps only. exact_value and round_exact are the two directions, and both
 * scale through power_of_two. 64-bit integers cross to and from GMP in 32-bit halves.
 */
#include "support/exact_reference.h"

namespace ferrowick::exact {

std::uint32_t exponent_field(std::uint64_t bits, BinaryFormat format) {
  // The shift leaves the sign just above the exponent; the mask removes it.
  return static_cast<std::uint32_t>(bits >> format.fraction_bits) & format.all_set();
}

bool sign_bit(std::uint64_t bits, BinaryFormat format) { return ((bits >> format.sign_shift()) & 1) != 0; }

mpz_class integer_of(std::uint64_t value) {
  mpz_class result(static_cast<unsigned long>(value >> 32));
  result <<= 32;
  return result + static_cast<unsigned long>(value & 0xFFFFFFFFu);
}

std::uint64_t low_64_bits(const mpz_class& value) {
  mpz_class high;
  mpz_fdiv_q_2exp(high.get_mpz_t(), value.get_mpz_t(), 32);
  mpz_class low;
  mpz_fdiv_r_2exp(low.get_mpz_t(), value.get_mpz_t(), 32);
  return (static_cast<std::uint64_t>(mpz_get_ui(high.get_mpz_t())) << 32) | mpz_get_ui(low.get_mpz_t());
}

mpq_class power_of_two(long exponent) {
  mpq_class result(1);
  if (exponent >= 0) {
    mpq_mul_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<unsigned long>(exponent));
  } else {
    // GMP takes an unsigned count, so a negative exponent is negated and divides: -3 gives 1/8.
    mpq_div_2exp(result.get_mpq_t(), result.get_mpq_t(), static_cast<unsigned long>(-exponent));
  }
  return result;
}

mpq_class exact_value(std::uint64_t bits, BinaryFormat format) {
  const std::uint32_t field = exponent_field(bits, format);
  if (field == 0) return 0;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << format.fraction_bits) - 1);
  mpz_class significand(1);
  significand <<= format.fraction_bits;
  significand += integer_of(fraction);
  mpq_class value(significand);
  // For the Single 0x40400000 the field is 128 and the significand 12582912; scaling by 2^(128 -
  // 127 - 23) = 2^-22 gives 3.
  value *= power_of_two(static_cast<long>(field) - format.bias() - format.fraction_bits);
  return sign_bit(bits, format) ? mpq_class(-value) : value;
}

Outcome round_exact(const mpq_class& value, BinaryFormat format, RoundingSeen* seen, Underflow underflow) {
  RoundingSeen ignored;
  if (seen == nullptr) seen = &ignored;
  if (value == 0) return {};
  const bool negative = value < 0;
  const mpq_class magnitude = abs(value);
  // The exponent of the leading bit: 2^leading <= magnitude < 2^(leading + 1).
  long leading = static_cast<long>(mpz_sizeinbase(magnitude.get_num_mpz_t(), 2)) -
                 static_cast<long>(mpz_sizeinbase(magnitude.get_den_mpz_t(), 2));
  // The difference of bit lengths is right or one too high: 5/7 gives 3 - 3 = 0, but 5/7 is below
  // 1, so leading becomes -1.
  if (magnitude < power_of_two(leading)) --leading;
  if (leading < 1 - format.bias()) seen->tiny = true;
  if (underflow == Underflow::OnExactValue && seen->tiny) return {};
  // Scale to [2^fraction_bits, 2^(fraction_bits + 1)) and round to an integer.
  const mpq_class scaled = magnitude * power_of_two(format.fraction_bits - leading);
  mpz_class whole = scaled.get_num() / scaled.get_den();
  const mpq_class rest = scaled - mpq_class(whole);
  const int against_half = cmp(rest, mpq_class(1, 2));
  if (against_half == 0) seen->tie = true;
  // A tie goes to the even neighbour: 8388609.5 becomes 8388610, while 8388608.5 stays 8388608.
  if (against_half > 0 || (against_half == 0 && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  // Rounding up can carry into one more bit. The value is then a power of two, so halving it loses
  // nothing.
  if (mpz_sizeinbase(whole.get_mpz_t(), 2) > static_cast<std::size_t>(format.fraction_bits) + 1) {
    whole >>= 1;
    ++leading;
  }
  // Reached with a tiny value only under AfterRounding, where one that rounded up to the smallest
  // normal is kept.
  if (leading < 1 - format.bias()) return {};
  if (leading > format.bias()) {
    seen->overflow = true;
    return {0, 6};
  }
  // Removes the implicit leading 1, which would otherwise spill into the exponent field.
  const mpz_class fraction = whole - (mpz_class(1) << format.fraction_bits);
  std::uint64_t bits = static_cast<std::uint64_t>(leading + format.bias()) << format.fraction_bits;
  bits |= low_64_bits(fraction);
  if (negative) bits |= std::uint64_t{1} << format.sign_shift();
  return {bits, 0};
}

}  // namespace ferrowick::exact
