// The vector runner itself: the edge table and unreadable lines, through the
// real ferrowick-eval binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edge_vectors.h"
#include "support/run_eval.h"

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
  if (!std::filesystem::exists(FERROWICK_EVAL))
    GTEST_SKIP() << "ferrowick-eval not built: " << FERROWICK_EVAL;
  std::vector<cases::Vector> vectors(std::begin(cases::edge_vectors), std::end(cases::edge_vectors));
  vectors.insert(vectors.end(), std::begin(unreadable_lines), std::end(unreadable_lines));
  std::vector<std::string> lines;
  lines.reserve(vectors.size());
  for (const cases::Vector& vector : vectors) lines.emplace_back(vector.line);

  const std::vector<std::string> printed = testing::run_eval(FERROWICK_EVAL, lines);
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    ASSERT_LT(i, printed.size()) << "no output line for: " << vectors[i].line;
    EXPECT_EQ(printed[i], vectors[i].expected) << vectors[i].line;
  }
  EXPECT_EQ(printed.size(), vectors.size()) << "extra output: " << printed.back();
}

}  // namespace
}  // namespace ferrowick
