#include "platform/linux/sys_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ferrowick::platform::sys {
namespace {

long system_read(int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); }
long system_write(int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); }
void system_wait_writable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLOUT, 0};
  (void)::poll(&entry, 1, timeout_ms);
}

int system_poll_input(int fd, int wake_fd, int timeout_ms) {
  pollfd entries[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int count = ::poll(entries, wake_fd >= 0 ? 2 : 1, timeout_ms);
  if (count <= 0) return count;
  int bits = 0;
  if ((entries[0].revents & POLLIN) != 0) bits |= input::ready;
  if ((entries[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) bits |= input::ended;
  if (wake_fd >= 0 && entries[1].revents != 0) bits |= input::woken;
  return bits;
}

constinit IoCalls current_calls{system_read, system_write, system_wait_writable, system_poll_input};

// A descriptor that stays unwritable this long is given up on, so that a
// stuck terminal cannot hang the end of the program.
constexpr int eagain_wait_ms = 100;
constexpr int eagain_attempts = 50;

}  // namespace

IoCalls default_io_calls() noexcept {
  return IoCalls{system_read, system_write, system_wait_writable, system_poll_input};
}

IoCalls& io_calls() noexcept { return current_calls; }

bool write_all(int fd, const char* bytes, std::size_t count) noexcept {
  int stalled = 0;
  while (count > 0) {
    const long written = current_calls.write(fd, bytes, count);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
      stalled = 0;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ++stalled <= eagain_attempts) {
      current_calls.wait_writable(fd, eagain_wait_ms);
      continue;
    }
    // EPIPE, EBADF, ENOSPC, EIO, a descriptor that never drains, or a
    // write that returns 0: the rest cannot be delivered.
    return false;
  }
  return true;
}

long read_some(int fd, void* buffer, std::size_t count) noexcept {
  for (;;) {
    const long got = current_calls.read(fd, buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

}  // namespace ferrowick::platform::sys
