// The command line: no arguments for the classic run, or the options of the
// measuring mode, read as the usual command-line tools read theirs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "measure/options.h"

namespace ferrowick::cli {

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

}  // namespace ferrowick::cli
