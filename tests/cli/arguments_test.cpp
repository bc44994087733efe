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

// The fake ends the program by throwing FakeExit, which is turned into the returned status here.
// Coming back without that exception is recorded as a failure, and -1 matches none of the statuses
// the tests expect.
int run(FakePlatform& fake, const std::vector<std::string_view>& arguments) {
  try {
    run_command_line(fake, arguments);
  } catch (const FakeExit& exit) {
    return exit.status;
  }
  ADD_FAILURE() << "the command line returned without exit_process";
  return -1;
}

// The arguments are views of string literals, which outlive the table. The message owns its text
// because many rows join it from pieces.
struct Refused {
  std::vector<std::string_view> arguments;
  std::string message;  // without "ferrowick: " and the pointer to --help
};

// Each row goes through the parser alone and then through the whole command line, so both the
// decision and what the user sees are checked.
TEST(CommandLine, RefusesEachBadFormWithOneLineAndStatus2) {
  // Shared by the rows for --runs and --processes. The --warmup rows spell out their own range
  // because it starts at 0.
  const std::string range = " (a whole number from 1 to 10000)";
  // The upper end is put in words, though the parser itself already turns down 4097 as too large.
  const std::string jobs_range = " (a whole number from 1 to the CPUs this process may use, or 'all')";
  // The full wording is compared, so the rows also fix which complaint wins. An unknown option
  // ahead of --help is refused, and an abbreviation counts as a repeat of the option it stands
  // for: --runs followed by --ru is reported as --runs given twice. A negative number is called
  // negative for --runs but not a number for --jobs.
  const std::vector<Refused> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"run"}, "unexpected argument 'run'"},
      {{"-h"}, "unknown option '-h'"},
      {{"--runs"}, "option '--runs' needs a value (N)"},
      {{"--warmup"}, "option '--warmup' needs a value (K)"},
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
      {{"--warmup", "-1"}, "--warmup '-1': negative (a whole number from 0 to 10000)"},
      {{"--warmup", "10001"}, "--warmup '10001': too large (a whole number from 0 to 10000)"},
      {{"--warmup=2.5"}, "--warmup '2.5': text after the number (a whole number from 0 to 10000)"},
      {{"--runs", "3", "--runs", "4"}, "option '--runs' given twice"},
      {{"--runs", "3", "--ru", "4"}, "option '--runs' given twice"},
      {{"--json", "--json"}, "option '--json' given twice"},
      {{"--json=yes"}, "option '--json' takes no value"},
      {{"--runs", "3", "extra"}, "unexpected argument 'extra'"},
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      // A name that only begins with an option's is not that option.
      {{"--runsx", "1"}, "unknown option '--runsx'; did you mean '--runs'?"},
      {{"--jsno"}, "unknown option '--jsno'; did you mean '--json'?"},
      {{"--export", "f"},
       "option '--export' is ambiguous; it could be '--export-json', '--export-csv', '--export-markdown', "
       "'--export-html'"},
      {{"--export-json"}, "option '--export-json' needs a value (FILE)"},
      {{"--export-csv="}, "--export-csv '': no file name"},
      {{"--", "--runs", "3"}, "unexpected argument '--runs'"},
      {{"--runs", "3", "--", "x"}, "unexpected argument 'x'"},
      {{"--processes", "0"}, "--processes '0': must be at least 1" + range},
      {{"--processes"}, "option '--processes' needs a value (P)"},
      {{"--runs", "3", "--processes", "4"},
       "option '--processes 4': more processes than the 3 runs (each process makes at least one)"},
      {{"--processes=2", "--runs=1"},
       "option '--processes 2': more processes than the 1 run (each process makes at least one)"},
      {{"--label"}, "option '--label' needs a value (TEXT)"},
      {{"--label", "a", "--label=b"}, "option '--label' given twice"},
      {{"--jobs"}, "option '--jobs' needs a value (N)"},
      {{"--jobs", "0"}, "--jobs '0': must be at least 1" + jobs_range},
      {{"--jobs", "two"}, "--jobs 'two': not a number" + jobs_range},
      {{"--jobs", "-2"}, "--jobs '-2': not a number" + jobs_range},
      {{"--jobs", "ALL"}, "--jobs 'ALL': not a number" + jobs_range},
      {{"--jobs", "4097"}, "--jobs '4097': too large" + jobs_range},
      {{"--jobs=2x"}, "--jobs '2x': text after the number" + jobs_range},
      {{"--jobs", "2", "--jobs", "all"}, "option '--jobs' given twice"},
      {{"--j", "2"}, "option '--j' is ambiguous; it could be '--jobs', '--json'"},
      {{"--jobs", "2", "--processes", "2"},
       "option '--processes' does not go with '--jobs' (each worker is one process)"},
      // Arguments are shown through the terminal-safe escaper.
      {{"--r\nx"}, "unknown option '--r\\nx'"},
  };
  for (const Refused& c : cases) {
    // The brackets keep empty and blank arguments visible in a failure: the value ' 5' shows as [
    // 5] with its space.
    std::string shown;
    for (const auto a : c.arguments) shown += " [" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    // Refused before anything runs: the parser alone says so.
    ASSERT_EQ(parse_arguments(c.arguments).action, Action::Refuse);
    // A new fake for each row, so the output and the recorded calls belong to this row alone.
    FakePlatform fake;
    EXPECT_EQ(run(fake, c.arguments), 2);
    // Equality on the whole stream also proves that nothing else was written to it.
    EXPECT_EQ(fake.error_output, "ferrowick: " + c.message + "; see 'ferrowick --help'\n");
    EXPECT_EQ(fake.output, "");
    // A call to os_version serves as the mark that the program got past the command line.
    EXPECT_FALSE(fake.saw("os_version")) << "the program started";
  }
}

// The option a worker of --jobs gets: only with the parent's pipe as its
// standard input; anyone else meets it as unknown, nothing run.
TEST(CommandLine, TheWorkersOptionIsUnknownWithoutAPipeForInput) {
  // Nothing is set on this fake, so its input is not declared a pipe and the option must be
  // reported just like a misspelt one.
  FakePlatform fake;
  EXPECT_EQ(run(fake, {"--jobs-worker", "--runs", "2"}), 2);
  EXPECT_EQ(fake.error_output, "ferrowick: unknown option '--jobs-worker'; see 'ferrowick --help'\n");
  EXPECT_FALSE(fake.saw("os_version"));
  FakePlatform piped;
  // Has to be set before the run, since it decides whether the worker's option is known. With it
  // set, adding --jobs must still end in status 2.
  piped.stdin_pipe = true;
  EXPECT_EQ(run(piped, {"--jobs-worker", "--jobs", "2"}), 2) << "a worker has no workers";
}

// Both options end the program before any measuring, whatever valid options precede them.
TEST(CommandLine, HelpAndVersionWriteToStandardOutputAndEndWithStatus0) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string first_line;
  };
  const std::string version_line = "ferrowick " + std::string(program_version) + "\n";
  const std::string usage_line = "Usage: ferrowick [--runs N] [--warmup K] [--processes P] [--label TEXT]\n";
  // The rows cover order and abbreviation: --help wins over a bad option that follows it, --vers
  // is enough for --version, and a preceding --json does not change the version line.
  const std::vector<Case> cases = {
      {{"--help"}, usage_line},
      {{"--runs", "3", "--help", "--bogus"}, usage_line},
      {{"--version"}, version_line},
      {{"--vers"}, version_line},
      {{"--json", "--version"}, version_line},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(run(fake, c.arguments), 0);
    // Only the beginning is compared, so the help text below its usage line can change without
    // touching this test.
    EXPECT_EQ(fake.output.substr(0, c.first_line.size()), c.first_line);
    EXPECT_EQ(fake.error_output, "");
    EXPECT_FALSE(fake.saw("os_version"));
  }
  // The loop would accept further text after the version, so the complete output is compared once
  // here.
  FakePlatform fake;
  run(fake, {"--version"});
  EXPECT_EQ(fake.output, version_line) << "the version is one line";
}

// Looks at the parsed options only; no platform is involved and nothing runs.
TEST(CommandLine, ReadsTheMeasuringOptions) {
  // The first four fields are given in each row. The later ones have defaults, and apart from the
  // process count those defaults are checked as well: a row that names no file, label or jobs
  // asserts that the parser left them unset.
  struct Case {
    std::vector<std::string_view> arguments;
    int runs;
    int warmup_runs;
    bool json;
    std::string export_csv = {};
    int processes = 0;  // 0: not looked at
    // No label and an empty label are different results: --label= must give an empty string, not
    // nullopt.
    std::optional<std::string> label = std::nullopt;
    int jobs = no_jobs;
  };
  // A value is taken as it stands, even if it looks like an option, so --export-csv --runs names a
  // file called --runs. Only the first equals sign separates name from value: --export-c=a=b.csv
  // gives a=b.csv. The rows with default_runs that expect 10 processes depend on that constant and
  // must change with it while it stays below the cap of 20. With --jobs the process count is 1.
  const std::vector<Case> cases = {
      {{"--runs", "20"}, 20, 0, false},
      {{"--runs=1"}, 1, 0, false},
      {{"--runs", "10000"}, 10000, 0, false},
      {{"--runs", "007"}, 7, 0, false},
      {{"--warmup", "2", "--runs", "5", "--json"}, 5, 2, true},
      {{"--json"}, default_runs, 0, true},
      {{"--warmup=10000"}, default_runs, 10000, false},
      {{"--warmup", "0"}, default_runs, 0, false},
      {{"--ru", "4", "--w=1", "--js"}, 4, 1, true},
      {{"--runs", "2", "--"}, 2, 0, false},
      {{"--"}, default_runs, 0, false},
      {{"--export-csv", "--runs"}, default_runs, 0, false, "--runs"},
      {{"--export-c=a=b.csv"}, default_runs, 0, false, "a=b.csv"},
      // By default one process per run, at most 20.
      {{"--runs", "21"}, 21, 0, false, {}, 20},
      {{"--runs", "20"}, 20, 0, false, {}, 20},
      {{"--runs=1"}, 1, 0, false, {}, 1},
      {{"--runs", "3"}, 3, 0, false, {}, 3},
      {{"--runs", "10000"}, 10000, 0, false, {}, 20},
      {{"--json"}, default_runs, 0, true, {}, 10},
      {{"--processes", "1"}, default_runs, 0, false, {}, 1},
      {{"--processes=6", "--runs", "6"}, 6, 0, false, {}, 6},
      {{"--p", "3", "--runs", "7"}, 7, 0, false, {}, 3},
      {{"--jobs", "3"}, default_runs, 0, false, {}, 1, std::nullopt, 3},
      {{"--jobs=all", "--json"}, default_runs, 0, true, {}, 1, std::nullopt, all_jobs},
      {{"--label", "--json"}, default_runs, 0, false, {}, 10, "--json"},  // any text, even an option's name
      {{"--label=", "--json"}, default_runs, 0, true, {}, 10, ""},
      {{"--lab=a=b c"}, default_runs, 0, false, {}, 10, "a=b c"},
  };
  for (const Case& c : cases) {
    const Command command = parse_arguments(c.arguments);
    // Needs at least one argument, which is why the empty command line is checked after the loop
    // and not as a row.
    SCOPED_TRACE(c.arguments.front());
    // Stops the test on a refusal and prints the parser's message, since the options mean nothing
    // for another action.
    ASSERT_EQ(command.action, Action::Measure) << command.message;
    EXPECT_EQ(command.options.runs, c.runs);
    EXPECT_EQ(command.options.warmup_runs, c.warmup_runs);
    EXPECT_EQ(command.options.json, c.json);
    EXPECT_EQ(command.options.export_csv, c.export_csv);
    // Zero is free to mean unchecked because --processes 0 is refused and can never be a parsed
    // count.
    if (c.processes != 0) {
      EXPECT_EQ(command.options.processes, c.processes);
    }
    EXPECT_EQ(command.options.label, c.label);
    EXPECT_EQ(command.options.jobs, c.jobs);
  }
  // No arguments at all select the classic action, whereas a lone -- in the table above already
  // means measuring with the defaults.
  EXPECT_EQ(parse_arguments({}).action, Action::Classic);
}

// A failed write of --help or --version is one line and status 1; a reader
// that went away ends the program as SIGPIPE would, without a word.
TEST(CommandLine, WriteErrorsOfHelpAndVersion) {
  using platform::WriteResult;
  // Help and version must react to a failed write in the same way, so both go through the same two
  // checks.
  for (const std::string_view option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    FakePlatform full;
    // The outcome is set before the run, and its text must come back unchanged behind the write
    // error prefix.
    full.output_write = {WriteResult::Outcome::Failed, "No space left on device"};
    EXPECT_EQ(run(full, {option}), 1);
    EXPECT_EQ(full.error_output, "ferrowick: write error: No space left on device\n");
    FakePlatform piped;
    piped.output_write = {WriteResult::Outcome::BrokenPipe, {}};
    // Compared with the platform's own constant, so the test does not tie itself to a number.
    EXPECT_EQ(run(piped, {option}), platform::broken_pipe_status);
    EXPECT_EQ(piped.error_output, "");
  }
}

}  // namespace
}  // namespace ferrowick::cli
