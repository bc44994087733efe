// The ten statements of one arithmetic iteration, each operation in the
// order, orientation and precision of its definition. Constant arguments go
// through opaque() so no call can be folded or moved out of the loop, and
// every result goes through keep() so none can be dropped, although x and z
// are never read.
#include "bench/arithmetic_workload.h"

#include "bench/call_sites.h"
#include "bench/keep.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

constexpr Single one{1.0f};
constexpr Single two{2.0f};
constexpr Single ten{10.0f};
constexpr Single two_to_the_tenth{1024.0f};
constexpr Double pi_approx = Double::from_bits(0x400921FB4D12D84A);  // 3.1415926
constexpr Double million = Double::from_bits(0x412E848000000000);    // 1000000.0

}  // namespace

void run_arithmetic_workload(ArithmeticVariables& vars, Single pass, Single iteration) {
  enter_call_site(call_site::arithmetic(1));
  const Double d1 = natural_logarithm_double(opaque(pi_approx));
  const Single s = iteration - iteration;
  const Double d2 = s - opaque(pi_approx);
  vars.x = d1 + d2;
  keep(vars.x);

  enter_call_site(call_site::arithmetic(2));
  vars.y = sine_single(cosine_single(tangent_single(arctangent_single(pass))));

  enter_call_site(call_site::arithmetic(3));
  vars.z = floor_single(vars.y);
  keep(vars.z);

  enter_call_site(call_site::arithmetic(4));
  const Single r = next_random(vars.random, opaque(ten));
  const Single p = r * vars.y;
  const Double sine_of_pi = sine_double(opaque(pi_approx));
  vars.y = p - sine_of_pi;

  enter_call_site(call_site::arithmetic(5));
  vars.z = floor_single(natural_logarithm_single(opaque(two_to_the_tenth)));
  keep(vars.z);

  enter_call_site(call_site::arithmetic(6));
  vars.z = natural_logarithm_single(vars.y + opaque(two));
  keep(vars.z);

  enter_call_site(call_site::arithmetic(7));
  if (is_greater(vars.y, opaque(million))) vars.y = opaque(one);

  enter_call_site(call_site::arithmetic(8));
  if (!is_greater(vars.y, opaque(ten))) vars.y = opaque(one);

  enter_call_site(call_site::arithmetic(9));
  const Single u = vars.y + vars.y;
  const Single v = vars.y - vars.y;
  const Single w = v + vars.y;
  vars.y = u / w;

  enter_call_site(call_site::arithmetic(10));
  vars.y = power_single(vars.y, opaque(two));
  keep(vars.y);
}

}  // namespace ferrowick
