/*
 * Maps operation names to handlers, and converts between the words of an input line and numeric
 * values. Registration objects fill one shared table during static initialization, and
 * find_operation later looks names up in it. Handlers then check their operand count, parse each
 * word and format the result as fixed-width hex. A word that doesn't parse, or a wrong count,
 * leaves through a BadLine exception.
 */
#include "registry.h"

#include <charconv>
#include <cstdio>
#include <map>

namespace ferrowick::eval {
namespace {

std::map<std::string_view, Handler>& table() {
  // Built on first call, so Registration objects in other source files can use it whatever order
  // their static initializers run in. Keys are views, so the name text must outlive the table.
  static std::map<std::string_view, Handler> operations;
  return operations;
}

std::string operand_reason(int position, std::string_view expected) {
  return "operand " + std::to_string(position) + ": expected " + std::string(expected);
}

bool parse_hex(std::string_view word, std::uint64_t& bits) {
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), bits, 16);
  // Checking end rejects a word that is only partly hex, where from_chars would stop early and
  // still report success.
  return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

Registration::Registration(std::initializer_list<std::pair<std::string_view, Handler>> entries) {
  // emplace keeps the existing entry, so for a duplicate name the first handler registered stays.
  for (const auto& [name, handler] : entries) table().emplace(name, handler);
}

Handler find_operation(std::string_view name) {
  const auto found = table().find(name);
  return found == table().end() ? nullptr : found->second;
}

Value parse_value(std::string_view word, int position) {
  std::uint64_t bits = 0;
  // from_chars would take a leading '-' or accept "0x"-less words of any
  // width; the digit count and the character set are checked here.
  const bool all_hex = word.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  // Width picks the type: "3f800000" has 8 digits and becomes a Single with bits 0x3f800000.
  if (all_hex && word.size() == 8 && parse_hex(word, bits))
    return Single::from_bits(static_cast<std::uint32_t>(bits));
  if (all_hex && word.size() == 16 && parse_hex(word, bits)) return Double::from_bits(bits);
  throw BadLine(operand_reason(position, "8 or 16 hex digits"));
}

Single parse_single(std::string_view word, int position) {
  const Value value = parse_value(word, position);
  // A 16-digit word parses as a Double and is rejected here, not narrowed.
  if (const auto* single = std::get_if<Single>(&value)) return *single;
  throw BadLine(operand_reason(position, "a Single (8 hex digits)"));
}

Double parse_double(std::string_view word, int position) {
  const Value value = parse_value(word, position);
  if (const auto* as_double = std::get_if<Double>(&value)) return *as_double;
  throw BadLine(operand_reason(position, "a Double (16 hex digits)"));
}

std::int64_t parse_integer(std::string_view word, int position, std::int64_t minimum, std::int64_t maximum) {
  std::string_view digits = word;
  // from_chars doesn't accept a leading '+', so it is dropped first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // On failure or overflow number stays 0, which may lie within the range, so the error needs its
  // own test.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < minimum ||
      number > maximum) {
    throw BadLine(operand_reason(
        position, "an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum)));
  }
  return number;
}

void expect_operands(Operands operands, std::size_t count) {
  if (operands.size() != count) {
    throw BadLine("expected " + std::to_string(count) + (count == 1 ? " operand" : " operands"));
  }
}

std::string format_bits(Single value) {
  // Eight digits plus the terminating null.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value.bits()));
  return text;
}

std::string format_bits(Double value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value.bits()));
  return text;
}

std::string format_bits(const Value& value) {
  // The generic lambda selects the Single or Double overload by the type held.
  return std::visit([](auto number) { return format_bits(number); }, value);
}

}  // namespace ferrowick::eval
