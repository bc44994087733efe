// An exact oracle for the arithmetic, independent of src/numeric: values as
// GMP rationals, and the rounding of an exact rational to a Single or Double
// written from the rules alone (nearest, ties to even, an exact magnitude
// below the smallest normal is +0, a rounded one reaching 2^128 / 2^1024 is
// Overflow).
#pragma once

#include <gmpxx.h>

#include <cstdint>

namespace ferrowick::exact {

struct BinaryFormat {
  int fraction_bits;
  int exponent_bits;
  [[nodiscard]] constexpr int bias() const { return (1 << (exponent_bits - 1)) - 1; }
  [[nodiscard]] constexpr std::uint32_t all_set() const { return (1u << exponent_bits) - 1; }
  [[nodiscard]] constexpr int sign_shift() const { return fraction_bits + exponent_bits; }
};
inline constexpr BinaryFormat single_format{23, 8};
inline constexpr BinaryFormat double_format{52, 11};

// A result: a bit pattern, or a run-time error number (bits then unused).
struct Outcome {
  std::uint64_t bits = 0;
  int error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Field accessors on raw bit patterns.
std::uint32_t exponent_field(std::uint64_t bits, BinaryFormat format);
bool sign_bit(std::uint64_t bits, BinaryFormat format);

// The number a bit pattern stands for: exponent field 0 is zero whatever the
// fraction; an all-set field is read as a number like any other.
mpq_class exact_value(std::uint64_t bits, BinaryFormat format);

// 64-bit integers to and from GMP, whose unsigned long may have 32 bits.
mpz_class integer_of(std::uint64_t value);
std::uint64_t low_64_bits(const mpz_class& value);  // value >= 0

// 2^exponent as a rational.
mpq_class power_of_two(long exponent);

// What a rounding met, so a test can show that its cases reach the edges.
struct RoundingSeen {
  bool tie = false;       // exactly halfway between two neighbours
  bool tiny = false;      // nonzero, exact magnitude below the smallest normal
  bool overflow = false;  // rounded magnitude reached 2^(bias + 1)
};

// When a magnitude below the smallest normal gives +0: judged on the exact
// value (the arithmetic) or on the value rounded to the format's precision
// with an unbounded exponent (the store of a Double into a Single).
enum class Underflow { OnExactValue, AfterRounding };

// The exact rational rounded and packed; a zero is +0.
Outcome round_exact(const mpq_class& value, BinaryFormat format, RoundingSeen* seen = nullptr,
                    Underflow underflow = Underflow::OnExactValue);

}  // namespace ferrowick::exact
