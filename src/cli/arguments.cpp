#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "report/terminal_text.h"

namespace ferrowick::cli {
namespace {

constexpr std::string_view see_help = "; see 'ferrowick --help'";

// The count as written, or why it is not one: digits only, lowest to max_runs.
std::optional<std::string> read_count(std::string_view text, int lowest, int& count) {
  const std::string range =
      " (a whole number from " + std::to_string(lowest) + " to " + std::to_string(max_runs) + ")";
  if (text.empty()) return "no number" + range;
  if (text.front() == '-' && text.size() > 1 &&
      std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "negative" + range;
  if (text.front() < '0' || text.front() > '9') return "not a number" + range;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return "too large" + range;
  if (end != text.data() + text.size()) return "text after the number" + range;
  if (value < static_cast<unsigned long>(lowest)) return "must be at least " + std::to_string(lowest) + range;
  if (value > static_cast<unsigned long>(max_runs)) return "too large" + range;
  count = static_cast<int>(value);
  return std::nullopt;
}

std::optional<std::string> file_name(std::string_view text, std::string& target) {
  if (text.empty()) return std::string("no file name");
  target = text;
  return std::nullopt;
}

// --jobs: "all", or a count from 1 to max_jobs.
std::optional<std::string> read_jobs(std::string_view text, int& jobs) {
  if (text == "all") {
    jobs = all_jobs;
    return std::nullopt;
  }
  const std::string range = " (a whole number from 1 to the CPUs this process may use, or 'all')";
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() < '0' || text.front() > '9') return "not a number" + range;
  if (error == std::errc::result_out_of_range || value > static_cast<unsigned long>(max_jobs))
    return "too large" + range;
  if (end != text.data() + text.size()) return "text after the number" + range;
  if (value == 0) return "must be at least 1" + range;
  jobs = static_cast<int>(value);
  return std::nullopt;
}

constexpr std::array<OptionRow, 11> options = {{
    {"--runs", "N", "N timed runs, 1 to 10000 (default 10)",
     [](MeasureOptions& o, std::string_view v) { return read_count(v, 1, o.runs); }},
    {"--warmup", "K", "K untimed runs first, 0 to 10000 (default 0)",
     [](MeasureOptions& o, std::string_view v) { return read_count(v, 0, o.warmup_runs); }},
    {"--processes", "P", "the runs over P fresh processes (default runs/2, 1-20)",
     [](MeasureOptions& o, std::string_view v) { return read_count(v, 1, o.processes); }},
    {"--jobs", "N", "one worker alone, then N at once, one per CPU, or 'all'",
     [](MeasureOptions& o, std::string_view v) { return read_jobs(v, o.jobs); }},
    {"--label", "TEXT", "a name for the result, kept in its report",
     [](MeasureOptions& o, std::string_view v) -> std::optional<std::string> {
       o.label = std::string(v);
       return std::nullopt;
     }},
    {"--json", "", "the report on standard output as one JSON object",
     [](MeasureOptions& o, std::string_view) -> std::optional<std::string> {
       o.json = true;
       return std::nullopt;
     }},
    {"--export-json", "FILE", "also the JSON report into FILE",
     [](MeasureOptions& o, std::string_view v) { return file_name(v, o.export_json); }},
    {"--export-csv", "FILE", "also one CSV row per timed run into FILE",
     [](MeasureOptions& o, std::string_view v) { return file_name(v, o.export_csv); }},
    {"--export-markdown", "FILE", "also the summary as a Markdown table into FILE",
     [](MeasureOptions& o, std::string_view v) { return file_name(v, o.export_markdown); }},
    {"--help", "", "this text", nullptr, Action::Help},
    {"--version", "", "the program's name and version", nullptr, Action::Version},
}};

Command refuse(const std::string& message) {
  return Command{Action::Refuse, {}, "ferrowick: " + message + std::string(see_help)};
}

std::string plural_runs(int runs) { return std::to_string(runs) + (runs == 1 ? " run" : " runs"); }

// Each process makes at least one timed run: the default is cut to the runs,
// a count given is refused beyond them. Workers of --jobs are one process
// each.
Command with_processes(Command command, bool given) {
  MeasureOptions& wanted = command.options;
  if (wanted.jobs != no_jobs || wanted.worker) {
    if (given) return refuse("option '--processes' does not go with '--jobs' (each worker is one process)");
    wanted.processes = 1;
  } else if (!given) {
    wanted.processes = default_processes(wanted.runs);
  } else if (wanted.processes > wanted.runs) {
    return refuse("option '--processes " + std::to_string(wanted.processes) + "': more processes than the " +
                  plural_runs(wanted.runs) + " (each process makes at least one)");
  }
  return command;
}

// The rows whose name starts with the given text.
std::vector<const OptionRow*> starting_with(std::string_view prefix) {
  std::vector<const OptionRow*> rows;
  for (const OptionRow& row : options) {
    if (row.name.substr(0, prefix.size()) == prefix) rows.push_back(&row);
  }
  return rows;
}

// Edits (insert, delete, replace a byte) from one text to the other.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::string names_of(const std::vector<const OptionRow*>& rows) {
  std::string names;
  for (const OptionRow* row : rows) names += (names.empty() ? "'" : ", '") + std::string(row->name) + "'";
  return names;
}

// Options within two edits of an unknown one, or that it starts with.
std::string suggestion(std::string_view name) {
  std::vector<const OptionRow*> close;
  for (const OptionRow& row : options) {
    if (distance(name, row.name) <= 2 || name.substr(0, row.name.size()) == row.name) close.push_back(&row);
  }
  return close.empty() ? "" : "; did you mean " + names_of(close) + "?";
}

}  // namespace

std::span<const OptionRow> option_table() { return options; }

Command parse_arguments(std::span<const std::string_view> arguments) {
  Command command;
  if (arguments.empty()) return command;
  command.action = Action::Measure;
  std::vector<const OptionRow*> seen;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--") {
      if (i + 1 < arguments.size()) return refuse("unexpected argument " + in_quotes(arguments[i + 1]));
      break;
    }
    if (argument == "--jobs-worker") {
      // Not in the table: only ever given by --jobs to its workers, which the
      // command line checks.
      command.options.worker = true;
      continue;
    }
    if (argument.substr(0, 2) != "--" || argument.size() == 2) {
      return refuse(
          (argument.size() > 1 && argument.front() == '-' ? "unknown option " : "unexpected argument ") +
          in_quotes(argument));
    }
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : options) {
      if (candidate.name == name) row = &candidate;
    }
    if (row == nullptr) {
      const std::vector<const OptionRow*> matches = starting_with(name);
      if (matches.empty()) return refuse("unknown option " + in_quotes(name) + suggestion(name));
      if (matches.size() > 1)
        return refuse("option " + in_quotes(name) + " is ambiguous; it could be " + names_of(matches));
      row = matches.front();
    }
    const std::string full(row->name);
    if (row->value.empty() && equals != std::string_view::npos)
      return refuse("option '" + full + "' takes no value");
    if (row->action != Action::Measure) return Command{row->action, {}, {}};
    if (std::find(seen.begin(), seen.end(), row) != seen.end())
      return refuse("option '" + full + "' given twice");
    seen.push_back(row);
    std::string_view value;
    if (row->value.empty()) {
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return refuse("option '" + full + "' needs a value (" + std::string(row->value) + ")");
    }
    if (auto problem = row->apply(command.options, value))
      return refuse(full + " " + in_quotes(value) + ": " + *problem);
  }
  const bool processes_given =
      std::any_of(seen.begin(), seen.end(), [](const OptionRow* row) { return row->name == "--processes"; });
  return with_processes(std::move(command), processes_given);
}

}  // namespace ferrowick::cli
