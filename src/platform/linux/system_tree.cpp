#include "platform/linux/system_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <utility>

#include "platform/linux/linux_platform.h"

namespace ferrowick::platform {

// The one reader of the kernel's files: by the system calls alone (they are
// small, and a stream's set-up costs more than reading them). With `enough`,
// small chunks, and the text read so far once `enough` accepts it: the
// kernel makes some files as they are read, and a small chunk then asks it
// for little more than is needed.
std::optional<std::string> read_file_text(const std::string& path, bool (*enough)(std::string_view)) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  const std::size_t chunk_bytes = enough != nullptr ? 1024 : sizeof chunk;
  bool failed = false;
  for (;;) {
    const ssize_t count = ::read(fd, chunk, chunk_bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      failed = count < 0;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(count));
    if (enough != nullptr && enough(text)) break;
  }
  (void)::close(fd);
  if (failed) return std::nullopt;
  return text;
}

namespace {

std::optional<std::string> read_text(const std::string& root, const std::string& path,
                                     bool (*enough)(std::string_view) = nullptr) {
  return read_file_text(root + path, enough);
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

namespace {

// A path under the kernel's CPU directory (built when needed: a string
// constructed before main could already fail for want of memory).
std::string cpu_path(std::string_view rest) { return std::string("/sys/devices/system/cpu/").append(rest); }

// The distinct (package, core) pairs of the "physical id" and "core id"
// lines, where every processor of the text has both (x86 kernels give them);
// nothing otherwise.
std::optional<int> cores_in_cpuinfo(std::string_view cpuinfo, int processors) {
  constexpr int none = -1;  // no "physical id" yet in this processor's block
  std::set<std::pair<int, int>> cores;
  int package = none;
  int blocks = 0;
  int paired = 0;
  while (!cpuinfo.empty()) {
    const auto end = cpuinfo.find('\n');
    const std::string_view line = cpuinfo.substr(0, end);
    cpuinfo = end == std::string_view::npos ? std::string_view{} : cpuinfo.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, colon));
    const int value = whole<int>(trimmed(line.substr(colon + 1))).value_or(none);
    if (key == "processor") {
      ++blocks;
      package = none;
    } else if (key == "physical id") {
      package = value < 0 ? none : value;
    } else if (key == "core id") {
      if (package == none || value < 0) return std::nullopt;
      cores.emplace(package, value);
      ++paired;
      package = none;
    }
  }
  if (blocks != processors || paired != blocks || cores.empty()) return std::nullopt;
  return static_cast<int>(cores.size());
}

// The same pairs from the topology directories of the CPUs online.
std::optional<int> cores_in_topology(const std::string& root, std::string_view online) {
  const auto ranges = cpu_ranges(online);
  if (!ranges) return std::nullopt;
  std::set<std::pair<int, int>> cores;
  for (const auto& [first, last] : *ranges) {
    for (int cpu = first; cpu <= last; ++cpu) {
      const std::string topology = cpu_path("cpu" + std::to_string(cpu) + "/topology/");
      const auto package = read_number<int>(root, topology + "physical_package_id");
      const auto core = read_number<int>(root, topology + "core_id");
      if (!package || !core) return std::nullopt;
      cores.emplace(*package, *core);
    }
  }
  return static_cast<int>(cores.size());
}

// A complete "model name" line with a value: the first key the model is
// taken from, so nothing after it can change the model.
bool has_model_name(std::string_view cpuinfo) {
  const auto complete = cpuinfo.rfind('\n');
  if (complete == std::string_view::npos) return false;
  const std::optional<std::string> model = field(cpuinfo.substr(0, complete), "model name");
  return model && !model->empty();
}

void read_processor_facts(const std::string& root, SystemFacts& facts) {
  const std::optional<std::string> online = read_value(root, cpu_path("online"));
  if (online) facts.logical_cores = cpu_list_count(*online);
  facts.smt = read_flag(root, cpu_path("smt/active"));
  // With SMT inactive no core has a second thread online: each CPU online
  // is a core. Then /proc/cpuinfo is needed for the model alone, and the
  // kernel, which on x86 asks every processor for its clock as it writes
  // its block, need not write them all.
  const bool one_thread_a_core = facts.smt == false && facts.logical_cores;
  if (one_thread_a_core) facts.physical_cores = facts.logical_cores;
  const std::optional<std::string> cpuinfo =
      read_text(root, "/proc/cpuinfo", one_thread_a_core ? has_model_name : nullptr);
  if (cpuinfo) {
    std::string model = cpu_model_from_cpuinfo(*cpuinfo);
    if (!model.empty()) facts.cpu_model = std::move(model);
  }
  // Physical cores: the distinct (package, core) pairs of the CPUs online,
  // from the text already read where it has them.
  if (!facts.physical_cores && cpuinfo && facts.logical_cores)
    facts.physical_cores = cores_in_cpuinfo(*cpuinfo, *facts.logical_cores);
  if (!facts.physical_cores && online) facts.physical_cores = cores_in_topology(root, *online);
  if (!facts.smt && facts.logical_cores && facts.physical_cores)
    facts.smt = *facts.logical_cores > *facts.physical_cores;
}

// Whether the dynamic loader may have mapped a library the program does not
// name: only then can the process's maps show a tool's preloaded library.
bool may_preload(const std::string& root, std::string_view preload_variable) {
  return !preload_variable.empty() || ::access((root + "/etc/ld.so.preload").c_str(), F_OK) == 0;
}

void read_process_facts(const std::string& root, std::string_view preload_variable, SystemFacts& facts) {
  const std::optional<std::string> status = read_text(root, "/proc/self/status");
  if (status) {
    facts.allowed_cpus = field(*status, "Cpus_allowed_list");
    if (facts.allowed_cpus) facts.allowed_cpu_count = cpu_list_count(*facts.allowed_cpus);
    const std::optional<std::string> tracer = field(*status, "TracerPid");
    if (tracer && *tracer != "0" && !tracer->empty()) facts.under_tool = "a tracer (process " + *tracer + ")";
    // A user-mode emulator started by name keeps its own name for the
    // process; one the kernel starts for a foreign binary cannot be told.
    const std::optional<std::string> name = field(*status, "Name");
    if (name && name->starts_with("qemu-")) facts.under_tool = "the emulator " + *name;
  }
  // Valgrind's tools run the program with their preloaded library mapped.
  if (!may_preload(root, preload_variable)) return;
  if (const auto maps = read_text(root, "/proc/self/maps");
      maps && maps->find("vgpreload") != std::string::npos)
    facts.under_tool = "valgrind";
}

void read_frequency_facts(const std::string& root, SystemFacts& facts) {
  // The frequency of the first CPU the process may use, or of CPU 0.
  const int cpu = facts.allowed_cpus ? cpu_list_first(*facts.allowed_cpus).value_or(0) : 0;
  // Without a frequency driver (virtual machines) the folder is missing, and
  // one look at it tells for its four files.
  const std::string frequency = cpu_path("cpu" + std::to_string(cpu) + "/cpufreq/");
  if (::access((root + frequency).c_str(), F_OK) == 0) {
    facts.governor = read_value(root, frequency + "scaling_governor");
    facts.frequency_min_khz = read_number<std::int64_t>(root, frequency + "scaling_min_freq");
    facts.frequency_max_khz = read_number<std::int64_t>(root, frequency + "scaling_max_freq");
    facts.frequency_current_khz = read_number<std::int64_t>(root, frequency + "scaling_cur_freq");
  }
  // acpi-cpufreq and amd-pstate say whether boost is allowed; intel_pstate
  // says the opposite.
  facts.boost = read_flag(root, cpu_path("cpufreq/boost"));
  if (!facts.boost) {
    if (const auto no_turbo = read_flag(root, cpu_path("intel_pstate/no_turbo"))) facts.boost = !*no_turbo;
  }
}

}  // namespace

std::optional<double> read_load_average(const std::string& root) {
  const std::optional<std::string> loadavg = read_value(root, "/proc/loadavg");
  if (!loadavg) return std::nullopt;
  return whole<double>(std::string_view(*loadavg).substr(0, loadavg->find(' ')));
}

SystemFacts read_system_tree(const std::string& root, std::string_view preload_variable) {
  SystemFacts facts;
  read_processor_facts(root, facts);
  read_process_facts(root, preload_variable, facts);
  read_frequency_facts(root, facts);
  facts.load_average = read_load_average(root);
  facts.address_randomisation = read_number<int>(root, "/proc/sys/kernel/randomize_va_space");
  facts.kernel_release = read_value(root, "/proc/sys/kernel/osrelease");
  return facts;
}

}  // namespace ferrowick::platform
