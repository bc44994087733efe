// The measuring mode's output: standard streams whose write errors are
// reported, and report files written whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

std::string reason_of(int error) { return error == 0 ? "no progress" : std::strerror(error); }

// A template for mkostemp beside the file: "dir/.name.XXXXXX".
std::string temporary_name(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
}

}  // namespace

WriteResult LinuxPlatform::write_stream(StandardStream stream, std::string_view bytes) {
  // The constructor put /dev/null where the parent had closed standard
  // output; what was written there is lost all the same.
  if (stream == StandardStream::Output && stdout_was_closed_)
    return {WriteResult::Outcome::Failed, reason_of(EBADF)};
  const int fd = stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
  errno = 0;
  if (sys::write_all(fd, bytes.data(), bytes.size())) return {};
  const int error = errno;
  if (error == EPIPE) return {WriteResult::Outcome::BrokenPipe, {}};
  return {WriteResult::Outcome::Failed, reason_of(error)};
}

std::optional<std::string> LinuxPlatform::check_output_file(const std::string& path) {
  if (path.empty()) return std::string("empty file name");
  struct stat found {};
  if (::stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) return std::string("is a folder");
  // The file is made beside its final name and renamed over it: a trial
  // temporary file, removed at once, says whether that can be done (the
  // permission bits alone do not tell for root or on special file systems).
  std::string trial = temporary_name(path);
  const int fd = ::mkostemp(trial.data(), O_CLOEXEC);
  if (fd < 0) return reason_of(errno);
  (void)::close(fd);
  (void)::unlink(trial.c_str());
  return std::nullopt;
}

std::optional<std::string> LinuxPlatform::write_file_whole(const std::string& path,
                                                           const FileContent& content) {
  if (auto refused = check_output_file(path)) return refused;
  std::string temporary = temporary_name(path);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return reason_of(errno);
  // A new file has mode 0600; the report gets what any created file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  errno = 0;
  bool done = ::fchmod(fd, 0666 & ~mask) == 0;
  int error = errno;
  // After a failed write the rest of the content is made but not written.
  const auto write = [fd, &done, &error](std::string_view bytes) {
    if (!done) return;
    errno = 0;
    done = sys::write_all(fd, bytes.data(), bytes.size());
    error = errno;
  };
  try {
    content(write);
  } catch (...) {
    (void)::close(fd);
    (void)::unlink(temporary.c_str());
    throw;
  }
  if (done) {
    errno = 0;
    done = ::fsync(fd) == 0;
    error = errno;
  }
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (done) return std::nullopt;
  (void)::unlink(temporary.c_str());
  return reason_of(error);
}

}  // namespace ferrowick::platform
