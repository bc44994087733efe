// The only door to the operating system. Everything above this layer is
// testable without a terminal: tests hand it the scripted fake instead.
//
// All calls come from the program's one thread. Output errors are ignored
// everywhere but in write_stream: a closed or full standard output never
// fails the classic run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpu_topology.h"

namespace ferrowick::platform {

struct OsVersion {
  int major = 0;
  int minor = 0;
};

struct TimeOfDay {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99, whole hundredths of the current second
};

// One key from the keyboard: its character code and PC scan code.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t sc = 0;
  friend constexpr bool operator==(KeyPress, KeyPress) = default;
};

// One character cell: a code page 437 character code and a colour number 0-15.
// The background is always colour 0 (black).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t colour = 0;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The console's model of the 80 x 25 screen. The terminal reads it to redraw
// itself after a resize or after the program was stopped and continued.
class ScreenModel {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  [[nodiscard]] virtual Cell cell(int row, int column) const = 0;  // 1-based
  // Where the next character goes; column may be 81 (pending wrap).
  [[nodiscard]] virtual int cursor_row() const = 0;
  [[nodiscard]] virtual int cursor_column() const = 0;
  [[nodiscard]] virtual std::uint8_t foreground() const = 0;

 protected:
  ScreenModel() = default;
  ScreenModel(const ScreenModel&) = default;
  ScreenModel& operator=(const ScreenModel&) = default;
  ~ScreenModel() = default;
};

enum class MemoryGrant {
  Granted,       // the region is usable
  Refused,       // the system refuses the memory ("DOS memory-arena error")
  InvalidBlock,  // the system reports an invalid block ("Far heap corrupt")
  NoStack,       // no room for the stack area ("Out of stack space")
};

// What a measurement report names about the machine it ran on. Each fact is
// empty where the system does not give it, never guessed.
struct SystemFacts {
  std::optional<std::string> cpu_model;
  std::optional<int> logical_cores;     // processors online
  std::optional<int> physical_cores;    // distinct cores among them
  std::optional<bool> smt;              // simultaneous multithreading active
  std::optional<std::string> governor;  // the frequency governor of the first CPU this process may use
  std::optional<bool> boost;            // turbo or boost frequencies allowed
  std::optional<std::int64_t> frequency_min_khz;  // of that CPU, as its governor may set it
  std::optional<std::int64_t> frequency_max_khz;
  std::optional<std::int64_t> frequency_current_khz;
  std::optional<double> load_average;       // over the last minute, when asked
  std::optional<std::string> allowed_cpus;  // the CPUs this process may run on, "0-3,6"
  std::optional<int> allowed_cpu_count;
  std::optional<int> address_randomisation;  // the kernel's setting: 0 off, 1 partial, 2 full
  std::optional<std::string> kernel_release;
  std::optional<std::string> c_library;   // "glibc 2.36"
  std::optional<std::string> under_tool;  // "valgrind", "a tracer (process 812)"
};

// A program to start as a child process: by path (no search, no shell).
struct ChildSpec {
  std::string program;                 // the path run; own_executable() for this program
  std::vector<std::string> arguments;  // after the program's name
  std::optional<int> cpu;              // pinned to this CPU from before its first instruction
  // SIGINT, SIGTERM and SIGHUP blocked from the start, so that a stop asked
  // for while it starts waits until the program takes it (this program
  // unblocks them in catch_stop_requests); else no signal is blocked.
  bool hold_stop_signals = false;
};

// How a child process ended.
struct ChildEnd {
  enum class Kind {
    Exited,     // `code` is its exit status
    Signalled,  // a signal ended it: `code` is the signal's number
  };
  Kind kind = Kind::Exited;
  int code = 0;
  std::string description;    // "exited with status 3", "killed by signal 9 (Killed)"
  long max_resident_kib = 0;  // its peak resident memory; 0 when unknown
  [[nodiscard]] bool success() const { return kind == Kind::Exited && code == 0; }
};

// What start_child gives: the child's number (from 0, in the order started),
// or why it could not start (a refused CPU, no such program); never both.
struct ChildStart {
  std::optional<int> child;
  std::string error;
};

enum class StandardStream { Output, Error };

struct WriteResult {
  enum class Outcome { Written, BrokenPipe, Failed };
  Outcome outcome = Outcome::Written;
  std::string reason;  // for Failed: the system's words ("No space left on device")
};

// Why a measurement series should stop, from the signal that asked.
enum class StopRequest {
  None,
  Interrupt,  // SIGINT (Ctrl-C)
  Terminate,  // SIGTERM
  HangUp,     // SIGHUP: the terminal went away
};

// The exit status after a stop on request, as a shell reports a process
// ended by that signal: 128 plus its number.
constexpr int status_after(StopRequest request) {
  switch (request) {
    case StopRequest::Interrupt: return 130;
    case StopRequest::Terminate: return 143;
    case StopRequest::HangUp: return 129;
    case StopRequest::None: break;
  }
  return 0;
}

struct MemoryRegion {
  MemoryGrant grant = MemoryGrant::Refused;
  std::span<std::byte> bytes;  // zero-filled, 16-byte aligned, valid until exit
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- start-up facts, asked once --------------------------------------
  virtual OsVersion os_version() = 0;
  virtual bool stdin_is_console() = 0;
  virtual bool stdout_is_console() = 0;
  // The largest region the system grants, at most max_bytes.
  virtual MemoryRegion obtain_memory(std::size_t max_bytes) = 0;

  // ---- break requests and the divide fault -----------------------------
  // From ignore_break_requests on, Ctrl-C neither stops nor interrupts the
  // program; restore_break_requests puts the setting found at start back.
  virtual void ignore_break_requests() = 0;
  virtual void restore_break_requests() = 0;
  // Saves the system's divide-fault handler and installs the program's own;
  // restore puts the saved one back.
  virtual void install_divide_fault_handler() = 0;
  virtual void restore_divide_fault_handler() = 0;
  // Runs body(context); exceptions pass through. A processor divide fault
  // (SIGFPE) inside it calls end_by_fault(context) in place, on top of the
  // frames it interrupted: they are neither resumed nor unwound, so
  // end_by_fault must end the process (exit_process) and never return.
  virtual void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*),
                                          void* context) = 0;

  // ---- plain output on standard output ---------------------------------
  // Bytes exactly as given: error reports, the exit prompt. Written at once,
  // after everything drawn or queued before them. While the screen is in use
  // they are shown on it from its cursor and become part of what a redraw
  // (after a resize, or a stop and continue) brings back.
  virtual void write_output(std::string_view bytes) = 0;
  // The same bytes, held back until flush_output, the next write_output, a
  // key wait or the end: redirected console output, so that each line
  // reaches standard output in one write.
  virtual void queue_output(std::string_view bytes) = 0;
  // Writes everything queued or drawn so far.
  virtual void flush_output() = 0;

  // ---- the screen (only when standard output is the console) -----------
  // Whether the terminal can show display mode 9 (16 colours).
  virtual bool screen_can_show_colour() = 0;
  // Uses the screen in the start-up text mode, as the system left it:
  // nothing is cleared or moved until cells are drawn. Later calls, and calls
  // once the screen is open, are ignored. The model is kept for redraws.
  virtual void screen_attach(const ScreenModel& model) = 0;
  // The change to display mode 9: alternate screen, hidden cursor, autowrap
  // off, rows 1-24 scroll and row 25 stays, all cells cleared to black (an
  // attached screen is cleared and taken over the same way). Later calls are
  // ignored. The model is kept for redraws.
  virtual void screen_open(const ScreenModel& model) = 0;
  virtual void screen_put(int row, int column, Cell cell) = 0;
  // Rows 2-24 move up one row, row 24 becomes blank, row 25 stays.
  virtual void screen_scroll() = 0;
  // Puts the terminal's cursor (hidden) where plain output should continue.
  virtual void screen_set_cursor(int row, int column) = 0;
  // Gives the screen back; nothing if never attached or opened. After
  // screen_open it is the start-up text mode again: cleared, the cursor at
  // the top left. After screen_attach alone the contents stay; the colours
  // and the cursor are put back as found.
  virtual void screen_close() = 0;

  // ---- the keyboard (only when standard input is the console) ----------
  // Raw mode for the whole run: no echo, no line editing, Ctrl-C is a key.
  // Typeahead is kept. With only standard output the console, the same
  // state on it, so that nothing typed is echoed over the screen.
  virtual void keyboard_open() = 0;
  // Whether a key is waiting; neither waits nor removes it.
  virtual bool key_waiting() = 0;
  // Removes and returns the waiting key; only after key_waiting() was true.
  virtual KeyPress take_key() = 0;
  virtual void discard_keys() = 0;
  // Waits for one key; nothing when the keyboard has gone away.
  virtual std::optional<KeyPress> wait_key() = 0;
  // Puts the terminal settings found at start back exactly.
  virtual void keyboard_close() = 0;

  // ---- redirected standard input ---------------------------------------
  // One byte, or nothing at the end of the input.
  virtual std::optional<std::uint8_t> read_input_byte() = 0;

  // ---- time and exit ---------------------------------------------------
  virtual TimeOfDay local_time() = 0;
  // Ends the process with the 8-bit status. The fake throws instead.
  [[noreturn]] virtual void exit_process(int status) = 0;

  // ---- the measuring mode (never used by the classic run) --------------
  // Nanoseconds from an arbitrary origin on a clock that never steps back.
  virtual std::int64_t monotonic_nanoseconds() = 0;
  // Asked when a series starts and when it ends, not at start-up.
  virtual SystemFacts system_facts() = 0;
  // The time now in UTC, ISO 8601 to the second: "2026-12-25T10:00:00Z".
  virtual std::string utc_time() = 0;
  virtual bool stderr_is_terminal() = 0;
  // Bytes exactly as given on standard error; errors ignored.
  virtual void write_error_output(std::string_view bytes) = 0;

  // ---- workers on several CPUs (--jobs) ----------------------------------
  // The CPUs this process may run on (its affinity mask), ascending; empty
  // when the system does not say.
  virtual std::vector<int> allowed_cpus() = 0;
  // The machine's threads and cores, read once and kept.
  virtual CpuTopology cpu_topology() = 0;
  // Whether standard input is a pipe (a worker's line to the parent).
  virtual bool stdin_is_pipe() = 0;

  // ---- child processes (the measuring mode only) -----------------------
  // Each child has pipes for its standard input, output and error, is the
  // leader of a process group of its own and is killed when this process
  // ends, so none outlives it. Its output is read while any child is waited
  // for, so no child blocks on a full pipe.
  // The path of this program's own executable.
  virtual std::string own_executable() = 0;
  // Starts the program; returns once it runs the program (or could not).
  virtual ChildStart start_child(const ChildSpec& spec) = 0;
  // Writes to a child's standard input; false when it has gone.
  virtual bool send_to_child(int child, std::string_view bytes) = 0;
  virtual void close_child_input(int child) = 0;
  // Waits until a running child has ended and returns its number; nothing
  // when none is running or a signal came first (the caller looks at what
  // the signal asked). Each child is returned once.
  virtual std::optional<int> wait_child() = 0;
  // Waits until the child has written at least `bytes` on its standard
  // output; false when its output ended first or a stop was requested.
  virtual bool wait_child_output(int child, std::size_t bytes) = 0;
  // What the child wrote on its standard output and error so far, and how
  // it ended (after wait_child returned it).
  virtual std::string child_output(int child) = 0;
  virtual std::string child_error_output(int child) = 0;
  virtual ChildEnd child_end(int child) = 0;
  // Asks every running child's process group to stop: SIGINT, as after
  // Ctrl-C, or SIGTERM.
  virtual void interrupt_children() = 0;
  virtual void terminate_children() = 0;
  // Kills every running child's process group and reaps the children.
  virtual void end_children() = 0;
  // Asks every running child's process group to stop as after a hang-up
  // (SIGHUP). A stopped child is continued first, by this and by
  // interrupt_children and terminate_children alike.
  virtual void hang_up_children() = 0;
  // ---- the measuring mode as a batch tool ------------------------------
  // The terminal is never taken over: these replace the classic run's break
  // setting and keyboard. A write that reports what became of it.
  virtual WriteResult write_stream(StandardStream stream, std::string_view bytes) = 0;
  // Ends the process as a program killed by SIGPIPE ends: a reader went away.
  [[noreturn]] virtual void end_by_broken_pipe() = 0;
  // From here on SIGINT, SIGTERM and SIGHUP ask the series to stop after the
  // run in progress (each where the parent has not ignored it); a second one
  // ends the process at once by that signal, after erasing the progress line.
  // A SIGHUP is never that second one: a closing terminal sends it twice (the
  // shell's and the kernel's), and both are the one request.
  virtual void catch_stop_requests() = 0;
  virtual StopRequest stop_request() = 0;
  // The width of the progress line now on standard error, for the erase on
  // an immediate end; 0 when none is shown.
  virtual void note_progress_width(std::size_t columns) = 0;
  // Erases that line now, as the immediate end does: for an end in place
  // (a divide fault) that no destructor sees.
  virtual void erase_progress_line() = 0;
  // Columns of the terminal on that stream; 0 when it is none or does not say.
  virtual int terminal_columns(StandardStream stream) = 0;
  // Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as
  // UTF-8. The program's own locale stays "C".
  virtual bool locale_is_utf8() = 0;
  // Why a report could not be written to path (a folder, a file the user
  // may not write, no such folder, a block device or a socket), or nothing
  // when it can. Creates and changes nothing.
  virtual std::optional<std::string> check_output_file(const std::string& path) = 0;
  // Writes a report file as the shell's `>` would reach it, following
  // symbolic links: a regular file or a new name whole or not at all (a
  // temporary file beside it, then a rename; no temporary file is left by any
  // end short of SIGKILL), a character device or a FIFO written through
  // directly. Why it failed, or nothing.
  virtual std::optional<std::string> write_file_whole(const std::string& path, std::string_view bytes) = 0;
  // Whether two output paths name the same file: the same file found at both
  // (after symbolic links), or the same new name in the same folder.
  virtual bool same_output_file(const std::string& first, const std::string& second) = 0;
  // How many times this process was stopped and continued (Ctrl-Z and `fg`,
  // SIGSTOP and SIGCONT) so far: a run during which it changed was stopped.
  virtual int stop_count() = 0;

 protected:
  Platform() = default;
  Platform(const Platform&) = default;
  Platform& operator=(const Platform&) = default;
};

}  // namespace ferrowick::platform
