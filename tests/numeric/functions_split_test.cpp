// split_high_low against exact rationals: the rounded result, the high part
// truncated from the exact value, the low part rounded from the exact rest.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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

mpq_class exact_quotient(const ExactQuotient& q) {
  // GMP's arithmetic needs the fraction in lowest terms; the families give
  // numerators and denominators with common factors.
  mpq_class fraction(exact::integer_of(q.numerator), exact::integer_of(q.denominator));
  fraction.canonicalize();
  const mpq_class value = fraction * exact::power_of_two(q.scale);
  return q.negative ? mpq_class(-value) : value;
}

std::uint64_t random_bits(std::mt19937_64& random, int bits) {
  return bits == 0 ? 0 : (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
}

// The Double logarithm's z = 2(M - 2^k)/(M + 2^k), k = 53 for m = M 2^-53 in
// [sqrt(1/2), 1) and 52 for m = M 2^-52 in [1, sqrt 2); offset picks M.
ExactQuotient logarithm_quotient(int k, std::uint64_t digits) {
  const std::uint64_t base = std::uint64_t{1} << k;
  ExactQuotient q;
  q.negative = digits < base;
  q.numerator = q.negative ? base - digits : digits - base;
  q.denominator = digits + base;
  q.scale = 1;
  return q;
}

using QuotientFamily = ExactQuotient (*)(std::mt19937_64&);

// Every family keeps to the documented range: numerator < 2^57, denominator
// < 2^56, numerator below 2^55 times the denominator.
ExactQuotient logarithm_anywhere(std::mt19937_64& random) {
  const bool above_one = random() % 2 != 0;
  const int k = above_one ? 52 : 53;
  const auto low = static_cast<std::uint64_t>(std::ldexp(above_one ? 1.0 : M_SQRT1_2, k));
  const auto high = static_cast<std::uint64_t>(std::ldexp(above_one ? M_SQRT2 : 1.0, k));
  return logarithm_quotient(k, std::uniform_int_distribution<std::uint64_t>(low, high - 1)(random));
}
// m within 2^20 units of 1: z tiny, from either side.
ExactQuotient logarithm_near_one(std::mt19937_64& random) {
  const std::uint64_t offset = random_bits(random, static_cast<int>(random() % 21));
  return random() % 2 != 0 ? logarithm_quotient(52, (std::uint64_t{1} << 52) + offset)
                           : logarithm_quotient(53, (std::uint64_t{1} << 53) - offset);
}
// Any quotient: numerator and denominator of every length.
ExactQuotient general(std::mt19937_64& random) {
  ExactQuotient q;
  const int denominator_bits = 1 + static_cast<int>(random() % 55);
  const int numerator_bits = 1 + static_cast<int>(random() % std::min(57, denominator_bits + 55));
  q.negative = random() % 2 != 0;
  q.numerator = random_bits(random, numerator_bits);
  q.denominator = random_bits(random, denominator_bits);
  q.scale = static_cast<int>(random() % 200) - 100;
  return q;
}
// N 2^s = T D + t for a small t, s the digit route's normalising shift (55
// plus the denominator's length minus the numerator's), D odd. For that
// route, t = +-1 puts the quotient a hair beside a whole number of its last
// digit, t = +-2 and +-4 a hair beside a tie of the rounded value (T D + t
// is divisible by 8, so t fixes T's low bits: 2 gives T = 2 mod 4, 4 gives
// T = 4 mod 8). The inline route's shift is 2 or 3 less: there the same t
// fall beside a tie (t/4 or t/8 = 1/2 mod D) or a whole number.
ExactQuotient near_residue(std::mt19937_64& random) {
  static constexpr long residues[] = {-4, -2, -1, 1, 2, 4};
  ExactQuotient q;
  const int denominator_bits = 2 + static_cast<int>(random() % 54);
  q.denominator = random_bits(random, denominator_bits) | 1;
  const int numerator_bits = denominator_bits + 1 + static_cast<int>(random() % (57 - denominator_bits));
  const int shift = 55 + denominator_bits - numerator_bits;
  const mpz_class d = exact::integer_of(q.denominator);
  mpz_class power, inverse, wanted;
  mpz_ui_pow_ui(power.get_mpz_t(), 2, static_cast<unsigned long>(shift));
  mpz_invert(inverse.get_mpz_t(), power.get_mpz_t(), d.get_mpz_t());
  mpz_fdiv_r(wanted.get_mpz_t(), mpz_class(residues[random() % 6] * inverse).get_mpz_t(), d.get_mpz_t());
  // The numbers of numerator_bits bits congruent to wanted modulo D.
  const std::uint64_t lowest = std::uint64_t{1} << (numerator_bits - 1);
  const std::uint64_t first =
      lowest + (exact::low_64_bits(wanted) + q.denominator - lowest % q.denominator) % q.denominator;
  const std::uint64_t count = (2 * lowest - 1 - first) / q.denominator + 1;
  q.numerator = first + random() % count * q.denominator;
  q.negative = random() % 2 != 0;
  return q;
}
// The numerator a multiple of the denominator, or a unit away from one, near
// a power of two: quotients exact, of few bits, or just beside 2^j.
ExactQuotient near_multiple(std::mt19937_64& random) {
  ExactQuotient q;
  q.denominator = random_bits(random, 1 + static_cast<int>(random() % 50));
  const int multiple_bits =
      1 + static_cast<int>(random() % std::min(55, 57 - static_cast<int>(std::bit_width(q.denominator))));
  const std::uint64_t multiple =
      random() % 2 != 0 ? std::uint64_t{1} << (multiple_bits - 1) : random_bits(random, multiple_bits);
  q.numerator = multiple * q.denominator + random() % 3 - 1;
  if (q.numerator == 0) q.numerator = 1;
  q.negative = random() % 2 != 0;
  return q;
}
// N 2^s = (T + 1) D - 2^j r, T + 1 = o 2^j of 53 bits, r = 1 or 3: the exact
// quotient is (T + 1 - 2^j r/D) 2^-s, and with D of 53 to 55 bits its low
// part, 2^j (1 - r/D), lies within a unit or two of its last place below
// the power of two 2^j.
ExactQuotient low_below_power_of_two(std::mt19937_64& random) {
  const auto j = static_cast<unsigned long>(13 + random() % 27);
  const auto s = static_cast<unsigned long>(51 + random() % 4);
  const mpz_class odd = exact::integer_of(random_bits(random, 13) << (40 - j)) + 1;
  const unsigned long r = 1 + 2 * (random() % 2);
  mpz_class modulus, inverse, low_bits, multiple;
  mpz_ui_pow_ui(modulus.get_mpz_t(), 2, s - j);
  mpz_invert(inverse.get_mpz_t(), odd.get_mpz_t(), modulus.get_mpz_t());
  mpz_fdiv_r(low_bits.get_mpz_t(), mpz_class(inverse * r).get_mpz_t(), modulus.get_mpz_t());
  // D = low_bits mod 2^(s - j), somewhere in [2^52, 2^55).
  const mpz_class first = (exact::power_of_two(52).get_num() + modulus - 1) / modulus;
  const mpz_class last = exact::power_of_two(55).get_num() / modulus - 1;
  mpz_class pick = exact::integer_of(random() >> 1);
  mpz_fdiv_r(pick.get_mpz_t(), pick.get_mpz_t(), mpz_class(last - first + 1).get_mpz_t());
  const mpz_class d = (first + pick) * modulus + low_bits;
  const mpz_class power_j = exact::power_of_two(static_cast<long>(j)).get_num();
  const mpz_class n = (odd * power_j * d - power_j * r) / exact::power_of_two(static_cast<long>(s)).get_num();
  ExactQuotient q;
  q.numerator = exact::low_64_bits(n);
  q.denominator = exact::low_64_bits(d);
  q.scale = static_cast<int>(random() % 40) - 20;
  q.negative = random() % 2 != 0;
  return q;
}

// Results around the smallest normal, so the high or the low part, or the
// rounded value itself, falls below it.
ExactQuotient near_smallest_normal(std::mt19937_64& random) {
  ExactQuotient q = logarithm_anywhere(random);
  q.scale = -1020 - static_cast<int>(random() % 60);
  return q;
}

TEST(SplitHighLowDouble, QuotientsAreSplitExactly) {
  const struct {
    const char* name;
    QuotientFamily family;
  } families[] = {{"logarithm", logarithm_anywhere},
                  {"logarithm near 1", logarithm_near_one},
                  {"general", general},
                  {"near a residue", near_residue},
                  {"near a multiple", near_multiple},
                  {"low part below a power of two", low_below_power_of_two},
                  {"near the smallest normal", near_smallest_normal}};
  std::mt19937_64 random(11);
  for (const auto& f : families) {
    for (int i = 0; i < 30000; ++i) {
      const ExactQuotient q = f.family(random);
      const ExpectedSplit want = expected_split(exact_quotient(q), exact::double_format, 13);
      const DoubleSplit got = split_high_low_double(q);
      ASSERT_EQ(got.rounded.bits(), want.rounded) << f.name << " " << q.numerator << " / " << q.denominator;
      ASSERT_EQ(got.high.bits(), want.high) << f.name << " " << q.numerator << " / " << q.denominator;
      ASSERT_EQ(got.low.bits(), want.low) << f.name << " " << q.numerator << " / " << q.denominator;
    }
  }
}

}  // namespace
}  // namespace ferrowick
