// The whole timed run, the 200 x 300 loop nest exactly as the driver runs it
// (progress lines through a TextConsole whose output is discarded), against
// a bare twin doing the same work as cheaply as plain C++ can: float/double
// with no rule checks, the functions by their steps, blocks handed out with
// memset, float counters, every statement kept (bare_workload.h).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <optional>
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

// The progress line as plain bytes: "Progress: ", the value with its sign
// position and trailing blank, "%  " and the line end.
void bare_print_progress(platform::ConsoleDevice& out, float pass) {
  char line[32] = "Progress:  ";
  const auto value =
      static_cast<int>(bare::opaque(pass) / 2.0f);  // whole or half, positive: truncation is the floor
  char* const end = std::to_chars(line + 11, line + sizeof line, value).ptr;
  const std::string_view tail = " %  \r\n";
  std::memcpy(end, tail.data(), tail.size());
  out.write_output({line, static_cast<std::size_t>(end + tail.size() - line)});
}

void bare_timed_passes(platform::ConsoleDevice& out, bare::Variables& arithmetic, bare::ScratchRegion& region,
                       float& slot) {
  for (float pass = 1.0f; !(pass > 200.0f); pass = bare::opaque(pass + 1.0f)) {
    bare_print_progress(out, pass);
    for (float iteration = 1.0f; !(iteration > 300.0f); iteration = bare::opaque(iteration + 1.0f)) {
      bare::run_arithmetic_workload(arithmetic, pass, iteration);
      bare::fill_scratch_array(region, slot);
    }
  }
}

void whole_run_bare(benchmark::State& state) {
  static bare::ScratchRegion region{};
  DiscardingConsole sink;
  for (auto _ : state) {
    bare::Variables arithmetic;
    float slot = 0.0f;
    bare_timed_passes(sink, arithmetic, region, slot);
    benchmark::DoNotOptimize(slot);
  }
}
BENCHMARK(whole_run_bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace ferrowick
