// Cost of the elementary functions and of one arithmetic iteration, each
// beside its bare twin of bare_workload.h.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "bare_workload.h"
#include "bench/arithmetic_workload.h"
#include "bench/keep.h"
#include "numeric/functions.h"
#include "numeric/random.h"

namespace ferrowick {
namespace {

// Arguments of the workload's own ranges, cycled so no call sees a constant.
constexpr int argument_count = 64;

// Evenly spaced arguments, filled before timing starts. low is included and high is not: 0.5 to
// 2.0 steps by 0.0234375 and ends at 1.9765625.
template <typename Native>
struct Arguments {
  Native values[argument_count];
  Arguments(Native low, Native high) {
    for (int i = 0; i < argument_count; ++i)
      values[i] = low + (high - low) * static_cast<Native>(i) / argument_count;
  }
};

// The function is a template argument, so the call is direct rather than through a pointer. The
// argument is hidden and the result kept, so no call can be folded or dropped.
template <typename Value, Value (*function)(Value)>
void BM_checked(benchmark::State& state, decltype(Value().native()) low, decltype(Value().native()) high) {
  const Arguments<decltype(Value().native())> args(low, high);
  int i = 0;
  for (auto _ : state) {
    keep(function(opaque(Value(args.values[i]))));
    i = (i + 1) % argument_count;
  }
}

// The same loop as BM_checked on the native type. Indexing and wrapping cost the same in both, so
// the difference between a pair comes from the function and its value type.
template <typename Native, Native (*function)(Native)>
void BM_bare(benchmark::State& state, Native low, Native high) {
  const Arguments<Native> args(low, high);
  int i = 0;
  for (auto _ : state) {
    keep(function(bare::opaque(args.values[i])));
    i = (i + 1) % argument_count;
  }
}

// The plain function's type follows from Value, so a Single function can only be paired with a
// float twin and a Double one with a double twin. Both get the same bounds.
template <typename Value, Value (*checked)(Value),
          decltype(Value().native()) (*plain)(decltype(Value().native()))>
void register_pair(const char* name, decltype(Value().native()) low, decltype(Value().native()) high) {
  benchmark::RegisterBenchmark(name, BM_checked<Value, checked>, low, high);
  benchmark::RegisterBenchmark((std::string(name) + "_bare").c_str(),
                               BM_bare<decltype(Value().native()), plain>, low, high);
}

// Each function over the arguments the workload gives it.
const bool registered = [] {
  // The workload floors a sine of a cosine, which stays within about 0.8415 of zero.
  register_pair<Single, floor_single, bare::floor_single>("floor_single", -0.85f, 0.85f);
  register_pair<Single, sine_single, bare::sine_single>("sine_single", -1.0f, 1.0f);
  // The argument is the tangent of an arctangent of pass, so about pass itself, which runs to 200.
  register_pair<Single, cosine_single, bare::cosine_single>("cosine_single", -200.0f, 200.0f);
  // The arctangents of 1 and 200 are about 0.785 and 1.566.
  register_pair<Single, tangent_single, bare::tangent_single>("tangent_single", 0.78f, 1.56f);
  register_pair<Single, arctangent_single, bare::arctangent_single>("arctangent_single", 1.0f, 200.0f);
  register_pair<Single, natural_logarithm_single, bare::natural_logarithm_single>("natural_logarithm_single",
                                                                                  1.158f, 2.842f);
  register_pair<Double, sine_double, bare::sine_double>("sine_double", 3.0, 3.2);
  register_pair<Double, natural_logarithm_double, bare::natural_logarithm_double>("natural_logarithm_double",
                                                                                  3.0, 3.2);
  // The value only gives the lambda a variable to initialise. That runs it before main, so the
  // pairs are registered by the time the benchmarks start.
  return true;
}();

// The exponent is hidden again on each call, so the compiler can't specialise the loop for one
// path through power_single.
void BM_power_single(benchmark::State& state, float exponent) {
  const Arguments<float> args(0.5f, 2.0f);
  int i = 0;
  for (auto _ : state) {
    keep(power_single(opaque(Single(args.values[i])), opaque(Single(exponent))));
    i = (i + 1) % argument_count;
  }
}
void BM_power_single_bare(benchmark::State& state, float exponent) {
  const Arguments<float> args(0.5f, 2.0f);
  int i = 0;
  for (auto _ : state) {
    keep(bare::power_single(bare::opaque(args.values[i]), bare::opaque(exponent)));
    i = (i + 1) % argument_count;
  }
}
// In the bare twin, 2.0 takes the square-and-multiply loop, while 2.5 below goes through the
// logarithm and exponential.
BENCHMARK_CAPTURE(BM_power_single, squared, 2.0f);
BENCHMARK_CAPTURE(BM_power_single_bare, squared_bare, 2.0f);
BENCHMARK_CAPTURE(BM_power_single, general, 2.5f);
BENCHMARK_CAPTURE(BM_power_single_bare, general_bare, 2.5f);

// Each draw depends on the state left by the one before, so this times a dependent chain.
void BM_next_random(benchmark::State& state) {
  RandomGenerator generator;
  for (auto _ : state) keep(next_random(generator, opaque(Single(10.0f))));
}
void BM_next_random_bare(benchmark::State& state) {
  // The same starting state as bare::Variables.
  std::uint32_t generator = 327680;
  for (auto _ : state) keep(bare::next_random(generator, bare::opaque(10.0f)));
}
BENCHMARK(BM_next_random);
BENCHMARK(BM_next_random_bare);

// One iteration's arithmetic, counters advancing as the driver's do.
void BM_arithmetic_workload(benchmark::State& state) {
  // Declared outside the loop, so the variables and the random state carry over from one iteration
  // to the next, as in a real run.
  ArithmeticVariables vars;
  float pass = 1, iteration = 1;
  for (auto _ : state) {
    run_arithmetic_workload(vars, Single(pass), Single(iteration));
    // iteration runs from 1 to 300, then pass moves on and wraps from 200 to 1. Both assignments
    // belong to the if, joined by the comma.
    if (++iteration > 300) iteration = 1, pass = pass >= 200 ? 1 : pass + 1;
  }
}
void BM_arithmetic_workload_bare(benchmark::State& state) {
  bare::Variables vars;
  float pass = 1, iteration = 1;
  for (auto _ : state) {
    bare::run_arithmetic_workload(vars, pass, iteration);
    // Must step exactly as in the checked benchmark, or the two would time different arguments.
    if (++iteration > 300) iteration = 1, pass = pass >= 200 ? 1 : pass + 1;
  }
}
BENCHMARK(BM_arithmetic_workload);
BENCHMARK(BM_arithmetic_workload_bare);

}  // namespace
}  // namespace ferrowick
