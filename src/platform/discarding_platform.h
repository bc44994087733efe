// A platform with nothing behind it: standard output is redirected to a sink
// that drops every byte, and there is no screen, keyboard, input or clock.
// A console on it formats and writes everything as usual, so its cost stays
// in a measurement while no terminal's speed enters it.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace ferrowick::platform {

class DiscardingPlatform final : public Platform {
 public:
  OsVersion os_version() override { return {10, 0}; }
  bool stdin_is_console() override { return false; }
  bool stdout_is_console() override { return false; }
  MemoryRegion obtain_memory(std::size_t) override { return {}; }
  void ignore_break_requests() override {}
  void restore_break_requests() override {}
  void install_divide_fault_handler() override {}
  void restore_divide_fault_handler() override {}
  void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*), void* context) override;
  // Counts the bytes and drops them. Out of line, so the writer cannot see
  // through the call and drop the formatting that led to it.
  void write_output(std::string_view bytes) override;
  void queue_output(std::string_view bytes) override { write_output(bytes); }
  void flush_output() override {}
  bool screen_can_show_colour() override { return false; }
  void screen_attach(const ScreenModel&) override {}
  void screen_open(const ScreenModel&) override {}
  void screen_put(int, int, Cell) override {}
  void screen_scroll() override {}
  void screen_set_cursor(int, int) override {}
  void screen_close() override {}
  void keyboard_open() override {}
  bool key_waiting() override { return false; }
  KeyPress take_key() override { return {}; }
  void discard_keys() override {}
  std::optional<KeyPress> wait_key() override { return std::nullopt; }
  void keyboard_close() override {}
  std::optional<std::uint8_t> read_input_byte() override { return std::nullopt; }
  TimeOfDay local_time() override { return {}; }
  // Ends the process at once: nothing here was taken over.
  [[noreturn]] void exit_process(int status) override;
  std::int64_t monotonic_nanoseconds() override { return 0; }
  SystemFacts system_facts() override { return {}; }
  std::string utc_time() override { return {}; }
  bool stderr_is_terminal() override { return false; }
  void write_error_output(std::string_view) override {}
  std::vector<int> allowed_cpus() override { return {}; }
  CpuTopology cpu_topology() override { return {}; }
  bool stdin_is_pipe() override { return false; }
  std::string own_executable() override { return {}; }
  ChildStart start_child(const ChildSpec&) override { return {std::nullopt, "no child processes here"}; }
  bool send_to_child(int, std::string_view) override { return false; }
  void close_child_input(int) override {}
  std::optional<int> wait_child() override { return std::nullopt; }
  bool wait_child_output(int, std::size_t) override { return false; }
  std::string child_output(int) override { return {}; }
  std::string child_error_output(int) override { return {}; }
  ChildEnd child_end(int) override { return {}; }
  void interrupt_children() override {}
  void terminate_children() override {}
  void end_children() override {}
  void hang_up_children() override {}
  WriteResult write_stream(StandardStream, std::string_view) override { return {}; }
  [[noreturn]] void end_by_broken_pipe() override;
  void catch_stop_requests() override {}
  StopRequest stop_request() override { return StopRequest::None; }
  void note_progress_width(std::size_t) override {}
  void erase_progress_line() override {}
  int terminal_columns(StandardStream) override { return 0; }
  bool locale_is_utf8() override { return false; }
  std::optional<std::string> check_output_file(const std::string&) override { return std::nullopt; }
  std::optional<std::string> write_file_whole(const std::string&, std::string_view) override {
    return std::nullopt;
  }
  bool same_output_file(const std::string&, const std::string&) override { return false; }
  int stop_count() override { return 0; }

  // Bytes written to standard output so far.
  [[nodiscard]] std::size_t discarded_bytes() const noexcept { return discarded_; }

 private:
  std::size_t discarded_ = 0;
};

}  // namespace ferrowick::platform
