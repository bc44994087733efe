// The command line as a user meets it: every bad form refused with one line
// on standard error and status 2, nothing started; good forms parsed.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "support/fake_platform.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using platform::FakeExit;
using platform::FakePlatform;

int run(FakePlatform& fake, const std::vector<std::string_view>& arguments) {
  try {
    run_command_line(fake, arguments);
  } catch (const FakeExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the command line returned without exit_process";
  return -1;
}

struct Refused {
  std::vector<std::string_view> arguments;
  std::string message;  // without "ferrowick: " and the pointer to --help
};

TEST(CommandLine, RefusesEachBadFormWithOneLineAndStatus2) {
  const std::string range = " (a whole number from 1 to 10000)";
  const std::vector<Refused> cases = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"run"}, "unknown argument 'run'"},
      {{"-h"}, "unknown argument '-h'"},
      {{"--runs"}, "option '--runs' needs a whole number from 1 to 10000"},
      {{"--warmup"}, "option '--warmup' needs a whole number from 1 to 10000"},
      {{"--runs", "0"}, "--runs '0': must be at least 1" + range},
      {{"--runs", "-3"}, "--runs '-3': negative" + range},
      {{"--runs", "abc"}, "--runs 'abc': not a number" + range},
      {{"--runs", "+5"}, "--runs '+5': not a number" + range},
      {{"--runs", " 5"}, "--runs ' 5': not a number" + range},
      {{"--runs", ""}, "--runs '': no number" + range},
      {{"--runs", "5x"}, "--runs '5x': text after the number" + range},
      {{"--runs", "1e3"}, "--runs '1e3': text after the number" + range},
      {{"--runs", "10001"}, "--runs '10001': too large" + range},
      {{"--runs", "99999999999999999999999"}, "--runs '99999999999999999999999': too large" + range},
      {{"--runs=-1"}, "--runs '-1': negative" + range},
      {{"--warmup", "0"}, "--warmup '0': must be at least 1" + range},
      {{"--warmup=2.5"}, "--warmup '2.5': text after the number" + range},
      {{"--runs", "3", "--runs", "4"}, "option '--runs' given twice"},
      {{"--json", "--json"}, "option '--json' given twice"},
      {{"--json=yes"}, "option '--json' takes no value"},
      {{"--runs", "3", "extra"}, "unknown argument 'extra'"},
      {{"--bogus", "--help"}, "unknown argument '--bogus'"},
      {{"--processes", "0"}, "--processes '0': must be at least 1" + range},
      {{"--processes"}, "option '--processes' needs a whole number from 1 to 10000"},
      {{"--runs", "3", "--processes", "4"},
       "option '--processes 4': more processes than the 3 runs (each process makes at least one)"},
      {{"--label"}, "option '--label' needs a text"},
      {{"--label", "a", "--label=b"}, "option '--label' given twice"},
      {{"--processes=2", "--runs=1"},
       "option '--processes 2': more processes than the 1 run (each process makes at least one)"},
  };
  for (const Refused& c : cases) {
    FakePlatform fake;
    std::string shown;
    for (const auto a : c.arguments) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(run(fake, c.arguments), 2);
    EXPECT_EQ(fake.error_output, "ferrowick: " + c.message + "; see 'ferrowick --help'\n");
    EXPECT_EQ(fake.output, "");
    EXPECT_FALSE(fake.saw("os_version")) << "the program started";
  }
}

TEST(CommandLine, HelpAndVersionWriteToStandardOutputAndEndWithStatus0) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string first_line;
  };
  const std::string version_line = "ferrowick " + std::string(program_version) + "\n";
  const std::string usage_line =
      "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT] [--json]\n";
  const std::vector<Case> cases = {
      {{"--help"}, usage_line},
      {{"--runs", "3", "--help", "--bogus"}, usage_line},
      {{"--version"}, version_line},
      {{"--json", "--version"}, version_line},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(run(fake, c.arguments), 0);
    EXPECT_EQ(fake.output.substr(0, c.first_line.size()), c.first_line);
    EXPECT_EQ(fake.error_output, "");
    EXPECT_FALSE(fake.saw("os_version"));
  }
  FakePlatform fake;
  run(fake, {"--version"});
  EXPECT_EQ(fake.output, version_line) << "the version is one line";
}

TEST(CommandLine, ReadsTheMeasuringOptions) {
  struct Case {
    std::vector<std::string_view> arguments;
    MeasureOptions expected;
  };
  const std::vector<Case> cases = {
      // By default one process per two runs, at least one, at most 20.
      {{"--runs", "20"}, {20, 0, false, 10}},
      {{"--runs=1"}, {1, 0, false, 1}},
      {{"--runs", "3"}, {3, 0, false, 1}},
      {{"--runs", "10000"}, {10000, 0, false, 20}},
      {{"--runs", "007"}, {7, 0, false, 3}},
      {{"--warmup", "2", "--runs", "5", "--json"}, {5, 2, true, 2}},
      {{"--json"}, {default_runs, 0, true, 5}},
      {{"--warmup=10000"}, {default_runs, 10000, false, 5}},
      {{"--processes", "1"}, {default_runs, 0, false, 1}},
      {{"--processes=6", "--runs", "6"}, {6, 0, false, 6}},
      {{"--label", "--json"}, {default_runs, 0, false, 5, "--json"}},  // any text, even an option's name
      {{"--label=", "--json"}, {default_runs, 0, true, 5, ""}},
      {{"--label=a=b c"}, {default_runs, 0, false, 5, "a=b c"}},
  };
  for (const Case& c : cases) {
    const Command command = parse_arguments(c.arguments);
    ASSERT_EQ(command.action, Action::Measure) << command.message;
    EXPECT_EQ(command.options.runs, c.expected.runs);
    EXPECT_EQ(command.options.warmup_runs, c.expected.warmup_runs);
    EXPECT_EQ(command.options.json, c.expected.json);
    EXPECT_EQ(command.options.processes, c.expected.processes);
    EXPECT_EQ(command.options.label, c.expected.label);
  }
  EXPECT_EQ(parse_arguments({}).action, Action::Classic);
}

}  // namespace
}  // namespace ferrowick::cli
