// The functions, the generator and the workload through the real
// ferrowick-eval binary: one input line, one or more output lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/run_eval.h"

namespace ferrowick {
namespace {

std::vector<std::string> run_eval(const std::vector<std::string>& lines) {
  return testing::run_eval(FERROWICK_EVAL, lines);
}

TEST(EvalFunctions, OneLineOperations) {
  if (!std::filesystem::exists(FERROWICK_EVAL)) GTEST_SKIP() << "ferrowick-eval not built";
  struct Vector {
    const char* line;
    const char* expected;
  };
  const Vector vectors[] = {
      {"floor_single c0200000", "c0400000"},  // -2.5 -> -3.0
      {"sine_single 39d1b717", "39d1b717"},   // below 2^-11: itself
      {"cosine_single 39d1b717", "3f800000"},
      {"tangent_single 4d000000", "E5"},  // 2^27
      {"arctangent_single 00000000", "00000000"},
      {"natural_logarithm_single 3f800000", "00000000"},
      {"natural_logarithm_single bf800000", "E5"},
      {"power_single c0000000 40400000", "c1000000"},  // base first: (-2)^3
      {"power_single 40400000 c0000000", "3de38e39"},  // 3^-2 = 1/9
      {"power_single 00000000 bf800000", "E5"},
      {"power_single 41200000 421c0000", "E6"},
      {"sine_double 41a0000000000000", "E5"},
      {"natural_logarithm_double 8000000000000000", "E5"},
      {"natural_logarithm_double 3ff0000000000000", "0000000000000000"},
      // A Single function given a Double rounds it first; beyond the range that is Overflow.
      {"floor_single 400599999999999a", "40000000"},  // 2.7
      {"floor_single 47f0000000000000", "E6"},
      {"power_single 3f800000", "? expected 2 operands"},
      // The scratch workload: the counter after the last inner loop, the elements left.
      {"fill_scratch_array 0", "00000000 1000"},
      {"fill_scratch_array 2", "447a4000 10"},  // 1001.0
  };
  std::vector<std::string> lines;
  for (const Vector& v : vectors) lines.emplace_back(v.line);
  const std::vector<std::string> printed = run_eval(lines);
  ASSERT_EQ(printed.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(printed[i], vectors[i].expected) << lines[i];
}

TEST(EvalFunctions, GeneratorStateCarriesFromLineToLine) {
  if (!std::filesystem::exists(FERROWICK_EVAL)) GTEST_SKIP() << "ferrowick-eval not built";
  const std::vector<std::string> printed = run_eval(
      {"next_random 00000000", "next_random 41200000", "next_random 3f800000", "next_random 00000000"});
  // 327680, 11837123, 8949370 and 8949370 over 2^24.
  const std::vector<std::string> expected = {"3ca00000", "3f349ec3", "3f088e7a", "3f088e7a"};
  EXPECT_EQ(printed, expected);
}

TEST(EvalFunctions, WorkloadFromProgramStart) {
  if (!std::filesystem::exists(FERROWICK_EVAL)) GTEST_SKIP() << "ferrowick-eval not built";
  // The generator line before does not disturb the workload's own state.
  const std::vector<std::string> printed =
      run_eval({"next_random 41200000", "run_arithmetic_workload 60000"});
  ASSERT_EQ(printed.size(), 1u + 60000u + 1u);
  for (std::size_t i = 1; i <= 60000; ++i) {
    ASSERT_EQ(printed[i].substr(0, 18), "bfff9933 40800000 ") << "iteration " << i;
  }
  EXPECT_EQ(printed.back(), "1340768");
}

}  // namespace
}  // namespace ferrowick
