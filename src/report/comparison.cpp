/*
 * Compares saved results with the first one given and renders the outcome as text, CSV, Markdown
 * or JSON. compare_results does the judging: it refuses results of other work or another job
 * count, then fills a Comparison with rows, notes and fact differences. The comparison_ functions
 * only format that Comparison and share the small helpers above them. Rows point into the caller's
 * results instead of copying them, so those results must stay alive and in place while a
 * Comparison is in use.
 */
#include "report/comparison.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "report/terminal_text.h"
#include "stats/statistics.h"
#include "version.h"

namespace ferrowick::cli {

// The process count comes from stats, but the 95% and the method's name are fixed words here,
// while comparison_json takes both from stats. A change of method there needs a new sentence here.
std::string method_note() {
  return "95% intervals: Welch's t on the logarithms of the process medians (" +
         std::to_string(stats::minimum_processes) + " processes needed per result)";
}
namespace {

using Json = nlohmann::ordered_json;

// Works in two passes: the first collects the fact names, the second groups the results by value
// for each name. With "performance" in a and b and no such fact in c, the groups are "performance"
// (a, b) and absent (c). Values are compared as stored JSON text, so 1 and 1.0 count as different.
std::vector<FactDifference> fact_differences(std::span<const SavedResult> results) {
  std::vector<std::string> names;  // every fact, in the order first met
  for (const SavedResult& result : results) {
    for (const auto& fact : result.facts) {
      if (std::find(names.begin(), names.end(), fact.name) == names.end()) names.push_back(fact.name);
    }
  }
  std::vector<FactDifference> differences;
  for (const std::string& name : names) {
    FactDifference difference{name, {}};
    for (const SavedResult& result : results) {
      const auto found = std::find_if(result.facts.begin(), result.facts.end(),
                                      [&](const SavedResult::Fact& fact) { return fact.name == name; });
      // Stays empty when the result lacks the fact. Absence is thus a value like the others, and a
      // fact missing from one result shows up as a difference.
      std::optional<std::string> value;
      if (found != result.facts.end()) value = found->value;
      auto same = std::find_if(difference.values.begin(), difference.values.end(),
                               [&](const FactDifference::Value& known) { return known.value == value; });
      if (same == difference.values.end()) {
        difference.values.push_back({value, {}});
        // push_back may move the vector's storage and leave the old iterator dangling, so it is
        // taken anew from the end.
        same = difference.values.end() - 1;
      }
      same->names.push_back(result.name);
    }
    // A single value means that the results agree, and the fact is dropped.
    if (difference.values.size() > 1) differences.push_back(std::move(difference));
  }
  return differences;
}

// The value is JSON text, and parse throws if it is not valid. Strings lose their quotes, other
// values such as 8 or true are shown as stored. "absent" means the result has no such fact,
// "unknown" that it recorded null.
std::string fact_value_text(const std::optional<std::string>& value) {
  if (!value) return "absent";
  const Json parsed = Json::parse(*value);
  if (parsed.is_null()) return "unknown";
  if (parsed.is_string()) return printable(parsed.get<std::string>());
  return *value;
}

// Text wider than the column is returned whole. The comparison comes before the subtraction
// because the sizes are unsigned and a negative difference would wrap to a huge count. Widths are
// counted in bytes.
std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string right_aligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Bounds of 1.1 and 1.254 give "(1.10 to 1.25)".
std::string interval_text(const stats::RatioInterval& ratio) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely of an overlap in
  // a literal + a temporary.
  std::string text = "(";
  text += fixed_decimals(ratio.low, 2);
  text += " to ";
  text += fixed_decimals(ratio.high, 2);
  text += ")";
  return text;
}

}  // namespace

// The base is tested first because compare_results never computes a ratio for it, so its verdict
// field holds nothing but the default.
std::string verdict_name(const ComparedResult& row) {
  if (row.base) return "base";
  switch (row.ratio.verdict) {
    case stats::RatioVerdict::faster: return "faster";
    case stats::RatioVerdict::slower: return "slower";
    case stats::RatioVerdict::too_few_processes: return "too_few_processes";
    case stats::RatioVerdict::no_significant_difference: break;
  }
  return "no significant difference";
}

namespace {

// The base has no interval against itself, nor a result with too few
// processes.
bool has_interval(const ComparedResult& row) {
  return !row.base && row.ratio.verdict != stats::RatioVerdict::too_few_processes;
}

// The base must not reach verdict_text, which would print the default numbers of a ratio that was
// never computed.
std::string against_base(const ComparedResult& row) { return row.base ? "base" : verdict_text(row.ratio); }

// The median of all runs together, by selection in one buffer reused for
// every result: the mean of the two middle ones for an even count.
double pooled_median(const stats::ProcessRuns& processes, std::vector<std::int64_t>& buffer) {
  // At least one run is required, since the middle element is read without a check.
  buffer.clear();
  for (const auto& runs : processes) buffer.insert(buffer.end(), runs.begin(), runs.end());
  // For an odd count this is the middle itself (index 2 of 5), for an even count the upper of the
  // two middle ones (index 2 of 4).
  const auto middle = buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() / 2);
  std::nth_element(buffer.begin(), middle, buffer.end());
  const auto upper = static_cast<double>(*middle);
  if (buffer.size() % 2 != 0) return upper;
  // After nth_element nothing before middle is greater than it, so the largest value there is the
  // lower middle one. For 4, 1, 3, 2 the upper is 3, the lower 2 and the median 2.5. Both are
  // converted before the addition, which therefore cannot overflow the integer type.
  return (static_cast<double>(*std::max_element(buffer.begin(), middle)) + upper) / 2;
}

std::string percent_text(double percent) {
  // As given: a whole number without decimals, else as few as it needs.
  std::string text = fixed_decimals(percent, 6);
  while (text.ends_with('0')) text.pop_back();
  // The loop above stops at the point, so zeros of the whole part survive: 10 goes from
  // "10.000000" to "10." to "10%", and 2.5 becomes "2.5%".
  if (text.ends_with('.')) text.pop_back();
  return text + "%";
}

// A label in the text table, cut after this many bytes (with "..."): the
// table stays readable, and the JSON keeps the whole label.
constexpr std::size_t table_label_bytes = 24;

// An absent label gives an empty cell, which keeps the row aligned when other results do have
// labels.
std::string table_label(const SavedResult& result) {
  return result.label ? printable(*result.label, table_label_bytes) : "";
}

// The widths of the text table's name and label columns; the label column
// only when some result has a label.
struct TextColumns {
  // Both widths start at their heading's, so short names cannot make a column narrower than its
  // title.
  std::size_t name_width = std::string("Result").size();
  bool labels = false;
  std::size_t label_width = std::string("Label").size();
};

TextColumns text_columns(const std::vector<ComparedResult>& rows) {
  TextColumns columns;
  for (const ComparedResult& row : rows) {
    // Measured on the printable form, the one text_table prints, as it may differ in length from
    // the raw name.
    columns.name_width = std::max(columns.name_width, printable(row.result->name).size());
    if (row.result->label) {
      columns.labels = true;
      columns.label_width = std::max(columns.label_width, table_label(*row.result).size());
    }
  }
  return columns;
}

// The rows are sorted by median, so the base can be anywhere among them and is found by its flag.
// Null means there are no rows.
const ComparedResult* base_row(const std::vector<ComparedResult>& rows) {
  const ComparedResult* base = nullptr;
  for (const ComparedResult& row : rows) {
    if (row.base) base = &row;
  }
  return base;
}

std::string text_heading(const Comparison& comparison, const ComparedResult& base) {
  // The count includes the base itself.
  std::string out = "ferrowick " + std::string(program_version) + ": " +
                    std::to_string(comparison.rows.size()) + " results against the base " +
                    printable(base.result->name) + "\n";
  out += method_note() + "\n\n";
  return out;
}

std::string text_table(const std::vector<ComparedResult>& rows, const TextColumns& columns) {
  std::string out;
  // The heading and the rows go through the same lambda, so they cannot drift out of alignment.
  // The label column is left out altogether when no result has a label.
  const auto line = [&](const std::string& mark, const std::string& name, const std::string& label,
                        const std::string& median, const std::string& runs, const std::string& processes,
                        const std::string& verdict) {
    out += mark + padded(name, columns.name_width + 2);
    if (columns.labels) out += padded(label, columns.label_width + 2);
    out += right_aligned(median, 11) + right_aligned(runs, 7) + right_aligned(processes, 11) + "  " +
           verdict + "\n";
  };
  line("  ", "Result", "Label", "Median", "Runs", "Processes", "Against the base");
  for (const ComparedResult& row : rows) {
    const SavedResult& result = *row.result;
    line(row.base ? "* " : "  ", printable(result.name), table_label(result),
         four_digits(row.median_seconds) + " s", std::to_string(result.runs),
         std::to_string(result.groups.size()), against_base(row));
  }
  return out;
}

// The --fail-if-slower verdict; empty without that option.
std::string text_gate(const Comparison& comparison) {
  if (!comparison.fail_if_slower) return {};
  std::string failed;
  for (const ComparedResult& row : comparison.rows) {
    // The flag was settled in compare_results; here the names are only listed, in row order and so
    // fastest first.
    if (row.slower_than_allowed) failed += (failed.empty() ? "" : ", ") + printable(row.result->name);
  }
  return "\n--fail-if-slower " + percent_text(*comparison.fail_if_slower) + ": " +
         (failed.empty() ? "passed, no result is slower than that with confidence"
                         : "failed, slower than that with confidence: " + failed) +
         "\n";
}

// Each fact takes one line, with the results that share a value in brackets after it: "  governor:
// performance (a, b); powersave (c)".
std::string text_differences(const std::vector<FactDifference>& differences) {
  if (differences.empty()) return {};
  std::string out = "\nWhere the results differ:\n";
  for (const FactDifference& difference : differences) {
    out += "  " + difference.fact + ":";
    const char* separator = " ";
    for (const FactDifference::Value& value : difference.values) {
      out += separator + fact_value_text(value.value) + " (";
      for (std::size_t i = 0; i < value.names.size(); ++i)
        out += (i == 0 ? "" : ", ") + printable(value.names[i]);
      out += ")";
      separator = "; ";
    }
    out += "\n";
  }
  return out;
}

std::string text_notes(const std::vector<std::string>& notes) {
  if (notes.empty()) return {};
  std::string out = "\n";
  // Notes are stored without a final full stop, which is added here. They contain result names as
  // given, hence printable.
  for (const std::string& note : notes) out += "Note: " + printable(note) + ".\n";
  return out;
}

// The gate is null without --fail-if-slower.
Json json_gate(const Comparison& comparison) {
  // An empty Json value is null.
  if (!comparison.fail_if_slower) return {};
  Json failed = Json::array();
  for (const ComparedResult& row : comparison.rows) {
    if (row.slower_than_allowed) failed.push_back(row.result->name);
  }
  // With the option given, a passed gate is an object whose "failed" list is empty, which a reader
  // can tell from null.
  return Json{{"percent", *comparison.fail_if_slower}, {"failed", std::move(failed)}};
}

// Names and labels go in as they are, without printable, because the JSON writer does its own
// escaping. A default Json() stands for null where a value does not apply.
Json json_row(const ComparedResult& row) {
  const SavedResult& result = *row.result;
  Json entry;
  entry["name"] = result.name;
  entry["label"] = result.label ? Json(*result.label) : Json();
  entry["base"] = row.base;
  entry["median"] = row.median_seconds;
  entry["runs"] = result.runs;
  entry["processes"] = result.groups.size();
  entry["jobs"] = result.jobs;
  entry["workload"] = result.workload;
  const bool interval = has_interval(row);
  entry["ratio"] = row.ratio.ratio;
  // Bounds and degrees of freedom are null for the base and for too few processes, so that default
  // numbers are not taken for measured ones.
  entry["ratio_low"] = interval ? Json(row.ratio.low) : Json();
  entry["ratio_high"] = interval ? Json(row.ratio.high) : Json();
  entry["degrees_of_freedom"] = interval ? Json(row.ratio.degrees_of_freedom) : Json();
  entry["verdict"] = verdict_name(row);
  // Zero or less means there is no number to give, and becomes null.
  entry["processes_needed"] = row.ratio.processes_needed > 0 ? Json(row.ratio.processes_needed) : Json();
  entry["slower_than_allowed"] = row.slower_than_allowed;
  entry["text"] = against_base(row);
  return entry;
}

Json json_differences(const std::vector<FactDifference>& differences) {
  Json out = Json::array();
  for (const FactDifference& difference : differences) {
    Json values = Json::array();
    for (const FactDifference::Value& value : difference.values) {
      Json entry;
      if (value.value) {
        // Parsed back so that a number or boolean keeps its type instead of appearing as a string
        // of JSON text.
        entry["value"] = Json::parse(*value.value);
      } else {
        // A separate key, because a "value" of null already means that the fact was recorded as
        // unknown.
        entry["absent"] = true;
      }
      entry["results"] = value.names;
      values.push_back(std::move(entry));
    }
    out.push_back(Json{{"fact", difference.fact}, {"values", std::move(values)}});
  }
  return out;
}

}  // namespace

// The ratio reads as speed against the base, so 1.25 is faster and 0.80 slower. A slower result
// gets the extra word at the end because "0.80 times as fast" is easily misread.
std::string verdict_text(const stats::RatioInterval& ratio) {
  switch (ratio.verdict) {
    case stats::RatioVerdict::faster:
      return fixed_decimals(ratio.ratio, 2) + " times as fast " + interval_text(ratio);
    case stats::RatioVerdict::slower:
      return fixed_decimals(ratio.ratio, 2) + " times as fast " + interval_text(ratio) + ", slower";
    case stats::RatioVerdict::too_few_processes:
      return "too few processes to tell: " + std::to_string(ratio.processes_needed) + " needed per result";
    case stats::RatioVerdict::no_significant_difference: break;
  }
  return "no significant difference: " + fixed_decimals(ratio.ratio, 2) + " " + interval_text(ratio);
}

// Without --fail-if-slower no row is ever flagged, so this is false.
bool Comparison::gate_failed() const {
  return std::any_of(rows.begin(), rows.end(),
                     [](const ComparedResult& row) { return row.slower_than_allowed; });
}

Comparison compare_results(std::span<const SavedResult> results, std::optional<double> fail_if_slower) {
  Comparison comparison;
  comparison.fail_if_slower = fail_if_slower;
  // front() needs at least one result. An empty input gives a Comparison without rows, for which
  // comparison_text returns an empty string.
  if (results.empty()) return comparison;
  const SavedResult& base = results.front();
  for (const SavedResult& other : results.subspan(1)) {
    // Times of different work say nothing about speed, so the mismatch throws before anything is
    // computed.
    if (other.workload != base.workload)
      throw ResultFault{other.name + ": /workload: " + printable(other.workload) + " is other work than " +
                        printable(base.workload) + " of the base " + base.name +
                        " (a broken build or another version of the workload)"};
    if (other.jobs != base.jobs)
      throw ResultFault{other.name + ": /jobs: " + std::to_string(other.jobs) + " jobs, the base " +
                        base.name + " " + std::to_string(base.jobs) +
                        ": results are compared only with results of as many jobs"};
  }

  std::vector<std::int64_t> buffer;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // Runs are in nanoseconds and the median in seconds: 1500000000 becomes 1.5. This median pools
    // all runs, while the ratio below is computed from the separate processes, so dividing two
    // medians need not give exactly the ratio shown.
    ComparedResult row{&results[i], i == 0, pooled_median(results[i].groups, buffer) / 1e9, {}, false};
    if (i > 0) {
      row.ratio = stats::compare_processes(base.groups, results[i].groups);
      // The option is tested first, so it is dereferenced only when it holds a value.
      row.slower_than_allowed = fail_if_slower && stats::slower_beyond(row.ratio, *fail_if_slower);
    }
    comparison.rows.push_back(row);
  }
  // Fastest first; results with equal medians keep the order in which they were given. From here
  // on the base is known by its flag, not by its position.
  std::stable_sort(
      comparison.rows.begin(), comparison.rows.end(),
      [](const ComparedResult& a, const ComparedResult& b) { return a.median_seconds < b.median_seconds; });

  // Notes follow the order of the input, not that of the sorted rows.
  for (const SavedResult& result : results) {
    if (result.interrupted)
      comparison.notes.push_back(result.name + " was cut short: it has " + std::to_string(result.runs) +
                                 " runs, fewer than asked for");
    const std::size_t groups = result.groups.size();
    // With several jobs a group is a round of workers, otherwise a single process, so the same
    // shortage needs different words and different advice. The difference from the base's count is
    // mentioned only for a result that has enough groups.
    if (groups < static_cast<std::size_t>(stats::minimum_processes) && result.jobs > 1) {
      comparison.notes.push_back(result.name + " ran in " + plural(groups, "round", "rounds") +
                                 ", too few to be compared: each result needs " +
                                 std::to_string(stats::minimum_processes) +
                                 " (the workers of a round are one sample; --runs 4 or more give several)");
    } else if (groups < static_cast<std::size_t>(stats::minimum_processes)) {
      comparison.notes.push_back(
          result.name + " ran in " + plural(groups, "process", "processes") +
          ", too few to be compared: each result needs " + std::to_string(stats::minimum_processes) +
          " (the process carries the largest noise; measure with --processes 2 or more)");
    } else if (groups != base.groups.size()) {
      comparison.notes.push_back(result.name + " ran in " + std::to_string(groups) +
                                 " processes, the base in " + std::to_string(base.groups.size()) +
                                 ": each interval follows its own result's processes");
    }
  }
  comparison.differences = fact_differences(results);
  return comparison;
}

std::string comparison_text(const Comparison& comparison) {
  const ComparedResult* base = base_row(comparison.rows);
  // Only a comparison of no results has no base.
  if (base == nullptr) return {};
  std::string out = text_heading(comparison, *base);
  out += text_table(comparison.rows, text_columns(comparison.rows));
  out += text_gate(comparison);
  out += text_differences(comparison.differences);
  out += text_notes(comparison.notes);
  return out;
}

std::string comparison_csv(const Comparison& comparison) {
  // A name or label with a separator, a quote or a line end is quoted.
  const auto field = [](const std::string& text) {
    // Text without special characters goes out bare. Otherwise it is enclosed in quotes and its
    // own quotes are doubled: a,b "x" becomes "a,b ""x""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
  };
  std::string out = "name,label,base,median_seconds,runs,processes,ratio,low,high\n";
  for (const ComparedResult& row : comparison.rows) {
    const SavedResult& result = *row.result;
    // Without an interval its bounds are left empty.
    const bool interval = has_interval(row);
    // An absent label and an empty one look the same here; the JSON tells them apart. Nine
    // decimals keep the median to the nanosecond.
    out += field(result.name) + "," + field(result.label.value_or("")) + "," + (row.base ? "1" : "0") + "," +
           fixed_decimals(row.median_seconds, 9) + "," + std::to_string(result.runs) + "," +
           std::to_string(result.groups.size()) + "," + fixed_decimals(row.ratio.ratio, 4) + "," +
           (interval ? fixed_decimals(row.ratio.low, 4) : "") + "," +
           (interval ? fixed_decimals(row.ratio.high, 4) : "") + "\n";
  }
  return out;
}

std::string comparison_markdown(const Comparison& comparison) {
  // A cell's text with its table separators escaped.
  const auto cell = [](const std::string& text) {
    std::string out;
    // printable runs first, and the escaping is applied to what it returns, so a bar in the final
    // text cannot split the cell.
    for (const char c : printable(text)) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
  };
  std::string out =
      "| Result | Label | Median [s] | Runs | Processes | Against the base |\n"
      "|---|---|---:|---:|---:|---|\n";
  for (const ComparedResult& row : comparison.rows) {
    const SavedResult& result = *row.result;
    // The last column skips cell because it holds only this program's own words and numbers,
    // without names or bars.
    out += "| " + cell(result.name) + " | " + cell(result.label.value_or("")) + " | " +
           four_digits(row.median_seconds) + " | " + std::to_string(result.runs) + " | " +
           std::to_string(result.groups.size()) + " | " + against_base(row) + " |\n";
  }
  return out;
}

std::string comparison_json(const Comparison& comparison) {
  // Json is the ordered variant, so the keys appear in the order assigned here.
  Json out;
  out["schema_version"] = known_schema_version;
  out["program"] = "ferrowick";
  out["version"] = program_version;
  out["type"] = "comparison";
  out["confidence"] = stats::ratio_confidence;
  out["method"] = stats::ratio_method;
  out["minimum_processes"] = stats::minimum_processes;
  out["fail_if_slower"] = json_gate(comparison);
  // The key is left out, not null, when there are no rows.
  if (const ComparedResult* base = base_row(comparison.rows)) out["base"] = base->result->name;
  Json rows = Json::array();
  for (const ComparedResult& row : comparison.rows) rows.push_back(json_row(row));
  out["results"] = std::move(rows);
  out["differences"] = json_differences(comparison.differences);
  out["notes"] = comparison.notes;
  // Written on one line, with non-ASCII text kept as it is. Bytes in a name or label that are not
  // valid UTF-8 are replaced; with the default handler, dump would throw and the whole report
  // would be lost.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace ferrowick::cli
