#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

// ---- state shared with the signal handlers ------------------------------
// One terminal session per process. Handlers read only these atomics and the
// two termios records, which are written before the flags that publish them.
struct Session {
  std::atomic<int> screen_active{0};            // alternate screen and the rest in effect
  std::atomic<const char*> screen_restore{""};  // what gives the screen back now
  std::atomic<int> raw_active{0};               // raw keyboard mode in effect
  std::atomic<int> given_back{0};               // the terminal was restored for good
  std::atomic<int> resize_pending{0};
  std::atomic<int> continue_pending{0};
  std::atomic<sigjmp_buf*> divide_trap{nullptr};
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
};

Session session;

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free);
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

// Whether this process may change the terminal on fd: only while it is in
// the foreground. In the background the shell owns the terminal (and has put
// its own settings back), and touching it would stop the process (SIGTTOU)
// in the middle of ending. Without job control on it (not the controlling
// terminal, or gone away) there is no one else to leave it to.
bool owns_terminal(int fd) noexcept {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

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
  set_default_action(sig);
  unblock(sig);
  (void)::raise(sig);  // stops here until SIGCONT
  const struct sigaction again = disposition(on_stop_signal, SA_RESTART);
  (void)::sigaction(sig, &again, nullptr);
  resume_raw_mode();
  session.continue_pending.store(1);
  wake_waiter();
  errno = saved_errno;
}

// Also after SIGSTOP, which no handler sees.
extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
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

// A divide fault inside run_trapping_divide_faults jumps back to it; one
// outside is a crash. Only the kernel sets a fault's own code: a SIGFPE sent
// by a process (kill, sigqueue, raise) carries SI_USER, SI_QUEUE or SI_TKILL
// and ends the program as any ending signal does.
extern "C" void on_divide_fault(int sig, siginfo_t* info, void*) {
  const bool divide = info != nullptr && (info->si_code == FPE_INTDIV || info->si_code == FPE_FLTDIV);
  if (sigjmp_buf* trap = session.divide_trap.load(); divide && trap != nullptr) siglongjmp(*trap, 1);
  on_ending_signal(sig);
}

void on_terminate() {
  give_terminal_back_for_good();
  if (session.previous_terminate != nullptr) session.previous_terminate();
  std::abort();
}

// Installs handler for sig only over the default action: a signal the
// parent ignores stays ignored.
void install_over_default(int sig, void (*handler)(int), int flags) {
  struct sigaction found {};
  if (::sigaction(sig, nullptr, &found) != 0) return;
  if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) return;
  struct sigaction action = disposition(handler, flags);
  // A second ending signal waits until the first has ended the process.
  for (const int ending : ending_signals) sigaddset(&action.sa_mask, ending);
  sigaddset(&action.sa_mask, SIGTSTP);
  (void)::sigaction(sig, &action, nullptr);
}

std::uint64_t monotonic_ms() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
}

// The handlers give the screen back with the sequence of its present use;
// it is published before the flag that lets them use it.
void publish_screen(const TerminalScreen& screen) {
  session.screen_restore.store(screen.restore_sequence());
  session.screen_active.store(screen.is_open() ? 1 : 0);
}

struct TerminalSize {
  int rows = ScreenModel::rows;
  int columns = ScreenModel::columns;
};

// The terminal's size; 80 x 25 when it does not say.
TerminalSize terminal_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

// How long a key check that finds nothing waits in the kernel for a key.
constexpr int idle_check_ms = 5;

void drain_wake_pipe() {
  if (session.wake_read < 0) return;
  char bytes[64];
  while (::read(session.wake_read, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

TimeOfDay time_of_day(int hours, int minutes, int seconds, long nanoseconds) {
  // Truncated: rounding would turn 23:59:59.995 into the hundredth 100.
  return TimeOfDay{hours, minutes, std::min(seconds, 59), static_cast<int>(nanoseconds / 10'000'000)};
}

LinuxPlatform::LinuxPlatform() {
  // Load the time-zone data now, not inside the first timed reading.
  ::tzset();
  stdin_is_console_ = ::isatty(STDIN_FILENO) == 1;
  stdout_is_console_ = ::isatty(STDOUT_FILENO) == 1;

  // A reader that has gone away is not the program's error.
  const struct sigaction ignore = disposition(SIG_IGN);
  (void)::sigaction(SIGPIPE, &ignore, nullptr);

  // A standard stream closed by the parent (<&-, >&-) reads as an empty
  // file and swallows writes: nothing opened later may take its number.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == STDOUT_FILENO) stdout_was_closed_ = true;
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        (void)::dup2(null, fd);
        (void)::close(null);
      }
    }
  }
  // The handlers and the pipe belong to the process, not to one platform.
  if (session.installed) return;
  session.installed = true;
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    session.wake_read = wake[0];
    session.wake_write = wake[1];
  }
  for (const int sig : ending_signals) install_over_default(sig, on_ending_signal, 0);
  install_over_default(SIGTSTP, on_stop_signal, SA_RESTART);
  install_over_default(SIGCONT, on_continue_signal, SA_RESTART);
  install_over_default(SIGWINCH, on_resize_signal, SA_RESTART);
  session.previous_terminate = std::set_terminate(on_terminate);
}

LinuxPlatform::~LinuxPlatform() { restore_terminal(); }

void LinuxPlatform::restore_terminal() {
  screen_close();
  keyboard_close();
}

// ---- start-up facts --------------------------------------------------------

OsVersion LinuxPlatform::os_version() {
  // Start-up compares against the old scale, where 2.10 is the oldest usable
  // system; every Linux kernel is newer than that, so the kernel's own
  // version is moved up by 10 and still tells kernels apart.
  OsVersion version{10, 0};
  utsname names{};
  if (::uname(&names) != 0) return version;
  const std::string_view release(names.release);
  int major = 0;
  int minor = 0;
  const char* end = release.data() + release.size();
  auto parsed = std::from_chars(release.data(), end, major);
  if (parsed.ec != std::errc{} || major < 0 || major > 1000) return version;
  if (parsed.ptr != end && *parsed.ptr == '.') {
    if (std::from_chars(parsed.ptr + 1, end, minor).ec != std::errc{} || minor < 0 || minor > 1000) minor = 0;
  }
  return OsVersion{10 + major, minor};
}

MemoryRegion LinuxPlatform::obtain_memory(std::size_t max_bytes) {
  // Beside the pool, the program's own machinery (texts on their way to the
  // terminal, an error on its way to the report) takes a few kilobytes from
  // the C++ heap. The heap keeps what it grew by, so one probe now means none
  // of that can fail later; if it fails, the system refuses the memory. The
  // volatile keeps the compiler from pairing the two calls away.
  constexpr std::size_t heap_headroom = 64 * 1024;
  void* volatile probe = std::malloc(heap_headroom);
  if (probe == nullptr) return MemoryRegion{MemoryGrant::Refused, {}};
  std::free(probe);
  // Below this a region is not worth having: the system is refusing.
  constexpr std::size_t floor_bytes = 4096;
  std::size_t size = max_bytes;
  while (size > 0) {
    void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start != MAP_FAILED) {
      // Anonymous pages are zero-filled and page aligned; kept until exit.
      return MemoryRegion{MemoryGrant::Granted, {static_cast<std::byte*>(start), size}};
    }
    if (size <= floor_bytes) break;
    size = (size / 2) & ~std::size_t{15};
  }
  return MemoryRegion{MemoryGrant::Refused, {}};
}

// ---- break requests and the divide fault ---------------------------------

void LinuxPlatform::ignore_break_requests() {
  if (session.break_saved) return;
  const struct sigaction ignore = disposition(SIG_IGN);
  session.break_saved = ::sigaction(SIGINT, &ignore, &session.saved_break) == 0;
}

void LinuxPlatform::restore_break_requests() {
  if (!session.break_saved) return;
  (void)::sigaction(SIGINT, &session.saved_break, nullptr);
  session.break_saved = false;
}

void LinuxPlatform::install_divide_fault_handler() {
  if (session.divide_saved) return;
  struct sigaction action = disposition(SIG_DFL, SA_SIGINFO);
  action.sa_sigaction = on_divide_fault;
  session.divide_saved = ::sigaction(SIGFPE, &action, &session.saved_divide) == 0;
}

void LinuxPlatform::restore_divide_fault_handler() {
  if (!session.divide_saved) return;
  (void)::sigaction(SIGFPE, &session.saved_divide, nullptr);
  session.divide_saved = false;
}

// Why the jump is sound: a divide fault is synchronous, raised by an
// instruction of body on the program's one thread, so the handler runs on
// top of body's frames and the frame holding the jump buffer is still live.
// sigsetjmp saves the signal mask, so SIGFPE is unblocked again after the
// jump. The frames jumped over are abandoned without unwinding: the bodies
// run here (the arithmetic of the timed loops) hold only plain values there,
// and the program ends after a fault without resuming any of them.
bool LinuxPlatform::run_trapping_divide_faults(void (*body)(void*), void* context) {
  sigjmp_buf trap;
  sigjmp_buf* const outer = session.divide_trap.load();
  if (sigsetjmp(trap, 1) != 0) {
    session.divide_trap.store(outer);
    return false;
  }
  session.divide_trap.store(&trap);
  try {
    body(context);
  } catch (...) {
    session.divide_trap.store(outer);
    throw;
  }
  session.divide_trap.store(outer);
  return true;
}

// ---- output --------------------------------------------------------------

void LinuxPlatform::write_output(std::string_view bytes) { screen_.write_text_now(bytes); }

void LinuxPlatform::queue_output(std::string_view bytes) { screen_.write_text(bytes); }

void LinuxPlatform::flush_output() {
  service_signals();
  screen_.flush();
}

bool LinuxPlatform::screen_can_show_colour() { return standard_output_capabilities().shows_mode_nine(); }

void LinuxPlatform::screen_attach(const ScreenModel& model) {
  if (!stdout_is_console_ || screen_.is_open()) return;
  session.resize_pending.store(0);
  const TerminalSize size = terminal_size();
  screen_.attach(model, size.rows, size.columns, standard_output_capabilities());
  publish_screen(screen_);
}

void LinuxPlatform::screen_open(const ScreenModel& model) {
  if (!stdout_is_console_ || screen_.is_opened()) return;
  session.resize_pending.store(0);
  const TerminalSize size = terminal_size();
  screen_.open(model, size.rows, size.columns, standard_output_capabilities());
  publish_screen(screen_);
}

void LinuxPlatform::screen_put(int row, int column, Cell cell) {
  service_signals();
  screen_.put(row, column, cell);
}

void LinuxPlatform::screen_scroll() {
  service_signals();
  screen_.scroll();
}

void LinuxPlatform::screen_set_cursor(int row, int column) {
  service_signals();
  screen_.set_cursor(row, column);
}

void LinuxPlatform::screen_close() {
  if (!screen_.is_open()) {
    screen_.flush();  // queued output still goes out at the end
    return;
  }
  screen_.close();
  session.screen_active.store(0);
}

// Called before every screen operation, so the common case is two loads and
// no system call. A handler sets its flag before it writes the wake byte, and
// runs to its end before this code goes on: a flag seen means the byte is there.
void LinuxPlatform::service_signals() {
  if (session.continue_pending.load(std::memory_order_relaxed) == 0 &&
      session.resize_pending.load(std::memory_order_relaxed) == 0) {
    return;
  }
  const bool continued = session.continue_pending.exchange(0) != 0;
  const bool resized = session.resize_pending.exchange(0) != 0;
  drain_wake_pipe();
  if (session.given_back.load() != 0) return;
  if (continued && session.raw_active.load() != 0) (void)::tcsetattr(session.raw_fd, TCSANOW, &session.raw);
  if (!screen_.is_open() || !(continued || resized)) return;
  const TerminalSize size = terminal_size();
  if (continued) {
    screen_.reenter(size.rows, size.columns);
  } else {
    screen_.resize(size.rows, size.columns);
  }
}

// ---- keyboard ------------------------------------------------------------

// The terminal in raw mode: standard input's when it is one; otherwise
// standard output's, where the screen is, so that keys typed at it (Ctrl-C
// too) are neither echoed over the screen nor turned into signals. They stay
// in its queue for the shell.
void LinuxPlatform::keyboard_open() {
  if (session.raw_active.load() != 0) return;
  const int fd = stdin_is_console_ ? STDIN_FILENO : stdout_is_console_ ? STDOUT_FILENO : -1;
  if (fd < 0) return;
  // A background job writing to the terminal leaves its settings to the
  // shell: changing them would stop the job (SIGTTOU).
  if (fd == STDOUT_FILENO && !owns_terminal(fd)) return;
  if (::tcgetattr(fd, &session.original) != 0) return;
  session.raw_fd = fd;
  session.raw = session.original;
  session.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  session.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  session.raw.c_cc[VMIN] = 1;
  session.raw.c_cc[VTIME] = 0;
  // TCSANOW: keys typed before the program started stay waiting.
  if (::tcsetattr(fd, TCSANOW, &session.raw) == 0) session.raw_active.store(1);
}

void LinuxPlatform::keyboard_close() {
  if (session.raw_active.load() == 0) return;
  (void)::tcsetattr(session.raw_fd, TCSANOW, &session.original);
  session.raw_active.store(0);
}

// Reads the keyboard one byte at a time and only until the decoder has a key,
// so that keys typed ahead stay in the terminal's queue and reach whoever
// reads it after the program. Waits up to wait_ms for the first byte; the
// rest of a sequence only if it is there already (a slow one is completed
// by the decoder's wait). Its end, a read error or a hangup ends the
// keyboard for good.
void LinuxPlatform::read_keyboard(int wait_ms) {
  while (!keyboard_gone_ && !decoder_.has_key()) {
    const int ready = sys::io_calls().poll_input(STDIN_FILENO, -1, wait_ms);
    wait_ms = 0;
    bool ended = false;
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      ended = true;
    } else if ((ready & sys::input::ready) != 0) {
      unsigned char byte = 0;
      const long got = sys::read_some(STDIN_FILENO, &byte, 1);
      if (got > 0) {
        decoder_.feed(byte, monotonic_ms());
        continue;
      }
      ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    } else {
      ended = (ready & sys::input::ended) != 0;
    }
    if (ended) {
      keyboard_gone_ = true;
      decoder_.finish();
    }
    return;
  }
}

// Each check that finds nothing sleeps in poll() for a few milliseconds, so
// that a wait made of checks uses no processor time, yet ends as soon as a
// key arrives.
bool LinuxPlatform::key_waiting() {
  service_signals();
  screen_.flush();
  std::uint64_t now = monotonic_ms();
  decoder_.tick(now);
  if (!decoder_.has_key()) {
    int wait_ms = idle_check_ms;
    if (const auto deadline = decoder_.deadline()) {
      wait_ms = *deadline > now ? static_cast<int>(std::min<std::uint64_t>(*deadline - now, wait_ms)) : 0;
    }
    read_keyboard(wait_ms);
    now = monotonic_ms();
    decoder_.tick(now);
  }
  return decoder_.has_key() || keyboard_gone_;
}

KeyPress LinuxPlatform::take_key() {
  if (!decoder_.has_key()) {
    read_keyboard(0);
    decoder_.tick(monotonic_ms());
  }
  if (decoder_.has_key()) return decoder_.take_key();
  return KeyPress{0, 0};  // the keyboard has ended: a Ctrl-Break
}

void LinuxPlatform::discard_keys() {
  service_signals();
  // Bounded, so that a key storm cannot keep this from returning.
  for (int keys = 0; keys < 4096 && !keyboard_gone_; ++keys) {
    read_keyboard(0);
    if (!decoder_.has_key()) break;
    decoder_.clear();
  }
  decoder_.clear();
}

std::optional<KeyPress> LinuxPlatform::wait_key() {
  for (;;) {
    service_signals();
    screen_.flush();
    read_keyboard(0);
    const std::uint64_t now = monotonic_ms();
    decoder_.tick(now);
    if (decoder_.has_key()) return decoder_.take_key();
    if (keyboard_gone_) return std::nullopt;
    int timeout_ms = -1;
    if (const auto deadline = decoder_.deadline()) {
      timeout_ms = *deadline > now ? static_cast<int>(*deadline - now) : 0;
    }
    if (sys::io_calls().poll_input(STDIN_FILENO, session.wake_read, timeout_ms) < 0 && errno != EINTR) {
      keyboard_gone_ = true;
      decoder_.finish();
    }
  }
}

// ---- redirected standard input ---------------------------------------------

// One byte per read, so that whatever follows stays in the file or pipe for
// whoever reads it next.
std::optional<std::uint8_t> LinuxPlatform::read_input_byte() {
  while (!input_ended_) {
    unsigned char byte = 0;
    const long got = sys::read_some(STDIN_FILENO, &byte, 1);
    if (got > 0) return byte;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor from the parent: not the end, only empty.
      (void)sys::io_calls().poll_input(STDIN_FILENO, -1, -1);
    } else {
      input_ended_ = true;  // the end, or an error that ends it
    }
  }
  return std::nullopt;
}

// ---- time and exit -----------------------------------------------------------

TimeOfDay LinuxPlatform::local_time() {
  timespec now{};
  (void)::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return {};
  return time_of_day(local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec);
}

void LinuxPlatform::exit_process(int status) {
  restore_terminal();
  session.given_back.store(1);
  ::_exit(status & 0xFF);
}

}  // namespace ferrowick::platform
