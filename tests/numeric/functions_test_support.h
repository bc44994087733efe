// Helpers for the function tests: run a call and take its bits or its error,
// and measure a result's distance from a long double reference in ulps.
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

#include "error/error.h"
#include "numeric/value.h"

namespace ferrowick::function_tests {

struct Outcome {
  std::uint64_t bits = 0;
  int error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (o.error != 0) return out << "E" << o.error;
    return out << std::hex << "0x" << o.bits << std::dec;
  }
};

inline Single negated(Single v) { return Single::from_bits(v.bits() ^ 0x80000000u); }

template <typename Call>
Outcome outcome_of(Call call) {
  try {
    return {call().bits(), 0};
  } catch (const RuntimeError& error) {
    return {0, error.code()};
  }
}

inline Outcome value(std::uint64_t bits) { return {bits, 0}; }
inline Outcome error(int code) { return {0, code}; }

// |result - reference| in units of the last place of the reference in a
// format of `digits` significant bits.
inline long double ulps(long double result, long double reference, int digits) {
  if (reference == 0) return result == 0 ? 0 : INFINITY;
  int exponent = 0;
  std::frexp(reference, &exponent);
  return std::fabs(result - reference) / std::ldexp(1.0L, exponent - digits);
}
inline long double ulps(Single result, long double reference) { return ulps(result.native(), reference, 24); }
inline long double ulps(Double result, long double reference) { return ulps(result.native(), reference, 53); }

}  // namespace ferrowick::function_tests
