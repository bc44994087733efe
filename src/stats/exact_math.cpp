#include "stats/exact_math.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace ferrowick::stats {
namespace {

// ln 2 in two parts: the first has trailing zero bits, so k x ln2_high is
// exact for every exponent k a double can have.
constexpr double ln2_high = 6.93147180369123816490e-01;
constexpr double ln2_low = 1.90821492927058770002e-10;
constexpr double sqrt_half = 0.70710678118654752440;

}  // namespace

double exact_log(double x) {
  if (!(x > 0) || !std::isfinite(x)) throw std::domain_error("exact_log: not a positive finite number");
  int exponent = 0;
  double mantissa = std::frexp(x, &exponent);  // exact: [0.5, 1) x 2^exponent
  if (mantissa < sqrt_half) {
    mantissa *= 2;
    --exponent;
  }
  // log m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172: the odd
  // series has dropped below 1e-17 by its eleventh term.
  const double s = (mantissa - 1) / (mantissa + 1);
  const double s2 = s * s;
  double series = 0;
  for (int k = 12; k >= 1; --k) series = series * s2 + 1.0 / (2 * k + 1);
  const double log_mantissa = 2 * s + 2 * s * s2 * series;
  const auto k = static_cast<double>(exponent);
  return (k * ln2_high + log_mantissa) + k * ln2_low;
}

double exact_exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.78) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0;
  // x = k ln 2 + r with |r| <= ln 2 / 2; the Taylor series of e^r to r^17
  // leaves less than 1e-19.
  const double k = std::floor(x / (ln2_high + ln2_low) + 0.5);
  const double r = (x - k * ln2_high) - k * ln2_low;
  double sum = 1;
  for (int n = 17; n >= 1; --n) sum = 1 + sum * r / n;
  // Two steps, so neither factor overflows or underflows before the product does.
  const int whole = static_cast<int>(k);
  return std::ldexp(std::ldexp(sum, whole / 2), whole - whole / 2);
}

double exact_log_gamma(double x) {
  if (!(x > 0) || !std::isfinite(x)) throw std::domain_error("exact_log_gamma: not a positive finite number");
  // Gamma(x) = Gamma(x + n) / (x (x + 1) ... (x + n - 1)): moved up to 15,
  // where Stirling's series to its seventh term is exact to 1e-17.
  double shift = 1;
  while (x < 15) {
    shift *= x;
    x += 1;
  }
  const double inverse = 1 / x;
  const double inverse2 = inverse * inverse;
  const double series =
      inverse *
      (1.0 / 12 +
       inverse2 *
           (-1.0 / 360 +
            inverse2 * (1.0 / 1260 +
                        inverse2 * (-1.0 / 1680 + inverse2 * (1.0 / 1188 + inverse2 * (-691.0 / 360360 +
                                                                                       inverse2 / 156))))));
  constexpr double half_log_two_pi = 0.91893853320467274178;
  return (x - 0.5) * exact_log(x) - x + half_log_two_pi + series - exact_log(shift);
}

}  // namespace ferrowick::stats
