// Keeping the benchmark honest: values the program never reads are still
// computed. keep() makes a value observable to an empty asm statement, so the
// optimiser can neither drop the computation nor fold it into a constant;
// opaque() hides where a value came from, so a constant argument cannot be
// propagated into a call and the call cannot be hoisted out of its loop.
#pragma once

#include "numeric/value.h"

// The constraint that leaves a float or double in the floating-point register
// it already lives in, so the barrier costs no instruction. Where no such
// register class is known the value goes through memory: dearer, but just as
// hidden.
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define FERROWICK_FLOAT_REGISTER "+x"
#elif defined(__aarch64__)
#define FERROWICK_FLOAT_REGISTER "+w"
#elif (defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64) || defined(__s390x__)
#define FERROWICK_FLOAT_REGISTER "+f"
#else
#define FERROWICK_FLOAT_REGISTER "+m"
#endif

namespace ferrowick {

template <typename T>
inline void keep(const T& value) noexcept {
  asm volatile("" : : "r,m"(value) : "memory");
}

// A pointer stays in its register: given the choice of register or memory,
// clang stores it to the stack on every call, which in the scratch loop is a
// store per element. A general register holds a pointer on every target.
template <typename T>
inline void keep(T* const& pointer) noexcept {
  asm volatile("" : : "r"(pointer) : "memory");
}

// A pointer whose value the optimiser must take as it stands, in a register.
template <typename T>
inline T* opaque(T* pointer) noexcept {
  asm volatile("" : "+r"(pointer));
  return pointer;
}

inline Single opaque(Single value) noexcept {
  float v = value.native();
  asm volatile("" : FERROWICK_FLOAT_REGISTER(v));
  return Single(v);
}

inline Double opaque(Double value) noexcept {
  double v = value.native();
  asm volatile("" : FERROWICK_FLOAT_REGISTER(v));
  return Double(v);
}

}  // namespace ferrowick
