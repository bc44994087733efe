#include "report/worker_records.h"

#include <nlohmann/json.hpp>

namespace ferrowick::cli {

WorkerRun worker_run_of(const RunRecord& record) {
  return WorkerRun{record.warmup, record.classic, record.started, record.nanoseconds, record.workload};
}

std::string worker_records_json(std::span<const RunRecord> records) {
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  for (const RunRecord& record : records) {
    const WorkerRun run = worker_run_of(record);
    runs.push_back({{"warmup", run.warmup},
                    {"classic_bits", run.classic.bits()},
                    {"started", run.started},
                    {"nanoseconds", run.nanoseconds},
                    {"workload", run.workload}});
  }
  return nlohmann::ordered_json{{"worker_runs", runs}}.dump() + "\n";
}

std::optional<std::vector<WorkerRun>> parse_worker_records(std::string_view text, std::string& problem) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    problem = text.find_first_not_of(" \n") == std::string_view::npos ? "no records" : "records not readable";
    return std::nullopt;
  }
  const auto runs = document.find("worker_runs");
  if (!document.is_object() || runs == document.end() || !runs->is_array()) {
    problem = "no records";
    return std::nullopt;
  }
  std::vector<WorkerRun> parsed;
  for (const nlohmann::json& run : *runs) {
    try {
      parsed.push_back(WorkerRun{
          run.at("warmup").get<bool>(), Single::from_bits(run.at("classic_bits").get<std::uint32_t>()),
          run.at("started").get<std::int64_t>(), run.at("nanoseconds").get<std::int64_t>(),
          run.at("workload").get<std::string>()});
    } catch (const nlohmann::json::exception&) {
      problem = "a record without its fields";
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace ferrowick::cli
