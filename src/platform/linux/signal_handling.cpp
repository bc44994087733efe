// The signal handlers and everything that installs them.
//
// A handler may run between any two instructions of the program, so the
// code it runs (everything marked async-signal-safe below, and the handlers
// themselves) keeps to these calls and nothing else:
//   write, raise, kill, sigaction, sigemptyset, sigaddset, sigprocmask,
//   tcsetattr, tcgetpgrp, getpgrp, and loads and stores of lock-free atomics;
//   errno is saved and restored by every handler that returns.
// No allocation, no locks, no C++ streams, no exceptions, no jumps. The one
// exception is a divide fault inside run_trapping_divide_faults, which is
// synchronous and ends in the program's own ending code (see there).
#include "platform/linux/signal_handling.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace ferrowick::platform::signals {

Session session;

namespace {

static_assert(std::atomic<int>::is_always_lock_free);

// What a divide fault inside run_trapping_divide_faults ends with.
struct DivideTrap {
  void (*end_by_fault)(void*);
  void* context;
};
std::atomic<const DivideTrap*> divide_trap{nullptr};
static_assert(std::atomic<const DivideTrap*>::is_always_lock_free);

// The ending signals' handlers run on a stack of their own, so that a stack
// overflow (SIGSEGV on the guard page, with no room left for a frame) still
// gives the terminal back. Static: nothing at start-up allocates.
alignas(16) std::byte alternate_stack[64 * 1024];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Signals whose default action ends the process. The program sends itself
// none of them; each puts the terminal back before the process ends by it.
constexpr std::array ending_signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                                       SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSEGV,
                                       SIGBUS,  SIGABRT, SIGILL,  SIGFPE,    SIGSYS};

// Async-signal-safe: write(2) until done or failed.
void write_direct(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// Async-signal-safe: the signal to every child process group noted.
void signal_child_groups(int sig) noexcept {
  for (const std::atomic<int>& group : session.child_groups) {
    const int found = group.load();
    if (found > 0) (void)::kill(-found, sig);
  }
}

}  // namespace

void note_child_group(pid_t group) {
  for (std::atomic<int>& slot : session.child_groups) {
    int free = 0;
    if (slot.compare_exchange_strong(free, group)) return;
  }
}

void forget_child_group(pid_t group) {
  for (std::atomic<int>& slot : session.child_groups) {
    int found = group;
    if (slot.compare_exchange_strong(found, 0)) return;
  }
}

// Whether this process may change the terminal on fd: only while it is in
// the foreground. In the background the shell owns the terminal (and has put
// its own settings back), and touching it would stop the process (SIGTTOU)
// in the middle of ending. Without job control on it (not the controlling
// terminal, or gone away) there is no one else to leave it to.
bool owns_terminal(int fd) noexcept {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

namespace {

// Async-signal-safe: the screen and the keyboard as found at start-up.
void give_terminal_back() noexcept {
  if (session.screen_active.load() != 0 && owns_terminal(STDOUT_FILENO)) {
    write_direct(session.screen_restore.load());
  }
  if (session.raw_active.load() != 0 && owns_terminal(session.raw_fd)) {
    (void)::tcsetattr(session.raw_fd, TCSANOW, &session.original);
  }
}

// Async-signal-safe, and done at most once however many ways the end comes.
void give_terminal_back_for_good() noexcept {
  if (session.given_back.exchange(1) == 0) give_terminal_back();
}

void wake_waiter() noexcept {
  if (session.wake_write < 0) return;
  const char byte = 0;
  (void)!::write(session.wake_write, &byte, 1);
}

// Async-signal-safe: raw mode back, unless another process group owns the
// terminal now (then the next platform call does it).
void resume_raw_mode() noexcept {
  if (session.given_back.load() != 0 || session.raw_active.load() == 0) return;
  if (owns_terminal(session.raw_fd)) (void)::tcsetattr(session.raw_fd, TCSANOW, &session.raw);
}

// A disposition with its handler, an empty mask and the flags. Only
// async-signal-safe calls: the stop handler uses it too.
struct sigaction disposition(void (*handler)(int), int flags = 0) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return action;
}

void set_default_action(int sig) noexcept {
  const struct sigaction action = disposition(SIG_DFL);
  (void)::sigaction(sig, &action, nullptr);
}

void unblock(int sig) noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Terminal back, then the signal's own default action: the parent sees the
// process end by that signal. A fault re-raised here ends the process at once.
extern "C" void on_ending_signal(int sig) {
  give_terminal_back_for_good();
  set_default_action(sig);
  unblock(sig);
  (void)::raise(sig);
}

extern "C" void on_stop_signal(int sig) {
  const int saved_errno = errno;
  if (session.given_back.load() == 0) give_terminal_back();
  // The children lead groups of their own, which the terminal's job control
  // does not reach: they stop and continue with this process.
  signal_child_groups(SIGSTOP);
  set_default_action(sig);
  unblock(sig);
  session.stopping.store(1);
  (void)::raise(sig);  // stops here until SIGCONT
  session.stopping.store(0);
  signal_child_groups(SIGCONT);
  const struct sigaction again = disposition(on_stop_signal, SA_RESTART);
  (void)::sigaction(sig, &again, nullptr);
  resume_raw_mode();
  session.continue_pending.store(1);
  wake_waiter();
  errno = saved_errno;
}

// Also after SIGSTOP, which no handler sees. When the terminal hangs up, the
// kernel sends its foreground group SIGCONT with SIGHUP, stopped or not: that
// one ends no stop unless the stop handler's (a SIGSTOP that only the hang-up
// ends goes uncounted, and the hang-up ends the work anyway).
extern "C" void on_continue_signal(int, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_KERNEL && session.stopping.load() == 0) return;
  const int saved_errno = errno;
  session.continued.fetch_add(1);
  signal_child_groups(SIGCONT);
  resume_raw_mode();
  session.continue_pending.store(1);
  wake_waiter();
  errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
  const int saved_errno = errno;
  session.resize_pending.store(1);
  wake_waiter();
  errno = saved_errno;
}

// A divide fault inside run_trapping_divide_faults ends there (see it); one
// outside is a crash. Only the kernel sets a fault's own code: a SIGFPE sent
// by a process (kill, sigqueue, raise) carries SI_USER, SI_QUEUE or SI_TKILL
// and ends the program as any ending signal does. The trap is taken before
// it is used, so a fault in the ending code is a crash too.
extern "C" void on_divide_fault(int sig, siginfo_t* info, void*) {
  const bool divide = info != nullptr && (info->si_code == FPE_INTDIV || info->si_code == FPE_FLTDIV);
  if (divide) {
    if (const DivideTrap* trap = divide_trap.exchange(nullptr); trap != nullptr) {
      trap->end_by_fault(trap->context);
    }
  }
  on_ending_signal(sig);
}

void on_terminate() {
  give_terminal_back_for_good();
  if (session.previous_terminate != nullptr) session.previous_terminate();
  std::abort();
}

bool not_default(const struct sigaction& found) {
  return (found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL;
}

// Installs action for sig only over the default action: a signal the
// parent ignores stays ignored.
void install_over_default(ActionSwap& swap, int sig, struct sigaction action) {
  // A second ending signal waits until the first has ended the process.
  for (const int ending : ending_signals) sigaddset(&action.sa_mask, ending);
  sigaddset(&action.sa_mask, SIGTSTP);
  (void)swap.install(sig, action, not_default);
}

}  // namespace

bool ActionSwap::install(int sig, const struct sigaction& action,
                         bool (*keep)(const struct sigaction&)) noexcept {
  struct sigaction found {};
  if (::sigaction(sig, &action, &found) != 0) return false;
  if (!keep(found)) return true;
  (void)::sigaction(sig, &found, nullptr);
  return false;
}

void install_handlers() {
  // A reader that has gone away is not the program's error.
  const struct sigaction ignore = disposition(SIG_IGN);
  (void)::sigaction(SIGPIPE, &ignore, nullptr);
  // The handlers and the pipe belong to the process, not to one platform.
  if (session.installed) return;
  session.installed = true;
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    session.wake_read = wake[0];
    session.wake_write = wake[1];
  }
  stack_t found{};
  if (::sigaltstack(nullptr, &found) == 0 && (found.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    (void)::sigaltstack(&stack, nullptr);
  }
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : ending_signals) sigaddset(&held, sig);
  for (const int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&held, sig);
  ActionSwap swap(held);
  for (const int sig : ending_signals)
    install_over_default(swap, sig, disposition(on_ending_signal, SA_ONSTACK));
  install_over_default(swap, SIGTSTP, disposition(on_stop_signal, SA_RESTART));
  struct sigaction resume = disposition(SIG_DFL, SA_RESTART | SA_SIGINFO);
  resume.sa_sigaction = on_continue_signal;
  install_over_default(swap, SIGCONT, resume);
  install_over_default(swap, SIGWINCH, disposition(on_resize_signal, SA_RESTART));
  session.previous_terminate = std::set_terminate(on_terminate);
}

void drain_wake_pipe() {
  if (session.wake_read < 0) return;
  char bytes[64];
  while (::read(session.wake_read, bytes, sizeof bytes) > 0) {
  }
}

void ignore_break_requests() {
  if (session.break_saved) return;
  const struct sigaction ignore = disposition(SIG_IGN);
  session.break_saved = ::sigaction(SIGINT, &ignore, &session.saved_break) == 0;
}

void restore_break_requests() {
  if (!session.break_saved) return;
  (void)::sigaction(SIGINT, &session.saved_break, nullptr);
  session.break_saved = false;
}

void install_divide_fault_handler() {
  if (session.divide_saved) return;
  // SA_NODEFER: a second fault, or a SIGFPE sent while the first ends the
  // program, reaches the handler again and ends it as a crash.
  struct sigaction action = disposition(SIG_DFL, SA_SIGINFO | SA_NODEFER);
  action.sa_sigaction = on_divide_fault;
  session.divide_saved = ::sigaction(SIGFPE, &action, &session.saved_divide) == 0;
}

void restore_divide_fault_handler() {
  if (!session.divide_saved) return;
  (void)::sigaction(SIGFPE, &session.saved_divide, nullptr);
  session.divide_saved = false;
}

// A divide fault is synchronous, raised by an instruction of body on the
// program's one thread, so the handler runs on top of body's frames. It does
// not return into them (the instruction would fault again), nor jump out of
// them (that would skip the destructors of their objects, which C++ does not
// allow): it calls end_by_fault right there, which reports the error, runs
// the end sequence and ends the process. The interrupted frames are never
// resumed and never unwound, as at any other exit. That ending code is the
// program's own and not async-signal-safe; it may run because the fault is
// not asynchronous: it interrupts an arithmetic instruction, not a call that
// holds a lock or half-updates the state the ending uses.
void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*), void* context) {
  const DivideTrap trap{end_by_fault, context};
  const DivideTrap* const outer = divide_trap.exchange(&trap);
  try {
    body(context);
  } catch (...) {
    divide_trap.store(outer);
    throw;
  }
  divide_trap.store(outer);
}

}  // namespace ferrowick::platform::signals
