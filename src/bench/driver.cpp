#include "bench/driver.h"

#include "bench/call_sites.h"
#include "bench/keep.h"

namespace ferrowick {
namespace {

constexpr Single one{1.0f};
constexpr Single two{2.0f};
constexpr Single pass_limit{200.0f};
constexpr Single iteration_limit{300.0f};

// The greatest whole number not above a whole or half value (pass / 2).
Single floor_of_half_value(Single value) {
  // The values are whole or half numbers below 2^23, so truncation toward
  // zero is exact and, for positive values, is the floor.
  const float truncated = static_cast<float>(static_cast<std::int32_t>(value.native()));
  return Single(truncated);
}

}  // namespace

void run_timed_passes(TextConsole& console, BenchmarkVariables& vars, StoragePool& pool) {
  // The loop rule: start at 1.0, leave when the counter is strictly greater
  // than the limit, step by a Single addition of 1.0.
  for (vars.pass = one; !is_greater(vars.pass, pass_limit); vars.pass = vars.pass + one) {
    enter_call_site(call_site::driver(9));
    console.move_cursor(5, 1);
    enter_call_site(call_site::driver(10));
    console.print_text("Progress: ", ItemEnd::StayOnLine);
    enter_call_site(call_site::driver(11));
    // opaque: a known divisor of 2.0 would become a product by 0.5.
    console.print_number(floor_of_half_value(vars.pass / opaque(two)), ItemEnd::StayOnLine);
    enter_call_site(call_site::driver(12));
    console.print_text("%  ", ItemEnd::EndLine);
    for (vars.iteration = one; !is_greater(vars.iteration, iteration_limit);
         vars.iteration = vars.iteration + one) {
      run_arithmetic_workload(vars.arithmetic, vars.pass, vars.iteration);
      fill_scratch_array(vars.scratch, pool);
    }
  }
}

TimedInterval run_timed_section(TextConsole& console, BenchmarkVariables& vars, StoragePool& pool,
                                platform::Clocks& clocks) {
  TimedInterval interval;
  enter_call_site(call_site::driver(8));
  vars.start_time = seconds_since_midnight(clocks);
  interval.started = clocks.monotonic_nanoseconds();
  run_timed_passes(console, vars, pool);
  interval.ended = clocks.monotonic_nanoseconds();
  enter_call_site(call_site::driver(13));
  vars.elapsed = seconds_since_midnight(clocks) - vars.start_time;
  return interval;
}

void run_benchmark(BenchmarkDevices& devices, BenchmarkVariables& vars) {
  TextConsole& console = devices.console;

  enter_call_site(call_site::driver(1));
  prepare_scratch_array(vars.scratch, devices.pool);

  enter_call_site(call_site::driver(2));
  console.select_display_mode(9);
  enter_call_site(call_site::driver(3));
  console.set_colour(4);
  enter_call_site(call_site::driver(4));
  console.print_text(banner_title, ItemEnd::EndLine);
  enter_call_site(call_site::driver(5));
  console.print_text(banner_credit, ItemEnd::EndLine);
  enter_call_site(call_site::driver(6));
  console.print_text(banner_copyright, ItemEnd::EndLine);
  enter_call_site(call_site::driver(7));
  console.set_colour(5);
  run_timed_section(console, vars, devices.pool, devices.clocks);
  enter_call_site(call_site::driver(14));
  console.print_text("", ItemEnd::EndLine);
  enter_call_site(call_site::driver(15));
  console.print_text("Result: ", ItemEnd::StayOnLine);
  enter_call_site(call_site::driver(16));
  console.print_number(vars.elapsed, ItemEnd::EndLine);

  enter_call_site(call_site::driver(17));
  const Text empty;
  do {
    assign_text(vars.key_text, devices.keys.poll_key());
  } while (texts_equal(vars.key_text, empty));
}

}  // namespace ferrowick
