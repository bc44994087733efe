// The benchmark driver: the program's whole control flow from the set-up
// slot to the final key wait.
#pragma once

#include <cstdint>

#include "bench/arithmetic_workload.h"
#include "bench/scratch_array.h"
#include "clock/clock.h"
#include "console/text_console.h"
#include "memory/storage_pool.h"
#include "platform/clocks.h"

namespace ferrowick {

// The program's variables. All zero (and key_text empty) at program start.
struct BenchmarkVariables {
  Single start_time;
  Single pass;
  Single iteration;
  Single elapsed;
  Text key_text;
  ArithmeticVariables arithmetic;
  ScratchArray scratch;
};

struct BenchmarkDevices {
  TextConsole& console;
  KeyPoll& keys;
  platform::Clocks& clocks;
  StoragePool& pool;
};

void run_benchmark(BenchmarkDevices& devices, BenchmarkVariables& vars);
// The timed part of run_benchmark: the 200 passes, each its progress line and
// 300 iterations of the two workloads.
// Out of line, so that the driver's own work can be counted apart.
[[gnu::noinline]] void run_timed_passes(TextConsole& console, BenchmarkVariables& vars, StoragePool& pool);

// The monotonic clock's readings on either side of the timed passes, in
// nanoseconds.
struct TimedInterval {
  std::int64_t started = 0;
  std::int64_t ended = 0;
};

// The timed section, the same in the classic run and in every measured run:
// the start time, the timed passes between two monotonic readings, the
// elapsed time, each statement under its own call site.
TimedInterval run_timed_section(TextConsole& console, BenchmarkVariables& vars, StoragePool& pool,
                                platform::Clocks& clocks);

// The banner, as printed on rows 1 to 3.
inline constexpr std::string_view banner_title = "Ferrowick [TARN Edition]";
inline constexpr std::string_view banner_credit = "Written by the Ferrowick developers";
inline constexpr std::string_view banner_copyright = "Copyright (C) 2026 the Ferrowick developers";

}  // namespace ferrowick
