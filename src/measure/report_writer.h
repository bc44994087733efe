// The one writer every mode hands its report to: the export files, then
// standard output, with the same checks, messages and statuses in every mode.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "measure/options.h"
#include "platform/platform.h"
#include "report/exporter.h"

namespace ferrowick::cli {

struct ReportTargets {
  bool json = false;  // standard output gets JSON, not text
  struct File {
    std::string path;
    Format format;
  };
  std::vector<File> exports;
};

ReportTargets report_targets(const MeasureOptions& options);

// Ends the process with one line and status 2 when an export file cannot be
// written; called before any run.
void check_exports(platform::Platform& platform, const ReportTargets& targets);

// The report in each export file, whole or not at all, then on standard
// output (see write_or_end); each written in chunks as it is rendered.
// Returns 1 when a file could not be written (each said on standard error),
// else 0.
int write_report(platform::Platform& platform, const ReportTargets& targets, const AnyReport& report);

// Writes to standard output; a failure ends the process: quietly, as by
// SIGPIPE, when the reader went away, else with one line and status 1.
void write_or_end(platform::Platform& platform, std::string_view bytes);

}  // namespace ferrowick::cli
