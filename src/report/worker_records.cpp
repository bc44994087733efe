/*
 * Carries runs from a worker to its parent as JSON text. The writing side fills a
 * MeasurementReport; the reading side parses the text through read_result and turns each RunRecord
 * into a WorkerRun.
 */
#include "report/worker_records.h"

#include "report/measurement_report.h"
#include "report/result_file.h"

namespace ferrowick::cli {

WorkerRun worker_run_of(const RunRecord& record) {
  return WorkerRun{record.warmup, record.classic, record.started, record.nanoseconds, record.workload, 1,
                   record.stopped};
}

std::string worker_report_json(std::span<const RunRecord> records, int runs_requested, bool interrupted) {
  return json_report(MeasurementReport{records, {}, {}, runs_requested, interrupted, 1, std::nullopt});
}

std::optional<std::vector<WorkerRun>> read_worker_report(std::string_view text, std::string& problem) {
  // Output with nothing after the ready signal's line end gets its own message here, before
  // read_result would treat it as malformed JSON.
  if (text.find_first_not_of(" \n") == std::string_view::npos) {
    problem = "no records";
    return std::nullopt;
  }
  try {
    const SavedResult result = read_result("its report", text);
    std::vector<WorkerRun> runs;
    for (const RunRecord& record : result.records) runs.push_back(worker_run_of(record));
    return runs;
  } catch (const ResultFault& fault) {
    problem = fault.message;
    return std::nullopt;
  }
}

}  // namespace ferrowick::cli
