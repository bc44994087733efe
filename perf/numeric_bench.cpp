// The cost of each Single and Double operation against the bare float or
// double operation, in the same run: as a dependent chain (latency: each
// operation waits for the one before) and as eight independent chains
// (throughput). Compare the pairs, e.g. SingleAdd/Chain against FloatAdd/Chain.
#include <benchmark/benchmark.h>

#include <type_traits>

#include "numeric/value.h"

namespace ferrowick {
namespace {

// An empty asm statement that holds the value in a vector register: the
// optimiser can neither fold it nor pack the eight chains into one SIMD
// operation, and it costs no instruction.
inline void hide(float& value) { asm volatile("" : "+x"(value)); }
inline void hide(double& value) { asm volatile("" : "+x"(value)); }
inline void hide(Single& value) {
  float native = value.native();
  hide(native);
  value = Single(native);
}
inline void hide(Double& value) {
  double native = value.native();
  hide(native);
  value = Double(native);
}

template <typename T>
T make(double value) {
  if constexpr (std::is_same_v<T, Single>) {
    return Single(static_cast<float>(value));
  } else if constexpr (std::is_same_v<T, Double>) {
    return Double(value);
  } else {
    return static_cast<T>(value);
  }
}

// Each step keeps its value normal and away from the slow-path cases: the
// sum grows by one (it settles at 2^24 for Single, a tie kept even); the
// difference swings between 1 and 2; products and quotients stay at 1.
struct Add {
  static constexpr double constant = 1.0;
  template <typename T>
  static T step(T value, T constant_value) { return value + constant_value; }
};
struct Subtract {
  static constexpr double constant = 3.0;
  template <typename T>
  static T step(T value, T constant_value) { return constant_value - value; }
};
struct Multiply {
  static constexpr double constant = 1.0;
  template <typename T>
  static T step(T value, T constant_value) { return value * constant_value; }
};
struct Divide {
  static constexpr double constant = 1.0;
  template <typename T>
  static T step(T value, T constant_value) { return value / constant_value; }
};

constexpr int steps = 64;

template <typename T, typename Op>
void chain(benchmark::State& state) {
  T constant_value = make<T>(Op::constant);
  hide(constant_value);
  T value = make<T>(1.0);
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) value = Op::step(value, constant_value);
    hide(value);
  }
  benchmark::DoNotOptimize(value);
  state.SetItemsProcessed(state.iterations() * steps);
}

template <typename T, typename Op>
void independent(benchmark::State& state) {
  T constant_value = make<T>(Op::constant);
  hide(constant_value);
  T values[8];
  for (T& value : values) value = make<T>(1.0);
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      for (T& value : values) {
        value = Op::step(value, constant_value);
        hide(value);
      }
    }
  }
  for (T& value : values) benchmark::DoNotOptimize(value);
  state.SetItemsProcessed(state.iterations() * steps * 8);
}

#define FERROWICK_OPERATION_BENCHMARKS(Op, bare, wrapped)      \
  BENCHMARK(chain<bare, Op>)->Name(#bare #Op "/Chain");           \
  BENCHMARK(chain<wrapped, Op>)->Name(#wrapped #Op "/Chain");     \
  BENCHMARK(independent<bare, Op>)->Name(#bare #Op "/Independent"); \
  BENCHMARK(independent<wrapped, Op>)->Name(#wrapped #Op "/Independent")

FERROWICK_OPERATION_BENCHMARKS(Add, float, Single);
FERROWICK_OPERATION_BENCHMARKS(Subtract, float, Single);
FERROWICK_OPERATION_BENCHMARKS(Multiply, float, Single);
FERROWICK_OPERATION_BENCHMARKS(Divide, float, Single);
FERROWICK_OPERATION_BENCHMARKS(Add, double, Double);
FERROWICK_OPERATION_BENCHMARKS(Subtract, double, Double);
FERROWICK_OPERATION_BENCHMARKS(Multiply, double, Double);
FERROWICK_OPERATION_BENCHMARKS(Divide, double, Double);

}  // namespace
}  // namespace ferrowick
