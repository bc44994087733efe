// Files the program reads: saved results. Only what holds a report can be
// one, and no more of it is read than a report can be.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/linux_platform.h"

namespace ferrowick::platform {
namespace {

std::optional<std::string> refused_kind(const struct stat& found) {
  if (S_ISREG(found.st_mode) || S_ISFIFO(found.st_mode)) return std::nullopt;
  if (S_ISDIR(found.st_mode)) return std::string("is a folder");
  return std::string("not a regular file or a pipe");
}

std::string too_large(std::size_t max_bytes) {
  return "larger than " + std::to_string(max_bytes / (1024 * 1024)) + " MiB, more than any report holds";
}

}  // namespace

std::optional<std::string> LinuxPlatform::read_file(const std::string& path, std::size_t max_bytes,
                                                    std::string& bytes) {
  // Judged before it is opened: opening a device can act on it.
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) return std::string(std::strerror(errno));
  if (auto refused = refused_kind(found)) return refused;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string(std::strerror(errno));
  // And again once open, in case the name now stands for something else.
  std::optional<std::string> refused;
  if (::fstat(fd, &found) != 0) {
    refused = std::strerror(errno);
  } else if (auto kind = refused_kind(found)) {
    refused = kind;
  } else if (S_ISREG(found.st_mode) && static_cast<std::uintmax_t>(found.st_size) > max_bytes) {
    refused = too_large(max_bytes);
  }
  std::string text;
  char buffer[65536];
  while (!refused) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno != EINTR) refused = std::strerror(errno);
      continue;
    }
    if (text.size() + static_cast<std::size_t>(got) > max_bytes) {
      refused = too_large(max_bytes);
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  (void)::close(fd);
  if (refused) return refused;
  bytes = std::move(text);
  return std::nullopt;
}

}  // namespace ferrowick::platform
