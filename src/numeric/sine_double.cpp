// sine_double: |x| < 2^27; larger is error 5. Below 2^-26, sin x = x.
//
// Reduction: N = nearest integer to |x|/pi, f = (|x| - N*C1) - N*C2 with
// pi = C1 + C2, C1 of 18 bits so N*C1 is exact for N < 2^27/pi; f lies in
// [-pi/2, pi/2] and each odd N flips the sign. Approximation: sin f ~ f +
// f*g*P(g), g = f*f, P of degree 7 by Horner's rule (relative error about 2^-58).
#include "numeric/function_support.h"
#include "numeric/functions.h"
#include "numeric/plain.h"

namespace ferrowick {
namespace {

namespace fs = function_support;

constexpr Double inverse_pi = Double::from_bits(0x3FD45F306DC9C883);  // 0.3183098861837907
constexpr Double pi_high = Double::from_bits(0x400921F800000000);     // C1 = 3.1415863037109375
constexpr Double pi_low = Double::from_bits(0x3EDAA22168C234C5);      // C2 = 6.349878855738463e-6
constexpr Double r[8] = {
    Double::from_bits(0xBFC5555555555555),  // r1 = -0.16666666666666666
    Double::from_bits(0x3F811111111110B0),  // r2 = 0.008333333333333165
    Double::from_bits(0xBF2A01A01A013E1A),  // r3 = -1.984126984120184e-4
    Double::from_bits(0x3EC71DE3A524F063),  // r4 = 2.7557319210152756e-6
    Double::from_bits(0xBE5AE6454B5DC0AB),  // r5 = -2.5052106798274583e-8
    Double::from_bits(0x3DE6123C686AD430),  // r6 = 1.605893649037159e-10
    Double::from_bits(0xBD6AE420DC08499C),  // r7 = -7.642917806891047e-13
    Double::from_bits(0x3CE880FF6993DF95),  // r8 = 2.7204790957888847e-15
};
constexpr std::uint32_t small_argument_field = 996;  // below 2^-26

template <typename D>
D sine(D x) {
  if (x.exponent_field() <= small_argument_field) return x;
  bool negative = x.sign_bit();
  const D a = fs::magnitude(x);
  if (a.exponent_field() >= fs::double_reduction_limit_field) raise_error(error_code::illegal_function_call);

  const D n = fs::rounded_to_integer(a * inverse_pi);
  if (fs::is_odd(n)) negative = !negative;
  const D f = (a - n * pi_high) - n * pi_low;

  const D g = f * f;
  D p = r[7];
  for (int i = 6; i >= 0; --i) p = p * g + r[i];
  const D result = f + (p * g) * f;
  return negative ? fs::negated(result) : result;
}

}  // namespace

// The public function runs sine on the plain types for every argument: past
// the two tests none of the operations meets a case where the rules and IEEE
// rounding part (a zero or subnormal operand or result, the
// add/subtract shortcut with a power of two, overflow). Why, step by step,
// with 2^-26 <= a < 2^27:
//  - a * (1/pi) lies in [2^-28, 2^26): normal operands, normal product.
//  - N < 2^26 is an integer, +0 when a < about pi/2. N = 0 makes N*C1 and
//    N*C2 the +0 of the rule, and each subtraction of it gives a back.
//  - N >= 1: N*C1 is exact (26 + 18 bits) and within a factor 2 of a, so
//    d = a - N*C1 is exact (Sterbenz), +0 when they are equal as the rule has
//    it, else a multiple of 2^-52 as both are at least 1. m = N*C2 lies in
//    [2^-18, 2^9), normal.
//  - f = d - m: d = 0 gives -m, as the rule. Else the exact difference is a
//    multiple of ulp(m) >= 2^-70, so f is +0 (d = m) or |f| >= 2^-70. And
//    |d - m| is |a - N*pi| <= pi/2 + 2^-24 up to rounding: with m < 2 the
//    exponents of d (2^-52 <= |d| < 4) and m (at least 2^-18) differ by 52 at
//    most, with m >= 2 d is within a factor 5 of m. No shortcut.
//  - g = f*f is +0 or in [2^-140, 2.47]: normal.
//  - Horner: each product p*g is normal (|p| >= 2^-49 from r8 on, g as above)
//    or, for g = +0, a zero whose sign is p's; the rule's +0 and the
//    hardware's -0 both add to r[i] exactly. p*g is opposite in sign to r[i]
//    and at most 0.12 |r[i]| (the series falls fast for g <= 2.47), so the sum
//    is within [0.88, 1] of r[i]: no cancellation. Where p*g is 54 binades or
//    more below r[i], the shortcut's r[i] is also the rounded sum, as no r[i]
//    is a power of two.
//  - The result f + (p*g)*f: p is then in [-1/6, -0.146], exponent -3, so
//    (p*g)*f is f times at most 0.41 in magnitude, opposite in sign, and
//    normal (at least 2^-214) unless f = +0, where the -0 it may be adds to
//    the rule's +0; the sum keeps at least 0.58 |f|. The one case of the
//    shortcut that rounding does not give, f a power of two and the other
//    term exactly 54 binades below, cannot arise: with f = 2^k, (p*g)*f is
//    p * 2^(3k) exactly, 3 - 2k binades below f, an odd number.
Double sine_double(Double x) { return Double(sine(plain::Double(x.native())).native()); }

Double checked::sine_double(Double x) { return sine(x); }

}  // namespace ferrowick
