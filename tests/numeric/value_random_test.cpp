// Every operation on random operands, against the exact reference. The
// operands are drawn to reach what the rules single out: ties (sparse
// significands), exponent differences around the shortcut limit, results near
// 2^128, 2^-126, 2^1024 and 2^-1022, cancellation, and zero patterns with
// fraction bits. Each test also shows that its cases did reach those edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "cases.h"
#include "support/exact_reference.h"

namespace ferrowick::cases {
namespace {

struct Layout {
  int fraction_bits;
  int bias;
  int all_set;
  int shortcut_limit;
};
constexpr Layout single_layout{23, 127, 255, 24};
constexpr Layout double_layout{52, 1023, 2047, 53};
constexpr Layout layout_of(bool is_double) { return is_double ? double_layout : single_layout; }

class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int one_in) { return uniform(1, one_in) == 1; }

  // Fractions with few significant bits make exact halves likely.
  std::uint64_t fraction(const Layout& layout) {
    const std::uint64_t mask = (std::uint64_t{1} << layout.fraction_bits) - 1;
    const std::uint64_t bits = random_() & mask;
    switch (uniform(0, 3)) {
      case 0: return bits;
      case 1: {  // only the top k bits may be set
        const int k = uniform(0, layout.fraction_bits);
        return k == 0 ? 0 : bits & (mask << (layout.fraction_bits - k)) & mask;
      }
      case 2:  // the low bits all ones
        return bits | (mask >> uniform(0, layout.fraction_bits));
      default: return bits & ~(mask >> uniform(0, layout.fraction_bits));
    }
  }

  Operand make(bool is_double, int field, bool negative, std::uint64_t fraction) {
    const Layout layout = layout_of(is_double);
    const int sign_shift = is_double ? 63 : 31;
    return {(std::uint64_t{negative} << sign_shift) |
                (static_cast<std::uint64_t>(field) << layout.fraction_bits) | fraction,
            is_double};
  }

  // An operand whose exponent field, seen in the operation's precision, is
  // `field`; a random normal one if that field does not fit its own precision.
  Operand with_field(bool is_double, int field_in_operation, const Layout& operation) {
    const Layout own = layout_of(is_double);
    int field = field_in_operation - operation.bias + own.bias;
    if (field < 1 || field >= own.all_set) field = uniform(1, own.all_set - 1);
    return make(is_double, field, chance(2), fraction(own));
  }

  Operand zero_pattern(bool is_double) {
    return make(is_double, 0, chance(2), fraction(layout_of(is_double)) | 1);
  }

  int field_in(Operand operand, const Layout& operation) {
    const Layout own = layout_of(operand.is_double);
    return static_cast<int>((operand.bits >> own.fraction_bits) & static_cast<std::uint64_t>(own.all_set)) -
           own.bias + operation.bias;
  }

  // Significands A, B with A*B just below 2^(2p-1), exponent fields summing
  // to the bias: the exact product lies just below the smallest normal, where
  // the hardware may round it up to the smallest normal.
  Case product_just_below_smallest_normal(bool is_double) {
    const Layout layout = layout_of(is_double);
    const std::uint64_t implicit = std::uint64_t{1} << layout.fraction_bits;
    const std::uint64_t a = implicit | fraction(layout);
    const mpz_class below = (mpz_class(1) << (2 * layout.fraction_bits + 1)) - 1;
    const std::uint64_t b = exact::low_64_bits(below / exact::integer_of(a));
    const int left_field = uniform(1, layout.bias - 1);
    return {Op::Mul, make(is_double, left_field, chance(2), a - implicit),
            make(is_double, layout.bias - left_field, chance(2), b - implicit)};
  }

  Case binary(Op op, bool left_double, bool right_double) {
    const Layout layout = layout_of(left_double || right_double);
    const Layout own = layout_of(left_double);
    Case c{op, make(left_double, uniform(1, own.all_set - 1), chance(2), fraction(own)), {}};
    const int left_field = field_in(c.left, layout);
    const int top = layout.all_set - 1;
    int right_field = 0;
    switch (uniform(0, 3)) {
      case 0:  // near the shortcut limit, or close together
        right_field = left_field + (chance(2) ? 1 : -1) * (chance(2) ? uniform(layout.shortcut_limit - 2,
                                                                               layout.shortcut_limit + 2)
                                                                     : uniform(0, 3));
        break;
      case 1:  // the result near the top
        right_field = op == Op::Mul   ? top - 1 + uniform(-1, 2) - left_field + layout.bias
                      : op == Op::Div ? left_field + layout.bias - (top - 1 + uniform(-1, 2))
                                      : top - uniform(0, 1);
        if (op == Op::Add || op == Op::Sub) c.left = with_field(left_double, top - uniform(0, 1), layout);
        break;
      case 2:  // the result near the smallest normal
        right_field = op == Op::Mul   ? uniform(-1, 2) - left_field + layout.bias
                      : op == Op::Div ? left_field + layout.bias - uniform(-1, 2)
                                      : uniform(1, 3);
        break;
      default: right_field = uniform(1, top); break;
    }
    c.right = with_field(right_double, right_field, layout);
    const Layout right_own = layout_of(right_double);
    if ((op == Op::Add || op == Op::Sub) && right_own.fraction_bits >= own.fraction_bits && chance(4)) {
      // Cancellation: the right operand a near copy of the left.
      const std::uint64_t left_fraction = (c.left.bits & ((std::uint64_t{1} << own.fraction_bits) - 1))
                                          << (right_own.fraction_bits - own.fraction_bits);
      c.right = with_field(right_double, left_field - uniform(0, 1), layout);
      c.right.bits ^= (c.right.bits ^ left_fraction) & ((std::uint64_t{1} << right_own.fraction_bits) - 1);
      c.right.bits ^= random_() & 3;
    }
    if (op == Op::Mul && left_double == right_double && chance(8))
      c = product_just_below_smallest_normal(left_double);
    if (chance(16)) c.left = zero_pattern(left_double);
    if (chance(16)) c.right = zero_pattern(right_double);
    return c;
  }

 private:
  std::mt19937_64 random_;
};

constexpr int cases_per_mix = 3000;

struct Mix {
  bool left_double;
  bool right_double;
};
constexpr Mix mixes[] = {{false, false}, {true, true}, {false, true}, {true, false}};

// Which edges a kind of operation must be seen to reach.
struct Reach {
  bool ties;
  bool range_ends;
  bool shortcut;
};

void check_binary(Op op, std::uint64_t seed, Reach reach) {
  Operands operands(seed);
  for (const Mix mix : mixes) {
    SCOPED_TRACE(testing::Message() << "left double " << mix.left_double << ", right double "
                                    << mix.right_double);
    Coverage coverage;
    for (int i = 0; i < cases_per_mix; ++i) {
      const Case c = operands.binary(op, mix.left_double, mix.right_double);
      ASSERT_EQ(implementation(c), reference(c, &coverage)) << describe(c);
    }
    EXPECT_GT(coverage.zero_patterns, 0);
    if (reach.ties) {
      EXPECT_GT(coverage.ties, 0);
    }
    // A Single widened into a Double operation keeps the result well inside
    // the Double range: only same-precision mixes reach its ends.
    if (reach.range_ends && mix.left_double == mix.right_double) {
      EXPECT_GT(coverage.overflow, 0);
      EXPECT_GT(coverage.tiny, 0);
    }
    if (reach.shortcut) {
      EXPECT_GT(coverage.shortcut, 0);
    }
  }
}

TEST(RandomAgainstExact, Add) { check_binary(Op::Add, 11, {true, true, true}); }
TEST(RandomAgainstExact, Subtract) { check_binary(Op::Sub, 12, {true, true, true}); }
TEST(RandomAgainstExact, Multiply) { check_binary(Op::Mul, 13, {true, true, false}); }
TEST(RandomAgainstExact, Divide) { check_binary(Op::Div, 14, {false, true, false}); }
TEST(RandomAgainstExact, Compare) { check_binary(Op::Compare, 15, {false, false, false}); }

TEST(RandomAgainstExact, RoundToSingle) {
  Operands operands(16);
  Coverage coverage;
  for (int i = 0; i < 4 * cases_per_mix; ++i) {
    // Fields around the Single range's ends and anywhere within it.
    const int field = operands.chance(3)   ? 1023 + 128 - operands.uniform(0, 2)
                      : operands.chance(2) ? 1023 - 126 + operands.uniform(-2, 1)
                                           : operands.uniform(1023 - 140, 1023 + 140);
    Case c{Op::Round, operands.make(true, field, operands.chance(2), operands.fraction(double_layout)), {}};
    if (operands.chance(16)) c.left = operands.zero_pattern(true);
    ASSERT_EQ(implementation(c), reference(c, &coverage)) << describe(c);
  }
  EXPECT_GT(coverage.ties, 0);
  EXPECT_GT(coverage.tiny, 0);
  EXPECT_GT(coverage.overflow, 0);
}

TEST(RandomAgainstExact, WidenToDouble) {
  Operands operands(17);
  for (int i = 0; i < cases_per_mix; ++i) {
    Case c{
        Op::Widen,
        operands.make(false, operands.uniform(0, 254), operands.chance(2), operands.fraction(single_layout)),
        {}};
    ASSERT_EQ(implementation(c), reference(c)) << describe(c);
  }
}

TEST(RandomAgainstExact, ToInt16) {
  Operands operands(18);
  for (const bool is_double : {false, true}) {
    const Layout layout = layout_of(is_double);
    for (int i = 0; i < cases_per_mix; ++i) {
      // Magnitudes from below one half up to beyond 2^16, halves included.
      const int field = layout.bias + operands.uniform(-3, 16);
      Case c{Op::ToInt16, operands.make(is_double, field, operands.chance(2), operands.fraction(layout)), {}};
      if (operands.chance(16)) c.left = operands.zero_pattern(is_double);
      ASSERT_EQ(implementation(c), reference(c)) << describe(c);
    }
  }
}

}  // namespace
}  // namespace ferrowick::cases
