// The measuring mode: complete runs of the timed work, each from the
// program's start-up state, timed by the classic clock and a precise one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error/error.h"
#include "measure/options.h"
#include "numeric/value.h"
#include "platform/platform.h"
#include "report/records.h"

namespace ferrowick::cli {

// One run as the program makes it from start-up: fresh variables, a fresh
// pool on the region (which zeroes what it hands out), the set-up slot, then the timed
// passes with their progress lines formatted and written to a discarding
// console. A run-time error passes through.
RunRecord run_from_startup_state(platform::Platform& platform, std::span<std::byte> pool_region);

// One line on standard error, rewritten, never as wide as the narrowest
// the terminal has been, saying how far a series has got; only when
// standard error is a terminal.
// Erased at the latest when it goes.
class ProgressLine {
 public:
  // `unit` names what is counted ("run", "process").
  ProgressLine(platform::Platform& platform, int total, std::string_view unit = "run");
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();
  // `done` runs of all are over (the warm-ups first); the next one starts.
  void show(int done, int warmups);
  void erase();

 private:
  void put(std::string_view text);

  platform::Platform& platform_;
  bool shown_;
  int total_;
  std::string_view unit_;
  std::int64_t start_ = 0;
  std::size_t width_ = 0;
  std::size_t narrowest_ = SIZE_MAX;                     // the window's fewest columns so far
  std::optional<platform::ClearingSequences> clearing_;  // the terminal's, when it has both
};

using RunOnce = std::function<RunRecord()>;

// A run-time error that ended a series.
struct RunFailure {
  std::string run;  // the run it ended, as reports name it: "warm-up 2", "run 3"
  std::uint16_t code = 0;
  CallSite site;
};

struct Series {
  std::vector<RunRecord> records;                               // warm-ups first, in the order run
  platform::StopRequest stopped = platform::StopRequest::None;  // what cut it short
  std::optional<RunFailure> failure;
  std::int64_t started = 0;  // the monotonic reading before the first run
};

// The warm-up runs, then the timed runs, in that order, until all are done, a
// stop is requested (checked after each run) or a run-time error ends one.
// While they run and standard error is a terminal, one line there, cut to
// its width, says how far it has got; it is erased however the series ends.
Series run_series(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once);

}  // namespace ferrowick::cli
