// The linear congruential generator on a 24-bit state.
#pragma once

#include <cstdint>

#include "numeric/value.h"

namespace ferrowick {

struct RandomGenerator {
  std::uint32_t state = 327680;  // 0x050000 at program start
};

// Positive x: step, then state / 2^24. +0: no step. Negative: reseed, then step.
// Out of line, as the elementary functions are.
[[gnu::noinline]] Single next_random(RandomGenerator& generator, Single x);

}  // namespace ferrowick
