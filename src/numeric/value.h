// Single and Double: the program's two number types, over IEEE 754 bit
// patterns, with the program's own evaluation rules on every operation.
//
// Single op Single gives a Single; any operation with a Double operand gives
// a Double (the Single operand widened exactly); a Double assigned to a Single
// rounds with round_to_single. So a statement reads like its definition and
// the compiler proves the precision of every intermediate.
//
// Rules that differ from plain IEEE hardware: an operand whose exponent field
// is zero is zero; every zero result is +0; an exact result below the smallest
// normal is +0; add/subtract return the larger operand unchanged when the
// exponent fields differ by more than 24 (Single) or 53 (Double); overflow is
// run-time error 6, a zero divisor error 11.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/error.h"

namespace ferrowick {

class Double;

class Single {
 public:
  constexpr Single() noexcept = default;  // +0
  constexpr explicit Single(float value) noexcept : value_(value) {}
  // Store rule: a Double assigned to a Single variable goes through round_to_single.
  Single(Double value);  // NOLINT(google-explicit-constructor): the store rule is implicit by design

  [[nodiscard]] static constexpr Single from_bits(std::uint32_t bits) noexcept {
    return Single(std::bit_cast<float>(bits));
  }
  [[nodiscard]] constexpr std::uint32_t bits() const noexcept { return std::bit_cast<std::uint32_t>(value_); }
  [[nodiscard]] constexpr float native() const noexcept { return value_; }
  [[nodiscard]] constexpr std::uint32_t exponent_field() const noexcept { return (bits() >> 23) & 0xFFu; }
  [[nodiscard]] constexpr bool sign_bit() const noexcept { return (bits() >> 31) != 0; }
  // Exponent field zero: zero, whatever the fraction bits.
  [[nodiscard]] constexpr bool is_zero() const noexcept { return exponent_field() == 0; }

 private:
  float value_ = 0.0f;
};

class Double {
 public:
  constexpr Double() noexcept = default;  // +0
  constexpr explicit Double(double value) noexcept : value_(value) {}

  [[nodiscard]] static constexpr Double from_bits(std::uint64_t bits) noexcept {
    return Double(std::bit_cast<double>(bits));
  }
  [[nodiscard]] constexpr std::uint64_t bits() const noexcept { return std::bit_cast<std::uint64_t>(value_); }
  [[nodiscard]] constexpr double native() const noexcept { return value_; }
  [[nodiscard]] constexpr std::uint32_t exponent_field() const noexcept {
    return static_cast<std::uint32_t>((bits() >> 52) & 0x7FFu);
  }
  [[nodiscard]] constexpr bool sign_bit() const noexcept { return (bits() >> 63) != 0; }
  [[nodiscard]] constexpr bool is_zero() const noexcept { return exponent_field() == 0; }

 private:
  double value_ = 0.0;
};

// The rare cases of the arithmetic, computed exactly: operands with a zero or
// all-set exponent field, results the hardware would give as subnormal, as the
// smallest normal or as infinity, and the add/subtract shortcut. Out of line so
// that the inline fast paths stay a handful of instructions.
namespace detail {
[[gnu::noinline]] Single add_exact(Single left, Single right, bool subtract);
[[gnu::noinline]] Single multiply_exact(Single left, Single right);
[[gnu::noinline]] Single divide_exact(Single left, Single right);
[[gnu::noinline]] Double add_exact(Double left, Double right, bool subtract);
[[gnu::noinline]] Double multiply_exact(Double left, Double right);
[[gnu::noinline]] Double divide_exact(Double left, Double right);
[[gnu::noinline]] Double widen_exact(Single value) noexcept;
[[gnu::noinline]] Single round_to_single_exact(Double value);

// Exponent field 0 (zero) or all set (never produced): wrap-around puts both
// at or above the limit, so one unsigned comparison tests for either.
constexpr bool is_edge_field(std::uint32_t field, std::uint32_t all_set) noexcept { return field - 1u >= all_set - 1u; }
// As is_edge_field, and also field 1: a product or quotient the hardware gives
// with field 1 may be an exact result below the smallest normal, rounded up.
constexpr bool is_edge_result_field(std::uint32_t field, std::uint32_t all_set) noexcept {
  return field - 2u >= all_set - 2u;
}
// Exponent fields further apart than the shortcut limit.
constexpr bool is_shortcut(std::uint32_t left, std::uint32_t right, std::uint32_t limit) noexcept {
  return left - right + limit > 2 * limit;
}

// Each fast path below is the native IEEE operation plus tests on exponent
// fields that only steer a branch: the result the next operation waits on is
// the native one, so the tests add no latency to a dependent chain.
inline bool single_sum_is_edge(Single left, Single right, Single result) noexcept {
  return is_edge_field(left.exponent_field(), 255) || is_edge_field(right.exponent_field(), 255) ||
         is_edge_field(result.exponent_field(), 255) ||
         is_shortcut(left.exponent_field(), right.exponent_field(), 24);
}
inline bool double_sum_is_edge(Double left, Double right, Double result) noexcept {
  return is_edge_field(left.exponent_field(), 2047) || is_edge_field(right.exponent_field(), 2047) ||
         is_edge_field(result.exponent_field(), 2047) ||
         is_shortcut(left.exponent_field(), right.exponent_field(), 53);
}
inline bool single_product_is_edge(Single left, Single right, Single result) noexcept {
  return is_edge_field(left.exponent_field(), 255) || is_edge_field(right.exponent_field(), 255) ||
         is_edge_result_field(result.exponent_field(), 255);
}
inline bool double_product_is_edge(Double left, Double right, Double result) noexcept {
  return is_edge_field(left.exponent_field(), 2047) || is_edge_field(right.exponent_field(), 2047) ||
         is_edge_result_field(result.exponent_field(), 2047);
}
}  // namespace detail

// The four operations, left operand first, in every mix of precisions.
inline Single operator+(Single left, Single right) {
  const Single result(left.native() + right.native());
  if (detail::single_sum_is_edge(left, right, result)) [[unlikely]] return detail::add_exact(left, right, false);
  return result;
}
inline Single operator-(Single left, Single right) {
  const Single result(left.native() - right.native());
  if (detail::single_sum_is_edge(left, right, result)) [[unlikely]] return detail::add_exact(left, right, true);
  return result;
}
inline Single operator*(Single left, Single right) {
  const Single result(left.native() * right.native());
  if (detail::single_product_is_edge(left, right, result)) [[unlikely]] return detail::multiply_exact(left, right);
  return result;
}
inline Single operator/(Single left, Single right) {
  // Edge operands are tested before the hardware divides: no division by a zero bit pattern.
  if (detail::is_edge_field(left.exponent_field(), 255) || detail::is_edge_field(right.exponent_field(), 255))
      [[unlikely]] {
    return detail::divide_exact(left, right);
  }
  const Single result(left.native() / right.native());
  if (detail::is_edge_result_field(result.exponent_field(), 255)) [[unlikely]] return detail::divide_exact(left, right);
  return result;
}
inline Double operator+(Double left, Double right) {
  const Double result(left.native() + right.native());
  if (detail::double_sum_is_edge(left, right, result)) [[unlikely]] return detail::add_exact(left, right, false);
  return result;
}
inline Double operator-(Double left, Double right) {
  const Double result(left.native() - right.native());
  if (detail::double_sum_is_edge(left, right, result)) [[unlikely]] return detail::add_exact(left, right, true);
  return result;
}
inline Double operator*(Double left, Double right) {
  const Double result(left.native() * right.native());
  if (detail::double_product_is_edge(left, right, result)) [[unlikely]] return detail::multiply_exact(left, right);
  return result;
}
inline Double operator/(Double left, Double right) {
  if (detail::is_edge_field(left.exponent_field(), 2047) || detail::is_edge_field(right.exponent_field(), 2047))
      [[unlikely]] {
    return detail::divide_exact(left, right);
  }
  const Double result(left.native() / right.native());
  if (detail::is_edge_result_field(result.exponent_field(), 2047)) [[unlikely]] {
    return detail::divide_exact(left, right);
  }
  return result;
}

// Exact: sign, exponent rebiased, fraction followed by 29 zero bits. A zero
// (exponent field 0) becomes +0.
inline Double widen_to_double(Single value) noexcept {
  if (detail::is_edge_field(value.exponent_field(), 255)) [[unlikely]] return detail::widen_exact(value);
  return Double(static_cast<double>(value.native()));
}

inline Double operator+(Single left, Double right) { return widen_to_double(left) + right; }
inline Double operator-(Single left, Double right) { return widen_to_double(left) - right; }
inline Double operator*(Single left, Double right) { return widen_to_double(left) * right; }
inline Double operator/(Single left, Double right) { return widen_to_double(left) / right; }
inline Double operator+(Double left, Single right) { return left + widen_to_double(right); }
inline Double operator-(Double left, Single right) { return left - widen_to_double(right); }
inline Double operator*(Double left, Single right) { return left * widen_to_double(right); }
inline Double operator/(Double left, Single right) { return left / widen_to_double(right); }

// Rounds to 24 bits, ties to even; error 6 when the rounded magnitude reaches
// 2^128; +0 when it is below 2^-126 after rounding, and for every zero.
inline Single round_to_single(Double value) {
  const Single result(static_cast<float>(value.native()));
  if (detail::is_edge_result_field(result.exponent_field(), 255)) [[unlikely]] {
    return detail::round_to_single_exact(value);
  }
  return result;
}

inline Single::Single(Double value) : Single(round_to_single(value)) {}

// The relation of value to against. Error 5 for an operand whose exponent bits are all set.
enum class Relation { Less, Equal, Greater };

namespace detail {
// A signed key that orders values as numbers: every zero pattern is 0, a
// negative value is its negated magnitude. Magnitude order is bit order.
constexpr std::int64_t order_key(std::uint64_t magnitude, bool negative, bool zero) noexcept {
  if (zero) return 0;
  const auto key = static_cast<std::int64_t>(magnitude);
  return negative ? -key : key;
}
inline std::int64_t order_key(Single value) {
  if (value.exponent_field() == 255) [[unlikely]] raise_error(error_code::illegal_function_call);
  return order_key(value.bits() & 0x7FFF'FFFFu, value.sign_bit(), value.is_zero());
}
inline std::int64_t order_key(Double value) {
  if (value.exponent_field() == 2047) [[unlikely]] raise_error(error_code::illegal_function_call);
  return order_key(value.bits() & 0x7FFF'FFFF'FFFF'FFFFu, value.sign_bit(), value.is_zero());
}
constexpr Relation relation_of(std::int64_t value, std::int64_t against) noexcept {
  return value < against ? Relation::Less : value == against ? Relation::Equal : Relation::Greater;
}
}  // namespace detail

inline Relation compare_values(Single value, Single against) {
  const std::int64_t value_key = detail::order_key(value);
  return detail::relation_of(value_key, detail::order_key(against));
}
inline Relation compare_values(Double value, Double against) {
  const std::int64_t value_key = detail::order_key(value);
  return detail::relation_of(value_key, detail::order_key(against));
}
// Error 5 is tested on the Single itself: widening would hide its all-set exponent field.
inline Relation compare_values(Single value, Double against) {
  (void)detail::order_key(value);
  return compare_values(widen_to_double(value), against);
}
inline Relation compare_values(Double value, Single against) {
  (void)detail::order_key(against);
  return compare_values(value, widen_to_double(against));
}

// The "greater" test of loops and clamps: value strictly greater than limit.
// "Not greater" covers equal and less.
inline bool is_greater(Single value, Single limit) { return compare_values(value, limit) == Relation::Greater; }
inline bool is_greater(Single value, Double limit) { return compare_values(value, limit) == Relation::Greater; }

// Halves to even; error 6 outside -32768..32767.
std::int16_t to_int16(Single value);
std::int16_t to_int16(Double value);

}  // namespace ferrowick
