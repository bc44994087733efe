// The program entry on the scripted platform: start-up, the ways of ending,
// their output, their order and their exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/call_sites.h"
#include "runtime/program.h"
#include "runtime/report.h"
#include "support/fake_platform.h"

namespace ferrowick {
namespace {

using platform::FakeExit;
using platform::FakePlatform;
using platform::MemoryGrant;

// These are the bytes of the prompt's own write, which carries no line end. The "\r\n" that
// follows it in the expected outputs is a separate write, made once a key has answered.
constexpr std::string_view prompt = "\r\nHit any key to return to system";

// GoogleTest builds a new fixture for each test, but events, output and flags pile up within one.
// Tests that loop over cases therefore replace fake and clear body_ran at the top of each round.
class ProgramEntry : public testing::Test {
 protected:
  // Runs the entry with body; returns the exit status it ended with.
  int run(const ProgramBody& body) {
    // On the scripted platform the end of the process arrives as a thrown FakeExit, so the catch
    // is the expected way out and a plain return from program_entry is a failure.
    try {
      program_entry(fake, [&](BenchmarkDevices& devices, BenchmarkVariables& vars) {
        // Set before the body is called, so a body that leaves by an exception still counts as
        // having run.
        body_ran = true;
        body(devices, vars);
      });
    } catch (const FakeExit& exit) {
      return exit.status;
    }
    // ADD_FAILURE records the failure and carries on. The -1 then fails the caller's comparison as
    // well, since the tests expect 0 or 255.
    ADD_FAILURE() << "the entry returned without exit_process";
    return -1;
  }

  // Index of an event that must have happened after index `after`.
  int at(const std::string& event, int after = -1) const {
    // The search starts one past `after`, so a match is strictly later: after 4 it starts at index
    // 5, and the default -1 starts it at index 0.
    const auto from = fake.events.begin() + (after + 1);
    const auto found = std::find(from, fake.events.end(), event);
    EXPECT_NE(found, fake.events.end()) << "no event " << event << " after " << after;
    return static_cast<int>(found - fake.events.begin());
  }

  // Everything start-up took over is given back.
  void expect_settings_as_found() const {
    // Looks at the state left behind, not at the calls made, so it also holds for runs that ended
    // before anything was taken over.
    EXPECT_FALSE(fake.keyboard_is_open);
    EXPECT_FALSE(fake.break_ignored);
    EXPECT_FALSE(fake.divide_handler_installed);
    EXPECT_FALSE(fake.screen_is_open);
  }

  // A body that does nothing, for tests where only start-up and the normal end matter.
  static void returns(BenchmarkDevices&, BenchmarkVariables&) {}

  FakePlatform fake;
  bool body_ran = false;
};

// These messages are compared whole: no leading line break, no module or address, and no prompt.
// The status is 0 although the program never ran.
TEST_F(ProgramEntry, StartupFailuresWriteTheMessageAloneAndEndWithStatus0) {
  struct Case {
    MemoryGrant grant;
    std::size_t available;
    std::string_view output;
  };
  const Case cases[] = {
      {MemoryGrant::Refused, 640 * 1024, "DOS memory-arena error"},
      {MemoryGrant::InvalidBlock, 640 * 1024, "Far heap corrupt"},
      {MemoryGrant::NoStack, 640 * 1024, "Out of stack space"},
      // Granted, but too little for the program's own text area.
      {MemoryGrant::Granted, text_area_bytes - 16, "Out of memory"},
  };
  for (const Case& c : cases) {
    fake = FakePlatform{};
    body_ran = false;
    fake.memory_grant = c.grant;
    // The first three cases offer ample memory, so their failure comes from the grant alone; the
    // last is granted and fails on the amount.
    fake.memory_available = c.available;
    EXPECT_EQ(run(returns), 0) << c.output;
    EXPECT_EQ(fake.output, c.output);
    EXPECT_FALSE(body_ran);
    EXPECT_FALSE(fake.saw("wait_key")) << "no prompt after a start-up failure";
    EXPECT_FALSE(fake.saw("keyboard_open"));
    expect_settings_as_found();
  }
}

TEST_F(ProgramEntry, SystemVersions) {
  struct Case {
    platform::OsVersion version;
    std::string_view output;
    int status;
    bool runs;
  };
  constexpr std::string_view too_old = "\r\nrun-time error R6004\r\n- DOS 2.10 or later required";
  const Case cases[] = {
      {{1, 99}, "", 0, false}, {{2, 0}, too_old, 255, false}, {{2, 9}, too_old, 255, false},
      {{2, 10}, "", 0, true},  {{3, 0}, "", 0, true},         {{10, 0}, "", 0, true},
  };
  for (const Case& c : cases) {
    fake = FakePlatform{};
    body_ran = false;
    fake.version = c.version;
    const std::string name = std::to_string(c.version.major) + "." + std::to_string(c.version.minor);
    EXPECT_EQ(run(returns), c.status) << name;
    EXPECT_EQ(fake.output, c.output) << name;
    EXPECT_EQ(body_ran, c.runs) << name;
    if (!c.runs) {
      // Nothing was taken over, so nothing is put back.
      std::vector<std::string> calls;
      for (const std::string& event : fake.events) {
        // rfind with position 0 is a prefix test. Dropping the writes lets the silent refusal and
        // the one with a message share one expected list.
        if (event.rfind("write:", 0) != 0) calls.push_back(event);
      }
      // The version is checked before memory is asked for, so not even obtain_memory may appear
      // here.
      EXPECT_EQ(calls, (std::vector<std::string>{"os_version", "exit:" + std::to_string(c.status)})) << name;
    }
  }
}

// The screen opens only when the body selects a mode. Giving back is not a plain reversal: screen
// and keyboard go first, but the break setting is restored before the divide handler, the same
// order in which those two were taken.
TEST_F(ProgramEntry, NormalEndTakesOverAndGivesBackInOrder) {
  EXPECT_EQ(
      run([](BenchmarkDevices& devices, BenchmarkVariables&) { devices.console.select_display_mode(9); }), 0);
  EXPECT_EQ(fake.output, "");
  EXPECT_FALSE(fake.saw("wait_key"));
  const std::vector<std::string> order = {
      "os_version",  "obtain_memory", "ignore_break",   "install_divide_handler", "keyboard_open",
      "screen_open", "screen_close",  "keyboard_close", "restore_break",          "restore_divide_handler",
      "exit:0"};
  std::vector<std::string> seen;
  for (const std::string& event : fake.events) {
    // Events that are not in the list are ignored, but a listed one that happens twice is kept
    // twice and fails the comparison.
    if (std::find(order.begin(), order.end(), event) != order.end()) seen.push_back(event);
  }
  EXPECT_EQ(seen, order);
}

// The terminal is quiet (no echo, no signal keys) whenever one of the two
// streams is the console, and is left alone when neither is.
TEST_F(ProgramEntry, TerminalIsTakenOverWhenEitherStreamIsTheConsole) {
  const struct {
    bool stdin_console;
    bool stdout_console;
    bool taken;
  } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {false, false, false}};
  for (const auto& c : cases) {
    fake = FakePlatform{};
    fake.stdin_console = c.stdin_console;
    fake.stdout_console = c.stdout_console;
    const std::string name = std::string("stdin ") + (c.stdin_console ? "console" : "redirected") +
                             ", stdout " + (c.stdout_console ? "console" : "redirected");
    EXPECT_EQ(run(returns), 0) << name;
    // Open and close are held to the same flag, so a keyboard left alone must not be closed
    // either.
    EXPECT_EQ(fake.saw("keyboard_open"), c.taken) << name;
    EXPECT_EQ(fake.saw("keyboard_close"), c.taken) << name;
    expect_settings_as_found();
  }
}

// No keys are scripted, so poll_key meets the end of the input and does not return to the body.
// The run still ends with status 0 and no message, and the screen opened before it is closed.
TEST_F(ProgramEntry, EndOfRedirectedInputIsTheNormalEnd) {
  fake.stdin_console = false;
  bool polled_past_end = false;
  EXPECT_EQ(run([&](BenchmarkDevices& devices, BenchmarkVariables&) {
              devices.console.select_display_mode(9);
              devices.keys.poll_key();
              polled_past_end = true;
            }),
            0);
  EXPECT_FALSE(polled_past_end);
  EXPECT_EQ(fake.output, "");
  EXPECT_TRUE(fake.saw("screen_close"));
  expect_settings_as_found();
}

// A colour above the mode's highest refuses the driver's third statement,
// whether the output is the screen or redirected.
void colour_out_of_range(BenchmarkDevices& devices, BenchmarkVariables&) {
  // The report takes its address from the call site entered last, so each site is entered before
  // the operation it belongs to. Here the mode succeeds under driver(2) and the colour fails under
  // driver(3), giving 1000:0003.
  enter_call_site(call_site::driver(2));
  devices.console.select_display_mode(9);
  enter_call_site(call_site::driver(3));
  devices.console.set_colour(16);
}

const std::string colour_report = "\r\nIllegal function call in module QUELMO   at address 1000:0003\r\n";

// The prompt needs both streams on the console. With only the output there, nobody can answer, so
// the report is written a second time after the screen is restored. With the output redirected,
// one report is enough.
TEST_F(ProgramEntry, ErrorWhileRunningReportsPromptsOnlyOnTheConsoleAndEndsWith255) {
  struct Case {
    bool stdin_console;
    bool stdout_console;
    bool prompt;
    bool again;  // written again after the restore cleared the screen it was on
  };
  const Case cases[] = {{true, true, true, false},
                        {true, false, false, false},
                        {false, true, false, true},
                        {false, false, false, false}};
  for (const Case& c : cases) {
    fake = FakePlatform{};
    fake.stdin_console = c.stdin_console;
    fake.stdout_console = c.stdout_console;
    fake.keys = {{'x', 0x2D}};
    const std::string name = std::string("stdin ") + (c.stdin_console ? "console" : "redirected") +
                             ", stdout " + (c.stdout_console ? "console" : "redirected");
    EXPECT_EQ(run(colour_out_of_range), 255) << name;
    const std::string expected = c.prompt  ? colour_report + std::string(prompt) + "\r\n"
                                 : c.again ? colour_report + colour_report
                                           : colour_report;
    EXPECT_EQ(fake.output, expected) << name;
    // Each write is one event, so a report sent in pieces would leave the same output but no event
    // equal to the whole text.
    EXPECT_TRUE(fake.saw("write:" + colour_report)) << name << ": the report is one write";
    // The inner call finds the screen_close and the outer one demands a report after it. The
    // result is not needed, because at() itself records a failure when nothing matches.
    if (c.again) at("write:" + colour_report, at("screen_close"));  // on the normal screen
    EXPECT_EQ(fake.saw("wait_key"), c.prompt) << name;
    expect_settings_as_found();
  }
}

// The mode itself is refused, so the report names driver(2) and the screen is never opened, yet
// the prompt still appears because both streams are the console.
TEST_F(ProgramEntry, DisplayThatRefusesMode9) {
  fake.colour_screen = false;
  EXPECT_EQ(run([](BenchmarkDevices& devices, BenchmarkVariables&) {
              enter_call_site(call_site::driver(2));
              devices.console.select_display_mode(9);
            }),
            255);
  EXPECT_EQ(fake.output, "\r\nIllegal function call in module QUELMO   at address 1000:0002\r\n" +
                             std::string(prompt) + "\r\n");
  EXPECT_FALSE(fake.saw("screen_open"));
  expect_settings_as_found();
}

TEST_F(ProgramEntry, PromptIsAnsweredBeforeTheScreenIsRestored) {
  fake.keys = {{'a', 0x1E}, {'b', 0x30}};
  EXPECT_EQ(run(colour_out_of_range), 255);
  const int report = at("write:" + colour_report);
  const int shown = at("write:" + std::string(prompt));
  // Each step found strictly after the one before it.
  const int first_discard = at("discard_keys", shown);
  // Keys are discarded on both sides of the wait. Passing each index on to the next search is what
  // tells the two discard_keys events apart.
  const int wait = at("wait_key", first_discard);
  const int second_discard = at("discard_keys", wait);
  const int line_end = at("write:\r\n", second_discard);
  const int restored = at("screen_close", line_end);
  const int keyboard = at("keyboard_close", restored);
  const int break_setting = at("restore_break", keyboard);
  const int handler = at("restore_divide_handler", break_setting);
  // The exit must be the very last event, so nothing may be written or restored after it.
  EXPECT_EQ(at("exit:255", handler), static_cast<int>(fake.events.size()) - 1);
  // Together with the chain above, this places the report and the prompt between screen_open and
  // screen_close, while the program's screen is still showing.
  EXPECT_LT(at("screen_open"), report);
  EXPECT_LT(report, shown);
  EXPECT_TRUE(fake.keys.empty()) << "waiting keys are thrown away";
}

TEST_F(ProgramEntry, ErrorBeforeAnyConsoleOperationIsReportedOnTheStartupScreen) {
  EXPECT_EQ(run([](BenchmarkDevices&, BenchmarkVariables&) {
              enter_call_site(call_site::driver(1));
              raise_error(error_code::out_of_memory);
            }),
            255);
  EXPECT_EQ(fake.output,
            "\r\nOut of memory in module QUELMO   at address 1000:0001\r\n" + std::string(prompt) + "\r\n");
  EXPECT_FALSE(fake.saw("screen_open"));
  EXPECT_FALSE(fake.saw("screen_close"));
}

TEST_F(ProgramEntry, BodyStartsFromZeroVariablesAndNoStatement) {
  // Leaves a stale call site behind on purpose. If the entry did not clear it, the report would
  // show 1234:5678 instead of zeros.
  enter_call_site({0x1234, 0x5678});
  EXPECT_EQ(run([](BenchmarkDevices&, BenchmarkVariables& vars) {
              EXPECT_TRUE(vars.pass.is_zero() && vars.iteration.is_zero() && vars.start_time.is_zero() &&
                          vars.elapsed.is_zero() && vars.key_text.empty() && vars.arithmetic.x.is_zero());
              EXPECT_EQ(vars.scratch.handle.storage, nullptr);
              raise_error(error_code::overflow);
            }),
            255);
  // The 48 characters end after the segment and the first two offset digits, so the last two
  // digits and the prompt are not compared.
  EXPECT_EQ(fake.output.substr(0, 48), "\r\nOverflow in module QUELMO   at address 0000:00");
}

// Calls program_entry directly because run() catches only FakeExit. The foreign exception must
// reach the caller with everything restored on the way out, and with no exit status, since the
// process was not ended.
TEST_F(ProgramEntry, UnexpectedExceptionStillGivesEverythingBack) {
  EXPECT_THROW(program_entry(fake,
                             [](BenchmarkDevices& devices, BenchmarkVariables&) {
                               devices.console.select_display_mode(9);
                               throw std::logic_error("not one of the program's ends");
                             }),
               std::logic_error);
  EXPECT_TRUE(fake.saw("screen_close"));
  expect_settings_as_found();
  EXPECT_FALSE(fake.exit_status.has_value());
}

}  // namespace
}  // namespace ferrowick
