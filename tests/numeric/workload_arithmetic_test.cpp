// The arithmetic workload over a whole run of 200 passes of 300 iterations.
#include <gtest/gtest.h>

#include <cmath>

#include "bench/arithmetic_workload.h"
#include "bench/call_sites.h"
#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

// y as statement 4 leaves it, computed apart from the workload: the sine
// chain of pass, times the generator's next result, minus sin(pi_approx).
Single statement_4_y(Single pass, RandomGenerator& random) {
  const Single y2 = sine_single(cosine_single(tangent_single(arctangent_single(pass))));
  const Single r = next_random(random, Single(10.0f));
  return round_to_single((r * y2) - sine_double(Double::from_bits(0x400921FB4D12D84A)));
}

TEST(ArithmeticWorkload, EveryIterationOfARun) {
  ArithmeticVariables vars;
  RandomGenerator shadow;
  long double worst_ulps = 0;
  int iterations = 0;
  // The driver's counters: Single loops from 1.0, left when past the limit.
  for (Single pass(1.0f); !is_greater(pass, Single(200.0f)); pass = pass + Single(1.0f)) {
    for (Single iteration(1.0f); !is_greater(iteration, Single(300.0f));
         iteration = iteration + Single(1.0f)) {
      run_arithmetic_workload(vars, pass, iteration);
      ++iterations;
      const Single y4 = statement_4_y(pass, shadow);
      const Single argument = y4 + Single(2.0f);
      ASSERT_EQ(vars.x.bits(), 0xBFFF9933u);
      ASSERT_EQ(vars.y.native(), 4.0f);
      ASSERT_EQ(vars.z.bits(), natural_logarithm_single(argument).bits())
          << pass.native() << " " << iteration.native();
      worst_ulps = std::max(
          worst_ulps, function_tests::ulps(vars.z, std::log(static_cast<long double>(argument.native()))));
    }
  }
  EXPECT_EQ(iterations, 60000);
  EXPECT_EQ(vars.random.state, 1340768u);
  EXPECT_LE(worst_ulps, 1.0);
  // The last statement named itself before it ran.
  EXPECT_EQ(current_call_site, call_site::arithmetic(10));
}

}  // namespace
}  // namespace ferrowick
