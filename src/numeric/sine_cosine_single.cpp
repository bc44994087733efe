// sine_single and cosine_single: one procedure for |x| < 2^27.
//
// Reduction: N = nearest integer to |x|/pi (cosine: to |x|/pi + 1/2, then
// XN = N - 1/2), f = |x| - XN*pi in Double with the Double pi, so that f lies
// in [-pi/2, pi/2]; each odd N flips the sign. Approximation on that interval:
// sin f ~ f + f*g*P(g), g = f*f, P of degree 3 (relative error about 2^-26).
// Below 2^-11 sin x = x and cos x = 1 to Single precision. |x| >= 2^27 is error 5.
#include "numeric/function_support.h"
#include "numeric/functions.h"
#include "numeric/plain.h"

namespace ferrowick {
namespace {

namespace fs = function_support;

constexpr Single one = Single::from_bits(0x3F800000);         // 1.0
constexpr Single half = Single::from_bits(0x3F000000);        // 0.5
constexpr Single inverse_pi = Single::from_bits(0x3EA2F983);  // 0.31830987
constexpr Double pi = Double::from_bits(0x400921FB54442D18);  // 3.141592653589793
constexpr Single r1 = Single::from_bits(0xBE2AAAA4);          // -0.16666657
constexpr Single r2 = Single::from_bits(0x3C08873E);          // 0.0083330255
constexpr Single r3 = Single::from_bits(0xB94FB222);          // -1.9807418e-4
constexpr Single r4 = Single::from_bits(0x362E9C5B);          // 2.6019031e-6
constexpr std::uint32_t small_argument_field = 115;           // below 2^-11

enum class Wave { Sine, Cosine };

template <Wave wave, typename S, typename D>
S sine_or_cosine(S x) {
  constexpr bool cosine = wave == Wave::Cosine;
  if (x.exponent_field() <= small_argument_field) return cosine ? S(one) : x;
  bool negative = !cosine && x.sign_bit();
  const S a = fs::magnitude(x);
  if (a.exponent_field() >= fs::single_reduction_limit_field) raise_error(error_code::illegal_function_call);

  S v = a * inverse_pi;
  if constexpr (cosine) v = v + half;
  const S n = fs::rounded_to_integer(v);
  if (fs::is_odd(n)) negative = !negative;
  const S xn = cosine ? n - half : n;

  const S f = round_to_single(widen_to_double(a) - widen_to_double(xn) * D(pi));
  const S g = f * f;
  const S p = ((r4 * g + r3) * g + r2) * g + r1;
  const S r = f + (p * g) * f;
  return negative ? fs::negated(r) : r;
}

// From 2^-10 up to 2^27 the hardware's results are the rule's for every
// argument (the tests compare both forms over every pattern). Not below: the
// sine of 2^-11 adds a term exactly 25 binades under a power of two, where
// the rule keeps the power of two and the hardware rounds to its neighbour.
constexpr std::uint32_t first_plain_field = small_argument_field + 2;

bool plain_range(Single x) noexcept {
  return x.exponent_field() - first_plain_field < fs::single_reduction_limit_field - first_plain_field;
}

template <Wave wave>
Single fast(Single x) {
  if (plain_range(x)) [[likely]] {
    return Single(sine_or_cosine<wave, plain::Single, plain::Double>(plain::Single(x.native())).native());
  }
  return sine_or_cosine<wave, Single, Double>(x);
}

}  // namespace

Single sine_single(Single x) { return fast<Wave::Sine>(x); }
Single cosine_single(Single x) { return fast<Wave::Cosine>(x); }

namespace checked {
Single sine_single(Single x) { return sine_or_cosine<Wave::Sine, Single, Double>(x); }
Single cosine_single(Single x) { return sine_or_cosine<Wave::Cosine, Single, Double>(x); }
}  // namespace checked

}  // namespace ferrowick
