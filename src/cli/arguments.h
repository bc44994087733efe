// The command line: no arguments for the classic run, or the options of the
// measuring mode, read as the usual command-line tools read theirs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "measure/compare.h"
#include "measure/options.h"

namespace ferrowick::cli {

enum class Action {
  Classic,  // no arguments: the program exactly as it always was
  Help,
  Version,
  Measure,  // for compare: compare
  Refuse,   // a bad argument: `message` says which and why
};

// Everything an option of any subcommand can set.
struct Settings {
  MeasureOptions measure;
  CompareOptions compare;
};

// One option of a subcommand's table, which the one parser reads. An option
// with a value takes it as `--name=VALUE` or as the next argument; a flag
// takes none.
struct OptionRow {
  std::string_view name;   // with the two dashes
  std::string_view value;  // what --help calls the value ("N"); empty for a flag
  std::string_view help;   // one line for --help; empty for a row --help leaves out
  // Stores the value (or the flag) in settings; why it cannot, or nothing.
  std::optional<std::string> (*apply)(Settings& settings, std::string_view value);
  Action action = Action::Measure;  // Help and Version act at once
};

// The options of the measuring mode and of compare, in the order --help
// lists them.
std::span<const OptionRow> option_table();
std::span<const OptionRow> compare_option_table();

// What the parser made of a subcommand's arguments.
struct Parsed {
  Action action = Action::Measure;
  Settings settings;
  std::vector<std::string> operands;      // arguments that are no option, in order
  std::vector<std::string_view> given{};  // the options given, by their full names
  std::string message;                    // for Refuse: what is wrong, without the program's name
};

// Reads arguments left to right against `table`. Help and Version act as
// soon as they are reached; the first bad argument refuses the whole line.
// A unique prefix of an option's name stands for it; `--` ends the options.
// Operands are refused unless `operands`.
Parsed parse_options(std::span<const OptionRow> table, std::span<const std::string_view> arguments,
                     bool operands);

struct Command {
  Action action = Action::Classic;
  MeasureOptions options;
  std::string message;  // for Refuse: one line, no line end
};

// The measuring mode's arguments (after the program name).
Command parse_arguments(std::span<const std::string_view> arguments);

// Usage lines for the rows of a table: the name, its value, the help.
std::string options_help(std::span<const OptionRow> table);

}  // namespace ferrowick::cli
