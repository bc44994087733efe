// Start-up, the run and the end sequence.
//
// Start-up on this platform, in this order:
//   1. The system version, before anything is touched: a system too old ends
//      with everything as it was found.
//   2. Memory: the storage pool and the text area from it, still before any
//      setting is taken over, so a start-up failure leaves the terminal and
//      the signal dispositions exactly as found.
//   3. Break requests ignored, then the divide-fault handler installed: from
//      here on neither Ctrl-C nor a fault can end the run unreported.
//   4. Redirection, asked once; the answers hold for the whole run.
//   5. The keyboard in raw mode when standard input is the console, and the
//      terminal on standard output in the same state when only it is, so
//      nothing typed is echoed over the screen. This comes after step 3, so
//      no Ctrl-C can arrive while the terminal is raw and break requests are
//      still live.
//   6. The console, the key poll and the variables, all as at program start.
// The end sequence undoes only what start-up took over, in the fixed order:
// the prompt (after a reported error), the screen, the keyboard, the break
// setting, the fault handler, then the exit status.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "error/error.h"
#include "memory/storage_pool.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/report.h"

namespace ferrowick {
namespace {

constexpr int normal_status = 0;
constexpr int error_status = 255;

class ProgramRun;

struct BodyCall {
  ProgramRun* program;
  const ProgramBody* body;
  BenchmarkDevices* devices;
  BenchmarkVariables* variables;
};

void call_body(void* context) {
  auto& call = *static_cast<BodyCall*>(context);
  (*call.body)(*call.devices, *call.variables);
}

void end_by_divide_fault(void* context);

class ProgramRun {
 public:
  explicit ProgramRun(platform::Platform& platform) : platform_(platform) {}

  // Start-up, then the body. Returns the exit status; the error state says
  // whether a report was written. A start-up that cannot go on writes its
  // message without throwing: with memory short, not even an exception could
  // be had.
  int start_and_run(const ProgramBody& body) {
    const platform::OsVersion version = platform_.os_version();
    if (version.major < 2) return normal_status;  // so old that the program ends at once, silently
    if (version.major == 2 && version.minor < 10) {
      write_environment_error(platform_, error_code::system_too_old);
      return error_status;
    }
    if (const std::uint16_t failure = take_memory(); failure != 0) {
      write_startup_failure(platform_, failure);
      return normal_status;
    }
    take_over();
    return run(body);
  }

  // The end sequence, then the exit; does not return. An error raised while
  // ending is not reported again: the run's end is already decided, and what
  // is left of the sequence still runs.
  void finish(int status) {
    try {
      end();
    } catch (const RuntimeError&) {
      undo_startup();
    }
    platform_.exit_process(status);
  }

  // A processor divide fault ended the statement in progress: it is that
  // statement's error 11, as if the operation had raised it. This runs in
  // the fault's handler, on top of the frames the fault interrupted, and
  // ends the process from there: nothing returns into those frames, and
  // nothing may leave them but the exit.
  void end_after_divide_fault() noexcept {
    report(error_code::division_by_zero, current_call_site);
    finish(error_status);
  }

  // Everything of the end sequence but the exit itself.
  void end() {
    const bool prompted =
        error_code_ != 0 && exit_key_prompt(platform_, platform_, stdin_is_console_, stdout_is_console_);
    // With no prompt to hold it, a report on a screen that the restore
    // clears would be gone before anyone read it: it is written again after.
    const bool report_cleared =
        !report_.empty() && !prompted && console_ && console_->restore_clears_screen();
    undo_startup();
    if (report_cleared) platform_.write_output(report_);
  }

  // Puts back whatever start-up took over and has not been put back yet.
  void undo_startup() {
    if (console_ && !screen_restored_) {
      screen_restored_ = true;
      console_->restore_startup_screen();
    }
    if (keyboard_open_) {
      keyboard_open_ = false;
      platform_.keyboard_close();
    }
    if (break_requests_ignored_) {
      break_requests_ignored_ = false;
      platform_.restore_break_requests();
    }
    if (divide_handler_installed_) {
      divide_handler_installed_ = false;
      platform_.restore_divide_fault_handler();
    }
  }

 private:
  // The storage pool and the text area from it; the code of the start-up
  // failure, or 0.
  std::uint16_t take_memory() {
    const platform::MemoryRegion region = platform_.obtain_memory(storage_pool_cap);
    switch (region.grant) {
      case platform::MemoryGrant::Granted: break;
      case platform::MemoryGrant::Refused: return error_code::memory_arena_error;
      case platform::MemoryGrant::InvalidBlock: return error_code::far_heap_corrupt;
      case platform::MemoryGrant::NoStack: return error_code::out_of_stack_space;
    }
    pool_.emplace(region.bytes);
    const std::span<std::byte> area = pool_->take_working_buffer(text_area_bytes);
    if (area.empty()) return error_code::out_of_memory;
    // Characters may alias any object; the area holds nothing else.
    text_area_ = std::span<char>(reinterpret_cast<char*>(area.data()), area.size());
    return 0;
  }

  // The settings taken over for the run, the redirection facts, the devices.
  void take_over() {
    platform_.ignore_break_requests();
    break_requests_ignored_ = true;
    platform_.install_divide_fault_handler();
    divide_handler_installed_ = true;

    stdin_is_console_ = platform_.stdin_is_console();
    stdout_is_console_ = platform_.stdout_is_console();
    if (stdin_is_console_ || stdout_is_console_) {
      platform_.keyboard_open();
      keyboard_open_ = true;
    }
    console_.emplace(platform_, stdout_is_console_);
    keys_.emplace(platform_, stdin_is_console_);
    current_call_site = CallSite{};
  }

  int run(const ProgramBody& body) {
    BenchmarkVariables variables{};
    BenchmarkDevices devices{*console_, *keys_, platform_, *pool_};
    BodyCall call{this, &body, &devices, &variables};
    try {
      platform_.run_trapping_divide_faults(call_body, end_by_divide_fault, &call);
    } catch (const RuntimeError& error) {
      report(error.code(), error.site());
      return error_status;
    } catch (const EndOfInput&) {
      // Redirected input ran out in the key wait: the normal end.
    }
    return normal_status;
  }

  // The site is the statement that was in progress (error/error.h), a
  // constant of the program: the report names it the same every run.
  void report(std::uint16_t code, CallSite site) {
    error_code_ = code;
    report_ = write_error_report(platform_, code, site, text_area_);
  }

  platform::Platform& platform_;
  std::optional<StoragePool> pool_;
  std::span<char> text_area_;
  std::optional<TextConsole> console_;
  std::optional<KeyPoll> keys_;
  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  bool break_requests_ignored_ = false;
  bool divide_handler_installed_ = false;
  bool keyboard_open_ = false;
  bool screen_restored_ = false;
  std::uint16_t error_code_ = 0;  // the error reported, 0 for none
  std::string_view report_;       // its report, in the text area
};

void end_by_divide_fault(void* context) {
  static_cast<BodyCall*>(context)->program->end_after_divide_fault();
}

}  // namespace

int program_entry(platform::Platform& platform, const ProgramBody& body) {
  ProgramRun program(platform);
  int status = normal_status;
  try {
    status = program.start_and_run(body);
    program.finish(status);
  } catch (...) {
    // Not one of the program's ends: still give the terminal and the
    // settings back before the failure goes on.
    program.undo_startup();
    throw;
  }
  return status;  // not reached: finish ends the process
}

}  // namespace ferrowick
