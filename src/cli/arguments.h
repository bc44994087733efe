// The command line: no arguments for the classic run, or the options of the
// measuring mode, read as the usual command-line tools read theirs.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ferrowick::cli {

inline constexpr int max_runs = 10'000;
inline constexpr int default_runs = 10;
// The largest --jobs the syntax takes; the CPUs this process may use limit
// it further.
inline constexpr int max_jobs = 4096;
inline constexpr int no_jobs = 0;    // one process, no workers
inline constexpr int all_jobs = -1;  // --jobs all
// Unless --processes says, the runs are spread over one fresh process per two
// runs, at most this many (measured: the median of 20 runs varied 18% from
// one series to the next in one process, 3% in 5 and 1.5% in 10).
inline constexpr int max_default_processes = 20;
inline constexpr int default_processes(int runs) { return std::clamp(runs / 2, 1, max_default_processes); }

struct MeasureOptions {
  int runs = default_runs;
  int warmup_runs = 0;
  bool json = false;
  std::string export_json;  // file names; empty for none
  std::string export_csv;
  std::string export_markdown;
  int processes = 1;                   // fresh processes the runs are spread over
  int jobs = no_jobs;                  // workers at once, or all_jobs: one per allowed CPU
  bool worker = false;                 // started by --jobs: wait for the parent's release, hand back records
  std::optional<std::string> label{};  // names the result in its report
};

enum class Action {
  Classic,  // no arguments: the program exactly as it always was
  Help,
  Version,
  Measure,
  Refuse,  // a bad argument: `message` says which and why
};

struct Command {
  Action action = Action::Classic;
  MeasureOptions options;
  std::string message;  // for Refuse: one line, no line end
};

// One option of the table the parser reads. An option with a value takes it
// as `--name=VALUE` or as the next argument; a flag takes none.
struct OptionRow {
  std::string_view name;   // with the two dashes
  std::string_view value;  // what --help calls the value ("N"); empty for a flag
  std::string_view help;   // one line for --help
  // Stores the value (or the flag) in options; why it cannot, or nothing.
  std::optional<std::string> (*apply)(MeasureOptions& options, std::string_view value);
  Action action = Action::Measure;  // Help and Version act at once
};

// Every option, in the order --help lists them.
std::span<const OptionRow> option_table();

// Reads the arguments after the program name, left to right. --help and
// --version act as soon as they are reached; the first bad argument refuses
// the whole line. A unique prefix of an option's name stands for it; `--`
// ends the options.
Command parse_arguments(std::span<const std::string_view> arguments);

// An argument as a message shows it: in single quotes, control bytes as
// escapes (\n, \t, \x1B, ...), cut after 80 bytes with "...".
std::string quoted(std::string_view text);

}  // namespace ferrowick::cli
