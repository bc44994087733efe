// How the work scales on two CPUs: the real program's workers, one alone and
// then two at once on the first two CPUs of the worker order (two physical
// cores where there are), as --jobs 2 runs them. Meaningful only when those
// two CPUs are otherwise idle. The counters are the mean scaling (2 is
// perfect) and efficiency (1 is perfect) over the iterations.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <variant>

#include "measure/cpu_order.h"
#include "measure/jobs.h"
#include "platform/linux/linux_platform.h"

namespace ferrowick::cli {
namespace {

constexpr int runs_per_worker = 10;

std::vector<WorkerResult> series(platform::Platform& platform, std::span<const int> cpus) {
  const auto processes = worker_processes(platform, FERROWICK_BINARY);
  MeasureOptions options;
  options.runs = runs_per_worker;
  options.warmup_runs = 1;
  auto result = run_worker_series(*processes, cpus, cpus.size() == 1 ? 0 : 1, options);
  if (auto* failure = std::get_if<SeriesFailure>(&result)) throw std::runtime_error(failure->message);
  return std::get<std::vector<WorkerResult>>(result);
}

void scaling_on_two_cpus(benchmark::State& state) {
  platform::LinuxPlatform platform;
  const std::vector<int> order = worker_cpu_order(platform.cpu_topology(), platform.allowed_cpus());
  if (order.size() < 2) {
    state.SkipWithError("fewer than two CPUs allowed");
    return;
  }
  const std::span<const int> two(order.data(), 2);
  double scaling_sum = 0;
  int measured = 0;
  for (auto _ : state) {
    const std::vector<WorkerResult> alone = series(platform, two.first(1));
    const std::vector<WorkerResult> together = series(platform, two);
    const auto scale = scaling_of(alone.front(), together);
    if (!scale) {
      state.SkipWithError("the two workers never ran at the same time");
      return;
    }
    scaling_sum += scale->factor;
    ++measured;
  }
  state.counters["scaling"] = scaling_sum / measured;
  state.counters["efficiency"] = scaling_sum / measured / 2;
  state.counters["cpu_a"] = two[0];
  state.counters["cpu_b"] = two[1];
}
BENCHMARK(scaling_on_two_cpus)->Unit(benchmark::kSecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace ferrowick::cli
