// The exact slow paths of the arithmetic. Every operation decodes its
// operands to sign, integer significand and power of two, computes the exact
// result on integers, and hands it to the one rounding and packing routine of
// its precision, where ties-to-even, underflow to +0 and Overflow are decided.
#include "numeric/value.h"

#include <cstdint>

#include "numeric/wide_unsigned.h"

namespace ferrowick {
namespace {

template <typename Value, typename Bits, int FractionBits, int Bias, std::uint32_t AllSet,
          std::uint32_t ShortcutLimit>
struct Format {
  using ValueType = Value;
  using BitsType = Bits;
  static constexpr int fraction_bits = FractionBits;
  static constexpr int precision = FractionBits + 1;
  static constexpr int bias = Bias;
  static constexpr std::uint32_t all_set = AllSet;
  static constexpr std::uint32_t shortcut_limit = ShortcutLimit;
  static constexpr int min_exponent = 1 - Bias;  // of the leading bit: smallest normal 2^-126 / 2^-1022
  static constexpr int max_exponent = Bias;      // reaching 2^(Bias+1) overflows
  static constexpr Bits fraction_mask = (Bits{1} << FractionBits) - 1;
  static constexpr int sign_shift = static_cast<int>(sizeof(Bits) * 8 - 1);
};

using SingleFormat = Format<Single, std::uint32_t, 23, 127, 255, 24>;
using DoubleFormat = Format<Double, std::uint64_t, 52, 1023, 2047, 53>;

// A nonzero operand as significand * 2^exponent. An all-set exponent field is
// read like any other: such a value is a number of magnitude at least 2^128.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

template <typename F>
Unpacked unpack(typename F::ValueType value) {
  const std::uint32_t field = value.exponent_field();
  return {
      value.sign_bit(), static_cast<int>(field) - F::bias - F::fraction_bits,
      static_cast<std::uint64_t>(value.bits() & F::fraction_mask) | (std::uint64_t{1} << F::fraction_bits)};
}

template <typename F>
typename F::ValueType from_bits(typename F::BitsType bits) {
  return F::ValueType::from_bits(bits);
}

// When a result below the smallest normal becomes +0: the arithmetic decides
// on the exact result, the store of a Double into a Single after rounding.
enum class Tininess { Exact, AfterRounding };

// The exact value (-1)^negative * magnitude * 2^exponent, rounded to the
// format's precision, to nearest, ties to even. A magnitude below the
// smallest normal gives +0; a rounded one reaching 2^(bias+1) is error 6.
// magnitude may carry a sticky bit below the rounding position (quotients).
template <typename F>
typename F::ValueType round_and_pack(bool negative, int exponent, Wide magnitude,
                                     Tininess tininess = Tininess::Exact) {
  using Bits = typename F::BitsType;
  if (magnitude == 0) return from_bits<F>(0);
  const int length = bit_length(magnitude);
  int leading = exponent + length - 1;
  if (tininess == Tininess::Exact && leading < F::min_exponent) return from_bits<F>(0);
  Wide significand = magnitude;
  if (length > F::precision) {
    const int dropped = length - F::precision;
    const Wide rest = magnitude & ((Wide{1} << dropped) - 1);
    const Wide half = Wide{1} << (dropped - 1);
    significand = magnitude >> dropped;
    if (rest > half || (rest == half && (significand & 1) != 0)) ++significand;
    if (significand >> F::precision != 0) {  // rounded up to the next power of two
      significand >>= 1;
      ++leading;
    }
  } else {
    significand <<= F::precision - length;
  }
  if (leading < F::min_exponent) return from_bits<F>(0);
  if (leading > F::max_exponent) raise_error(error_code::overflow);
  const int biased = leading + F::bias;
  const auto field = static_cast<Bits>(biased);
  return from_bits<F>(static_cast<Bits>(Bits{negative} << F::sign_shift) |
                      static_cast<Bits>(field << F::fraction_bits) |
                      (static_cast<Bits>(significand) & F::fraction_mask));
}

// An operand returned as the result, with the sign it has in the operation.
// It still must not reach 2^(bias+1), which an all-set exponent field does.
template <typename F>
typename F::ValueType pass_through(typename F::ValueType value, bool negate) {
  using Bits = typename F::BitsType;
  if (value.is_zero()) return from_bits<F>(0);
  if (value.exponent_field() == F::all_set) raise_error(error_code::overflow);
  return from_bits<F>(static_cast<Bits>(value.bits() ^ (Bits{negate} << F::sign_shift)));
}

template <typename F>
typename F::ValueType exact_sum(typename F::ValueType left, typename F::ValueType right, bool subtract) {
  if (left.is_zero()) return pass_through<F>(right, subtract);
  if (right.is_zero()) return pass_through<F>(left, false);
  const std::uint32_t left_field = left.exponent_field();
  const std::uint32_t right_field = right.exponent_field();
  if (left_field > right_field + F::shortcut_limit) return pass_through<F>(left, false);
  if (right_field > left_field + F::shortcut_limit) return pass_through<F>(right, subtract);

  Unpacked a = unpack<F>(left);
  Unpacked b = unpack<F>(right);
  b.negative = b.negative != subtract;
  // Aligned on the smaller exponent; the shift is at most the shortcut limit,
  // so both fit exactly in 128 bits.
  const int exponent = a.exponent < b.exponent ? a.exponent : b.exponent;
  const Wide a_aligned = Wide{a.significand} << (a.exponent - exponent);
  const Wide b_aligned = Wide{b.significand} << (b.exponent - exponent);
  if (a.negative == b.negative) return round_and_pack<F>(a.negative, exponent, a_aligned + b_aligned);
  if (a_aligned >= b_aligned) return round_and_pack<F>(a.negative, exponent, a_aligned - b_aligned);
  return round_and_pack<F>(b.negative, exponent, b_aligned - a_aligned);
}

template <typename F>
typename F::ValueType exact_product(typename F::ValueType left, typename F::ValueType right) {
  if (left.is_zero() || right.is_zero()) return from_bits<F>(0);
  const Unpacked a = unpack<F>(left);
  const Unpacked b = unpack<F>(right);
  return round_and_pack<F>(a.negative != b.negative, a.exponent + b.exponent,
                           Wide{a.significand} * b.significand);
}

template <typename F>
typename F::ValueType exact_quotient(typename F::ValueType left, typename F::ValueType right) {
  if (right.is_zero()) raise_error(error_code::division_by_zero);
  if (left.is_zero()) return from_bits<F>(0);
  const Unpacked a = unpack<F>(left);
  const Unpacked b = unpack<F>(right);
  // A quotient of at least 73 bits, plus a sticky bit for a nonzero
  // remainder: far more than rounding to 53 bits needs.
  constexpr int scale = 74;
  const Wide numerator = Wide{a.significand} << scale;
  const Wide quotient = numerator / b.significand;
  const bool inexact = numerator % b.significand != 0;
  return round_and_pack<F>(a.negative != b.negative, a.exponent - b.exponent - scale - 1,
                           (quotient << 1) | Wide{inexact});
}

}  // namespace

namespace detail {

Single add_exact(Single left, Single right, bool subtract) {
  return exact_sum<SingleFormat>(left, right, subtract);
}
Single multiply_exact(Single left, Single right) { return exact_product<SingleFormat>(left, right); }
Single divide_exact(Single left, Single right) { return exact_quotient<SingleFormat>(left, right); }
Double add_exact(Double left, Double right, bool subtract) {
  return exact_sum<DoubleFormat>(left, right, subtract);
}
Double multiply_exact(Double left, Double right) { return exact_product<DoubleFormat>(left, right); }
Double divide_exact(Double left, Double right) { return exact_quotient<DoubleFormat>(left, right); }

Double widen_exact(Single value) noexcept {
  if (value.is_zero()) return Double();
  // Rebiasing keeps an all-set Single exponent field a finite Double.
  const std::uint64_t sign = std::uint64_t{value.sign_bit()} << 63;
  const std::uint64_t field = value.exponent_field() - SingleFormat::bias + DoubleFormat::bias;
  const std::uint64_t fraction = std::uint64_t{value.bits() & SingleFormat::fraction_mask} << 29;
  return Double::from_bits(sign | (field << 52) | fraction);
}

Single round_to_single_exact(Double value) {
  if (value.is_zero()) return Single();
  const Unpacked unpacked = unpack<DoubleFormat>(value);
  return round_and_pack<SingleFormat>(unpacked.negative, unpacked.exponent, unpacked.significand,
                                      Tininess::AfterRounding);
}

}  // namespace detail

std::int16_t to_int16(Double value) {
  if (value.is_zero()) return 0;
  // From 2^16 on, the value is out of range whatever the rounding.
  if (value.exponent_field() >= DoubleFormat::bias + 16) raise_error(error_code::overflow);
  const Unpacked unpacked = unpack<DoubleFormat>(value);
  // Magnitude below 2^16: significand * 2^exponent with exponent in -1075..-37.
  const int shift = -unpacked.exponent;
  std::uint64_t whole = 0;
  if (shift < 64) {
    whole = unpacked.significand >> shift;
    const std::uint64_t rest = unpacked.significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }  // else below 2^-11: rounds to 0
  const std::uint64_t limit = unpacked.negative ? 32768 : 32767;
  if (whole > limit) raise_error(error_code::overflow);
  return static_cast<std::int16_t>(unpacked.negative ? -static_cast<std::int32_t>(whole)
                                                     : static_cast<std::int32_t>(whole));
}

std::int16_t detail::to_int16_exact(Single value) { return to_int16(widen_to_double(value)); }

}  // namespace ferrowick
