// The measuring mode on the scripted platform: the report from both clocks,
// the progress line, stop requests, write errors, exports, and the ways a
// series ends badly.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/call_sites.h"
#include "clock/clock.h"
#include "console/text_console.h"
#include "measure/measuring_mode.h"
#include "report/measurement_report.h"
#include "report/worker_records.h"
#include "support/fake_platform.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using platform::FakeExit;
using platform::FakePlatform;
using platform::StopRequest;
using platform::WriteResult;

MeasureOptions runs(int timed, int warmups = 0, bool json = false) {
  MeasureOptions options;
  options.runs = timed;
  options.warmup_runs = warmups;
  options.json = json;
  return options;
}

class Measuring : public testing::Test {
 protected:
  Measuring() {
    fake.stdin_console = false;
    fake.stdout_console = false;
  }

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
  // the one numbered `odd_one` (from 1, warm-ups counted; 0 for none). After
  // run `stop_after` the platform is asked to stop.
  RunOnce scripted(const std::vector<std::int64_t>& milliseconds, int odd_one = 0, int stop_after = 0,
                   StopRequest stop = StopRequest::Interrupt) {
    return [this, milliseconds, odd_one, stop_after, stop] {
      const int number = ++calls;
      if (number == stop_after) fake.stop = stop;
      const WorkloadValues work{{number == odd_one ? 2u : 1u}};
      return RunRecord{false, Single(0.0f), milliseconds.at(static_cast<std::size_t>(number - 1)) * 1'000'000,
                       work.digest()};
    };
  }

  FakePlatform fake;
  int calls = 0;
};

TEST_F(Measuring, RealRunsReportTheClassicScoreThePreciseTimeAndTheSummary) {
  const platform::TimeOfDay times[] = {{12, 0, 0, 0}, {12, 0, 0, 9}, {12, 0, 1, 0}, {12, 0, 1, 25}};
  fake.times.assign(std::begin(times), std::end(times));
  // The series' start, then each run's two readings.
  fake.monotonic_times = {0, 1'000, 90'001'000, 2'000'000'000, 2'250'000'123};
  EXPECT_EQ(run(runs(2)), 0);

  // The classic score is the difference of the two time-of-day readings
  // around each run, printed as the classic run prints it.
  const auto classic = [&](int start) {
    const Single score = seconds_since_midnight(times[start + 1]) - seconds_since_midnight(times[start]);
    std::string text = format_number(score) + " ";
    return text + std::string(16 - text.size(), ' ');
  };
  std::string expected = "ferrowick " + std::string(program_version) + ": 2 runs\n\n";
  expected += "  Run  Classic score   Precise time\n";
  expected += "    1  " + classic(0) + "0.090000000 s\n";
  expected += "    2  " + classic(2) + "0.250000123 s\n";
  expected +=
      "\n"
      "Runs:             2\n"
      "Minimum:          0.09000 s\n"
      "Median:           0.1700 s\n"
      "Mean:             0.1700 s (standard deviation 0.1131 s)\n"
      "Maximum:          0.2500 s\n"
      "95th percentile:  0.2420 s\n"
      "Spread:           47.06 % (interquartile range / median)\n";
  EXPECT_EQ(fake.output.substr(0, expected.size()), expected);
  // Both runs start from the start-up state, so their work is the same.
  EXPECT_NE(fake.output.find("Workload:         identical in every run ("), std::string::npos) << fake.output;
  EXPECT_NE(fake.output.find("Warning: the middle half of the runs spreads over 47.1 % of the median"),
            std::string::npos);
  EXPECT_EQ(fake.error_output, "") << "standard error is not a terminal";
  // A batch program: no screen, no keyboard, break requests left alone.
  EXPECT_FALSE(fake.screen_is_open);
  EXPECT_FALSE(fake.saw("keyboard_open"));
  EXPECT_FALSE(fake.break_ignored);
  EXPECT_TRUE(fake.stop_requests_caught);
}

TEST_F(Measuring, ProgressOnATerminalIsOneLineCutToItsWidthRewrittenThenErased) {
  const std::string first = "ferrowick: warm-up 1 of 1, 0.0 s elapsed";
  const std::string second = "ferrowick: run 1 of 2, 1.0 s elapsed, about 2.0 s left";
  const std::string third = "ferrowick: run 2 of 2, 2.0 s elapsed, about 1.0 s left";
  // Where the terminal can clear, each line clears the screen from its end
  // on (never from the top left corner: that clears the whole screen); else
  // blanks cover what is left of the line before.
  const struct {
    int columns;
    platform::ClearingSequences clearing;
  } cases[] = {{0, {}}, {100, {}}, {31, {}}, {31, {"<el>", "<ed>"}}, {31, {"", "<ed>"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " " + c.clearing.line_end + c.clearing.screen_end);
    fake = FakePlatform();
    calls = 0;
    fake.stderr_terminal = true;
    fake.stderr_width = c.columns;
    fake.clearing = c.clearing;
    fake.monotonic_times = {0, 0, 0, 1'000'000'000, 2'000'000'000};
    EXPECT_EQ(run(runs(2, 1), scripted({100, 100, 100})), 0);
    const std::size_t cut = c.columns > 0 ? static_cast<std::size_t>(c.columns - 1) : std::string::npos;
    const std::string last = third.substr(0, cut);
    const bool clears = !c.clearing.line_end.empty();
    const std::string end = (clears ? c.clearing.screen_end : "") + "\r";
    std::string expected;
    for (const std::string& line : {first.substr(0, cut), second.substr(0, cut), last}) {
      expected += '\r';
      expected += line;
      expected += end;
    }
    if (clears) {
      expected += "\r <ed>\r<el>";
    } else {
      expected += '\r';
      expected.append(last.size(), ' ');
      expected += '\r';
    }
    EXPECT_EQ(fake.error_output, expected);
    EXPECT_EQ(fake.progress_width, 0u) << "the immediate end would erase a line that is gone";
    EXPECT_NE(fake.output.find("2 runs after 1 warm-up run\n"), std::string::npos) << fake.output;
    EXPECT_EQ(fake.output.find("Warning"), std::string::npos) << "runs of equal length";
  }
}

// The window shrinks, widens and shrinks again while the runs go on: no
// line, blanks included, ever reaches the narrowest width it has had, so
// none wraps onto a row of its own, not even one the window narrows under
// while it is written.
TEST_F(Measuring, AfterTheWindowShrinksNoProgressLineReachesItsWidth) {
  fake.stderr_terminal = true;
  fake.stderr_width = 100;
  fake.monotonic_times = {0, 0, 1'000'000'000, 2'000'000'000, 3'000'000'000};
  const std::vector<int> widths = {100, 20, 100, 12};  // while each run goes on
  const RunOnce base = scripted({100, 100, 100, 100});
  const RunOnce shrinking = [&] {
    fake.stderr_width = widths.at(static_cast<std::size_t>(calls));
    return base();
  };
  EXPECT_EQ(run(runs(4), shrinking), 0);
  // Each write is "\r" line "\r": the lines of runs 1 and 2 at 100 columns,
  // run 3's at 20, run 4's at 100 again, the erase at 12.
  std::vector<std::string> writes;
  for (std::size_t at = 0; at < fake.error_output.size();) {
    const std::size_t end = fake.error_output.find('\r', at + 1);
    ASSERT_NE(end, std::string::npos) << fake.error_output;
    writes.push_back(fake.error_output.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  ASSERT_EQ(writes.size(), 5u) << fake.error_output;
  EXPECT_GT(writes[1].size(), 19u);
  EXPECT_LE(writes[2].size(), 19u) << writes[2];
  EXPECT_EQ(writes[3].size(), 19u) << writes[3];
  EXPECT_EQ(writes[4], std::string(11, ' '));
}

TEST_F(Measuring, AProgressLineThatCannotBeWrittenIsGivenUpAndTheRunsGoOn) {
  fake.stderr_terminal = true;
  fake.error_write = {WriteResult::Outcome::Failed, "Input/output error"};
  EXPECT_EQ(run(runs(3), scripted({100, 100, 100})), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(fake.failed_writes, 1) << "one try, not one per run";
  EXPECT_EQ(fake.progress_width, 0u);
  EXPECT_NE(fake.output.find("Runs:             3\n"), std::string::npos) << fake.output;
}

// Block characters only for a terminal whose locale is UTF-8; the bars fill
// its width, or 80 columns when it is no terminal.
TEST_F(Measuring, TheHistogramFollowsTheTerminalAndTheLocale) {
  struct Case {
    bool terminal;
    bool utf8;
    int columns;
    bool blocks;
    std::size_t width;  // the lines fit in one column less, marks and all
  };
  const Case cases[] = {{true, true, 100, true, 100},
                        {true, false, 60, false, 60},
                        {false, true, 0, false, 80},
                        {true, true, 0, true, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    fake = FakePlatform();
    calls = 0;
    fake.stdout_console = c.terminal;
    fake.stdin_console = false;
    fake.utf8_locale = c.utf8;
    fake.stdout_width = c.columns;
    EXPECT_EQ(run(runs(3), scripted({100, 150, 200})), 0);
    EXPECT_EQ(fake.output.find("\u2588") != std::string::npos, c.blocks);
    EXPECT_EQ(fake.output.find("|#") != std::string::npos, !c.blocks);
    std::size_t widest = 0;
    std::istringstream lines(fake.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" s |") == std::string::npos) continue;
      std::size_t columns = 0;
      for (const char ch : line) columns += (static_cast<unsigned char>(ch) & 0xC0) == 0x80 ? 0 : 1;
      widest = std::max(widest, columns);
    }
    // The bars take what the widest marks ("  min, median, p95") leave.
    EXPECT_LE(widest, c.width - 1);
    EXPECT_GE(widest, c.width - 1 - std::string_view("  min, median, p95").size());
  }
}

TEST_F(Measuring, RunsThatDoOtherWorkEndWithTheReportAndStatus255) {
  struct Case {
    int odd_one;  // counted with the warm-ups
    std::string name;
  };
  for (const Case& c : {Case{5, "run 3"}, Case{2, "warm-up 2"}}) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform();
    calls = 0;
    EXPECT_EQ(run(runs(3, 2), scripted({100, 100, 100, 100, 100}, c.odd_one)), 255);
    EXPECT_EQ(calls, 5);
    EXPECT_NE(fake.output.find("Workload:         DIFFERENT from the first run's in " + c.name + "\n"),
              std::string::npos)
        << fake.output;
    EXPECT_EQ(fake.error_output,
              "ferrowick: " + c.name +
                  " did other work than the first run: this build or this machine does not "
                  "compute as it should\n");
  }
}

TEST_F(Measuring, RunTimeErrorInAnyRunIsOneLineOnStandardErrorAndStatus255) {
  const RunOnce failing_second = [this] {
    if (++calls == 2) {
      enter_call_site(call_site::driver(11));
      raise_error(error_code::overflow);
    }
    return RunRecord{false, Single(0.0f), 1, {}};
  };
  fake.stderr_terminal = true;
  EXPECT_EQ(run(runs(3, 0, true), failing_second), 255);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fake.output, "");
  const std::string line = "ferrowick: run 2: Overflow in module QUELMO   at address 1000:000B\n";
  ASSERT_GE(fake.error_output.size(), line.size());
  EXPECT_EQ(fake.error_output.substr(fake.error_output.size() - line.size()), line);
  EXPECT_EQ(fake.error_output.substr(fake.error_output.size() - line.size() - 1, 1), "\r")
      << "the progress line is erased before the report";
}

TEST_F(Measuring, AWorkerSaysItIsReadyWaitsForItsReleaseAndHandsBackRecords) {
  MeasureOptions options = runs(2, 1, false);
  options.worker = true;
  fake.input = {'x'};
  EXPECT_EQ(run(options, scripted({5, 6, 7})), 0);
  EXPECT_TRUE(fake.input.empty()) << "the release was not read";
  ASSERT_EQ(fake.output.substr(0, 2), "\n{") << fake.output;
  std::string problem;
  const auto runs = read_worker_report(fake.output, problem);
  ASSERT_TRUE(runs) << problem;
  ASSERT_EQ(runs->size(), 3u);
  EXPECT_TRUE((*runs)[0].warmup);
  EXPECT_EQ((*runs)[2].nanoseconds, 7'000'000);
  EXPECT_EQ((*runs)[2].workload, WorkloadValues{{1u}}.digest());

  // A parent that goes before the release: no run at all.
  FakePlatform unreleased;
  unreleased.stdin_console = false;
  unreleased.stdout_console = false;
  calls = 0;
  try {
    measure(unreleased, options, scripted({5, 6, 7}));
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.status, 2);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(unreleased.output, "\n");
}

TEST_F(Measuring, AStopRequestEndsAfterTheRunInProgressWithTheReportOfTheRunsDone) {
  struct Case {
    StopRequest stop;
    int stop_after;  // counted with the one warm-up
    int status;
    std::string header;  // "" for no report
  };
  const std::vector<Case> cases = {
      {StopRequest::Interrupt, 3, 130, ": interrupted after 2 of 5 runs after 1 warm-up run\n"},
      {StopRequest::Terminate, 2, 143, ": interrupted after 1 of 5 runs after 1 warm-up run\n"},
      {StopRequest::HangUp, 4, 129, ": interrupted after 3 of 5 runs after 1 warm-up run\n"},
      {StopRequest::Interrupt, 1, 130, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_after);
    for (const bool json : {false, true}) {
      fake = FakePlatform();
      calls = 0;
      EXPECT_EQ(run(runs(5, 1, json), scripted({100, 100, 100, 100, 100, 100}, 0, c.stop_after, c.stop)),
                c.status);
      EXPECT_EQ(calls, c.stop_after) << "no run after the request";
      if (c.header.empty()) {
        EXPECT_EQ(fake.output, "");
      } else if (json) {
        const auto report = nlohmann::json::parse(fake.output);
        EXPECT_EQ(report["interrupted"], true);
        EXPECT_EQ(report["runs_requested"], 5);
        EXPECT_EQ(report["runs"].size(), static_cast<std::size_t>(c.stop_after - 1));
      } else {
        EXPECT_EQ(fake.output.substr(0, fake.output.find('\n') + 1),
                  "ferrowick " + std::string(program_version) + c.header);
      }
    }
  }
}

TEST_F(Measuring, ARunTheSeriesWasStoppedDuringIsMarkedAndLeftOutOfTheFigures) {
  struct Case {
    std::vector<int> stopped;  // the runs (warm-up first) a stop and continue came in
    std::string text_line;     // the text report's count, or "" for none
    double median;             // of the runs counted
  };
  const std::vector<Case> cases = {
      {{}, "", 0.2},
      {{3}, "Stopped:          1 run left out of the figures (stopped by Ctrl-Z)\n", 0.15},
      // A stopped warm-up counts for nothing; every timed run stopped: all counted.
      {{1, 2, 3, 4}, "", 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopped.size());
    for (const bool json : {false, true}) {
      fake = FakePlatform();
      calls = 0;
      const RunOnce base = scripted({100, 100, 3000, 200, 200, 100});
      const RunOnce with_stops = [&] {
        RunRecord record = base();
        if (std::find(c.stopped.begin(), c.stopped.end(), calls) != c.stopped.end()) ++fake.stops;
        return record;
      };
      EXPECT_EQ(run(runs(3, 1, json), with_stops), 0);
      const bool left_out = !c.text_line.empty();
      if (json) {
        const auto report = nlohmann::json::parse(fake.output);
        EXPECT_EQ(report["stopped_runs"], left_out ? 1 : 0);
        EXPECT_EQ(report["runs"][1].value("stopped", false), !c.stopped.empty());
        EXPECT_EQ(report["runs"][0].contains("stopped"), c.stopped.size() > 1);
        EXPECT_EQ(report["summary"]["runs"], left_out ? 2 : 3);
        EXPECT_DOUBLE_EQ(report["summary"]["median"].get<double>(), c.median);
      } else {
        EXPECT_EQ(fake.output.find("Stopped:") != std::string::npos, left_out) << fake.output;
        if (left_out) {
          EXPECT_NE(fake.output.find(c.text_line), std::string::npos) << fake.output;
        }
        // When every run was stopped, all count, and the slow one is an outlier too.
        EXPECT_EQ(fake.output.find("3.000000000 s  stopped") != std::string::npos, !c.stopped.empty())
            << fake.output;
      }
    }
  }
}

TEST_F(Measuring, AReportThatCannotBeWrittenIsAnError) {
  fake.output_write = {WriteResult::Outcome::Failed, "No space left on device"};
  EXPECT_EQ(run(runs(2, 0, true), scripted({100, 100})), 1);
  EXPECT_EQ(fake.error_output, "ferrowick: write error: No space left on device\n");
  fake = FakePlatform();
  calls = 0;
  fake.output_write = {WriteResult::Outcome::BrokenPipe, {}};
  EXPECT_EQ(run(runs(2), scripted({100, 100})), platform::broken_pipe_status);
  EXPECT_EQ(fake.error_output, "") << "a reader that went away is not reported";
}

TEST_F(Measuring, ExportsAreRefusedBeforeAnyRunAndWrittenBesideTheReport) {
  MeasureOptions options = runs(2, 1);
  options.export_json = "out/report.json";
  options.export_csv = "runs.csv";
  options.export_markdown = "summary.md";
  options.export_html = "page.html";
  for (const std::string refused : {"runs.csv", "page.html"}) {
    fake = FakePlatform();
    fake.refused_paths[refused] = "Permission denied";
    EXPECT_EQ(run(options, scripted({100, 120, 130})), 2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fake.error_output, "ferrowick: cannot write '" + refused + "': Permission denied\n");
    EXPECT_TRUE(fake.files.empty()) << "nothing written";
  }

  // The same file for two exports: the second would replace the first.
  fake = FakePlatform();
  options.export_markdown = "./out/report.json";
  EXPECT_EQ(run(options, scripted({100, 120, 130})), 2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(fake.error_output, "ferrowick: cannot write './out/report.json': named by two exports\n");
  EXPECT_TRUE(fake.files.empty());
  options.export_markdown = "summary.md";

  fake = FakePlatform();
  EXPECT_EQ(run(options, scripted({100, 120, 130})), 0);
  const std::string digest = WorkloadValues{{1}}.digest();
  EXPECT_EQ(fake.files.at("runs.csv"),
            "run,classic,nanoseconds,workload,process\n"
            "1,0,120000000," +
                digest +
                ",1\n"
                "2,0,130000000," +
                digest + ",1\n");
  const auto exported = nlohmann::json::parse(fake.files.at("out/report.json"));
  EXPECT_EQ(exported["runs"].size(), 2u);
  EXPECT_EQ(exported["warmups"].size(), 1u);
  EXPECT_EQ(fake.files.at("summary.md").substr(0, 8), "| Runs |");
  EXPECT_NE(fake.files.at("summary.md").find("\n| 2 | 0.1200 | 0.1250 | 0.1250 |"), std::string::npos)
      << fake.files.at("summary.md");
  EXPECT_TRUE(fake.files.at("page.html").starts_with("<!DOCTYPE html>"));
  EXPECT_NE(fake.files.at("page.html").find("<td class=\"number\">0.1250</td>"), std::string::npos)
      << "the median of the timed runs";
  EXPECT_NE(fake.output.find("Runs:             2\n"), std::string::npos)
      << "the text report is still written";
}

TEST(MeasurementReport, JsonHasEveryFigureAtFullPrecisionAndEscapesEveryControlByte) {
  const std::vector<RunRecord> records = {{false, Single(0.0859375f), 80'123'456'789, "w"},
                                          {false, Single(0.0f), 80'123'456'790, "w"},
                                          {false, Single(0.0f), 80'123'456'795, "w"}};
  MachineState machine;
  machine.start.cpu_model = "A \"B\" \\ C\tD\x1f";
  machine.start.kernel_release = "6.1";
  const MeasurementReport report{records, {"Debug", "GNU", "12.2.0"}, machine, 3, false};
  const std::string json = json_report(report);
  EXPECT_NE(json.find(R"("cpu_model":"A \"B\" \\ C\tD\u001f")"), std::string::npos) << json;
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed["schema_version"], 1);
  EXPECT_TRUE(parsed["system"]["logical_cores"].is_null()) << "unknown, not 0";
  EXPECT_EQ(parsed["runs"][0]["nanoseconds"], 80'123'456'789);
  EXPECT_EQ(parsed["runs"][0]["seconds"].get<double>(), 80.123456789);
  EXPECT_EQ(parsed["runs"][0]["classic"], ".0859375") << "as the classic run prints it";
  EXPECT_EQ(parsed["runs"][0]["classic_seconds"].get<double>(), 0.0859375);
  EXPECT_EQ(parsed["summary"]["median"].get<double>(), 80.12345679);
  EXPECT_EQ(parsed["summary"]["max"].get<double>(), 80.123456795);
}

// Reports written after something set a locale with a decimal comma still
// read as numbers. The locale is made at build time where localedef exists.
TEST(MeasurementReport, NumbersIgnoreTheLocale) {
#ifndef FERROWICK_TEST_LOCPATH
  GTEST_SKIP() << "no locale with a decimal comma in this build";
#else
  setenv("LOCPATH", FERROWICK_TEST_LOCPATH, 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const std::vector<RunRecord> records = {{false, Single(0.0859375f), 80'000'000, {}},
                                          {false, Single(0.0f), 90'000'000, {}}};
  const MeasurementReport report{records, {}, {}, 2, false};
  const std::string json = json_report(report);
  const std::string text = text_report(report, {80, false});
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(nlohmann::json::parse(json)["summary"]["mean"].get<double>(), 0.085);
  EXPECT_NE(text.find("Mean:             0.08500 s (standard deviation 0.007071 s)"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Spread:           5.88 %"), std::string::npos) << text;
#endif
}

}  // namespace
}  // namespace ferrowick::cli
