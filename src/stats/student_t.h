// Student's t distribution for any positive, also non-integer, degrees of
// freedom, as Welch's interval needs. Built on exact_math, so the quantiles
// are the same bits on every processor.
#pragma once

namespace ferrowick::stats {

// The regularized incomplete beta function I_x(a, b) for a, b > 0 and x in
// [0, 1], from its continued fraction.
double regularized_incomplete_beta(double x, double a, double b);

// P(T <= t) for T with `degrees` degrees of freedom.
double student_t_cdf(double t, double degrees);

// The t with P(T <= t) = p, for p in (0, 1); to about 1e-12 relative.
double student_t_quantile(double p, double degrees);

}  // namespace ferrowick::stats
