// The scratch-array iteration against its bare twin (bare_workload.h): the
// same memory work with none of the program's rules.
#include <benchmark/benchmark.h>

#include "bare_workload.h"
#include "bench/scratch_array.h"

namespace {

using ferrowick::ScratchArray;
using ferrowick::StoragePool;

struct alignas(16) Region {
  std::byte bytes[64 * 1024];
};

void scratch_array_iteration(benchmark::State& state) {
  static Region region{};
  StoragePool pool(region.bytes);
  ScratchArray scratch;
  ferrowick::prepare_scratch_array(scratch, pool);
  for (auto _ : state) ferrowick::fill_scratch_array(scratch, pool);
  benchmark::DoNotOptimize(scratch.handle.storage);
}
BENCHMARK(scratch_array_iteration);

void bare_twin_iteration(benchmark::State& state) {
  static ferrowick::bare::ScratchRegion region{};
  float slot = 0.0f;
  for (auto _ : state) ferrowick::bare::fill_scratch_array(region, slot);
  benchmark::DoNotOptimize(slot);
}
BENCHMARK(bare_twin_iteration);

// The floor of an iteration: its counter's 1000 dependent Single additions
// and nothing else (each sum passes the register barrier, so none is
// folded). The whole run's floor is 60,000 of these.
void dependent_additions_floor(benchmark::State& state) {
  float sum = 1.0f;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) sum = ferrowick::bare::opaque(sum + 1.0f);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(dependent_additions_floor);

}  // namespace
