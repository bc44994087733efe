// Welch's interval on process medians against figures computed independently
// to 30 digits, the answer for too few processes, and the gate.
#include "stats/ratio_interval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowick::stats {
namespace {

constexpr std::int64_t ms = 1'000'000;

struct Case {
  std::string name;
  ProcessRuns base;
  ProcessRuns other;
  RatioVerdict verdict;
  double ratio;
  double low;
  double high;
  double degrees;
};

TEST(CompareProcesses, WelchIntervalOnLogProcessMedians) {
  const std::vector<Case> cases = {
      // Two processes of one run each: both of the other's runs beat both of
      // the base's, but two processes cannot tell a 1% difference.
      {"two single runs a side",
       {{100 * ms}, {101 * ms}},
       {{99 * ms}, {99'500'000}},
       RatioVerdict::no_significant_difference,
       1.0125851388992524,
       0.97857995630760666,
       1.0477719852227554,
       1.4810585689209005},
      // The third base process's 500 ms run is one slow run: its median is 100 ms.
      {"faster, a slow run ignored",
       {{100 * ms, 102 * ms, 101 * ms}, {103 * ms, 101 * ms, 104 * ms}, {99 * ms, 100 * ms, 500 * ms}},
       {{90 * ms, 91 * ms}, {92 * ms, 93 * ms}},
       RatioVerdict::faster,
       1.1074506359161182,
       1.0484727793633803,
       1.1697460679291053,
       2.2188556509658118},
      // Degrees of freedom at the cap: what 4 and 3 processes of equal variance would have.
      {"slower, unequal shapes",
       {{100 * ms, 101 * ms}, {101 * ms, 102 * ms}, {100 * ms, 100 * ms}, {102 * ms, 103 * ms}},
       {{110 * ms}, {112 * ms}, {111 * ms}},
       RatioVerdict::slower,
       0.9110196898614644,
       0.89284671190253851,
       0.92956256012496279,
       4.4545454545454545},
  };
  for (const Case& c : cases) {
    const RatioInterval result = compare_processes(c.base, c.other);
    EXPECT_EQ(result.verdict, c.verdict) << c.name;
    EXPECT_NEAR(result.ratio, c.ratio, 1e-12) << c.name;
    EXPECT_NEAR(result.low, c.low, 1e-9) << c.name;
    EXPECT_NEAR(result.high, c.high, 1e-9) << c.name;
    EXPECT_NEAR(result.degrees_of_freedom, c.degrees, 1e-9) << c.name;
    EXPECT_EQ(result.base_processes, static_cast<int>(c.base.size())) << c.name;
    EXPECT_EQ(result.other_processes, static_cast<int>(c.other.size())) << c.name;
    EXPECT_EQ(result.processes_needed, 0) << c.name;
    EXPECT_EQ(result.method, ratio_method) << c.name;
  }
}

TEST(CompareProcesses, NoVerdictBelowTwoProcessesASide) {
  const ProcessRuns one = {{100 * ms, 101 * ms, 99 * ms, 100 * ms, 102 * ms}};
  const ProcessRuns three = {{50 * ms}, {51 * ms}, {50 * ms}};
  for (const auto& [base, other] : {std::pair{one, three}, std::pair{three, one}, std::pair{one, one}}) {
    const RatioInterval result = compare_processes(base, other);
    EXPECT_EQ(result.verdict, RatioVerdict::too_few_processes);
    EXPECT_EQ(result.processes_needed, minimum_processes);
    EXPECT_EQ(result.low, 0);
    EXPECT_EQ(result.high, 0);
    EXPECT_FALSE(slower_beyond(result, 0));
  }
  // The point estimate is still there: 100 ms against the geometric mean of 50, 51 and 50 ms.
  EXPECT_NEAR(compare_processes(one, three).ratio, 100.0 / 50.33113547800564, 1e-12);
  // An empty process does not count as one.
  EXPECT_EQ(compare_processes({{100 * ms}, {}}, three).verdict, RatioVerdict::too_few_processes);
}

TEST(CompareProcesses, WithoutSpreadTheIntervalIsThePoint) {
  const ProcessRuns same = {{100 * ms, 100 * ms}, {100 * ms}};
  const RatioInterval equal = compare_processes(same, same);
  EXPECT_EQ(equal.verdict, RatioVerdict::no_significant_difference);
  EXPECT_EQ(equal.low, 1);
  EXPECT_EQ(equal.high, 1);
  // One side without spread: the other's alone sets the degrees of freedom.
  const RatioInterval one_sided = compare_processes(same, {{90 * ms}, {92 * ms}, {91 * ms}});
  EXPECT_NEAR(one_sided.degrees_of_freedom, 2, 1e-12);
  EXPECT_EQ(one_sided.verdict, RatioVerdict::faster);
}

TEST(CompareProcesses, RefusesWhatIsNotATime) {
  EXPECT_THROW(compare_processes({}, {{1}}), std::invalid_argument);
  EXPECT_THROW(compare_processes({{1}, {0}}, {{1}, {2}}), std::invalid_argument);
}

TEST(RecommendedProcesses, OneRunEachUpToTwenty) {
  struct Row {
    int runs;
    int processes;
  };
  for (const Row row : {Row{1, 1}, Row{2, 2}, Row{4, 4}, Row{19, 19}, Row{20, 20}, Row{21, 20}, Row{60, 20}})
    EXPECT_EQ(recommended_processes(row.runs), row.processes) << row.runs;
}

TEST(SlowerBeyond, TheWholeIntervalBeyondThePercentage) {
  // high 0.95: the other takes at least 1 / 0.95 - 1 = 5.26% longer.
  RatioInterval slower;
  slower.ratio = 0.9;
  slower.low = 0.88;
  slower.high = 0.95;
  slower.verdict = RatioVerdict::slower;
  struct Gate {
    double percent;
    bool fails;
  };
  for (const Gate gate : {Gate{0, true}, Gate{5, true}, Gate{5.26, true}, Gate{5.27, false}, Gate{10, false}})
    EXPECT_EQ(slower_beyond(slower, gate.percent), gate.fails) << gate.percent;
  RatioInterval unclear = slower;
  unclear.high = 1.01;
  unclear.verdict = RatioVerdict::no_significant_difference;
  EXPECT_FALSE(slower_beyond(unclear, 0));
  EXPECT_THROW(slower_beyond(slower, -1), std::invalid_argument);
  // From data: the "slower" case above ends at 0.9296, 7.58% longer at least.
  const RatioInterval measured = compare_processes(
      {{100 * ms, 101 * ms}, {101 * ms, 102 * ms}, {100 * ms, 100 * ms}, {102 * ms, 103 * ms}},
      {{110 * ms}, {112 * ms}, {111 * ms}});
  EXPECT_TRUE(slower_beyond(measured, 7.5));
  EXPECT_FALSE(slower_beyond(measured, 7.6));
}

}  // namespace
}  // namespace ferrowick::stats
