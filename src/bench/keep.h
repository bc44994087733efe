// Keeping the benchmark honest: values the program never reads are still
// computed. keep() makes a value observable to an empty asm statement, so the
// optimiser can neither drop the computation nor fold it into a constant;
// opaque() hides where a value came from, so a constant argument cannot be
// propagated into a call and the call cannot be hoisted out of its loop.
#pragma once

#include "numeric/value.h"

namespace ferrowick {

template <typename T>
inline void keep(const T& value) noexcept {
  asm volatile("" : : "r,m"(value) : "memory");
}

inline Single opaque(Single value) noexcept {
  float v = value.native();
  asm volatile("" : "+x"(v));
  return Single(v);
}

inline Double opaque(Double value) noexcept {
  double v = value.native();
  asm volatile("" : "+x"(v));
  return Double(v);
}

}  // namespace ferrowick
