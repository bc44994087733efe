/*
 * Runs the command line on the Linux platform and returns its result as the exit status.
 */
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "platform/linux/linux_platform.h"

int main(int argc, char** argv) {
  ferrowick::platform::LinuxPlatform platform;
  // Skips the program name; the views borrow argv's strings, which outlive them.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return ferrowick::cli::run_command_line(platform, arguments);
}
