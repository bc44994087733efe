/*
 * Turns the records of a measurement into lines for people or into one JSON object. Both reports
 * split the records into timed runs and warm-ups and summarise only the timed ones, so a slow
 * warm-up cannot move the mean or the maximum. The workload check and the spread between processes
 * are given the whole record list instead. The reports are returned as strings; writing them is
 * left to the caller.
 */
#include "cli/measurement_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/processes.h"
#include "cli/statistics.h"
#include "console/text_console.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

// The pointers refer to the caller's records, which must stay in place while a Split is in use.
// Entry i of nanoseconds belongs to entry i of timed, and warmups equals the size of
// warmup_records.
struct Split {
  std::vector<const RunRecord*> timed;
  std::vector<const RunRecord*> warmup_records;
  int warmups = 0;
  std::vector<std::int64_t> nanoseconds;
};

Split split(std::span<const RunRecord> records) {
  Split parts;
  for (const RunRecord& record : records) {
    if (record.warmup) {
      ++parts.warmups;
      parts.warmup_records.push_back(&record);
    } else {
      parts.timed.push_back(&record);
      parts.nanoseconds.push_back(record.nanoseconds);
    }
  }
  return parts;
}

// The score exactly as the classic run prints it: sign position, digits and
// the trailing blank.
std::string classic_text(Single score) { return format_number(score) + " "; }

std::string plural(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// to_chars gives the shortest digits that read back as the same value, whatever the locale. It
// writes no terminating zero, so the end pointer sets the length.
std::string json_float(Single value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value.native()).ptr;
  return std::string(text, end);
}

// Takes a fraction, not a percentage: 0.0123 gives "1.23%". A figure that does not exist shows as
// "-".
std::string percent(std::optional<double> fraction) {
  if (!fraction) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", *fraction * 100);
  return text;
}

// Standard deviations as fractions of the mean: a between-process figure
// well above the within-process one means each process had its own speed.
std::string spread_text(const ProcessSpread& spread) {
  return percent(spread.between) + " between processes (of their means), " + percent(spread.within) +
         " within them";
}

// Used by both reports, so the ratio of slowest to fastest has the same two decimals in the text
// and in max_over_min.
std::string spread_text(double spread) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", spread);
  return text;
}

}  // namespace

// Warm-ups and timed runs are numbered separately, each from 1, across all processes. With two
// warm-ups and three runs, an odd fourth record is "run 2". The yardstick is the first record,
// often a warm-up, so if that one is the odd one out the others are named. Without records the
// loop never reaches front(), and the result is empty.
std::vector<std::string> runs_with_other_work(std::span<const RunRecord> records) {
  std::vector<std::string> names;
  int warmup = 0;
  int run = 0;
  for (const RunRecord& record : records) {
    const std::string name =
        record.warmup ? "warm-up " + std::to_string(++warmup) : "run " + std::to_string(++run);
    if (record.workload != records.front().workload) names.push_back(name);
  }
  return names;
}

std::string text_report(const MeasurementReport& report) {
  const Split parts = split(report.records);
  const Summary summary = summarise(parts.nanoseconds);
  std::string out = "ferrowick " + std::string(program_version) + ": " + plural(summary.runs, "run", "runs");
  const bool spread_out = report.processes > 1;
  if (spread_out) out += " in " + std::to_string(report.processes) + " processes";
  if (parts.warmups > 0) {
    // The records hold the warm-ups of all processes together, so the total is divided: 6 warm-ups
    // in 3 processes are 2 in each. This counts on an equal number in each process; max() keeps a
    // count of 0 from dividing by zero.
    const int each = parts.warmups / std::max(report.processes, 1);
    out += " after " + plural(each, "warm-up run", "warm-up runs") + (spread_out ? " in each" : "");
  }
  out += spread_out ? "\n\n  Run  Process  Classic score   Precise time\n"
                    : "\n\n  Run  Classic score   Precise time\n";
  int number = 0;
  for (const RunRecord* record : parts.timed) {
    char line[96];
    char process[16] = "";
    // Seven digits and two blanks fill the width of the "Process" heading and its gap. With one
    // process the string stays empty and the column disappears, as it does from the heading above.
    if (spread_out) std::snprintf(process, sizeof process, "%7d  ", record->process);
    std::snprintf(line, sizeof line, "%5d  %s%-15s %s s\n", ++number, process,
                  classic_text(record->classic).c_str(), nanoseconds_as_seconds(record->nanoseconds).c_str());
    out += line;
  }
  // Pads the label to 18 characters so the values line up: "Runs:" gets 13 blanks. A label may not
  // be longer than 18, because the subtraction is unsigned.
  const auto row = [&out](std::string_view label, const std::string& value) {
    std::string line(label);
    line.append(18 - label.size(), ' ');
    out += wrapped(line + value, 18);
  };
  out += "\n";
  row("Runs:", std::to_string(summary.runs));
  row("Minimum:", four_digits(summary.minimum) + " s");
  row("Median:", four_digits(summary.median) + " s");
  row("Mean:", four_digits(summary.mean) + " s (standard deviation " +
                   four_digits(summary.standard_deviation) + " s)");
  row("Maximum:", four_digits(summary.maximum) + " s");
  row("95th percentile:", four_digits(summary.percentile_95) + " s");
  // With a single process there is nothing to compare between processes, so the row is left out.
  if (spread_out) row("Spread:", spread_text(process_spread(report.records)));
  const std::vector<std::string> other = runs_with_other_work(report.records);
  if (other.empty()) {
    row("Workload:", "identical in every run (" + report.records.front().workload + ")");
  } else {
    std::string names;
    for (const std::string& name : other) names += (names.empty() ? "" : ", ") + name;
    row("Workload:", "DIFFERENT from the first run's in " + names);
  }
  out += "\n";
  if (report.label) row("Label:", printable(*report.label));
  for (const auto& [name, value] : metadata_rows(report.build, report.machine)) row(name, value);
  const std::vector<std::string> warnings = preflight_warnings(report.machine.start);
  out += warnings.empty() ? "\nPre-flight check: nothing to warn of.\n" : "\nPre-flight check:\n";
  for (const std::string& warning : warnings) out += wrapped("  " + warning, 4);
  if (summary.busy()) {
    out += "\nWarning: the slowest run took " + spread_text(summary.spread) +
           " times as long as the fastest: the machine was probably busy.\n"
           "Close other programs and measure again.\n";
  }
  return out;
}

// Built by appending, with most pieces bringing their own leading comma. A new field can therefore
// go between two others, but not before schema_version, which opens the object.
std::string json_report(const MeasurementReport& report) {
  const Split parts = split(report.records);
  const Summary summary = summarise(parts.nanoseconds);
  std::string out =
      "{\"schema_version\":1,\"program\":\"ferrowick\",\"version\":" + json_string(program_version);
  out += ",\"label\":" + (report.label ? nlohmann::json(*report.label).dump() : std::string("null"));
  out += ",\"measured_at\":" +
         (report.machine.measured_at.empty() ? std::string("null") : json_string(report.machine.measured_at));
  out += ",\"build\":" + build_json(report.build).dump();
  out += ",\"system\":" + system_json(report.machine).dump();
  out += ",\"warmup_runs\":" + std::to_string(parts.warmups / std::max(report.processes, 1));
  out += ",\"processes\":" + std::to_string(report.processes);
  // Writes one list of runs under the given name. Numbers start again at 1 in each list, so a run
  // is identified by its list and its number together.
  const auto records = [&out](std::string_view name, const std::vector<const RunRecord*>& list) {
    out += ",\"" + std::string(name) + "\":[";
    int number = 0;
    for (const RunRecord* record : list) {
      const std::string classic = format_number(record->classic);
      // number is still the count of entries already written here, so the first entry gets no
      // comma; the next line raises it.
      out += number == 0 ? "" : ",";
      out += "{\"run\":" + std::to_string(++number) + ",\"process\":" + std::to_string(record->process);
      // Drops the blank that format_number leaves in the sign position, so " 12.5" is stored as
      // "12.5"; a minus sign stays.
      out += ",\"classic\":" + json_string(classic.substr(classic.front() == ' ' ? 1 : 0));
      out += ",\"classic_seconds\":" + json_float(record->classic);
      out += ",\"nanoseconds\":" + std::to_string(record->nanoseconds);
      out += ",\"seconds\":" + nanoseconds_as_seconds(record->nanoseconds);
      out += ",\"workload\":" + json_string(record->workload) + "}";
    }
    out += "]";
  };
  records("runs", parts.timed);
  records("warmups", parts.warmup_records);
  out += ",\"summary\":{\"runs\":" + std::to_string(summary.runs);
  out += ",\"min\":" + four_digits(summary.minimum) + ",\"median\":" + four_digits(summary.median) +
         ",\"mean\":" + four_digits(summary.mean) + ",\"stddev\":" + four_digits(summary.standard_deviation) +
         ",\"max\":" + four_digits(summary.maximum) + ",\"p95\":" + four_digits(summary.percentile_95) +
         ",\"max_over_min\":" + spread_text(summary.spread) +
         ",\"busy_warning\":" + (summary.busy() ? "true" : "false");
  const ProcessSpread spread = process_spread(report.records);
  // A missing figure becomes null, and others stay fractions at full precision, where the text
  // report shows rounded percentages.
  const auto fraction = [](std::optional<double> value) {
    char text[32];
    if (!value) return std::string("null");
    const auto end = std::to_chars(text, text + sizeof text, *value).ptr;
    return std::string(text, end);
  };
  // The closing brace ends the summary object, so fields added after this line belong to the
  // report itself.
  out += ",\"between_processes\":" + fraction(spread.between) +
         ",\"within_processes\":" + fraction(spread.within) + "}";
  out += ",\"workload\":" +
         (report.records.empty() ? std::string("null") : json_string(report.records.front().workload));
  // With no records this is true while workload above is null, since no run differs from another.
  out += ",\"workload_identical\":" +
         std::string(runs_with_other_work(report.records).empty() ? "true" : "false");
  return out + "}\n";
}

}  // namespace ferrowick::cli
