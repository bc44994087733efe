// A scripted platform for tests: records everything drawn and written (as
// the fake console does), plays back keys, input bytes and times, and can
// pretend to be an old system or to have no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/fake_console.h"

namespace ferrowick::platform {

// Thrown by FakePlatform::exit_process: tests catch it to read the status.
struct FakeExit {
  int status = 0;
};

// What one child the fake starts does: it fails to start (`start_error`),
// or writes the given output and ends as given.
struct FakeChild {
  std::string output;
  std::string error_output;
  ChildEnd end;
  std::string start_error;
  // A signal asking to stop cuts the first wait for it short.
  StopRequest signal_while_waited = StopRequest::None;
};
// The status a shell reports for a process that SIGPIPE ended; the fake's
// end_by_broken_pipe throws it as a FakeExit.
inline constexpr int broken_pipe_status = 141;

class FakePlatform final : public FakeConsoleOf<Platform> {
 public:
  // ---- script --------------------------------------------------------------
  OsVersion version{10, 0};
  bool stdin_console = true;
  bool stdout_console = true;
  MemoryGrant memory_grant = MemoryGrant::Granted;
  std::size_t memory_available = 640 * 1024;  // bytes the fake grants at most
  std::deque<KeyPress> keys;                  // the keyboard buffer
  std::deque<std::uint8_t> input;             // redirected standard input
  std::deque<TimeOfDay> times;                // local_time readings; last one repeats
  std::deque<std::int64_t> monotonic_times;   // monotonic readings in ns; last one repeats
  SystemFacts facts = default_facts();
  std::string utc_now = "2026-12-25T10:00:00Z";
  std::vector<int> allowed{0, 1, 2, 3};  // the affinity mask
  CpuTopology topology;                  // none: the tree is missing
  bool stdin_pipe = false;
  bool stderr_terminal = false;
  std::deque<FakeChild> child_script;  // the children to start, in order; none left: a failed start
  int stderr_width = 0;                // terminal_columns
  ClearingSequences clearing;          // clearing_sequences
  int stdout_width = 0;
  bool utf8_locale = false;
  // What writes through write_stream come to; a failed or broken write
  // records nothing.
  WriteResult output_write;
  WriteResult error_write;
  StopRequest stop = StopRequest::None;  // a test sets it to ask for a stop
  // Paths check_output_file refuses, with the reason; files written whole.
  std::map<std::string, std::string> refused_paths;
  std::map<std::string, std::string> files;

  // ---- record --------------------------------------------------------------
  std::string error_output;  // every byte of write_error_output, in order
  bool keyboard_is_open = false;
  bool break_ignored = false;
  bool divide_handler_installed = false;
  std::optional<int> exit_status;
  std::vector<ChildSpec> started_children;  // as start_child was asked, in order
  int child_interrupts = 0;                 // interrupt_children calls
  int child_terminations = 0;               // terminate_children calls
  int child_hang_ups = 0;                   // hang_up_children calls
  int stops = 0;                            // what stop_count gives

  // A quiet machine with every fact known, nothing to warn of.
  static SystemFacts default_facts();
  bool stop_requests_caught = false;
  int failed_writes = 0;           // write_stream calls that output_write or error_write failed
  std::size_t progress_width = 0;  // as last noted
  std::size_t largest_write = 0;   // the longest piece written to standard output or a file

  // ---- the other roles ----------------------------------------------------
  OsVersion os_version() override;
  bool stdin_is_console() override;
  bool stdout_is_console() override;
  MemoryRegion obtain_memory(std::size_t max_bytes) override;
  void ignore_break_requests() override;
  void restore_break_requests() override;
  void install_divide_fault_handler() override;
  void restore_divide_fault_handler() override;
  void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*), void* context) override;
  void keyboard_open() override;
  bool key_waiting() override;
  KeyPress take_key() override;
  void discard_keys() override;
  std::optional<KeyPress> wait_key() override;
  void keyboard_close() override;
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
  // Reads `files`; a path that is not there does not exist.
  std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes,
                                       std::string& bytes) override;
  // The same text, "./" prefixes aside.
  bool same_output_file(const std::string& first, const std::string& second) override;
  int stop_count() override;

 private:
  std::vector<std::byte> memory_;
  std::vector<FakeChild> children_;  // started, by number
  std::size_t children_returned_ = 0;
};

}  // namespace ferrowick::platform
