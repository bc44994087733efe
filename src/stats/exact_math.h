// Logarithm, exponential and log-gamma built from +, -, *, / and exact
// scaling by powers of two only. Those round exactly as IEEE 754 specifies on
// every processor, so an interval, and the verdict and digits printed from
// it, are the same bits everywhere; the C library's functions may differ in
// the last place from one libm to the next. Accurate to a few units in the
// last place, which is far below what any figure is printed with.
#pragma once

namespace ferrowick::stats {

// Natural logarithm of a positive finite x.
double exact_log(double x);

// e to the power x; 0 below about -745, infinity above about 709.8.
double exact_exp(double x);

// The logarithm of the gamma function at a positive x.
double exact_log_gamma(double x);

}  // namespace ferrowick::stats
