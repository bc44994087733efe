/*
 * Reads the machine's CPU threads from a sysfs-style directory tree. Folder names give the thread
 * numbers, the "online" files tell which threads are in use, and the topology files place those in
 * a package and core. What is missing or unreadable gives an empty list or -1 instead of an error.
 */
#include "platform/cpu_topology.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace ferrowick::platform {
namespace {

std::optional<std::string> first_line(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line)) return std::nullopt;
  return line;
}

// Accepts the text only if all of it is one number from 0 up that fits an int: "12" passes, while
// "", "12 ", "-1" and "+1" do not.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<int> number_in(const std::filesystem::path& path) {
  const auto line = first_line(path);
  return line ? whole_number(*line) : std::nullopt;
}

// "cpu12" -> 12; anything else (cpufreq, cpuidle) is not a thread.
std::optional<int> thread_number(const std::string& name) {
  if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) return std::nullopt;
  return whole_number(std::string_view(name).substr(3));
}

}  // namespace

// Reads lists such as "0-2,5", which gives 0, 1, 2, 5. One bad item, such as "3-1" or the empty
// one after a trailing comma, makes the whole result empty.
std::vector<int> parse_cpu_list(const std::string& text) {
  std::vector<int> cpus;
  std::string_view rest(text);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) rest.remove_suffix(1);
  if (rest.empty()) return cpus;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto dash = item.find('-');
    const auto first = whole_number(item.substr(0, dash));
    // A single number is a range of one, so "5" runs from 5 to 5.
    const auto last = dash == std::string_view::npos ? first : whole_number(item.substr(dash + 1));
    if (!first || !last || *last < *first) return {};
    for (int cpu = *first; cpu <= *last; ++cpu) cpus.push_back(cpu);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Ranges may overlap or come out of order; read_cpu_topology() needs the result sorted for its
  // binary search.
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

CpuTopology read_cpu_topology(const std::string& root) {
  namespace fs = std::filesystem;
  CpuTopology topology;
  std::error_code error;
  fs::directory_iterator entries(root, error);
  if (error) return topology;
  for (const fs::directory_entry& entry : entries) {
    const auto cpu = thread_number(entry.path().filename().string());
    if (cpu && entry.is_directory(error)) topology.threads.push_back(CpuThread{*cpu});
  }
  // Directory entries come in no fixed order. Sorting by number puts cpu2 before cpu10, which
  // sorting by name would not.
  std::sort(topology.threads.begin(), topology.threads.end(),
            [](const CpuThread& a, const CpuThread& b) { return a.cpu < b.cpu; });

  const fs::path base(root);
  const auto online_list = first_line(base / "online");
  const std::vector<int> online = online_list ? parse_cpu_list(*online_list) : std::vector<int>{};
  for (CpuThread& thread : topology.threads) {
    const fs::path folder = base / ("cpu" + std::to_string(thread.cpu));
    // The list in the root folder decides for all threads when it can be read; the per-thread
    // files are only the fallback.
    if (online_list) {
      thread.online = std::binary_search(online.begin(), online.end(), thread.cpu);
    } else {
      // The boot CPU often has no "online" file: it cannot be taken offline.
      const auto flag = number_in(folder / "online");
      thread.online = !flag || *flag != 0;
    }
    // An offline thread stays in the result, but its package and core are not read.
    if (!thread.online) continue;
    // -1 stands for an id that is missing or not a whole number.
    thread.package = number_in(folder / "topology" / "physical_package_id").value_or(-1);
    thread.core = number_in(folder / "topology" / "core_id").value_or(-1);
  }
  return topology;
}

}  // namespace ferrowick::platform
