/*
 * Command-line words become either a filled set of options or a refusal that says what is wrong
 * and lists likely names. The work is driven by tables: each row pairs a name with a function that
 * checks the value and stores it, and one loop serves every table it is handed. Value readers
 * return nothing on success and a reason on failure, which the loop wraps with the option and the
 * quoted value. Rules that span several options, such as processes against runs, are settled only
 * after the loop has finished, so the order of options on the command line does not matter to
 * them.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <variant>
#include <vector>

#include "report/terminal_text.h"
#include "stats/statistics.h"

namespace ferrowick::cli {
namespace {

// It opens with a semicolon because it is appended directly to a finished message.
constexpr std::string_view see_help = "; see 'ferrowick --help'";

// The count as written, or why it is not one: digits only, lowest to max_runs.
std::optional<std::string> read_count(std::string_view text, int lowest, int& count) {
  const std::string range =
      " (a whole number from " + std::to_string(lowest) + " to " + std::to_string(max_runs) + ")";
  if (text.empty()) return "no number" + range;
  // Only a dash followed entirely by digits counts as negative: "-5" is told so, while "-x" and a
  // lone "-" fall through to "not a number".
  if (text.front() == '-' && text.size() > 1 &&
      std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "negative" + range;
  // Catching a bad first character here means from_chars has at least one digit to read, so
  // overflow is the only error left to test for.
  if (text.front() < '0' || text.front() > '9') return "not a number" + range;
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // This test has to come first: on overflow from_chars leaves value at 0, which would pass as a
  // real count where lowest is 0.
  if (error == std::errc::result_out_of_range) return "too large" + range;
  if (end != text.data() + text.size()) return "text after the number" + range;
  if (value < static_cast<unsigned long>(lowest)) return "must be at least " + std::to_string(lowest) + range;
  if (value > static_cast<unsigned long>(max_runs)) return "too large" + range;
  // The bounds above make the narrowing exact. On every refusal count keeps what it held before.
  count = static_cast<int>(value);
  return std::nullopt;
}

// Only an empty name is refused, as from "--export-json="; the file itself is neither opened nor
// looked for here.
std::optional<std::string> file_name(std::string_view text, std::string& target) {
  if (text.empty()) return std::string("no file name");
  target = text;
  return std::nullopt;
}

// --jobs: "all", or a count from 1 to max_jobs.
std::optional<std::string> read_jobs(std::string_view text, int& jobs) {
  // The word is matched exactly and stored as the marker all_jobs; the number of CPUs is not
  // worked out here.
  if (text == "all") {
    jobs = all_jobs;
    return std::nullopt;
  }
  const std::string range = " (a whole number from 1 to the CPUs this process may use, or 'all')";
  unsigned long value = 0;
  // Parsing before the check for empty text does no harm: with no digits from_chars reports an
  // error and value stays 0, and the next test refuses the text. A negative number is refused
  // there too, as "not a number".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() < '0' || text.front() > '9') return "not a number" + range;
  if (error == std::errc::result_out_of_range || value > static_cast<unsigned long>(max_jobs))
    return "too large" + range;
  if (end != text.data() + text.size()) return "text after the number" + range;
  if (value == 0) return "must be at least 1" + range;
  jobs = static_cast<int>(value);
  return std::nullopt;
}

// A count for compare, kept as given or not.
std::optional<std::string> read_given_count(std::string_view text, int lowest, std::optional<int>& target) {
  // The value goes through a local so that target is set only by a valid count. An empty target
  // therefore still means the option was not given, which a plain int could not express.
  int count = 0;
  if (auto problem = read_count(text, lowest, count)) return problem;
  target = count;
  return std::nullopt;
}

// --fail-if-slower: a percent, whole or with decimals, from 0 to 1000.
std::optional<std::string> read_percent(std::string_view text, std::optional<double>& target) {
  constexpr double most = 1000;
  const std::string range = " (a number from 0 to 1000, such as 5 or 2.5)";
  if (text.empty()) return "no number" + range;
  if (text.front() == '-') return "negative" + range;
  // The first character must be a digit because from_chars for a double would also take "inf",
  // "nan" and ".5". Exponents still pass, so "1e3" is read as 1000 and accepted.
  if (text.front() < '0' || text.front() > '9') return "not a number" + range;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The size is judged before any trailing text, so "1001x" is "too large" while "5%" is "text
  // after the number".
  if (error == std::errc::result_out_of_range || (error == std::errc() && value > most))
    return "too large" + range;
  if (error != std::errc() || end != text.data() + text.size()) return "text after the number" + range;
  target = value;
  return std::nullopt;
}

// It returns the same type as the value readers, so a flag's row can hand the result straight
// back; a flag cannot fail.
std::optional<std::string> set_flag(bool& flag) {
  flag = true;
  return std::nullopt;
}

// Row order is the order of the help text. An empty value field marks a flag, and an empty help
// field hides the row from help, suggestions and prefix matching. A row with a null function must
// carry an action other than Measure, since parse_options returns on such an action before it
// would call the function.
constexpr std::array<OptionRow, 13> options = {{
    {"--runs", "N", "N timed runs, 1 to 10000 (default 10)",
     [](Settings& o, std::string_view v) { return read_count(v, 1, o.measure.runs); }},
    {"--warmup", "K", "K untimed runs first, 0 to 10000 (default 0)",
     [](Settings& o, std::string_view v) { return read_count(v, 0, o.measure.warmup_runs); }},
    {"--processes", "P", "over P fresh processes, 1 to N (default N, up to 20)",
     [](Settings& o, std::string_view v) { return read_count(v, 1, o.measure.processes); }},
    {"--jobs", "N", "one alone and N at once in turns, one per CPU, or 'all'",
     [](Settings& o, std::string_view v) { return read_jobs(v, o.measure.jobs); }},
    {"--label", "TEXT", "a name for the result, kept in its report",
     [](Settings& o, std::string_view v) -> std::optional<std::string> {
       // Any text is accepted, even an empty one. The return type is spelled out because a bare
       // nullopt would give the lambda a different one.
       o.measure.label = std::string(v);
       return std::nullopt;
     }},
    {"--json", "", "the report on standard output as one JSON object",
     [](Settings& o, std::string_view) { return set_flag(o.measure.json); }},
    {"--export-json", "FILE", "also the JSON report into FILE",
     [](Settings& o, std::string_view v) { return file_name(v, o.measure.export_json); }},
    {"--export-csv", "FILE", "also one CSV row per timed run into FILE",
     [](Settings& o, std::string_view v) { return file_name(v, o.measure.export_csv); }},
    {"--export-markdown", "FILE", "also the summary as a Markdown table into FILE",
     [](Settings& o, std::string_view v) { return file_name(v, o.measure.export_markdown); }},
    {"--export-html", "FILE", "also a self-contained HTML page with figures into FILE",
     [](Settings& o, std::string_view v) { return file_name(v, o.measure.export_html); }},
    {"--help", "", "this text", nullptr, Action::Help},
    {"--version", "", "the program's name and version", nullptr, Action::Version},
    // Only ever given by --jobs to its workers, which the command line
    // checks; left out of --help.
    {"--jobs-worker", "", "", [](Settings& o, std::string_view) { return set_flag(o.measure.worker); }},
}};

// The counts here go into optionals, so code using the settings can tell a default from a number
// that was typed.
constexpr std::array<OptionRow, 9> compare_options = {{
    {"--json", "", "the comparison as one JSON object",
     [](Settings& o, std::string_view) { return set_flag(o.compare.json); }},
    {"--export-html", "FILE", "also the comparison as an HTML page into FILE",
     [](Settings& o, std::string_view v) { return file_name(v, o.compare.export_html); }},
    {"--run", "", "measure the programs named instead of reading results",
     [](Settings& o, std::string_view) { return set_flag(o.compare.run); }},
    {"--processes", "P", "with --run: P processes of each (default N, up to 20)",
     [](Settings& o, std::string_view v) { return read_given_count(v, 1, o.compare.processes); }},
    {"--runs", "N", "with --run: N timed runs of each (default 3 a process)",
     [](Settings& o, std::string_view v) { return read_given_count(v, 1, o.compare.runs); }},
    {"--warmup", "K", "with --run: K untimed runs in each process (default 1)",
     [](Settings& o, std::string_view v) { return read_given_count(v, 0, o.compare.warmup); }},
    {"--fail-if-slower", "PERCENT", "status 3 if a result is surely over PERCENT% slower",
     [](Settings& o, std::string_view v) { return read_percent(v, o.compare.fail_if_slower); }},
    {"--timeout", "SECONDS", "with --run: end a process running longer (default 600)",
     [](Settings& o, std::string_view v) { return read_given_count(v, 1, o.compare.timeout); }},
    {"--help", "", "this text", nullptr, Action::Help},
}};

// The message stays bare, without program name or help hint; parse_arguments adds both for its own
// table.
Parsed refused(std::string message) {
  Parsed parsed;
  parsed.action = Action::Refuse;
  parsed.message = std::move(message);
  return parsed;
}

// The rows whose name starts with the given text; --help's rows only.
std::vector<const OptionRow*> starting_with(std::span<const OptionRow> table, std::string_view prefix) {
  // Since hidden rows are skipped, "--job" stands for "--jobs" alone and "--jobs-worker" has to be
  // written in full.
  std::vector<const OptionRow*> rows;
  for (const OptionRow& row : table) {
    if (!row.help.empty() && row.name.substr(0, prefix.size()) == prefix) rows.push_back(&row);
  }
  return rows;
}

// Edits (insert, delete, replace a byte) from one text to the other.
std::size_t distance(std::string_view a, std::string_view b) {
  // Only two rows of the edit table are kept: previous[j] is the cost of turning the first i-1
  // bytes of a into the first j bytes of b. Two swapped letters cost two edits, so "--rnus" is at
  // distance 2 from "--runs".
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
    }
    // After the swap the newest row is in previous, which is why the result is read from there;
    // with an empty a it is simply b.size().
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
std::string suggestion(std::span<const OptionRow> table, std::string_view name) {
  std::vector<const OptionRow*> close;
  for (const OptionRow& row : table) {
    if (row.help.empty()) continue;
    // The second test catches a value glued to its option: "--runs100" is three edits from
    // "--runs" but begins with it.
    if (distance(name, row.name) <= 2 || name.substr(0, row.name.size()) == row.name) close.push_back(&row);
  }
  return close.empty() ? "" : "; did you mean " + names_of(close) + "?";
}

// The row an option's name stands for, whole or by a unique prefix; or why
// none does.
std::variant<const OptionRow*, std::string> row_named(std::span<const OptionRow> table,
                                                      std::string_view name) {
  // Whole names are tried before prefixes. In the compare table "--run" also begins "--runs", so
  // without this pass it would be ambiguous.
  for (const OptionRow& row : table) {
    if (row.name == name) return &row;
  }
  const std::vector<const OptionRow*> matches = starting_with(table, name);
  if (matches.empty()) return "unknown option " + in_quotes(name) + suggestion(table, name);
  // In the main table "--export" fits four rows and is refused with all four named, while
  // "--export-j" fits one and is taken.
  if (matches.size() > 1)
    return "option " + in_quotes(name) + " is ambiguous; it could be " + names_of(matches);
  return matches.front();
}

// Each process makes at least one timed run: the default is cut to the runs,
// a count given is refused beyond them. Workers of --jobs are one process
// each.
Command with_processes(MeasureOptions wanted, bool given) {
  const auto refuse = [](const std::string& message) {
    return Command{Action::Refuse, {}, "ferrowick: " + message + std::string(see_help)};
  };
  // A given count is refused here whatever its value, even 1, because the number of processes is
  // fixed for these runs.
  if (wanted.jobs != no_jobs || wanted.worker) {
    if (given) return refuse("option '--processes' does not go with '--jobs' (each worker is one process)");
    wanted.processes = 1;
  } else if (!given) {
    wanted.processes = default_processes(wanted.runs);
  } else if (wanted.processes > wanted.runs) {
    // Equal numbers pass: 5 processes for 5 runs is one run each, while 8 for 5 is refused.
    return refuse("option '--processes " + std::to_string(wanted.processes) + "': more processes than the " +
                  plural(static_cast<std::size_t>(wanted.runs), "run", "runs") +
                  " (each process makes at least one)");
  }
  return Command{Action::Measure, std::move(wanted), {}};
}

}  // namespace

// Both spans view constant arrays that last for the whole program, so rows and their names may be
// held by pointer or view.
std::span<const OptionRow> option_table() { return options; }
std::span<const OptionRow> compare_option_table() { return compare_options; }

Parsed parse_options(std::span<const OptionRow> table, std::span<const std::string_view> arguments,
                     bool operands) {
  Parsed parsed;
  bool options_end = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is not an option; it becomes an operand where those are allowed and is refused
    // otherwise.
    const bool option = !options_end && argument.size() > 1 && argument.front() == '-';
    if (argument == "--" && !options_end) {
      options_end = true;
      continue;
    }
    // Single-dash words are refused here when operands are off. When operands are on they go to
    // row_named, whose refusal can add a suggestion.
    if (!option || (argument.substr(0, 2) != "--" && !operands)) {
      if (operands && !option) {
        parsed.operands.emplace_back(argument);
        continue;
      }
      return refused((option ? "unknown option " : "unexpected argument ") + in_quotes(argument));
    }
    // Only the first equals sign splits, so "--label=a=b" gives the label "a=b". Without one,
    // substr takes the whole argument as the name.
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    auto found = row_named(table, name);
    if (const auto* problem = std::get_if<std::string>(&found)) return refused(*problem);
    const OptionRow& row = *std::get<const OptionRow*>(found);
    const std::string full(row.name);
    if (row.value.empty() && equals != std::string_view::npos)
      return refused("option '" + full + "' takes no value");
    // Help and version end the parse at once: "--help --runs 0" shows help, but "--runs 0 --help"
    // is refused at the earlier word. Settings read so far are dropped.
    if (row.action != Action::Measure) return Parsed{row.action, {}, {}, {}, {}};
    // The comparison uses the row's full name, so an abbreviation and the whole spelling of one
    // option count as a repeat.
    if (std::find(parsed.given.begin(), parsed.given.end(), row.name) != parsed.given.end())
      return refused("option '" + full + "' given twice");
    parsed.given.push_back(row.name);
    std::string_view value;
    if (row.value.empty()) {
    } else if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is consumed whatever it looks like, so "--warmup -1" reaches the reader and
      // is called negative, and "--label --json" sets the label to "--json".
      value = arguments[++i];
    } else {
      return refused("option '" + full + "' needs a value (" + std::string(row.value) + ")");
    }
    if (auto problem = row.apply(parsed.settings, value))
      return refused(full + " " + in_quotes(value) + ": " + *problem);
  }
  return parsed;
}

Command parse_arguments(std::span<const std::string_view> arguments) {
  // An empty command line gets a default-constructed Command and skips with_processes altogether.
  if (arguments.empty()) return Command{};
  Parsed parsed = parse_options(options, arguments, false);
  if (parsed.action == Action::Refuse)
    return Command{Action::Refuse, {}, "ferrowick: " + parsed.message + std::string(see_help)};
  if (parsed.action != Action::Measure) return Command{parsed.action, {}, {}};
  // Whether the option was typed decides between cutting the default and refusing, so it is looked
  // up in given. That list holds full names, so "--proc 4" is found as well.
  const bool processes_given =
      std::find(parsed.given.begin(), parsed.given.end(), "--processes") != parsed.given.end();
  return with_processes(std::move(parsed.settings.measure), processes_given);
}

std::string options_help(std::span<const OptionRow> table) {
  std::string text;
  for (const OptionRow& row : table) {
    if (row.help.empty()) continue;
    std::string left = "  ";
    left += row.name;
    if (!row.value.empty()) {
      left += ' ';
      left += row.value;
    }
    // Help starts at column 24 where the left part leaves room: "  --runs N" is 10 characters and
    // gets 14 spaces. "  --export-markdown FILE" already fills 24 and gets the single space that
    // keeps the two apart.
    left.append(left.size() < 24 ? 24 - left.size() : 1, ' ');
    text += left + std::string(row.help) + "\n";
  }
  return text;
}

}  // namespace ferrowick::cli
