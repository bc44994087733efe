// Prints the calibration table of a comparison method on synthetic results:
// for each shape (processes x runs) and process noise k (times the run
// noise), with normal and heavy-tailed noise, how often identical builds are
// called different, how often the 95% interval covers the true ratio (1.05),
// how often that ratio is seen (power), and the median width (high / low)
// of the A/A intervals.
//
//   ferrowick-calibrate [welch|bootstrap] [comparisons per cell] [bootstrap resamples]
//
// "bootstrap" is the two-stage bootstrap of processes then runs that compare
// used before, kept as the reference. Every cell has its own fixed seed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "stats/calibration.h"
#include "stats/comparison_statistics.h"

namespace {

using ferrowick::stats::calibrate_cell;
using ferrowick::stats::CellRates;
using ferrowick::stats::Judgement;
using ferrowick::stats::Method;
using ferrowick::stats::Noise;
using ferrowick::stats::ProcessRuns;
using ferrowick::stats::Shape;
using ferrowick::stats::Tails;
using ferrowick::stats::welch_judgement;

struct Pair {
  Shape base;
  Shape other;
};

std::string shape_name(const Pair& pair) {
  auto one = [](Shape s) { return std::to_string(s.processes) + "x" + std::to_string(s.runs); };
  if (pair.base.processes == pair.other.processes && pair.base.runs == pair.other.runs) return one(pair.base);
  return one(pair.base) + " vs " + one(pair.other);
}

Method bootstrap_method(int resamples) {
  return [resamples](const ProcessRuns& base, const ProcessRuns& other) {
    namespace cli = ferrowick::cli;
    const auto base_resampled = cli::bootstrap_medians(base, resamples, 0);
    const auto other_resampled = cli::bootstrap_medians(other, resamples, 1);
    const auto ratio = cli::speed_ratio(cli::pooled_median(base), base_resampled, cli::pooled_median(other),
                                        other_resampled);
    return Judgement{true, ratio.low, ratio.high};
  };
}

std::string percent(double rate) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 100 * rate);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "welch";
  const int comparisons = argc > 2 ? std::atoi(argv[2]) : 400;
  const int resamples = argc > 3 ? std::atoi(argv[3]) : 2000;
  const Method method = name == "bootstrap" ? bootstrap_method(resamples) : Method(welch_judgement);
  // The shapes compare meets, and 4 x 1, 6 x 1, 10 x 1, 20 x 1 and 60 x 1
  // beside 2 x 2, 3 x 2, 5 x 2 and 20 x 3: the same runs split differently.
  const std::vector<Pair> pairs = {
      {{1, 10}, {1, 10}}, {{2, 1}, {2, 1}},   {{2, 2}, {2, 2}},  {{3, 1}, {3, 1}},   {{3, 2}, {3, 2}},
      {{4, 1}, {4, 1}},   {{6, 1}, {6, 1}},   {{5, 2}, {5, 2}},  {{10, 1}, {10, 1}}, {{20, 1}, {20, 1}},
      {{20, 3}, {20, 3}}, {{60, 1}, {60, 1}}, {{5, 2}, {20, 3}}, {{2, 1}, {20, 3}},  {{3, 2}, {20, 3}},
  };
  const double ks[] = {0, 1, 3, 10};
  const Tails tails[] = {Tails::normal, Tails::student_t3, Tails::slow_mixture};
  const char* tail_names[] = {"normal", "t3", "slow mixture"};
  std::printf("method %.*s, %d A/A and %d known-ratio (1.05) comparisons per cell\n\n",
              static_cast<int>(name.size()), name.data(), comparisons, comparisons);
  std::printf("| shape | k |");
  for (const char* tail : tail_names)
    std::printf(" %s: false diff %% | coverage %% | power %% | width |", tail);
  std::printf("\n|---|---|");
  for (std::size_t i = 0; i < std::size(tail_names); ++i) std::printf("---|---|---|---|");
  std::printf("\n");
  std::uint64_t seed = 0x243f6a8885a308d3;
  for (const Pair& pair : pairs) {
    for (const double k : ks) {
      std::printf("| %s | %g |", shape_name(pair).c_str(), k);
      for (const Tails tail : tails) {
        const Noise noise{0.01, k, tail};
        const CellRates rates =
            calibrate_cell(method, pair.base, pair.other, noise, 1.05, comparisons, ++seed);
        if (rates.without_interval == rates.comparisons) {
          std::printf(" too few processes | - | - | - |");
          continue;
        }
        std::printf(" %s | %s | %s | %.3f |", percent(rates.false_difference_rate()).c_str(),
                    percent(rates.coverage()).c_str(), percent(rates.power()).c_str(), rates.median_width);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
}
