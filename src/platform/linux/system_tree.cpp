/*
 * Builds a SystemFacts record by reading small text files under /proc and /sys below a given root
 * directory. Small readers turn a path into text, a trimmed first line, a number or a flag, and
 * the list parser turns a CPU list into ranges that the two public list functions and the core
 * count share. A file that is missing or does not parse gives an empty optional, so one unreadable
 * fact leaves the others intact. LinuxPlatform::system_facts calls this with "/" and then fills
 * some of the gaps from uname and sysconf. Order matters where several sources write the same
 * fact.
 */
#include "platform/linux/system_tree.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "platform/linux/linux_platform.h"

namespace ferrowick::platform {
namespace {

// Reads to the end of the stream instead of asking for a size, because files in /proc report a
// size of 0. An empty file gives an empty string, not nothing. With root "/" the joined path
// starts with two slashes, which Linux treats as one.
std::optional<std::string> read_text(const std::string& root, const std::string& path) {
  std::ifstream file(root + path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The result points into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r");
  return text.substr(first, last - first + 1);
}

// The first line of a one-value file, trimmed; nothing for a missing or
// empty file.
std::optional<std::string> read_value(const std::string& root, const std::string& path) {
  const std::optional<std::string> text = read_text(root, path);
  if (!text) return std::nullopt;
  const std::string_view value = trimmed(std::string_view(*text).substr(0, text->find('\n')));
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

// The whole text must be the number: "12" reads as 12, while "12 kB", " 12", "+12", an empty text
// and a value out of Number's range all give nothing.
template <typename Number>
std::optional<Number> whole(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename Number>
std::optional<Number> read_number(const std::string& root, const std::string& path) {
  const std::optional<std::string> value = read_value(root, path);
  return value ? whole<Number>(*value) : std::nullopt;
}

// A number other than 0 and 1 counts as unknown, not as true.
std::optional<bool> read_flag(const std::string& root, const std::string& path) {
  const std::optional<int> value = read_number<int>(root, path);
  if (!value || (*value != 0 && *value != 1)) return std::nullopt;
  return *value == 1;
}

// The value after "key:" on a line of a "key: value" file.
std::optional<std::string> field(std::string_view text, std::string_view key) {
  // The first line with the key wins. A key with nothing after its colon gives an empty string, so
  // callers that need a value must check for that too.
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == key)
      return std::string(trimmed(line.substr(colon + 1)));
  }
  return std::nullopt;
}

// Each range of a CPU list as (first, last), or nothing when malformed.
std::optional<std::vector<std::pair<int, int>>> cpu_ranges(std::string_view list) {
  // "0-3,8" gives (0, 3) and (8, 8). One bad item, such as "3-1" or "x", rejects the whole list. A
  // list that is returned holds at least one range, which cpu_list_first relies on.
  list = trimmed(list);
  if (list.empty()) return std::nullopt;
  std::vector<std::pair<int, int>> ranges;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const auto dash = item.find('-');
    const std::optional<int> first = whole<int>(item.substr(0, dash));
    const std::optional<int> last =
        dash == std::string_view::npos ? first : whole<int>(item.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    ranges.emplace_back(*first, *last);
  }
  return ranges;
}

}  // namespace

std::optional<int> cpu_list_count(std::string_view list) {
  const auto ranges = cpu_ranges(list);
  if (!ranges) return std::nullopt;
  int count = 0;
  // Both ends belong to a range: "0-3,8" counts 4 + 1 = 5.
  for (const auto& [first, last] : *ranges) count += last - first + 1;
  return count;
}

std::optional<int> cpu_list_first(std::string_view list) {
  const auto ranges = cpu_ranges(list);
  if (!ranges) return std::nullopt;
  // The first CPU as the list is written; the ranges are not sorted here.
  return ranges->front().first;
}

SystemFacts read_system_tree(const std::string& root) {
  SystemFacts facts;
  const std::string cpus = "/sys/devices/system/cpu/";
  if (const auto cpuinfo = read_text(root, "/proc/cpuinfo")) {
    std::string model = cpu_model_from_cpuinfo(*cpuinfo);
    if (!model.empty()) facts.cpu_model = std::move(model);
  }
  const std::optional<std::string> online = read_value(root, cpus + "online");
  if (online) facts.logical_cores = cpu_list_count(*online);
  // Physical cores: the distinct (package, core) pairs of the CPUs online.
  if (const auto ranges = online ? cpu_ranges(*online) : std::nullopt) {
    std::set<std::pair<int, int>> cores;
    bool complete = true;
    for (const auto& [first, last] : *ranges) {
      // One CPU without a readable pair ends the search, and physical_cores then stays unset
      // rather than too low.
      for (int cpu = first; cpu <= last && complete; ++cpu) {
        const std::string topology = cpus + "cpu" + std::to_string(cpu) + "/topology/";
        const auto package = read_number<int>(root, topology + "physical_package_id");
        const auto core = read_number<int>(root, topology + "core_id");
        complete = package && core;
        if (complete) cores.emplace(*package, *core);
      }
    }
    if (complete) facts.physical_cores = static_cast<int>(cores.size());
  }
  facts.smt = read_flag(root, cpus + "smt/active");
  // The kernel's own flag comes first. Without it, four logical CPUs with the pairs (0,0), (0,0),
  // (0,1), (0,1) make two cores, and 4 > 2 means SMT is on.
  if (!facts.smt && facts.logical_cores && facts.physical_cores)
    facts.smt = *facts.logical_cores > *facts.physical_cores;

  const std::optional<std::string> status = read_text(root, "/proc/self/status");
  if (status) {
    facts.allowed_cpus = field(*status, "Cpus_allowed_list");
    if (facts.allowed_cpus) facts.allowed_cpu_count = cpu_list_count(*facts.allowed_cpus);
    const std::optional<std::string> tracer = field(*status, "TracerPid");
    // The kernel writes 0 when no process traces this one. The emulator and Valgrind checks below
    // overwrite this text, so the last match is the one reported.
    if (tracer && *tracer != "0" && !tracer->empty()) facts.under_tool = "a tracer (process " + *tracer + ")";
    // A user-mode emulator started by name keeps its own name for the
    // process; one the kernel starts for a foreign binary cannot be told.
    const std::optional<std::string> name = field(*status, "Name");
    if (name && name->starts_with("qemu-")) facts.under_tool = "the emulator " + *name;
  }
  // The frequency of the first CPU the process may use, or of CPU 0.
  const int cpu = facts.allowed_cpus ? cpu_list_first(*facts.allowed_cpus).value_or(0) : 0;
  const std::string frequency = cpus + "cpu" + std::to_string(cpu) + "/cpufreq/";
  facts.governor = read_value(root, frequency + "scaling_governor");
  facts.frequency_min_khz = read_number<std::int64_t>(root, frequency + "scaling_min_freq");
  facts.frequency_max_khz = read_number<std::int64_t>(root, frequency + "scaling_max_freq");
  facts.frequency_current_khz = read_number<std::int64_t>(root, frequency + "scaling_cur_freq");
  // acpi-cpufreq and amd-pstate say whether boost is allowed; intel_pstate
  // says the opposite.
  facts.boost = read_flag(root, cpus + "cpufreq/boost");
  if (!facts.boost) {
    if (const auto no_turbo = read_flag(root, cpus + "intel_pstate/no_turbo")) facts.boost = !*no_turbo;
  }

  if (const auto loadavg = read_value(root, "/proc/loadavg")) {
    // The line starts with the one-minute average: "0.52 0.58 0.59 1/467 1234" gives 0.52.
    facts.load_average = whole<double>(std::string_view(*loadavg).substr(0, loadavg->find(' ')));
  }
  facts.address_randomisation = read_number<int>(root, "/proc/sys/kernel/randomize_va_space");
  facts.kernel_release = read_value(root, "/proc/sys/kernel/osrelease");
  // Valgrind's tools run the program with their preloaded library mapped.
  if (const auto maps = read_text(root, "/proc/self/maps");
      maps && maps->find("vgpreload") != std::string::npos)
    facts.under_tool = "valgrind";
  return facts;
}

}  // namespace ferrowick::platform
