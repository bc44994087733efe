#include "stats/student_t.h"

#include <cmath>
#include <stdexcept>

#include "stats/exact_math.h"

namespace ferrowick::stats {
namespace {

// The continued fraction of I_x(a, b) by the modified Lentz method; it
// converges quickly for x < (a + 1) / (a + b + 2).
double beta_fraction(double x, double a, double b) {
  constexpr double tiny = 1e-300;
  constexpr double epsilon = 1e-16;
  double c = 1;
  double d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double fraction = d;
  for (int m = 1; m <= 10'000; ++m) {
    const double two_m = 2.0 * m;
    // The even step, then the odd one.
    double numerator = m * (b - m) * x / ((a + two_m - 1) * (a + two_m));
    d = 1 + numerator * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + numerator / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    fraction *= d * c;
    numerator = -(a + m) * (a + b + m) * x / ((a + two_m) * (a + two_m + 1));
    d = 1 + numerator * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + numerator / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    fraction *= step;
    if (std::fabs(step - 1) < epsilon) break;
  }
  return fraction;
}

// x^a (1 - x)^b / B(a, b), with 1 - x given separately so that it keeps its
// precision when x is close to 1.
double beta_front(double x, double complement, double a, double b) {
  const double log_beta = exact_log_gamma(a) + exact_log_gamma(b) - exact_log_gamma(a + b);
  return exact_exp(a * exact_log(x) + b * exact_log(complement) - log_beta);
}

// I_x(a, b) with both x and 1 - x given.
double incomplete_beta(double x, double complement, double a, double b) {
  if (x <= 0) return 0;
  if (complement <= 0) return 1;
  const double front = beta_front(x, complement, a, b);
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(x, a, b) / a;
  return 1 - front * beta_fraction(complement, b, a) / b;
}

// P(T > t) for t >= 0: half of I_x(n/2, 1/2) at x = n / (n + t^2).
double upper_tail(double t, double degrees) {
  const double square = t * t;
  const double sum = degrees + square;
  return incomplete_beta(degrees / sum, square / sum, degrees / 2, 0.5) / 2;
}

}  // namespace

double regularized_incomplete_beta(double x, double a, double b) {
  if (!(a > 0) || !(b > 0) || !(x >= 0) || !(x <= 1))
    throw std::domain_error("regularized_incomplete_beta: argument out of range");
  return incomplete_beta(x, 1 - x, a, b);
}

double student_t_cdf(double t, double degrees) {
  if (!(degrees > 0) || std::isnan(t)) throw std::domain_error("student_t_cdf: argument out of range");
  if (std::isinf(t)) return t > 0 ? 1 : 0;
  const double tail = upper_tail(std::fabs(t), degrees);
  return t >= 0 ? 1 - tail : tail;
}

double student_t_quantile(double p, double degrees) {
  if (!(p > 0 && p < 1) || !(degrees > 0))
    throw std::domain_error("student_t_quantile: argument out of range");
  if (p == 0.5) return 0;
  // Symmetric: find the positive t whose upper tail is the smaller tail.
  const double tail = p < 0.5 ? p : 1 - p;
  double low = 0;
  double high = 1;
  while (upper_tail(high, degrees) > tail) {
    low = high;
    high *= 2;
  }
  // Bisection: slower than Newton's method but it cannot leave the bracket,
  // and it ends in the same place on every processor.
  for (int i = 0; i < 200 && high - low > 1e-14 * high; ++i) {
    const double middle = low + (high - low) / 2;
    if (upper_tail(middle, degrees) > tail)
      low = middle;
    else
      high = middle;
  }
  const double t = low + (high - low) / 2;
  return p < 0.5 ? -t : t;
}

}  // namespace ferrowick::stats
