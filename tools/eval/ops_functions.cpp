// The elementary functions, the generator and the arithmetic workload.
// A Single function given a Double converts it with round_to_single, a Double
// function given a Single widens it, as the functions' callers would.
#include <string>
#include <variant>

#include "bench/arithmetic_workload.h"
#include "numeric/functions.h"
#include "numeric/random.h"
#include "registry.h"

namespace ferrowick::eval {
namespace {

Single as_single(const Value& value) {
  if (const auto* wide = std::get_if<Double>(&value)) return round_to_single(*wide);
  return std::get<Single>(value);
}

Double as_double(const Value& value) {
  if (const auto* narrow = std::get_if<Single>(&value)) return widen_to_double(*narrow);
  return std::get<Double>(value);
}

template <Single (*function)(Single)>
std::string single_function(Operands operands) {
  expect_operands(operands, 1);
  return format_bits(function(as_single(parse_value(operands[0], 1))));
}

template <Double (*function)(Double)>
std::string double_function(Operands operands) {
  expect_operands(operands, 1);
  return format_bits(function(as_double(parse_value(operands[0], 1))));
}

// "value hi lo": the result and the two partial sums the power uses.
std::string logarithm_parts(Operands operands) {
  expect_operands(operands, 1);
  const LogarithmParts parts = natural_logarithm_single_parts(as_single(parse_value(operands[0], 1)));
  return format_bits(parts.value) + " " + format_bits(parts.hi) + " " + format_bits(parts.lo);
}

// Base first, then exponent.
std::string power(Operands operands) {
  expect_operands(operands, 2);
  const Single base = as_single(parse_value(operands[0], 1));
  const Single exponent = as_single(parse_value(operands[1], 2));
  return format_bits(power_single(base, exponent));
}

// One generator for the whole run of the runner, from the program-start
// state. (The result is the state over 2^24, so it shows the state too.)
std::string random_number(Operands operands) {
  static RandomGenerator generator;
  expect_operands(operands, 1);
  return format_bits(next_random(generator, as_single(parse_value(operands[0], 1))));
}

// N iterations from program start, pass and iteration counted as the driver
// counts them; one line "x y z" per iteration, then the generator's state.
std::string arithmetic_workload(Operands operands) {
  expect_operands(operands, 1);
  const std::int64_t count = parse_integer(operands[0], 1, 0, 60000);
  ArithmeticVariables vars;
  std::string lines;
  std::int64_t done = 0;
  const Single one(1.0f);
  for (Single pass = one; done < count && !is_greater(pass, Single(200.0f)); pass = pass + one) {
    for (Single iteration = one; done < count && !is_greater(iteration, Single(300.0f));
         iteration = iteration + one) {
      run_arithmetic_workload(vars, pass, iteration);
      ++done;
      lines += format_bits(vars.x) + " " + format_bits(vars.y) + " " + format_bits(vars.z) + "\n";
    }
  }
  return lines + std::to_string(vars.random.state);
}

const Registration function_operations{
    {"floor_single", &single_function<floor_single>},
    {"sine_single", &single_function<sine_single>},
    {"cosine_single", &single_function<cosine_single>},
    {"tangent_single", &single_function<tangent_single>},
    {"arctangent_single", &single_function<arctangent_single>},
    {"natural_logarithm_single", &single_function<natural_logarithm_single>},
    {"natural_logarithm_single_parts", &logarithm_parts},
    {"power_single", &power},
    {"sine_double", &double_function<sine_double>},
    {"natural_logarithm_double", &double_function<natural_logarithm_double>},
    {"next_random", &random_number},
    {"run_arithmetic_workload", &arithmetic_workload},
};

}  // namespace
}  // namespace ferrowick::eval
