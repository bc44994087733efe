// plain::Single and plain::Double: the native IEEE operations behind the
// interface of Single and Double, with none of the rule checks.
//
// An elementary function is written once, as a template over its value
// types. Instantiated on Single and Double, every operation is checked; on
// these, every operation is the bare hardware one. The plain instantiation is
// used only over argument ranges where it has been shown to give the same bits
// as the checked one for every argument (tests/numeric compares the two over
// each whole range), so there the checks, which could not fire, cost nothing.
// Every operation still runs, in the same order and precision.
//
// A constant of the checked types converts implicitly, so a template can name
// its constants once, as Single or Double.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/value.h"

namespace ferrowick::plain {

class Double;

class Single {
 public:
  constexpr Single() noexcept = default;
  constexpr explicit Single(float value) noexcept : value_(value) {}
  constexpr Single(ferrowick::Single value) noexcept  // NOLINT(google-explicit-constructor): constants
      : value_(value.native()) {}
  inline Single(Double value) noexcept;  // NOLINT(google-explicit-constructor): the store rule, unchecked

  [[nodiscard]] static constexpr Single from_bits(std::uint32_t bits) noexcept {
    return Single(std::bit_cast<float>(bits));
  }
  [[nodiscard]] constexpr std::uint32_t bits() const noexcept { return std::bit_cast<std::uint32_t>(value_); }
  [[nodiscard]] constexpr float native() const noexcept { return value_; }
  [[nodiscard]] constexpr std::uint32_t exponent_field() const noexcept { return (bits() >> 23) & 0xFFu; }
  [[nodiscard]] constexpr bool sign_bit() const noexcept { return (bits() >> 31) != 0; }
  [[nodiscard]] constexpr bool is_zero() const noexcept { return exponent_field() == 0; }

 private:
  float value_ = 0.0f;
};

class Double {
 public:
  constexpr Double() noexcept = default;
  constexpr explicit Double(double value) noexcept : value_(value) {}
  constexpr Double(ferrowick::Double value) noexcept  // NOLINT(google-explicit-constructor): constants
      : value_(value.native()) {}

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

inline Single::Single(Double value) noexcept : value_(static_cast<float>(value.native())) {}

inline Double widen_to_double(Single value) noexcept { return Double(static_cast<double>(value.native())); }
inline Single round_to_single(Double value) noexcept { return Single(value); }

inline Single operator+(Single left, Single right) noexcept { return Single(left.native() + right.native()); }
inline Single operator-(Single left, Single right) noexcept { return Single(left.native() - right.native()); }
inline Single operator*(Single left, Single right) noexcept { return Single(left.native() * right.native()); }
inline Single operator/(Single left, Single right) noexcept { return Single(left.native() / right.native()); }
inline Double operator+(Double left, Double right) noexcept { return Double(left.native() + right.native()); }
inline Double operator-(Double left, Double right) noexcept { return Double(left.native() - right.native()); }
inline Double operator*(Double left, Double right) noexcept { return Double(left.native() * right.native()); }
inline Double operator/(Double left, Double right) noexcept { return Double(left.native() / right.native()); }

}  // namespace ferrowick::plain
