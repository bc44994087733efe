// Accuracy of each function over its useful range against long double libm,
// in ulps of the function's precision. The worst error found is printed; the
// bounds are a few ulps, where a misread step shows as thousands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

using function_tests::ulps;

// Starts at zero error, so a range whose samples are all exact reports 0 ulp at argument 0, a
// point that need not lie in that range.
struct Worst {
  long double ulps = 0;
  long double argument = 0;
};

void report(const char* name, long double low, long double high, const Worst& worst) {
  std::printf("  %-28s [%Lg, %Lg]: worst %.2Lf ulp at %.9Lg\n", name, low, high, worst.ulps, worst.argument);
}

// A function over one range of arguments, with the ulp bound it must meet.
template <typename Value>
struct Range {
  using Native = decltype(Value().native());
  const char* name;
  Value (*function)(Value);
  long double (*reference)(long double);
  // With logarithmic set, both ends must be above zero, because check_ranges takes their
  // logarithms.
  Native low, high;
  bool logarithmic;  // arguments spread over the exponents rather than evenly
  double bound;
};

constexpr int samples = 4000;

template <typename Value, std::size_t count>
void check_ranges(const Range<Value> (&ranges)[count], unsigned seed) {
  // A fixed seed gives the same arguments on each run. The ranges share one generator, so adding
  // or removing a row changes the samples of the rows after it.
  std::mt19937_64 random(seed);
  for (const Range<Value>& r : ranges) {
    // For a logarithmic range the exponent is drawn evenly and undone with exp below. From 1e-6 to
    // 1e6 this gives each decade about 333 of the 4000 samples, where an even spread would put
    // about 90% of them above 1e5.
    std::uniform_real_distribution<double> spread(r.logarithmic ? std::log(r.low) : r.low,
                                                  r.logarithmic ? std::log(r.high) : r.high);
    Worst worst;
    for (int i = 0; i < samples; ++i) {
      const double drawn = spread(random);
      const Value x(static_cast<typename Range<Value>::Native>(r.logarithmic ? std::exp(drawn) : drawn));
      // The reference gets the argument after rounding to Native, so the rounding of the drawn
      // double does not count as an error of the function.
      const long double error = ulps(r.function(x), r.reference(x.native()));
      if (error > worst.ulps) worst = {error, x.native()};
    }
    report(r.name, r.low, r.high, worst);
    EXPECT_LE(worst.ulps, r.bound) << r.name << " at " << static_cast<double>(worst.argument);
  }
}

// The standard functions are overloaded; these wrappers give each one a single long double
// signature that fits Range::reference.
long double sine(long double x) { return std::sin(x); }
long double cosine(long double x) { return std::cos(x); }
long double tangent(long double x) { return std::tan(x); }
long double arctangent(long double x) { return std::atan(x); }
long double logarithm(long double x) { return std::log(x); }

// The tangent's first range stops just short of pi/2 (1.5708), where the true value is already
// about 208. The widest logarithm range, 1e-37 to 1e37, stays within the normal Singles.
const Range<Single> single_ranges[] = {
    {"sine_single", sine_single, sine, -3.2f, 3.2f, false, 2},
    {"sine_single", sine_single, sine, -210.0f, 210.0f, false, 2},
    {"sine_single", sine_single, sine, -1.0e5f, 1.0e5f, false, 2},
    {"cosine_single", cosine_single, cosine, -3.2f, 3.2f, false, 2},
    {"cosine_single", cosine_single, cosine, -210.0f, 210.0f, false, 2},
    {"tangent_single", tangent_single, tangent, -1.566f, 1.566f, false, 4},
    {"tangent_single", tangent_single, tangent, -210.0f, 210.0f, false, 4},
    {"arctangent_single", arctangent_single, arctangent, -4.0f, 4.0f, false, 3},
    {"arctangent_single", arctangent_single, arctangent, 1e-6f, 1e6f, true, 3},
    {"natural_logarithm_single", natural_logarithm_single, logarithm, 1.158f, 2.842f, false, 1},
    {"natural_logarithm_single", natural_logarithm_single, logarithm, 0.5f, 2.0f, false, 1},
    {"natural_logarithm_single", natural_logarithm_single, logarithm, 1e-37f, 1e37f, true, 1},
};

TEST(FunctionAccuracy, Single) { check_ranges(single_ranges, 3); }

TEST(FunctionAccuracy, Power) {
  struct PowerRange {
    float base_low, base_high, exponent_low, exponent_high;
    double bound;
  };
  // The extreme results, about 1e-36 and 1e36 in the last row, still fit a normal Single, so no
  // sample should end in overflow or a flush to zero.
  const PowerRange ranges[] = {
      {0.5f, 2.0f, -8.0f, 8.0f, 2},  // the workload squares values in this range
      {0.1f, 10.0f, -30.0f, 30.0f, 2},
      {1.0e-3f, 1.0e3f, -12.0f, 12.0f, 2},
  };
  std::mt19937 random(5);
  for (const PowerRange& r : ranges) {
    // Bases are spread by logarithm and are therefore positive: between 0.5 and 2, as many fall
    // below 1 as above. Exponents are spread evenly over both signs.
    std::uniform_real_distribution<double> base(std::log(r.base_low), std::log(r.base_high));
    std::uniform_real_distribution<double> exponent(r.exponent_low, r.exponent_high);
    Worst worst;
    long double worst_exponent = 0;
    for (int i = 0; i < samples; ++i) {
      const Single b(static_cast<float>(std::exp(base(random))));
      const Single y(static_cast<float>(exponent(random)));
      const long double error =
          ulps(power_single(b, y), std::pow(static_cast<long double>(b.native()), y.native()));
      if (error > worst.ulps) {
        worst = {error, b.native()};
        // Worst holds one argument only, so the exponent is kept beside it and must change in the
        // same step.
        worst_exponent = y.native();
      }
    }
    std::printf("  power_single base [%g, %g] exponent [%g, %g]: worst %.2Lf ulp at %.9Lg ^ %.9Lg\n",
                r.base_low, r.base_high, r.exponent_low, r.exponent_high, worst.ulps, worst.argument,
                worst_exponent);
    EXPECT_LE(worst.ulps, r.bound);
  }
}

TEST(FunctionAccuracy, Double) {
  const Range<Double> ranges[] = {
      {"sine_double", sine_double, sine, -3.2, 3.2, false, 2},
      {"sine_double", sine_double, sine, -210.0, 210.0, false, 2},
      {"natural_logarithm_double", natural_logarithm_double, logarithm, 0.5, 2.0, false, 2},
      {"natural_logarithm_double", natural_logarithm_double, logarithm, 1e-300, 1e300, true, 2},
  };
  check_ranges(ranges, 9);
}

// The floor is exact: normal Singles from 2^-126 to 2^24, both signs, in steps
// of a prime. (Exponent field 0 is zero to this arithmetic, not a subnormal.)
TEST(FunctionAccuracy, FloorIsExact) {
  // The step of 997 patterns visits about 8400 values in each binade. From 2^23 up every Single is
  // already an integer, so the last binade checks that such values come back unchanged.
  for (std::uint32_t bits = 0x00800000; bits < 0x4B800000; bits += 997) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const Single x = Single::from_bits(bits | sign);
      const float expected = std::floor(x.native());
      ASSERT_EQ(floor_single(x).native(), expected) << std::hex << (bits | sign);
      // Equality treats +0 and -0 as the same, so the sign is compared separately: the floor of
      // 0.3 must be +0.
      ASSERT_EQ(std::signbit(floor_single(x).native()), std::signbit(expected)) << std::hex << (bits | sign);
    }
  }
}

}  // namespace
}  // namespace ferrowick
