// split_high_low against exact rationals: the rounded result, the high part
// truncated from the exact value, the low part rounded from the exact rest.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "numeric/functions.h"
#include "support/exact_reference.h"

namespace ferrowick {
namespace {

using exact::BinaryFormat;

// v truncated toward zero to its leading `bits` significant bits.
mpq_class truncated_to_bits(const mpq_class& v, int bits) {
  if (v == 0) return 0;
  const mpq_class magnitude = abs(v);
  long leading = static_cast<long>(mpz_sizeinbase(magnitude.get_num_mpz_t(), 2)) -
                 static_cast<long>(mpz_sizeinbase(magnitude.get_den_mpz_t(), 2));
  if (magnitude < exact::power_of_two(leading)) --leading;
  const mpq_class scaled = magnitude * exact::power_of_two(bits - 1 - leading);
  const mpq_class kept =
      mpq_class(mpz_class(scaled.get_num() / scaled.get_den())) * exact::power_of_two(leading - bits + 1);
  return v < 0 ? mpq_class(-kept) : kept;
}

struct ExpectedSplit {
  std::uint64_t rounded, high, low;
};

ExpectedSplit expected_split(const mpq_class& value, BinaryFormat format, int high_bits) {
  const mpq_class high = truncated_to_bits(value, high_bits);
  return {exact::round_exact(value, format).bits, exact::round_exact(high, format).bits,
          exact::round_exact(value - high, format).bits};
}

void expect_single_split(double numerator, double denominator) {
  const mpq_class value = mpq_class(numerator) / mpq_class(denominator);
  const ExpectedSplit want = expected_split(value, exact::single_format, 8);
  const SingleSplit got = split_high_low_single(numerator, denominator);
  ASSERT_EQ(got.rounded.bits(), want.rounded) << numerator << " / " << denominator;
  ASSERT_EQ(got.high.bits(), want.high) << numerator << " / " << denominator;
  ASSERT_EQ(got.low.bits(), want.low) << numerator << " / " << denominator;
}

// The logarithm's quotient (m - 1) / (m/2 + 1/2) over the reduced range
// [sqrt(1/2), sqrt 2): every 61st m, about 140,000 of them, both signs of z.
TEST(SplitHighLowSingle, LogarithmQuotientsAreSplitExactly) {
  for (std::uint32_t bits = 0x3F3504F3; bits < 0x3FB504F3; bits += 61) {
    const double m = std::bit_cast<float>(bits);
    expect_single_split(m - 1.0, 0.5 * m + 0.5);
  }
}

// P = y * hi of the power: products of two Singles over 1.
TEST(SplitHighLowSingle, ProductsAreSplitExactly) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  std::uniform_int_distribution<std::uint32_t> field(100, 150);
  for (int i = 0; i < 20000; ++i) {
    const auto a =
        std::bit_cast<float>((field(random) << 23) | fraction(random) | (i % 2 ? 0x80000000u : 0u));
    const auto b = std::bit_cast<float>((field(random) << 23) | fraction(random));
    expect_single_split(static_cast<double>(a) * b, 1.0);
  }
}

TEST(SplitHighLowSingle, EdgeResults) {
  // Exactly 8 bits: nothing left for the low part.
  const SingleSplit short_value = split_high_low_single(3.0, 1.0);
  EXPECT_EQ(short_value.high.bits(), 0x40400000u);
  EXPECT_EQ(short_value.low.bits(), 0u);
  // Rounding carries the value up to 2.0 while the exact value stays below it:
  // the high part comes from the exact value, 1.9921875, not from 2.0.
  expect_single_split(2.0 - 0x1p-25, 1.0);
  const SingleSplit carried = split_high_low_single(2.0 - 0x1p-25, 1.0);
  EXPECT_EQ(carried.rounded.bits(), 0x40000000u);
  EXPECT_EQ(carried.high.bits(), 0x3FFF0000u);
  // A zero result: all three parts +0.
  const SingleSplit zero = split_high_low_single(0.0, 1.25);
  EXPECT_EQ(zero.rounded.bits() | zero.high.bits() | zero.low.bits(), 0u);
  // Overflow of the rounded result is error 6.
  try {
    (void)split_high_low_single(0x1p127 * 3.0, 1.0);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), error_code::overflow);
  }
}

TEST(SplitHighLowDouble, LogarithmQuotientsAreSplitExactly) {
  // The Double logarithm's z = 2(M - 2^k)/(M + 2^k), k = 53 for m in
  // [sqrt(1/2), 1) and 52 for m in [1, sqrt 2).
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const bool above_one = i % 2 != 0;
    const int k = above_one ? 52 : 53;
    const std::uint64_t base = std::uint64_t{1} << k;
    std::uniform_int_distribution<std::uint64_t> digits(above_one ? base : (base * 1414213) / 2000000 + 1,
                                                        above_one ? (base * 1414213) / 1000000 : base - 1);
    const std::uint64_t m = digits(random);
    ExactQuotient q;
    q.negative = m < base;
    q.numerator = q.negative ? base - m : m - base;
    q.denominator = m + base;
    q.scale = 1;
    const mpq_class value = mpq_class(mpz_class(static_cast<unsigned long>(q.numerator)) * 2,
                                      mpz_class(static_cast<unsigned long>(q.denominator)));
    const ExpectedSplit want =
        expected_split(q.negative ? mpq_class(-value) : value, exact::double_format, 13);
    const DoubleSplit got = split_high_low_double(q);
    ASSERT_EQ(got.rounded.bits(), want.rounded) << m;
    ASSERT_EQ(got.high.bits(), want.high) << m;
    ASSERT_EQ(got.low.bits(), want.low) << m;
  }
}

}  // namespace
}  // namespace ferrowick
