// natural_logarithm_single: x > 0; zero of either sign or a set sign bit is error 5.
//
// Reduction: x = m * 2^n with sqrt(1/2) <= m < sqrt 2, ln x = n*ln 2 + ln m,
// ln m = 2 atanh((m - 1)/(m + 1)). z = (m - 1)/(m/2 + 1/2), twice that ratio,
// with the denominator taken exactly and the quotient rounded once;
// |z| < 0.344. Approximation: ln m ~ z + z*w*A(w)/B(w), w = z*z, a rational
// function of degree (1,1). ln 2 = C1 + C2 with C1 of 9
// bits, so n*C1 is exact; z's high part joins n*C1 (hi), everything else is
// summed small to large (lo). The result is hi + lo.
#include "numeric/function_support.h"
#include "numeric/functions.h"
#include "numeric/plain.h"

namespace ferrowick {
namespace {

namespace fs = function_support;

constexpr Single one = Single::from_bits(0x3F800000);        // 1.0
constexpr Single two = Single::from_bits(0x40000000);        // 2.0
constexpr Single sqrt_half = Single::from_bits(0x3F3504F3);  // 0.70710677
constexpr Single ln2_high = Single::from_bits(0x3F318000);   // C1 = 0.693359375 (355/512)
constexpr Single ln2_low = Single::from_bits(0xB95E8083);    // C2 = -2.1219444e-4
constexpr Single a0 = Single::from_bits(0xBEEE0830);         // -0.46490622
constexpr Single a1 = Single::from_bits(0x3C5ED68A);         // 0.013600955
constexpr Single b0 = Single::from_bits(0xC0B28622);         // -5.5788736
constexpr std::uint32_t no_split_distance = 14;              // z this far below n*C1 is all low part
constexpr std::uint32_t half_field = 126;                    // exponent field of 0.5

template <typename S>
struct Parts {
  S value, hi, lo;
};

template <typename S>
Parts<S> logarithm(S x) {
  if (x.is_zero() || x.sign_bit()) raise_error(error_code::illegal_function_call);

  S m = S::from_bits((x.bits() & 0x007FFFFFu) | (half_field << 23));
  int n = static_cast<int>(x.exponent_field()) - static_cast<int>(half_field);
  if (m.native() < sqrt_half.native()) {
    m = m * fs::unknown(two);
    n = n - 1;
  }

  const S numerator = m - one;
  const double denominator = 0.5 * static_cast<double>(m.native()) + 0.5;  // exact: at most 25 bits
  const SingleSplit split = split_high_low_single(numerator.native(), denominator);
  const S z = split.rounded;
  S z_high = split.high;
  S z_low = split.low;

  const S n_single(static_cast<float>(n));
  const S n_ln2_high(n_single.native() * ln2_high.native());  // exact: 8 bits times 9 bits
  if (n != 0 && z.exponent_field() + no_split_distance < n_ln2_high.exponent_field()) {
    z_high = S();
    z_low = z;
  }

  const S w = z * z;
  const S r = (((a1 * w + a0) / (w + b0)) * w) * z;
  const S hi = n_ln2_high + z_high;
  const S lo = (r + z_low) + n_single * ln2_low;
  return {hi + lo, hi, lo};
}

}  // namespace

// For every positive normal argument the hardware's results are the rule's
// (the tests compare both forms over every pattern).
LogarithmParts natural_logarithm_single_parts(Single x) {
  if (x.bits() - 0x0080'0000u < 0x7F00'0000u) [[likely]] {
    const Parts<plain::Single> p = logarithm(plain::Single(x.native()));
    return {Single(p.value.native()), Single(p.hi.native()), Single(p.lo.native())};
  }
  const Parts<Single> p = logarithm(x);
  return {p.value, p.hi, p.lo};
}

Single natural_logarithm_single(Single x) { return natural_logarithm_single_parts(x).value; }

Single checked::natural_logarithm_single(Single x) { return logarithm(x).value; }

}  // namespace ferrowick
