// The elementary functions, built from the Single and Double operations so
// that every step rounds and fails exactly as the arithmetic does.
//
// Each follows the same plan: reduce the argument with a few exactly known
// constants, approximate on the small interval with a short polynomial or
// rational function, rebuild the result. None keeps state between calls.
#pragma once

#include <cstdint>

#include "numeric/value.h"

namespace ferrowick {

Single floor_single(Single x);
Single sine_single(Single x);      // error 5 when |x| >= 2^27
Single cosine_single(Single x);    // error 5 when |x| >= 2^27
Single tangent_single(Single x);   // error 5 when |x| >= 2^27
Single arctangent_single(Single x);
Single natural_logarithm_single(Single x);  // error 5 for zero (either sign) or a set sign bit
Single power_single(Single base, Single exponent);
Double sine_double(Double x);                // error 5 when |x| >= 2^27
Double natural_logarithm_double(Double x);  // error 5 for zero (either sign) or a set sign bit

// The logarithm as its two partial sums; value = hi + lo, one Single addition.
struct LogarithmParts {
  Single value;
  Single hi;
  Single lo;
};
LogarithmParts natural_logarithm_single_parts(Single x);

// split_high_low: the result of one operation, rounded as usual, plus its
// exact value cut in two. high is the exact value truncated toward zero to its
// leading 8 (Single) or 13 (Double) significant bits; low is the rest of the
// exact value, rounded on its own. A part below the smallest normal is +0.
struct SingleSplit {
  Single rounded;
  Single high;
  Single low;
};
struct DoubleSplit {
  Double rounded;
  Double high;
  Double low;
};

// Single form. The operation's exact result is numerator / denominator, each
// held exactly in a double, with the numerator at most 48 significant bits and
// the denominator at most 25 (a product of two Singles over 1, or a Single
// over a 25-bit divisor). Overflow of the rounded result is error 6.
SingleSplit split_high_low_single(double numerator, double denominator);

// Double form. The exact result is (negative ? -1 : 1) * numerator /
// denominator * 2^scale, with 0 < denominator < 2^56 and numerator < 2^57.
struct ExactQuotient {
  bool negative = false;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  int scale = 0;
};
DoubleSplit split_high_low_double(const ExactQuotient& quotient);

}  // namespace ferrowick
