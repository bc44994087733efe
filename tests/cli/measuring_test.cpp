// The measuring mode on the scripted platform: the report from both clocks,
// the progress line, and the three ways a series ends badly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/call_sites.h"
#include "cli/command_line.h"
#include "cli/measurement_report.h"
#include "clock/clock.h"
#include "console/text_console.h"
#include "support/fake_platform.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using platform::FakeExit;
using platform::FakePlatform;

// Measuring ends by leaving the process, which the fake turns into a FakeExit exception. Each test
// therefore goes through run() for the status and then reads the texts the fake collected. The
// clock readings are scripted lists that a test fills before the call.
class Measuring : public testing::Test {
 protected:
  Measuring() {
    fake.stdin_console = false;
    fake.stdout_console = false;
  }

  // With an empty run_once the real workload runs. A plain return counts as a test failure, and -1
  // then matches no expected status.
  int run(const MeasureOptions& options, const RunOnce& run_once = {}) {
    try {
      measure(fake, options, run_once);
    } catch (const FakeExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "the measuring mode returned without exit_process";
    return -1;
  }

  // Runs of the given lengths in milliseconds, all doing the same work but
  // the one numbered `odd_one` (from 1; 0 for none).
  RunOnce scripted(const std::vector<std::int64_t>& milliseconds, int odd_one = 0) {
    // The list is captured by value, so the closure does not depend on the caller's vector. The
    // counter is reached through `this`, so the closure must not outlive the fixture.
    return [this, milliseconds, odd_one] {
      const int number = ++calls;
      const WorkloadValues work{{number == odd_one ? 2u : 1u}};
      // Warm-up runs use up entries too, and at() throws if the series asks for more runs than
      // were scripted. Lengths become nanoseconds: 100 gives 100'000'000.
      return RunRecord{false, Single(0.0f), milliseconds.at(static_cast<std::size_t>(number - 1)) * 1'000'000,
                       work.digest()};
    };
  }

  FakePlatform fake;
  int calls = 0;
};

TEST_F(Measuring, RealRunsReportTheClassicScoreThePreciseTimeAndTheSummary) {
  // Readings 0 and 1 enclose the first run, 2 and 3 the second. The monotonic list pairs up the
  // same way: 90'001'000 - 1'000 is 0.09 s and 2'250'000'123 - 2'000'000'000 is 0.250000123 s.
  const platform::TimeOfDay times[] = {{12, 0, 0, 0}, {12, 0, 0, 9}, {12, 0, 1, 0}, {12, 0, 1, 25}};
  fake.times.assign(std::begin(times), std::end(times));
  fake.monotonic_times = {1'000, 90'001'000, 2'000'000'000, 2'250'000'123};
  EXPECT_EQ(run({2, 0, false}), 0);

  // The classic score is the difference of the two time-of-day readings
  // around each run, printed as the classic run prints it.
  const auto classic = [&](int start) {
    // The subtraction is done in Single, so the expected text carries the same rounding as
    // single-precision arithmetic.
    const Single score = seconds_since_midnight(times[start + 1]) - seconds_since_midnight(times[start]);
    std::string text = format_number(score) + " ";
    return text + std::string(16 - text.size(), ' ');
  };
  std::string expected = "ferrowick " + std::string(program_version) + ": 2 runs\n\n";
  expected += "  Run  Classic score   Precise time\n";
  expected += "    1  " + classic(0) + "0.090000000 s\n";
  expected += "    2  " + classic(2) + "0.250000123 s\n";
  // With 0.09 and 0.25 the median and mean are both 0.17, the deviation is 0.16 / sqrt(2) =
  // 0.1131, and the 95th percentile is 0.09 + 0.95 * 0.16 = 0.242.
  expected +=
      "\n"
      "Runs:             2\n"
      "Minimum:          0.09000 s\n"
      "Median:           0.1700 s\n"
      "Mean:             0.1700 s (standard deviation 0.1131 s)\n"
      "Maximum:          0.2500 s\n"
      "95th percentile:  0.2420 s\n";
  EXPECT_EQ(fake.output.substr(0, expected.size()), expected);
  // Both runs start from the start-up state, so their work is the same.
  EXPECT_NE(fake.output.find("Workload:         identical in every run ("), std::string::npos) << fake.output;
  EXPECT_NE(fake.output.find("Warning: the slowest run took 2.78 times as long as the fastest"),
            std::string::npos);
  EXPECT_EQ(fake.error_output, "") << "standard error is not a terminal";
  EXPECT_FALSE(fake.screen_is_open);
}

TEST_F(Measuring, ProgressOnATerminalIsOneLineRewrittenThenErased) {
  fake.stderr_terminal = true;
  // One reading starts the series and one precedes each progress line. The time left comes from
  // this clock, not from the scripted 100 ms: after one step in 1.0 s two remain, giving 2.0 s.
  fake.monotonic_times = {0, 0, 1'000'000'000, 2'000'000'000};
  EXPECT_EQ(run({2, 1, false}, scripted({100, 100, 100})), 0);
  const std::string first = "ferrowick: warm-up 1 of 1, 0.0 s elapsed";
  const std::string second = "ferrowick: run 1 of 2, 1.0 s elapsed, about 2.0 s left";
  const std::string third = "ferrowick: run 2 of 2, 2.0 s elapsed, about 1.0 s left";
  const std::string expected = "\r" + first + "\r" +   //
                               "\r" + second + "\r" +  //
                               "\r" + third + "\r" +   //
                               "\r" + std::string(third.size(), ' ') + "\r";
  EXPECT_EQ(fake.error_output, expected);
  EXPECT_NE(fake.output.find("2 runs after 1 warm-up run\n"), std::string::npos) << fake.output;
  EXPECT_EQ(fake.output.find("Warning"), std::string::npos) << "runs of equal length";
}

TEST_F(Measuring, RunsThatDoOtherWorkEndWithTheReportAndStatus255) {
  fake.stdin_console = true;
  // The odd third run does not stop the series: the fourth still runs, and the report is printed
  // before the failure status.
  EXPECT_EQ(run({4, 0, false}, scripted({100, 100, 100, 100}, 3)), 255);
  EXPECT_EQ(calls, 4);
  EXPECT_NE(fake.output.find("Workload:         DIFFERENT from the first run's in run 3\n"),
            std::string::npos)
      << fake.output;
  EXPECT_EQ(
      fake.error_output,
      "ferrowick: run 3 did other work than the first run: this build or this machine does not compute as "
      "it should\n");
  // The end sequence still gave back what start-up took over.
  EXPECT_TRUE(fake.saw("keyboard_close"));
  EXPECT_FALSE(fake.keyboard_is_open);
  EXPECT_FALSE(fake.break_ignored);
  EXPECT_FALSE(fake.divide_handler_installed);
}

TEST_F(Measuring, RunTimeErrorInAnyRunEndsWithTheClassicReportAndStatus255) {
  const RunOnce failing_second = [this] {
    if (++calls == 2) {
      // The call site entered last supplies the address in the report: 11 appears there as 000B.
      enter_call_site(call_site::driver(11));
      raise_error(error_code::overflow);
    }
    return RunRecord{false, Single(0.0f), 1, {}};
  };
  EXPECT_EQ(run({3, 0, true}, failing_second), 255);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fake.output, "\r\nOverflow in module QUELMO   at address 1000:000B\r\n");
  EXPECT_EQ(fake.error_output, "");
}

TEST(MeasurementReport, JsonStringsAreEscaped) {
  const std::vector<RunRecord> records = {{false, Single(0.0f), 5, {}}};
  MachineState machine;
  machine.start.cpu_model = "A \"B\" \\ C\tD\x1f";
  const MeasurementReport report{records, {"Debug", "GNU", "12.2.0"}, machine};
  const std::string json = json_report(report);
  EXPECT_NE(json.find(R"("cpu_model":"A \"B\" \\ C\tD\u001f")"), std::string::npos) << json;
}

}  // namespace
}  // namespace ferrowick::cli
