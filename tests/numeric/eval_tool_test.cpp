// The vector runner itself: the edge table and unreadable lines, through the
// real ferrowick-eval binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "edge_vectors.h"

namespace ferrowick {
namespace {

// Lines the runner cannot read: each gets "?" and a reason, and the lines
// after it are still evaluated.
const cases::Vector unreadable_lines[] = {
    {"", "? empty line"},
    {"   \t ", "? empty line"},
    {"nonsense 3f800000", "? unknown operation"},
    {"ADD 3f800000 3f800000", "? unknown operation"},
    {"add 3f800000", "? expected 2 operands"},
    {"add 3f800000 3f800000 3f800000", "? expected 2 operands"},
    {"add 3f80000 3f800000", "? operand 1: expected 8 or 16 hex digits"},
    {"add 3f800000 -3f80000", "? operand 2: expected 8 or 16 hex digits"},
    {"add 0x3f8000 3f800000", "? operand 1: expected 8 or 16 hex digits"},
    {"mul 3f800000 3ff00000000000000", "? operand 2: expected 8 or 16 hex digits"},
    {"widen_to_double 3ff0000000000000", "? operand 1: expected a Single (8 hex digits)"},
    {"round_to_single 3f800000", "? operand 1: expected a Double (16 hex digits)"},
    {"to_int16 zzzzzzzz", "? operand 1: expected 8 or 16 hex digits"},
    // Blanks around and between the words, upper-case digits, a CR line end.
    {"  add\t3F800000   3F800000\r", "40000000"},
};

TEST(EvalTool, RunsTheEdgeTableAndRejectsUnreadableLines) {
  const std::filesystem::path tool = FERROWICK_EVAL;
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ferrowick-eval not built: " << tool;
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  const std::filesystem::path input =
      directory / ("ferrowick-eval-in-" + std::to_string(std::random_device{}()));
  const std::filesystem::path output =
      directory / ("ferrowick-eval-out-" + std::to_string(std::random_device{}()));

  std::vector<cases::Vector> vectors(std::begin(cases::edge_vectors), std::end(cases::edge_vectors));
  vectors.insert(vectors.end(), std::begin(unreadable_lines), std::end(unreadable_lines));
  {
    std::ofstream lines(input, std::ios::binary);
    for (const cases::Vector& vector : vectors) lines << vector.line << '\n';
  }
  const std::string command =
      "'" + tool.string() + "' < '" + input.string() + "' > '" + output.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream results(output, std::ios::binary);
  std::string result;
  for (const cases::Vector& vector : vectors) {
    ASSERT_TRUE(std::getline(results, result)) << "no output line for: " << vector.line;
    EXPECT_EQ(result, vector.expected) << vector.line;
  }
  EXPECT_FALSE(std::getline(results, result)) << "extra output: " << result;
  std::filesystem::remove(input);
  std::filesystem::remove(output);
}

}  // namespace
}  // namespace ferrowick
