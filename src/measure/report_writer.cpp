/*
 * Turns the export options into a list of targets, vets that list, and later renders one report to
 * each target in turn. The same ReportTargets value goes to check_exports before the runs and to
 * write_report after them, so a bad file name costs no measuring time. A failed export file only
 * changes the returned status, while a failed standard output ends the process.
 */
#include "measure/report_writer.h"

#include "measure/exit_status.h"
#include "report/terminal_text.h"

namespace ferrowick::cli {

ReportTargets report_targets(const MeasureOptions& options) {
  ReportTargets targets{options.json, {}};
  const ReportTargets::File files[] = {{options.export_json, Format::Json},
                                       {options.export_csv, Format::Csv},
                                       {options.export_markdown, Format::Markdown},
                                       {options.export_html, Format::Html}};
  // An empty name means that format was not asked for. The array's order is the order in which
  // files are checked and written.
  for (const ReportTargets::File& file : files)
    if (!file.path.empty()) targets.exports.push_back(file);
  return targets;
}

void check_exports(platform::Platform& platform, const ReportTargets& targets) {
  for (const ReportTargets::File& file : targets.exports) {
    auto refused = platform.check_output_file(file.path);
    // Compares with earlier entries only, stopping at the file itself by address. With JSON and
    // CSV both naming "out", JSON passes and CSV is refused. A reason from check_output_file is
    // kept over the duplicate message.
    for (const ReportTargets::File& earlier : targets.exports) {
      if (&earlier == &file) break;
      if (!refused && platform.same_output_file(earlier.path, file.path)) refused = "named by two exports";
    }
    if (refused) {
      platform.write_error_output("ferrowick: cannot write " + in_quotes(file.path) + ": " + *refused + "\n");
      platform.exit_process(usage_status);
    }
  }
}

namespace {

// The report handed on in chunks as it is rendered, never held whole.
void render_in_chunks(const Exporter& exporter, const AnyReport& report, const ChunkedReport::Flush& flush) {
  ChunkedReport out(flush);
  render(exporter, report, out);
  out.finish();
}

}  // namespace

int write_report(platform::Platform& platform, const ReportTargets& targets, const AnyReport& report) {
  const bool unicode = platform.stdout_is_console() && platform.locale_is_utf8();
  const int columns = platform.terminal_columns(platform::StandardStream::Output);
  // A width of zero or less falls back to 80 columns. Only standard output gets this style, so
  // export files do not vary with the terminal.
  const HistogramStyle style{columns > 0 ? columns : 80, unicode};
  // The files first: a standard output that fails ends the process, and
  // should not take them with it.
  int status = success_status;
  for (const ReportTargets::File& file : targets.exports) {
    const auto content = [&file, &report](const platform::BatchStreams::WriteBytes& write) {
      render_in_chunks(*exporter_for(file.format), report, write);
    };
    if (auto failed = platform.write_file_whole(file.path, content)) {
      platform.write_error_output("ferrowick: cannot write " + in_quotes(file.path) + ": " + *failed + "\n");
      // The loop goes on: later files and standard output still get the report, and no later
      // success resets the status.
      status = write_error_status;
    }
  }
  render_in_chunks(*exporter_for(targets.json ? Format::Json : Format::Text, style), report,
                   [&platform](std::string_view chunk) { write_or_end(platform, chunk); });
  return status;
}

void write_or_end(platform::Platform& platform, std::string_view bytes) {
  const platform::WriteResult result = platform.write_stream(platform::StandardStream::Output, bytes);
  if (result.outcome == platform::WriteResult::Outcome::Written) return;
  // Must not return, or the error line below would be written as well.
  if (result.outcome == platform::WriteResult::Outcome::BrokenPipe) platform.end_by_broken_pipe();
  platform.write_error_output("ferrowick: write error: " + result.reason + "\n");
  platform.exit_process(write_error_status);
}

}  // namespace ferrowick::cli
