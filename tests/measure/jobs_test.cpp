// --jobs over scripted worker processes: where workers go, what ends a
// series, and the report's figures.
#include "measure/jobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "report/result_file.h"
#include "support/fake_platform.h"

namespace ferrowick::cli {
namespace {

using platform::CpuThread;
using platform::CpuTopology;
using platform::FakePlatform;

// Run records and the report's start_ns and end_ns count in nanoseconds, so 100 * ms is what the
// text report prints as 0.1000 s.
constexpr std::int64_t ms = 1'000'000;

// Four cores, siblings n and n + 4.
CpuTopology smt_pairs() {
  CpuTopology topology;
  for (int cpu = 0; cpu < 8; ++cpu) topology.threads.push_back(CpuThread{cpu, true, 0, cpu % 4});
  return topology;
}

// Each case is either a plan or a refusal. The case with {0, 4, 5} shows the order: 0 and 5 are on
// different cores, so they come before 4, which shares core 0 with CPU 0.
TEST(PlanJobs, TakesCpusInTopologyOrderOrRefusesNamingTheLimit) {
  struct Case {
    int jobs;
    CpuTopology topology;
    std::vector<int> allowed;
    // Stays 0 when the plan is refused.
    int workers;
    std::vector<int> first_cpus;
    // Empty means the plan must be accepted. Otherwise the whole message is compared, including
    // the highest --jobs value that would still fit.
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {2, smt_pairs(), {0, 1, 2, 3, 4, 5, 6, 7}, 2, {0, 1}, ""},
      {all_jobs, smt_pairs(), {0, 4, 5}, 3, {0, 5, 4}, ""},
      {all_jobs, CpuTopology{}, {3}, 1, {3}, ""},
      {3,
       smt_pairs(),
       {0, 4},
       0,
       {},
       "--jobs 3: more workers than the 2 CPUs this process may run on (0,4); at most --jobs 2"},
      {2,
       CpuTopology{},
       {6},
       0,
       {},
       "--jobs 2: more workers than the 1 CPU this process may run on (6); at most --jobs 1"},
      {1, smt_pairs(), {}, 0, {}, "--jobs: the system does not say which CPUs this process may run on"},
  };
  for (const Case& c : cases) {
    const JobsPlan plan = plan_jobs(c.jobs, c.topology, c.allowed);
    EXPECT_EQ(plan.refusal, c.refusal);
    EXPECT_EQ(plan.workers, c.workers);
    // The order holds all usable CPUs, not just those taken: two jobs on eight CPUs use only its
    // first two entries. So only the first `workers` entries are compared, and none for a refusal.
    if (c.refusal.empty()) {
      EXPECT_EQ(std::vector<int>(plan.placement.order.begin(), plan.placement.order.begin() + c.workers),
                c.first_cpus);
    }
  }
}

// The records of `runs` back-to-back runs of `length` from `start`.
std::string records(std::int64_t start, std::int64_t length, int runs, std::uint32_t work = 7,
                    int warmups = 0) {
  // Warm-ups come first and carry the flag, and the runs follow without a gap. `work` goes into
  // the digest, so records made with 7 and with 8 count as different work.
  std::vector<RunRecord> list;
  list.reserve(static_cast<std::size_t>(warmups) + static_cast<std::size_t>(runs));
  for (int i = 0; i < warmups + runs; ++i) {
    list.push_back(
        RunRecord{i < warmups, Single(0.0f), length, WorkloadValues{{work}}.digest(), 1, start + i * length});
  }
  // The newline in front is what a worker writes before its report. The ChildWorkers tests use a
  // lone "\n" for a child that got ready and handed back nothing more.
  return "\n" + worker_report_json(list, runs, false);
}

// An end without a signal: the signal number is 0 and its name empty, so only status, output and
// errors tell how the worker fared.
WorkerEnd exited(std::string output, int status = 0, std::string errors = "") {
  return WorkerEnd{std::move(output), std::move(errors), status, 0, ""};
}

WorkerEnd signalled(int signal, std::string name) { return WorkerEnd{"", "", 0, signal, std::move(name)}; }

// Each series takes the next script: one end per worker it starts.
struct Script {
  std::vector<WorkerEnd> ends;
  int refuse_start = -1;  // the worker (0-based) whose start the system refuses
  // What wait_ready() answers. When false, run_jobs may collect the ends without a release.
  bool ready = true;
  bool stop = false;  // a stop is asked for while the workers run
};

// One object plays one series, either the reference alone or the workers of a round. It starts
// nothing: it notes each CPU and argument list and hands back the scripted ends. The notes go to
// vectors owned by the test, because run_jobs owns this object and the test reads them after the
// call.
class ScriptedProcesses final : public WorkerProcesses {
 public:
  ScriptedProcesses(Script script, std::vector<int>& cpus, std::vector<std::vector<std::string>>& arguments,
                    FakePlatform* fake = nullptr)
      : script_(std::move(script)), cpus_(cpus), arguments_(arguments), fake_(fake) {}
  std::optional<std::string> start(int cpu, std::span<const std::string> arguments) override {
    // The count goes up even on a refusal, and the check comes before the notes, so a refused
    // worker leaves no CPU behind. With refuse_start 1 the first worker starts and the second is
    // refused. The default of -1 never matches, since the count starts at 0.
    if (started_++ == script_.refuse_start) return "Resource temporarily unavailable";
    cpus_.push_back(cpu);
    arguments_.emplace_back(arguments.begin(), arguments.end());
    return std::nullopt;
  }
  bool wait_ready() override { return script_.ready; }
  void release() override { released_ = true; }
  std::vector<WorkerEnd> finish() override {
    // Workers wait for the release before they measure, so collecting them without one is an error
    // in run_jobs. The exceptions are a worker that did not get ready and a refused start, where
    // the series is given up.
    if (!released_ && script_.ready && script_.refuse_start < 0) ADD_FAILURE() << "finished without release";
    // The stop is set only here, so run_jobs finds it after the series has been started and
    // released, together with whatever records the script hands back. Without a fake platform the
    // script's stop has no effect.
    if (script_.stop && fake_ != nullptr) fake_->stop = platform::StopRequest::Interrupt;
    return script_.ends;
  }

 private:
  Script script_;
  std::vector<int>& cpus_;
  std::vector<std::vector<std::string>>& arguments_;
  FakePlatform* fake_;
  int started_ = 0;
  bool released_ = false;
};

struct Outcome {
  int status = 0;
  // The CPUs of all series in the order of their starts. For one round with two workers that is
  // {0, 0, 1}: the reference first, then both workers.
  std::vector<int> cpus;
  std::vector<std::vector<std::string>> arguments;
  std::string output;
  std::string errors;
};

// Runs run_jobs against the scripts, one per series in the order the series are made. The default
// CPUs leave room for more workers than the two that most tests ask for.
Outcome run_scripted(const MeasureOptions& options, std::vector<Script> scripts,
                     std::vector<int> allowed = {0, 1, 2, 3}) {
  FakePlatform fake;
  fake.allowed = std::move(allowed);
  Outcome run;
  std::size_t next = 0;
  run.status = run_jobs(fake, options, [&]() -> std::unique_ptr<WorkerProcesses> {
    // at() throws when run_jobs starts a series that has no script. A list that ends early
    // therefore also checks that nothing is started after a failure, a stop or a refusal.
    return std::make_unique<ScriptedProcesses>(scripts.at(next++), run.cpus, run.arguments, &fake);
  });
  run.output = fake.output;
  run.errors = fake.error_output;
  return run;
}

// Three runs or fewer are one round.
MeasureOptions jobs_options(int jobs, bool json, int runs = 3, int warmups = 0) {
  MeasureOptions options;
  options.jobs = jobs;
  options.json = json;
  options.runs = runs;
  options.warmup_runs = warmups;
  return options;
}

// The scripts hand back four runs where the options ask for three. The report counts what the
// workers recorded, hence 8 runs and 2 warm-ups for the two workers.
TEST(RunJobs, ReportsScalingOverTheSharedIntervalAgainstTheReference) {
  // Alone 10 runs/s; together, the second worker half a run late, 20 runs/s.
  const Outcome run = run_scripted(
      jobs_options(2, true, 3, 1),
      {{{exited(records(0, 100 * ms, 4, 7, 1))}},
       {{exited(records(1000 * ms, 100 * ms, 4, 7, 1)), exited(records(1050 * ms, 100 * ms, 4, 7, 1))}}});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.cpus, (std::vector<int>{0, 0, 1}));
  // The reference gets the same options as the workers. The rounds test below, without warm-ups,
  // expects no --warmup argument.
  EXPECT_EQ(run.arguments.front(),
            (std::vector<std::string>{"--jobs-worker", "--runs", "3", "--warmup", "1"}));
  const nlohmann::json report = nlohmann::json::parse(run.output);
  EXPECT_EQ(report["jobs"], 2);
  EXPECT_EQ(report["runs"].size(), 8u);
  EXPECT_EQ(report["warmups"].size(), 2u);
  // Runs are listed worker by worker: entries 0 to 3 belong to worker 1, so entry 4 is the first
  // run of worker 2.
  EXPECT_EQ(report["runs"][4]["worker"], 2);
  EXPECT_EQ(report["runs"][4]["cpu"], 1);
  // Each worker is its own process, so compare groups the runs by worker.
  EXPECT_EQ(report["processes"], 2);
  EXPECT_EQ(report["runs"][4]["process"], 2);
  EXPECT_DOUBLE_EQ(report["single_core"]["throughput"]["runs_per_second"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(report["throughput"]["runs_per_second"].get<double>(), 20);
  // Warm-ups do not count, so worker 1 measures from 1100 to 1500 ms and worker 2 from 1150 to
  // 1550 ms. Both run from 1150 to 1500 ms. Each does 3.5 runs in those 350 ms, and 7 runs in 0.35
  // s make 20 runs/s.
  EXPECT_DOUBLE_EQ(report["throughput"]["runs_in_interval"].get<double>(), 7);
  EXPECT_DOUBLE_EQ(report["scaling"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(report["efficiency"].get<double>(), 1);
  EXPECT_EQ(report["workload_identical"], true);
  EXPECT_EQ(report["topology"]["cpu_order"], (std::vector<int>{0, 1, 2, 3}));
}

// The number of rounds is half the runs, at least 1 and at most 10, and what does not divide
// evenly goes to the first rounds. 25 runs give 10 rounds of 2 with 5 left over, so the first five
// rounds take 3.
TEST(JobsRounds, OneRoundPerTwoRunsAtMostTenTheRunsSharedOut) {
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {1}},
      {3, {3}},
      {4, {2, 2}},
      {5, {3, 2}},
      {10, {2, 2, 2, 2, 2}},
      {20, std::vector<int>(10, 2)},
      {25, {3, 3, 3, 3, 3, 2, 2, 2, 2, 2}},
      {40, std::vector<int>(10, 4)},
  };
  for (const auto& [runs, shares] : cases) EXPECT_EQ(jobs_round_runs(runs), shares) << runs;
}

TEST(RunJobs, RoundsTakeTurnsAndGiveTheScalingWithItsInterval) {
  // Three rounds of two runs. Alone 10, 10 and 12.5 runs/s; the two workers
  // together 20, 16 and 20: each round's scaling 2, 1.6 and 1.6.
  const std::int64_t round = 10'000 * ms;
  std::vector<Script> scripts;
  const std::int64_t alone[] = {100 * ms, 100 * ms, 80 * ms};
  const std::int64_t together[] = {100 * ms, 125 * ms, 100 * ms};
  // Two scripts per round, the reference's and then the workers', in the order run_jobs asks for
  // them. The rounds lie 10 s apart and the workers start 1 s into theirs, so no two series
  // overlap.
  for (int r = 0; r < 3; ++r) {
    scripts.push_back({{exited(records(r * round, alone[r], 2))}});
    scripts.push_back({{exited(records(r * round + 1000 * ms, together[r], 2)),
                        exited(records(r * round + 1000 * ms, together[r], 2))}});
  }
  FakePlatform fake;
  fake.allowed = {0, 1};
  // All times in the report count from here, which is why 50 ms is taken off the expected times
  // below.
  fake.monotonic_times = {50 * ms};  // the series' start
  std::size_t next = 0;
  std::vector<int> cpus;
  std::vector<std::vector<std::string>> arguments;
  const auto make = [&]() -> std::unique_ptr<WorkerProcesses> {
    return std::make_unique<ScriptedProcesses>(scripts.at(next++), cpus, arguments);
  };
  ASSERT_EQ(run_jobs(fake, jobs_options(2, true, 6), make), 0) << fake.error_output;
  EXPECT_EQ(next, 6u);
  EXPECT_EQ(cpus, (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(arguments.front(), (std::vector<std::string>{"--jobs-worker", "--runs", "2"}));
  const nlohmann::json report = nlohmann::json::parse(fake.output);
  ASSERT_EQ(report["rounds"].size(), 3u);
  const double expected[] = {2, 1.6, 1.6};
  for (std::size_t r = 0; r < 3; ++r)
    EXPECT_NEAR(report["rounds"][r]["scaling"].get<double>(), expected[r], 1e-12) << r;
  // The rounds are combined by their geometric mean: the cube root of 2 * 1.6 * 1.6 = 5.12 is
  // about 1.72. Over two workers that is an efficiency of about 0.86.
  EXPECT_NEAR(report["scaling"].get<double>(), std::cbrt(2 * 1.6 * 1.6), 1e-12);
  EXPECT_NEAR(report["efficiency"].get<double>(), std::cbrt(2 * 1.6 * 1.6) / 2, 1e-12);
  // A t interval on the logarithms of three ratios (2 degrees of freedom):
  // wide, with 2 inside it.
  const double low = report["scaling_interval"]["low"].get<double>();
  const double high = report["scaling_interval"]["high"].get<double>();
  EXPECT_LT(low, 1.6);
  EXPECT_GT(high, 2);
  // On logarithms the interval lies evenly around the scaling, so the two ends add up to twice its
  // logarithm. On the plain scale it is not symmetric.
  EXPECT_NEAR(std::log(low) + std::log(high), 2 * std::log(report["scaling"].get<double>()), 1e-9);
  EXPECT_NEAR(report["efficiency_interval"]["high"].get<double>(), high / 2, 1e-12);
  // Perfect scaling for two workers is 2, which the checks above place inside the interval.
  EXPECT_EQ(report["perfect_scaling"], "indistinguishable");
  // Every worker of every round is a process; each run is placed on the
  // series' clock, and so is the interval in which the workers all ran.
  EXPECT_EQ(report["processes"], 6);
  ASSERT_EQ(report["runs"].size(), 12u);
  // Worker 1's six runs come first, so the last entry is worker 2's second run in round 3. Its run
  // number is 6 because runs are counted on through the rounds.
  const nlohmann::json& last = report["runs"][11];
  EXPECT_EQ(last["worker"], 2);
  EXPECT_EQ(last["round"], 3);
  EXPECT_EQ(last["run"], 6);
  EXPECT_EQ(last["process"], 6);
  // Round 3 begins at 20000 ms, its workers at 21000 and their second run at 21100. Less the 50
  // ms, the run lasts from 21050 to 21150 ms.
  EXPECT_EQ(last["start_ns"], 2 * round + 1100 * ms - 50 * ms);
  EXPECT_EQ(last["end_ns"], 2 * round + 1200 * ms - 50 * ms);
  // The reference does two runs per round, so entry 2 is its first run in round 2. The reference's
  // processes are numbered on their own and are not among the 6 above.
  EXPECT_EQ(report["single_core"]["runs"][2]["process"], 2);
  // Round 2's workers both ran from 11000 to 11250 ms, two runs of 125 ms each. On the series'
  // clock that is 10950 to 11200 ms.
  EXPECT_EQ(report["rounds"][1]["together_start_ns"], round + 1000 * ms - 50 * ms);
  EXPECT_EQ(report["rounds"][1]["together_end_ns"], round + 1250 * ms - 50 * ms);
  // compare reads it as three samples, one per round, of both workers' runs
  // (the reference's are not among them): the workers of a round share its
  // moment.
  const SavedResult saved = read_result("jobs.json", fake.output);
  EXPECT_EQ(saved.jobs, 2);
  ASSERT_EQ(saved.groups.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r)
    EXPECT_EQ(saved.groups[r], std::vector<std::int64_t>(4, together[r])) << "round " << r + 1;
}

TEST(RunJobs, AStopInALaterRoundKeepsTheRoundsBefore) {
  // Three rounds; the stop comes while the third round's reference runs,
  // before it finished a run, or while its workers run.
  const std::string alone = records(0, 100 * ms, 2);
  const std::string worker = records(1000 * ms, 100 * ms, 2);
  const Script workers = {{exited(worker), exited(worker)}};
  for (const bool during_workers : {false, true}) {
    // Two whole rounds, to which each variant adds its third. Reusing the same times in every
    // round does no harm here, as only counts are checked.
    std::vector<Script> scripts = {{{exited(alone)}}, workers, {{exited(alone)}}, workers};
    if (during_workers) {
      scripts.push_back({{exited(alone)}});
      // Each worker finished one of its two runs before the stop. That is enough for the round to
      // count, so the report has 3 rounds and 8 + 2 = 10 runs.
      scripts.push_back({{exited(records(1000 * ms, 100 * ms, 1)), exited(records(1000 * ms, 100 * ms, 1))},
                         -1,
                         true,
                         true});
    } else {
      // The reference has no records, which without a stop would be an error. With it, the round
      // is dropped. There is no script for its workers, so starting them would throw.
      scripts.push_back({{exited("\n")}, -1, true, true});
    }
    const Outcome run = run_scripted(jobs_options(2, true, 6), scripts);
    // 128 plus 2, the number of SIGINT, as a shell reports a program ended by Ctrl-C.
    EXPECT_EQ(run.status, 130) << run.errors;
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_EQ(report["interrupted"], true);
    EXPECT_EQ(report["rounds"].size(), during_workers ? 3u : 2u);
    EXPECT_EQ(report["processes"], during_workers ? 6 : 4);
    EXPECT_EQ(report["runs"].size(), during_workers ? 10u : 8u);
  }
}

// A worker or the reference stopped (Ctrl-Z) during a run: that run, 3 s
// among runs of 0.1 s, is marked and left out of the figures, and so is the
// throughput of its round, which counts the time stopped.
TEST(RunJobs, RunsStoppedDuringAreMarkedAndLeftOutOfTheFiguresWithTheirRounds) {
  const std::int64_t round = 10'000 * ms;
  // Two runs from `start`, the one at `stopped` (0 or 1; -1: none) taking 3 s.
  const auto runs = [](std::int64_t start, int stopped) {
    std::vector<RunRecord> list;
    for (int i = 0; i < 2; ++i) {
      const std::int64_t length = i == stopped ? 3000 * ms : 100 * ms;
      list.push_back(RunRecord{false, Single(0.0f), length, WorkloadValues{{7}}.digest(), 1,
                               start + (i == 0 ? 0 : 100 * ms), i == stopped});
    }
    return exited("\n" + worker_report_json(list, 2, false));
  };
  // Round 2: worker 2's second run stopped; round 3: the reference's first.
  const std::vector<Script> scripts = {
      {{runs(0, -1)}},        {{runs(1000 * ms, -1), runs(1000 * ms, -1)}},
      {{runs(round, -1)}},    {{runs(round + 1000 * ms, -1), runs(round + 1000 * ms, 1)}},
      {{runs(2 * round, 0)}}, {{runs(2 * round + 1000 * ms, -1), runs(2 * round + 1000 * ms, -1)}},
  };
  for (const bool json : {true, false}) {
    const Outcome run = run_scripted(jobs_options(2, json, 6), scripts, {0, 1});
    ASSERT_EQ(run.status, 0) << run.errors;
    if (!json) {
      // The two are worker 2's run in round 2 and the reference's in round 3. The reference's
      // stopped runs count in this line as well.
      EXPECT_NE(run.output.find("Stopped:            2 runs left out of the figures (stopped by Ctrl-Z)\n"),
                std::string::npos)
          << run.output;
      EXPECT_NE(run.output.find("   alone    0  0.1000 s      0.1000 s      0.1000 s\n"), std::string::npos)
          << run.output;
      continue;
    }
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_EQ(report["stopped_runs"], 2);
    // Two reference runs per round, so entry 4 is the first one of round 3.
    EXPECT_EQ(report["single_core"]["runs"][4]["stopped"], true);
    // Worker 2's runs take entries 6 to 11, and the second run of its round 2 is 6 + 3 = 9.
    EXPECT_EQ(report["runs"][9]["stopped"], true) << "worker 2's runs follow worker 1's six";
    EXPECT_FALSE(report["runs"][8].contains("stopped"));
    EXPECT_EQ(report["single_core"]["summary"]["runs"], 5);
    EXPECT_EQ(report["single_core"]["summary"]["max"], 0.1);
    EXPECT_EQ(report["workers"][1]["summary"]["runs"], 5);
    EXPECT_EQ(report["workers"][1]["summary"]["max"], 0.1);
    // Only the stopped run itself leaves the summaries: 12 worker runs less one. The reference's
    // stopped run is counted in its own summary, not here.
    EXPECT_EQ(report["summary"]["runs"], 11);
    ASSERT_EQ(report["rounds"].size(), 1u) << "rounds 2 and 3 had a stopped run";
    EXPECT_EQ(report["rounds"][0]["round"], 1);
    // compare leaves them out too.
    const SavedResult saved = read_result("jobs.json", run.output);
    // The groups hold only the workers' runs. Round 3 keeps its group because only its reference
    // was stopped, although its scaling is left out above.
    ASSERT_EQ(saved.groups.size(), 3u);
    EXPECT_EQ(saved.groups[1], std::vector<std::int64_t>(3, 100 * ms)) << "round 2 without its stopped run";
  }
}

// With two workers, 100% is a scaling of 2. Alone at 100 ms and together at 90 ms give 2 * 100 /
// 90, about 2.22. The third case pairs that with 130 ms, about 1.54, so its rounds fall on both
// sides of 2. The last case stays near 1 and calls for no remark.
TEST(RunJobs, AFigureAbove100PercentOrOneThatCannotBeToldFromPerfectSaysSo) {
  struct Case {
    int runs;
    std::int64_t alone;  // each round's run lengths
    std::vector<std::int64_t> together;
    std::string said;  // "" for nothing
  };
  const std::vector<Case> cases = {
      {3, 100 * ms, {90 * ms}, "Above 100%: with one round there is no interval"},
      {4, 100 * ms, {90 * ms, 91 * ms}, "Above perfect scaling, beyond the interval"},
      {4, 100 * ms, {90 * ms, 130 * ms}, "Perfect scaling lies inside the interval"},
      {4, 100 * ms, {200 * ms, 201 * ms}, ""},
  };
  for (const Case& c : cases) {
    std::vector<Script> scripts;
    // The first round's share serves for every round, since 3 runs make one round of 3 and 4 runs
    // make two rounds of 2.
    const int runs = static_cast<int>(jobs_round_runs(c.runs).front());
    for (std::size_t r = 0; r < c.together.size(); ++r) {
      const auto start = static_cast<std::int64_t>(r) * 10'000 * ms;
      scripts.push_back({{exited(records(start, c.alone, runs))}});
      scripts.push_back({{exited(records(start + 5000 * ms, c.together[r], runs)),
                          exited(records(start + 5000 * ms, c.together[r], runs))}});
    }
    const Outcome run = run_scripted(jobs_options(2, false, c.runs), scripts);
    ASSERT_EQ(run.status, 0) << run.errors;
    // All three remarks are looked for in every case, so a report that makes the wrong one, or two
    // at once, fails too.
    for (const char* said : {"Above 100%", "Above perfect", "Perfect scaling lies"}) {
      const bool expected = !c.said.empty() && c.said.starts_with(said);
      EXPECT_EQ(run.output.find(said) != std::string::npos, expected) << c.together.back() << run.output;
    }
  }
}

TEST(RunJobs, TextReportGivesEachWorkerAndTheScaling) {
  const Outcome run =
      run_scripted(jobs_options(2, false),
                   {{{exited(records(0, 100 * ms, 4))}},
                    {{exited(records(1000 * ms, 100 * ms, 4)), exited(records(1000 * ms, 200 * ms, 2))}}});
  ASSERT_EQ(run.status, 0) << run.errors;
  // Both workers run from 1000 to 1400 ms, one doing 4 runs and the other 2. That is 6 runs in 0.4
  // s, or 15 runs/s, against 10 alone: a scaling of 1.5 and, over two workers, 75%.
  for (const std::string line :
       {"   alone    0  0.1000 s      0.1000 s      0.1000 s\n",
        "       2    1  0.2000 s      0.2000 s      0.2000 s\n", "Single core:        10.00 runs/s\n",
        "All workers:        15.00 runs/s (6.00 runs in the 0.4000 s all ran together)\n",
        "Scaling:            1.50 times the single core\n",
        "Efficiency:         75.0% (scaling over 2 workers)\n"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "in\n" << run.output;
}

// A worker that fails or does other work ends the command with 255, one that could not be started
// with 2. For a run-time error only the last line the worker wrote is quoted, so "Overflow" does
// not appear in the message.
TEST(RunJobs, EndsOnAFailedWorkerOrOtherWorkNamingWorkerAndCpu) {
  struct Case {
    std::string name;
    std::vector<Script> scripts;
    int status;
    std::string error;
  };
  const std::string good = records(0, 100 * ms, 4);
  const std::vector<Case> cases = {
      {"killed",
       {{{exited(good)}}, {{exited(good), signalled(9, "Killed")}}},
       255,
       "ferrowick: worker 2 on CPU 1 was ended by signal 9 (Killed)\n"},
      {"reference crashed",
       {{{signalled(11, "Segmentation fault")}}},
       255,
       "ferrowick: the single-core reference on CPU 0 was ended by signal 11 (Segmentation fault)\n"},
      {"run-time error",
       {{{exited(good)}}, {{exited("", 255, "Overflow\nin the worker\n"), exited(good)}}},
       255,
       "ferrowick: worker 1 on CPU 0 ended with status 255: in the worker\n"},
      {"process refused",
       {{{exited(good)}}, {{exited(good)}, 1}},
       2,
       "ferrowick: cannot start worker 2 on CPU 1: Resource temporarily unavailable\n"},
      {"no records",
       {{{exited(good)}}, {{exited(good), exited("\n")}}},
       255,
       "ferrowick: worker 2 on CPU 1 handed back no records\n"},
      {"other work",
       {{{exited(good)}}, {{exited(good), exited(records(0, 100 * ms, 4, 8))}}},
       255,
       "ferrowick: worker 2 on CPU 1 did other work than the reference's first run (workload "},
      {"other work in worker 1",
       {{{exited(good)}}, {{exited(records(0, 100 * ms, 4, 8)), exited(good)}}},
       255,
       "ferrowick: worker 1 on CPU 0 did other work than the reference's first run (workload "},
  };
  for (const Case& c : cases) {
    const Outcome run = run_scripted(jobs_options(2, false), c.scripts);
    EXPECT_EQ(run.status, c.status) << c.name;
    // Only the beginning is compared, because the messages about other work go on with the
    // workload, which the table does not spell out.
    EXPECT_EQ(run.errors.substr(0, c.error.size()), c.error) << c.name;
  }
}

TEST(RunJobs, RefusesMoreWorkersThanAllowedCpusBeforeStartingAny) {
  // No scripts at all: asking for even the reference would throw, so the refusal has to come
  // first.
  const Outcome run = run_scripted(jobs_options(3, false), {}, {2, 5});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.errors,
      "ferrowick: --jobs 3: more workers than the 2 CPUs this process may run on (2,5); at most --jobs 2\n");
  EXPECT_TRUE(run.cpus.empty());
}

// The real worker processes over the fake platform's scripted children.
class ChildWorkers : public testing::Test {
 protected:
  platform::FakeChild child(std::string output, platform::ChildEnd end = {}) {
    platform::FakeChild scripted;
    scripted.output = std::move(output);
    scripted.end = std::move(end);
    return scripted;
  }

  int run(int jobs) {
    MeasureOptions options;
    options.jobs = jobs;
    options.runs = 3;
    // Without a factory argument run_jobs uses its own worker processes, which start their
    // children through the fake platform.
    return run_jobs(fake, options);
  }

  // Keeps the events in order but drops those that do not concern children, so the tests do not
  // depend on what else the platform was asked.
  [[nodiscard]] std::vector<std::string> child_events() const {
    std::vector<std::string> events;
    for (const std::string& event : fake.events) {
      if (event.find("child") != std::string::npos) events.push_back(event);
    }
    return events;
  }

  FakePlatform fake;
};

TEST_F(ChildWorkers, ReleasesEveryWorkerOnlyWhenAllAreReadyPinnedToItsCpu) {
  // Children are taken in the order of their start: child 0 is the reference, children 1 and 2 are
  // the workers. The other tests of this fixture count them the same way.
  fake.child_script = {child(records(0, 100 * ms, 4)), child(records(0, 100 * ms, 4)),
                       child(records(0, 100 * ms, 4))};
  ASSERT_EQ(run(2), 0) << fake.error_output;
  ASSERT_EQ(fake.started_children.size(), 3u);
  EXPECT_EQ(fake.started_children[0].cpu, 0);
  EXPECT_EQ(fake.started_children[2].cpu, 1);
  // A worker is this same program started again, with --jobs-worker as its first argument.
  EXPECT_EQ(fake.started_children[1].program, fake.own_executable());
  EXPECT_EQ(fake.started_children[1].arguments, (std::vector<std::string>{"--jobs-worker", "--runs", "3"}));
  // The "x" is the release. The reference gets its own before any worker exists, while worker 1
  // gets none until worker 2 has been started, so that both begin measuring together.
  EXPECT_EQ(child_events(),
            (std::vector<std::string>{"start_child", "send_to_child:0:x", "start_child", "start_child",
                                      "send_to_child:1:x", "send_to_child:2:x"}));
}

TEST_F(ChildWorkers, OneThatEndsBeforeItIsReadyIsNamedAndTheOthersAreLetGo) {
  platform::ChildEnd crashed{platform::ChildEnd::Kind::Signalled, 11,
                             "killed by signal 11 (Segmentation fault)"};
  platform::ChildEnd let_go{platform::ChildEnd::Kind::Exited, 2, "exited with status 2"};
  // Worker 1 gets ready and then exits with status 2 because it is let go. Worker 2 crashes before
  // it wrote anything. The message must name the crash, although worker 1 comes first and failed
  // too.
  fake.child_script = {child(records(0, 100 * ms, 4)), child("\n", let_go), child("", crashed)};
  EXPECT_EQ(run(2), 255);
  EXPECT_EQ(fake.error_output, "ferrowick: worker 2 on CPU 1 was ended by signal 11 (Segmentation fault)\n");
  const std::vector<std::string> events = child_events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "send_to_child:1:x"), 0) << "released without all ready";
  // Closing its input is how a waiting worker is let go without the release.
  EXPECT_EQ(std::count(events.begin(), events.end(), "close_child_input:1"), 1);
}

TEST_F(ChildWorkers, AFailedWorkerEndsTheOthersAndIsTheOneNamed) {
  platform::ChildEnd killed{platform::ChildEnd::Kind::Signalled, 9, "killed by signal 9 (Killed)"};
  // Both workers end by the same signal, so the ends alone do not tell which failed first. Worker
  // 1 must be the one named, and ending the children must be the last thing done.
  fake.child_script = {child(records(0, 100 * ms, 4)), child("\n", killed), child("\n", killed)};
  EXPECT_EQ(run(2), 255);
  EXPECT_EQ(fake.error_output, "ferrowick: worker 1 on CPU 0 was ended by signal 9 (Killed)\n");
  EXPECT_EQ(child_events().back(), "end_children");
}

TEST_F(ChildWorkers, AStopRequestGoesOnToTheWorkersAndTheReportHasWhatTheyDid) {
  fake.child_script = {child(records(0, 100 * ms, 4)), child(records(0, 100 * ms, 2)),
                       child(records(0, 100 * ms, 2))};
  // The request arrives while run_jobs waits for worker 1, when both workers are already running.
  fake.child_script[1].signal_while_waited = platform::StopRequest::Terminate;
  fake.allowed = {0, 1};
  MeasureOptions options;
  options.jobs = 2;
  options.runs = 3;
  options.json = true;
  // 128 plus 15, the number of SIGTERM. The report is still written in full.
  EXPECT_EQ(run_jobs(fake, options), 143);
  EXPECT_TRUE(fake.stop_requests_caught);
  // The request is passed on to the children once, not once per worker.
  EXPECT_EQ(fake.child_interrupts, 1);
  const nlohmann::json report = nlohmann::json::parse(fake.output);
  EXPECT_EQ(report["interrupted"], true);
  EXPECT_EQ(report["runs"].size(), 4u) << "two runs of each worker";
}

}  // namespace
}  // namespace ferrowick::cli
