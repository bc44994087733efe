/*
 * Turns a set of allowed CPU numbers and the machine's topology into the order workers take CPUs,
 * and counts the cores behind them. Both entry points go through cores_of, so order and count rest
 * on the same grouping. Nothing is kept between calls.
 */
#include "measure/cpu_order.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ferrowick::cli {
namespace {

// The allowed, online threads grouped by core, each group ascending, the
// groups in the order of their first thread.
std::vector<std::vector<int>> cores_of(const platform::CpuTopology& topology, std::span<const int> allowed) {
  // Sorting here is what puts each group, and the groups themselves, in ascending order; dropping
  // duplicates keeps a CPU from being handed out twice.
  std::vector<int> cpus(allowed.begin(), allowed.end());
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());

  std::vector<std::vector<int>> cores;
  std::map<std::pair<int, int>, std::size_t> index;  // (package, core) -> position in cores
  for (const int cpu : cpus) {
    const auto thread = std::find_if(topology.threads.begin(), topology.threads.end(),
                                     [cpu](const platform::CpuThread& t) { return t.cpu == cpu; });
    if (thread != topology.threads.end() && !thread->online) continue;
    const bool described = thread != topology.threads.end() && thread->core >= 0;
    if (described) {
      const auto [slot, added] = index.try_emplace({thread->package, thread->core}, cores.size());
      if (!added) {
        cores[slot->second].push_back(cpu);
        continue;
      }
    }
    cores.push_back({cpu});
  }
  return cores;
}

}  // namespace

std::vector<int> worker_cpu_order(const platform::CpuTopology& topology, std::span<const int> allowed) {
  const std::vector<std::vector<int>> cores = cores_of(topology, allowed);
  std::vector<int> order;
  // With cores {0,4} and {1,5}, round 0 gives 0, 1 and round 1 gives 4, 5.
  for (std::size_t round = 0; order.size() < std::size(allowed); ++round) {
    const std::size_t before = order.size();
    for (const std::vector<int>& core : cores) {
      if (round < core.size()) order.push_back(core[round]);
    }
    // Offline or repeated entries keep the order shorter than `allowed`, so a round that adds
    // nothing has to end the loop.
    if (order.size() == before) break;
  }
  return order;
}

int allowed_core_count(const platform::CpuTopology& topology, std::span<const int> allowed) {
  return static_cast<int>(cores_of(topology, allowed).size());
}

}  // namespace ferrowick::cli
