#include "measure/measuring.h"

#include <algorithm>
#include <charconv>

#include "bench/call_sites.h"
#include "bench/driver.h"
#include "clock/clock.h"
#include "console/text_console.h"
#include "memory/storage_pool.h"
#include "platform/discarding_console.h"
#include "stats/statistics.h"

namespace ferrowick::cli {
namespace {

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

ProgressLine::ProgressLine(platform::Platform& platform, int total, std::string_view unit)
    : platform_(platform), shown_(platform.stderr_is_terminal()), total_(total), unit_(unit) {
  if (!shown_) return;
  start_ = platform_.monotonic_nanoseconds();
  const platform::ClearingSequences& clearing = platform_.clearing_sequences();
  if (!clearing.line_end.empty() && !clearing.screen_end.empty()) clearing_ = clearing;
}

ProgressLine::~ProgressLine() { erase(); }

void ProgressLine::show(int done, int warmups) {
  if (!shown_) return;
  const double elapsed = static_cast<double>(platform_.monotonic_nanoseconds() - start_) / 1e9;
  std::string text = "ferrowick: ";
  text += done < warmups ? "warm-up " + std::to_string(done + 1) + " of " + std::to_string(warmups)
                         : std::string(unit_) + " " + std::to_string(done - warmups + 1) + " of " +
                               std::to_string(total_ - warmups);
  text += ", " + fixed_decimals(elapsed, 1) + " s elapsed";
  if (done > 0) text += ", about " + fixed_decimals(elapsed / done * (total_ - done), 1) + " s left";
  // One column short of the narrowest width the window has had: a line that
  // fills it would wrap on some terminals, and one the window shrinks under
  // while it is being written would wrap and leave its first row behind.
  const int columns = platform_.terminal_columns(platform::StandardStream::Error);
  if (columns > 1) narrowest_ = std::min(narrowest_, static_cast<std::size_t>(columns));
  if (narrowest_ > 1) text.resize(std::min(text.size(), narrowest_ - 1));
  put(text);
}

void ProgressLine::erase() {
  if (shown_ && width_ > 0) put({});
}

// Back to column 1, the new text, the rest of the screen from there on
// cleared, and back to column 1 again, so output that follows starts there.
// A terminal that re-wraps its lines when the window narrows (tmux does)
// splits the old line over the rows below, the cursor staying on its first
// while that is on the screen; nothing the program keeps is below the line. The clear comes after the
// text: from the top left corner it clears the whole screen, which tmux keeps
// in its history, line by line. Without a way to clear, blanks over what is
// left of the old line, stopping short of the window's width now: blanks to
// an old, wider width would wrap onto a row of their own.
void ProgressLine::put(std::string_view text) {
  std::string line = "\r";
  if (clearing_ && text.empty()) {
    line += clearing_->erase();
  } else if (clearing_) {
    line += std::string(text) + clearing_->screen_end + '\r';
  } else {
    std::size_t blanks_to = width_;
    const int columns = platform_.terminal_columns(platform::StandardStream::Error);
    if (columns > 1) blanks_to = std::min(blanks_to, static_cast<std::size_t>(columns - 1));
    line += text;
    if (text.size() < blanks_to) line.append(blanks_to - text.size(), ' ');
    line += '\r';
  }
  width_ = text.size();
  platform_.note_progress_width(width_);
  // A terminal that went away (EIO) gets no more lines; the runs go on.
  if (platform_.write_stream(platform::StandardStream::Error, line).outcome !=
      platform::WriteResult::Outcome::Written) {
    shown_ = false;
    platform_.note_progress_width(0);
  }
}

RunRecord run_from_startup_state(platform::Platform& platform, std::span<std::byte> pool_region) {
  // The variables outlive the pool: the pool keeps the array handle's address.
  // The region is not cleared: the pool zeroes every block and buffer as it
  // hands it out, so nothing the region held before is ever seen, and its
  // pages are touched only where blocks go, as in the classic run.
  BenchmarkVariables vars{};
  StoragePool pool(pool_region);
  platform::DiscardingConsole sink;
  TextConsole console(sink, false);
  current_call_site = CallSite{};

  // The driver's set-up slot, then its timed section itself.
  enter_call_site(call_site::driver(1));
  prepare_scratch_array(vars.scratch, pool);
  const TimedInterval interval = run_timed_section(console, vars, pool, platform);
  return RunRecord{false, vars.elapsed,    interval.ended - interval.started, final_values(vars).digest(),
                   1,     interval.started};
}

Series run_series(platform::Platform& platform, const MeasureOptions& options, const RunOnce& run_once) {
  const int total = options.warmup_runs + options.runs;
  Series series;
  series.records.reserve(static_cast<std::size_t>(total));
  series.started = platform.monotonic_nanoseconds();
  ProgressLine progress(platform, total);
  for (int done = 0; done < total; ++done) {
    const bool warmup = done < options.warmup_runs;
    progress.show(done, options.warmup_runs);
    try {
      const int stops = platform.stop_count();
      RunRecord record = run_once();
      record.warmup = warmup;
      record.stopped = platform.stop_count() != stops;
      series.records.push_back(std::move(record));
    } catch (const RuntimeError& error) {
      const int number = warmup ? done + 1 : done - options.warmup_runs + 1;
      series.failure =
          RunFailure{(warmup ? "warm-up " : "run ") + std::to_string(number), error.code(), error.site()};
      break;
    }
    series.stopped = platform.stop_request();
    if (series.stopped != platform::StopRequest::None) break;
  }
  progress.erase();
  return series;
}

}  // namespace ferrowick::cli
