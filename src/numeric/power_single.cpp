// power_single(b, y): b raised to y, by the first of five rules that applies.
//
// 1. b zero: y with a set sign bit is error 5, y = +0 gives 1, else +0.
// 2. y zero: 1.
// 3. y integral, |y| <= 8: y > 0 by repeated squaring, y = -1 as 1/b; other
//    negative y fall through.
// 4. b negative: y must be integral (error 5) and below 2^24 (error 5); an
//    even y is rule 5 on |b|, an odd y its negation, any failure then error 6.
// 5. b > 0: e^W with W = y*ln b, carried as W_hi + W_lo: ln b comes as hi + lo,
//    and y*hi is split so W_hi has 8 bits. W > 88.722824 is error 6, below
//    -87.33653 the result is +0. Reduction: W = N*ln 2 + g, N = nearest integer
//    to W/ln 2, g = ((W_hi - N*C1) - N*C2) + W_lo, |g| <= ln(2)/2.
//    Approximation: e^g / 2 ~ 1/2 + g*P(z)/(Q(z) - g*P(z)), z = g*g, degree
//    (1,1) in z. The result is that times 2^(N+1), exact in the exponent field.
#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

namespace fs = function_support;

constexpr Single one = Single::from_bits(0x3F800000);                // 1.0
constexpr Single half = Single::from_bits(0x3F000000);               // 0.5
constexpr Single eight = Single::from_bits(0x41000000);              // 8.0
constexpr Single inverse_ln2 = Single::from_bits(0x3FB8AA3B);        // 1.442695
constexpr Single ln2_high = Single::from_bits(0x3F318000);           // C1 = 0.693359375 (355/512)
constexpr Single ln2_low = Single::from_bits(0xB95E8083);            // C2 = -2.1219444e-4
constexpr Single largest_exponent = Single::from_bits(0x42B17216);   // 88.722824
constexpr Single smallest_exponent = Single::from_bits(0xC2AEAC4E);  // -87.33653
constexpr Single p0 = Single::from_bits(0x3E800000);                 // 0.25
constexpr Single p1 = Single::from_bits(0x3B885308);                 // 0.0041602887
constexpr Single q0 = Single::from_bits(0x3F000000);                 // 0.5
constexpr Single q1 = Single::from_bits(0x3D4CBF5B);                 // 0.04998718
constexpr std::uint32_t negative_base_limit_field = 127 + 24;        // |y| >= 2^24

// Rule 3 for y = n > 0: multiply in b^(2^i) for each set bit i of n.
Single repeated_product(Single base, unsigned n) {
  Single result = one;
  Single p = base;
  for (;;) {
    if ((n & 1u) != 0) result = result * p;
    n >>= 1;
    if (n == 0) return result;
    p = p * p;
  }
}

// Rule 5: e^(y * ln b) for b > 0.
Single exponential_rule(Single base, Single y) {
  const LogarithmParts ln = natural_logarithm_single_parts(base);
  // y*hi is exact in a double (24 bits by 24); its split is always made.
  const SingleSplit p =
      split_high_low_single(static_cast<double>(y.native()) * static_cast<double>(ln.hi.native()), 1.0);
  const Single w_lo = (y * ln.lo) + p.low;
  const Single w = p.high + w_lo;
  // Comparisons on the native values: both sides are zero or normal.
  if (w.native() > largest_exponent.native()) raise_error(error_code::overflow);
  if (w.native() < smallest_exponent.native()) return Single{};

  const Single n = fs::rounded_to_integer(w * inverse_ln2);  // |n| <= 128
  const Single n_ln2_high(n.native() * ln2_high.native());   // exact: 8 bits times 9 bits
  const Single g = ((p.high - n_ln2_high) - n * ln2_low) + w_lo;

  const Single z = g * g;
  const Single gp = g * (p1 * z + p0);
  const Single q = q1 * z + q0;
  const Single r = gp / (q - gp) + half;
  return fs::scaled_by_power_of_two(r, static_cast<int>(n.native()) + 1);
}

}  // namespace

Single power_single(Single base, Single exponent) {
  if (base.is_zero()) {
    if (exponent.sign_bit()) raise_error(error_code::illegal_function_call);
    return exponent.is_zero() ? one : Single{};
  }
  if (exponent.is_zero()) return one;

  const bool integral = fs::is_integral(exponent);
  const Single n = fs::magnitude(exponent);
  if (integral && n.native() <= eight.native()) {
    if (!exponent.sign_bit()) return repeated_product(base, static_cast<unsigned>(n.native()));
    if (n.native() == one.native()) return one / base;
  }

  if (base.sign_bit()) {
    if (!integral || n.exponent_field() >= negative_base_limit_field) {
      raise_error(error_code::illegal_function_call);
    }
    const Single b = fs::magnitude(base);
    if (!fs::is_odd(n)) return exponential_rule(b, exponent);
    try {
      return fs::negated(exponential_rule(b, exponent));
    } catch (const RuntimeError&) {
      raise_error(error_code::overflow);
    }
  }
  return exponential_rule(base, exponent);
}

}  // namespace ferrowick
