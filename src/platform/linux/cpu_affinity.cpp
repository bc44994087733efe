// The CPUs the process may run on, and the machine's topology, for --jobs.
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/linux/linux_platform.h"

namespace ferrowick::platform {
namespace {

// A mask large enough for the kernel's CPU count, grown until the call fits.
std::vector<int> affinity_of_this_process() {
  for (int capacity = 1024; capacity <= (1 << 20); capacity *= 2) {
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(capacity),
                                                               [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) return {};
    const std::size_t bytes = CPU_ALLOC_SIZE(capacity);
    if (::sched_getaffinity(0, bytes, set.get()) != 0) {
      if (errno == EINVAL) continue;
      return {};
    }
    std::vector<int> cpus;
    for (int cpu = 0; cpu < capacity; ++cpu) {
      if (CPU_ISSET_S(static_cast<std::size_t>(cpu), bytes, set.get())) cpus.push_back(cpu);
    }
    return cpus;
  }
  return {};
}

}  // namespace

std::vector<int> LinuxPlatform::allowed_cpus() { return affinity_of_this_process(); }

CpuTopology LinuxPlatform::cpu_topology() {
  if (!topology_) topology_ = read_cpu_topology("/sys/devices/system/cpu");
  return *topology_;
}

bool LinuxPlatform::stdin_is_pipe() {
  struct stat status {};
  return ::fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace ferrowick::platform
