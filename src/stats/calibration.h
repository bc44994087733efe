// Synthetic results with known answers, on which a comparison method is
// calibrated: how often it calls identical builds different, and how often
// its interval covers the true ratio. The draws come from a fixed seed and
// use only exactly rounded arithmetic, so a table is the same everywhere.
#pragma once

#include <cstdint>
#include <functional>

#include "stats/ratio_interval.h"

namespace ferrowick::stats {

// SplitMix64: specified to the bit, unlike the standard's distributions.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // in (0, 1), 53 bits
  double normal();   // standard normal (Marsaglia's polar method)

 private:
  std::uint64_t state_;
};

// How the noise of the logarithm of a run time is distributed.
enum class Tails {
  normal,
  student_t3,    // Student's t with 3 degrees of freedom, scaled to variance 1
  slow_mixture,  // normal, and one draw in ten slowed by 5 x |normal| more
};

struct Shape {
  int processes = 1;
  int runs = 1;
};

struct Noise {
  double run = 0.01;   // the run noise: a standard deviation of log time
  double process = 0;  // the process noise, in multiples of the run noise
  Tails tails = Tails::normal;
};

// One result: every process draws its own offset, every run its own noise
// on top, around `log_time` (the logarithm of the typical run time in ns).
ProcessRuns synthetic_result(Shape shape, const Noise& noise, double log_time, SplitMix64& draws);

// What a method answers about one comparison.
struct Judgement {
  bool has_interval = false;
  double low = 0;
  double high = 0;
};
using Method = std::function<Judgement(const ProcessRuns& base, const ProcessRuns& other)>;

Judgement welch_judgement(const ProcessRuns& base, const ProcessRuns& other);

struct CellRates {
  int comparisons = 0;
  int without_interval = 0;  // too few processes (in either half of the cell)
  int called_different = 0;  // of the A/A comparisons with an interval
  int covered = 0;           // of the known-ratio comparisons with an interval
  int called_faster = 0;     // of the same: the power to see the true ratio
  double median_width = 0;   // high / low, median over the A/A comparisons
  [[nodiscard]] double false_difference_rate() const;
  [[nodiscard]] double coverage() const;
  [[nodiscard]] double power() const;
};

// `comparisons` A/A comparisons and as many in which the other result is
// `true_ratio` times as fast as the base; with two noises, each side has its own.
CellRates calibrate_cell(const Method& method, Shape base, Shape other, const Noise& base_noise,
                         const Noise& other_noise, double true_ratio, int comparisons, std::uint64_t seed);
CellRates calibrate_cell(const Method& method, Shape base, Shape other, const Noise& noise, double true_ratio,
                         int comparisons, std::uint64_t seed);

}  // namespace ferrowick::stats
