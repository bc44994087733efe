// Bit-level helpers shared by the elementary functions: exact steps that are
// not arithmetic operations (sign changes, truncation, rounding to an integer,
// scaling by a power of two). Internal to the numeric module.
#pragma once

#include <cmath>
#include <cstdint>

#include "error/error.h"
#include "numeric/value.h"

namespace ferrowick::function_support {

inline constexpr std::uint32_t single_sign = 0x80000000u;
inline constexpr std::uint64_t double_sign = 0x8000000000000000u;

// Exponent field of 2^27, the first magnitude the sine, cosine and tangent refuse.
inline constexpr std::uint32_t single_reduction_limit_field = 127 + 27;
inline constexpr std::uint32_t double_reduction_limit_field = 1023 + 27;

// Sign-bit operations done on the vector register that holds the value (the
// compilers emit a single and/or xor there, exact for every bit pattern), so
// a value on its way to the next operation never detours through an integer
// register. Templates, for the plain types of plain.h as well.
template <typename Value>
Value negated(Value v) noexcept {
  return Value(-v.native());
}
template <typename Value>
Value magnitude(Value v) noexcept {
  return Value(std::fabs(v.native()));
}

// A value the optimiser must take as unknown: a constant operand keeps its
// operation (a product by 2.0 stays a product, not a sum), and a result known
// on one path (an exact zero) is not folded into the steps that follow it,
// whatever the build inlines. A memory operand has the same form on every
// target; it costs a store and a load, off the chain of the value it feeds.
// volatile: two such values are never merged or moved out of a loop either.
template <typename Value>
Value unknown(Value v) noexcept {
  asm volatile("" : "+m"(v));
  return v;
}

// Toward zero: the bits below the units position cleared. A magnitude below 1
// gives a zero with v's sign bit; from 2^23 on, v is already an integer.
constexpr Single truncated(Single v) noexcept {
  const std::uint32_t field = v.exponent_field();
  if (field < 127) return Single::from_bits(v.bits() & single_sign);
  if (field >= 127 + 23) return v;
  const std::uint32_t fraction_bits = 127 + 23 - field;
  return Single::from_bits(v.bits() & ~((1u << fraction_bits) - 1u));
}

// Numeric equality for values that differ at most in their low bits: two
// zeros are equal whatever their sign and fraction bits.
constexpr bool same_value(Single a, Single b) noexcept {
  return a.bits() == b.bits() || (a.is_zero() && b.is_zero());
}

constexpr bool is_integral(Single v) noexcept { return same_value(truncated(v), v); }

// Nearest integer, ties to even, keeping the type. Adding and removing 2^23
// (2^52) lets the hardware's round-to-nearest-even do it; the program never
// changes the rounding mode, and from that magnitude on v is integral.
template <typename Value>
Value rounded_to_integer(Value v) noexcept {
  using Native = decltype(v.native());
  constexpr Native shifter = sizeof(Native) == 4 ? Native(0x1p23) : Native(0x1p52);
  const Value a = magnitude(v);
  if (a.native() >= shifter) return v;
  const Value r((a.native() + shifter) - shifter);
  return Value(std::copysign(r.native(), v.native()));  // r is +0 or more: v's sign bit back on
}

// Whether an integral value (below 2^63 in magnitude) is odd.
template <typename Value>
bool is_odd(Value v) noexcept {
  return (static_cast<std::int64_t>(v.native()) & 1) != 0;
}

// v * 2^k by adding k to the exponent field: exact while the result stays
// normal. Past the top of the range it is error 6; below 2^-126 it is +0.
inline Single scaled_by_power_of_two(Single v, int k) {
  if (v.is_zero()) return Single{};
  const int field = static_cast<int>(v.exponent_field()) + k;
  if (field >= 255) raise_error(error_code::overflow);
  if (field <= 0) return Single{};
  return Single::from_bits((v.bits() & ~(0xFFu << 23)) | (static_cast<std::uint32_t>(field) << 23));
}

}  // namespace ferrowick::function_support
