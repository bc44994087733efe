#include "report/result_file.h"

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "report/measurement_report.h"
#include "report/terminal_text.h"

namespace ferrowick::cli {

// This program reads every report it writes.
static_assert(known_schema_version == report_schema_version);

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any report nests; refused before anything recurses over it.
constexpr int max_depth = 32;

struct TooDeep {};

// A value from the file as it may be shown: JSON text, control bytes escaped,
// invalid UTF-8 replaced, so a file cannot send bytes to the terminal.
std::string shown(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Nested objects become dotted names; anything else is one fact, compared
// as a whole.
void flatten(const std::string& prefix, const Json& value, std::vector<SavedResult::Fact>& facts) {
  if (!value.is_object()) {
    facts.push_back({prefix, shown(value)});
    return;
  }
  for (const auto& [key, member] : value.items()) {
    std::string name = prefix;
    name += '.';
    name += key;
    flatten(name, member, facts);
  }
}

class Checker {
 public:
  explicit Checker(const std::string& name) : name_(printable(name)) {}

  [[noreturn]] void fault(const std::string& where, const std::string& what) const {
    throw ResultFault{name_ + ": " + where + ": " + what};
  }

  const Json& member(const Json& object, const std::string& pointer, const char* key) const {
    const auto found = object.find(key);
    if (found == object.end()) fault(pointer, "missing");
    return *found;
  }

  // A whole number in first..last, or absent (then `absent`).
  std::int64_t whole(const Json& object, const std::string& pointer, const char* key, std::int64_t first,
                     std::int64_t last, std::optional<std::int64_t> absent = std::nullopt) const {
    const auto found = object.find(key);
    if (found == object.end() || (absent && found->is_null())) {
      if (absent) return *absent;
      fault(pointer, "missing");
    }
    const std::string range =
        " (a whole number from " + std::to_string(first) + " to " + std::to_string(last) + ")";
    if (!found->is_number_integer()) fault(pointer, "not a whole number" + range);
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(last))
      fault(pointer, "out of range" + range);
    const auto value = found->get<std::int64_t>();
    if (value < first || value > last) fault(pointer, "out of range" + range);
    return value;
  }

  std::string text(const Json& object, const std::string& pointer, const char* key) const {
    const Json& value = member(object, pointer, key);
    if (!value.is_string()) fault(pointer, "not a string");
    return value.get<std::string>();
  }

 private:
  std::string name_;  // as a message may show it
};

// Line and column (from 1) of the byte at `offset` (from 0).
std::string line_and_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

Json parse(const std::string& name, std::string_view text) {
  const Json::parser_callback_t depth_check = [](int depth, Json::parse_event_t, Json&) {
    if (depth > max_depth) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), depth_check);
  } catch (const Json::parse_error& error) {
    // error.byte counts from 1 and names the byte where parsing stopped.
    const std::size_t offset = error.byte == 0 ? 0 : error.byte - 1;
    const std::string where = printable(name) + ":" + line_and_column(text, offset);
    if (offset >= text.size())
      throw ResultFault{where + ": not valid JSON: it ends early (byte " + std::to_string(error.byte) + ")"};
    throw ResultFault{where + ": not valid JSON (byte " + std::to_string(error.byte) + ")"};
  } catch (const Json::out_of_range&) {
    // The one other fault the parser knows: a number beyond a double's range
    // (1e999), which it names without a place.
    throw ResultFault{printable(name) + ": not a Ferrowick result: a number too large to read"};
  } catch (const TooDeep&) {
    throw ResultFault{printable(name) + ": not a Ferrowick result: nested deeper than " +
                      std::to_string(max_depth) + " levels"};
  }
}

// The records of one list ("/runs/" or "/warmups/"), each checked.
void read_runs(const Checker& check, const Json& list, const std::string& pointer, bool warmup,
               SavedResult& result) {
  constexpr std::int64_t int_max = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = pointer + std::to_string(i);
    const Json& run = list[i];
    if (!run.is_object()) check.fault(at, "not an object");
    RunRecord record;
    record.warmup = warmup;
    record.nanoseconds =
        check.whole(run, at + "/nanoseconds", "nanoseconds", 1, std::numeric_limits<std::int64_t>::max());
    record.process = static_cast<int>(check.whole(run, at + "/process", "process", 1, int_max, 1));
    record.started =
        check.whole(run, at + "/started", "started", 0, std::numeric_limits<std::int64_t>::max(), 0);
    record.workload = check.text(run, at + "/workload", "workload");
    if (const auto stopped = run.find("stopped"); stopped != run.end()) {
      if (!stopped->is_boolean()) check.fault(at + "/stopped", "not true or false");
      record.stopped = stopped->get<bool>();
    }
    if (record.workload != result.workload)
      check.fault(at + "/workload", "other work than the report's /workload");
    const Json& classic = check.member(run, at + "/classic_seconds", "classic_seconds");
    if (!classic.is_number()) check.fault(at + "/classic_seconds", "not a number");
    // The score is a Single written at full precision: back to the same float.
    record.classic = Single(static_cast<float>(classic.get<double>()));
    result.records.push_back(std::move(record));
  }
}

}  // namespace

SavedResult read_result(const std::string& name, std::string_view text) {
  const Json document = parse(name, text);
  const Checker check(name);
  if (!document.is_object()) check.fault("/", "not a Ferrowick result (not a JSON object)");
  if (document.value("type", Json()) == "comparison")
    check.fault("/type", "a comparison, not a Ferrowick result");
  const auto program = document.find("program");
  if (program == document.end()) check.fault("/program", "missing: not a Ferrowick result");
  if (*program != "ferrowick") check.fault("/program", shown(*program) + ": not a Ferrowick result");
  const auto version = document.find("schema_version");
  if (version == document.end()) check.fault("/schema_version", "missing: an unknown report format");
  // Zero, negative, fractional or not a number: never a version of the format.
  if (!version->is_number_unsigned() || version->get<std::uint64_t>() == 0)
    check.fault("/schema_version", shown(*version) + ": an unknown report format");
  if (version->get<std::uint64_t>() > known_schema_version)
    check.fault("/schema_version", shown(*version) + ": newer than this program reads (" +
                                       std::to_string(known_schema_version) + ")");

  SavedResult result;
  result.name = name;
  if (const auto label = document.find("label"); label != document.end() && !label->is_null()) {
    if (!label->is_string()) check.fault("/label", "not a string");
    result.label = label->get<std::string>();
  }
  constexpr std::int64_t int_max = std::numeric_limits<int>::max();
  result.jobs = static_cast<int>(check.whole(document, "/jobs", "jobs", 1, int_max, 1));
  result.processes = static_cast<int>(check.whole(document, "/processes", "processes", 1, int_max, 1));
  result.workload = check.text(document, "/workload", "workload");
  result.interrupted = document.value("interrupted", Json(false)) == true;
  if (document.value("workload_identical", Json(true)) != true)
    check.fault("/workload_identical", "the runs did different work");
  for (const char* key : {"build", "system"}) {
    const auto found = document.find(key);
    if (found == document.end() || found->is_null()) continue;
    if (!found->is_object()) check.fault(std::string("/") + key, "not an object");
    flatten(key, *found, result.facts);
  }

  const Json& runs = check.member(document, "/runs", "runs");
  if (!runs.is_array()) check.fault("/runs", "not an array");
  if (runs.empty()) check.fault("/runs", "no timed runs");
  if (const auto warmups = document.find("warmups"); warmups != document.end() && !warmups->is_null()) {
    if (!warmups->is_array()) check.fault("/warmups", "not an array");
    read_runs(check, *warmups, "/warmups/", true, result);
  }
  read_runs(check, runs, "/runs/", false, result);
  // The workers of one --jobs round ran at one moment, in the machine's one
  // state then: together they are one sample of it, not one each. Worker w
  // of round r is process (r - 1) jobs + w; without --jobs, a process each.
  std::map<int, std::vector<std::int64_t>> by_group;
  for (const RunRecord& record : result.records)
    if (!record.warmup && !record.stopped)
      by_group[(record.process - 1) / result.jobs].push_back(record.nanoseconds);
  for (auto& [group, times] : by_group) result.groups.push_back(std::move(times));
  result.runs = static_cast<int>(runs.size());
  return result;
}

ChildReport read_child_report(std::string_view text, int process) {
  ChildReport report;
  try {
    SavedResult result = read_result("its report", text);
    for (RunRecord& record : result.records) record.process = process;
    report.records = std::move(result.records);
    report.interrupted = result.interrupted;
  } catch (const ResultFault& fault) {
    report.error = fault.message;
  }
  return report;
}

SavedResult read_result_file(platform::Platform& platform, const std::string& path) {
  std::string text;
  if (auto refused = platform.read_file(path, max_result_bytes, text))
    throw ResultFault{printable(path) + ": cannot read: " + *refused};
  return read_result(path, text);
}

}  // namespace ferrowick::cli
