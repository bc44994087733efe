#include "platform/linux/child_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/linux/linux_platform.h"
#include "platform/linux/signal_handling.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

// What the child reports on its status pipe before it gives up.
enum class Stage : int { Pin = 1, Run = 2 };

// Crosses the status pipe as raw bytes, which works because both ends are the same program image.
// It is far smaller than PIPE_BUF, so the pipe never splits it.
struct StartFailure {
  int stage = 0;
  int error = 0;
};

// Resetting to -1 makes a second close harmless. start() relies on this when close_all() runs
// after some ends are already closed.
void close_fd(int& fd) {
  if (fd >= 0) (void)::close(fd);
  fd = -1;
}

// From fork to execv only async-signal-safe calls: the argument vector and
// the CPU set are built before the fork.
[[noreturn]] void run_child(const char* program, char* const* argv, const cpu_set_t* cpus,
                            const sigset_t& mask, pid_t parent, const int (&ends)[3], int status_fd) {
  const auto fail = [status_fd](Stage stage) {
    // errno is copied first, before write() can change it.
    const StartFailure failure{static_cast<int>(stage), errno};
    // Nothing more can be done when even this fails: the parent sees the status.
    if (::write(status_fd, &failure, sizeof failure) < 0) ::_exit(127);
    ::_exit(127);
  };
  // Killed with the parent; a parent already gone before the call is seen
  // by the parent id.
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  (void)::setpgid(0, 0);
  (void)::sigprocmask(SIG_SETMASK, &mask, nullptr);
  // The CPU mask survives execv, so the program is pinned from its first instruction.
  if (cpus != nullptr && ::sched_setaffinity(0, sizeof *cpus, cpus) != 0) fail(Stage::Pin);
  // Out of the way of 0-2 first, in case a pipe got one of them.
  int moved[3];
  // With ends of 1, 4 and 6, for example, a direct dup2 onto 1 could overwrite an end still
  // needed. The copies get numbers from 10 up and close themselves at execv.
  for (int i = 0; i < 3; ++i) {
    moved[i] = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 10);
    if (moved[i] < 0) fail(Stage::Run);
  }
  // dup2 leaves close-on-exec off on the new descriptor, so 0, 1 and 2 stay open in the program.
  for (int i = 0; i < 3; ++i) {
    if (::dup2(moved[i], i) < 0) fail(Stage::Run);
  }
  ::execv(program, argv);
  // Reached only when execv failed, since on success it does not return.
  fail(Stage::Run);
  ::_exit(127);
}

// The argument vector, the CPU set and the signal mask of a child, all
// built before the fork.
class Launch {
 public:
  explicit Launch(const ChildSpec& spec) {
    words_.reserve(spec.arguments.size() + 1);
    words_.push_back(spec.program);
    words_.insert(words_.end(), spec.arguments.begin(), spec.arguments.end());
    argv_.reserve(words_.size() + 1);
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    CPU_ZERO(&cpus);
    if (spec.cpu) {
      if (*spec.cpu < 0 || *spec.cpu >= CPU_SETSIZE) {
        refusal = "no CPU " + std::to_string(*spec.cpu) + " on this system";
      } else {
        CPU_SET(static_cast<std::size_t>(*spec.cpu), &cpus);
        pinned = true;
      }
    }
    (void)::sigemptyset(&mask);
    if (spec.hold_stop_signals) {
      for (const int sig : {SIGINT, SIGTERM, SIGHUP}) (void)::sigaddset(&mask, sig);
    }
  }
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;
  ~Launch() = default;

  [[nodiscard]] const char* program() const { return words_.front().c_str(); }
  [[nodiscard]] char* const* argv() const { return argv_.data(); }

  cpu_set_t cpus{};
  bool pinned = false;
  sigset_t mask{};
  std::string refusal;  // why it cannot start at all

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// The child's standard streams and its status pipe; whatever is still open
// when it goes is closed.
struct Pipes {
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  int status[2] = {-1, -1};

  Pipes() = default;
  Pipes(const Pipes&) = delete;
  Pipes& operator=(const Pipes&) = delete;
  ~Pipes() {
    for (int* pipe : {input, output, errors, status}) {
      close_fd(pipe[0]);
      close_fd(pipe[1]);
    }
  }
  std::optional<std::string> open() {
    for (int* pipe : {input, output, errors, status}) {
      if (::pipe2(pipe, O_CLOEXEC) != 0) return "cannot make a pipe: " + std::string(std::strerror(errno));
    }
    return std::nullopt;
  }
};

std::string failure_text(const StartFailure& failure, const ChildSpec& spec) {
  const std::string reason = std::strerror(failure.error);
  if (failure.stage == static_cast<int>(Stage::Pin))
    return "cannot run on CPU " + std::to_string(spec.cpu.value_or(-1)) + ": " + reason;
  return "cannot run '" + spec.program + "': " + reason;
}

std::int64_t monotonic_seconds() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec;
}

// Whether the process is in a stop (state T, or t under a tracer), as
// /proc/PID/stat says: "PID (name) STATE ...".
bool is_stopped(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[512];
  const long got = sys::read_some(fd, text, sizeof text - 1);
  (void)::close(fd);
  if (got <= 0) return false;
  const std::string_view stat(text, static_cast<std::size_t>(got));
  const auto close = stat.rfind(')');
  if (close == std::string_view::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state == 'T' || state == 't';
}

// Turns a wait status into text: exit code 3 gives "exited with status 3", SIGKILL gives "killed
// by signal 9 (Killed)".
std::string describe(int status) {
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    return "killed by signal " + std::to_string(number) + " (" + ::strsignal(number) + ")";
  }
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

ChildProcesses::~ChildProcesses() { end_all(); }

ChildStart ChildProcesses::start(const ChildSpec& spec) {
  const Launch launch(spec);
  if (!launch.refusal.empty()) return {std::nullopt, launch.refusal};
  Pipes pipes;
  if (auto failed = pipes.open()) return {std::nullopt, *failed};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Nothing was started: the caller ends what already runs.
    const std::string reason = std::strerror(errno);
    return {std::nullopt, "cannot start a process: " + reason};
  }
  if (pid == 0) {
    const int ends[3] = {pipes.input[0], pipes.output[1], pipes.errors[1]};
    run_child(launch.program(), launch.argv(), launch.pinned ? &launch.cpus : nullptr, launch.mask, parent,
              ends, pipes.status[1]);
  }
  // Also here, so that the group exists before anyone signals it.
  (void)::setpgid(pid, pid);
  signals::note_child_group(pid);
  for (int* end : {&pipes.input[0], &pipes.output[1], &pipes.errors[1], &pipes.status[1]}) close_fd(*end);

  StartFailure failure;
  const long got = sys::read_some(pipes.status[0], &failure, sizeof failure);
  if (got > 0) {
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    signals::forget_child_group(pid);
    return {std::nullopt, failure_text(failure, spec)};
  }
  Child child;
  child.pid = pid;
  child.input = std::exchange(pipes.input[1], -1);
  child.output = std::exchange(pipes.output[0], -1);
  child.errors = std::exchange(pipes.errors[0], -1);
  children_.push_back(std::move(child));
  return {static_cast<int>(children_.size() - 1), {}};
}

// False for an unknown index, for an input already closed, or when the write fails.
bool ChildProcesses::send(int child, std::string_view bytes) {
  if (child < 0 || static_cast<std::size_t>(child) >= children_.size()) return false;
  const int fd = children_[static_cast<std::size_t>(child)].input;
  return fd >= 0 && sys::write_all(fd, bytes.data(), bytes.size());
}

// Gives the child end of file on its standard input. Later send() calls return false, and closing
// again does nothing.
void ChildProcesses::close_input(int child) {
  if (child >= 0 && static_cast<std::size_t>(child) < children_.size())
    close_fd(children_[static_cast<std::size_t>(child)].input);
}

std::optional<int> ChildProcesses::wait() {
  for (;;) {
    // A child whose streams have both ended is reaped and returned first.
    for (std::size_t i = 0; i < children_.size(); ++i) {
      Child& child = children_[i];
      if (child.returned || child.output >= 0 || child.errors >= 0) continue;
      reap(child);
      child.returned = true;
      return static_cast<int>(i);
    }
    // A quiet second also returns, so that the caller can keep a time limit.
    if (!read_some_output() || quiet_) return std::nullopt;
  }
}

// The count is the total since the start, not new bytes: with 10 bytes stored, asking for 8
// returns Arrived at once and asking for 12 waits. Nothing is removed from the stored text.
ChildProcesses::OutputWait ChildProcesses::wait_output(int child, std::size_t bytes) {
  if (child < 0 || static_cast<std::size_t>(child) >= children_.size()) return OutputWait::Ended;
  const Child& watched = children_[static_cast<std::size_t>(child)];
  while (watched.output_text.size() < bytes) {
    if (watched.output < 0) return OutputWait::Ended;
    if (!read_some_output()) return watched.output < 0 ? OutputWait::Ended : OutputWait::Interrupted;
  }
  return OutputWait::Arrived;
}

bool ChildProcesses::read_some_output() {
  std::vector<pollfd> watched;
  std::vector<std::pair<Child*, int*>> owners;
  for (Child& child : children_) {
    for (int* fd : {&child.output, &child.errors}) {
      if (*fd < 0) continue;
      watched.push_back(pollfd{*fd, POLLIN, 0});
      owners.emplace_back(&child, fd);
    }
  }
  if (watched.empty()) return false;
  // A wait that sees no output for a second looks for children someone
  // stopped.
  const int ready = ::poll(watched.data(), watched.size(), 1000);
  quiet_ = ready == 0;
  if (ready < 0) return errno != EINTR;
  if (ready == 0) {
    name_stopped_children();
    return true;
  }
  for (std::size_t i = 0; i < watched.size(); ++i) {
    if (watched[i].revents == 0) continue;
    auto [child, fd] = owners[i];
    char buffer[4096];
    const long got = sys::read_some(*fd, buffer, sizeof buffer);
    if (got <= 0) {
      close_fd(*fd);
      continue;
    }
    std::string& text = fd == &child->output ? child->output_text : child->error_text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// Blocks until the process has exited, and does its work once per child. wait4 is used because it
// also returns the resource usage of this one child.
void ChildProcesses::reap(Child& child) {
  if (child.reaped) return;
  int status = 0;
  rusage usage{};
  pid_t got = -1;
  do {
    got = ::wait4(child.pid, &status, 0, &usage);
  } while (got < 0 && errno == EINTR);
  child.reaped = true;
  signals::forget_child_group(child.pid);
  close_fd(child.input);
  if (got < 0) {
    // Reaped by someone else (SIGCHLD ignored): the status is lost.
    child.end = {ChildEnd::Kind::Exited, 0, "ended with an unknown status"};
    return;
  }
  if (WIFSIGNALED(status)) {
    child.end = {ChildEnd::Kind::Signalled, WTERMSIG(status), describe(status)};
  } else {
    child.end = {ChildEnd::Kind::Exited, WEXITSTATUS(status), describe(status)};
  }
  // Linux gives ru_maxrss in KiB, so no conversion is needed.
  child.end.max_resident_kib = usage.ru_maxrss;
}

const ChildProcesses::Child* ChildProcesses::find(int child) const {
  if (child < 0 || static_cast<std::size_t>(child) >= children_.size()) return nullptr;
  return &children_[static_cast<std::size_t>(child)];
}

std::string ChildProcesses::output(int child) const {
  const Child* found = find(child);
  return found != nullptr ? found->output_text : std::string{};
}

std::string ChildProcesses::error_output(int child) const {
  const Child* found = find(child);
  return found != nullptr ? found->error_text : std::string{};
}

// An unknown index gives a default ChildEnd, and so does a child that has not been reaped yet.
ChildEnd ChildProcesses::end(int child) const {
  const Child* found = find(child);
  return found != nullptr ? found->end : ChildEnd{};
}

void ChildProcesses::signal_all(int signal_number) {
  for (const Child& child : children_) {
    if (child.reaped) continue;
    (void)::kill(-child.pid, signal_number);
    // A stopped child would only hold the request, so it is continued; a
    // running one is not, as it would count the continue as a stop.
    if (signal_number != SIGKILL && is_stopped(child.pid)) (void)::kill(-child.pid, SIGCONT);
  }
}

void ChildProcesses::name_stopped_children() {
  const std::int64_t now = monotonic_seconds();
  for (Child& child : children_) {
    if (child.reaped) continue;
    if (!is_stopped(child.pid)) {
      child.stopped_since = -1;
      child.named_stopped = false;
      continue;
    }
    if (child.stopped_since < 0) child.stopped_since = now;
    if (child.named_stopped || now - child.stopped_since < stopped_notice_seconds) continue;
    child.named_stopped = true;
    if (notice_)
      notice_("ferrowick: child process " + std::to_string(child.pid) + " has been stopped for " +
              std::to_string(now - child.stopped_since) + " s; the series waits for it (kill -CONT " +
              std::to_string(child.pid) + " lets it go on)\n");
  }
}

// All are killed before the first is reaped, so they end side by side. Marking them returned keeps
// wait() from reporting them, and a second call finds nothing to do.
void ChildProcesses::end_all() {
  signal_all(SIGKILL);
  for (Child& child : children_) {
    close_fd(child.output);
    close_fd(child.errors);
    reap(child);
    child.returned = true;
  }
}

// ---- the platform's calls ----------------------------------------------------

std::string LinuxPlatform::own_executable() { return "/proc/self/exe"; }
ChildStart LinuxPlatform::start_child(const ChildSpec& spec) { return children_.start(spec); }
bool LinuxPlatform::send_to_child(int child, std::string_view bytes) { return children_.send(child, bytes); }
void LinuxPlatform::close_child_input(int child) { children_.close_input(child); }
std::optional<int> LinuxPlatform::wait_child() { return children_.wait(); }
bool LinuxPlatform::wait_child_output(int child, std::size_t bytes) {
  // Other signals (a resized window, a stop and continue) only cut the wait
  // short.
  for (;;) {
    const ChildProcesses::OutputWait got = children_.wait_output(child, bytes);
    if (got != ChildProcesses::OutputWait::Interrupted) return got == ChildProcesses::OutputWait::Arrived;
    if (stop_request() != StopRequest::None) return false;
  }
}
std::string LinuxPlatform::child_output(int child) { return children_.output(child); }
std::string LinuxPlatform::child_error_output(int child) { return children_.error_output(child); }
ChildEnd LinuxPlatform::child_end(int child) { return children_.end(child); }
void LinuxPlatform::interrupt_children() { children_.signal_all(SIGINT); }
void LinuxPlatform::terminate_children() { children_.signal_all(SIGTERM); }
void LinuxPlatform::end_children() { children_.end_all(); }
void LinuxPlatform::hang_up_children() { children_.signal_all(SIGHUP); }

}  // namespace ferrowick::platform
