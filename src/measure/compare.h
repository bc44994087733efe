// `ferrowick compare`: saved results, or programs measured here in turn,
// compared against the first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ferrowick::cli {

// What became of one program run: its standard output, and how it ended.
struct ProgramOutcome {
  bool started = true;  // false: it could not be run at all (`reason` says why)
  int exit_status = 0;  // when it exited
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string output;   // everything it wrote on standard output
  std::string errors;   // and on standard error
  std::string reason;
  bool timed_out = false;  // ended by the time limit (`reason` says so)
};

// Runs the program at `path` with the arguments (no shell) and waits for it.
using RunProgram =
    std::function<ProgramOutcome(const std::string& path, const std::vector<std::string>& arguments)>;

// What compare was asked: results to read, or programs to measure in turn.
struct CompareOptions {
  bool json = false;
  std::string export_html;  // a file name; empty for none
  bool run = false;
  std::optional<int> processes;
  std::optional<int> runs;
  std::optional<int> warmup;
  std::optional<double> fail_if_slower;  // percent
  std::optional<int> timeout;            // seconds each measured process may take
  std::vector<std::string> inputs;       // files, or programs with --run; the base first
};

// Writes the comparison on standard output, or one line on standard error
// (status 2 for a result that cannot be compared, 255 when a measured
// program fails), and ends the process through platform.exit_process: with
// status 3 when fail_if_slower is given and a result is slower than that.
// run_program runs the programs of --run; empty means the platform's own way.
int compare(platform::Platform& platform, const CompareOptions& options, const RunProgram& run_program = {});

}  // namespace ferrowick::cli
