// overflow-stack: the program's start-up on the real platform, a screen in
// display mode 9 and the keyboard raw, then a call chain that runs out of
// stack. The crash (SIGSEGV with no stack left for a frame) must still give
// the terminal back before the process ends by it.
#include <string_view>

#include "console/text_console.h"
#include "platform/linux/linux_platform.h"
#include "runtime/program.h"

namespace {

// Volatile, so that the chain is neither folded into a loop nor proven
// endless: each frame keeps a page of its own until the guard page is hit.
volatile bool deeper = true;

int descend(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  const int below = deeper ? descend(depth + 1) : 0;
  return below + page[0];
}

}  // namespace

int main() {
  ferrowick::platform::LinuxPlatform platform;
  return ferrowick::program_entry(platform,
                                  [](ferrowick::BenchmarkDevices& devices, ferrowick::BenchmarkVariables&) {
                                    devices.console.select_display_mode(9);
                                    devices.console.print_text("Descending", ferrowick::ItemEnd::EndLine);
                                    devices.console.end_line();
                                    (void)descend(0);
                                  });
}
