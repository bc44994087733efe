// sine_double: |x| < 2^27; larger is error 5. Below 2^-26, sin x = x.
//
// Reduction: N = nearest integer to |x|/pi, f = (|x| - N*C1) - N*C2 with
// pi = C1 + C2, C1 of 18 bits so N*C1 is exact for N < 2^27/pi; f lies in
// [-pi/2, pi/2] and each odd N flips the sign. Approximation: sin f ~ f +
// f*g*P(g), g = f*f, P of degree 7 by Horner's rule (relative error about 2^-58).
#include "numeric/function_support.h"
#include "numeric/functions.h"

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

}  // namespace

Double sine_double(Double x) {
  if (x.exponent_field() <= small_argument_field) return x;
  bool negative = x.sign_bit();
  const Double a = fs::magnitude(x);
  if (a.exponent_field() >= fs::double_reduction_limit_field) raise_error(error_code::illegal_function_call);

  const Double n = fs::rounded_to_integer(a * inverse_pi);
  if (fs::is_odd(n)) negative = !negative;
  const Double f = (a - n * pi_high) - n * pi_low;

  const Double g = f * f;
  Double p = r[7];
  for (int i = 6; i >= 0; --i) p = p * g + r[i];
  const Double result = f + (p * g) * f;
  return negative ? fs::negated(result) : result;
}

}  // namespace ferrowick
