// What the build must keep for the arithmetic to round as written.
#include <gtest/gtest.h>

#include <cmath>

namespace ferrowick {
namespace {

// a*b + c with a product that rounds to 1: unfused the sum is 0, fused
// into one multiply-add it is the product's lost low bits. volatile keeps
// the compiler from seeing the operands, so only the build's contraction
// setting decides.
TEST(BuildRules, MultiplyThenAddRoundsTwice) {
  volatile double a = 1 + 0x1p-27;
  volatile double b = 1 - 0x1p-27;
  volatile double c = -1;
  const double sum = a * b + c;
  EXPECT_EQ(sum, 0.0) << "a*b+c was fused into one multiply-add: build with -ffp-contract=off";
  EXPECT_EQ(std::fma(a, b, c), -0x1p-54);  // the fused result the check tells apart

  volatile float af = 1 + 0x1p-13f;
  volatile float bf = 1 - 0x1p-13f;
  volatile float cf = -1;
  const float sum_single = af * bf + cf;
  EXPECT_EQ(sum_single, 0.0f) << "a*b+c was fused into one multiply-add: build with -ffp-contract=off";
  EXPECT_EQ(std::fma(af, bf, cf), -0x1p-26f);
}

}  // namespace
}  // namespace ferrowick
