// The records a report is made of, as every mode produces them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/value.h"

namespace ferrowick::cli {

// The bit patterns of everything a run leaves behind (counters, the three
// results, the generator, the scratch array and its elements), in a fixed
// order. Equal values mean the runs did the same work.
struct WorkloadValues {
  std::vector<std::uint32_t> words;
  friend bool operator==(const WorkloadValues&, const WorkloadValues&) = default;
  // 16 hexadecimal digits (FNV-1a over the words), the same on every machine.
  [[nodiscard]] std::string digest() const;
};

struct RunRecord {
  bool warmup = false;
  Single classic;                // end minus start of the time of day, as the classic run prints it
  std::int64_t nanoseconds = 0;  // the same interval on the monotonic clock
  std::string workload;          // the digest of the values the run left
  int process = 1;               // which process made it, from 1
  std::int64_t started = 0;      // the monotonic reading the interval starts at
  bool stopped = false;          // the process was stopped (Ctrl-Z) during it: left out of the figures
};

}  // namespace ferrowick::cli
