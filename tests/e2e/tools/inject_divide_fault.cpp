// inject-divide-fault PID: delivers SIGFPE to a running process as the
// processor's integer divide fault would (si_code FPE_INTDIV), so that a test
// can raise error 11 in the real binary at a moment it chooses, such as the
// final key wait, while the screen is in use. A SIGFPE sent with kill(2)
// alone says it came from a process (SI_USER); through ptrace the signal is
// stopped on its way in, its origin rewritten, and then let through.
//
// Exit status 0 when the signal went in, 1 on any failure.
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "inject-divide-fault: %s: %s\n", what, std::strerror(errno));
  return 1;
}

// ptrace takes the signal to deliver in its pointer-sized data argument.
void* signal_argument(long sig) {
  return reinterpret_cast<void*>(sig);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: inject-divide-fault PID\n");
    return 2;
  }
  const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
  if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) return fail("attach");
  if (::kill(pid, SIGFPE) != 0) return fail("kill");
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, __WALL) < 0) return fail("wait");
    if (!WIFSTOPPED(status)) {
      std::fprintf(stderr, "inject-divide-fault: the process ended first\n");
      return 1;
    }
    const int sig = WSTOPSIG(status);
    if ((status >> 16) != 0 || sig != SIGFPE) {
      // A stop of another kind, or another signal on its way: let it pass.
      const long pass_on = (status >> 16) != 0 ? 0 : sig;
      if (::ptrace(PTRACE_CONT, pid, nullptr, signal_argument(pass_on)) != 0) return fail("continue");
      continue;
    }
    siginfo_t info{};
    if (::ptrace(PTRACE_GETSIGINFO, pid, nullptr, &info) != 0) return fail("read the signal");
    info.si_code = FPE_INTDIV;
    if (::ptrace(PTRACE_SETSIGINFO, pid, nullptr, &info) != 0) return fail("rewrite the signal");
    if (::ptrace(PTRACE_DETACH, pid, nullptr, signal_argument(SIGFPE)) != 0) {
      return fail("detach");
    }
    return 0;
  }
}
