/*
 * Works out the figures of a jobs run, in which a reference runs alone and several workers run at
 * once over one or more rounds, and writes them as text, CSV, Markdown or JSON. figures_of is the
 * centre: it summarises the runs that count, scores their outliers and derives the scaling from
 * the throughput of the rounds; the CSV alone is written from the runs directly. The outlier
 * scores are a flat list without run numbers, so code that reads them must walk the workers in the
 * same order and skip the same runs as figures_of did.
 */
#include "report/jobs_report.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "console/text_console.h"
#include "report/terminal_text.h"
#include "stats/scaling.h"
#include "stats/statistics.h"
#include "version.h"

namespace ferrowick::cli {
namespace {

using Json = nlohmann::ordered_json;

// The worker's timed runs in `round`, or in every round for 0.
std::vector<RunSpan> timed_spans(const WorkerResult& worker, int round = 0) {
  // Runs the worker was stopped during are kept here; round_figures deals with them by the round.
  std::vector<RunSpan> spans;
  for (const WorkerRun& run : worker.runs) {
    if (!run.warmup && (round == 0 || run.round == round))
      spans.push_back({run.started, run.started + run.nanoseconds});
  }
  return spans;
}

// A timed run the worker was stopped during is left out of its figures,
// unless it was stopped during every one: then none is.
bool every_timed_run_stopped(const WorkerResult& worker) {
  // True for a worker without timed runs as well, which has no effect, as in_figures admits no
  // warm-up.
  return std::all_of(worker.runs.begin(), worker.runs.end(),
                     [](const WorkerRun& run) { return run.warmup || run.stopped; });
}

// The one rule for which runs count. Of three timed runs with the second stopped, two count; if
// all three were stopped, all three count. The caller works out all_stopped once for the worker.
bool in_figures(const WorkerRun& run, bool all_stopped) {
  return !run.warmup && (!run.stopped || all_stopped);
}

// Keeps the order of the runs, which is what lets an outlier score be matched to its run later.
std::vector<std::int64_t> timed_nanoseconds(const WorkerResult& worker) {
  const bool all_stopped = every_timed_run_stopped(worker);
  std::vector<std::int64_t> times;
  for (const WorkerRun& run : worker.runs) {
    if (in_figures(run, all_stopped)) times.push_back(run.nanoseconds);
  }
  return times;
}

// Zero when every timed run was stopped, since they all count then.
std::size_t runs_left_out(const WorkerResult& worker) {
  const bool all_stopped = every_timed_run_stopped(worker);
  return static_cast<std::size_t>(
      std::count_if(worker.runs.begin(), worker.runs.end(),
                    [&](const WorkerRun& run) { return !run.warmup && !in_figures(run, all_stopped); }));
}

std::size_t stopped_runs(const JobsReport& report) {
  std::size_t left_out = runs_left_out(report.reference);
  for (const WorkerResult& worker : report.workers) left_out += runs_left_out(worker);
  return left_out;
}

// Warm-ups are passed over, as they do not enter the throughput of a round.
bool stopped_in_round(const WorkerResult& worker, int round) {
  return std::any_of(worker.runs.begin(), worker.runs.end(), [round](const WorkerRun& run) {
    return run.round == round && !run.warmup && run.stopped;
  });
}

// The runs counted over the intervals in which all ran together, one per
// round, and their length added up.
struct Throughputs {
  // Adding up runs and seconds apart weighs each round by its length: 2 runs in 1 s and 4 runs in
  // 3 s give 6 / 4 = 1.5 runs/s, not the mean of the two rates.
  double seconds = 0;
  double runs = 0;
  // Needs at least one interval of some length added before; figures_of creates the object only
  // when it has a round to add.
  [[nodiscard]] double runs_per_second() const { return runs / seconds; }
  void add(const Throughput& throughput) {
    seconds += static_cast<double>(throughput.interval_end - throughput.interval_start) / 1e9;
    runs += throughput.runs;
  }
};

// Both throughputs come from the same round, so a slow drift of the machine touches them alike and
// largely cancels in their ratio.
struct RoundFigures {
  int round = 0;
  Throughput single;
  Throughput together;
};

struct Figures {
  Summary reference;
  // In the order of the report's workers, so one index serves both lists.
  std::vector<Summary> workers;
  std::vector<RoundFigures> rounds;  // those with a throughput of both
  // This, together and interval are set in one go or not at all; scale has a meaning only when
  // interval is set.
  std::optional<Throughputs> single;
  std::optional<Throughputs> together;
  std::optional<stats::ScalingInterval> interval;
  Scaling scale;
  // The timed runs' outlier marks: the reference's in its order, and the
  // workers' together, worker after worker, as one series.
  std::vector<stats::RunScore> reference_scores;
  std::vector<stats::RunScore> worker_scores;
};

// Read from the runs and not from the report's count of rounds, which scaling_of does not fill in.
// Without runs it is 0, and the loop over rounds does not start.
int last_round(const JobsReport& report) {
  int last = 0;
  for (const WorkerRun& run : report.reference.runs) last = std::max(last, run.round);
  for (const WorkerResult& worker : report.workers)
    for (const WorkerRun& run : worker.runs) last = std::max(last, run.round);
  return last;
}

// A round during which the reference or a worker was stopped counts the
// time stopped in its throughput: it is left out, unless every round was.
std::vector<RoundFigures> round_figures(const JobsReport& report) {
  std::vector<RoundFigures> rounds;
  std::vector<RoundFigures> stopped;
  for (int round = 1; round <= last_round(report); ++round) {
    // A list with a single worker, so that the same overlap calculation serves the reference and
    // the workers.
    const std::vector<std::vector<RunSpan>> alone = {timed_spans(report.reference, round)};
    std::vector<std::vector<RunSpan>> together;
    for (const WorkerResult& worker : report.workers) together.push_back(timed_spans(worker, round));
    const auto single = overlap_throughput(alone);
    const auto all = overlap_throughput(together);
    // A ratio needs both sides, so a round with one of them is dropped altogether.
    if (!single || !all) continue;
    const bool was_stopped =
        stopped_in_round(report.reference, round) ||
        std::any_of(report.workers.begin(), report.workers.end(),
                    [round](const WorkerResult& worker) { return stopped_in_round(worker, round); });
    (was_stopped ? stopped : rounds).push_back({round, *single, *all});
  }
  // With rounds 1 to 3 and a stop in round 2, rounds 1 and 3 are returned. If each usable round
  // had a stop, they are returned after all, as figures with a pause in them are better than none.
  return rounds.empty() ? stopped : rounds;
}

// Summaries and scores are filled in every case, the throughputs and the scaling only when a round
// gives both.
Figures figures_of(const JobsReport& report) {
  Figures figures;
  figures.reference = summarise(timed_nanoseconds(report.reference));
  figures.reference_scores = stats::score_runs(timed_nanoseconds(report.reference));
  std::vector<std::int64_t> all_times;
  for (const WorkerResult& worker : report.workers) {
    const std::vector<std::int64_t> times = timed_nanoseconds(worker);
    figures.workers.push_back(summarise(times));
    // Joined worker after worker into one series: an outlier is judged against the runs of all
    // workers, and the scores follow this order.
    all_times.insert(all_times.end(), times.begin(), times.end());
  }
  figures.worker_scores = stats::score_runs(all_times);
  figures.rounds = round_figures(report);
  // The throughputs and the interval stay empty, which the reports show as unknown, leave out or
  // write as null.
  if (figures.rounds.empty()) return figures;
  figures.single.emplace();
  figures.together.emplace();
  std::vector<stats::ScalingRound> rounds;
  for (const RoundFigures& round : figures.rounds) {
    figures.single->add(round.single);
    figures.together->add(round.together);
    // The interval is worked out from the rates of the rounds, which carry no lengths. The scaling
    // therefore need not equal the quotient of the two pooled throughputs.
    rounds.push_back({round.single.runs_per_second, round.together.runs_per_second});
  }
  figures.interval = stats::scaling_interval(rounds, static_cast<int>(report.workers.size()));
  figures.scale = {figures.interval->factor, figures.interval->efficiency};
  return figures;
}

// Every worker of every round is a process of its own, and compare groups
// the runs by process: worker w of round r is process (r - 1) N + w; the
// reference of round r, the one process of its series there, is process r.
Json worker_run_json(const WorkerRun& run, int number, const WorkerResult& worker, const JobsReport& report,
                     stats::OutlierSide outlier) {
  const int workers = static_cast<int>(report.workers.size());
  // With 4 workers, worker 2 of round 3 is process 2 * 4 + 2 = 10. Worker number 0 marks the
  // reference.
  const int process = worker.worker == 0 ? run.round : (run.round - 1) * workers + worker.worker;
  Json json = run_json(number, {process, worker.worker, worker.cpu, run.round}, run.classic,
                       {run.started, run.nanoseconds, report.series_start}, run.workload, outlier);
  // Written only when true, so a run without this key was not stopped.
  if (run.stopped) json["stopped"] = true;
  return json;
}

// The worker's timed runs as JSON, each with its outlier mark from `scores`
// (taken from `next` on), which score the runs in its figures only.
void add_timed_runs(Json& runs, const WorkerResult& worker, const JobsReport& report,
                    std::span<const stats::RunScore> scores, std::size_t& next) {
  const bool all_stopped = every_timed_run_stopped(worker);
  // Counts every timed run, stopped ones too, so the numbers agree with those in the CSV and in
  // the text report's outliers.
  int number = 0;
  for (const WorkerRun& run : worker.runs) {
    if (run.warmup) continue;
    const bool counted = in_figures(run, all_stopped);
    runs.push_back(worker_run_json(run, ++number, worker, report,
                                   counted ? scores[next].outlier : stats::OutlierSide::none));
    if (counted) ++next;
  }
}

Json throughput_json(const std::optional<Throughputs>& throughput) {
  // Null says that no throughput could be measured, which a zero would not.
  if (!throughput) return nullptr;
  return {{"interval_seconds", throughput->seconds},
          {"runs_in_interval", throughput->runs},
          {"runs_per_second", throughput->runs_per_second()}};
}

}  // namespace

std::optional<Scaling> scaling_of(const WorkerResult& reference, const std::vector<WorkerResult>& workers) {
  // A report with just the runs is enough for figures_of, which reads nothing else of it.
  JobsReport report;
  report.reference = reference;
  report.workers = workers;
  const Figures figures = figures_of(report);
  if (!figures.interval) return std::nullopt;
  return figures.scale;
}

// Works out all the figures anew on each call, so a caller that needs it more than once should
// keep the result.
std::optional<stats::ScalingInterval> scaling_interval_of(const JobsReport& report) {
  return figures_of(report).interval;
}

std::string cpu_list_text(const std::vector<int>& cpus) {
  std::string text;
  // Each pass takes the longest stretch of neighbouring numbers: 0, 1, 2, 3, 8 gives "0-3,8". The
  // list must be in ascending order for stretches to be found.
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
  // Without a run of the reference there is no workload to compare with, which is a message too
  // and not silence.
  if (report.reference.runs.empty()) return "the single-core reference handed back no runs";
  const std::string& reference = report.reference.runs.front().workload;
  std::vector<WorkerDigests> all;
  // The reference goes in as worker 0, so a change among its own runs is found by the same search.
  // Warm-ups are included on both sides.
  all.push_back({0, report.reference.cpu, {}});
  for (const WorkerRun& run : report.reference.runs) all.back().digests.push_back(run.workload);
  for (const WorkerResult& worker : report.workers) {
    all.push_back({worker.worker, worker.cpu, {}});
    for (const WorkerRun& run : worker.runs) all.back().digests.push_back(run.workload);
  }
  const auto other = first_worker_with_other_work(all, reference);
  if (!other) return std::nullopt;
  // Finds the workload to name in the message. It relies on the worker returned above having at
  // least one that differs.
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
  // The workers take the first CPUs of the placement order, which must hold at least as many
  // entries as there are workers.
  std::vector<int> used(report.placement.order.begin(),
                        report.placement.order.begin() + static_cast<std::ptrdiff_t>(n));
  // The placement order need not ascend: 0, 2, 1, 3 would print as "0,2,1,3", but sorted it prints
  // as "0-3".
  std::sort(used.begin(), used.end());
  std::string cpus = cpu_list_text(used) + " of the " +
                     plural(report.placement.allowed.size(), "CPU", "CPUs") + " allowed (" +
                     cpu_list_text(report.placement.allowed) + ")";
  if (report.placement.topology_known) {
    cpus +=
        ", " + plural(static_cast<std::size_t>(report.placement.cores), "physical core", "physical cores");
    // With more workers than physical cores, at least two share a core. This can be said only when
    // the topology is known.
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
  // With several rounds the reference takes turns with the workers; with one round it ran before
  // them.
  out = wrapped(
      out + (report.rounds > 1 ? ", and one alone in turn, " + std::to_string(report.rounds) + " rounds"
                               : ", and the same alone first"),
      2);
  if (report.interrupted) out += "Interrupted: the runs each worker finished before it was asked to stop.\n";
  out += "\n";
  out += "  Worker  CPU  Median        Minimum       Maximum\n";
  // Widths of 8, 5 and 14 match the heading above and have to change with it.
  const auto line = [&out](const std::string& name, int cpu, const Summary& summary) {
    std::string row = name;
    // The name is set to the right: "alone" gets 3 blanks in front. The min keeps the unsigned
    // subtraction from wrapping round when a name is longer than the column.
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

// "10 of 2 runs each; scaling in them 1.85 to 2.03"
std::string rounds_text(const JobsReport& report, const Figures& figures) {
  // Starts with the number of rounds planned, even if some gave no figures.
  std::string text = std::to_string(report.rounds);
  int fewest = std::numeric_limits<int>::max();
  int most = 0;
  for (const WorkerResult& worker : report.workers) {
    for (int round = 1; round <= report.rounds; ++round) {
      // Rounds can differ in length when the runs do not divide evenly or the series was
      // interrupted, so the smallest and largest counts are kept: 1 and 2 print as "1 or 2 runs
      // per worker".
      const auto runs = static_cast<int>(timed_spans(worker, round).size());
      fewest = std::min(fewest, runs);
      most = std::max(most, runs);
    }
  }
  if (most > 0)
    text += " of " +
            (fewest == most ? std::to_string(most) : std::to_string(fewest) + " or " + std::to_string(most)) +
            (most == 1 ? " run" : " runs") + " per worker";
  // A range over one round would repeat the scaling itself.
  if (figures.rounds.size() > 1) {
    double low = std::numeric_limits<double>::max();
    double high = 0;
    for (const RoundFigures& round : figures.rounds) {
      const double ratio = round.together.runs_per_second / round.single.runs_per_second;
      // The starting values give way to the first ratio, whatever it is.
      low = std::min(low, ratio);
      high = std::max(high, ratio);
    }
    text += "; the scaling of one round " + fixed_decimals(low, 2) + " to " + fixed_decimals(high, 2);
  }
  if (static_cast<int>(figures.rounds.size()) < report.rounds)
    text += "; " + std::to_string(report.rounds - static_cast<int>(figures.rounds.size())) +
            " without a throughput of both left out";
  return text;
}

// What the interval says of perfect scaling; a figure above 100% never goes
// without a word.
std::string perfect_scaling_text(const stats::ScalingInterval& interval) {
  // No verdict means no interval. An efficiency up to 100% then needs no remark, and the empty
  // text tells the callers to leave the line out.
  if (!interval.perfect) {
    return interval.efficiency > 1
               ? "Above 100%: with one round there is no interval to tell it from noise; --runs 4 or more "
                 "give several rounds."
               : std::string();
  }
  switch (*interval.perfect) {
    case stats::PerfectScaling::indistinguishable:
      return "Perfect scaling lies inside the interval: these rounds cannot tell it from this figure.";
    case stats::PerfectScaling::above:
      return "Above perfect scaling, beyond the interval: one worker alone ran slower than each of them "
             "together (the reference disturbed, or a frequency or cache effect).";
    // The efficiency below 100% and its interval already say this.
    case stats::PerfectScaling::below: break;
  }
  return {};
}

// Names the outliers of one worker and moves next past its scores, so the caller can go on with
// the following worker.
std::string named_outliers(const WorkerResult& worker, std::span<const stats::RunScore> scores,
                           std::size_t& next) {
  std::string names;
  int number = 0;
  const bool all_stopped = every_timed_run_stopped(worker);
  for (const WorkerRun& run : worker.runs) {
    if (run.warmup) continue;
    // Counted before the stopped runs are skipped, while next moves after it: if run 2 was
    // stopped, run 3 is still called run 3 but takes the worker's second score.
    ++number;
    if (!in_figures(run, all_stopped)) continue;
    const stats::OutlierSide side = scores[next++].outlier;
    if (side == stats::OutlierSide::none) continue;
    names += (names.empty() ? "" : ", ") +
             (worker.worker == 0 ? std::string("alone") : "worker " + std::to_string(worker.worker)) +
             " run " + std::to_string(number) + (side == stats::OutlierSide::slow ? " slow" : " fast");
  }
  return names;
}

// The outliers, the reference's among its own runs and the workers' among
// all of theirs, and the rule: named one by one when they are few, else
// counted (the JSON report marks each).
std::string jobs_outliers_text(const JobsReport& report, const Figures& figures) {
  constexpr int most_named = 4;
  const OutlierCounts alone = outlier_counts(figures.reference_scores);
  const OutlierCounts together = outlier_counts(figures.worker_scores);
  const int total = alone.slow + alone.fast + together.slow + together.fast;
  if (total == 0) return "none " + outlier_rule_text();
  // From five outliers on a list would crowd the row, so counts for the two series take its place.
  if (total > most_named)
    return "alone " + outlier_count_text(figures.reference_scores) + ", workers " +
           outlier_count_text(figures.worker_scores) + " " + outlier_rule_text();
  std::size_t next = 0;
  std::string names = named_outliers(report.reference, figures.reference_scores, next);
  // The workers' scores are a list of their own and start at 0 again. Between workers the index is
  // not reset, as they share that list.
  next = 0;
  for (const WorkerResult& worker : report.workers) {
    const std::string more = named_outliers(worker, figures.worker_scores, next);
    if (!more.empty()) names += (names.empty() ? "" : ", ") + more;
  }
  return names + " " + outlier_rule_text();
}

// The throughput, the scaling and the CPUs, as rows.
std::string figures_text(const JobsReport& report, const Figures& figures) {
  const std::size_t n = report.workers.size();
  std::string out;
  const auto row = [&out](std::string_view label, const std::string& value) {
    std::string entry(label);
    // A label must not be longer than 20 characters, or the unsigned subtraction wraps round.
    // Following lines are indented by the same 20.
    entry.append(20 - label.size(), ' ');
    out += wrapped(entry + value, 20);
  };
  out += "\n";
  if (figures.single) row("Single core:", fixed_decimals(figures.single->runs_per_second(), 2) + " runs/s");
  if (figures.together) {
    // The runs are shown with decimals because a run may lie only partly inside the interval in
    // which all ran together.
    row("All workers:", fixed_decimals(figures.together->runs_per_second(), 2) + " runs/s (" +
                            fixed_decimals(figures.together->runs, 2) + " runs in the " +
                            four_digits(figures.together->seconds) + " s all ran together)");
  } else {
    row("All workers:", "unknown: the workers never all ran at the same time");
  }
  if (figures.interval) {
    const stats::ScalingInterval& interval = *figures.interval;
    row("Rounds:", rounds_text(report, figures));
    std::string scaling = fixed_decimals(interval.factor, 2) + " times the single core";
    // The two bounds come as a pair, so testing the lower one stands for both; the same holds for
    // the efficiency below.
    if (interval.factor_low)
      scaling += " (95% interval " + fixed_decimals(*interval.factor_low, 2) + " to " +
                 fixed_decimals(*interval.factor_high, 2) + ")";
    row("Scaling:", scaling);
    std::string efficiency = fixed_decimals(interval.efficiency * 100, 1) + "% (scaling over " +
                             plural(n, "worker", "workers") + ")";
    if (interval.efficiency_low)
      efficiency += ", 95% interval " + fixed_decimals(*interval.efficiency_low * 100, 1) + " to " +
                    fixed_decimals(*interval.efficiency_high * 100, 1) + "%";
    row("Efficiency:", efficiency);
    if (const std::string verdict = perfect_scaling_text(interval); !verdict.empty())
      out += wrapped(verdict, 0);
  }
  row("CPUs:", cpus_text(report));
  // The largest value of any worker, the reference included, and not a sum. Zero means it is not
  // known, and the row is left out.
  long resident = report.reference.max_resident_kib;
  for (const WorkerResult& worker : report.workers) resident = std::max(resident, worker.max_resident_kib);
  if (resident > 0) row("Memory:", "at most " + std::to_string(resident) + " KiB resident in any worker");
  if (const std::size_t left_out = stopped_runs(report); left_out > 0)
    row("Stopped:", plural(left_out, "run", "runs") + " left out of the figures (stopped by Ctrl-Z)");
  row("Outliers:", jobs_outliers_text(report, figures));
  row("Workload:",
      "identical in every run of every worker (" +
          (report.reference.runs.empty() ? std::string() : report.reference.runs.front().workload) + ")");
  return out;
}

}  // namespace

std::string jobs_text_report(const JobsReport& report) {
  // Worked out once and shared by both parts, so the table and the rows below it rest on the same
  // figures.
  const Figures figures = figures_of(report);
  // The build and the machine, and the pre-flight check, as in every report.
  return workers_text(report, figures) + figures_text(report, figures) + "\n" +
         metadata_text(report.label, report.build, report.machine, 20);
}

std::string jobs_csv_report(const JobsReport& report) {
  // The reference first, as worker 0, then each worker's timed runs.
  std::string out = "worker,cpu,run,classic,nanoseconds,workload\n";
  // Lists the times as measured: a run that was stopped has its row like any other, and the number
  // restarts at 1 for each worker.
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
  // The number of runs is the summary's, so runs left out of the figures are not counted in it.
  const auto row = [&out](const std::string& name, int cpu, const Summary& summary) {
    out += "| " + name + " | " + std::to_string(cpu) + " | " + std::to_string(summary.runs) + " | " +
           four_digits(summary.median) + " | " + four_digits(summary.minimum) + " | " +
           four_digits(summary.maximum) + " |\n";
  };
  row("alone", report.reference.cpu, figures.reference);
  for (std::size_t i = 0; i < report.workers.size(); ++i)
    row(std::to_string(report.workers[i].worker), report.workers[i].cpu, figures.workers[i]);
  // Without a scaling the table stands alone.
  if (figures.interval) {
    const stats::ScalingInterval& interval = *figures.interval;
    out += "\nScaling: " + fixed_decimals(interval.factor, 2) + " times one worker's throughput";
    if (interval.factor_low)
      out += " (95% interval " + fixed_decimals(*interval.factor_low, 2) + " to " +
             fixed_decimals(*interval.factor_high, 2) + ")";
    out += ", " + fixed_decimals(interval.efficiency * 100, 1) + " % efficiency, over " +
           plural(static_cast<std::size_t>(report.rounds), "round", "rounds") + ".\n";
    if (const std::string verdict = perfect_scaling_text(interval); !verdict.empty())
      out += "\n" + verdict + "\n";
  }
  return out;
}

namespace {

// Every worker's timed runs and warm-ups, and their summary.
void add_worker_runs(Json& out, const JobsReport& report, const Figures& figures) {
  Json runs = Json::array();
  Json warmups = Json::array();
  std::vector<std::int64_t> all_times;
  // Declared outside the loop because the scores run on from worker to worker.
  std::size_t next = 0;
  for (const WorkerResult& worker : report.workers) {
    add_timed_runs(runs, worker, report, figures.worker_scores, next);
    // Warm-ups are numbered apart from the timed runs, from 1 for each worker, and carry no
    // outlier mark.
    int warmup = 0;
    for (const WorkerRun& record : worker.runs) {
      if (record.warmup)
        warmups.push_back(worker_run_json(record, ++warmup, worker, report, stats::OutlierSide::none));
    }
    const std::vector<std::int64_t> times = timed_nanoseconds(worker);
    // Pools the times just as figures_of does, so the summary and the outliers beside it describe
    // the same runs.
    all_times.insert(all_times.end(), times.begin(), times.end());
  }
  out["runs"] = runs;
  out["warmups"] = warmups;
  out["stopped_runs"] = stopped_runs(report);
  out["summary"] = all_times.empty() ? Json(nullptr) : summary_json(summarise(all_times));
  // Has to follow the summary, which would overwrite it, and is skipped when that is null:
  // indexing a null value by a key would turn it into an object.
  if (!all_times.empty()) out["summary"]["outliers"] = outliers_json(figures.worker_scores);
}

Json single_core_json(const JobsReport& report, const Figures& figures) {
  Json reference_runs = Json::array();
  // The reference has its own list of scores, so its index starts at 0 and is not shared with the
  // workers.
  std::size_t next = 0;
  add_timed_runs(reference_runs, report.reference, report, figures.reference_scores, next);
  Json summary = summary_json(figures.reference);
  summary["outliers"] = outliers_json(figures.reference_scores);
  return {{"cpu", report.reference.cpu},
          {"max_resident_kib",
           report.reference.max_resident_kib > 0 ? Json(report.reference.max_resident_kib) : Json(nullptr)},
          {"summary", summary},
          {"throughput", throughput_json(figures.single)},
          {"runs", reference_runs}};
}

Json workers_json(const JobsReport& report, const Figures& figures) {
  Json workers = Json::array();
  // The summaries carry no worker number; they are matched to the workers by position.
  for (std::size_t i = 0; i < report.workers.size(); ++i) {
    const long resident = report.workers[i].max_resident_kib;
    workers.push_back({{"worker", report.workers[i].worker},
                       {"cpu", report.workers[i].cpu},
                       {"max_resident_kib", resident > 0 ? Json(resident) : Json(nullptr)},
                       {"summary", summary_json(figures.workers[i])}});
  }
  return workers;
}

// Without a known topology the core count and the use of siblings are null and not 0 or false,
// which would read as findings. Siblings are judged by the same comparison as in the text report.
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

// These words are part of the JSON output, so changing one changes what its readers have to
// expect.
const char* perfect_name(stats::PerfectScaling perfect) {
  switch (perfect) {
    case stats::PerfectScaling::below: return "below";
    case stats::PerfectScaling::indistinguishable: return "indistinguishable";
    case stats::PerfectScaling::above: return "above";
  }
  return "indistinguishable";
}

// The rounds, each with its shared interval on the series' clock, and the
// 95% intervals of the scaling and the efficiency with where perfect scaling
// lies against them.
void add_scaling_interval(Json& out, const JobsReport& report, const Figures& figures) {
  Json rounds = Json::array();
  for (const RoundFigures& round : figures.rounds) {
    rounds.push_back({{"round", round.round},
                      {"single_runs_per_second", round.single.runs_per_second},
                      {"multi_runs_per_second", round.together.runs_per_second},
                      {"scaling", round.together.runs_per_second / round.single.runs_per_second},
                      {"together_start_ns", round.together.interval_start - report.series_start},
                      {"together_end_ns", round.together.interval_end - report.series_start}});
  }
  out["rounds"] = rounds;
  const auto pair = [](const std::optional<double>& low, const std::optional<double>& high) {
    // An interval with one bound is not written: it is both or null.
    return low && high ? Json{{"low", *low}, {"high", *high}} : Json(nullptr);
  };
  // Takes the place of a missing interval, so the three keys below are written in either case.
  const stats::ScalingInterval none;
  const stats::ScalingInterval& interval = figures.interval ? *figures.interval : none;
  out["scaling_interval"] = pair(interval.factor_low, interval.factor_high);
  out["efficiency_interval"] = pair(interval.efficiency_low, interval.efficiency_high);
  out["perfect_scaling"] = interval.perfect ? Json(perfect_name(*interval.perfect)) : Json(nullptr);
}

}  // namespace

std::string jobs_json_report(const JobsReport& report) {
  const Figures figures = figures_of(report);
  // The JSON type keeps keys in the order they are added, so the order of these statements is the
  // order in the output.
  Json out = report_head_json(report.label, report.build, report.machine);
  out["warmup_runs"] = report.warmup_runs;
  out["runs_requested"] = report.runs_requested;
  out["interrupted"] = report.interrupted;
  // Each worker of each round is a fresh process (see worker_run_json).
  out["processes"] = report.workers.size() * static_cast<std::size_t>(std::max(report.rounds, 1));
  out["jobs"] = report.workers.size();
  add_worker_runs(out, report, figures);
  const std::optional<std::string> other = other_work_message(report);
  out["workload"] =
      report.reference.runs.empty() ? Json(nullptr) : Json(report.reference.runs.front().workload);
  // Without runs of the reference the message above is set, so this is false while the workload is
  // null.
  out["workload_identical"] = !other.has_value();

  out["single_core"] = single_core_json(report, figures);
  out["workers"] = workers_json(report, figures);
  out["throughput"] = throughput_json(figures.together);
  // Tested because the scale keeps its initial values when there is no interval, and those must
  // not pass for a result.
  const bool scaled = figures.interval.has_value();
  out["scaling"] = scaled ? Json(figures.scale.factor) : Json(nullptr);
  out["efficiency"] = scaled ? Json(figures.scale.efficiency) : Json(nullptr);
  add_scaling_interval(out, report, figures);
  out["topology"] = topology_json(report);
  // One line without indentation. Labels and machine facts may hold invalid UTF-8, for which the
  // library would throw by default; with this handler it writes U+FFFD and the report is still
  // produced.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace ferrowick::cli
