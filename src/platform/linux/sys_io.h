// The thin seam over the read and write system calls. Every byte the
// platform reads or writes goes through io_calls(), so unit tests can replace
// the calls and inject EINTR, EAGAIN, short writes and EPIPE.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrowick::platform::sys {

// What poll_input reports, as bits.
namespace input {
inline constexpr int ready = 1;  // fd has bytes to read (or its end to report)
inline constexpr int ended = 2;  // fd has hung up or failed
inline constexpr int woken = 4;  // wake_fd has a byte
}  // namespace input

struct IoCalls {
  // Same contracts as read(2) and write(2): a count, or -1 with errno set.
  long (*read)(int fd, void* buffer, std::size_t count);
  long (*write)(int fd, const void* bytes, std::size_t count);
  // Waits up to timeout_ms for fd to become writable; returns at once on error.
  void (*wait_writable)(int fd, int timeout_ms);
  // Waits up to timeout_ms (0: not at all, -1: for ever) for input on fd, or
  // on wake_fd when it is not -1. The input bits, 0 after the timeout, or -1
  // with errno set.
  int (*poll_input)(int fd, int wake_fd, int timeout_ms);
};

// The calls in use; tests may assign to it and must put the default back.
IoCalls& io_calls() noexcept;
IoCalls default_io_calls() noexcept;

// Writes all of bytes to fd: retries EINTR, waits on EAGAIN (giving up when
// the descriptor makes no progress for a few seconds), continues after short
// writes. Returns false when it gave up; the rest is then dropped, because
// output errors are never an error of the program (EPIPE, EBADF, ENOSPC, ...).
bool write_all(int fd, const char* bytes, std::size_t count) noexcept;

// One read: retries EINTR. Returns the count, 0 at the end, -1 on an error.
long read_some(int fd, void* buffer, std::size_t count) noexcept;

}  // namespace ferrowick::platform::sys
