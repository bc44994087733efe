// What the measuring mode asks of the system: a clock that never steps back,
// the machine's description, and standard error.
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <ctime>

#include "platform/linux/linux_platform.h"
#include "platform/linux/sys_io.h"
#include "platform/linux/system_tree.h"

namespace ferrowick::platform {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string cpu_model_from_cpuinfo(std::string_view cpuinfo) {
  // x86 and some Arm kernels say "model name", boards "Model", RISC-V
  // "uarch", MIPS "cpu model", POWER "cpu"; the earliest key in this list
  // wins wherever it stands in the text.
  static constexpr std::array<std::string_view, 5> keys = {"model name", "Model", "uarch", "cpu model",
                                                           "cpu"};
  for (const std::string_view key : keys) {
    std::string_view rest = cpuinfo;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != key) continue;
      const std::string_view value = trimmed(line.substr(colon + 1));
      if (!value.empty()) return std::string(value);
    }
  }
  return {};
}

std::int64_t LinuxPlatform::monotonic_nanoseconds() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

SystemFacts read_machine_facts() {
  const char* const preload = std::getenv("LD_PRELOAD");
  SystemFacts facts = read_system_tree("/", preload != nullptr ? preload : "");
  utsname names{};
  const bool named = ::uname(&names) == 0;
  if (!facts.kernel_release && named) facts.kernel_release = names.release;
  // Where the kernel names no model (many Arm and s390x systems), the
  // architecture is still more than nothing.
  if (!facts.cpu_model && named) facts.cpu_model = names.machine;
  if (!facts.logical_cores) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) facts.logical_cores = static_cast<int>(online);
  }
#ifdef _CS_GNU_LIBC_VERSION
  char version[64] = "";
  const std::size_t length = ::confstr(_CS_GNU_LIBC_VERSION, version, sizeof version);
  if (length > 0 && length <= sizeof version) facts.c_library = version;
#endif
  return facts;
}

}  // namespace

// Read once a process: a report asks for the facts at the start and for the
// load average again at the end, and nothing else of them changes meanwhile.
SystemFacts LinuxPlatform::system_facts() {
  // A word, not a bool: a byte-wide exchange needs libatomic on some targets.
  static std::atomic<int> calls{0};
  static const SystemFacts machine = read_machine_facts();
  SystemFacts facts = machine;
  if (calls.fetch_add(1) > 0) facts.load_average = read_load_average("/");
  return facts;
}

std::string LinuxPlatform::utc_time() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (::gmtime_r(&now, &parts) == nullptr) return {};
  (void)std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

bool LinuxPlatform::stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void LinuxPlatform::write_error_output(std::string_view bytes) {
  (void)sys::write_all(STDERR_FILENO, bytes.data(), bytes.size());
}

}  // namespace ferrowick::platform
