// The bare twin as a whole process: the timed run of bare_workload.h with its
// progress lines written to standard output, one write each, and then the
// time of that run alone ("Timed: <seconds> s"), so that a script can tell
// the process's start-up and end from its work. Nothing else: this is the
// least a process doing the classic run's work can cost.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "../bare_workload.h"

namespace {

std::int64_t monotonic_nanoseconds() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool written = true;

void write_line(std::string_view line) {
  while (!line.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, line.data(), line.size());
    if (count <= 0) {
      written = false;
      return;
    }
    line.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace

int main() {
  static ferrowick::bare::ScratchRegion region{};
  ferrowick::bare::Variables arithmetic;
  float slot = 0.0f;
  auto write = [](std::string_view line) { write_line(line); };
  const std::int64_t start = monotonic_nanoseconds();
  ferrowick::bare::timed_passes(write, arithmetic, region, slot);
  const std::int64_t end = monotonic_nanoseconds();
  ferrowick::keep(slot);
  char text[48];
  const int length =
      std::snprintf(text, sizeof text, "Timed: %.9f s\n", static_cast<double>(end - start) * 1e-9);
  if (length > 0) write_line(std::string_view(text, static_cast<std::size_t>(length)));
  return written ? 0 : 1;
}
