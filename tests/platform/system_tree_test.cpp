// The machine's facts read from a fake /proc and /sys tree: each fact where
// the tree gives it, nothing where it does not.
#include "platform/linux/system_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace ferrowick::platform {
namespace {

// A directory of small files under the system's temporary directory, standing in for the root that
// read_system_tree is given. It lasts as long as the object, so a tree has to outlive the call
// that reads it. The random number in its name keeps trees apart that exist at the same time, such
// as traced and under_valgrind in one test below.
class FakeTree {
 public:
  // The keys are paths below the root and must not start with a slash: joining an absolute path
  // with root_ would drop root_ and write to the real path.
  explicit FakeTree(const std::map<std::string, std::string>& files)
      : root_(std::filesystem::temp_directory_path() /
              ("ferrowick-tree-" + std::to_string(std::random_device{}()))) {
    for (const auto& [path, text] : files) {
      const std::filesystem::path file = root_ / path;
      std::filesystem::create_directories(file.parent_path());
      // The stream is a temporary, so it is flushed and closed at the end of this statement and
      // the text is on disk before anything reads the tree.
      std::ofstream(file) << text;
    }
    // The loop creates directories only for the files it writes. With an empty map this line is
    // what makes the root exist.
    std::filesystem::create_directories(root_);
  }
  ~FakeTree() { std::filesystem::remove_all(root_); }
  // The destructor deletes the directory, so a copy going out of scope would take the files away
  // from the object it was copied from.
  FakeTree(const FakeTree&) = delete;
  FakeTree& operator=(const FakeTree&) = delete;
  [[nodiscard]] std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

// Gives each CPU its topology files. The position in the list is the CPU's number and the pair is
// its package and its core: {{0, 0}, {0, 0}, {0, 1}} puts cpu0 and cpu1 on core 0 of package 0 and
// cpu2 on core 1. The list of CPUs online is not written here; tests that need it add it
// themselves.
std::map<std::string, std::string> topology(const std::vector<std::pair<int, int>>& package_and_core) {
  std::map<std::string, std::string> files;
  for (std::size_t cpu = 0; cpu < package_and_core.size(); ++cpu) {
    const std::string dir = "sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    files[dir + "physical_package_id"] = std::to_string(package_and_core[cpu].first) + "\n";
    files[dir + "core_id"] = std::to_string(package_and_core[cpu].second) + "\n";
  }
  return files;
}

// Four CPUs share two cores, so the expected 4 logical and 2 physical cores also yield SMT, as no
// smt/active file is written. The frequency facts must come from cpu2, the first CPU in the
// allowed list "2-3".
TEST(SystemTree, EveryFactTheTreeGives) {
  std::map<std::string, std::string> files = topology({{0, 0}, {0, 0}, {0, 1}, {0, 1}});
  files["proc/cpuinfo"] = "processor\t: 0\nmodel name\t: Test CPU 3000\n";
  files["sys/devices/system/cpu/online"] = "0-3\n";
  files["sys/devices/system/cpu/cpu2/cpufreq/scaling_governor"] = "powersave\n";
  files["sys/devices/system/cpu/cpu2/cpufreq/scaling_min_freq"] = "800000\n";
  files["sys/devices/system/cpu/cpu2/cpufreq/scaling_max_freq"] = "3600000\n";
  files["sys/devices/system/cpu/cpu2/cpufreq/scaling_cur_freq"] = "2400123\n";
  // A governor that differs from cpu2's, so that reading cpu0 out of habit would fail the test.
  files["sys/devices/system/cpu/cpu0/cpufreq/scaling_governor"] = "performance\n";  // not the first allowed
  files["sys/devices/system/cpu/cpufreq/boost"] = "1\n";
  // TracerPid 0 means that nobody traces the process, hence no tool is expected below. The allowed
  // list is kept as text, "2-3", and also counted, 2.
  files["proc/self/status"] = "Name:\tferrowick\nTracerPid:\t0\nCpus_allowed_list:\t2-3\n";
  // Of the three averages only the first, 1.50, is expected as the load.
  files["proc/loadavg"] = "1.50 1.00 0.50 2/100 1234\n";
  files["proc/sys/kernel/randomize_va_space"] = "2\n";
  files["proc/sys/kernel/osrelease"] = "6.1.0-test\n";
  const FakeTree tree(files);
  const SystemFacts facts = read_system_tree(tree.root());
  EXPECT_EQ(facts.cpu_model, "Test CPU 3000");
  EXPECT_EQ(facts.logical_cores, 4);
  EXPECT_EQ(facts.physical_cores, 2);
  EXPECT_EQ(facts.smt, true) << "two CPUs per core where the kernel does not say";
  EXPECT_EQ(facts.governor, "powersave");
  EXPECT_EQ(facts.frequency_min_khz, 800'000);
  EXPECT_EQ(facts.frequency_max_khz, 3'600'000);
  EXPECT_EQ(facts.frequency_current_khz, 2'400'123);
  EXPECT_EQ(facts.boost, true);
  EXPECT_EQ(facts.allowed_cpus, "2-3");
  EXPECT_EQ(facts.allowed_cpu_count, 2);
  EXPECT_EQ(facts.load_average, 1.5);
  EXPECT_EQ(facts.address_randomisation, 2);
  EXPECT_EQ(facts.kernel_release, "6.1.0-test");
  EXPECT_EQ(facts.under_tool, std::nullopt);
  EXPECT_EQ(facts.c_library, std::nullopt) << "no file tells it";
}

// One CPU a core, and the kernel silent on SMT: SMT is off, not on.
TEST(SystemTree, OneCpuACoreIsNoSmt) {
  std::map<std::string, std::string> files = topology({{0, 0}, {0, 1}, {0, 2}});
  files["sys/devices/system/cpu/online"] = "0-2\n";
  const FakeTree tree(files);
  const SystemFacts facts = read_system_tree(tree.root());
  EXPECT_EQ(facts.logical_cores, 3);
  EXPECT_EQ(facts.physical_cores, 3);
  EXPECT_EQ(facts.smt, false);
}

TEST(SystemTree, NothingGuessedFromAnEmptyTree) {
  const FakeTree tree({});
  const SystemFacts facts = read_system_tree(tree.root());
  // For the optional facts the test is for presence, not for value: a 0 filled in for a missing
  // file would fail here as well.
  EXPECT_FALSE(facts.cpu_model || facts.logical_cores || facts.physical_cores || facts.smt ||
               facts.governor || facts.boost || facts.frequency_min_khz || facts.frequency_max_khz ||
               facts.frequency_current_khz || facts.load_average || facts.allowed_cpus ||
               facts.allowed_cpu_count || facts.address_randomisation || facts.kernel_release ||
               facts.under_tool);
}

TEST(SystemTree, TheKernelsOwnWordsWinAndToolsAreSeen) {
  // Both CPUs have core id 0 but lie in different packages. Counting core ids alone would give 1
  // core; the package and the core id together give the expected 2.
  std::map<std::string, std::string> files = topology({{0, 0}, {1, 0}});
  files["sys/devices/system/cpu/online"] = "0-1\n";
  files["sys/devices/system/cpu/smt/active"] = "0\n";
  // This file states the opposite of the fact: 1 here means that boost is false.
  files["sys/devices/system/cpu/intel_pstate/no_turbo"] = "1\n";
  files["proc/self/status"] = "TracerPid:\t812\nCpus_allowed_list:\t0-1\n";
  files["proc/loadavg"] = "garbage\n";
  const FakeTree traced(files);
  SystemFacts facts = read_system_tree(traced.root());
  EXPECT_EQ(facts.physical_cores, 2) << "two packages of one core each";
  EXPECT_EQ(facts.smt, false);
  EXPECT_EQ(facts.boost, false) << "no_turbo 1 is boost off";
  EXPECT_EQ(facts.under_tool, "a tracer (process 812)");
  EXPECT_EQ(facts.load_average, std::nullopt);

  // The maps tell a preloaded tool only where something can be preloaded:
  // by the variable, or by the loader's own list.
  files["proc/self/maps"] =
      "4000000-4001000 r-xp 00000000 08:01 1 /usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so\n";
  // One way of preloading per case: the text passed as the second argument of read_system_tree,
  // and whether the tree has an etc/ld.so.preload.
  struct Preload {
    std::string_view variable;
    bool listed;
    std::optional<std::string> tool;
  };
  // The maps name valgrind and TracerPid is 812 in all three cases. With either sign of
  // preloading, valgrind is reported ahead of the tracer; with neither, the maps do not count and
  // the tracer is the answer.
  for (const auto& [variable, listed, tool] :
       {Preload{"/usr/libexec/valgrind/vgpreload_core-amd64-linux.so", false, "valgrind"},
        Preload{"", true, "valgrind"}, Preload{"", false, "a tracer (process 812)"}}) {
    // A fresh copy for each case, so that the ld.so.preload of the second case does not reach the
    // third.
    std::map<std::string, std::string> preloading = files;
    if (listed) preloading["etc/ld.so.preload"] = "/usr/lib/libpreloaded.so\n";
    const FakeTree under_valgrind(preloading);
    EXPECT_EQ(read_system_tree(under_valgrind.root(), variable).under_tool, tool)
        << "LD_PRELOAD '" << variable << "', ld.so.preload " << listed;
  }

  // The maps go and TracerPid becomes 0, which leaves the process name as the only sign of a tool.
  files.erase("proc/self/maps");
  files["proc/self/status"] = "Name:\tqemu-aarch64\nTracerPid:\t0\n";
  const FakeTree emulated(files);
  EXPECT_EQ(read_system_tree(emulated.root()).under_tool, "the emulator qemu-aarch64");
}

// Processor blocks of /proc/cpuinfo, with "physical id" and "core id" where given.
std::string cpuinfo(const std::vector<std::optional<std::pair<int, int>>>& blocks) {
  std::string text;
  for (std::size_t cpu = 0; cpu < blocks.size(); ++cpu) {
    text += "processor\t: " + std::to_string(cpu) + "\nmodel name\t: Test CPU\n";
    // A block without a pair gets no id lines at all, which is how a processor that lacks them is
    // made.
    if (blocks[cpu])
      text += "physical id\t: " + std::to_string(blocks[cpu]->first) +
              "\ncore id\t\t: " + std::to_string(blocks[cpu]->second) + "\n";
    // The blank line ends the processor's block.
    text += "\n";
  }
  return text;
}

// Cores are counted as different pairs of package and core id, and the cases settle which source
// supplies the pairs. No smt/active file is written, because a 0 there would make the count that
// of the CPUs online.
TEST(SystemTree, PhysicalCoresFromCpuinfoWhereEveryProcessorHasThemElseFromTheTopology) {
  using Pair = std::optional<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::vector<Pair> cpuinfo_pairs;
    std::vector<std::pair<int, int>> topology_pairs;
    std::optional<int> physical_cores;
  };
  // In the second case cpuinfo has four different pairs and the topology just one, so 4 shows that
  // cpuinfo is preferred. In the third, one block lacks ids: the other blocks hold only two
  // different pairs, and the expected 4 comes from the topology. With no pairs in either source
  // there is no count, not a guess from the CPUs online.
  const Case cases[] = {
      {"cpuinfo alone", {Pair{{0, 0}}, Pair{{0, 0}}, Pair{{0, 1}}, Pair{{0, 1}}}, {}, 2},
      {"cpuinfo over the topology",
       {Pair{{0, 0}}, Pair{{0, 1}}, Pair{{1, 0}}, Pair{{1, 1}}},
       {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
       4},
      {"a processor without ids",
       {Pair{{0, 0}}, std::nullopt, Pair{{0, 1}}, Pair{{0, 1}}},
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
       4},
      {"fewer processors than online", {Pair{{0, 0}}, Pair{{0, 1}}}, {{0, 0}, {0, 0}, {0, 0}, {0, 1}}, 2},
      {"neither", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> files = topology(c.topology_pairs);
    files["proc/cpuinfo"] = cpuinfo(c.cpuinfo_pairs);
    // Four CPUs are online in each case, which is what makes the text with two blocks incomplete.
    files["sys/devices/system/cpu/online"] = "0-3\n";
    const FakeTree tree(files);
    EXPECT_EQ(read_system_tree(tree.root()).physical_cores, c.physical_cores) << c.what;
  }
}

// With SMT inactive the cores are the CPUs online, and the model is read
// from /proc/cpuinfo as far as its first model name, wherever that lies.
TEST(SystemTree, SmtInactiveCountsTheCpusOnlineAsCores) {
  struct Case {
    const char* what;
    std::string cpuinfo;
    std::string model;
  };
  // Pushes whatever follows it more than 3000 characters into the text, so that a read that stops
  // early would miss the model.
  const std::string flags = "flags\t\t: " + std::string(3000, 'f') + "\n";
  // In the last case the empty model name must not end the search, as the board's name comes only
  // after the long line.
  const Case cases[] = {
      {"no ids in the text", cpuinfo({std::nullopt, std::nullopt, std::nullopt, std::nullopt}), "Test CPU"},
      {"the model name after a long line", "processor\t: 0\n" + flags + "model name\t: Far CPU\n\n",
       "Far CPU"},
      {"an empty model name, a board's model at the end",
       "processor\t: 0\nmodel name\t:\n\n" + flags + "Model\t\t: Board 4\n", "Board 4"},
  };
  for (const Case& c : cases) {
    // No topology files are written and none of the texts has core ids, so the 4 cores can come
    // only from the online list "0-3".
    std::map<std::string, std::string> files;
    files["proc/cpuinfo"] = c.cpuinfo;
    files["sys/devices/system/cpu/online"] = "0-3\n";
    files["sys/devices/system/cpu/smt/active"] = "0\n";
    const FakeTree tree(files);
    const SystemFacts facts = read_system_tree(tree.root());
    EXPECT_EQ(facts.physical_cores, 4) << c.what;
    EXPECT_EQ(facts.smt, false) << c.what;
    EXPECT_EQ(facts.cpu_model, c.model) << c.what;
  }
}

TEST(SystemTree, CpuListsInTheKernelsForm) {
  struct Case {
    std::string list;
    std::optional<int> count;
    std::optional<int> first;
  };
  // "2-3,6,8-9" counts 2 + 1 + 2 = 5 CPUs and starts at 2; the line feed that ends a kernel file
  // is accepted. One bad entry voids the whole list: "0,a" gives no first CPU either, although its
  // 0 is readable. An empty list, a reversed range and a range without an end give nothing too,
  // rather than a count of 0.
  const Case cases[] = {
      {"0", 1, 0},
      {"0-14", 15, 0},
      {"2-3,6,8-9\n", 5, 2},
      {"", std::nullopt, std::nullopt},
      {"3-1", std::nullopt, std::nullopt},
      {"0,a", std::nullopt, std::nullopt},
      {"1-", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpu_list_count(c.list), c.count) << c.list;
    EXPECT_EQ(cpu_list_first(c.list), c.first) << c.list;
  }
}

}  // namespace
}  // namespace ferrowick::platform
