// natural_logarithm_double leaves out the checks that cannot fire: it must
// agree bit for bit, errors included, with the fully checked reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

using function_tests::outcome_of;

constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t sqrt_half_fraction = 0x6A09E667F3BCD;  // fraction bits of sqrt(1/2)

// A fraction for one argument family; the exponent field is drawn apart.
using FractionFamily = std::uint64_t (*)(std::mt19937_64&);

std::uint64_t small_offset(std::mt19937_64& random) { return random() >> (44 + random() % 20); }

std::uint64_t any_fraction(std::mt19937_64& random) { return random() & fraction_mask; }
// m just above 1/2 (doubled: just above 1) or just below 1: z tiny or zero.
std::uint64_t m_near_one(std::mt19937_64& random) {
  return random() % 2 != 0 ? small_offset(random) : fraction_mask - small_offset(random);
}
// m on either side of the doubling threshold: z near -0.343 or 0.343.
std::uint64_t m_near_sqrt_half(std::mt19937_64& random) {
  return random() % 2 != 0 ? sqrt_half_fraction + small_offset(random)
                           : sqrt_half_fraction - 1 - small_offset(random);
}
std::uint64_t power_of_two(std::mt19937_64&) { return 0; }

Double argument(std::uint64_t field, std::uint64_t fraction, bool negative) {
  return Double::from_bits((std::uint64_t{negative} << 63) | (field << 52) | fraction);
}

void expect_same(Double x) {
  ASSERT_EQ(outcome_of([x] { return natural_logarithm_double(x); }),
            outcome_of([x] { return checked::natural_logarithm_double(x); }))
      << std::hex << x.bits();
}

TEST(FastLogarithmDouble, MatchesCheckedOverEveryBinade) {
  const FractionFamily families[] = {any_fraction, m_near_one, m_near_sqrt_half, power_of_two};
  std::mt19937_64 random(2027);
  // Every exponent field, the zero and all-set ones included; n = 0 is field
  // 1022 above sqrt(1/2) and 1023 below it.
  for (std::uint64_t field = 0; field <= 2047; ++field) {
    for (const FractionFamily family : families) {
      const int count = family == power_of_two ? 1 : 500;
      for (int i = 0; i < count; ++i) {
        const std::uint64_t fraction = family(random);
        expect_same(argument(field, fraction, false));
        if (i % 50 == 0) expect_same(argument(field, fraction, true));
      }
    }
  }
}

TEST(FastLogarithmDouble, MatchesCheckedAtTheEnds) {
  for (const std::uint64_t bits : {std::uint64_t{0x0010000000000000}, std::uint64_t{0x0010000000000001},
                                   std::uint64_t{0x7FEFFFFFFFFFFFFF}, std::uint64_t{0x7FEFFFFFFFFFFFFE},
                                   std::uint64_t{0x3FF0000000000000}, std::uint64_t{0x3FEFFFFFFFFFFFFF},
                                   std::uint64_t{0x3FF0000000000001}, std::uint64_t{0x400921FB4D12D84A}}) {
    expect_same(Double::from_bits(bits));
  }
}

}  // namespace
}  // namespace ferrowick
