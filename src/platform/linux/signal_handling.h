// The signal handlers of the Linux platform and the state they share with it.
//
// One terminal session per process. Handlers read only the session's atomics
// and its two termios records, which are written before the flags that
// publish them; everything else here runs in the program's own context.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <exception>

namespace ferrowick::platform::signals {

struct Session {
  std::atomic<int> screen_active{0};            // alternate screen and the rest in effect
  std::atomic<const char*> screen_restore{""};  // what gives the screen back now
  std::atomic<int> raw_active{0};               // raw keyboard mode in effect
  std::atomic<int> given_back{0};               // the terminal was restored for good
  std::atomic<int> resize_pending{0};
  std::atomic<int> continue_pending{0};
  std::atomic<int> continued{0};  // SIGCONTs seen: each ends a stop of this process
  std::atomic<int> stopping{0};   // the stop handler has stopped the process
  termios original{};
  termios raw{};
  int raw_fd = STDIN_FILENO;  // the terminal whose settings raw replaced
  int wake_read = -1;         // a self-pipe: handlers wake a wait_key in poll()
  int wake_write = -1;
  struct sigaction saved_break {};
  bool break_saved = false;
  struct sigaction saved_divide {};
  bool divide_saved = false;
  std::terminate_handler previous_terminate = nullptr;
  bool installed = false;  // handlers, pipe and terminate handler are in place
  // The process groups of the running children (0: a free slot), stopped
  // and continued with this process.
  std::array<std::atomic<int>, 1024> child_groups{};
};

extern Session session;

// New actions put in with one call each: the call that sets the new action
// returns the one it replaced, and where that one has to stay it is put
// back. The signals are held meanwhile, so that none meets an action it
// should not have had; one held while its ignore is put back is dropped,
// as it would have been under the ignore.
class ActionSwap {
 public:
  explicit ActionSwap(const sigset_t& held) noexcept { (void)::sigprocmask(SIG_BLOCK, &held, &before_); }
  ~ActionSwap() { (void)::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  ActionSwap(const ActionSwap&) = delete;
  ActionSwap& operator=(const ActionSwap&) = delete;

  // Installs action for sig unless keep(found action) says the found one
  // stays. Whether action is in place.
  bool install(int sig, const struct sigaction& action, bool (*keep)(const struct sigaction&)) noexcept;
  // The mask put back at the end, for signals to be released with it.
  sigset_t& mask_after() noexcept { return before_; }

 private:
  sigset_t before_{};
};

// Whether this process may change the terminal on fd: only while it is in
// the foreground. Async-signal-safe.
bool owns_terminal(int fd) noexcept;

// The handlers of the ending, stop, continue and resize signals, the wake
// pipe and the terminate handler; once per process, and only over default
// actions, so that a signal the parent ignores stays ignored. SIGPIPE is
// ignored: write errors are not the program's errors.
void install_handlers();

// A child's process group, from its start until it is reaped. A group that
// finds no free slot among the 1024 is not stopped with this process.
void note_child_group(pid_t group);
void forget_child_group(pid_t group);

// Empties the wake pipe after the flags it woke a wait for were read.
void drain_wake_pipe();

// Ctrl-C ignored, and the setting found put back.
void ignore_break_requests();
void restore_break_requests();

// The divide-fault handler, and the one found put back.
void install_divide_fault_handler();
void restore_divide_fault_handler();
void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*), void* context);

}  // namespace ferrowick::platform::signals
