// compare of two 10,000-run results, the largest series the measuring mode
// makes: the whole of what a user waits for (both results read from their
// text, compared, the table written), and the comparison alone.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measure/options.h"
#include "report/comparison.h"
#include "report/result_file.h"

namespace ferrowick::cli {
namespace {

constexpr int processes = 20;

// A result as the measuring mode writes it, with the fields compare reads:
// max_runs runs over 20 processes, times spread by a fixed sequence.
std::string result_text(std::uint64_t seed, double factor) {
  std::string runs;
  std::uint64_t state = seed;
  for (int run = 0; run < max_runs; ++run) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double noise =
        static_cast<double>(state >> 40) / static_cast<double>(1u << 24) - 0.5;  // -0.5 to 0.5
    const auto nanoseconds = static_cast<std::int64_t>(90e6 * factor * (1 + 0.02 * noise));
    if (run > 0) runs += ",";
    runs += R"({"run":)" + std::to_string(run + 1) + R"(,"process":)" +
            std::to_string(run * processes / max_runs + 1) +
            R"(,"classic":".078125","classic_seconds":0.078125,"nanoseconds":)" +
            std::to_string(nanoseconds) + R"(,"workload":"25c7388a9eef0d85"})";
  }
  return R"({"schema_version":1,"program":"ferrowick","label":null,"build":{"compiler":"GNU"},)"
         R"("system":{"cpu_model":"Fake CPU"},"interrupted":false,"processes":20,"jobs":1,"runs":[)" +
         runs + R"(],"warmups":[],"workload":"25c7388a9eef0d85","workload_identical":true})";
}

const std::array<std::string, 2>& texts() {
  static const std::array<std::string, 2> made = {result_text(1, 1.0), result_text(2, 1.02)};
  return made;
}

void compare_10000_runs(benchmark::State& state) {
  for (auto _ : state) {
    const std::vector<SavedResult> results = {read_result("a.json", texts()[0]),
                                              read_result("b.json", texts()[1])};
    const std::string text = comparison_text(compare_results(results));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(compare_10000_runs)->Unit(benchmark::kMillisecond);

void compare_10000_runs_figures_only(benchmark::State& state) {
  const std::vector<SavedResult> results = {read_result("a.json", texts()[0]),
                                            read_result("b.json", texts()[1])};
  for (auto _ : state) {
    const Comparison comparison = compare_results(results);
    benchmark::DoNotOptimize(comparison.rows.data());
  }
}
BENCHMARK(compare_10000_runs_figures_only)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ferrowick::cli
