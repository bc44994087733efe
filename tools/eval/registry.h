// The vector runner's table of operations. Each group of operations lives in
// its own file and registers its handlers with a file-scope Registration, so a
// new group needs no edit anywhere else.
//
// A handler gets the operands of one input line (the words after the
// operation name) and returns the text of the output line. It reports an
// operand it cannot read by throwing BadLine; a run-time error of the program
// (RuntimeError) is printed by the runner as "E<n>".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "numeric/value.h"

namespace ferrowick::eval {

using Operands = std::span<const std::string_view>;
using Handler = std::string (*)(Operands operands);

// Thrown for a line that cannot be read; what() is the short reason.
class BadLine {
 public:
  explicit BadLine(std::string reason) : reason_(std::move(reason)) {}
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

struct Registration {
  Registration(std::initializer_list<std::pair<std::string_view, Handler>> entries);
};

// The handler of an operation name, or nullptr.
Handler find_operation(std::string_view name);

// Operand readers; `position` (1-based) names the operand in the reason.
// A Single is 8 hex digits of its bit pattern, a Double 16: the width decides.
using Value = std::variant<Single, Double>;
Value parse_value(std::string_view word, int position);
Single parse_single(std::string_view word, int position);
Double parse_double(std::string_view word, int position);
// Decimal, optional sign, within minimum..maximum.
std::int64_t parse_integer(std::string_view word, int position, std::int64_t minimum, std::int64_t maximum);
// BadLine unless there are exactly `count` operands.
void expect_operands(Operands operands, std::size_t count);

// Results as the runner prints them: bit patterns in lower-case hex, 8 or 16 digits.
std::string format_bits(Single value);
std::string format_bits(Double value);
std::string format_bits(const Value& value);

}  // namespace ferrowick::eval
