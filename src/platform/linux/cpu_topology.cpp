// Read with the system calls alone, through the reader of the system facts:
// file streams and std::filesystem would link the C++ locale machinery into
// the program, whose relocated tables every start would pay for.
#include "platform/cpu_topology.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/linux/system_tree.h"

namespace ferrowick::platform {
namespace {

// The first line of a file without its line end; nothing for a missing or
// empty file.
std::optional<std::string> first_line(const std::string& path) {
  std::optional<std::string> text = read_file_text(path);
  if (!text || text->empty()) return std::nullopt;
  text->resize(std::min(text->size(), text->find('\n')));
  return text;
}

// Accepts the text only if all of it is one number from 0 up that fits an int: "12" passes, while
// "", "12 ", "-1" and "+1" do not.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<int> number_in(const std::string& path) {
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

namespace {

// Whether the entry is a folder, following a link as the kernel's tree may
// have them. The 64-bit forms: on a 32-bit system the others fail on a
// file system whose inode numbers do not fit 32 bits.
bool is_folder(const std::string& folder, const dirent64& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat64 found {};
  return ::stat64((folder + "/" + entry.d_name).c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

}  // namespace

CpuTopology read_cpu_topology(const std::string& root) {
  CpuTopology topology;
  DIR* const folder = ::opendir(root.c_str());
  if (folder == nullptr) return topology;
  while (const dirent64* entry = ::readdir64(folder)) {
    const auto cpu = thread_number(entry->d_name);
    if (cpu && is_folder(root, *entry)) topology.threads.push_back(CpuThread{*cpu});
  }
  (void)::closedir(folder);
  std::sort(topology.threads.begin(), topology.threads.end(),
            [](const CpuThread& a, const CpuThread& b) { return a.cpu < b.cpu; });

  const auto online_list = first_line(root + "/online");
  const std::vector<int> online = online_list ? parse_cpu_list(*online_list) : std::vector<int>{};
  for (CpuThread& thread : topology.threads) {
    const std::string cpu_folder = root + "/cpu" + std::to_string(thread.cpu);
    if (online_list) {
      thread.online = std::binary_search(online.begin(), online.end(), thread.cpu);
    } else {
      // The boot CPU often has no "online" file: it cannot be taken offline.
      const auto flag = number_in(cpu_folder + "/online");
      thread.online = !flag || *flag != 0;
    }
    if (!thread.online) continue;
    thread.package = number_in(cpu_folder + "/topology/physical_package_id").value_or(-1);
    thread.core = number_in(cpu_folder + "/topology/core_id").value_or(-1);
  }
  return topology;
}

}  // namespace ferrowick::platform
