// The generator: its first states from program start, the state after the
// benchmark's 60,000 calls, and the three kinds of argument.
#include <gtest/gtest.h>

#include <cstdint>

#include "numeric/random.h"

namespace ferrowick {
namespace {

constexpr Single ten(10.0f);

TEST(NextRandom, FirstResultsFromProgramStart) {
  struct Step {
    std::uint32_t state;
    double result;
  };
  const Step steps[] = {{11837123, 0.7055475115776062},
                        {8949370, 0.5334240198135376},
                        {9722709, 0.5795186161994934},
                        {4858052, 0.289562463760376},
                        {5065847, 0.30194801092147827}};
  RandomGenerator generator;
  for (const Step& step : steps) {
    const Single r = next_random(generator, ten);
    EXPECT_EQ(generator.state, step.state);
    EXPECT_EQ(static_cast<double>(r.native()), step.result);
  }
}

TEST(NextRandom, AfterTheBenchmarksCalls) {
  RandomGenerator generator;
  Single last;
  for (int call = 0; call < 60000; ++call) last = next_random(generator, ten);
  EXPECT_EQ(generator.state, 1340768u);
  EXPECT_EQ(static_cast<double>(last.native()), 0.07991600036621094);
}

TEST(NextRandom, AnyPositiveArgumentStepsAlike) {
  RandomGenerator a, b, c;
  for (int call = 0; call < 100; ++call) {
    const Single ra = next_random(a, ten);
    const Single rb = next_random(b, Single(1.0f));
    const Single rc = next_random(c, Single(0.001f));
    ASSERT_EQ(ra.bits(), rb.bits());
    ASSERT_EQ(ra.bits(), rc.bits());
  }
}

TEST(NextRandom, ZeroReturnsTheCurrentStateWithoutStepping) {
  RandomGenerator generator;
  EXPECT_EQ(next_random(generator, Single(0.0f)).native(), 0.01953125f);
  EXPECT_EQ(generator.state, 327680u);
  // Exponent field 0 with fraction bits set is a zero too.
  EXPECT_EQ(next_random(generator, Single::from_bits(0x00000001)).native(), 0.01953125f);
  EXPECT_EQ(generator.state, 327680u);
}

TEST(NextRandom, NegativeArgumentReseedsThenSteps) {
  // Seed: the low 24 bits of the pattern plus its top 8 bits, mod 2^24.
  struct Reseed {
    std::uint32_t pattern;
    std::uint32_t seed;
  };
  const Reseed cases[] = {
      {0xBF800000, 0x800000 + 0xBF},  // -1.0
      {0x80000000, 0x80},             // -0: the sign bit is set
      {0xFFFFFFFF, 0xFE},             // 0xFFFFFF + 0xFF wraps
  };
  for (const Reseed& c : cases) {
    RandomGenerator generator;
    const Single r = next_random(generator, Single::from_bits(c.pattern));
    const std::uint32_t stepped = (c.seed * 16598013ull + 12820163ull) % 16777216ull;
    EXPECT_EQ(generator.state, stepped) << std::hex << c.pattern;
    EXPECT_EQ(r.native(), static_cast<float>(stepped) / 16777216.0f) << std::hex << c.pattern;
  }
}

}  // namespace
}  // namespace ferrowick
