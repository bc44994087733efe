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

// The four operations, left operand first, in every mix of precisions.
Single operator+(Single left, Single right);
Single operator-(Single left, Single right);
Single operator*(Single left, Single right);
Single operator/(Single left, Single right);
Double operator+(Double left, Double right);
Double operator-(Double left, Double right);
Double operator*(Double left, Double right);
Double operator/(Double left, Double right);
Double operator+(Single left, Double right);
Double operator-(Single left, Double right);
Double operator*(Single left, Double right);
Double operator/(Single left, Double right);
Double operator+(Double left, Single right);
Double operator-(Double left, Single right);
Double operator*(Double left, Single right);
Double operator/(Double left, Single right);

// The relation of value to against. Error 5 for an operand whose exponent bits are all set.
enum class Relation { Less, Equal, Greater };
Relation compare_values(Single value, Single against);
Relation compare_values(Single value, Double against);
Relation compare_values(Double value, Single against);
Relation compare_values(Double value, Double against);

// The "greater" test of loops and clamps: value strictly greater than limit.
// "Not greater" covers equal and less.
bool is_greater(Single value, Single limit);
bool is_greater(Single value, Double limit);

Double widen_to_double(Single value) noexcept;
Single round_to_single(Double value);  // error 6 on overflow, +0 below 2^-126
std::int16_t to_int16(Single value);   // halves to even; error 6 outside -32768..32767
std::int16_t to_int16(Double value);

}  // namespace ferrowick
