// floor_single: the greatest integer not above x, for every finite Single.
// Truncation toward zero is exact; only a negative value that lost fraction
// bits needs the one rounded step, t - 1.0. Never fails.
#include "numeric/function_support.h"
#include "numeric/functions.h"

namespace ferrowick {

Single floor_single(Single x) {
  constexpr Single one = Single::from_bits(0x3F800000);  // 1.0
  const Single t = function_support::truncated(x);
  if (!t.sign_bit() || function_support::same_value(t, x)) return t;
  return t - one;
}

}  // namespace ferrowick
