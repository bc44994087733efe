// The scratch-array iteration against a bare twin doing the same memory work
// with none of the program's rules: a bump allocation from a fixed buffer,
// memset, 1000 plain stores with the processor's float-to-integer conversion.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cstring>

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
  static Region buffer{};
  constexpr std::uint32_t fill_bits = 0x40BB8417u;
  for (auto _ : state) {
    std::size_t used = 0;
    std::byte* block = buffer.bytes + used;
    used += 4000;
    std::memset(block, 0, 4000);
    benchmark::DoNotOptimize(block);
    for (float slot = 1.0f; !(slot > 1000.0f); slot += 1.0f) {
      // The processor's own rounding conversion, inline: nearest, ties to even.
      const auto subscript = static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(slot)));
      std::memcpy(block + (subscript - 1) * 4, &fill_bits, sizeof fill_bits);
    }
    benchmark::ClobberMemory();
    used = 0;
    block = buffer.bytes + used;
    std::memset(block, 0, 48);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bare_twin_iteration);

}  // namespace
