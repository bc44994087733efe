// What a measuring run was asked to do, as every mode reads it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

namespace ferrowick::cli {

inline constexpr int max_runs = 10'000;
inline constexpr int default_runs = 10;
// The largest --jobs the syntax takes; the CPUs this process may use limit
// it further.
inline constexpr int max_jobs = 4096;
inline constexpr int no_jobs = 0;    // one process, no workers
inline constexpr int all_jobs = -1;  // --jobs all
// Unless --processes says, the runs are spread over one fresh process per two
// runs, at most this many (measured: the median of 20 runs varied 18% from
// one series to the next in one process, 3% in 5 and 1.5% in 10).
inline constexpr int max_default_processes = 20;
inline constexpr int default_processes(int runs) { return std::clamp(runs / 2, 1, max_default_processes); }

struct MeasureOptions {
  int runs = default_runs;
  int warmup_runs = 0;
  bool json = false;
  std::string export_json;  // file names; empty for none
  std::string export_csv;
  std::string export_markdown;
  std::string export_html;
  int processes = 1;                   // fresh processes the runs are spread over
  int jobs = no_jobs;                  // workers at once, or all_jobs: one per allowed CPU
  bool worker = false;                 // started by --jobs: wait for the parent's release, hand back records
  std::optional<std::string> label{};  // names the result in its report
};

}  // namespace ferrowick::cli
