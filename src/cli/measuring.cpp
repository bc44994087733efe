/*
 * Carries out the measured runs and shows their progress. run_series calls the given function once
 * for each warm-up and run, and marks the warm-ups. run_from_startup_state does one run: it
 * rebuilds the pool, the variables and the call site, times the passes by two clocks, and reduces
 * the final values to a digest by which runs can be compared. The progress line is rewritten in
 * place on standard error, and only when that is a terminal.
 */
#include "cli/measuring.h"

#include <algorithm>
#include <cstdio>

#include "bench/call_sites.h"
#include "bench/driver.h"
#include "clock/clock.h"
#include "console/text_console.h"
#include "memory/storage_pool.h"
#include "platform/discarding_platform.h"

namespace ferrowick::cli {
namespace {

// Any change to the choice or order of these words changes the digest, so digests from before and
// after it no longer match. A lower bound of -1 enters as 65535.
WorkloadValues final_values(const BenchmarkVariables& vars) {
  const ArithmeticVariables& a = vars.arithmetic;
  const ArrayHandle& handle = vars.scratch.handle;
  WorkloadValues values{{vars.pass.bits(), vars.iteration.bits(), a.x.bits(), a.y.bits(), a.z.bits(),
                         a.random.state, vars.scratch.slot.bits(), handle.dimensions, handle.element_size,
                         handle.count, static_cast<std::uint16_t>(handle.lower_bound)}};
  // The elements byte by byte, so the words do not depend on byte order.
  if (handle.storage != nullptr) {
    const std::byte* element = element_location(handle, handle.lower_bound);
    for (std::size_t i = 0; i < std::size_t{handle.count} * handle.element_size; ++i)
      values.words.push_back(std::to_integer<std::uint32_t>(element[i]));
  }
  return values;
}

}  // namespace

// A 64-bit FNV-1a hash taken over each word's four bytes, lowest first, so byte order does not
// matter. word is a copy, so the shifting leaves words intact. The result always has 16 hex
// digits.
std::string WorkloadValues::digest() const {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::uint32_t word : words) {
    for (int byte = 0; byte < 4; ++byte, word >>= 8) {
      hash ^= word & 0xFF;
      hash *= 0x100000001b3;
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

ProgressLine::ProgressLine(platform::Platform& platform, int total)
    : platform_(platform), shown_(platform.stderr_is_terminal()), total_(total) {
  if (shown_) start_ = platform_.monotonic_nanoseconds();
}

void ProgressLine::show(int done, int warmups) {
  if (!shown_) return;
  const double elapsed = static_cast<double>(platform_.monotonic_nanoseconds() - start_) / 1e9;
  char text[160];
  int length = 0;
  // done counts finished runs, so the one about to start is done + 1. With 2 warm-ups and 3 runs,
  // done = 2 shows "run 1 of 3".
  if (done < warmups) {
    length = std::snprintf(text, sizeof text, "ferrowick: warm-up %d of %d, %.1f s elapsed", done + 1,
                           warmups, elapsed);
  } else {
    length = std::snprintf(text, sizeof text, "ferrowick: run %d of %d, %.1f s elapsed", done - warmups + 1,
                           total_ - warmups, elapsed);
  }
  // There is no estimate before the first run has ended, as there is no average to divide by.
  // After 3 of 12 runs in 6 s, it is 6 / 3 * 9 = 18 s.
  if (done > 0 && length > 0) {
    const double left = elapsed / done * (total_ - done);
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                            ", about %.1f s left", left);
  }
  put(std::string_view(text, static_cast<std::size_t>(std::max(length, 0))));
}

void ProgressLine::erase() {
  if (shown_ && width_ > 0) put({});
}

// Back to column 1, the new text, blanks over what is left of the old one,
// and back to column 1 again, so output that follows starts there.
void ProgressLine::put(std::string_view text) {
  std::string line = "\r";
  line += text;
  if (text.size() < width_) line.append(width_ - text.size(), ' ');
  line += '\r';
  // The width only grows, so blanks cover the longest text shown so far and erase() clears all of
  // it.
  width_ = std::max(width_, text.size());
  platform_.write_error_output(line);
}

RunRecord run_from_startup_state(platform::Platform& platform, std::span<std::byte> pool_region) {
  // The variables outlive the pool: the pool keeps the array handle's address.
  BenchmarkVariables vars{};
  // Clears what an earlier run left in the region, before the pool is built on it.
  std::fill(pool_region.begin(), pool_region.end(), std::byte{0});
  StoragePool pool(pool_region);
  platform::DiscardingPlatform sink;
  TextConsole console(sink, false);
  current_call_site = CallSite{};

  // The driver's own statements, with the sites its reports name.
  enter_call_site(call_site::driver(1));
  prepare_scratch_array(vars.scratch, pool);
  enter_call_site(call_site::driver(8));
  vars.start_time = seconds_since_midnight(platform);
  // The monotonic readings lie inside the time-of-day readings, so the precise time covers the
  // passes and not the calls to the coarser clock.
  const std::int64_t started = platform.monotonic_nanoseconds();
  run_timed_passes(console, vars, pool);
  const std::int64_t ended = platform.monotonic_nanoseconds();
  enter_call_site(call_site::driver(13));
  vars.elapsed = seconds_since_midnight(platform) - vars.start_time;

  // The digest is computed after both clocks have stopped. The warm-up flag is false here;
  // run_series sets it.
  return RunRecord{false, vars.elapsed, ended - started, final_values(vars).digest()};
}

std::vector<RunRecord> run_series(platform::Platform& platform, const MeasureOptions& options,
                                  const RunOnce& run_once) {
  const int total = options.warmup_runs + options.runs;
  std::vector<RunRecord> records;
  records.reserve(static_cast<std::size_t>(total));
  ProgressLine progress(platform, total);
  for (int done = 0; done < total; ++done) {
    // Shown before the run, so nothing is written to the terminal while the run is being timed.
    progress.show(done, options.warmup_runs);
    RunRecord record = run_once();
    record.warmup = done < options.warmup_runs;
    records.push_back(std::move(record));
  }
  progress.erase();
  return records;
}

}  // namespace ferrowick::cli
