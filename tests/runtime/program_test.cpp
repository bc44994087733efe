// The whole program on the scripted platform, where it ends early.
#include "runtime/program.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "runtime/report.h"
#include "support/fake_platform.h"

namespace ferrowick {
namespace {

struct Ending {
  int status = -1;
  std::string output;
  bool screen_opened = false;
  bool prompt_waited = false;
};

// Enough memory for start-up's text area but not for the scratch array's
// first 4000-byte block: the driver's first statement fails, before the
// screen was ever touched.
Ending run_short_of_memory() {
  platform::FakePlatform fake;
  fake.memory_available = text_area_bytes + 512;
  fake.keys = {{'q', 0x10}};
  Ending ending;
  try {
    program_entry(fake);
  } catch (const platform::FakeExit& exit) {
    ending.status = exit.status;
  }
  ending.output = fake.output;
  ending.screen_opened = fake.saw("screen_open");
  ending.prompt_waited = fake.saw("wait_key");
  return ending;
}

TEST(Program, OutOfMemoryAtTheFirstStatementIsReportedOnTheStartupScreen) {
  const Ending first = run_short_of_memory();
  EXPECT_EQ(first.status, 255);
  EXPECT_TRUE(std::regex_match(
      first.output, std::regex("\r\nOut of memory in module QUELMO   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                               "\r\nHit any key to return to system\r\n")))
      << first.output;
  EXPECT_FALSE(first.screen_opened);
  EXPECT_TRUE(first.prompt_waited);
}

}  // namespace
}  // namespace ferrowick
