// sine_double leaves out the checks of its operations; checked::sine_double
// keeps them all. The two must agree bit for bit (or on the error) for every
// argument. Besides the whole domain, the arguments go where the unchecked
// steps come closest to an edge: a reduced argument f that is tiny, exactly
// zero (g = 0, where the hardware's products are -0) or a power of two (the
// shortcut of the last sum), |f| near pi/2 (the largest g), and the range ends.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

using function_tests::Outcome;
using function_tests::outcome_of;

// The split pi of the reduction, to build arguments around N*C1 and N*C1 + N*C2.
const double pi_high = std::bit_cast<double>(std::uint64_t{0x400921F800000000});
const double pi_low = std::bit_cast<double>(std::uint64_t{0x3EDAA22168C234C5});
const double pi = std::bit_cast<double>(std::uint64_t{0x400921FB54442D18});
constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
constexpr std::int64_t largest_n = 42722830;  // N of the arguments just below 2^27

class Comparison {
 public:
  // x and -x, each through both forms.
  void check_both_signs(std::uint64_t magnitude_bits) {
    check(magnitude_bits & ~sign_bit);
    check(magnitude_bits | sign_bit);
  }
  void check(std::uint64_t bits) {
    const Double x = Double::from_bits(bits);
    const Outcome fast = outcome_of([&] { return sine_double(x); });
    const Outcome reference = outcome_of([&] { return checked::sine_double(x); });
    if (reference.error != 0)
      ++errors;
    else if ((reference.bits & ~sign_bit) == 0)
      ++zeros;
    else if ((reference.bits & fraction_mask) == 0)
      ++powers_of_two;
    if (fast == reference) return;
    if (++mismatches <= 10)
      ADD_FAILURE() << std::hex << "x = 0x" << bits << ": " << fast << ", checked " << reference;
  }

  int errors = 0;
  int zeros = 0;          // results +-0: f was 0
  int powers_of_two = 0;  // mostly f itself, a power of two, too small for the polynomial to move it
  int mismatches = 0;
};

std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// Every N of the domain whose a = N*C1 + N*C2 (rounded) has a reduced
// argument of zero or a power of two, with the arguments an ulp away.
TEST(SineDoubleFastPath, ReducedArgumentZeroOrPowerOfTwo) {
  Comparison comparison;
  for (std::int64_t n = 1; n <= largest_n; ++n) {
    const double nd = static_cast<double>(n);
    const double n_high = nd * pi_high;
    const double n_low = nd * pi_low;
    const double a = n_high + n_low;
    const std::uint64_t f_bits = bits_of((a - n_high) - n_low);
    if ((f_bits & fraction_mask) != 0) continue;
    for (const std::uint64_t bits : {bits_of(a) - 1, bits_of(a), bits_of(a) + 1})
      comparison.check_both_signs(bits);
  }
  EXPECT_EQ(comparison.mismatches, 0);
  EXPECT_GT(comparison.zeros, 100);
  EXPECT_GT(comparison.powers_of_two, 1000);
}

// With N = 0, f is x itself: every power of two from below 2^-26 to 1, and
// its neighbours, puts the last sum's terms 55, 53, 51, ... binades apart.
TEST(SineDoubleFastPath, SmallPowersOfTwoAndRangeEnds) {
  Comparison comparison;
  for (int k = -28; k <= 1; ++k) {
    const std::uint64_t bits = bits_of(std::ldexp(1.0, k));
    for (int step = -2; step <= 2; ++step)
      comparison.check_both_signs(bits + static_cast<std::uint64_t>(step));
  }
  for (const double end : {0x1p-26, 0x1p27}) {
    for (int step = -3; step <= 3; ++step)
      comparison.check_both_signs(bits_of(end) + static_cast<std::uint64_t>(step));
  }
  // Zero patterns, all-set exponent fields.
  for (const std::uint64_t pattern : {std::uint64_t{0}, std::uint64_t{1}, fraction_mask,
                                      std::uint64_t{0x7FF0000000000000}, std::uint64_t{0x7FFFFFFFFFFFFFFF}})
    comparison.check_both_signs(pattern);
  EXPECT_EQ(comparison.mismatches, 0);
  EXPECT_GT(comparison.errors, 0);
}

class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : random_(seed) {}

  // A magnitude from one of the families, as bits. Patterns outside the
  // domain are few: their errors are slow to raise.
  std::uint64_t draw() {
    const int family = uniform(0, 31);
    if (family == 0) return (static_cast<std::uint64_t>(uniform(0, 2047)) << 52) | fraction();
    switch (family % 5) {
      case 0: return near(nd() * pi);               // f tiny: a close to N*pi
      case 1: return near((nd() + 0.5) * pi);       // |f| near pi/2, N rounding to even or odd
      case 2: return near(nd() * pi_high);          // d = a - N*C1 zero or tiny
      case 3: return near_split_pi_multiple(nd());  // f within a few ulps of a
      default: return (static_cast<std::uint64_t>(uniform(996, 1050)) << 52) | fraction();  // every binade
    }
  }

 private:
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double nd() {
    return static_cast<double>(std::uniform_int_distribution<std::int64_t>(1, largest_n)(random_));
  }
  std::uint64_t near(double a) { return bits_of(a) + static_cast<std::uint64_t>(uniform(-4, 4)); }
  std::uint64_t near_split_pi_multiple(double n) { return near(n * pi_high + n * pi_low); }
  // Random bits, or only high bits, or the low bits all ones.
  std::uint64_t fraction() {
    const std::uint64_t bits = random_() & fraction_mask;
    switch (uniform(0, 2)) {
      case 0: return bits;
      case 1: return bits & ~(fraction_mask >> uniform(0, 52));
      default: return bits | (fraction_mask >> uniform(0, 52));
    }
  }

  std::mt19937_64 random_;
};

TEST(SineDoubleFastPath, RandomArgumentsOverTheDomain) {
  Comparison comparison;
  Arguments arguments(0x5EED'D0B1E);
  for (int i = 0; i < 2'000'000; ++i) comparison.check_both_signs(arguments.draw());
  EXPECT_EQ(comparison.mismatches, 0);
  EXPECT_GT(comparison.errors, 0);
}

}  // namespace
}  // namespace ferrowick
