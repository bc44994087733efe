// arctangent_single: every finite Single, result within [-pi/2, pi/2], never fails.
//
// Reduction: |x| >= 1 goes to 1/|x| (atan x = pi/2 - atan(1/x)); above
// 2 - sqrt 3 the argument moves by pi/6 with f' = (sqrt3*f - 1)/(sqrt3 + f),
// the numerator written as ((f*(sqrt3-1)) - 1) + f to keep its bits. Now
// |f| <= 2 - sqrt 3 and atan f ~ f + f*g*p(g)/q(g), g = f*f, a rational
// function of degree (1,1). a[k] puts back the multiples of pi/6.
#include "numeric/function_support.h"
#include "numeric/functions.h"
#include "numeric/plain.h"

namespace ferrowick {
namespace {

namespace fs = function_support;

constexpr Single one = Single::from_bits(0x3F800000);              // 1.0
constexpr Single two_minus_sqrt3 = Single::from_bits(0x3E8930A3);  // 0.2679492
constexpr Single sqrt3_minus_one = Single::from_bits(0x3F3B67AF);  // 0.73205084
constexpr Single sqrt3 = Single::from_bits(0x3FDDB3D7);            // 1.7320508
constexpr Single p0 = Single::from_bits(0xBEF110F6);               // -0.47083253
constexpr Single p1 = Single::from_bits(0xBD508691);               // -0.050909583
constexpr Single q0 = Single::from_bits(0x3FB4CCD3);               // 1.4125007
constexpr Single multiples_of_pi_over_6[4] = {
    Single::from_bits(0x00000000),  // 0
    Single::from_bits(0x3F060A92),  // pi/6 = 0.5235988
    Single::from_bits(0x3FC90FDB),  // pi/2 = 1.5707964
    Single::from_bits(0x3F860A92),  // pi/3 = 1.0471976
};
constexpr std::uint32_t small_argument_field = 115;  // below 2^-12: atan f = f

template <typename S>
S arctangent(S x) {
  // Comparisons on the native values: every operand is zero or normal, where
  // hardware comparison is exact.
  S f = fs::magnitude(x);
  int k = 0;
  // A branch, not a select: a select would divide for every argument and
  // test the bound twice (once for f, once for k).
  if (f.native() >= one.native()) [[likely]] {
    f = one / f;
    k = 2;
  }
  if (f.native() > two_minus_sqrt3.native()) {
    const S numerator = ((f * sqrt3_minus_one) - one) + f;
    f = numerator / (sqrt3 + f);
    k = k + 1;
  }
  S r = f;
  if (f.exponent_field() >= small_argument_field) {
    const S g = f * f;
    r = f + (((p1 * g + p0) / (g + q0)) * g) * f;
  }
  if (k >= 2) r = fs::negated(r);
  r = r + multiples_of_pi_over_6[k];
  return x.sign_bit() ? fs::negated(r) : r;
}

}  // namespace

// For every normal argument the hardware's results are the rule's (the tests
// compare both forms over every pattern); a zero-field one must read as zero.
Single arctangent_single(Single x) {
  if (!detail::field_outside(x, 1)) [[likely]]
    return Single(arctangent(plain::Single(x.native())).native());
  return arctangent(x);
}

Single checked::arctangent_single(Single x) { return arctangent(x); }

}  // namespace ferrowick
