// Student's t quantiles against values computed to 30 digits, non-integer
// degrees of freedom included, and against the closed forms for 1 and 2.
#include "stats/student_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ferrowick::stats {
namespace {

// One row: a variable with this many degrees of freedom is at most t with probability p.
struct Quantile {
  double p;
  double degrees;
  double t;
};

TEST(StudentT, QuantilesMatchTheTable) {
  // Each p is above 0.5, so each t is positive and 1e-9 * t can serve as a relative tolerance:
  // about 1.6e-7 for the largest t, 164.56.
  const Quantile table[] = {
      {0.975, 0.5, 164.55767348048824},  {0.975, 1, 12.706204736174693},   {0.975, 1.5, 6.0166631044279283},
      {0.975, 2, 4.3026527297494618},    {0.975, 2.7, 3.3921483831737509}, {0.975, 3, 3.1824463052837084},
      {0.975, 4.25, 2.7132058471460597}, {0.975, 10, 2.2281388519862742},  {0.975, 37.3, 2.0256425230779603},
      {0.975, 1000, 1.9623390808264081}, {0.995, 4, 4.604094871349992},    {0.9, 1.2, 2.586717387950133},
      {0.6, 3.5, 0.27326545405577962},
  };
  for (const Quantile& row : table) {
    EXPECT_NEAR(student_t_quantile(row.p, row.degrees), row.t, 1e-9 * row.t) << row.p << " " << row.degrees;
    // The distribution is symmetric about 0, so the row for 0.975 also checks 0.025, with the sign
    // turned.
    EXPECT_NEAR(student_t_quantile(1 - row.p, row.degrees), -row.t, 1e-9 * row.t)
        << row.p << " " << row.degrees;
  }
  // The median has to be exactly 0; a relative tolerance would shrink to nothing here.
  EXPECT_EQ(student_t_quantile(0.5, 3), 0);
}

TEST(StudentT, ClosedFormsForOneAndTwoDegrees) {
  // 0.5 is left out because both closed forms are 0 there, which would make the tolerance 0 as
  // well.
  for (const double p : {0.001, 0.05, 0.3, 0.7, 0.9, 0.975, 0.9999}) {
    // Cauchy, and t = (2p - 1) / sqrt(2 p (1 - p)).
    EXPECT_NEAR(student_t_quantile(p, 1), std::tan(std::numbers::pi * (p - 0.5)),
                1e-9 * std::fabs(std::tan(std::numbers::pi * (p - 0.5))))
        << p;
    // For p = 0.9 this is 0.8 / sqrt(0.18), about 1.886.
    const double two = (2 * p - 1) / std::sqrt(2 * p * (1 - p));
    EXPECT_NEAR(student_t_quantile(p, 2), two, 1e-9 * std::fabs(two)) << p;
  }
}

// Going there and back must return p. The tolerance is absolute, as the compared values are
// probabilities between 0 and 1, however large the quantile between them gets.
TEST(StudentT, DistributionInvertsTheQuantile) {
  for (const double degrees : {0.8, 1.0, 2.3, 5.0, 19.6, 300.0})
    for (const double p : {0.01, 0.2, 0.5, 0.8, 0.975})
      EXPECT_NEAR(student_t_cdf(student_t_quantile(p, degrees), degrees), p, 1e-12) << degrees << " " << p;
  EXPECT_EQ(student_t_cdf(0, 4), 0.5);
}

TEST(StudentT, IncompleteBetaKnownValues) {
  // I_x(1, 1) = x; I_x(a, 1) = x^a; I_x(2, 3) = 6x^2 - 8x^3 + 3x^4.
  EXPECT_NEAR(regularized_incomplete_beta(0.3, 1, 1), 0.3, 1e-14);
  EXPECT_NEAR(regularized_incomplete_beta(0.8, 2.5, 1), std::pow(0.8, 2.5), 1e-14);
  // 2.16 - 1.728 + 0.3888 = 0.8208.
  EXPECT_NEAR(regularized_incomplete_beta(0.6, 2, 3), 6 * 0.36 - 8 * 0.216 + 3 * 0.1296, 1e-14);
  // The ends of the range are exact, without rounding error; an x beyond them throws instead of
  // being clamped.
  EXPECT_EQ(regularized_incomplete_beta(0, 2, 3), 0);
  EXPECT_EQ(regularized_incomplete_beta(1, 2, 3), 1);
  EXPECT_THROW(regularized_incomplete_beta(1.5, 2, 3), std::domain_error);
}

}  // namespace
}  // namespace ferrowick::stats
