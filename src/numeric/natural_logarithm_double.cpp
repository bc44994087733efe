// natural_logarithm_double: x > 0; zero of either sign or a set sign bit is error 5.
//
// Reduction as in the Single logarithm: x = m * 2^n, sqrt(1/2) <= m < sqrt 2,
// z = (m - 1)/(m/2 + 1/2) with the 54-bit denominator taken exactly and the
// quotient rounded once (an exact integer division), |z| < 0.344.
// Approximation: ln m ~ z + z*w*A(w)/B(w), w = z*z, degree (2,3) in w.
// ln 2 = C1 + C2 with C1 of 9 bits, so n*C1 is exact; z's 13-bit high part
// joins n*C1 (hi), the rest is summed small to large (lo). Result hi + lo.
#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

constexpr Double one = Double::from_bits(0x3FF0000000000000);        // 1.0
constexpr Double two = Double::from_bits(0x4000000000000000);        // 2.0
constexpr Double sqrt_half = Double::from_bits(0x3FE6A09E667F3BCD);  // 0.7071067811865476
constexpr Double ln2_high = Double::from_bits(0x3FE6300000000000);   // C1 = 0.693359375
constexpr Double ln2_low = Double::from_bits(0xBF2BD0105C610CA8);    // C2 = -2.1219444005469057e-4
constexpr Double a0 = Double::from_bits(0xC05007FF12B3B59A);         // A0 = -64.12494342374558
constexpr Double a1 = Double::from_bits(0x4030624A2016AFED);         // A1 = 16.383943563021536
constexpr Double a2 = Double::from_bits(0xBFE94415B356BD29);         // A2 = -0.7895611288749126
constexpr Double b0 = Double::from_bits(0xC0880BFE9C0D9077);         // B0 = -769.4993210849487
constexpr Double b1 = Double::from_bits(0x40738083FA15267E);         // B1 = 312.03222091924533
constexpr Double b2 = Double::from_bits(0xC041D5804B67CE0F);         // B2 = -35.66797773903465
constexpr std::uint32_t no_split_distance = 38;                      // z this far below n*C1 is all low part
constexpr std::uint64_t half_field = 1022;                           // exponent field of 0.5
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;

// (m - 1) / (m/2 + 1/2) as an exact quotient of integers. m = M * 2^-53 with
// M of 53 bits (or, once doubled, M * 2^-52), so the denominator is
// (M + 2^53) * 2^-54 (or (M + 2^52) * 2^-53).
ExactQuotient reduced_quotient(Double numerator, Double m) {
  ExactQuotient q;
  if (numerator.is_zero()) return q;
  const int m_scale = static_cast<int>(m.exponent_field()) - 1075;  // m = M * 2^m_scale
  const std::uint64_t m_digits = (m.bits() & fraction_mask) | (std::uint64_t{1} << 52);
  q.negative = numerator.sign_bit();
  q.numerator = (numerator.bits() & fraction_mask) | (std::uint64_t{1} << 52);
  q.denominator = m_digits + (std::uint64_t{1} << -m_scale);
  q.scale = (static_cast<int>(numerator.exponent_field()) - 1075) - (m_scale - 1);
  return q;
}

}  // namespace

Double natural_logarithm_double(Double x) {
  if (x.is_zero() || x.sign_bit()) raise_error(error_code::illegal_function_call);

  Double m = Double::from_bits((x.bits() & fraction_mask) | (half_field << 52));
  int n = static_cast<int>(x.exponent_field()) - static_cast<int>(half_field);
  if (m.native() < sqrt_half.native()) {
    m = m * two;
    n = n - 1;
  }

  DoubleSplit z = split_high_low_double(reduced_quotient(m - one, m));

  const Double n_double(static_cast<double>(n));
  const Double n_ln2_high(n_double.native() * ln2_high.native());  // exact: 11 bits times 9 bits
  if (n != 0 && z.rounded.exponent_field() + no_split_distance < n_ln2_high.exponent_field()) {
    z.high = Double{};
    z.low = z.rounded;
  }

  const Double w = z.rounded * z.rounded;
  const Double numerator_poly = (a2 * w + a1) * w + a0;
  const Double denominator_poly = ((w + b2) * w + b1) * w + b0;
  const Double r = ((numerator_poly / denominator_poly) * w) * z.rounded;
  const Double hi = n_ln2_high + z.high;
  const Double lo = (r + z.low) + n_double * ln2_low;
  return hi + lo;
}

}  // namespace ferrowick
