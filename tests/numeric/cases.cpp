/*
 * Evaluates one arithmetic case twice and gives both results as text that can be compared
 * directly. parse_case turns a line into an operation and raw operand bits, and describe turns it
 * back. implementation rebuilds Single and Double values from those bits and applies the real
 * operators, while reference computes in exact rationals and rounds once at the end. Both write a
 * number as hex digits of its precision, a relation as LT, EQ or GT, an integer in decimal, and an
 * error as E and its code. The reference can also count the special situations it meets, so that a
 * caller can tell whether its cases reached them.
 */
#include "cases.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "error/error.h"
#include "numeric/value.h"
#include "support/exact_reference.h"

namespace ferrowick::cases {
namespace {

using exact::BinaryFormat;
using exact::double_format;
using exact::Outcome;
using exact::single_format;

// In the order of enum Op: parse_case casts the index found here to an Op, and describe indexes
// with the Op. A new operation needs the same place in both.
constexpr std::string_view op_names[] = {
    "add", "sub", "mul", "div", "compare_values", "widen_to_double", "round_to_single", "to_int16"};

bool is_binary(Op op) {
  return op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Compare;
}

std::string hex(Operand value) {
  // Sixteen digits and the terminator. The digit count carries the precision, 8 for a Single and
  // 16 for a Double, and parse_case reads it back that way.
  char text[17];
  if (value.is_double) {
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value.bits));
  } else {
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(value.bits));
  }
  return text;
}

// Texts are appended to, not built as literal + string: g++ 12 at -O3 warns
// (-Wrestrict) about the standard library's insert at the front.
std::string error_text(int code) { return std::string("E").append(std::to_string(code)); }

std::string text_of(const Outcome& outcome, bool is_double) {
  if (outcome.error != 0) return error_text(outcome.error);
  return hex({outcome.bits, is_double});
}

// --- the implementation -------------------------------------------------

template <typename Compute>
std::string run(Compute compute) {
  try {
    return compute();
  } catch (const RuntimeError& error) {
    // An error raised by an operator becomes a result like any other, so an expected overflow
    // compares as "E6". Other exceptions pass through.
    return error_text(error.code());
  }
}

// The overload is picked by the type the operator returns, so a mixed operation that came back as
// a Single would print 8 digits and differ from the reference's 16.
std::string result_text(Single value) { return hex({value.bits(), false}); }
std::string result_text(Double value) { return hex({value.bits(), true}); }
std::string result_text(Relation relation) {
  return relation == Relation::Less ? "LT" : relation == Relation::Equal ? "EQ" : "GT";
}

// Turns the two run-time width flags into static types: apply is instantiated for all four
// pairings, so that each mixed operator overload is really the one called. All pairings must
// return a string.
template <typename Apply>
std::string with_operands(const Case& c, Apply apply) {
  const auto single_of = [](Operand o) { return Single::from_bits(static_cast<std::uint32_t>(o.bits)); };
  const Double left_double = Double::from_bits(c.left.bits);
  const Double right_double = Double::from_bits(c.right.bits);
  if (!c.left.is_double && !c.right.is_double) return apply(single_of(c.left), single_of(c.right));
  if (!c.left.is_double) return apply(single_of(c.left), right_double);
  if (!c.right.is_double) return apply(left_double, single_of(c.right));
  return apply(left_double, right_double);
}

// --- the reference --------------------------------------------------------

BinaryFormat format_of(Operand value) { return value.is_double ? double_format : single_format; }
mpq_class value_of(Operand value) { return exact::exact_value(value.bits, format_of(value)); }

void note(Coverage* coverage, const exact::RoundingSeen& seen) {
  // A null coverage means the caller does not want counts. The flags add 0 or 1 each.
  if (coverage == nullptr) return;
  coverage->ties += seen.tie;
  coverage->tiny += seen.tiny;
  coverage->overflow += seen.overflow;
}

// The exponent field an operand has in the precision the operation is carried
// out in (a Single widened into a Double operation is rebiased).
std::uint32_t field_in(Operand value, BinaryFormat format) {
  const std::uint32_t field = exact::exponent_field(value.bits, format_of(value));
  // Zero must stay zero. Rebiased from Single to Double it would become 0 - 127 + 1023 = 896 and
  // look like an ordinary operand to the shortcut test. A Single 1.0 goes from 127 to 1023.
  if (field == 0) return 0;
  return static_cast<std::uint32_t>(static_cast<int>(field) - format_of(value).bias() + format.bias());
}

Outcome reference_sum(const Case& c, BinaryFormat format, Coverage* coverage) {
  const mpq_class left = value_of(c.left);
  // Subtraction is addition of the negated right operand, so when the shortcut picks the right one
  // it already has its sign: 1.5*2^-25 - 1 gives -1.
  const mpq_class right = c.op == Op::Sub ? mpq_class(-value_of(c.right)) : value_of(c.right);
  const std::uint32_t left_field = field_in(c.left, format);
  const std::uint32_t right_field = field_in(c.right, format);
  // One more than the fraction bits of the format.
  const std::uint32_t limit = format.fraction_bits == 23 ? 24 : 53;
  exact::RoundingSeen seen;
  mpq_class sum = left + right;
  // Operands whose fields lie further apart than the limit give the larger one unchanged, which is
  // not always the rounded sum. For 1 - 1.5*2^-25 the fields are 127 and 102, 25 apart, and the
  // result is 1, while exact rounding would give 3f7fffff. At 24 apart the full sum is used. A
  // zero operand stays out of this test, as its field says nothing about distance.
  if (left_field != 0 && right_field != 0 &&
      (left_field > right_field + limit || right_field > left_field + limit)) {
    if (coverage != nullptr) ++coverage->shortcut;
    sum = left_field > right_field ? left : right;
  }
  // The shortcut's value is rounded too, so an operand with an all-set exponent field still ends
  // as an overflow.
  const Outcome outcome = exact::round_exact(sum, format, &seen);
  note(coverage, seen);
  return outcome;
}

Outcome reference_int16(Operand operand) {
  const mpq_class value = value_of(operand);
  const mpq_class magnitude = abs(value);
  // Rounds the magnitude half to even and puts the sign back afterwards. 2.5 has whole part 2 and
  // stays, 1.5 has 1, which is odd, and goes to 2.
  mpz_class whole = magnitude.get_num() / magnitude.get_den();
  const int against_half = cmp(magnitude - mpq_class(whole), mpq_class(1, 2));
  if (against_half > 0 || (against_half == 0 && mpz_odd_p(whole.get_mpz_t()))) ++whole;
  if (value < 0) whole = -whole;
  // Tested after rounding: 32767.5 becomes 32768 and fails, while -32768.5 becomes -32768 and
  // fits.
  if (whole < -32768 || whole > 32767) return {0, 6};
  return {static_cast<std::uint64_t>(whole.get_si()), 0};
}

}  // namespace

Case parse_case(std::string_view line) {
  std::istringstream words{std::string(line)};
  std::string name;
  words >> name;
  Case c;
  std::size_t index = 0;
  while (index < std::size(op_names) && op_names[index] != name) ++index;
  if (index == std::size(op_names)) throw std::invalid_argument("unknown operation: " + name);
  c.op = static_cast<Op>(index);
  std::vector<Operand> operands;
  for (std::string word; words >> word;) {
    // The width alone decides between Single and Double, so leading zeros must be written out.
    if (word.size() != 8 && word.size() != 16) throw std::invalid_argument("operand width: " + word);
    operands.push_back({std::stoull(word, nullptr, 16), word.size() == 16});
  }
  if (operands.size() != (is_binary(c.op) ? 2u : 1u)) throw std::invalid_argument("operand count");
  c.left = operands[0];
  // For a one-operand operation right keeps its default, a Single zero. reference relies on this:
  // it neither makes the format Double nor counts as a zero pattern.
  if (operands.size() == 2) c.right = operands[1];
  return c;
}

std::string describe(const Case& c) {
  std::string line(op_names[static_cast<int>(c.op)]);
  line.append(" ").append(hex(c.left));
  if (is_binary(c.op)) line.append(" ").append(hex(c.right));
  return line;
}

std::string implementation(const Case& c) {
  return run([&]() -> std::string {
    switch (c.op) {
      case Op::Add: return with_operands(c, [](auto a, auto b) { return result_text(a + b); });
      case Op::Sub: return with_operands(c, [](auto a, auto b) { return result_text(a - b); });
      case Op::Mul: return with_operands(c, [](auto a, auto b) { return result_text(a * b); });
      case Op::Div: return with_operands(c, [](auto a, auto b) { return result_text(a / b); });
      case Op::Compare:
        return with_operands(c, [](auto a, auto b) { return result_text(compare_values(a, b)); });
      // Widen takes the low 32 bits as a Single and Round takes all 64 as a Double without looking
      // at the width flag, whereas the reference decodes by that flag. The case must therefore
      // give the operand in the operation's source precision.
      case Op::Widen:
        return result_text(widen_to_double(Single::from_bits(static_cast<std::uint32_t>(c.left.bits))));
      case Op::Round: return result_text(round_to_single(Double::from_bits(c.left.bits)));
      case Op::ToInt16:
        return std::to_string(c.left.is_double
                                  ? to_int16(Double::from_bits(c.left.bits))
                                  : to_int16(Single::from_bits(static_cast<std::uint32_t>(c.left.bits))));
    }
    return "?";
  });
}

std::string reference(const Case& c, Coverage* coverage) {
  if (coverage != nullptr) {
    for (const Operand& operand : {c.left, c.right}) {
      const BinaryFormat format = format_of(operand);
      const std::uint64_t fraction = operand.bits & ((std::uint64_t{1} << format.fraction_bits) - 1);
      // With field 0 and the bits under the mask set, 00400000 counts and 00000000 does not.
      coverage->zero_patterns += exact::exponent_field(operand.bits, format) == 0 && fraction != 0;
    }
  }
  // One Double operand is enough to carry the operation out in Double.
  const BinaryFormat format = c.left.is_double || c.right.is_double ? double_format : single_format;
  exact::RoundingSeen seen;
  switch (c.op) {
    case Op::Add:
    case Op::Sub: return text_of(reference_sum(c, format, coverage), format.fraction_bits == 52);
    case Op::Mul: {
      const Outcome outcome = exact::round_exact(value_of(c.left) * value_of(c.right), format, &seen);
      note(coverage, seen);
      return text_of(outcome, format.fraction_bits == 52);
    }
    case Op::Div: {
      // Tested before the dividend, so 0/0 is also E11, and before the rational division, which
      // has no result for a zero divisor.
      if (value_of(c.right) == 0) return "E11";
      const Outcome outcome = exact::round_exact(value_of(c.left) / value_of(c.right), format, &seen);
      note(coverage, seen);
      return text_of(outcome, format.fraction_bits == 52);
    }
    case Op::Compare: {
      // exact_value reads an all-set field as a number, so without this test 7f800000 against 1.0
      // would compare as GT. Each operand is checked in its own format, before any widening.
      for (const Operand& operand : {c.left, c.right}) {
        if (exact::exponent_field(operand.bits, format_of(operand)) == format_of(operand).all_set())
          return "E5";
      }
      const int relation = cmp(value_of(c.left), value_of(c.right));
      return relation < 0 ? "LT" : relation == 0 ? "EQ" : "GT";
    }
    // Every Single value fits a Double exactly, so there is no rounding to note.
    case Op::Widen: return text_of(exact::round_exact(value_of(c.left), double_format), true);
    case Op::Round: {
      // Here underflow is judged on the rounded result: 2^-126 - 2^-151 rounds up to 2^-126 and is
      // kept, where a product is judged on its exact value.
      const Outcome outcome =
          exact::round_exact(value_of(c.left), single_format, &seen, exact::Underflow::AfterRounding);
      note(coverage, seen);
      return text_of(outcome, false);
    }
    case Op::ToInt16: {
      const Outcome outcome = reference_int16(c.left);
      if (outcome.error != 0) return "E6";
      // A negative result was stored as unsigned 64-bit; the cast brings the sign back before
      // printing.
      return std::to_string(static_cast<std::int64_t>(outcome.bits));
    }
  }
  // Each operation returns from its own case, so only an Op value outside the enumerators gets
  // here.
  return "?";
}

}  // namespace ferrowick::cases
