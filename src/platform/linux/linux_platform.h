// The platform on Linux: a terminal on standard input and output, POSIX
// signals, the real-time clock and anonymous memory.
//
// The terminal is put back on every way the program can end: the normal end
// (screen_close, keyboard_close, exit_process), an uncaught exception, a
// terminating signal (restored once, then the process ends by that signal)
// and a crash (one precomputed write and tcsetattr from the handler, then
// the default action). A stop (SIGTSTP) gives the terminal back while
// stopped; on SIGCONT raw mode, the alternate screen and the drawing come
// back. The handlers are in signal_handling.cpp; the key reading in
// keyboard.cpp.
//
// A keyboard that has gone away (end of file, EIO, hangup) is the end of
// input: key_waiting() is true from then on, take_key() gives the
// Ctrl-Break key {0, 0} (any key ends a wait), wait_key() gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/linux/child_processes.h"
#include "platform/linux/terminal_screen.h"
#include "platform/platform.h"

namespace ferrowick::platform {

// The processor's name in the text of /proc/cpuinfo: the first field that
// names it ("model name", "Model", "uarch", "cpu model", "cpu"), empty when
// there is none.
std::string cpu_model_from_cpuinfo(std::string_view cpuinfo);

// The version start-up compares, from the kernel's release ("6.1.0-18-amd64"):
// on the old scale 2.10 is the oldest usable system and every Linux kernel is
// newer, so the kernel's major version is moved up by 10 (6.1 is 16.1), which
// still tells kernels apart. 10.0 when the release does not start with a
// version; a minor that does not read is 0.
OsVersion os_version_from_release(std::string_view release);

// The time of day from the local time's fields and the nanoseconds of the
// current second (0 to 999,999,999): whole hundredths of the current second,
// and a leap second (60) held at 59, so that every reading lies before
// midnight.
TimeOfDay time_of_day(int hours, int minutes, int seconds, long nanoseconds);

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform();
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  OsVersion os_version() override;
  bool stdin_is_console() override { return stdin_is_console_; }
  bool stdout_is_console() override { return stdout_is_console_; }
  MemoryRegion obtain_memory(std::size_t max_bytes) override;

  void ignore_break_requests() override;
  void restore_break_requests() override;
  void install_divide_fault_handler() override;
  void restore_divide_fault_handler() override;
  void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*), void* context) override;

  void write_output(std::string_view bytes) override;
  void queue_output(std::string_view bytes) override;
  void flush_output() override;

  // What the terminal can do comes from the terminal database, asked once.
  bool screen_can_show_colour() override;
  void screen_attach(const ScreenModel& model) override;
  void screen_open(const ScreenModel& model) override;
  void screen_put(int row, int column, Cell cell) override;
  void screen_scroll() override;
  void screen_set_cursor(int row, int column) override;
  void screen_close() override;

  void keyboard_open() override;
  bool key_waiting() override;
  KeyPress take_key() override;
  void discard_keys() override;
  std::optional<KeyPress> wait_key() override;
  void keyboard_close() override;
  // Whether the keyboard has ended (end of file, error, hangup).
  [[nodiscard]] bool keyboard_gone() const { return keyboard_gone_; }

  std::optional<std::uint8_t> read_input_byte() override;

  TimeOfDay local_time() override;
  [[noreturn]] void exit_process(int status) override;

  std::int64_t monotonic_nanoseconds() override;
  SystemFacts system_facts() override;
  std::string utc_time() override;
  std::vector<int> allowed_cpus() override;
  CpuTopology cpu_topology() override;
  bool stdin_is_pipe() override;
  bool stderr_is_terminal() override;
  void write_error_output(std::string_view bytes) override;

  // In child_processes.cpp.
  std::string own_executable() override;
  ChildStart start_child(const ChildSpec& spec) override;
  bool send_to_child(int child, std::string_view bytes) override;
  void close_child_input(int child) override;
  std::optional<int> wait_child() override;
  bool wait_child_output(int child, std::size_t bytes) override;
  std::string child_output(int child) override;
  std::string child_error_output(int child) override;
  ChildEnd child_end(int child) override;
  void interrupt_children() override;
  void terminate_children() override;
  void end_children() override;
  void hang_up_children() override;
  // In batch_signals.cpp and batch_output.cpp.
  WriteResult write_stream(StandardStream stream, std::string_view bytes) override;
  [[noreturn]] void end_by_broken_pipe() override;
  void catch_stop_requests() override;
  StopRequest stop_request() override;
  void note_progress_width(std::size_t columns) override;
  void erase_progress_line() override;
  const ClearingSequences& clearing_sequences() override;
  int terminal_columns(StandardStream stream) override;
  bool locale_is_utf8() override;
  std::optional<std::string> check_output_file(const std::string& path) override;
  using BatchStreams::write_file_whole;
  std::optional<std::string> write_file_whole(const std::string& path, const FileContent& content) override;
  std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes,
                                       std::string& bytes) override;
  bool same_output_file(const std::string& first, const std::string& second) override;
  int stop_count() override;

 private:
  // Redraws after a resize or a continue that signal handlers noted.
  void service_signals();
  // Feeds the decoder from the keyboard until it has a key, waiting up to
  // wait_ms for the first byte.
  void read_keyboard(int wait_ms);
  void restore_terminal();

  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  bool stdout_was_closed_ = false;  // by the parent: the measuring mode reports its writes as failed
  TerminalScreen screen_{1};
  KeyDecoder decoder_;
  bool keyboard_gone_ = false;
  bool input_ended_ = false;
  ChildProcesses children_;
  std::optional<CpuTopology> topology_;
};

}  // namespace ferrowick::platform
