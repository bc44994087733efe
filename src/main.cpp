#include "platform/linux/linux_platform.h"
#include "runtime/program.h"

int main() {
  ferrowick::platform::LinuxPlatform platform;
  return ferrowick::program_entry(platform);
}
