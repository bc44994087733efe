// The multi-core figures on synthetic run times with known answers.
#include "stats/scaling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

// Times are whole nanoseconds, so 100 * ms is a tenth of a second.
constexpr std::int64_t ms = 1'000'000;

// `count` back-to-back runs of `length` from `start`.
std::vector<RunSpan> series(std::int64_t start, std::int64_t length, int count) {
  std::vector<RunSpan> runs;
  runs.reserve(static_cast<std::size_t>(count));
  // Both ends are computed from i, so each run starts exactly where the last one ended: series(50
  // * ms, 100 * ms, 4) covers 50 ms to 450 ms without a gap.
  for (int i = 0; i < count; ++i) runs.push_back({start + i * length, start + (i + 1) * length});
  return runs;
}

struct Case {
  std::string name;
  std::vector<std::vector<RunSpan>> workers;
  double runs;
  double runs_per_second;
  std::int64_t interval_start;
  std::int64_t interval_end;
};

// The interval goes from the latest first start to the earliest last end, and a run cut by it
// counts by the part inside. Staggered by half a run, that is 50 ms to 400 ms: 3.5 runs from each
// worker, 7 in 0.35 s, so 20 per second.
TEST(OverlapThroughput, CountsTheRunsInsideTheIntervalAllWorkersShared) {
  const std::vector<Case> cases = {
      {"one worker alone", {series(0, 100 * ms, 4)}, 4, 10, 0, 400 * ms},
      // The second starts half a run late: half of a run at each end falls outside.
      {"staggered by half a run",
       {series(0, 100 * ms, 4), series(50 * ms, 100 * ms, 4)},
       7,
       20,
       50 * ms,
       400 * ms},
      {"one worker half as fast", {series(0, 100 * ms, 4), series(0, 200 * ms, 2)}, 6, 15, 0, 400 * ms},
      {"gaps between runs count as time",
       {{{0, 100 * ms}, {300 * ms, 400 * ms}}, series(0, 100 * ms, 4)},
       6,
       15,
       0,
       400 * ms},
  };
  for (const Case& c : cases) {
    const auto result = overlap_throughput(c.workers);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_DOUBLE_EQ(result->runs, c.runs) << c.name;
    EXPECT_DOUBLE_EQ(result->runs_per_second, c.runs_per_second) << c.name;
    EXPECT_EQ(result->interval_start, c.interval_start) << c.name;
    EXPECT_EQ(result->interval_end, c.interval_end) << c.name;
  }
}

TEST(OverlapThroughput, GivesNothingWithoutACommonInterval) {
  // In order: no workers, a worker without runs, and two pairs that only touch, at 200 ms and at
  // 300 ms. An interval of length zero counts as none, whichever worker comes first.
  const std::vector<std::vector<std::vector<RunSpan>>> cases = {
      {},
      {series(0, 100 * ms, 2), {}},
      {series(0, 100 * ms, 2), series(200 * ms, 100 * ms, 2)},
      {series(300 * ms, 100 * ms, 2), series(0, 100 * ms, 3)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(overlap_throughput(cases[i])) << "case " << i;
}

TEST(Scaling, IsTheThroughputRatioAndItsShareOfTheWorkers) {
  const Scaling perfect = scaling(10, 40, 4);
  EXPECT_DOUBLE_EQ(perfect.factor, 4);
  EXPECT_DOUBLE_EQ(perfect.efficiency, 1);
  // 15 / 10 gives a factor of 1.5, and 1.5 over 2 workers an efficiency of 0.75.
  const Scaling shared = scaling(10, 15, 2);
  EXPECT_DOUBLE_EQ(shared.factor, 1.5);
  EXPECT_DOUBLE_EQ(shared.efficiency, 0.75);
  // A single-worker throughput of zero gives a factor of 0, not a division by zero.
  EXPECT_DOUBLE_EQ(scaling(0, 15, 2).factor, 0);
}

TEST(SameWork, NamesTheFirstWorkerWithAnyOtherDigest) {
  const std::string good = "0123456789abcdef";
  const std::string bad = "fedcba9876543210";
  const std::vector<WorkerDigests> all_good = {{1, 0, {good, good}}, {2, 4, {good, good}}};
  EXPECT_FALSE(first_worker_with_other_work(all_good, good));
  // Worker 2 goes wrong only in its second digest, so every digest has to be compared, not just
  // the first. Worker 3 differs too but comes later in the list.
  const std::vector<WorkerDigests> late = {{1, 0, {good, good}}, {2, 4, {good, bad}}, {3, 1, {bad}}};
  const auto found = first_worker_with_other_work(late, good);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->worker, 2);
  EXPECT_EQ(found->cpu, 4);
  // Against another reference every worker differs; the first is named.
  EXPECT_EQ(first_worker_with_other_work(all_good, bad)->worker, 1);
}

}  // namespace
}  // namespace ferrowick::cli
