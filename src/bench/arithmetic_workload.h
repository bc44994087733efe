// The floating-point half of one benchmark iteration: ten statements.
#pragma once

#include "numeric/random.h"
#include "numeric/value.h"

namespace ferrowick {

struct ArithmeticVariables {
  Single x;
  Single y;
  Single z;
  RandomGenerator random;  // state 327680 at program start
};

// One run of the ten statements; reads pass and iteration, writes x, y, z.
// Out of line in every build, so that what one iteration runs can be counted.
[[gnu::noinline]] void run_arithmetic_workload(ArithmeticVariables& vars, Single pass, Single iteration);

}  // namespace ferrowick
