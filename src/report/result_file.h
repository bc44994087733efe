// A saved measurement (the JSON report of `ferrowick --json`) read back for a
// comparison, or refused with the place of the fault.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "report/records.h"
#include "stats/ratio_interval.h"

namespace ferrowick::cli {

// The newest report format this program reads.
inline constexpr int known_schema_version = 1;

struct SavedResult {
  std::string name;  // the file (or program) as the user named it
  std::optional<std::string> label;
  int jobs = 1;       // absent in reports written before workers existed: one
  int processes = 1;  // the same for processes
  std::string workload;
  // The independent samples: the runs by their "process" number, or under
  // --jobs by round (all its workers' runs together), in ascending order.
  stats::ProcessRuns groups;
  int runs = 0;
  bool interrupted = false;  // Ctrl-C or a signal cut the series short
  // The report's "build" and "system" objects, member by member in the
  // order written, nested objects by dotted names ("build.compiler"): each
  // value as JSON text, so equal values have equal texts.
  struct Fact {
    std::string name;
    std::string value;
  };
  std::vector<Fact> facts;
  std::vector<RunRecord> records;  // warm-ups first, then the timed runs, as in the report
};

// Why a file cannot be compared: one line without the program's name,
// "NAME: WHERE: WHAT" (WHERE a line and column for malformed JSON, a JSON
// pointer such as /runs/3/nanoseconds for a field).
struct ResultFault {
  std::string message;
};

// Reads one report from its text; throws ResultFault.
SavedResult read_result(const std::string& name, std::string_view text);

// No report this program writes comes near this (10,000 runs of each of 20
// workers under --jobs make about 36 MB); a larger file is refused unread.
inline constexpr std::size_t max_result_bytes = std::size_t{64} * 1024 * 1024;

// Reads the file whole through the platform (a regular file or a pipe of at
// most max_result_bytes), then as above; throws ResultFault, also when the
// file cannot be read.
SavedResult read_result_file(platform::Platform& platform, const std::string& path);

// One child's records read from its JSON report by read_result, marked
// with its process number; or why the text is not such a report.
struct ChildReport {
  std::vector<RunRecord> records;  // warm-ups first, then the timed runs
  bool interrupted = false;
  std::string error;  // empty when read
};
ChildReport read_child_report(std::string_view text, int process);

}  // namespace ferrowick::cli
