#include "report/jobs_report.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "console/text_console.h"
#include "report/terminal_text.h"
#include "stats/scaling.h"
#include "stats/statistics.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using Json = nlohmann::ordered_json;

std::vector<RunSpan> timed_spans(const WorkerResult& worker) {
  std::vector<RunSpan> spans;
  for (const WorkerRun& run : worker.runs) {
    if (!run.warmup) spans.push_back({run.started, run.started + run.nanoseconds});
  }
  return spans;
}

std::vector<std::int64_t> timed_nanoseconds(const WorkerResult& worker) {
  std::vector<std::int64_t> times;
  for (const WorkerRun& run : worker.runs) {
    if (!run.warmup) times.push_back(run.nanoseconds);
  }
  return times;
}

struct Figures {
  Summary reference;
  std::vector<Summary> workers;
  std::optional<Throughput> single;
  std::optional<Throughput> together;
  Scaling scale;
};

Figures figures_of(const JobsReport& report) {
  Figures figures;
  figures.reference = summarise(timed_nanoseconds(report.reference));
  std::vector<std::vector<RunSpan>> spans;
  for (const WorkerResult& worker : report.workers) {
    figures.workers.push_back(summarise(timed_nanoseconds(worker)));
    spans.push_back(timed_spans(worker));
  }
  const std::vector<std::vector<RunSpan>> alone = {timed_spans(report.reference)};
  figures.single = overlap_throughput(alone);
  figures.together = overlap_throughput(spans);
  if (figures.single && figures.together) {
    figures.scale = scaling(figures.single->runs_per_second, figures.together->runs_per_second,
                            static_cast<int>(report.workers.size()));
  }
  return figures;
}

Json worker_run_json(const WorkerRun& run, int number, const WorkerResult& worker) {
  // Each worker is a process of its own: compare resamples them as such.
  // The reference (worker 0) is the one process of its series.
  return run_json(number, {std::max(worker.worker, 1), worker.worker, worker.cpu}, run.classic, run.started,
                  run.nanoseconds, run.workload);
}

Json throughput_json(const std::optional<Throughput>& throughput) {
  if (!throughput) return nullptr;
  return {
      {"interval_seconds", static_cast<double>(throughput->interval_end - throughput->interval_start) / 1e9},
      {"runs_in_interval", throughput->runs},
      {"runs_per_second", throughput->runs_per_second}};
}

}  // namespace

std::optional<Scaling> scaling_of(const WorkerResult& reference, const std::vector<WorkerResult>& workers) {
  JobsReport report;
  report.reference = reference;
  report.workers = workers;
  const Figures figures = figures_of(report);
  if (!figures.single || !figures.together) return std::nullopt;
  return figures.scale;
}

std::string cpu_list_text(const std::vector<int>& cpus) {
  std::string text;
  for (std::size_t i = 0; i < cpus.size();) {
    std::size_t j = i;
    while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(cpus[i]);
    if (j > i) text += '-' + std::to_string(cpus[j]);
    i = j + 1;
  }
  return text;
}

std::optional<std::string> other_work_message(const JobsReport& report) {
  if (report.reference.runs.empty()) return "the single-core reference handed back no runs";
  const std::string& reference = report.reference.runs.front().workload;
  std::vector<WorkerDigests> all;
  all.push_back({0, report.reference.cpu, {}});
  for (const WorkerRun& run : report.reference.runs) all.back().digests.push_back(run.workload);
  for (const WorkerResult& worker : report.workers) {
    all.push_back({worker.worker, worker.cpu, {}});
    for (const WorkerRun& run : worker.runs) all.back().digests.push_back(run.workload);
  }
  const auto other = first_worker_with_other_work(all, reference);
  if (!other) return std::nullopt;
  const auto digest = std::find_if(other->digests.begin(), other->digests.end(),
                                   [&](const std::string& d) { return d != reference; });
  const std::string who =
      other->worker == 0
          ? "the single-core reference on CPU " + std::to_string(other->cpu)
          : "worker " + std::to_string(other->worker) + " on CPU " + std::to_string(other->cpu);
  return who + " did other work than the reference's first run (workload " + *digest + " instead of " +
         reference + ")";
}

namespace {

// The CPUs the workers used, of those allowed, and the cores they span.
std::string cpus_text(const JobsReport& report) {
  const std::size_t n = report.workers.size();
  std::vector<int> used(report.placement.order.begin(),
                        report.placement.order.begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(used.begin(), used.end());
  std::string cpus = cpu_list_text(used) + " of the " +
                     plural(report.placement.allowed.size(), "CPU", "CPUs") + " allowed (" +
                     cpu_list_text(report.placement.allowed) + ")";
  if (report.placement.topology_known) {
    cpus +=
        ", " + plural(static_cast<std::size_t>(report.placement.cores), "physical core", "physical cores");
    if (static_cast<int>(n) > report.placement.cores) cpus += ", SMT siblings in use";
  }
  return cpus;
}

// The heading and a line per worker, the reference first.
std::string workers_text(const JobsReport& report, const Figures& figures) {
  const std::size_t n = report.workers.size();
  std::string out = "ferrowick " + std::string(program_version) + ": " + plural(n, "worker", "workers") +
                    " at once, " + plural(static_cast<std::size_t>(report.runs_requested), "run", "runs") +
                    " each";
  if (report.warmup_runs > 0)
    out += " after " + plural(static_cast<std::size_t>(report.warmup_runs), "warm-up run", "warm-up runs");
  out += ", and the same alone first\n";
  if (report.interrupted) out += "Interrupted: the runs each worker finished before it was asked to stop.\n";
  out += "\n";
  out += "  Worker  CPU  Median        Minimum       Maximum\n";
  const auto line = [&out](const std::string& name, int cpu, const Summary& summary) {
    std::string row = name;
    row.insert(0, 8 - std::min<std::size_t>(8, name.size()), ' ');
    std::string cpu_text = std::to_string(cpu);
    cpu_text.insert(0, 5 - std::min<std::size_t>(5, cpu_text.size()), ' ');
    const auto column = [](const std::string& seconds) {
      std::string cell = seconds + " s";
      cell.append(14 - std::min<std::size_t>(14, cell.size()), ' ');
      return cell;
    };
    row += cpu_text + "  " + column(four_digits(summary.median)) + column(four_digits(summary.minimum)) +
           four_digits(summary.maximum) + " s\n";
    out += row;
  };
  line("alone", report.reference.cpu, figures.reference);
  for (std::size_t i = 0; i < n; ++i)
    line(std::to_string(report.workers[i].worker), report.workers[i].cpu, figures.workers[i]);

  return out;
}

// The throughput, the scaling and the CPUs, as rows.
std::string figures_text(const JobsReport& report, const Figures& figures) {
  const std::size_t n = report.workers.size();
  std::string out;
  const auto row = [&out](std::string_view label, const std::string& value) {
    out += label;
    out.append(20 - label.size(), ' ');
    out += value + "\n";
  };
  out += "\n";
  if (figures.single) row("Single core:", fixed_decimals(figures.single->runs_per_second, 2) + " runs/s");
  if (figures.together) {
    row("All workers:", fixed_decimals(figures.together->runs_per_second, 2) + " runs/s (" +
                            fixed_decimals(figures.together->runs, 2) + " runs in the " +
                            four_digits(static_cast<double>(figures.together->interval_end -
                                                            figures.together->interval_start) /
                                        1e9) +
                            " s all ran together)");
  } else {
    row("All workers:", "unknown: the workers never all ran at the same time");
  }
  if (figures.single && figures.together) {
    row("Scaling:", fixed_decimals(figures.scale.factor, 2) + " times the single core");
    row("Efficiency:", fixed_decimals(figures.scale.efficiency * 100, 1) + "% (scaling over " +
                           plural(n, "worker", "workers") + ")");
  }
  row("CPUs:", cpus_text(report));
  long resident = report.reference.max_resident_kib;
  for (const WorkerResult& worker : report.workers) resident = std::max(resident, worker.max_resident_kib);
  if (resident > 0) row("Memory:", "at most " + std::to_string(resident) + " KiB resident in any worker");
  row("Workload:",
      "identical in every run of every worker (" +
          (report.reference.runs.empty() ? std::string() : report.reference.runs.front().workload) + ")");
  return out;
}

}  // namespace

std::string jobs_text_report(const JobsReport& report) {
  const Figures figures = figures_of(report);
  // The build and the machine, and the pre-flight check, as in every report.
  return workers_text(report, figures) + figures_text(report, figures) + "\n" +
         metadata_text(report.label, report.build, report.machine, 20);
}

std::string jobs_csv_report(const JobsReport& report) {
  // The reference first, as worker 0, then each worker's timed runs.
  std::string out = "worker,cpu,run,classic,nanoseconds,workload\n";
  const auto rows = [&out](const WorkerResult& worker) {
    int number = 0;
    for (const WorkerRun& run : worker.runs) {
      if (run.warmup) continue;
      out += std::to_string(worker.worker) + "," + std::to_string(worker.cpu) + "," +
             std::to_string(++number) + "," + classic_score(run.classic) + "," +
             std::to_string(run.nanoseconds) + "," + run.workload + "\n";
    }
  };
  rows(report.reference);
  for (const WorkerResult& worker : report.workers) rows(worker);
  return out;
}

std::string jobs_markdown_report(const JobsReport& report) {
  const Figures figures = figures_of(report);
  std::string out =
      "| Worker | CPU | Runs | Median [s] | Min [s] | Max [s] |\n|---:|---:|---:|---:|---:|---:|\n";
  const auto row = [&out](const std::string& name, int cpu, const Summary& summary) {
    out += "| " + name + " | " + std::to_string(cpu) + " | " + std::to_string(summary.runs) + " | " +
           four_digits(summary.median) + " | " + four_digits(summary.minimum) + " | " +
           four_digits(summary.maximum) + " |\n";
  };
  row("alone", report.reference.cpu, figures.reference);
  for (std::size_t i = 0; i < report.workers.size(); ++i)
    row(std::to_string(report.workers[i].worker), report.workers[i].cpu, figures.workers[i]);
  if (figures.single && figures.together)
    out += "\nScaling: " + fixed_decimals(figures.scale.factor, 2) + " times one worker's throughput, " +
           fixed_decimals(figures.scale.efficiency * 100, 1) + " % efficiency.\n";
  return out;
}

namespace {

// Every worker's timed runs and warm-ups, and their summary.
void add_worker_runs(Json& out, const JobsReport& report) {
  Json runs = Json::array();
  Json warmups = Json::array();
  std::vector<std::int64_t> all_times;
  for (const WorkerResult& worker : report.workers) {
    int run = 0;
    int warmup = 0;
    for (const WorkerRun& record : worker.runs) {
      if (record.warmup) {
        warmups.push_back(worker_run_json(record, ++warmup, worker));
      } else {
        runs.push_back(worker_run_json(record, ++run, worker));
        all_times.push_back(record.nanoseconds);
      }
    }
  }
  out["runs"] = runs;
  out["warmups"] = warmups;
  out["summary"] = all_times.empty() ? Json(nullptr) : summary_json(summarise(all_times));
}

Json single_core_json(const JobsReport& report, const Figures& figures) {
  Json reference_runs = Json::array();
  int number = 0;
  for (const WorkerRun& record : report.reference.runs) {
    if (!record.warmup) reference_runs.push_back(worker_run_json(record, ++number, report.reference));
  }
  return {{"cpu", report.reference.cpu},
          {"max_resident_kib",
           report.reference.max_resident_kib > 0 ? Json(report.reference.max_resident_kib) : Json(nullptr)},
          {"summary", summary_json(figures.reference)},
          {"throughput", throughput_json(figures.single)},
          {"runs", reference_runs}};
}

Json workers_json(const JobsReport& report, const Figures& figures) {
  Json workers = Json::array();
  for (std::size_t i = 0; i < report.workers.size(); ++i) {
    const long resident = report.workers[i].max_resident_kib;
    workers.push_back({{"worker", report.workers[i].worker},
                       {"cpu", report.workers[i].cpu},
                       {"max_resident_kib", resident > 0 ? Json(resident) : Json(nullptr)},
                       {"summary", summary_json(figures.workers[i])}});
  }
  return workers;
}

Json topology_json(const JobsReport& report) {
  return {{"allowed_cpus", report.placement.allowed},
          {"cpu_order", report.placement.order},
          {"from_tree", report.placement.topology_known},
          {"allowed_physical_cores",
           report.placement.topology_known ? Json(report.placement.cores) : Json(nullptr)},
          {"smt_siblings_used", report.placement.topology_known
                                    ? Json(static_cast<int>(report.workers.size()) > report.placement.cores)
                                    : Json(nullptr)}};
}

}  // namespace

std::string jobs_json_report(const JobsReport& report) {
  const Figures figures = figures_of(report);
  Json out = report_head_json(report.label, report.build, report.machine);
  out["warmup_runs"] = report.warmup_runs;
  out["runs_requested"] = report.runs_requested;
  out["interrupted"] = report.interrupted;
  out["processes"] = report.workers.size();
  out["jobs"] = report.workers.size();
  add_worker_runs(out, report);
  const std::optional<std::string> other = other_work_message(report);
  out["workload"] =
      report.reference.runs.empty() ? Json(nullptr) : Json(report.reference.runs.front().workload);
  out["workload_identical"] = !other.has_value();

  out["single_core"] = single_core_json(report, figures);
  out["workers"] = workers_json(report, figures);
  out["throughput"] = throughput_json(figures.together);
  const bool scaled = figures.single && figures.together;
  out["scaling"] = scaled ? Json(figures.scale.factor) : Json(nullptr);
  out["efficiency"] = scaled ? Json(figures.scale.efficiency) : Json(nullptr);
  out["topology"] = topology_json(report);
  return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace ferrowick::cli
