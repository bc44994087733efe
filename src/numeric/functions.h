// The elementary functions, built from the Single and Double operations so
// that every step rounds and fails exactly as the arithmetic does.
//
// Each follows the same plan: reduce the argument with a few exactly known
// constants, approximate on the small interval with a short polynomial or
// rational function, rebuild the result. None keeps state between calls.
#pragma once

#include <cstdint>

#include "numeric/split_high_low.h"
#include "numeric/value.h"

namespace ferrowick {

// Out of line in every build, link-time optimisation included: each call runs
// the function's whole procedure, so no caller can merge two calls' common
// steps (tangent's sine and cosine) or fold a step with what it knows of the
// argument, and the calls can be counted.
// Sine, cosine and tangent: error 5 when |x| >= 2^27. Logarithms: error 5 for
// zero (either sign) or a set sign bit.
[[gnu::noinline]] Single floor_single(Single x);
[[gnu::noinline]] Single sine_single(Single x);
[[gnu::noinline]] Single cosine_single(Single x);
[[gnu::noinline]] Single tangent_single(Single x);
[[gnu::noinline]] Single arctangent_single(Single x);
[[gnu::noinline]] Single natural_logarithm_single(Single x);
[[gnu::noinline]] Single power_single(Single base, Single exponent);
[[gnu::noinline]] Double sine_double(Double x);
[[gnu::noinline]] Double natural_logarithm_double(Double x);

// The logarithm as its two partial sums; value = hi + lo, one Single addition.
struct LogarithmParts {
  Single value;
  Single hi;
  Single lo;
};
LogarithmParts natural_logarithm_single_parts(Single x);

// The same functions with every operation checked, whatever the argument:
// the reference that the fast paths above, which leave out checks that
// cannot fire for their arguments, are tested against.
namespace checked {
Single sine_single(Single x);
Single cosine_single(Single x);
Single arctangent_single(Single x);
Single natural_logarithm_single(Single x);
Double sine_double(Double x);
Double natural_logarithm_double(Double x);
}  // namespace checked

}  // namespace ferrowick
