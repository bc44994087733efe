// The edge table, through the operators and through the exact reference: the
// reference confirms each expected text, the operators must give it.
#include <gtest/gtest.h>

#include "cases.h"
#include "edge_vectors.h"
#include "numeric/value.h"

namespace ferrowick {
namespace {

TEST(EdgeVectors, OperatorsAndReferenceGiveTheExpectedResult) {
  for (const cases::Vector& vector : cases::edge_vectors) {
    const cases::Case c = cases::parse_case(vector.line);
    EXPECT_EQ(cases::reference(c), vector.expected) << vector.line << " (reference)";
    EXPECT_EQ(cases::implementation(c), vector.expected) << vector.line;
  }
}

TEST(StoreRule, ADoubleAssignedToASingleIsRounded) {
  const Single one = Single::from_bits(0x3F800000);
  const Double pi_approx = Double::from_bits(0x400921FB4D12D84A);  // 3.1415926
  const Single stored = one - pi_approx;
  EXPECT_EQ(stored.bits(), round_to_single(one - pi_approx).bits());
  EXPECT_EQ(stored.bits(), 0xC0090FDAu);  // the nearest Single to -2.1415926
}

TEST(GreaterTest, StrictlyGreaterOnlyAndExactAcrossPrecisions) {
  const Single ten = Single::from_bits(0x41200000);
  EXPECT_FALSE(is_greater(ten, ten));
  EXPECT_TRUE(is_greater(Single::from_bits(0x41200001), ten));
  EXPECT_FALSE(is_greater(Single::from_bits(0x411FFFFF), ten));
  const Double double_tenth = Double::from_bits(0x3FB999999999999A);
  EXPECT_TRUE(is_greater(Single::from_bits(0x3DCCCCCD), double_tenth));  // Single 0.1 rounds up
  EXPECT_FALSE(is_greater(Single::from_bits(0x3DCCCCCC), double_tenth));
  EXPECT_FALSE(is_greater(Single::from_bits(0x80000000), Double()));  // -0 is not above +0
  try {
    (void)is_greater(Single::from_bits(0x7F800000), ten);
    ADD_FAILURE() << "no error for an all-set exponent field";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), error_code::illegal_function_call);
  }
}

// The loop test decides most cases against a positive limit on the bit
// patterns alone; it must agree with the full comparison everywhere.
TEST(GreaterTest, AgreesWithTheFullComparison) {
  const std::uint32_t limits[] = {0x447A0000, 0x3F800000, 0x00800000, 0x7F7FFFFF,
                                  0x00000000, 0xC1200000, 0x00400000};
  const std::uint32_t values[] = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x3F800000,
                                  0x447A0000, 0x447A0001, 0x4479FFFF, 0x7F7FFFFF, 0xC47A0000, 0xFF7FFFFF};
  for (const std::uint32_t limit : limits) {
    for (const std::uint32_t value : values) {
      const Single v = Single::from_bits(value), l = Single::from_bits(limit);
      EXPECT_EQ(is_greater(v, l), compare_values(v, l) == Relation::Greater)
          << std::hex << value << " " << limit;
    }
  }
  // Against a Double limit (the workload's clamps): limits across the range,
  // the smallest normals of both precisions, zero, negative and zero-field ones.
  const std::uint64_t double_limits[] = {
      0x412E848000000000, 0x4024000000000000, 0x0010000000000000, 0x7FEFFFFFFFFFFFFF, 0x0000000000000000,
      0xC024000000000000, 0x0008000000000000, 0x47EFFFFFE0000000, 0x3810000000000000, 0x380FFFFFFFFFFFFF};
  for (const std::uint64_t limit : double_limits) {
    for (const std::uint32_t value : values) {
      const Single v = Single::from_bits(value);
      const Double l = Double::from_bits(limit);
      EXPECT_EQ(is_greater(v, l), compare_values(v, l) == Relation::Greater)
          << std::hex << value << " " << limit;
    }
  }
  for (const std::uint32_t all_set : {0x7F800000u, 0xFF800000u, 0xFFFFFFFFu, 0x7FC00000u}) {
    EXPECT_THROW((void)is_greater(Single::from_bits(all_set), Single(1000.0f)), RuntimeError)
        << std::hex << all_set;
    EXPECT_THROW((void)is_greater(Single::from_bits(all_set), Double(1e6)), RuntimeError)
        << std::hex << all_set;
  }
}

TEST(Operands, RawBitsOfAZeroPatternAreKept) {
  // Construction does not canonicalise: a function may pass such a value through.
  EXPECT_EQ(Single::from_bits(0x80400001).bits(), 0x80400001u);
  EXPECT_TRUE(Single::from_bits(0x80400001).is_zero());
  EXPECT_EQ(Double::from_bits(0x800FFFFFFFFFFFFF).bits(), 0x800FFFFFFFFFFFFFu);
}

}  // namespace
}  // namespace ferrowick
