#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <string>

#include "platform/linux/linux_platform.h"

namespace ferrowick::platform {
namespace {

TEST(SystemFacts, CpuModelFromTheKernelsText) {
  struct Case {
    std::string cpuinfo;
    std::string model;
  };
  const Case cases[] = {
      // x86: "cpu family" and "cpu MHz" are not the "cpu" key.
      {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
       "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\ncpu MHz\t\t: 800.000\n",
       "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      // A board names itself after the processors.
      {"processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n\nHardware\t: BCM2835\nModel\t\t: Raspberry "
       "Pi 4\n",
       "Raspberry Pi 4"},
      {"processor\t: 0\nhart\t\t: 0\nisa\t\t: rv64imafdc\nmmu\t\t: sv39\nuarch\t\t: sifive,u74-mc\n",
       "sifive,u74-mc"},
      {"processor\t: 0\ncpu\t\t: POWER9 (raw), altivec supported\nclock\t\t: 2200.000000MHz\n",
       "POWER9 (raw), altivec supported"},
      // An empty value does not count; the earlier key in the list wins.
      {"model name\t:\ncpu\t: second\n", "second"},
      {"cpu\t: later key\nmodel name\t: Earlier Key\r\n", "Earlier Key"},
      {"vendor_id       : IBM/S390\n# processors    : 2\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cpu_model_from_cpuinfo(c.cpuinfo), c.model) << c.cpuinfo;
}

std::int64_t clock_nanoseconds() {
  timespec now{};
  EXPECT_EQ(::clock_gettime(CLOCK_MONOTONIC, &now), 0);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The measuring mode's clock is CLOCK_MONOTONIC in nanoseconds: a reading
// lies between two readings of that clock taken around it, whatever the
// scale or the clock of a slip would give.
TEST(SystemFacts, MonotonicNanosecondsAreTheMonotonicClocks) {
  LinuxPlatform linux;
  const std::int64_t before = clock_nanoseconds();
  const std::int64_t reading = linux.monotonic_nanoseconds();
  const std::int64_t after = clock_nanoseconds();
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, after);
}

}  // namespace
}  // namespace ferrowick::platform
