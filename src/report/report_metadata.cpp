/*
 * Puts the facts about build, machine and runs into two forms: JSON values, where an unknown fact
 * is null, and text, where it reads "unknown". report_head_json gathers the build and system
 * objects into the members a JSON report opens with; metadata_text wraps the rows and the
 * pre-flight warnings into the block that ends a text report. Other functions shape single runs,
 * summaries and outlier counts. No state is kept between calls. Strings from SystemFacts go
 * through printable() for the text form, while the JSON form carries them as they are.
 */
#include "report/report_metadata.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "console/text_console.h"
#include "report/terminal_text.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using nlohmann::ordered_json;

// Only an absent value becomes null; a known false or 0 is written as itself, so readers can tell
// "off" from "not known".
template <typename Value>
ordered_json or_null(const std::optional<Value>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

std::string known(const std::optional<std::string>& value) { return value ? printable(*value) : "unknown"; }

std::string known(const std::optional<int>& value) { return value ? std::to_string(*value) : "unknown"; }

std::string on_off(const std::optional<bool>& value) {
  if (!value) return "unknown";
  return *value ? "on" : "off";
}

// to_chars ignores the locale, so the decimal point is a '.' everywhere.
std::string decimal(double value, int decimals) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

// Whole megahertz, cut and not rounded: 3599999 kHz reads "3599 MHz".
std::string megahertz(const std::optional<std::int64_t>& kilohertz) {
  return kilohertz ? std::to_string(*kilohertz / 1000) + " MHz" : "unknown";
}

std::string load(const std::optional<double>& value) { return value ? decimal(*value, 2) : "unknown"; }

}  // namespace

// Each pass cuts one line off the front of `text` at a blank, and what is left goes out last. With
// indent 2 and width 7, "aaa bbb ccc" is cut at its blank at 7, giving "aaa bbb" and then "  ccc".
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t prefix = 0;  // the blanks this line starts with
  // `width > prefix` keeps the unsigned subtraction below from wrapping round. With an indent as
  // wide as the line, the rest goes out unbroken after the first cut.
  while (prefix + text.size() > width && width > prefix) {
    const std::size_t room = width - prefix;
    // On the first line, the blanks of the indent are not a place to break.
    const std::size_t earliest = prefix == 0 ? indent : 1;
    // A blank exactly at `room` counts, since the text before it just fills the line.
    std::size_t cut = text.rfind(' ', room);
    // No usable blank within the line means a word too long for it: the cut moves to the first
    // blank after that word, and the line runs over the width.
    if (cut == std::string_view::npos || cut < earliest) cut = text.find(' ', std::max(room, earliest));
    if (cut == std::string_view::npos) break;
    out += text.substr(0, cut);
    out += '\n';
    out.append(indent, ' ');
    text = text.substr(cut);
    // When only blanks are left, find_first_not_of gives npos; the minimum keeps remove_prefix
    // within the text.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    prefix = indent;
  }
  out += text;
  return out + "\n";
}

// The build's texts are plain strings, not optionals, so an empty one stands for unknown here.
ordered_json build_json(const BuildInfo& build) {
  const auto text_or_null = [](std::string_view text) {
    return text.empty() ? ordered_json(nullptr) : ordered_json(std::string(text));
  };
  ordered_json out;
  out["type"] = text_or_null(build.type);
  out["compiler"] = text_or_null(build.compiler);
  out["compiler_version"] = text_or_null(build.compiler_version);
  out["flags"] = text_or_null(build.flags);
  out["lto"] = build.lto;
  out["hardening"] = build.hardening;
  return out;
}

// Every inner pair starts with a string, which makes nlohmann read the outer braces as an object
// and not as an array.
ordered_json summary_json(const Summary& summary) {
  return {{"runs", summary.runs},
          {"min", summary.minimum},
          {"median", summary.median},
          {"mean", summary.mean},
          {"stddev", summary.standard_deviation},
          {"max", summary.maximum},
          {"p95", summary.percentile_95},
          {"iqr_over_median", summary.iqr_over_median},
          {"busy_threshold", busy_threshold},
          {"busy_warning", summary.busy()}};
}

// Every key is written even when its fact is unknown, and ordered_json keeps the order of these
// assignments. All values come from the snapshot at the start except load_average_end.
ordered_json system_json(const MachineState& machine) {
  const platform::SystemFacts& facts = machine.start;
  ordered_json out;
  out["cpu_model"] = or_null(facts.cpu_model);
  out["logical_cores"] = or_null(facts.logical_cores);
  out["physical_cores"] = or_null(facts.physical_cores);
  out["smt"] = or_null(facts.smt);
  out["governor"] = or_null(facts.governor);
  out["boost"] = or_null(facts.boost);
  out["frequency_min_khz"] = or_null(facts.frequency_min_khz);
  out["frequency_max_khz"] = or_null(facts.frequency_max_khz);
  out["frequency_current_khz"] = or_null(facts.frequency_current_khz);
  out["load_average_start"] = or_null(facts.load_average);
  out["load_average_end"] = or_null(machine.load_average_end);
  out["allowed_cpus"] = or_null(facts.allowed_cpus);
  out["allowed_cpu_count"] = or_null(facts.allowed_cpu_count);
  out["address_randomisation"] = or_null(facts.address_randomisation);
  out["kernel_release"] = or_null(facts.kernel_release);
  out["c_library"] = or_null(facts.c_library);
  out["under_tool"] = or_null(facts.under_tool);
  return out;
}

// The values are unwrapped and the names unpadded; metadata_text does both, in the order the rows
// are added here.
std::vector<std::pair<std::string, std::string>> metadata_rows(const BuildInfo& build,
                                                               const MachineState& machine) {
  const platform::SystemFacts& facts = machine.start;
  const auto text_or_unknown = [](std::string_view text) {
    return text.empty() ? std::string("unknown") : std::string(text);
  };
  std::vector<std::pair<std::string, std::string>> rows;
  rows.emplace_back("Measured at:", machine.measured_at.empty() ? "unknown" : machine.measured_at);
  rows.emplace_back("Build:", text_or_unknown(build.type) + ", " + text_or_unknown(build.compiler) + " " +
                                  text_or_unknown(build.compiler_version) + ", LTO " +
                                  (build.lto ? "on" : "off") + ", hardening " +
                                  (build.hardening ? "on" : "off"));
  rows.emplace_back("Flags:", text_or_unknown(build.flags));
  rows.emplace_back("CPU:", known(facts.cpu_model));
  rows.emplace_back("Cores:", known(facts.logical_cores) + " logical, " + known(facts.physical_cores) +
                                  " physical, SMT " + on_off(facts.smt));
  rows.emplace_back("Frequency:", "governor " + known(facts.governor) + ", boost " + on_off(facts.boost) +
                                      ", minimum " + megahertz(facts.frequency_min_khz) + ", maximum " +
                                      megahertz(facts.frequency_max_khz) + ", current " +
                                      megahertz(facts.frequency_current_khz));
  rows.emplace_back("Load average:", load(facts.load_average) + " at the start, " +
                                         load(machine.load_average_end) + " at the end");
  rows.emplace_back("Allowed CPUs:", known(facts.allowed_cpus));
  rows.emplace_back("Randomisation:",
                    "address space " + known(facts.address_randomisation) + " (0 off, 1 partial, 2 full)");
  rows.emplace_back("System:",
                    "kernel " + known(facts.kernel_release) + ", C library " + known(facts.c_library));
  return rows;
}

// A check whose facts are unknown is passed over, so an empty list means that nothing was found,
// not that everything could be checked.
std::vector<std::string> preflight_warnings(const platform::SystemFacts& facts) {
  std::vector<std::string> warnings;
  if (facts.governor && *facts.governor != "performance")
    warnings.emplace_back("The frequency governor is '" + printable(*facts.governor) +
                          "', not 'performance': set it with 'cpupower frequency-set -g performance'.");
  if (facts.boost && *facts.boost)
    warnings.emplace_back(
        "Turbo boost is on, so the speed follows temperature and load: turn it off "
        "(/sys/devices/system/cpu/cpufreq/boost or intel_pstate/no_turbo).");
  // With 8 CPUs allowed, a load above 4.00 warns. A count of 0 is left out, as any load at all
  // would exceed its limit.
  if (facts.load_average && facts.allowed_cpu_count && *facts.allowed_cpu_count > 0 &&
      *facts.load_average > 0.5 * *facts.allowed_cpu_count)
    warnings.emplace_back("The load average was " + decimal(*facts.load_average, 2) +
                          ", above 0.5 for each of the " + std::to_string(*facts.allowed_cpu_count) +
                          " CPUs allowed: stop other work or wait for a quiet machine.");
  // A process already held to fewer CPUs than the machine has gets no warning, nor does a machine
  // with one. CPUs count from 0, so with 8 the advice names the last, 7.
  if (facts.allowed_cpu_count && facts.logical_cores && *facts.logical_cores > 1 &&
      *facts.allowed_cpu_count >= *facts.logical_cores)
    warnings.emplace_back(
        "The process may run on every CPU, so it moves between them: pin it with "
        "'taskset -c " +
        std::to_string(*facts.logical_cores - 1) + " ferrowick ...'.");
  if (facts.under_tool)
    warnings.emplace_back("Running under " + printable(*facts.under_tool) +
                          ", which slows it many times: measure without it.");
  return warnings;
}

// At most one blank is taken off, and an empty text stays empty.
std::string classic_score(Single score) {
  const std::string text = format_number(score);
  return text.substr(!text.empty() && text.front() == ' ' ? 1 : 0);
}

nlohmann::ordered_json outlier_json(stats::OutlierSide outlier) {
  if (outlier == stats::OutlierSide::slow) return "slow";
  if (outlier == stats::OutlierSide::fast) return "fast";
  return nullptr;
}

OutlierCounts outlier_counts(std::span<const stats::RunScore> scores) {
  OutlierCounts counts;
  for (const stats::RunScore& score : scores) {
    if (score.outlier == stats::OutlierSide::slow) ++counts.slow;
    if (score.outlier == stats::OutlierSide::fast) ++counts.fast;
  }
  return counts;
}

std::string outlier_count_text(std::span<const stats::RunScore> scores) {
  // The names bind by position, so they depend on OutlierCounts declaring `slow` before `fast`.
  const auto [slow, fast] = outlier_counts(scores);
  std::string count;
  if (slow > 0) count = std::to_string(slow) + " slow";
  if (fast > 0) count += (count.empty() ? "" : ", ") + std::to_string(fast) + " fast";
  return count.empty() ? "none" : count;
}

// The limit is taken from the constant but shown to one decimal; the rest of the formula is fixed
// text.
std::string outlier_rule_text() {
  return "by |0.6745 (time - median) / MAD| > " + fixed_decimals(stats::outlier_score_limit, 1);
}

nlohmann::ordered_json outliers_json(std::span<const stats::RunScore> scores) {
  const OutlierCounts counts = outlier_counts(scores);
  return {{"slow", counts.slow}, {"fast", counts.fast}, {"limit", stats::outlier_score_limit}};
}

// The result reader takes `nanoseconds`, `process`, `started`, `workload` and `classic_seconds`
// back from this object, so their names and units must stay as they are.
nlohmann::ordered_json run_json(int number, const RunPlace& place, Single classic, const RunTimes& times,
                                const std::string& workload, stats::OutlierSide outlier) {
  const std::int64_t nanoseconds = times.nanoseconds;
  nlohmann::ordered_json run = {{"run", number}, {"process", place.process}};
  // Without a worker the CPU is left out too, as its default 0 would read as a real CPU. These
  // keys are then absent, not null.
  if (place.worker) {
    run["worker"] = *place.worker;
    run["cpu"] = place.cpu;
  }
  if (place.round) run["round"] = *place.round;
  run["classic"] = classic_score(classic);
  // A float widens to a double exactly, so a reader can narrow it back to the same score.
  run["classic_seconds"] = static_cast<double>(classic.native());
  run["nanoseconds"] = nanoseconds;
  run["seconds"] = static_cast<double>(nanoseconds) / 1e9;
  run["workload"] = workload;
  run["started"] = times.started;
  // Places the run within its series: started at 5000 in a series from 2000 and 700 long, it has
  // start_ns 3000 and end_ns 3700.
  run["start_ns"] = times.started - times.series_start;
  run["end_ns"] = times.started - times.series_start + nanoseconds;
  run["outlier"] = outlier_json(outlier);
  return run;
}

// read_result refuses a report whose `program` or `schema_version` it does not know, so both
// belong in every head.
nlohmann::ordered_json report_head_json(const std::optional<std::string>& label, const BuildInfo& build,
                                        const MachineState& machine) {
  using Json = nlohmann::ordered_json;
  Json head;
  head["schema_version"] = report_schema_version;
  head["program"] = "ferrowick";
  head["version"] = program_version;
  head["label"] = label ? Json(*label) : Json(nullptr);
  head["measured_at"] = machine.measured_at.empty() ? Json(nullptr) : Json(machine.measured_at);
  head["build"] = build_json(build);
  head["system"] = system_json(machine);
  return head;
}

std::string metadata_text(const std::optional<std::string>& label, const BuildInfo& build,
                          const MachineState& machine, std::size_t column) {
  std::string out;
  const auto row = [&out, column](const std::string& name, const std::string& value) {
    std::string entry = name;
    // A name as long as the column or longer gets one blank, which also keeps the unsigned
    // subtraction from wrapping. With column 15, "Build:" gets 9 blanks.
    entry.append(name.size() < column ? column - name.size() : 1, ' ');
    out += wrapped(entry + value, column);
  };
  if (label) row("Label:", printable(*label));
  for (const auto& [name, value] : metadata_rows(build, machine)) row(name, value);
  const std::vector<std::string> warnings = preflight_warnings(machine.start);
  out += warnings.empty() ? "\nPre-flight check: nothing to warn of.\n" : "\nPre-flight check:\n";
  // Warnings start 2 blanks in and continue at 4, so each one's first line stands out.
  for (const std::string& warning : warnings) out += wrapped("  " + warning, 4);
  return out;
}

}  // namespace ferrowick::cli
