// Runs spread over processes: the shares, what a child is asked, its report
// read back, the spread between and within processes on known data, and the
// parent on the scripted platform when children succeed, fail or are stopped.
#include "measure/processes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "measure/measuring_mode.h"
#include "report/result_file.h"
#include "support/fake_platform.h"

namespace ferrowick::cli {
namespace {

using platform::ChildEnd;
using platform::FakeChild;
using platform::FakeExit;
using platform::FakePlatform;
using platform::StopRequest;

TEST(Processes, ShareTheRunsAsEquallyAsTheyDivide) {
  struct Case {
    int runs;
    int processes;
    std::vector<int> shares;
  };
  const std::vector<Case> cases = {
      {6, 3, {2, 2, 2}},     {10, 3, {4, 3, 3}}, {1, 1, {1}}, {7, 7, {1, 1, 1, 1, 1, 1, 1}},
      {11, 4, {3, 3, 3, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs_per_process(c.runs, c.processes), c.shares) << c.runs;
}

MeasureOptions spread_over(int runs, int warmup_runs, bool json, int processes) {
  MeasureOptions options;
  options.runs = runs;
  options.warmup_runs = warmup_runs;
  options.json = json;
  options.processes = processes;
  return options;
}

TEST(Processes, AChildIsAskedForItsShareAsOneProcessWithAJsonReport) {
  MeasureOptions options = spread_over(12, 2, false, 3);
  EXPECT_EQ(child_arguments(options, 4),
            (std::vector<std::string>{"--processes", "1", "--runs", "4", "--warmup", "2", "--json"}));
  options.warmup_runs = 0;
  EXPECT_EQ(child_arguments(options, 5),
            (std::vector<std::string>{"--processes", "1", "--runs", "5", "--json"}));
}

std::string record_json(int run, std::int64_t nanoseconds, const std::string& workload = "00000000000000aa") {
  return R"({"run":)" + std::to_string(run) +
         R"(,"process":1,"classic":".0859375","classic_seconds":0.0859375,)" + R"("nanoseconds":)" +
         std::to_string(nanoseconds) + R"(,"seconds":0.1,"workload":")" + workload + "\"}";
}

std::string report_json(const std::vector<std::int64_t>& runs, const std::vector<std::int64_t>& warmups = {},
                        bool interrupted = false) {
  std::string text =
      R"({"schema_version":1,"program":"ferrowick","workload":"00000000000000aa","interrupted":)" +
      std::string(interrupted ? "true" : "false");
  for (const auto& [name, list] : {std::pair{"runs", &runs}, std::pair{"warmups", &warmups}}) {
    text += std::string(",\"") + name + "\":[";
    for (std::size_t i = 0; i < list->size(); ++i)
      text += (i == 0 ? "" : ",") + record_json(static_cast<int>(i) + 1, (*list)[i]);
    text += "]";
  }
  return text + "}\n";
}

TEST(Processes, AChildsReportIsReadBackWithItsProcessNumber) {
  const ChildReport report = read_child_report(report_json({100, 200}, {50}, true), 4);
  ASSERT_EQ(report.error, "");
  ASSERT_EQ(report.records.size(), 3U);
  EXPECT_TRUE(report.records[0].warmup);
  EXPECT_EQ(report.records[0].nanoseconds, 50);
  EXPECT_FALSE(report.records[2].warmup);
  EXPECT_EQ(report.records[2].nanoseconds, 200);
  EXPECT_EQ(report.records[1].workload, "00000000000000aa");
  EXPECT_EQ(report.records[1].classic.native(), 0.0859375f);
  for (const RunRecord& record : report.records) EXPECT_EQ(record.process, 4);
  EXPECT_TRUE(report.interrupted);
}

// A child's own mark of a run it was stopped during reaches the parent's
// records, and a saved result's groups leave that run out as its summary did.
TEST(Processes, AStoppedRunMarkedByTheChildStaysMarkedAndOutOfTheGroups) {
  std::string text = report_json({100, 9000, 200});
  const std::string second = "\"run\":2,";
  text.insert(text.find(second) + second.size(), "\"stopped\":true,");
  const ChildReport report = read_child_report(text, 2);
  ASSERT_EQ(report.error, "") << text;
  ASSERT_EQ(report.records.size(), 3U);
  EXPECT_FALSE(report.records[0].stopped);
  EXPECT_TRUE(report.records[1].stopped);
  EXPECT_EQ(read_result("r", text).groups, (stats::ProcessRuns{{100, 200}}));
  text.replace(text.find("\"stopped\":true"), 14, "\"stopped\":1");
  EXPECT_EQ(read_child_report(text, 2).error, "its report: /runs/1/stopped: not true or false");
}

TEST(Processes, ARefusedChildReportSaysWhy) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The one reader of reports says why; its own tests have every case.
  const std::vector<Case> cases = {
      {"", "its report:1:1: not valid JSON: it ends early (byte 1)"},
      {R"({"schema_version":1,"program":"ferrowick","workload":"a","runs":[{"nanoseconds":1,"workload":"a"}]})",
       "its report: /runs/0/classic_seconds: missing"},
  };
  for (const Case& c : cases) {
    const ChildReport report = read_child_report(c.text, 1);
    EXPECT_EQ(report.error, c.error) << c.text;
    EXPECT_TRUE(report.records.empty()) << c.text;
  }
}

class ParentProcess : public testing::Test {
 protected:
  int measure(const MeasureOptions& options) {
    try {
      cli::measure(fake, options);
    } catch (const FakeExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "returned without exit_process";
    return -1;
  }

  static FakeChild reporting(const std::vector<std::int64_t>& runs, int status = 0,
                             bool interrupted = false) {
    return {report_json(runs, {}, interrupted), "", {ChildEnd::Kind::Exited, status, "exited"}, ""};
  }

  FakePlatform fake;
};

TEST_F(ParentProcess, StartsItselfOnceAProcessAndMergesTheirRunsInOrder) {
  fake.child_script = {reporting({1, 2}), reporting({3, 4}), reporting({5})};
  // Each with its warm-up run.
  fake.child_script[0].output = report_json({1, 2}, {9});
  fake.child_script[1].output = report_json({3, 4}, {9});
  fake.child_script[2].output = report_json({5}, {9});
  EXPECT_EQ(measure(spread_over(5, 1, true, 3)), 0);
  ASSERT_EQ(fake.started_children.size(), 3U);
  const int expected_runs[] = {2, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fake.started_children[i].program, "/fake/ferrowick");
    EXPECT_EQ(fake.started_children[i].arguments,
              child_arguments(spread_over(5, 1, true, 3), expected_runs[i]));
  }
  // The merged report: five runs numbered in order, each with its process.
  for (int run = 1; run <= 5; ++run) {
    const int process = (run + 1) / 2;
    const std::string record =
        R"({"run":)" + std::to_string(run) + R"(,"process":)" + std::to_string(process);
    EXPECT_NE(fake.output.find(record), std::string::npos) << record << "\n" << fake.output;
  }
  EXPECT_NE(fake.output.find(R"("processes":3)"), std::string::npos);
  EXPECT_NE(fake.output.find(R"("warmup_runs":1,)"), std::string::npos) << "per process";
  EXPECT_EQ(fake.error_output, "");
}

TEST_F(ParentProcess, AFailedOrKilledChildEndsTheOthers) {
  struct Case {
    FakeChild second;
    std::string message;
    int status = 255;
  };
  const std::vector<Case> cases = {
      {{"", "", {ChildEnd::Kind::Signalled, 9, "killed by signal 9 (Killed)"}, ""},
       "ferrowick: process 2 of 3 killed by signal 9 (Killed)\n"},
      {{"report of a run-time error",
        "ferrowick: a run failed\n",
        {ChildEnd::Kind::Exited, 255, "exited with status 255"},
        ""},
       "ferrowick: a run failed\nreport of a run-time error\nferrowick: process 2 of 3 exited with status "
       "255\n"},
      {{"", "", {}, "cannot run '/fake/ferrowick': No such file"},
       "ferrowick: process 2 of 3 did not start: cannot run '/fake/ferrowick': No such file\n",
       2},  // the system refused it, as --jobs says of a worker
      {{"not json\n", "", {}, ""},
       "not json\nferrowick: process 2 of 3 gave no report: its report:1:2: not valid JSON (byte 2)\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fake = fresh;
    fake.child_script = {reporting({1, 2}), c.second, reporting({5, 6})};
    EXPECT_EQ(measure(spread_over(6, 0, false, 3)), c.status) << c.message;
    EXPECT_EQ(fake.error_output, c.message);
    EXPECT_EQ(fake.output, "") << "no report";
    EXPECT_EQ(fake.started_children.size(), 2U) << "the third was started";
    EXPECT_TRUE(fake.saw("end_children"));
  }
}

TEST_F(ParentProcess, ASignalStopsTheChildAfterItsRunAndReportsWhatFinished) {
  // The signal comes while the second child runs: it is asked to stop, ends
  // as after that signal with the report of its one finished run, and no
  // third child starts.
  struct Case {
    StopRequest request;
    int status;
  };
  for (const Case c : {Case{StopRequest::Interrupt, 130}, Case{StopRequest::Terminate, 143},
                       Case{StopRequest::HangUp, 129}}) {
    FakePlatform fresh;
    fake = fresh;
    fake.child_script = {reporting({10, 20}), reporting({30}, c.status, true), reporting({50, 60})};
    fake.child_script[0].output = report_json({10, 20}, {9});
    fake.child_script[1].output = report_json({30}, {9}, true);
    fake.child_script[1].signal_while_waited = c.request;
    EXPECT_EQ(measure(spread_over(6, 0, true, 3)), c.status);
    // The signal passed on as it came.
    EXPECT_EQ(fake.child_interrupts, c.status == 130 ? 1 : 0);
    EXPECT_EQ(fake.child_terminations, c.status == 143 ? 1 : 0);
    EXPECT_EQ(fake.child_hang_ups, c.status == 129 ? 1 : 0);
    EXPECT_EQ(fake.started_children.size(), 2U);
    EXPECT_NE(fake.output.find(R"({"run":3,"process":2)"), std::string::npos) << fake.output;
    EXPECT_EQ(fake.output.find(R"({"run":4)"), std::string::npos) << fake.output;
    EXPECT_NE(fake.output.find(R"("warmup_runs":1,)"), std::string::npos) << "per process that ran";
  }
}

// A child stopped by a signal sent to it alone (none came to the parent) ends
// with 128 plus that signal's number: the series stops as that signal asks.
TEST_F(ParentProcess, AChildsOwnStopStatusNamesTheSignalTheSeriesEndsWith) {
  for (const int status : {130, 143, 129}) {
    SCOPED_TRACE(status);
    fake = FakePlatform();
    fake.child_script = {reporting({10, 20}), reporting({30}, status, true), reporting({50, 60})};
    EXPECT_EQ(measure(spread_over(6, 0, true, 3)), status);
    EXPECT_EQ(fake.started_children.size(), 2U);
    EXPECT_EQ(nlohmann::json::parse(fake.output)["runs"].size(), 3U);
  }
}

TEST_F(ParentProcess, AChildTheSignalEndsBeforeItCouldTakeTheRequestIsNoFailure) {
  // Asked to stop while it was still starting: killed by SIGTERM itself,
  // with no report. The first child's runs are reported, as after SIGTERM.
  fake.child_script = {reporting({10, 20}), {"", "", {ChildEnd::Kind::Signalled, 15, "killed"}, ""}};
  fake.child_script[1].signal_while_waited = StopRequest::Terminate;
  EXPECT_EQ(measure(spread_over(4, 0, true, 2)), 143);
  EXPECT_EQ(fake.error_output, "");
  const nlohmann::json report = nlohmann::json::parse(fake.output);
  EXPECT_EQ(report["runs"].size(), 2U);
  EXPECT_EQ(report["interrupted"], true);
}

}  // namespace
}  // namespace ferrowick::cli
