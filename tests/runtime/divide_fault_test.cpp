// A real processor divide fault, on the real platform, in a child process.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/call_sites.h"
#include "platform/linux/linux_platform.h"
#include "runtime/program.h"

namespace ferrowick {
namespace {

// An integer division by zero done by the processor itself, not a C++
// division (which would be undefined): the fault is certain.
#if defined(__x86_64__) || defined(__i386__)
void divide_by_zero_in_processor() {
  unsigned int low = 1;
  unsigned int high = 0;
  unsigned int divisor = 0;
  asm volatile("divl %2" : "+a"(low), "+d"(high) : "r"(divisor));
}
#else
// AArch64 and RISC-V divide by zero without a fault (the quotient is 0 or
// all ones), and the program divides no integers anyway; the kernel's
// SIGFPE, which the handler answers, is sent as the fault would send it:
// synchronously, to this thread, with the divide fault's code.
void divide_by_zero_in_processor() {
  siginfo_t info{};
  info.si_signo = SIGFPE;
  info.si_code = FPE_INTDIV;
  (void)::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::syscall(SYS_gettid), SIGFPE, &info);
}
#endif

TEST(DivideFaultDeathTest, BecomesDivisionByZeroWithStatus255) {
  const std::string out_path = testing::TempDir() + "ferrowick_divide_fault.out";
  EXPECT_EXIT(
      {
        // Standard output to a file, standard input from nothing: the report
        // lands in the file and no prompt waits for a key.
        if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) std::_Exit(2);
        if (std::freopen("/dev/null", "r", stdin) == nullptr) std::_Exit(3);
        platform::LinuxPlatform platform;
        program_entry(platform, [](BenchmarkDevices&, BenchmarkVariables&) {
          enter_call_site(call_site::arithmetic(4));
          divide_by_zero_in_processor();
        });
        std::_Exit(4);
      },
      testing::ExitedWithCode(255), "");
  std::ifstream file(out_path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), "\r\nDivision by zero in module QUELMO   at address 1200:0004\r\n");
  std::remove(out_path.c_str());
}

}  // namespace
}  // namespace ferrowick
