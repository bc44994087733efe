// The number text and the clock through the real ferrowick-eval binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_eval.h"

namespace ferrowick {
namespace {

// Sends all lines in one run of the binary and compares the replies by position. A rejected line
// must therefore still print one line, beginning with "?", or the replies after it would be
// matched with the wrong requests. Singles are read and printed as hexadecimal bit patterns, which
// keeps rounding in the test itself out of the comparison.
TEST(EvalConsoleClock, NumberTextAndClockReadings) {
  if (!std::filesystem::exists(FERROWICK_EVAL)) GTEST_SKIP() << "ferrowick-eval not built";
  struct Vector {
    std::string line;
    std::string expected;
  };
  const std::vector<Vector> vectors = {
      {"format_number 3f000000", "\" .5\""},            // 0.5
      {"format_number c0200000", "\"-2.5\""},           // -2.5
      {"format_number 4b3c614e", "\" 1.234568E+07\""},  // 12345678
      {"format_number 80000000", "\" 0\""},             // minus zero
      {"format_number 00000001", "\" 0\""},             // a subnormal pattern
      {"format_number 7f7fffff", "\" 3.402823E+38\""},  // largest finite
      {"format_number 3f80000", "? operand 1: expected 8 or 16 hex digits"},
      {"seconds_since_midnight 0 0 0 1", "3c23d70a"},      // 0.01
      {"seconds_since_midnight 18 12 16 1", "47800001"},   // 65536.0078125
      {"seconds_since_midnight 23 59 59 99", "47a8bfff"},  // 86399.9921875
      {"seconds_since_midnight 24 0 0 0", "? operand 1: expected an integer from 0 to 23"},
      {"seconds_since_midnight 1 2 3", "? expected 4 operands"},
  };
  std::vector<std::string> lines;
  lines.reserve(vectors.size());
  for (const Vector& vector : vectors) lines.push_back(vector.line);
  const std::vector<std::string> printed = testing::run_eval(FERROWICK_EVAL, lines);
  // This has to be an ASSERT: with fewer replies than requests, the loop below would index past
  // the end of the printed lines.
  ASSERT_EQ(printed.size(), vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i)
    EXPECT_EQ(printed[i], vectors[i].expected) << vectors[i].line;
}

}  // namespace
}  // namespace ferrowick
