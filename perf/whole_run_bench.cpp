// The whole timed run, the 200 x 300 loop nest exactly as the driver runs it
// (progress lines through a TextConsole whose output is discarded), against
// a bare twin doing the same work as cheaply as plain C++ can: float/double
// with no rule checks, the functions by their steps, blocks handed out with
// memset, float counters, every statement kept (bare_workload.h).
#include <benchmark/benchmark.h>

#include <string_view>

#include "bare_workload.h"
#include "bench/driver.h"
#include "console/text_console.h"
#include "memory/storage_pool.h"
#include "platform/console_device.h"
#include "platform/discarding_console.h"

namespace ferrowick {
namespace {

using platform::DiscardingConsole;

struct alignas(16) PoolRegion {
  std::byte bytes[StoragePool::unit_bytes * 1024];
};

void whole_run(benchmark::State& state) {
  static PoolRegion region{};
  DiscardingConsole sink;
  for (auto _ : state) {
    state.PauseTiming();
    StoragePool pool(region.bytes);
    TextConsole console(sink, false);
    BenchmarkVariables vars;
    prepare_scratch_array(vars.scratch, pool);
    state.ResumeTiming();
    run_timed_passes(console, vars, pool);
    benchmark::DoNotOptimize(vars.pass);
  }
}
BENCHMARK(whole_run)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void whole_run_bare(benchmark::State& state) {
  static bare::ScratchRegion region{};
  DiscardingConsole sink;
  for (auto _ : state) {
    bare::Variables arithmetic;
    float slot = 0.0f;
    auto write = [&sink](std::string_view line) { sink.write_output(line); };
    bare::timed_passes(write, arithmetic, region, slot);
    benchmark::DoNotOptimize(slot);
  }
}
BENCHMARK(whole_run_bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ferrowick
