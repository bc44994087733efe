// The measuring mode's output: standard streams whose write errors are
// reported, and report files reached as the shell's `>` reaches them.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/linux/linux_platform.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

std::string reason_of(int error) { return error == 0 ? "no progress" : std::strerror(error); }

// "dir/" of "dir/name", "" of "name".
std::string folder_prefix(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A template for mkostemp beside the file: "dir/.name.XXXXXX".
std::string temporary_name(const std::string& path) {
  const std::string folder = folder_prefix(path);
  return folder + "." + path.substr(folder.size()) + ".XXXXXX";
}

// The name a write to a path that does not exist creates: a symbolic link
// to nowhere is followed to the name it points to, as open follows it.
std::string through_links(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit
    std::array<char, PATH_MAX> target{};
    const ssize_t got = ::readlink(current.c_str(), target.data(), target.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= target.size()) return current;
    const std::string_view next(target.data(), static_cast<std::size_t>(got));
    // A relative target is relative to the link's folder.
    std::string followed = next.front() == '/' ? std::string() : folder_prefix(current);
    followed += next;
    current = std::move(followed);
  }
  return current;
}

// The file a path names, every link followed: the temporary file goes
// beside it, so the links stay.
std::string real_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string whole(real);
  std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  return whole;
}

// What is at an output path, and how it is written.
struct Target {
  enum class Kind { New, Regular, Direct, Refused };
  Kind kind = Kind::New;
  std::string path;  // after the links
  struct stat found {};
  std::string refusal;  // for Refused
};

Target find_target(const std::string& path) {
  Target target;
  if (::stat(path.c_str(), &target.found) != 0) {
    if (errno != ENOENT) return {Target::Kind::Refused, path, {}, reason_of(errno)};
    target.path = through_links(path);
    return target;
  }
  const mode_t type = target.found.st_mode & S_IFMT;
  if (type == S_IFREG) {
    target.kind = Target::Kind::Regular;
    target.path = real_path(path);
  } else if (type == S_IFCHR || type == S_IFIFO) {
    // Opened by the name given, as `>` opens it (/dev/stdout on a pipe).
    target.kind = Target::Kind::Direct;
    target.path = path;
  } else {
    target.kind = Target::Kind::Refused;
    // A block device would take the report over its contents: not a place
    // for one, whatever `>` would do.
    target.refusal = type == S_IFDIR   ? "is a folder"
                     : type == S_IFBLK ? "is a block device"
                                       : "is not a file, a character device or a FIFO";
  }
  return target;
}

// The signals that end the process unless caught: held while a temporary
// file exists, so that none ends it with the file left behind. One that
// comes meanwhile acts once the file is renamed or removed.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig :
         {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF})
      sigaddset(&held, sig);
    (void)::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { (void)::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

// Hands `content` a writer into fd: after a failed write the rest of the
// content is made but not written. True when every byte was written; else
// errno's value for why not is in `error`.
bool write_content(int fd, const BatchStreams::FileContent& content, int& error) {
  bool done = true;
  error = 0;
  content([fd, &done, &error](std::string_view bytes) {
    if (!done) return;
    errno = 0;
    done = sys::write_all(fd, bytes.data(), bytes.size());
    error = errno;
  });
  return done;
}

// A device or a FIFO takes the bytes as they come, as after `>`.
std::optional<std::string> write_through(const Target& target, const BatchStreams::FileContent& content) {
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return reason_of(errno);
  int error = 0;
  bool done = false;
  try {
    done = write_content(fd, content, error);
  } catch (...) {
    (void)::close(fd);
    throw;
  }
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done) return std::nullopt;
  return reason_of(error);
}

// A temporary file beside the target, renamed over it when whole.
std::optional<std::string> write_replacing(const Target& target, const BatchStreams::FileContent& content) {
  const EndingSignalsHeld held;
  std::string temporary = temporary_name(target.path);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return reason_of(errno);
  // A new file has mode 0600: the report gets what a created file gets, or
  // what the file it replaces had, and that file's owner where allowed.
  mode_t mode = 0;
  if (target.kind == Target::Kind::Regular) {
    mode = target.found.st_mode & 07777;
    (void)!::fchown(fd, target.found.st_uid, target.found.st_gid);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  errno = 0;
  bool done = ::fchmod(fd, mode) == 0;
  int error = errno;
  try {
    if (done) done = write_content(fd, content, error);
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
  if (done && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (done) return std::nullopt;
  (void)::unlink(temporary.c_str());
  return reason_of(error);
}

// "/abs/folder/name" of a path that does not exist yet.
std::string normalised_new_name(const std::string& path) {
  const std::string folder = folder_prefix(path);
  return real_path(folder.empty() ? "." : folder) + "/" + path.substr(folder.size());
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
  const Target target = find_target(path);
  if (target.kind == Target::Kind::Refused) return target.refusal;
  // The kernel's own answer for this process's effective ids, as open
  // would give it: root may write a read-only file, a user may not.
  if (target.kind != Target::Kind::New && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
    return reason_of(errno);
  if (target.kind == Target::Kind::Direct) return std::nullopt;
  // The file is made beside its final name and renamed over it: a trial
  // temporary file, removed at once, says whether that can be done.
  std::string trial = temporary_name(target.path);
  const int fd = ::mkostemp(trial.data(), O_CLOEXEC);
  if (fd < 0) return reason_of(errno);
  (void)::close(fd);
  (void)::unlink(trial.c_str());
  return std::nullopt;
}

std::optional<std::string> LinuxPlatform::write_file_whole(const std::string& path,
                                                           const FileContent& content) {
  if (auto refused = check_output_file(path)) return refused;
  const Target target = find_target(path);
  if (target.kind == Target::Kind::Direct) return write_through(target, content);
  return write_replacing(target, content);
}

bool LinuxPlatform::same_output_file(const std::string& first, const std::string& second) {
  const Target one = find_target(first);
  const Target other = find_target(second);
  if (one.kind == Target::Kind::Refused || other.kind == Target::Kind::Refused) return false;
  const bool one_found = one.kind != Target::Kind::New;
  if (one_found != (other.kind != Target::Kind::New)) return false;
  if (one_found) return one.found.st_dev == other.found.st_dev && one.found.st_ino == other.found.st_ino;
  return normalised_new_name(one.path) == normalised_new_name(other.path);
}

}  // namespace ferrowick::platform
