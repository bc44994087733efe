// Child processes (the measuring mode only): this program or another started
// by path, fed, waited for and read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::platform {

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

// Each child has pipes for its standard input, output and error, is the
// leader of a process group of its own and is killed when this process
// ends, so none outlives it. Its output is read while any child is waited
// for, so no child blocks on a full pipe.
class Children {
 public:
  // The path of this program's own executable.
  virtual std::string own_executable() = 0;
  // Starts the program; returns once it runs the program (or could not).
  virtual ChildStart start_child(const ChildSpec& spec) = 0;
  // Writes to a child's standard input; false when it has gone.
  virtual bool send_to_child(int child, std::string_view bytes) = 0;
  virtual void close_child_input(int child) = 0;
  // Waits until a running child has ended and returns its number; nothing
  // when none is running, a signal came first or a second passed with no
  // output from any child (the caller looks at what the signal asked, or at
  // the clock). Each child is returned once.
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

 protected:
  Children() = default;
  Children(const Children&) = default;
  Children& operator=(const Children&) = default;
  ~Children() = default;
};

}  // namespace ferrowick::platform
