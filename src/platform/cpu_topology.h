// Which processors the machine has and how they share cores, as the kernel
// describes them, and which of them this process may run on.
#pragma once

#include <string>
#include <vector>

namespace ferrowick::platform {

// One hardware thread (a logical CPU).
struct CpuThread {
  int cpu = 0;
  bool online = true;
  int package = -1;  // physical package (socket); -1 when the kernel does not say
  int core = -1;     // core within the package; -1 when the kernel does not say
  friend bool operator==(const CpuThread&, const CpuThread&) = default;
};

struct CpuTopology {
  std::vector<CpuThread> threads;  // ascending by cpu; empty when the tree was missing
};

// Reads the tree the kernel keeps in /sys/devices/system/cpu from `root`:
// the cpuN folders, the "online" list (or each folder's "online" file), and
// each online thread's topology/physical_package_id and topology/core_id.
// A missing or unreadable tree gives no threads; a missing file, an unknown
// fact. Never throws.
CpuTopology read_cpu_topology(const std::string& root);

// The CPUs in a kernel list such as "0-3,8,10-11", ascending; empty for text
// that is not such a list.
std::vector<int> parse_cpu_list(const std::string& text);

}  // namespace ferrowick::platform
