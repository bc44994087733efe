// The functions' boundary cases: exact results, errors, and the few values
// known only approximately (within an ulp of the true value).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

using function_tests::error;
using function_tests::Outcome;
using function_tests::outcome_of;
using function_tests::value;

constexpr int e5 = error_code::illegal_function_call;
constexpr int e6 = error_code::overflow;

struct UnaryCase {
  const char* function;
  Single (*call)(Single);
  std::uint32_t argument;
  Outcome expected;
};

const UnaryCase unary_cases[] = {
    {"floor", floor_single, 0x402CCCCD, value(0x40000000)},    // 2.7 -> 2.0
    {"floor", floor_single, 0xC0200000, value(0xC0400000)},    // -2.5 -> -3.0
    {"floor", floor_single, 0xBF000000, value(0xBF800000)},    // -0.5 -> -1.0
    {"floor", floor_single, 0xC0400000, value(0xC0400000)},    // -3.0 -> -3.0
    {"floor", floor_single, 0x3E99999A, value(0x00000000)},    // 0.3 -> +0
    {"floor", floor_single, 0x80000000, value(0x80000000)},    // -0 -> -0
    {"floor", floor_single, 0x4B800000, value(0x4B800000)},    // 16777216 unchanged
    {"floor", floor_single, 0xCAFFFFFF, value(0xCB000000)},    // -8388607.5 -> -8388608
    {"floor", floor_single, 0xCB000001, value(0xCB000001)},    // from 2^23 on: unchanged
    {"sine", sine_single, 0x39D1B717, value(0x39D1B717)},      // 0.0004 unchanged
    {"sine", sine_single, 0x80000000, value(0x80000000)},      // -0 unchanged
    {"cosine", cosine_single, 0x39D1B717, value(0x3F800000)},  // 0.0004 -> 1.0
    {"cosine", cosine_single, 0x00000000, value(0x3F800000)},  // 0 -> 1.0
    {"sine", sine_single, 0x4D000000, error(e5)},              // 2^27
    {"sine", sine_single, 0xCD000000, error(e5)},              // -2^27
    {"cosine", cosine_single, 0x4D000000, error(e5)},
    {"tangent", tangent_single, 0x4D000000, error(e5)},
    {"tangent", tangent_single, 0x39D1B717, value(0x39D1B717)},  // below 2^-11: itself
    {"tangent", tangent_single, 0xB9D1B717, value(0xB9D1B717)},
    {"arctangent", arctangent_single, 0x00000000, value(0x00000000)},
    {"arctangent", arctangent_single, 0x3F800000, value(0x3F490FDB)},  // 1 -> pi/4 = pi/2 - pi/4
    {"arctangent", arctangent_single, 0x7F7FFFFF, value(0x3FC90FDB)},  // 1/x underflows: pi/2
    {"arctangent", arctangent_single, 0xFF7FFFFF, value(0xBFC90FDB)},
    {"logarithm", natural_logarithm_single, 0x3F800000, value(0x00000000)},  // ln 1 = +0
    {"logarithm", natural_logarithm_single, 0x00000000, error(e5)},
    {"logarithm", natural_logarithm_single, 0x80000000, error(e5)},
    {"logarithm", natural_logarithm_single, 0xBF800000, error(e5)},
    {"logarithm", natural_logarithm_single, 0x00000001, error(e5)},  // exponent field 0: zero
};

TEST(FunctionKnownValues, UnarySingle) {
  for (const UnaryCase& c : unary_cases) {
    EXPECT_EQ(outcome_of([&] { return c.call(Single::from_bits(c.argument)); }), c.expected)
        << c.function << " " << std::hex << c.argument;
  }
}

// Just below 2^27 the procedure still returns a value without an error.
// (From about 2^23 up the Single quotient |x| * (1/pi) no longer pins down N,
// so the value is not the true sine; the steps are kept as defined.)
TEST(FunctionKnownValues, TrigonometryJustBelowTheLimit) {
  const Single x = Single::from_bits(0x4CFFFFFF);  // 134217720
  for (Single (*f)(Single) : {sine_single, cosine_single, tangent_single}) {
    EXPECT_EQ(outcome_of([&] { return f(x); }).error, 0);
    EXPECT_EQ(outcome_of([&] { return f(function_tests::negated(x)); }).error, 0);
  }
}

// Above 4096 the arctangent is pi/2 - 1/x, two Single operations.
TEST(FunctionKnownValues, ArctangentOfLargeValues) {
  for (const float x : {4097.0f, 5000.0f, 1.0e10f, 3.0e38f}) {
    const float expected = 1.5707964f - 1.0f / x;
    EXPECT_EQ(arctangent_single(Single(x)).native(), expected) << x;
    EXPECT_EQ(arctangent_single(Single(-x)).native(), -expected) << x;
  }
}

struct PowerCase {
  std::uint32_t base;
  std::uint32_t exponent;
  Outcome expected;
};

const PowerCase power_cases[] = {
    {0x40000000, 0x40000000, value(0x40800000)},  // 2^2 = 4
    {0xC0000000, 0x40400000, value(0xC1000000)},  // (-2)^3 = -8
    {0x40000000, 0xBF800000, value(0x3F000000)},  // 2^-1 = 0.5
    {0x00000000, 0x00000000, value(0x3F800000)},  // 0^0 = 1
    {0x80000000, 0x00000000, value(0x3F800000)},  // (-0)^+0 = 1
    {0x00000000, 0x40400000, value(0x00000000)},  // 0^3 = +0
    {0x00000000, 0xBF800000, error(e5)},          // 0^-1
    {0x00000000, 0x80000000, error(e5)},          // 0^-0: the sign bit decides
    {0xC0A00000, 0x00000000, value(0x3F800000)},  // (-5)^0 = 1
    {0x40000000, 0x80000000, value(0x3F800000)},  // 2^-0 = 1
    {0xC1000000, 0x3F000000, error(e5)},          // (-8)^0.5
    {0xC0000000, 0x4B800000, error(e5)},          // (-2)^2^24
    {0xC0000000, 0x4B7FFFFF, error(e6)},          // (-2)^16777215: odd, below 2^24, too large
    {0x41200000, 0x421C0000, error(e6)},          // 10^39
    {0xC1200000, 0x421C0000, error(e6)},          // (-10)^39: odd
    {0xC1200000, 0x42200000, error(e6)},          // (-10)^40: even
    {0x40000000, 0x43000000, error(e6)},          // 2^128
    {0x40000000, 0xC3480000, value(0x00000000)},  // 2^-200 = +0
    {0xC0000000, 0xC3480000, value(0x00000000)},  // (-2)^-200 = +0
    {0xC0000000, 0xC3490000, value(0x80000000)},  // (-2)^-201 = -0
    {0x3F800000, 0x4B000000, value(0x3F800000)},  // 1^(2^23) = 1: ln 1 is +0
    // W = y ln b one unit below, at and one unit above each of its limits:
    // above 88.722824 (0x42B17216) is error 6, below -87.33653 (0xC2AEAC4E) +0.
    {0x41200000, 0x421A2098, value(0x7F7FFE8D)},  // 10^y, W = 0x42B17215
    {0x41200000, 0x421A2099, value(0x7F7FFF20)},  // 10^y, W = 0x42B17216
    {0x41200000, 0x421A209A, error(e6)},          // 10^y, W = 0x42B17217
    {0x41200000, 0xC217B816, value(0x0080009B)},  // 10^y, W = 0xC2AEAC4D
    {0x41200000, 0xC217B817, value(0x00800052)},  // 10^y, W = 0xC2AEAC4E
    {0x41200000, 0xC217B818, value(0x00000000)},  // 10^y, W = 0xC2AEAC4F
    {0x40400000, 0x42A1849A, value(0x7F7FFE7C)},  // 3^y, W = 0x42B17215
    {0x40400000, 0x42A1849B, value(0x7F7FFF09)},  // 3^y, W = 0x42B17216
    {0x40400000, 0x42A1849C, error(e6)},          // 3^y, W = 0x42B17217
    {0x40400000, 0xC29EFE88, value(0x008000A2)},  // 3^y, W = 0xC2AEAC4D
    {0x40400000, 0xC29EFE89, value(0x0080005C)},  // 3^y, W = 0xC2AEAC4E
    {0x40400000, 0xC29EFE8A, value(0x00000000)},  // 3^y, W = 0xC2AEAC4F
};

TEST(FunctionKnownValues, Power) {
  for (const PowerCase& c : power_cases) {
    EXPECT_EQ(
        outcome_of([&] { return power_single(Single::from_bits(c.base), Single::from_bits(c.exponent)); }),
        c.expected)
        << std::hex << c.base << " ^ " << c.exponent;
  }
}

TEST(FunctionKnownValues, PowerBySmallIntegers) {
  // Repeated multiplication, each product rounded once: 2.0 squares y with
  // one multiplication, 3.0 is (1 * y) * (y * y), 8.0 three squarings.
  for (const float y : {-0.8415f, 0.3f, 1.0000001f, 7.25f, 123.456f}) {
    const Single b(y);
    EXPECT_EQ(power_single(b, Single(2.0f)).bits(), (b * b).bits()) << y;
    EXPECT_EQ(power_single(b, Single(3.0f)).bits(), (b * (b * b)).bits()) << y;
    const Single b4 = (b * b) * (b * b);
    EXPECT_EQ(power_single(b, Single(8.0f)).bits(), (b4 * b4).bits()) << y;
    EXPECT_EQ(power_single(b, Single(-1.0f)).bits(), (Single(1.0f) / b).bits()) << y;
  }
}

// Results known to within an ulp of the true value.
TEST(FunctionKnownValues, Approximately) {
  EXPECT_LE(function_tests::ulps(natural_logarithm_single(Single(1024.0f)), std::log(1024.0L)), 1.0);
  EXPECT_LE(function_tests::ulps(power_single(Single(10.0f), Single(38.0f)), 1e38L), 4.0);
  EXPECT_LE(function_tests::ulps(power_single(Single(-2.0f), Single(-3.0f)), -0.125L), 1.0);
  EXPECT_LE(function_tests::ulps(power_single(Single(-2.0f), Single(25.0f)), -33554432.0L), 2.0);
  EXPECT_LE(function_tests::ulps(power_single(Single(2.0f), Single(127.99f)), std::pow(2.0L, 127.99L)), 64.0);
}

struct DoubleCase {
  const char* function;
  Double (*call)(Double);
  std::uint64_t argument;
  Outcome expected;
};

const DoubleCase double_cases[] = {
    {"sine", sine_double, 0x41A0000000000000, error(e5)},                   // 2^27
    {"sine", sine_double, 0xC1A0000000000000, error(e5)},                   // -2^27
    {"sine", sine_double, 0x3E4FFFFFFFFFFFFF, value(0x3E4FFFFFFFFFFFFF)},   // below 2^-26: itself
    {"sine", sine_double, 0x8000000000000000, value(0x8000000000000000)},   // -0
    {"logarithm", natural_logarithm_double, 0x3FF0000000000000, value(0)},  // ln 1 = +0
    {"logarithm", natural_logarithm_double, 0x0000000000000000, error(e5)},
    {"logarithm", natural_logarithm_double, 0x8000000000000000, error(e5)},
    {"logarithm", natural_logarithm_double, 0xBFF0000000000000, error(e5)},
};

TEST(FunctionKnownValues, Double) {
  for (const DoubleCase& c : double_cases) {
    EXPECT_EQ(outcome_of([&] { return c.call(Double::from_bits(c.argument)); }), c.expected)
        << c.function << " " << std::hex << c.argument;
  }
  const Double just_below = Double::from_bits(0x419FFFFFFFFFFFFF);  // 2^27 - 2^-25
  EXPECT_NEAR(sine_double(just_below).native(), std::sin(static_cast<long double>(just_below.native())),
              1e-12);
}

}  // namespace
}  // namespace ferrowick
