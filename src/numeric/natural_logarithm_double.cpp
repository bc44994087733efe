// natural_logarithm_double: x > 0; zero of either sign or a set sign bit is error 5.
//
// Reduction as in the Single logarithm: x = m * 2^n, sqrt(1/2) <= m < sqrt 2,
// z = (m - 1)/(m/2 + 1/2) with the 54-bit denominator taken exactly and the
// quotient rounded once (an exact integer division), |z| < 0.344.
// Approximation: ln m ~ z + z*w*A(w)/B(w), w = z*z, degree (2,3) in w.
// ln 2 = C1 + C2 with C1 of 9 bits, so n*C1 is exact; z's 13-bit high part
// joins n*C1 (hi), the rest is summed small to large (lo). Result hi + lo.
#include <bit>

#include "numeric/function_support.h"
#include "numeric/functions.h"
#include "numeric/plain.h"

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

// The reduced argument as the polynomial and the reconstruction take it:
// n, n*C1 and the split z, with the no-split rule applied.
struct Reduction {
  Double n_double;
  Double n_ln2_high;
  DoubleSplit z;
};

Reduction reduction_of(int n, Double m_minus_one, Double m) {
  Reduction t{Double(static_cast<double>(n)), Double{},
              split_high_low_double(reduced_quotient(m_minus_one, m))};
  t.n_ln2_high = Double(t.n_double.native() * ln2_high.native());  // exact: 11 bits times 9 bits
  if (n != 0 && t.z.rounded.exponent_field() + no_split_distance < t.n_ln2_high.exponent_field()) {
    t.z.high = Double{};
    t.z.low = t.z.rounded;
  }
  return t;
}

template <typename D>
Double logarithm_tail(const Reduction& t) {
  const D z = t.z.rounded;
  // w in [2^-106, 0.1178).
  const D w = z * z;
  // a2*w in (-0.094, -2^-107]; plus A1 (no power of two) in (16.29, 16.384];
  // times w in [2^-103, 1.92]; plus A0 in (-64.13, -62.2).
  const D numerator_poly = (a2 * w + a1) * w + a0;
  // w + B2 in (-35.67, -35.55); times w, magnitude in [2^-101, 4.19]; plus
  // B1 in (307.8, 312.04); times w in [2^-98, 36.3]; plus B0 in (-769.5, -733.2).
  // Each constant is no power of two, so a far smaller term leaves it as is.
  const D denominator_poly = ((w + b2) * w + b1) * w + b0;
  // Quotient in (0.0833, 0.0849); times w in [2^-110, 0.01); times z, the
  // sign of z, magnitude in [2^-163, 0.0035).
  const D r = ((numerator_poly / denominator_poly) * w) * z;
  // n*C1 is +0 for n = 0 (z.high is then nonzero, kept as is); else z.high is
  // +0 (no split) or within 39 powers of two below n*C1 with |n*C1| >= 0.69
  // and |z.high| < 0.344: an exact-then-rounded sum of at least 0.34.
  const D hi = D(t.n_ln2_high) + D(t.z.high);
  // r and z.low have z's sign (z.low is +0 or the rest of z, or z itself):
  // no cancellation, a sum in [2^-163, 0.35) that absorbs a far smaller part.
  const D r_plus_low = r + D(t.z.low);
  // n*C2 stays checked: for n = 0 the hardware gives -0. It is +0 or of at
  // least 2^-13. An exact cancellation gives +0, any other sum is a nonzero
  // multiple of 2^-215, so normal; the shortcut can only keep n*C2, which is
  // no power of two.
  const Double n_ln2_low = t.n_double * ln2_low;
  const D lo = r_plus_low + D(n_ln2_low);
  // Checked: a power-of-two hi may meet a far smaller lo.
  return Double(hi.native()) + Double(lo.native());
}

// For every n, -1022 to 1025 (1025: an all-set exponent field, read as a
// number), n*C2 is no power of two: the sum that takes it in lo never meets
// the shortcut's one exception.
constexpr bool n_ln2_low_never_power_of_two() {
  for (int n = -1022; n <= 1025; ++n) {
    const double product = static_cast<double>(n) * ln2_low.native();
    if (n != 0 && (std::bit_cast<std::uint64_t>(product) & fraction_mask) == 0) return false;
  }
  return true;
}
static_assert(n_ln2_low_never_power_of_two());

// The logarithm with its steps on D. The steps written on Double stay checked
// whatever D is; on plain::Double every other one is the hardware's, which is
// the rule's for every argument that reaches it:
// m is in [sqrt(1/2), sqrt 2), so |z| < 0.3432 and w < 0.1178, and a nonzero
// z is at least 2^-53 (m - 1 is at least 2^-53, the denominator below 1.21),
// so w is at least 2^-106. z = 0 (x a power of two) would make zeros of
// either sign appear; that argument takes the checked steps.
template <typename D>
Double logarithm(Double x) {
  if (x.is_zero() || x.sign_bit()) raise_error(error_code::illegal_function_call);

  D m = D::from_bits((x.bits() & fraction_mask) | (half_field << 52));
  int n = static_cast<int>(x.exponent_field()) - static_cast<int>(half_field);
  if (m.native() < sqrt_half.native()) {
    m = m * function_support::unknown(two);  // in [1, sqrt 2): exact
    n = n - 1;
  }
  // Exact (m and 1 within a factor of 2), +0 for m = 1, else at least 2^-53.
  const Reduction t = reduction_of(n, Double((m - one).native()), Double(m.native()));
  if (t.z.rounded.is_zero()) [[unlikely]]
    return logarithm_tail<Double>(t);
  return logarithm_tail<D>(t);
}

}  // namespace

Double natural_logarithm_double(Double x) { return logarithm<plain::Double>(x); }

Double checked::natural_logarithm_double(Double x) { return logarithm<Double>(x); }

}  // namespace ferrowick
