// Where workers go: one thread per physical core first, then the siblings;
// offline and forbidden CPUs never.
#include "measure/cpu_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

using platform::CpuThread;
using platform::CpuTopology;

// Four cores with two threads each, siblings numbered n and n + 4.
CpuTopology smt_pairs() {
  CpuTopology topology;
  for (int cpu = 0; cpu < 8; ++cpu) topology.threads.push_back(CpuThread{cpu, true, 0, cpu % 4});
  return topology;
}

// Two cores with adjacent siblings (0,1) and (2,3), one offline thread (3).
CpuTopology adjacent_with_offline() {
  return CpuTopology{{{0, true, 0, 0}, {1, true, 0, 0}, {2, true, 0, 1}, {3, false, -1, -1}}};
}

// Two packages whose cores share numbers.
CpuTopology two_packages() {
  return CpuTopology{{{0, true, 0, 0}, {1, true, 1, 0}, {2, true, 0, 0}, {3, true, 1, 0}}};
}

struct Case {
  std::string name;
  CpuTopology topology;
  std::vector<int> allowed;
  std::vector<int> order;
  int cores;
};

TEST(WorkerCpuOrder, FillsEveryPhysicalCoreBeforeItsSiblings) {
  const std::vector<Case> cases = {
      {"smt pairs, all allowed", smt_pairs(), {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
      {"smt pairs, mask unsorted", smt_pairs(), {7, 4, 0, 5}, {0, 5, 7, 4}, 3},
      {"smt pairs, siblings only", smt_pairs(), {4, 5}, {4, 5}, 2},
      {"adjacent siblings", adjacent_with_offline(), {0, 1, 2}, {0, 2, 1}, 2},
      {"offline cpu left out", adjacent_with_offline(), {0, 1, 2, 3}, {0, 2, 1}, 2},
      {"restricted mask", adjacent_with_offline(), {1, 2}, {1, 2}, 2},
      {"one cpu", adjacent_with_offline(), {1}, {1}, 1},
      {"packages kept apart", two_packages(), {0, 1, 2, 3}, {0, 1, 2, 3}, 2},
      {"cpu the tree does not name", adjacent_with_offline(), {0, 1, 9}, {0, 9, 1}, 2},
      {"no tree", CpuTopology{}, {5, 3, 4}, {3, 4, 5}, 3},
      {"nothing allowed", smt_pairs(), {}, {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(worker_cpu_order(c.topology, c.allowed), c.order) << c.name;
    EXPECT_EQ(allowed_core_count(c.topology, c.allowed), c.cores) << c.name;
  }
}

}  // namespace
}  // namespace ferrowick::cli
