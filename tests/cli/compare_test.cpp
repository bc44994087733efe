// `ferrowick compare` on saved results written as the measuring mode writes
// them, and `compare --run` with scripted programs: the table, the verdicts,
// the facts that differ, and every way a result is refused.
#include "cli/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "support/fake_platform.h"

namespace ferrowick::cli {
namespace {

using Json = nlohmann::ordered_json;
using platform::FakeExit;
using platform::FakePlatform;

// The workload of every run in a report and of the report itself. They have to agree, or compare
// refuses the file.
constexpr const char* digest = "25c7388a9eef0d85";

// A report as the measuring mode writes it: runs of the given lengths in
// nanoseconds, one inner list per process.
Json report(const std::vector<std::vector<std::int64_t>>& processes, const std::string& compiler = "GNU") {
  Json runs = Json::array();
  // Counts on across the processes, so with three runs in each the second process begins at run 4.
  // Its final value is also the number of runs asked for.
  int number = 0;
  // Both start at the far end of their range, so the first time read replaces them.
  std::int64_t fastest = std::numeric_limits<std::int64_t>::max();
  std::int64_t slowest = 0;
  for (std::size_t p = 0; p < processes.size(); ++p) {
    for (const std::int64_t nanoseconds : processes[p]) {
      fastest = std::min(fastest, nanoseconds);
      slowest = std::max(slowest, nanoseconds);
      // Only the process number and the times vary between runs; the classic result and the
      // workload are the same in each. Seconds follow from the nanoseconds: 90,000,000 becomes
      // 0.09.
      runs.push_back({{"run", ++number},
                      {"process", p + 1},
                      {"classic", ".078125"},
                      {"classic_seconds", 0.078125},
                      {"nanoseconds", nanoseconds},
                      {"seconds", static_cast<double>(nanoseconds) / 1e9},
                      {"workload", digest}});
    }
  }
  // A complete, valid report; tests that need a bad one change single fields of it. Median and
  // mean in the summary are just the midpoint of the extremes: for the steady times below 0.09025
  // s, where the true median is 0.0902 s. Expected ratios must therefore be worked out from the
  // runs.
  return {{"schema_version", 1},
          {"program", "ferrowick"},
          {"version", "1.0.0"},
          {"label", nullptr},
          {"measured_at", "2026-12-25T10:00:00Z"},
          {"build", {{"type", "Release"}, {"compiler", compiler}, {"compiler_version", "12.2.0"}}},
          {"system", {{"cpu_model", "Fake CPU"}, {"logical_cores", 4}, {"kernel_release", "6.1.0"}}},
          {"warmup_runs", 0},
          {"runs_requested", number},
          {"interrupted", false},
          {"processes", processes.size()},
          {"jobs", 1},
          {"runs", runs},
          {"warmups", Json::array()},
          // compare reads the runs alone; the summary is here because every report has one.
          {"summary",
           {{"runs", number},
            {"min", static_cast<double>(fastest) / 1e9},
            {"median", static_cast<double>(fastest + slowest) / 2e9},
            {"mean", static_cast<double>(fastest + slowest) / 2e9},
            {"stddev", 0.0},
            {"max", static_cast<double>(slowest) / 1e9},
            {"p95", static_cast<double>(slowest) / 1e9},
            {"iqr_over_median", 0.0},
            {"busy_threshold", 0.05},
            {"busy_warning", false}}},
          {"workload", digest},
          {"workload_identical", true}};
}

// Three processes of three runs, all between 89.5 and 91 ms, with a median of 90.2 ms. The ratios
// expected in the table test come from this median.
const std::vector<std::vector<std::int64_t>> steady = {{90'000'000, 90'500'000, 91'000'000},
                                                       {89'500'000, 90'200'000, 90'800'000},
                                                       {90'100'000, 90'300'000, 89'900'000}};

// Multiplies every time, so a factor above 1 makes a slower result with the same grouping. With
// 1.25 the median goes from 90,200,000 to 112,750,000 ns.
std::vector<std::vector<std::int64_t>> scaled(double factor) {
  auto groups = steady;
  for (auto& group : groups) {
    for (auto& time : group) time = static_cast<std::int64_t>(static_cast<double>(time) * factor);
  }
  return groups;
}

class Compare : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    // Read back through the platform, as every result file is.
    std::string path = testing::TempDir() + "compare_test_" + name;
    fake.files[path] = text;
    return path;
  }
  std::string write(const std::string& name, const Json& document) { return write(name, document.dump(2)); }

  // Calls run_compare directly, so `words` leaves out the word "compare". The views point into
  // `words`, which outlives the call. With an empty run_program the programs are started as
  // children of the platform, as the last test does.
  int run(const std::vector<std::string>& words, const RunProgram& run_program = {}) {
    std::vector<std::string_view> arguments(words.begin(), words.end());
    try {
      run_compare(fake, arguments, run_program);
    } catch (const FakeExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "compare returned without exit_process";
    return -1;
  }

  FakePlatform fake;
};

// The same file twice gives identical medians, so the ratio can be compared with 1.0 exactly,
// without a tolerance.
TEST_F(Compare, AResultAgainstItselfIsExactlyOneAndNoSignificantDifference) {
  const std::string path = write("self.json", report(steady));
  ASSERT_EQ(run({"--json", path, path}), 0) << fake.error_output;
  const Json comparison = Json::parse(fake.output);
  // Stops here on a wrong count, because the row at index 1 is read below.
  ASSERT_EQ(comparison["results"].size(), 2u);
  for (const Json& row : comparison["results"]) {
    EXPECT_EQ(row["ratio"], 1.0);
    EXPECT_EQ(row["runs"], 9);
    EXPECT_EQ(row["processes"], 3);
  }
  // The first path is the base, so the verdict belongs to the second row.
  EXPECT_EQ(comparison["results"][1]["verdict"], "no significant difference");
  EXPECT_TRUE(comparison["differences"].empty());
  EXPECT_EQ(fake.error_output, "");
}

// The workers of one --jobs round share its moment: one sample, not four.
// Rounds of 100, 110 and 120 ms against 90, 99 and 108 ms (every worker of a
// round alike): the ratio 100/90; as three samples a side the interval on
// the logarithms is 0.105 +- 0.207, no significant difference; had each of
// the twelve workers been a sample of its own, +- 0.066, "faster".
TEST_F(Compare, AJobsResultIsOneSamplePerRoundItsWorkersTogether) {
  const auto rounds = [](const std::vector<std::int64_t>& medians, int workers) {
    std::vector<std::vector<std::int64_t>> processes;
    for (const std::int64_t median : medians)
      for (int w = 0; w < workers; ++w) processes.push_back({median, median});
    return processes;
  };
  const struct {
    int jobs;
    int samples;
    std::string verdict;
  } cases[] = {{4, 3, "no significant difference"}, {1, 12, "faster"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jobs);
    fake.output.clear();
    Json base = report(rounds({100'000'000, 110'000'000, 120'000'000}, 4));
    Json other = report(rounds({90'000'000, 99'000'000, 108'000'000}, 4));
    for (Json* result : {&base, &other}) (*result)["jobs"] = c.jobs;
    ASSERT_EQ(run({"--json", write("base.json", base), write("other.json", other)}), 0) << fake.error_output;
    const Json comparison = Json::parse(fake.output);
    const Json& faster = comparison["results"][0];
    EXPECT_EQ(faster["processes"], c.samples);
    EXPECT_NEAR(faster["ratio"].get<double>(), 100.0 / 90, 1e-12);
    EXPECT_EQ(faster["verdict"], c.verdict);
    EXPECT_NEAR(faster["degrees_of_freedom"].get<double>(), 2 * c.samples - 2, 1e-9);
  }
}

TEST_F(Compare, TheTableIsSortedByMedianWithTheBaseMarkedAndTheFactsThatDiffer) {
  const std::string base = write("base.json", report(steady));
  const std::string slower = write("slower.json", report(scaled(1.25), "Clang"));
  Json faster_report = report(scaled(0.5));
  faster_report["system"].erase("kernel_release");
  faster_report["interrupted"] = true;
  const std::string faster = write("faster.json", faster_report);
  ASSERT_EQ(run({base, slower, faster}), 0) << fake.error_output;

  const auto line_of = [&](const std::string& path) {
    const auto at = fake.output.find(path + " ");
    EXPECT_NE(at, std::string::npos) << path << " missing in\n" << fake.output;
    const auto start = fake.output.rfind('\n', at) + 1;
    return fake.output.substr(start, fake.output.find('\n', at) - start);
  };
  const std::string first = line_of(faster);
  const std::string middle = line_of(base);
  const std::string last = line_of(slower);
  EXPECT_LT(fake.output.find(first), fake.output.find(middle));
  EXPECT_LT(fake.output.find(middle), fake.output.find(last));
  EXPECT_TRUE(middle.starts_with("* ")) << middle;
  EXPECT_TRUE(middle.ends_with("  base")) << middle;
  EXPECT_NE(first.find("  2.00 times as fast ("), std::string::npos) << first;
  EXPECT_NE(last.find("  0.80 times as fast ("), std::string::npos) << last;
  EXPECT_TRUE(last.ends_with("), slower")) << last;
  EXPECT_NE(
      fake.output.find("  build.compiler: GNU (" + base + ", " + faster + "); Clang (" + slower + ")\n"),
      std::string::npos)
      << fake.output;
  EXPECT_NE(fake.output.find("  system.kernel_release: 6.1.0 (" + base + ", " + slower + "); absent (" +
                             faster + ")\n"),
            std::string::npos)
      << fake.output;
  EXPECT_NE(fake.output.find("\nNote: " + faster + " was cut short: it has 9 runs, fewer than asked for.\n"),
            std::string::npos)
      << fake.output;
}

// Two decimals, as the rows write the ratio and its bounds.
std::string two(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A long label is cut in the table, so the columns stay readable; the JSON
// keeps it whole.
TEST_F(Compare, ALongLabelIsCutInTheTableAndKeptWholeInTheJson) {
  const std::string label = "nightly build of the branch that keeps the shifter in a register";
  Json labelled = report(steady);
  labelled["label"] = label;
  const std::string base = write("base.json", report(steady));
  const std::string other = write("labelled.json", labelled);
  ASSERT_EQ(run({base, other}), 0) << fake.error_output;
  EXPECT_NE(fake.output.find(label.substr(0, 24) + "...  "), std::string::npos) << fake.output;
  EXPECT_EQ(fake.output.find(label.substr(0, 25)), std::string::npos) << fake.output;
  fake = FakePlatform();
  write("base.json", report(steady));
  write("labelled.json", labelled);
  ASSERT_EQ(run({"--json", base, other}), 0) << fake.error_output;
  bool kept = false;
  const Json comparison = Json::parse(fake.output);
  for (const Json& row : comparison["results"])
    if (row["name"] == other) kept = row["label"] == label;
  EXPECT_TRUE(kept) << fake.output;
}

TEST_F(Compare, EveryRowShowsItsIntervalWhateverTheVerdictAndNoVerdictWithTooFewProcesses) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::int64_t>> base;
    std::vector<std::vector<std::int64_t>> other;
    std::string verdict;
    std::string text;  // with {r}, {l}, {h} for the JSON's ratio, low and high
  };
  auto shuffled = steady;  // the same processes in another order, one of them a little slower
  std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
  shuffled[0][0] += 400'000;
  const Case cases[] = {
      {"faster", steady, scaled(0.5), "faster", "{r} times as fast ({l} to {h})"},
      {"slower", steady, scaled(1.25), "slower", "{r} times as fast ({l} to {h}), slower"},
      {"same", steady, shuffled, "no significant difference", "no significant difference: {r} ({l} to {h})"},
      {"one process",
       steady,
       {{45'000'000, 45'100'000, 45'200'000}},
       "too_few_processes",
       "too few processes to tell: 2 needed per result"},
      {"one base process",
       {{90'000'000, 90'100'000}},
       scaled(0.5),
       "too_few_processes",
       "too few processes to tell: 2 needed per result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform();
    const std::string base = write("rows_base.json", report(c.base));
    const std::string other = write("rows_other.json", report(c.other));
    ASSERT_EQ(run({"--json", base, other}), 0) << fake.error_output;
    const Json comparison = Json::parse(fake.output);
    EXPECT_EQ(comparison["method"], "welch-log-process-medians");
    const auto row = std::find_if(comparison["results"].begin(), comparison["results"].end(),
                                  [](const Json& r) { return r["base"] == false; });
    ASSERT_NE(row, comparison["results"].end());
    EXPECT_EQ((*row)["verdict"], c.verdict);
    std::string text = c.text;
    if (c.verdict == "too_few_processes") {
      EXPECT_EQ((*row)["processes_needed"], 2);
      EXPECT_TRUE((*row)["ratio_low"].is_null() && (*row)["ratio_high"].is_null());
      EXPECT_TRUE((*row)["degrees_of_freedom"].is_null());
    } else {
      const double ratio = (*row)["ratio"];
      const double low = (*row)["ratio_low"];
      const double high = (*row)["ratio_high"];
      EXPECT_TRUE(low < ratio && ratio < high) << low << " " << ratio << " " << high;
      EXPECT_GE((*row)["degrees_of_freedom"].get<double>(), 1);
      EXPECT_TRUE((*row)["processes_needed"].is_null());
      for (const auto& [key, value] : {std::pair{"{r}", ratio}, {"{l}", low}, {"{h}", high}})
        text.replace(text.find(key), 3, two(value));
    }
    EXPECT_EQ((*row)["text"], text);
    // The text table's row says the same.
    fake = FakePlatform();
    write("rows_base.json", report(c.base));
    write("rows_other.json", report(c.other));
    ASSERT_EQ(run({base, other}), 0);
    EXPECT_NE(fake.output.find("  " + text + "\n"), std::string::npos) << fake.output;
    if (c.verdict == "too_few_processes") {
      EXPECT_NE(fake.output.find("too few to be compared: each result needs 2"), std::string::npos)
          << fake.output;
    }
  }
}

TEST_F(Compare, TheGateFailsWithStatus3OnlyWhenTheWholeIntervalIsBeyondThePercent) {
  const std::string base = write("gate_base.json", report(steady));
  const std::string other = write("gate_other.json", report(scaled(1.08)));
  ASSERT_EQ(run({"--json", base, other}), 0) << fake.error_output;
  const Json plain = Json::parse(fake.output);
  EXPECT_TRUE(plain["fail_if_slower"].is_null());
  // The most the other may be slower by for its interval's upper end to say
  // it is: base time / other time at that end, as a percent beyond the base.
  const double high = plain["results"][1]["ratio_high"];
  ASSERT_LT(high, 1);
  const double edge = (1 / high - 1) * 100;
  struct Case {
    double percent;
    int status;
  };
  for (const Case& c : {Case{edge + 0.01, 0}, Case{edge - 0.01, 3}, Case{0, 3}}) {
    SCOPED_TRACE(c.percent);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.4f", c.percent);
    for (const bool json : {true, false}) {
      fake = FakePlatform();
      write("gate_base.json", report(steady));
      write("gate_other.json", report(scaled(1.08)));
      std::vector<std::string> words = {"--fail-if-slower", percent, base, other};
      if (json) words.insert(words.begin(), "--json");
      EXPECT_EQ(run(words), c.status) << fake.error_output;
      if (!json) {
        EXPECT_NE(fake.output.find(c.status == 3 ? "failed, slower than that with confidence: " + other
                                                 : "passed, no result is slower than that with confidence"),
                  std::string::npos)
            << fake.output;
        continue;
      }
      const Json gate = Json::parse(fake.output)["fail_if_slower"];
      EXPECT_DOUBLE_EQ(gate["percent"].get<double>(), std::stod(percent));
      EXPECT_EQ(gate["failed"], c.status == 3 ? Json::array({other}) : Json::array());
    }
  }
  // Without an interval there is no verdict, and so no failing.
  fake = FakePlatform();
  write("gate_base.json", report(steady));
  const std::string alone = write("gate_alone.json", report({{180'000'000, 181'000'000}}));
  EXPECT_EQ(run({"--fail-if-slower", "0", base, alone}), 0) << fake.output;
}

TEST_F(Compare, RefusesWhatCannotBeComparedWithOneLineNamingTheFileAndThePlace) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // after "ferrowick: PATH"
  };
  Json other_work = report(steady);
  other_work["workload"] = "0123456789abcdef";
  for (Json& run : other_work["runs"]) run["workload"] = "0123456789abcdef";
  Json newer = report(steady);
  newer["schema_version"] = 2;
  Json unknown = report(steady);
  unknown["schema_version"] = "1";
  Json not_ours = report(steady);
  not_ours["program"] = "other";
  Json more_jobs = report(steady);
  more_jobs["jobs"] = 4;
  Json no_runs = report(steady);
  no_runs["runs"] = Json::array();
  Json bad_time = report(steady);
  bad_time["runs"][4]["nanoseconds"] = -3;
  Json said_different = report(steady);
  said_different["workload_identical"] = false;
  Json mixed_work = report(steady);
  mixed_work["runs"][2]["workload"] = "0123456789abcdef";
  const Case cases[] = {
      {"other_work.json", other_work.dump(),
       ": /workload: 0123456789abcdef is other work than 25c7388a9eef0d85 of the base"},
      {"newer.json", newer.dump(), ": /schema_version: 2: newer than this program reads (1)"},
      {"unknown.json", unknown.dump(), ": /schema_version: \"1\": an unknown report format"},
      {"not_ours.json", not_ours.dump(), ": /program: \"other\": not a Ferrowick result"},
      {"array.json", "[1, 2]", ": /: not a Ferrowick result (not a JSON object)"},
      {"malformed.json", "{\"program\": \"ferrowick\",\n \"schema_version\": 1,\n \"runs\": [1, 2,, 3]}",
       ":3:16: not valid JSON (byte 63)"},
      {"huge.json", "{\"program\": \"ferrowick\", \"schema_version\": 1e999}",
       ": not a Ferrowick result: a number too large to read"},
      {"cut.json", "{\"program\": \"ferrowick\"", ":1:24: not valid JSON: it ends early (byte 24)"},
      {"more_jobs.json", more_jobs.dump(), ": /jobs: 4 jobs, the base"},
      {"no_runs.json", no_runs.dump(), ": /runs: no timed runs"},
      {"bad_time.json", bad_time.dump(),
       ": /runs/4/nanoseconds: out of range (a whole number from 1 to 9223372036854775807)"},
      {"mixed_work.json", mixed_work.dump(), ": /runs/2/workload: other work than the report's /workload"},
      {"said_different.json", said_different.dump(), ": /workload_identical: the runs did different work"},
      {"comparison.json", R"({"schema_version": 1, "program": "ferrowick", "type": "comparison"})",
       ": /type: a comparison, not a Ferrowick result"},
      {"missing.json", "", ": cannot read: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakePlatform();
    const std::string base = write("refusal_base.json", report(steady));
    const std::string path =
        c.name == "missing.json" ? testing::TempDir() + "no/such.json" : write(c.name, c.text);
    EXPECT_EQ(run({base, path}), 2);
    EXPECT_EQ(fake.output, "");
    const std::string expected = "ferrowick: " + path + c.message;
    EXPECT_EQ(fake.error_output.substr(0, expected.size()), expected) << fake.error_output;
    EXPECT_EQ(fake.error_output.find('\n'), fake.error_output.size() - 1) << fake.error_output;
  }
}

TEST_F(Compare, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"a.json"}, "compare: needs at least two results, the base first"},
      {{"--run", "a"}, "compare: needs at least two programs, the base first"},
      {{"--runs", "3", "a.json", "b.json"},
       "compare: --processes, --runs, --warmup and --timeout measure, so they need --run"},
      {{"--timeout", "5", "a.json", "b.json"},
       "compare: --processes, --runs, --warmup and --timeout measure, so they need --run"},
      {{"--run", "--timeout", "0", "a", "b"},
       "compare: --timeout '0': must be at least 1 (a whole number from 1 to 10000)"},
      {{"--run", "--processes", "0", "a", "b"},
       "compare: --processes '0': must be at least 1 (a whole number from 1 to 10000)"},
      {{"--run", "--runs=1x", "a", "b"},
       "compare: --runs '1x': text after the number (a whole number from 1 to 10000)"},
      {{"--json", "--json", "a", "b"}, "compare: option '--json' given twice"},
      {{"--json=yes", "a", "b"}, "compare: option '--json' takes no value"},
      {{"--bogus", "a", "b"}, "compare: unknown option '--bogus'"},
      {{"--run", "--processes", "4", "--runs", "3", "a", "b"},
       "compare: --runs 3 is fewer than one run for each of the 4 processes"},
      {{"--fail-if-slower", "-1", "a", "b"},
       "compare: --fail-if-slower '-1': negative (a number from 0 to 1000, such as 5 or 2.5)"},
      {{"--fail-if-slower=5x", "a", "b"},
       "compare: --fail-if-slower '5x': text after the number (a number from 0 to 1000, such as 5 or 2.5)"},
      {{"--fail-if-slower", "1001", "a", "b"},
       "compare: --fail-if-slower '1001': too large (a number from 0 to 1000, such as 5 or 2.5)"},
  };
  const RunProgram ferrowick = [](const std::string&, const std::vector<std::string>&) {
    return ProgramOutcome{true, 0, 0, "ferrowick 1.0.0\n", "", ""};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fake = FakePlatform();
    EXPECT_EQ(run(c.words, ferrowick), 2);
    EXPECT_EQ(fake.output, "");
    EXPECT_EQ(fake.error_output, "ferrowick: " + c.message + "; see 'ferrowick compare --help'\n");
  }
}

TEST_F(Compare, AComparisonThatCannotBeWrittenEndsWithStatus1OrAsByABrokenPipe) {
  const std::string path = write("unwritten.json", report(steady));
  fake.output_write = {platform::WriteResult::Outcome::Failed, "No space left on device"};
  EXPECT_EQ(run({path, path}), 1);
  EXPECT_EQ(fake.error_output, "ferrowick: write error: No space left on device\n");
  fake = FakePlatform();
  write("unwritten.json", report(steady));
  fake.output_write = {platform::WriteResult::Outcome::BrokenPipe, ""};
  EXPECT_EQ(run({path, path}), platform::broken_pipe_status);
  EXPECT_EQ(fake.error_output, "");
}

// Goes through run_command_line with the word "compare" in front, which the other tests here skip
// by calling run_compare themselves.
TEST_F(Compare, IsTheCommandLinesCompareCommand) {
  const std::string path = write("command.json", report(steady));
  const std::vector<std::string_view> arguments = {"compare", path, path};
  try {
    run_command_line(fake, arguments);
    ADD_FAILURE() << "the command line returned";
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_NE(fake.output.find("no significant difference"), std::string::npos) << fake.output;
}

// Programs that answer as Ferrowick and report the runs they are asked for,
// the first program's runs taking `factor` times as long as the others'.
struct ScriptedPrograms {
  std::vector<std::string> calls;  // "PROGRAM ARGUMENTS..."
  std::string not_ferrowick;       // a program that answers --version otherwise
  std::string failing;             // a program whose second measuring process is killed
  std::string slow;                // a program whose runs take twice as long
  std::string drifting;            // a program whose second measuring process does other work
  // Counts the measuring calls of all programs together; calls with --version are left out.
  int measured = 0;

  ProgramOutcome operator()(const std::string& program, const std::vector<std::string>& arguments) {
    std::string call = program;
    for (const std::string& argument : arguments) call += " " + argument;
    calls.push_back(call);
    if (arguments.front() == "--version") {
      if (program == not_ferrowick) return {true, 0, 0, "something else 2.0\n", "", ""};
      return {true, 0, 0, "ferrowick 1.0.0\n", "", ""};
    }
    ++measured;
    if (program == failing && measured > 2) return {true, 0, 9, "", "ferrowick: a fault\nmore\n", ""};
    const int runs = std::stoi(arguments.at(3));
    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int r = 0; r < runs; ++r)
      times.push_back((90'000'000 + measured * 1'000 + r) * (program == slow ? 2 : 1));
    Json result = report({times});
    if (program == drifting && measured > 2) {
      result["workload"] = "00000000000000bb";
      for (Json& run : result["runs"]) run["workload"] = "00000000000000bb";
    }
    return {true, 0, 0, result.dump(), "", ""};
  }
};

TEST_F(Compare, RunMeasuresTheProgramsInTurnOneProcessEachAndComparesThem) {
  // The progress line is written for a terminal, so the fake has to claim one.
  fake.stderr_terminal = true;
  ScriptedPrograms programs;
  // std::ref lets the calls be recorded in this object; a copy would leave programs.calls empty
  // for the check below.
  ASSERT_EQ(run({"--run", "--processes", "3", "--runs", "7", "--warmup", "2", "--json", "./a", "./b"},
                std::ref(programs)),
            0)
      << fake.error_output;
  // Both programs are asked for their version before either is measured. Seven runs over three
  // processes are split 3, 2, 2, and the programs alternate so that a change in the machine's load
  // falls on both.
  const std::vector<std::string> expected = {
      "./a --version",
      "./b --version",
      "./a --processes 1 --runs 3 --json --warmup 2",
      "./b --processes 1 --runs 3 --json --warmup 2",
      "./a --processes 1 --runs 2 --json --warmup 2",
      "./b --processes 1 --runs 2 --json --warmup 2",
      "./a --processes 1 --runs 2 --json --warmup 2",
      "./b --processes 1 --runs 2 --json --warmup 2",
  };
  EXPECT_EQ(programs.calls, expected);
  // The terminal's progress line counts the processes, and is erased.
  EXPECT_NE(fake.error_output.find("\rferrowick: process 1 of 6, "), std::string::npos) << fake.error_output;
  // Two programs with three processes each make six.
  EXPECT_NE(fake.error_output.find("\rferrowick: process 6 of 6, "), std::string::npos) << fake.error_output;
  // Starts one short of the last character, so it finds the carriage return before the final one.
  // Between the two there may only be blanks, which is how the progress line is wiped.
  const std::size_t last = fake.error_output.rfind('\r', fake.error_output.size() - 2);
  EXPECT_EQ(fake.error_output.find_first_not_of(' ', last + 1), fake.error_output.size() - 1)
      << fake.error_output;
  const Json comparison = Json::parse(fake.output);
  for (const Json& row : comparison["results"]) {
    // The separate reports of one program are joined: 3 + 2 + 2 runs, and three processes although
    // each report says one.
    EXPECT_EQ(row["runs"], 7);
    EXPECT_EQ(row["processes"], 3);
  }
}

TEST_F(Compare, TheHtmlPageIsRefusedBeforeAnyProgramRunsAndWrittenBesideTheTable) {
  fake.refused_paths["page.html"] = "Permission denied";
  ScriptedPrograms programs;
  EXPECT_EQ(run({"--run", "--export-html", "page.html", "./a", "./b"}, std::ref(programs)), 2);
  EXPECT_TRUE(programs.calls.empty());
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.error_output, "ferrowick: cannot write 'page.html': Permission denied\n");

  fake = FakePlatform();
  const std::string base = write("base.json", report(steady));
  const std::string slower = write("slower.json", report(scaled(1.25), "Clang"));
  ASSERT_EQ(run({"--export-html=page.html", base, slower}), 0) << fake.error_output;
  const std::string& page = fake.files.at("page.html");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("<td class=\"text\">slower</td>"), std::string::npos) << "the verdict in words";
  EXPECT_NE(fake.output.find("Against the base"), std::string::npos) << "the table is still written";
}

TEST_F(Compare, RunWithRunsAloneGivesEachRunItsOwnProcessUpTo20) {
  struct Case {
    std::string runs;
    int processes;
  };
  for (const Case& c : {Case{"4", 4}, Case{"45", 20}}) {
    SCOPED_TRACE(c.runs);
    fake = FakePlatform();
    ScriptedPrograms programs;
    ASSERT_EQ(run({"--run", "--runs", c.runs, "--json", "./a", "./b"}, std::ref(programs)), 0)
        << fake.error_output;
    EXPECT_EQ(programs.measured, 2 * c.processes);
    const Json comparison = Json::parse(fake.output);
    for (const Json& row : comparison["results"]) {
      EXPECT_EQ(row["processes"], c.processes);
      EXPECT_EQ(row["runs"], std::stoi(c.runs));
    }
  }
}

TEST_F(Compare, RunTakesTheGateToo) {
  ScriptedPrograms programs;
  programs.slow = "./b";
  EXPECT_EQ(run({"--run", "--processes", "3", "--runs", "3", "--fail-if-slower", "50", "./a", "./b"},
                std::ref(programs)),
            3)
      << fake.error_output;
  EXPECT_NE(fake.output.find("failed, slower than that with confidence: ./b"), std::string::npos)
      << fake.output;
}

TEST_F(Compare, RunRefusesAProgramThatIsNotFerrowickAndReportsOneThatFails) {
  ScriptedPrograms impostor;
  impostor.not_ferrowick = "./b";
  EXPECT_EQ(run({"--run", "./a", "./b"}, std::ref(impostor)), 2);
  EXPECT_EQ(fake.error_output,
            "ferrowick: ./b: not a Ferrowick program: it does not answer --version as one\n");
  EXPECT_EQ(impostor.measured, 0);

  fake = FakePlatform();
  ScriptedPrograms killed;
  killed.failing = "./a";
  EXPECT_EQ(run({"--run", "--processes", "2", "--runs", "2", "./a", "./b"}, std::ref(killed)), 255);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.error_output, "ferrowick: ./a, process 2 was ended by signal 9 ('ferrowick: a fault')\n");

  // Each process of a program must do its first process's work.
  fake = FakePlatform();
  ScriptedPrograms drifting;
  drifting.drifting = "./b";
  EXPECT_EQ(run({"--run", "--processes", "2", "--runs", "2", "./a", "./b"}, std::ref(drifting)), 255);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.error_output.rfind(
                "ferrowick: ./b, process 2: other work (00000000000000bb) than its process 1 (", 0),
            0U)
      << fake.error_output;
}

TEST_F(Compare, RunStartsThePlatformsChildrenAndEndsThemOnAStopRequest) {
  // The last field is the stop request that arrives while this child is waited for; None lets it
  // finish normally.
  const platform::FakeChild version{"ferrowick 1.0.0\n", "", {}, "", platform::StopRequest::None};
  const platform::FakeChild measured{
      report({{90'000'000, 91'000'000}}).dump(), "", {}, "", platform::StopRequest::None};
  // Children take their entries in the order they are started: two version checks, then one
  // measurement for each program.
  fake.child_script = {version, version, measured, measured};
  ASSERT_EQ(run({"--run", "--processes", "1", "--runs", "2", "--warmup", "0", "--json", "./a", "./b"}), 0)
      << fake.error_output;
  ASSERT_EQ(fake.started_children.size(), 4u);
  EXPECT_EQ(fake.started_children[1].program, "./b");
  // A warm-up of 0 is left out of the child's arguments; the 2 in the scripted test above was
  // passed on.
  EXPECT_EQ(fake.started_children[2].arguments,
            (std::vector<std::string>{"--processes", "1", "--runs", "2", "--json"}));
  EXPECT_TRUE(fake.stop_requests_caught);
  EXPECT_EQ(Json::parse(fake.output)["results"][0]["runs"], 2);

  fake = FakePlatform();
  platform::FakeChild stopped = measured;
  // This child's report is complete, but the request arrives during the wait, so nothing may be
  // compared.
  stopped.signal_while_waited = platform::StopRequest::Terminate;
  fake.child_script = {version, version, measured, stopped};
  // 143 is 128 plus 15, the number of SIGTERM: the status a shell shows for a program ended by
  // that signal.
  EXPECT_EQ(run({"--run", "--processes", "1", "--runs", "2", "./a", "./b"}), 143);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.error_output,
            "ferrowick: compare: stopped before every program was measured; nothing compared\n");
  // The stop must also end the children, not just compare itself.
  EXPECT_TRUE(fake.saw("end_children"));
}

}  // namespace
}  // namespace ferrowick::cli
