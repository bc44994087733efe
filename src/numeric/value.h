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
//
// An all-set exponent field never comes out of this arithmetic. As an operand
// it is read as the number its bits spell, of magnitude 2^128 (Single) or
// 2^1024 (Double) or more, so a result that keeps it is error 6; a comparison
// with it is error 5. A value keeps its raw bits: a zero-field pattern with
// fraction bits stays as it is until an operation reads it as zero.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>

#include "error/error.h"

// The fast paths take the hardware's float and double results as they are.
// With a wider evaluation format (the x87 unit: FLT_EVAL_METHOD 2) an
// intermediate is not rounded to float or double, and Double results round
// twice: build 32-bit x86 with -msse2 -mfpmath=sse.
static_assert(FLT_EVAL_METHOD == 0,
              "float and double arithmetic must round to their own precision (FLT_EVAL_METHOD 0); "
              "on 32-bit x86 build with -msse2 -mfpmath=sse");
// clang reports FLT_EVAL_METHOD 0 on 32-bit x86 with SSE but not SSE2
// (-msse, -march=pentium3), where double arithmetic still runs on the x87
// unit; both compilers define __SSE2_MATH__ only when it runs on SSE2.
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "on 32-bit x86 double arithmetic must use SSE2: build with -msse2 -mfpmath=sse"
#endif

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
[[gnu::noinline, gnu::cold]] Single add_exact(Single left, Single right, bool subtract);
[[gnu::noinline, gnu::cold]] Single multiply_exact(Single left, Single right);
[[gnu::noinline, gnu::cold]] Single divide_exact(Single left, Single right);
[[gnu::noinline, gnu::cold]] Double add_exact(Double left, Double right, bool subtract);
[[gnu::noinline, gnu::cold]] Double multiply_exact(Double left, Double right);
[[gnu::noinline, gnu::cold]] Double divide_exact(Double left, Double right);
[[gnu::noinline, gnu::cold]] Double widen_exact(Single value) noexcept;
[[gnu::noinline, gnu::cold]] Single round_to_single_exact(Double value);

// The layout of a format, for tests on raw bit patterns.
template <typename T>
struct Layout;
template <>
struct Layout<Single> {
  using Bits = std::uint32_t;
  static constexpr int fraction_bits = 23;
};
template <>
struct Layout<Double> {
  using Bits = std::uint64_t;
  static constexpr int fraction_bits = 52;
};
template <typename T>
using BitsOf = typename Layout<T>::Bits;
template <typename T>
inline constexpr int field_bits = static_cast<int>(sizeof(BitsOf<T>) * 8) - 1 - Layout<T>::fraction_bits;
template <typename T>
inline constexpr BitsOf<T> fraction_mask = (BitsOf<T>{1} << Layout<T>::fraction_bits) - 1;
template <typename T>
inline constexpr BitsOf<T> field_mask = ((BitsOf<T>{1} << field_bits<T>)-1) << Layout<T>::fraction_bits;

// Exponent field outside low .. all set - 1. With the sign shifted out the
// field is on top, so one subtraction and one unsigned comparison test both ends.
template <typename T>
constexpr bool field_outside(T value, unsigned low) noexcept {
  using Bits = BitsOf<T>;
  constexpr int shift = Layout<T>::fraction_bits + 1;
  constexpr Bits all_set = (Bits{1} << field_bits<T>)-1;
  return static_cast<Bits>(static_cast<Bits>(value.bits() << 1) - (Bits{low} << shift)) >=
         static_cast<Bits>((all_set - low) << shift);
}
template <typename T>
constexpr bool field_zero(T value) noexcept {
  return (value.bits() & field_mask<T>) == 0;
}
template <typename T>
constexpr bool fraction_all_ones(T value) noexcept {
  return ((value.bits() + 1) & fraction_mask<T>) == 0;
}
// Each fast path is the native IEEE operation plus bit tests that only steer
// a branch: the value the next operation waits on is the native result, so
// the tests add no latency to a dependent chain.
//
// Sum or difference: the hardware result is the rule's result unless
//  - the result field is 0 (a zero result, which must be +0, or a subnormal
//    one, which must be +0: a sum of normals is exact there) or all set;
//  - an operand field is 0 with fraction bits set, and the other operand's
//    field is at most 25 (Single) / 54 (Double), or the hardware rounds that
//    tiny operand away too. The result is then below 2^-100 / 2^-968: result
//    fields up to 26 / 55 take the slow path;
//  - the fields differ by exactly 25 / 54 with the larger operand a power of
//    two, effectively subtracted from: the hardware gives its lower
//    neighbour, whose fraction is all ones, the shortcut the operand itself.
//    With any other difference above 24 / 53 the hardware result is already
//    the larger operand.
// An all-set operand field gives an all-set result field. So the test needs
// the result alone: one transfer from a vector register.
template <typename T>
inline constexpr unsigned lowest_fast_sum_field = Layout<T>::fraction_bits + 4;
template <typename T>
constexpr bool sum_is_edge(T result) noexcept {
  return field_outside(result, lowest_fast_sum_field<T>) || fraction_all_ones(result);
}
// Product or quotient: a zero-field operand must count as zero, and a result
// with field 1 may be an exact result below the smallest normal rounded up.
template <typename T>
constexpr bool product_is_edge(T left, T right, T result) noexcept {
  return field_zero(left) || field_zero(right) || field_outside(result, 2);
}

// A sum of two positive operands, neither field above all set - 2 and one
// at least lowest_fast_sum_field, is the hardware's: no cancellation, no
// result near either end of the range, and a far smaller operand (a zero
// pattern included) is absorbed exactly as the shortcut says. Tested on the
// operands, so a caller that knows them (a loop counter just compared with
// its limit, a constant step) needs no test of the result at all.
template <typename T>
constexpr bool positive_sum_is_plain(T left, T right) noexcept {
  using Bits = BitsOf<T>;
  constexpr Bits below_top = static_cast<Bits>(field_mask<T> - (Bits{1} << Layout<T>::fraction_bits));
  constexpr Bits lowest = static_cast<Bits>(Bits{lowest_fast_sum_field<T>} << Layout<T>::fraction_bits);
  return left.bits() < below_top && right.bits() < below_top &&
         (left.bits() >= lowest || right.bits() >= lowest);
}

template <typename T>
inline T add(T left, T right) {
  const T result(left.native() + right.native());
  if (positive_sum_is_plain(left, right)) [[likely]]
    return result;
  if (sum_is_edge(result)) [[unlikely]] {
    if (result.bits() == 0) return result;  // an exact zero, such as x - x: the hardware's +0 is the rule's
    return add_exact(left, right, false);
  }
  return result;
}
template <typename T>
inline T subtract(T left, T right) {
  const T result(left.native() - right.native());
  if (sum_is_edge(result)) [[unlikely]] {
    if (result.bits() == 0) return result;
    return add_exact(left, right, true);
  }
  return result;
}
// Every edge, a zero operand included, is left to the exact routine: a zero
// returned here would be built in an integer register, and the compilers then
// keep the whole chain of values there, moving each one to a vector register
// and back around every operation.
template <typename T>
inline T multiply(T left, T right) {
  const T result(left.native() * right.native());
  if (product_is_edge(left, right, result)) [[unlikely]]
    return multiply_exact(left, right);
  return result;
}
template <typename T>
inline T divide(T left, T right) {
  const T result(left.native() / right.native());
  if (product_is_edge(left, right, result)) [[unlikely]]
    return divide_exact(left, right);
  return result;
}
}  // namespace detail

// The four operations, left operand first, in every mix of precisions.
inline Single operator+(Single left, Single right) { return detail::add(left, right); }
inline Single operator-(Single left, Single right) { return detail::subtract(left, right); }
inline Single operator*(Single left, Single right) { return detail::multiply(left, right); }
inline Single operator/(Single left, Single right) { return detail::divide(left, right); }
inline Double operator+(Double left, Double right) { return detail::add(left, right); }
inline Double operator-(Double left, Double right) { return detail::subtract(left, right); }
inline Double operator*(Double left, Double right) { return detail::multiply(left, right); }
inline Double operator/(Double left, Double right) { return detail::divide(left, right); }

// Exact: sign, exponent rebiased, fraction followed by 29 zero bits. A zero
// (exponent field 0) becomes +0.
inline Double widen_to_double(Single value) noexcept {
  if (detail::field_outside(value, 1)) [[unlikely]]
    return detail::widen_exact(value);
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
  if (detail::field_outside(result, 2)) [[unlikely]]
    return detail::round_to_single_exact(value);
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
  if (value.exponent_field() == 255) [[unlikely]]
    raise_error(error_code::illegal_function_call);
  return order_key(value.bits() & 0x7FFF'FFFFu, value.sign_bit(), value.is_zero());
}
inline std::int64_t order_key(Double value) {
  if (value.exponent_field() == 2047) [[unlikely]]
    raise_error(error_code::illegal_function_call);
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
//
// Against a positive normal limit (a loop limit), a pattern that is not above
// the limit's when both are read unsigned is a positive value no greater than
// it, or a zero: one integer comparison decides the common case. Anything
// above (greater, negative or all-set) takes the full comparison.
// at_most_by_bits is that common case alone: true when value is certainly not
// greater, decided on the bits (a caller may then rely on their range).
constexpr bool at_most_by_bits(Single value, Single limit) noexcept {
  const bool positive_normal_limit = limit.bits() - 0x0080'0000u < 0x7F00'0000u;
  return positive_normal_limit && value.bits() <= limit.bits();
}
inline bool is_greater(Single value, Single limit) {
  if (at_most_by_bits(value, limit)) [[likely]]
    return false;
  return compare_values(value, limit) == Relation::Greater;
}
// Against a finite Double limit of at least 2^-126, the hardware comparison
// of the widened value decides: a normal value widens exactly, and a
// zero-field pattern, read as zero by the rule, is below the limit either
// way. An all-set field takes the full comparison, which raises error 5.
inline bool is_greater(Single value, Double limit) {
  constexpr std::uint64_t smallest_single_normal = 0x3810'0000'0000'0000u;  // 2^-126
  constexpr std::uint64_t all_set = 0x7FF0'0000'0000'0000u;
  const bool plain_limit = limit.bits() - smallest_single_normal < all_set - smallest_single_normal;
  if (plain_limit && value.exponent_field() != 255) [[likely]]
    return static_cast<double>(value.native()) > limit.native();
  return compare_values(value, limit) == Relation::Greater;
}

// Halves to even; error 6 outside -32768..32767.
std::int16_t to_int16(Double value);

namespace detail {
[[gnu::noinline, gnu::cold]] std::int16_t to_int16_exact(Single value);

// Adding 1.5 x 2^23 makes the hardware round value to a whole number, to
// nearest with ties to even (the program never changes the rounding mode),
// and leaves it as a two's-complement number in the sum's low bits, as long
// as |value| < 2^22. A zero-field value adds nothing and gives 0. Any value
// whose sum does not spell a number in -32768..32767 this way (too large,
// all-set field) is left to the exact routine: false.
inline constexpr float int16_shifter = 0x1.8p23f;

// As below, with the shifter as the caller holds it: a loop that converts at
// every step keeps it in a register (bench's opaque), where g++ would
// otherwise load it from memory at each conversion. Any other value than
// int16_shifter gives wrong results.
inline bool to_int16_fast(Single value, float held_shifter, std::int16_t& result) noexcept {
  constexpr std::uint32_t below_range = std::bit_cast<std::uint32_t>(int16_shifter) - 32768u;
  static_assert(std::bit_cast<std::uint32_t>(int16_shifter) % 0x1'0000u == 0,
                "the low 16 bits are the number itself");
  // Below 32767.5 with a clear sign bit (a zero field included) the value is
  // in range: a caller that knows its bits, such as a loop counter just
  // tested against its limit, needs no test of the sum at all.
  constexpr std::uint32_t largest_fitting_bits = std::bit_cast<std::uint32_t>(32767.5f) - 1;
  const std::uint32_t sum_bits = std::bit_cast<std::uint32_t>(value.native() + held_shifter);
  result = static_cast<std::int16_t>(sum_bits);
  return value.bits() <= largest_fitting_bits || sum_bits - below_range <= 0xFFFFu;
}

inline bool to_int16_fast(Single value, std::int16_t& result) noexcept {
  return to_int16_fast(value, int16_shifter, result);
}
}  // namespace detail

inline std::int16_t to_int16(Single value) {
  std::int16_t result = 0;
  if (detail::to_int16_fast(value, result)) [[likely]]
    return result;
  return detail::to_int16_exact(value);
}

}  // namespace ferrowick
