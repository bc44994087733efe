// The driver end to end on the scripted platform, through the program entry:
// the whole workload runs, with the clock and the keys played back.
#include "bench/driver.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/program.h"
#include "support/fake_platform.h"

namespace ferrowick {
namespace {

using platform::FakeExit;
using platform::FakePlatform;
using platform::TimeOfDay;

// What the driver left behind when it returned to the entry.
struct AfterRun {
  float pass = 0;
  float iteration = 0;
  std::string rows[9];  // rows 1-8 of the console's model, trailing blanks cut
  int colours[9] = {};  // the colour of each row's first character, -1 if blank
  int cursor_row = 0;
  int cursor_column = 0;
  std::string drawn_row7;  // row 7 as the platform drew it, before the restore clears it
};

// Runs run_benchmark through the program entry; returns the exit status.
int run_driver(FakePlatform& fake, AfterRun& after) {
  try {
    program_entry(fake, [&](BenchmarkDevices& devices, BenchmarkVariables& vars) {
      run_benchmark(devices, vars);
      after.pass = vars.pass.native();
      after.iteration = vars.iteration.native();
      for (int row = 1; row <= 8; ++row) {
        std::string text;
        for (int column = 1; column <= platform::ScreenModel::columns; ++column)
          text.push_back(static_cast<char>(devices.console.cell(row, column).ch));
        text.erase(text.find_last_not_of(' ') + 1);
        after.rows[row] = text;
        after.colours[row] = text.empty() ? -1 : devices.console.cell(row, 1).colour;
      }
      after.drawn_row7 = fake.screen_row(7);
      after.cursor_row = devices.console.cursor_row();
      after.cursor_column = devices.console.cursor_column();
    });
  } catch (const FakeExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the entry returned without exit_process";
  return -1;
}

// A run that crosses midnight: the plain difference of the two readings,
// negative, with no day added. The wait takes the first key of two.
TEST(Driver, RunsTheWholeScreenAndEndsAfterOneKey) {
  FakePlatform fake;
  fake.times = {TimeOfDay{23, 59, 59, 0}, TimeOfDay{0, 0, 1, 0}};
  fake.keys = {{'x', 0x2D}, {'y', 0x15}};
  AfterRun after;
  EXPECT_EQ(run_driver(fake, after), 0);

  EXPECT_EQ(after.pass, 201.0f);
  EXPECT_EQ(after.iteration, 301.0f);
  EXPECT_EQ(after.rows[1], banner_title);
  EXPECT_EQ(after.rows[2], banner_credit);
  EXPECT_EQ(after.rows[3], banner_copyright);
  EXPECT_EQ(after.rows[5], "Progress:  100 %");
  EXPECT_EQ(after.rows[7], "Result: -86398");
  for (const int row : {4, 6, 8}) EXPECT_EQ(after.rows[row], "") << "row " << row;
  for (const int row : {1, 2, 3}) EXPECT_EQ(after.colours[row], 4) << "row " << row;
  for (const int row : {5, 7}) EXPECT_EQ(after.colours[row], 5) << "row " << row;
  EXPECT_EQ(after.cursor_row, 8);
  EXPECT_EQ(after.cursor_column, 1);
  EXPECT_EQ(after.drawn_row7.substr(0, 16), "Result: -86398  ") << "as drawn";
  EXPECT_EQ(fake.screen_row(7).substr(0, 16), std::string(16, ' ')) << "cleared by the restore";
  ASSERT_EQ(fake.keys.size(), 1u) << "the wait takes exactly one key";
  EXPECT_EQ(fake.keys.front().ch, 'y');
  EXPECT_EQ(fake.output, "");
}

// With both streams redirected every line is in the output: each pass's
// progress value in order, then the result; the wait takes one input byte.
TEST(Driver, WritesEveryProgressLineAndTheResultToARedirectedStream) {
  FakePlatform fake;
  fake.stdin_console = false;
  fake.stdout_console = false;
  fake.times = {TimeOfDay{18, 12, 16, 0}, TimeOfDay{18, 12, 16, 1}};
  fake.input = {'q', 'r'};
  AfterRun after;
  EXPECT_EQ(run_driver(fake, after), 0);

  std::string expected = std::string(banner_title) + "\r\n" + std::string(banner_credit) + "\r\n" +
                         std::string(banner_copyright) + "\r\n";
  for (int pass = 1; pass <= 200; ++pass) expected += "Progress:  " + std::to_string(pass / 2) + " %  \r\n";
  expected += "\r\nResult:  .0078125 \r\n";
  EXPECT_EQ(fake.output, expected);
  EXPECT_EQ(after.pass, 201.0f);
  ASSERT_EQ(fake.input.size(), 1u);
  EXPECT_EQ(fake.input.front(), 'r');
}

}  // namespace
}  // namespace ferrowick
