// The measuring mode's signals (and the end a reader that went away asks
// for) and terminal facts. It is a batch program: it
// leaves the terminal's settings alone, and a stop request (Ctrl-C, SIGTERM,
// SIGHUP) lets the run in progress finish so that the completed runs are
// reported.
//
// The handlers here may call only async-signal-safe functions: write(2),
// sigaction(2), sigprocmask(2), raise(3), and loads and stores of lock-free
// atomics. Nothing else.
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/signal_handling.h"
#include "platform/linux/terminal_kind.h"

namespace ferrowick::platform {
namespace {

std::atomic<int> first_stop_signal{0};
std::atomic<std::size_t> progress_columns{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
// The erase by the terminal's clearing sequences, for the handlers: written
// once, then published by its length.
std::array<char, 32> clear_below{};
std::atomic<std::size_t> clear_below_length{0};

constexpr std::array stop_signals = {SIGINT, SIGTERM, SIGHUP};

void write_error_direct(const char* bytes, std::size_t count) noexcept {
  while (count > 0) {
    const ssize_t written = ::write(STDERR_FILENO, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    } else if (!(written < 0 && errno == EINTR)) {
      return;
    }
  }
}

// Back to column 1, the rows from there down cleared (or blanks over the
// line where the terminal has no way to clear), back to column 1.
void erase_noted_line() noexcept {
  static constexpr std::array<char, 64> blanks = [] {
    std::array<char, 64> spaces{};
    spaces.fill(' ');
    return spaces;
  }();
  std::size_t left = progress_columns.exchange(0);
  if (left == 0) return;
  write_error_direct("\r", 1);
  if (const std::size_t length = clear_below_length.load(); length > 0) {
    write_error_direct(clear_below.data(), length);
    left = 0;
  }
  while (left > 0) {
    const std::size_t part = std::min(left, blanks.size());
    write_error_direct(blanks.data(), part);
    left -= part;
  }
  write_error_direct("\r", 1);
}

// The signal's default action, now: the parent sees the process end by it.
void end_by(int sig) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  (void)::sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  (void)::raise(sig);
}

extern "C" void on_stop_request(int sig) {
  const int saved_errno = errno;
  int none = 0;
  // The second request: the user will not wait for the run in progress. A
  // hang-up comes twice when the terminal closes, and is one request.
  if (!first_stop_signal.compare_exchange_strong(none, sig) && sig != SIGHUP) {
    erase_noted_line();
    end_by(sig);
  }
  errno = saved_errno;
}

extern "C" void on_immediate_end(int sig) {
  erase_noted_line();
  end_by(sig);
}

bool ignored(const struct sigaction& found) {
  return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
}

// Replaces what is installed unless the parent made the signal ignored.
void install_unless_ignored(signals::ActionSwap& swap, int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int stop : stop_signals) sigaddset(&action.sa_mask, stop);
  sigaddset(&action.sa_mask, SIGQUIT);
  action.sa_flags = SA_RESTART;  // a write in progress goes on
  (void)swap.install(sig, action, ignored);
}

}  // namespace

void LinuxPlatform::catch_stop_requests() {
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : stop_signals) sigaddset(&held, sig);
  sigaddset(&held, SIGQUIT);
  signals::ActionSwap swap(held);
  for (const int sig : stop_signals) install_unless_ignored(swap, sig, on_stop_request);
  install_unless_ignored(swap, SIGQUIT, on_immediate_end);
  // A child of --processes starts with them held (ChildSpec), so that a
  // request sent before the handlers were in place waits for them: they
  // are released with the handlers in place.
  for (const int sig : stop_signals) sigdelset(&swap.mask_after(), sig);
}

StopRequest LinuxPlatform::stop_request() {
  switch (first_stop_signal.load()) {
    case 0: return StopRequest::None;
    case SIGINT: return StopRequest::Interrupt;
    case SIGHUP: return StopRequest::HangUp;
    default: return StopRequest::Terminate;
  }
}

void LinuxPlatform::end_by_broken_pipe() {
  // As a program that never set SIGPIPE aside ends.
  end_by(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

int LinuxPlatform::stop_count() { return signals::session.continued.load(); }

void LinuxPlatform::note_progress_width(std::size_t columns) { progress_columns.store(columns); }
void LinuxPlatform::erase_progress_line() { erase_noted_line(); }

const ClearingSequences& LinuxPlatform::clearing_sequences() {
  static const ClearingSequences sequences = [] {
    ClearingSequences found = look_up_clearing(std::getenv("TERM"));
    // The handlers' erase, the same bytes as ProgressLine's.
    if (!found.line_end.empty() && !found.screen_end.empty()) {
      const std::string erase = found.erase();
      if (erase.size() <= clear_below.size()) {  // no real terminal's is longer
        std::copy(erase.begin(), erase.end(), clear_below.begin());
        clear_below_length.store(erase.size());
      }
    }
    return found;
  }();
  return sequences;
}

int LinuxPlatform::terminal_columns(StandardStream stream) {
  winsize size{};
  if (::ioctl(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO, TIOCGWINSZ, &size) != 0)
    return 0;
  return size.ws_col;
}

bool LinuxPlatform::locale_is_utf8() {
  // A locale object of its own: the process's locale, which decides how
  // anything formats numbers, stays "C".
  const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, user);
  const bool utf8 =
      codeset != nullptr && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
  ::freelocale(user);
  return utf8;
}

}  // namespace ferrowick::platform
