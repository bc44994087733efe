// The spread between the processes of a series beside the spread within them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/measurement_report.h"

namespace ferrowick::cli {
namespace {

RunRecord timed(int process, std::int64_t nanoseconds) {
  return {false, Single(0.0f), nanoseconds, "w", process};
}

TEST(ProcessSpread, BetweenAndWithinProcessesOnKnownData) {
  // Means 11 and 21 around 16: between sqrt(50) / 16; each process's runs
  // lie 1 from its mean: within sqrt(4 / 2) / 16. The warm-up counts in neither.
  const std::vector<RunRecord> two = {
      {true, Single(0.0f), 1000, "w", 1}, timed(1, 10), timed(1, 12), timed(2, 20), timed(2, 22)};
  ProcessSpread spread = process_spread(two);
  ASSERT_TRUE(spread.between && spread.within);
  EXPECT_DOUBLE_EQ(*spread.between, std::sqrt(50.0) / 16);
  EXPECT_DOUBLE_EQ(*spread.within, std::sqrt(2.0) / 16);

  const std::vector<RunRecord> one_process = {timed(1, 10), timed(1, 14)};
  spread = process_spread(one_process);
  EXPECT_FALSE(spread.between);
  EXPECT_DOUBLE_EQ(spread.within.value_or(-1), std::sqrt(8.0) / 12);

  const std::vector<RunRecord> one_run_each = {timed(1, 10), timed(2, 30)};
  spread = process_spread(one_run_each);
  EXPECT_DOUBLE_EQ(spread.between.value_or(-1), std::sqrt(200.0) / 20);
  EXPECT_FALSE(spread.within);
}

}  // namespace
}  // namespace ferrowick::cli
