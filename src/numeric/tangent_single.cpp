// tangent_single: sin x / cos x, each by its own full procedure (so below
// 2^-11 the quotient is x / 1.0), one rounded Single division. |x| >= 2^27 is
// error 5; a cosine of exactly zero would be error 11.
#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {

Single tangent_single(Single x) {
  if (x.exponent_field() >= function_support::single_reduction_limit_field) {
    raise_error(error_code::illegal_function_call);
  }
  const Single sine = sine_single(x);
  return sine / cosine_single(x);
}

}  // namespace ferrowick
