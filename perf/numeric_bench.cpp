// The cost of each Single and Double operation against the bare float or
// double operation, in the same run: as a dependent chain (latency: each
// operation waits for the one before) and as eight independent chains
// in registers (throughput), and as eight static variables in memory, the
// way the program holds its values. Compare the pairs, e.g. SingleAdd/Chain
// against floatAdd/Chain.
#include <benchmark/benchmark.h>

#include <type_traits>

#include "bench/keep.h"
#include "numeric/value.h"

namespace ferrowick {
namespace {

// An empty asm statement that holds the value in a vector register: the
// optimiser can neither fold it nor pack the eight chains into one SIMD
// operation, and it costs no instruction.
inline void hide(float& value) { asm volatile("" : FERROWICK_FLOAT_REGISTER(value)); }
inline void hide(double& value) { asm volatile("" : FERROWICK_FLOAT_REGISTER(value)); }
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
  static T step(T value, T constant_value) {
    return value + constant_value;
  }
};
struct Subtract {
  static constexpr double constant = 3.0;
  template <typename T>
  static T step(T value, T constant_value) {
    return constant_value - value;
  }
};
struct Multiply {
  static constexpr double constant = 1.0;
  template <typename T>
  static T step(T value, T constant_value) {
    return value * constant_value;
  }
};
struct Divide {
  static constexpr double constant = 1.0;
  template <typename T>
  static T step(T value, T constant_value) {
    return value / constant_value;
  }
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

// Eight named values, not an array: with an array both compilers keep the
// values in memory, and the comparison would measure store forwarding.
template <typename T, typename Op>
void independent(benchmark::State& state) {
  T constant_value = make<T>(Op::constant);
  hide(constant_value);
  T v0 = make<T>(1.0), v1 = v0, v2 = v0, v3 = v0, v4 = v0, v5 = v0, v6 = v0, v7 = v0;
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      v0 = Op::step(v0, constant_value);
      v1 = Op::step(v1, constant_value);
      v2 = Op::step(v2, constant_value);
      v3 = Op::step(v3, constant_value);
      v4 = Op::step(v4, constant_value);
      v5 = Op::step(v5, constant_value);
      v6 = Op::step(v6, constant_value);
      v7 = Op::step(v7, constant_value);
      hide(v0), hide(v1), hide(v2), hide(v3), hide(v4), hide(v5), hide(v6), hide(v7);
    }
  }
  hide(v0), hide(v1), hide(v2), hide(v3), hide(v4), hide(v5), hide(v6), hide(v7);
  state.SetItemsProcessed(state.iterations() * steps * 8);
}

// As the program holds its variables: eight static variables in memory, each
// loaded, operated on and stored again.
template <typename T, typename Op>
void independent_in_memory(benchmark::State& state) {
  static T variables[8];
  T constant_value = make<T>(Op::constant);
  hide(constant_value);
  for (T& variable : variables) variable = make<T>(1.0);
  for (auto _ : state) {
    for (int i = 0; i < steps; ++i) {
      // One statement at a time, as the program runs them: no packing into SIMD.
      for (T& variable : variables) {
        variable = Op::step(variable, constant_value);
        benchmark::ClobberMemory();
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * steps * 8);
}

#define FERROWICK_OPERATION_BENCHMARKS(Op, bare, wrapped)                             \
  BENCHMARK(chain<bare, Op>)->Name(#bare #Op "/Chain");                               \
  BENCHMARK(chain<wrapped, Op>)->Name(#wrapped #Op "/Chain");                         \
  BENCHMARK(independent<bare, Op>)->Name(#bare #Op "/Independent");                   \
  BENCHMARK(independent<wrapped, Op>)->Name(#wrapped #Op "/Independent");             \
  BENCHMARK(independent_in_memory<bare, Op>)->Name(#bare #Op "/IndependentInMemory"); \
  BENCHMARK(independent_in_memory<wrapped, Op>)->Name(#wrapped #Op "/IndependentInMemory")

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
