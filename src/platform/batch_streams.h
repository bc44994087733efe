// The measuring mode as a batch tool: standard error and output written with
// their outcome, the stop signals, the progress line and the files a report
// is exported to. The terminal is never taken over: these replace the
// classic run's break setting and keyboard.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferrowick::platform {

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

// Control sequences of a terminal; each empty where it has none.
struct ClearingSequences {
  std::string line_end;    // from the cursor to the end of its line
  std::string screen_end;  // from the cursor to the end of the screen

  // The progress line's erase, from column 1: a blank, the screen cleared
  // from there, and the line cleared from column 1.
  std::string erase() const {
    std::string bytes = " ";
    bytes += screen_end;
    bytes += '\r';
    bytes += line_end;
    return bytes;
  }
};

class BatchStreams {
 public:
  virtual bool stderr_is_terminal() = 0;
  // Whether standard input is a pipe (a worker's line to the parent).
  virtual bool stdin_is_pipe() = 0;
  // Bytes exactly as given on standard error; errors ignored.
  virtual void write_error_output(std::string_view bytes) = 0;
  // A write that reports what became of it.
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
  // What clears standard error's terminal from the cursor on, as the
  // terminal database gives it.
  virtual const ClearingSequences& clearing_sequences() = 0;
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
  // directly. `content` is called once with the function that writes the
  // file's next bytes, and writes them all, in order, in as many pieces as it
  // likes. Why it failed, or nothing.
  using WriteBytes = std::function<void(std::string_view)>;
  using FileContent = std::function<void(const WriteBytes& write)>;
  virtual std::optional<std::string> write_file_whole(const std::string& path,
                                                      const FileContent& content) = 0;
  // The same for bytes at hand.
  std::optional<std::string> write_file_whole(const std::string& path, std::string_view bytes) {
    return write_file_whole(path, [bytes](const WriteBytes& write) { write(bytes); });
  }
  // Whether two output paths name the same file: the same file found at both
  // (after symbolic links), or the same new name in the same folder.
  virtual bool same_output_file(const std::string& first, const std::string& second) = 0;
  // How many times this process was stopped and continued (Ctrl-Z and `fg`,
  // SIGSTOP and SIGCONT) so far: a run during which it changed was stopped.
  virtual int stop_count() = 0;
  // Reads a regular file or a pipe (FIFO) whole, if it holds at most
  // max_bytes; anything else (a device, a folder, a socket) or a larger file
  // is refused without reading on. Why not, or nothing (then `bytes` holds it).
  virtual std::optional<std::string> read_file(const std::string& path, std::size_t max_bytes,
                                               std::string& bytes) = 0;

 protected:
  BatchStreams() = default;
  BatchStreams(const BatchStreams&) = default;
  BatchStreams& operator=(const BatchStreams&) = default;
  ~BatchStreams() = default;
};

}  // namespace ferrowick::platform
