// Key reading on Linux: the keyboard in raw mode, its bytes through the
// escape-sequence decoder, and redirected standard input byte by byte.
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/linux/linux_platform.h"
#include "platform/linux/signal_handling.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

using signals::owns_terminal;
using signals::session;

std::uint64_t monotonic_ms() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
}

// How long a key check that finds nothing waits in the kernel for a key.
constexpr int idle_check_ms = 5;

}  // namespace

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

}  // namespace ferrowick::platform
