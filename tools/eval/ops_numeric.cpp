// The evaluation rules: the four operations in every mix of precisions,
// comparison, widening, rounding to Single and conversion to a subscript.
#include <string>
#include <variant>

#include "registry.h"

namespace ferrowick::eval {
namespace {

// Operands in the order given, precision by their widths, as the operators do it.
template <typename Operation>
std::string binary(Operands operands, Operation operation) {
  expect_operands(operands, 2);
  const Value left = parse_value(operands[0], 1);
  const Value right = parse_value(operands[1], 2);
  // The lambda is instantiated for each pair of held types, so a Single with a Double reaches the
  // operator for that mix. Formatting inside it gives every pair the one return type std::visit
  // needs. Errors thrown here pass up to evaluate, which turns them into the output line.
  return std::visit([&](auto a, auto b) { return format_bits(Value(operation(a, b))); }, left, right);
}

std::string add(Operands operands) {
  return binary(operands, [](auto a, auto b) { return a + b; });
}
std::string subtract(Operands operands) {
  return binary(operands, [](auto a, auto b) { return a - b; });
}
std::string multiply(Operands operands) {
  return binary(operands, [](auto a, auto b) { return a * b; });
}
std::string divide(Operands operands) {
  return binary(operands, [](auto a, auto b) { return a / b; });
}

std::string compare(Operands operands) {
  expect_operands(operands, 2);
  const Value value = parse_value(operands[0], 1);
  const Value against = parse_value(operands[1], 2);
  switch (std::visit([](auto a, auto b) { return compare_values(a, b); }, value, against)) {
    case Relation::Less: return "LT";
    case Relation::Equal: return "EQ";
    case Relation::Greater: return "GT";
  }
  // Reached only if the relation is none of the three named above.
  return "? no relation";
}

// Reads its operand with parse_single, where the arithmetic operations use parse_value and take
// either precision.
std::string widen(Operands operands) {
  expect_operands(operands, 1);
  return format_bits(widen_to_double(parse_single(operands[0], 1)));
}

std::string round(Operands operands) {
  expect_operands(operands, 1);
  return format_bits(round_to_single(parse_double(operands[0], 1)));
}

std::string subscript(Operands operands) {
  expect_operands(operands, 1);
  const Value value = parse_value(operands[0], 1);
  // Converts from the type actually held, so a Single is not widened to Double first.
  return std::to_string(std::visit([](auto number) { return to_int16(number); }, value));
}

// Pairs the name that starts an input line with its function; this table is the only place the
// functions are referred to.
const Registration numeric_operations{
    {"add", &add},
    {"sub", &subtract},
    {"mul", &multiply},
    {"div", &divide},
    {"compare_values", &compare},
    {"widen_to_double", &widen},
    {"round_to_single", &round},
    {"to_int16", &subscript},
};

}  // namespace
}  // namespace ferrowick::eval
