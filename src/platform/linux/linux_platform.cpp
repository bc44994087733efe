#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/linux/signal_handling.h"

namespace ferrowick::platform {
namespace {

using signals::session;

// The handlers give the screen back with the sequence of its present use;
// it is published before the flag that lets them use it.
void publish_screen(const TerminalScreen& screen) {
  session.screen_restore.store(screen.restore_sequence());
  session.screen_active.store(screen.in_use() ? 1 : 0);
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
  signals::install_handlers();
  children_.set_notice([this](const std::string& text) {
    erase_progress_line();
    write_error_output(text);
  });
}

LinuxPlatform::~LinuxPlatform() { restore_terminal(); }

void LinuxPlatform::restore_terminal() {
  screen_close();
  keyboard_close();
}

// ---- start-up facts --------------------------------------------------------

OsVersion os_version_from_release(std::string_view release) {
  const OsVersion version{10, 0};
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

OsVersion LinuxPlatform::os_version() {
  utsname names{};
  if (::uname(&names) != 0) return OsVersion{10, 0};
  return os_version_from_release(names.release);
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

void LinuxPlatform::ignore_break_requests() { signals::ignore_break_requests(); }
void LinuxPlatform::restore_break_requests() { signals::restore_break_requests(); }
void LinuxPlatform::install_divide_fault_handler() { signals::install_divide_fault_handler(); }
void LinuxPlatform::restore_divide_fault_handler() { signals::restore_divide_fault_handler(); }
void LinuxPlatform::run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*),
                                               void* context) {
  signals::run_trapping_divide_faults(body, end_by_fault, context);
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
  if (!stdout_is_console_ || screen_.in_use()) return;
  session.resize_pending.store(0);
  const TerminalSize size = terminal_size();
  screen_.attach(model, size.rows, size.columns, standard_output_capabilities());
  publish_screen(screen_);
}

void LinuxPlatform::screen_open(const ScreenModel& model) {
  if (!stdout_is_console_ || screen_.display_mode_changed()) return;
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
  if (!screen_.in_use()) {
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
  signals::drain_wake_pipe();
  if (session.given_back.load() != 0) return;
  if (continued && session.raw_active.load() != 0) (void)::tcsetattr(session.raw_fd, TCSANOW, &session.raw);
  if (!screen_.in_use() || !(continued || resized)) return;
  const TerminalSize size = terminal_size();
  if (continued) {
    screen_.reenter(size.rows, size.columns);
  } else {
    screen_.resize(size.rows, size.columns);
  }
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
