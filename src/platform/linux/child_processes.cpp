/*
 * Starts children, gathers what they print and tells how each one ended. A child is known by its
 * index in children_, which only ever grows, so an index stays valid. start() forks and then
 * blocks on a status pipe that shows whether execv worked. From then on the waiting calls go
 * through read_some_output(), which polls the open output pipes of all children together, so one
 * child's text is stored even while another is waited for. Once both streams of a child have
 * closed, wait() reaps it and hands out its index once.
 */
#include "platform/linux/child_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  std::vector<std::string> words;
  words.reserve(spec.arguments.size() + 1);
  words.push_back(spec.program);
  words.insert(words.end(), spec.arguments.begin(), spec.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into the strings of words, so words must be complete before this loop and
  // unchanged until the fork.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (spec.cpu) {
    if (*spec.cpu < 0 || *spec.cpu >= CPU_SETSIZE)
      return {std::nullopt, "no CPU " + std::to_string(*spec.cpu) + " on this system"};
    CPU_SET(static_cast<std::size_t>(*spec.cpu), &cpus);
  }

  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  int status[2] = {-1, -1};
  const auto close_all = [&] {
    for (int* pipe : {input, output, errors, status}) {
      close_fd(pipe[0]);
      close_fd(pipe[1]);
    }
  };
  // Close-on-exec keeps these ends out of children started later. A later child holding a copy of
  // input[1] would stop this one from seeing the end of its input.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0 ||
      ::pipe2(status, O_CLOEXEC) != 0) {
    // The text is taken before close_all(), whose close calls may change errno.
    const std::string reason = std::strerror(errno);
    close_all();
    return {std::nullopt, "cannot make a pipe: " + reason};
  }
  sigset_t mask;
  (void)::sigemptyset(&mask);
  // A blocked signal stays blocked across execv. Without the option the mask is empty, so the
  // child starts with nothing blocked, whatever this process blocks.
  if (spec.hold_stop_signals) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) (void)::sigaddset(&mask, sig);
  }
  // Taken before the fork, so that the child can compare it with its getppid().
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const std::string reason = std::strerror(errno);
    close_all();
    return {std::nullopt, "cannot start a process: " + reason};
  }
  if (pid == 0) {
    const int ends[3] = {input[0], output[1], errors[1]};
    run_child(spec.program.c_str(), argv.data(), spec.cpu ? &cpus : nullptr, mask, parent, ends, status[1]);
  }
  // Also here, so that the group exists before anyone signals it.
  (void)::setpgid(pid, pid);
  signals::note_child_group(pid);
  // A pipe reports its end only when the last write end is closed. If the parent kept its copies,
  // the read below and the later output reads would never see one.
  close_fd(input[0]);
  close_fd(output[1]);
  close_fd(errors[1]);
  close_fd(status[1]);

  StartFailure failure;
  // Blocks until the child has executed the program or given up. A successful execv closes the
  // child's end, so the read returns 0; a failure delivers a StartFailure.
  const long got = sys::read_some(status[0], &failure, sizeof failure);
  close_fd(status[0]);
  if (got > 0) {
    // The failed child is reaped here and never enters children_, so it leaves no zombie and uses
    // up no index.
    close_all();
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    signals::forget_child_group(pid);
    const std::string reason = std::strerror(failure.error);
    if (failure.stage == static_cast<int>(Stage::Pin))
      return {std::nullopt, "cannot run on CPU " + std::to_string(*spec.cpu) + ": " + reason};
    return {std::nullopt, "cannot run '" + spec.program + "': " + reason};
  }
  Child child;
  child.pid = pid;
  child.input = input[1];
  child.output = output[0];
  child.errors = errors[0];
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
      // An ended stream is marked by -1. The returned flag keeps a finished child from being
      // handed out again.
      if (child.returned || child.output >= 0 || child.errors >= 0) continue;
      reap(child);
      child.returned = true;
      return static_cast<int>(i);
    }
    // Nothing is left to report, or a signal interrupted the poll; the caller gets the same empty
    // result for both.
    if (!read_some_output()) return std::nullopt;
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
  // These pointers into children_ hold only while no child is added, which is the case throughout
  // this function.
  std::vector<std::pair<Child*, int*>> owners;
  for (Child& child : children_) {
    for (int* fd : {&child.output, &child.errors}) {
      if (*fd < 0) continue;
      watched.push_back(pollfd{*fd, POLLIN, 0});
      owners.emplace_back(&child, fd);
    }
  }
  if (watched.empty()) return false;
  if (::poll(watched.data(), watched.size(), -1) < 0) return errno != EINTR;
  for (std::size_t i = 0; i < watched.size(); ++i) {
    // A hangup counts as well as readable data. Text still in the pipe is read first, and only
    // then does read report the end.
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
    // The negative id addresses the whole process group. Reaped children are skipped because the
    // system may have given their number to another process.
    if (!child.reaped) (void)::kill(-child.pid, signal_number);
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
    // Text read before an interruption stays stored, so the next round goes on from there.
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

}  // namespace ferrowick::platform
