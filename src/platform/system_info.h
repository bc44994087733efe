// What the machine is: the facts a measurement report names and the CPUs the
// workers of --jobs are placed on (the measuring mode only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cpu_topology.h"

namespace ferrowick::platform {

// What a measurement report names about the machine it ran on. Each fact is
// empty where the system does not give it, never guessed.
struct SystemFacts {
  std::optional<std::string> cpu_model;
  std::optional<int> logical_cores;     // processors online
  std::optional<int> physical_cores;    // distinct cores among them
  std::optional<bool> smt;              // simultaneous multithreading active
  std::optional<std::string> governor;  // the frequency governor of the first CPU this process may use
  std::optional<bool> boost;            // turbo or boost frequencies allowed
  std::optional<std::int64_t> frequency_min_khz;  // of that CPU, as its governor may set it
  std::optional<std::int64_t> frequency_max_khz;
  std::optional<std::int64_t> frequency_current_khz;
  std::optional<double> load_average;       // over the last minute, when asked
  std::optional<std::string> allowed_cpus;  // the CPUs this process may run on, "0-3,6"
  std::optional<int> allowed_cpu_count;
  std::optional<int> address_randomisation;  // the kernel's setting: 0 off, 1 partial, 2 full
  std::optional<std::string> kernel_release;
  std::optional<std::string> c_library;   // "glibc 2.36"
  std::optional<std::string> under_tool;  // "valgrind", "a tracer (process 812)"
};

class SystemInfo {
 public:
  // Asked when a series starts and when it ends, not at start-up.
  virtual SystemFacts system_facts() = 0;
  // The CPUs this process may run on (its affinity mask), ascending; empty
  // when the system does not say.
  virtual std::vector<int> allowed_cpus() = 0;
  // The machine's threads and cores, read once and kept.
  virtual CpuTopology cpu_topology() = 0;

 protected:
  SystemInfo() = default;
  SystemInfo(const SystemInfo&) = default;
  SystemInfo& operator=(const SystemInfo&) = default;
  ~SystemInfo() = default;
};

}  // namespace ferrowick::platform
