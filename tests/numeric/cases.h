// One case of the arithmetic as the vector runner reads it ("sub 3f800000
// 33400000"), evaluated two ways: by the implementation and by the exact
// reference. Both give the text the runner prints, so a failing case reads as
// a line that can be fed to ferrowick-eval.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferrowick::cases {

enum class Op { Add, Sub, Mul, Div, Compare, Widen, Round, ToInt16 };

struct Operand {
  std::uint64_t bits = 0;
  bool is_double = false;
};

struct Case {
  Op op = Op::Add;
  Operand left;
  Operand right;  // unused by the one-operand operations
};

// What the reference met on the way, summed over many cases.
struct Coverage {
  int ties = 0;
  int tiny = 0;
  int overflow = 0;
  int shortcut = 0;
  int zero_patterns = 0;  // operands with exponent field 0 and fraction bits set
};

Case parse_case(std::string_view line);  // throws std::invalid_argument
std::string describe(const Case& c);     // the line again
std::string implementation(const Case& c);
std::string reference(const Case& c, Coverage* coverage = nullptr);

}  // namespace ferrowick::cases
