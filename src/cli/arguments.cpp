#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace ferrowick::cli {
namespace {

constexpr std::string_view see_help = "; see 'ferrowick --help'";

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out += text;
  out += '\'';
  return out;
}

struct CountOption {
  std::string_view name;
  int* target;
  bool seen = false;
};

// The count as written, or why it is not one: digits only, 1 to max_runs.
std::optional<std::string> count_problem(std::string_view name, std::string_view text, int& count) {
  const std::string range = " (a whole number from 1 to " + std::to_string(max_runs) + ")";
  const std::string given = std::string(name) + " " + quoted(text);
  if (text.empty()) return given + ": no number" + range;
  if (text.front() == '-') {
    std::string_view digits = text.substr(1);
    bool all_digits = !digits.empty();
    for (const char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
    if (all_digits) return given + ": negative" + range;
  }
  if (text.front() < '0' || text.front() > '9') return given + ": not a number" + range;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return given + ": too large" + range;
  if (end != text.data() + text.size()) return given + ": text after the number" + range;
  if (value == 0) return given + ": must be at least 1" + range;
  if (value > static_cast<unsigned long>(max_runs)) return given + ": too large" + range;
  count = static_cast<int>(value);
  return std::nullopt;
}

Command refuse(std::string message) {
  return Command{Action::Refuse, {}, "ferrowick: " + std::move(message) + std::string(see_help)};
}

std::string plural_runs(int runs) { return std::to_string(runs) + (runs == 1 ? " run" : " runs"); }

// Each process makes at least one timed run: the default is cut to the runs,
// a count given is refused beyond them.
Command with_processes(Command command, bool given) {
  MeasureOptions& options = command.options;
  if (!given) {
    options.processes = default_processes(options.runs);
  } else if (options.processes > options.runs) {
    return refuse("option '--processes " + std::to_string(options.processes) + "': more processes than the " +
                  plural_runs(options.runs) + " (each process makes at least one)");
  }
  return command;
}

}  // namespace

Command parse_arguments(std::span<const std::string_view> arguments) {
  Command command;
  if (arguments.empty()) return command;
  command.action = Action::Measure;
  CountOption counts[] = {{"--runs", &command.options.runs},
                          {"--warmup", &command.options.warmup_runs},
                          {"--processes", &command.options.processes}};
  bool json_seen = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help") return Command{Action::Help, {}, {}};
    if (argument == "--version") return Command{Action::Version, {}, {}};
    if (argument == "--label" || argument.starts_with("--label=")) {
      if (command.options.label) return refuse("option '--label' given twice");
      if (argument.size() > std::string_view("--label").size()) {
        command.options.label = std::string(argument.substr(argument.find('=') + 1));
      } else if (i + 1 < arguments.size()) {
        command.options.label = std::string(arguments[++i]);
      } else {
        return refuse("option '--label' needs a text");
      }
      continue;
    }
    if (argument == "--json") {
      if (json_seen) return refuse("option '--json' given twice");
      json_seen = true;
      command.options.json = true;
      continue;
    }
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    CountOption* option = nullptr;
    for (CountOption& candidate : counts) {
      if (candidate.name == name) option = &candidate;
    }
    if (option == nullptr) {
      if (name == "--json" || name == "--help" || name == "--version")
        return refuse("option '" + std::string(name) + "' takes no value");
      return refuse("unknown argument " + quoted(argument));
    }
    if (option->seen) return refuse("option '" + std::string(name) + "' given twice");
    option->seen = true;
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return refuse("option '" + std::string(name) + "' needs a whole number from 1 to " +
                    std::to_string(max_runs));
    }
    if (auto problem = count_problem(name, value, *option->target)) return refuse(std::move(*problem));
  }
  return with_processes(std::move(command), counts[2].seen);
}

}  // namespace ferrowick::cli
