// The CPU tree as the kernel lays it out, rebuilt in a temporary folder.
#include "platform/cpu_topology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace ferrowick::platform {
namespace {

namespace fs = std::filesystem;

// Checks how a CPU folder tree is turned into a list of threads. Each Tree pairs a set of small
// files with the threads they should yield: build_tree writes the files under the test temp
// folder, read_cpu_topology reads them back, and the folder is removed after the comparison. A
// missing root and the CPU list parser are tested without any files.
struct Tree {
  std::string name;
  std::map<std::string, std::string> files;  // path under the root -> contents
  // In order: CPU number, online, package, core; -1 stands for a fact that is offline, absent or
  // unreadable.
  std::vector<CpuThread> expected;
};

fs::path build_tree(const Tree& tree) {
  fs::path root = fs::path(testing::TempDir()) / ("cpu_tree_" + tree.name);
  // A folder left by an interrupted run would add stale CPUs to the result.
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [path, text] : tree.files) {
    // An ofstream creates no folders, so the parents must exist first.
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  return root;
}

TEST(CpuTopology, ReadsThreadsCoresAndOnlineStateFromTheTree) {
  // In smt_pairs, CPUs 0 and 2 share core 0, and cpufreq must not count as a CPU. In
  // offline_in_list, cpu10 has a core_id but is missing from "0,2", so its core stays -1; it also
  // sorts after 2, by number and not by text.
  const std::vector<Tree> trees = {
      {"smt_pairs",
       {{"online", "0-3\n"},
        {"cpu0/topology/core_id", "0\n"},
        {"cpu0/topology/physical_package_id", "0\n"},
        {"cpu1/topology/core_id", "1\n"},
        {"cpu1/topology/physical_package_id", "0\n"},
        {"cpu2/topology/core_id", "0\n"},
        {"cpu2/topology/physical_package_id", "0\n"},
        {"cpu3/topology/core_id", "1\n"},
        {"cpu3/topology/physical_package_id", "0\n"},
        {"cpufreq/policy0/scaling_governor", "performance\n"}},
       {{0, true, 0, 0}, {1, true, 0, 1}, {2, true, 0, 0}, {3, true, 0, 1}}},
      // An offline thread keeps its folder but loses its topology.
      {"offline_in_list",
       {{"online", "0,2\n"},
        {"cpu0/topology/core_id", "0\n"},
        {"cpu1/online", "0\n"},
        {"cpu2/topology/core_id", "2\n"},
        {"cpu10/topology/core_id", "10\n"}},
       {{0, true, -1, 0}, {1, false, -1, -1}, {2, true, -1, 2}, {10, false, -1, -1}}},
      // No list: each folder's own flag, and the boot CPU has none.
      {"per_folder_flags",
       {{"cpu0/topology/core_id", "0\n"},
        {"cpu1/online", "1\n"},
        {"cpu1/topology/core_id", "4\n"},
        {"cpu2/online", "0\n"}},
       {{0, true, -1, 0}, {1, true, -1, 4}, {2, false, -1, -1}}},
      {"unreadable_facts",
       {{"online", "0-1\n"}, {"cpu0/topology/core_id", "x\n"}, {"cpu1/topology/core_id", "-1\n"}},
       {{0, true, -1, -1}, {1, true, -1, -1}}},
  };
  for (const Tree& tree : trees) {
    const fs::path root = build_tree(tree);
    EXPECT_EQ(read_cpu_topology(root.string()).threads, tree.expected) << tree.name;
    fs::remove_all(root);
  }
}

TEST(CpuTopology, AMissingTreeGivesNoThreads) {
  EXPECT_TRUE(
      read_cpu_topology((fs::path(testing::TempDir()) / "no_such_cpu_tree").string()).threads.empty());
}

TEST(CpuTopology, ParsesKernelCpuLists) {
  // Reversed, open-ended or non-numeric text gives an empty list; "1,1,0" comes back sorted
  // without its duplicate.
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"0-3\n", {0, 1, 2, 3}},
      {"0,2,4-5", {0, 2, 4, 5}},
      {"7", {7}},
      {"", {}},
      {"3-1", {}},
      {"0-", {}},
      {"a", {}},
      {"1,1,0", {0, 1}},
  };
  for (const auto& [text, cpus] : cases) EXPECT_EQ(parse_cpu_list(text), cpus) << text;
}

}  // namespace
}  // namespace ferrowick::platform
