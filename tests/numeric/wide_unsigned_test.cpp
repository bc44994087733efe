// The two-halves 128-bit integer against GMP, on every host: it is what the
// exact routines use where the compiler has no 128-bit type.
#include "numeric/wide_unsigned.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

#include "support/exact_reference.h"

namespace ferrowick {
namespace {

mpz_class to_mpz(WideUnsigned value) {
  return (exact::integer_of(value.high()) << 64) + exact::integer_of(value.low());
}

mpz_class modulo_2_128(const mpz_class& value) {
  mpz_class result;
  mpz_fdiv_r_2exp(result.get_mpz_t(), value.get_mpz_t(), 128);
  return result;
}

// Operands of every length, with runs of ones and zeros where carries and
// borrows cross the halves.
WideUnsigned random_wide(std::mt19937_64& random) {
  const int bits = static_cast<int>(random() % 129);
  std::uint64_t high = random();
  std::uint64_t low = random();
  if (random() % 4 == 0) low = ~std::uint64_t{0} << (random() % 64);
  if (random() % 4 == 0) high = 0;
  const WideUnsigned all(high, low);
  if (bits == 0) return {};
  return bits == 128 ? all : all >> (128 - bits);
}

TEST(WideUnsigned, ArithmeticMatchesExactIntegers) {
  std::mt19937_64 random(14);
  for (int i = 0; i < 20000; ++i) {
    const WideUnsigned a = random_wide(random);
    WideUnsigned b = random_wide(random);
    const mpz_class x = to_mpz(a);
    const mpz_class y = to_mpz(b);
    SCOPED_TRACE(x.get_str(16) + " " + y.get_str(16));
    EXPECT_EQ(to_mpz(a + b), modulo_2_128(x + y));
    EXPECT_EQ(to_mpz(a - b), modulo_2_128(x - y));
    EXPECT_EQ(to_mpz(a * b), modulo_2_128(x * y));
    EXPECT_EQ(to_mpz(WideUnsigned::full_product(a.low(), b.high())),
              exact::integer_of(a.low()) * exact::integer_of(b.high()));
    EXPECT_EQ(a < b, x < y);
    EXPECT_EQ(a == b, x == y);
    EXPECT_EQ(bit_length(a), static_cast<int>(x == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2)));
    const int shift = static_cast<int>(random() % 128);
    EXPECT_EQ(to_mpz(a << shift), modulo_2_128(x << shift));
    EXPECT_EQ(to_mpz(a >> shift), mpz_class(x >> shift));
    if (b == 0) b = 1;
    const mpz_class divisor = to_mpz(b);
    EXPECT_EQ(to_mpz(a / b), mpz_class(x / divisor));
    EXPECT_EQ(to_mpz(a % b), mpz_class(x % divisor));
  }
}

// The exact quotient's shape: a 127-bit numerator over a 53-bit divisor.
TEST(WideUnsigned, DividesTheWidestNumeratorBySignificands) {
  const WideUnsigned numerator = WideUnsigned((std::uint64_t{1} << 53) - 1) << 74;
  for (const std::uint64_t divisor :
       {std::uint64_t{1} << 52, (std::uint64_t{1} << 53) - 1, std::uint64_t{0x1A2B3C4D5E6F7}}) {
    const mpz_class n = to_mpz(numerator);
    const mpz_class d = exact::integer_of(divisor);
    EXPECT_EQ(to_mpz(numerator / divisor), mpz_class(n / d));
    EXPECT_EQ(to_mpz(numerator % divisor), mpz_class(n % d));
  }
}

}  // namespace
}  // namespace ferrowick
