// The pre-flight check on made-up facts, and the metadata as the reports
// show them: unknown facts null in JSON and "unknown" in text, a label that
// cannot reach the terminal as control bytes.
#include "report/report_metadata.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/measurement_report.h"
#include "support/fake_platform.h"

namespace ferrowick::cli {
namespace {

using platform::FakePlatform;
using platform::SystemFacts;

// Alters one set of made-up machine facts at a time and compares the whole list of warnings, so an
// extra warning fails as surely as a missing one. The later tests put facts into a MachineState
// and follow them outwards: through json_report and text_report for a whole report, through
// metadata_rows for the frequency row alone. The last test takes wrapped by itself, the line
// breaking that long rows need. Expected texts are written out in full, so rewording a message
// means changing it here too.
TEST(Preflight, WarnsOfEachUnsteadyConditionWithWhatToDo) {
  struct Case {
    std::string name;
    // Applied to a fresh copy of the fake platform's default facts, so a case states just what
    // differs from a quiet machine and can't affect the next one.
    std::function<void(SystemFacts&)> change;
    std::string warning;  // empty: none
  };
  // The load limit is 0.5 for each allowed CPU and must be exceeded: on one CPU 0.5 passes and
  // 0.51 warns. Facts that are unknown give no warning, as the last case shows by clearing the
  // whole structure.
  const std::vector<Case> cases = {
      {"a quiet pinned machine", [](SystemFacts&) {}, ""},
      {"powersave", [](SystemFacts& f) { f.governor = "powersave"; },
       "The frequency governor is 'powersave', not 'performance': set it with 'cpupower frequency-set -g "
       "performance'."},
      {"boost", [](SystemFacts& f) { f.boost = true; },
       "Turbo boost is on, so the speed follows temperature and load: turn it off "
       "(/sys/devices/system/cpu/cpufreq/boost or intel_pstate/no_turbo)."},
      {"load at the limit", [](SystemFacts& f) { f.load_average = 0.5; }, ""},
      {"load above it", [](SystemFacts& f) { f.load_average = 0.51; },
       "The load average was 0.51, above 0.5 for each of the 1 CPUs allowed: stop other work or wait for a "
       "quiet "
       "machine."},
      {"load per allowed CPU",
       [](SystemFacts& f) {
         f.allowed_cpus = "0-1";
         f.allowed_cpu_count = 2;
         // 0.9 over two CPUs is 0.45 each, under the limit; on the default single CPU the same
         // load would warn.
         f.load_average = 0.9;
       },
       ""},
      {"every CPU",
       [](SystemFacts& f) {
         // Two allowed CPUs drew no such warning in the case before, so more than one CPU isn't
         // enough to cause it. The advice names CPU 3, the last of this range.
         f.allowed_cpus = "0-3";
         f.allowed_cpu_count = 4;
       },
       "The process may run on every CPU, so it moves between them: pin it with 'taskset -c 3 ferrowick "
       "...'."},
      {"valgrind", [](SystemFacts& f) { f.under_tool = "valgrind"; },
       "Running under valgrind, which slows it many times: measure without it."},
      {"nothing known", [](SystemFacts& f) { f = SystemFacts{}; }, ""},
  };
  for (const Case& c : cases) {
    SystemFacts facts = FakePlatform::default_facts();
    c.change(facts);
    const std::vector<std::string> warnings = preflight_warnings(facts);
    EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.name;
  }
}

TEST(Metadata, UnknownFactsAreNullAndTheLabelIsKeptButDefused) {
  const std::vector<RunRecord> records = {{false, Single(0.0f), 5, "w"}};
  MachineState machine;
  // Just the governor and the load averages are set among the system facts; the rest keep their
  // unknown state, which the loop over null keys below relies on.
  machine.start.governor = "schedutil";
  machine.start.load_average = 0.25;
  machine.load_average_end = 1.75;
  machine.measured_at = "2026-12-25T10:00:00Z";
  const MeasurementReport report{records,
                                 {"Release", "Clang", "14.0.6", "-O3", true, false},
                                 machine,
                                 1,
                                 false,
                                 1,
                                 std::string("fleet\x1b[31m")};
  const nlohmann::json json = nlohmann::json::parse(json_report(report));
  // The parsed label equals the original, escape byte included: JSON carries it as an escape
  // sequence, since the parser rejects raw control bytes inside strings. Programs thus get the
  // true label, and the text report gets the defused one.
  EXPECT_EQ(json["label"], "fleet\x1b[31m");
  EXPECT_EQ(json["measured_at"], "2026-12-25T10:00:00Z");
  EXPECT_EQ(json["build"], nlohmann::json::parse(R"({"type":"Release","compiler":"Clang","compiler_version":
      "14.0.6","flags":"-O3","lto":true,"hardening":false})"));
  const nlohmann::json& system = json["system"];
  EXPECT_EQ(system["governor"], "schedutil");
  EXPECT_EQ(system["load_average_start"], 0.25);
  EXPECT_EQ(system["load_average_end"], 1.75);
  // at() throws when a key is absent, so a fact dropped from the report fails the test instead of
  // passing for null.
  for (const char* unknown :
       {"cpu_model", "logical_cores", "physical_cores", "smt", "boost", "frequency_min_khz",
        "frequency_max_khz", "frequency_current_khz", "allowed_cpus", "allowed_cpu_count",
        "address_randomisation", "kernel_release", "c_library", "under_tool"})
    EXPECT_TRUE(system.at(unknown).is_null()) << unknown;
  EXPECT_FALSE(system.contains("host_name"));

  const std::string text = text_report(report, {80, false});
  const std::vector<std::string> lines = {
      "Label:            fleet\\x1B[31m\n",
      "Build:            Release, Clang 14.0.6, LTO on, hardening off\n",
      // Wrapped to 80 columns under its value.
      std::string("Frequency:        governor schedutil, boost unknown, minimum unknown, maximum\n") +
          "                  unknown, current unknown\n",
      "Load average:     0.25 at the start, 1.75 at the end\n",
      "Measured at:      2026-12-25T10:00:00Z\n",
      "Pre-flight check:\n  The frequency governor is 'schedutil'",
  };
  for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Searches the whole text, so a raw escape byte fails wherever the label might be printed, not
  // just in its own row.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// The kernel gives kilohertz; a megahertz is a thousand of them.
TEST(Metadata, FrequenciesAreShownInMegahertz) {
  MachineState machine;
  machine.start.frequency_min_khz = 800'000;
  machine.start.frequency_max_khz = 3'600'000;
  // Chosen to tell cutting from rounding: 2,400,999 kHz must show as 2400 MHz, where rounding
  // would give 2401.
  machine.start.frequency_current_khz = 2'400'999;
  std::string frequency;
  for (const auto& [name, value] : metadata_rows({}, machine))
    if (name == "Frequency:") frequency = value;
  EXPECT_NE(frequency.find("minimum 800 MHz, maximum 3600 MHz, current 2400 MHz"), std::string::npos)
      << frequency;
}

TEST(Metadata, LongRowsAreWrappedAtBlanksUnderTheirValue) {
  struct Case {
    std::string text;
    std::size_t indent;
    std::size_t width;
    std::string lines;
  };
  // The width is inclusive: "Flags:  -a -bb" is exactly 14 columns and stays whole at 14.
  // Continuation lines count their indent, so at width 12 "-bb" takes 8 + 3 = 11 columns and
  // leaves no room for " -c". In the warning case "in words" after 4 blanks fills exactly 12.
  const std::vector<Case> cases = {
      {"Flags:  -a -b", 8, 80, "Flags:  -a -b\n"},
      {"Flags:  -a -bb -c", 8, 14, "Flags:  -a -bb\n        -c\n"},
      {"Flags:  -a -bb -c -d", 8, 12, "Flags:  -a\n        -bb\n        -c\n        -d\n"},
      // The blanks before the value are no place to break; a long word
      // stands alone.
      {"Flags:  -averylongflag -b", 8, 12, "Flags:  -averylongflag\n        -b\n"},
      {"  One warning in words", 4, 12, "  One\n    warning\n    in words\n"},
      {"exactly 12 c", 2, 12, "exactly 12 c\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.indent, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace ferrowick::cli
