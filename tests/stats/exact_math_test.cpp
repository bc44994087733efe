// The exactly rounded logarithm, exponential and log-gamma against the C
// library's, which are accurate to an ulp or so: the two agree to a few ulps.
#include "stats/exact_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferrowick::stats {
namespace {

constexpr double close = 1e-15;  // relative: about 4 ulps

TEST(ExactMath, LogAgreesWithTheLibrary) {
  for (const double x : {1e-300, 1e-9, 0.1, 0.5, 0.7071, 0.7072, 1.0, 1.0000001, 1.4142, 2.0,
                         2.718281828459045, 10.0, 1e8, 123456789.0, 1e300}) {
    const double expected = std::log(x);
    EXPECT_NEAR(exact_log(x), expected, close * std::fabs(expected) + 1e-300) << x;
  }
  EXPECT_EQ(exact_log(1.0), 0.0);
  // Near 1, where a careless series loses digits.
  EXPECT_NEAR(exact_log(1 + 0x1p-40), std::log(1 + 0x1p-40), close * 0x1p-40);
  EXPECT_THROW(exact_log(0.0), std::domain_error);
  EXPECT_THROW(exact_log(-1.0), std::domain_error);
}

TEST(ExactMath, ExpAgreesWithTheLibrary) {
  for (const double x : {-745.0, -700.0, -20.5, -1.0, -0.3466, -1e-10, 0.0, 1e-10, 0.3466, 0.5, 1.0, 3.7,
                         20.0, 700.0, 709.7}) {
    const double expected = std::exp(x);
    EXPECT_NEAR(exact_exp(x), expected, close * expected) << x;
  }
  EXPECT_EQ(exact_exp(0.0), 1.0);
  EXPECT_EQ(exact_exp(-800.0), 0.0);
  EXPECT_TRUE(std::isinf(exact_exp(710.0)));
}

TEST(ExactMath, LogGammaAgreesWithTheLibrary) {
  for (const double x : {1e-8, 0.1, 0.5, 1.0, 1.5, 2.0, 3.25, 7.5, 14.9, 15.0, 50.0, 1e3, 1e6}) {
    const double expected = std::lgamma(x);
    // Absolute: Stirling's sum of terms near 40 leaves a few 1e-15.
    EXPECT_NEAR(exact_log_gamma(x), expected, close * std::fabs(expected) + 1e-14) << x;
  }
  // Gamma(1/2) = sqrt(pi).
  EXPECT_NEAR(exact_log_gamma(0.5), 0.57236494292470008707, 1e-14);
}

}  // namespace
}  // namespace ferrowick::stats
