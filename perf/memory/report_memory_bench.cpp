// The heap a 10,000-run series costs while its report is written: every
// allocation of this program is counted (a size header in front of each
// block), and each benchmark reports the peak of the bytes in use above what
// was in use before the report, the bytes allocated in all, and the report's
// size. The records themselves are made before the count starts: they are
// the series, not the report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "report/exporter.h"
#include "report/measurement_report.h"

namespace {

constexpr std::size_t header = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(header >= sizeof(std::size_t));

std::atomic<std::size_t> in_use{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> allocated{0};

// Out of line: g++ -O3 would otherwise follow a pointer from new into the
// header arithmetic and warn falsely (-Warray-bounds, -Wmismatched-new-delete).
[[gnu::noinline]] void* counted_allocation(std::size_t size) {
  void* block = std::malloc(size + header);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = in_use.fetch_add(size, std::memory_order_relaxed) + size;
  allocated.fetch_add(size, std::memory_order_relaxed);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return static_cast<std::byte*>(block) + header;
}

[[gnu::noinline]] void counted_release(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<std::byte*>(pointer) - header;
  in_use.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = counted_allocation(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size); }
void operator delete(void* pointer) noexcept { counted_release(pointer); }
void operator delete[](void* pointer) noexcept { counted_release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_release(pointer); }

namespace ferrowick::cli {
namespace {

constexpr int series_runs = 10'000;

// A series as --processes 4 --warmup 1 leaves it: a warm-up per process,
// then times near 0.1 s with a little spread.
std::vector<RunRecord> synthetic_series() {
  std::vector<RunRecord> records;
  std::uint64_t state = 0x9e3779b97f4a7c15;
  for (int process = 1; process <= 4; ++process) {
    for (int index = 0; index <= series_runs / 4; ++index) {
      state = state * 6364136223846793005 + 1442695040888963407;
      const auto nanoseconds = static_cast<std::int64_t>(100'000'000 + (state >> 40) % 5'000'000);
      records.push_back({index == 0, Single(0.1015625f), nanoseconds, "0123456789abcdef", process,
                         static_cast<std::int64_t>(records.size()) * 110'000'000});
    }
  }
  return records;
}

MachineState synthetic_machine() {
  MachineState machine;
  machine.start.cpu_model = "Synthetic processor @ 3.00GHz";
  machine.start.kernel_release = "6.1.0";
  machine.measured_at = "2026-12-25T10:00:00Z";
  return machine;
}

struct Counts {
  std::size_t peak = 0;
  std::size_t allocated = 0;
};

template <typename Write>
Counts counted(Write write) {
  const std::size_t before = in_use.load();
  peak.store(before);
  allocated.store(0);
  write();
  return {peak.load() - before, allocated.load()};
}

// Renders the synthetic series' report in the format of the benchmark's
// argument with `write`, which returns the report's length; the counts are
// those of the last iteration.
template <typename Write>
void measure_report(benchmark::State& state, Write write) {
  const std::size_t before = in_use.load();
  const std::vector<RunRecord> records = synthetic_series();
  // The series itself, for scale: what its records hold on the heap.
  const std::size_t series_bytes = in_use.load() - before;
  const MeasurementReport report{
      records, {"Release", "GNU", "12.2.0"}, synthetic_machine(), series_runs, false, 4, "a label"};
  const std::unique_ptr<Exporter> exporter = exporter_for(static_cast<Format>(state.range(0)));
  Counts counts;
  std::size_t bytes = 0;
  for (auto _ : state) counts = counted([&] { bytes = write(*exporter, report); });
  state.counters["peak_bytes"] = static_cast<double>(counts.peak);
  state.counters["allocated_bytes"] = static_cast<double>(counts.allocated);
  state.counters["report_bytes"] = static_cast<double>(bytes);
  state.counters["peak_per_report_byte"] = static_cast<double>(counts.peak) / static_cast<double>(bytes);
  state.counters["series_bytes"] = static_cast<double>(series_bytes);
}

// The report rendered whole, as one string handed on.
void series_report_whole(benchmark::State& state) {
  measure_report(state, [](const Exporter& exporter, const MeasurementReport& report) {
    const std::string whole = render(exporter, &report);
    benchmark::DoNotOptimize(whole.data());
    return whole.size();
  });
}

// What the writer does: the report handed on in chunks as it is rendered
// (here to nothing, as a pipe would take them).
void series_report_streamed(benchmark::State& state) {
  measure_report(state, [](const Exporter& exporter, const MeasurementReport& report) {
    std::size_t bytes = 0;
    ChunkedReport out([&bytes](std::string_view chunk) {
      bytes += chunk.size();
      benchmark::DoNotOptimize(chunk.data());
    });
    render(exporter, &report, out);
    out.finish();
    return bytes;
  });
}

void each_format(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("format")
      ->Arg(static_cast<int>(Format::Text))
      ->Arg(static_cast<int>(Format::Json))
      ->Arg(static_cast<int>(Format::Csv))
      ->Unit(benchmark::kMillisecond);
}
BENCHMARK(series_report_whole)->Apply(each_format);
BENCHMARK(series_report_streamed)->Apply(each_format);

}  // namespace
}  // namespace ferrowick::cli
