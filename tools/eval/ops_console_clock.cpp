// The number text and the clock: format_number of a Single's bit pattern, and
// seconds_since_midnight of a time of day given in decimal.
#include <string>

#include "clock/clock.h"
#include "console/text_console.h"
#include "registry.h"

namespace ferrowick::eval {
namespace {

std::string number_text(Operands operands) {
  expect_operands(operands, 1);
  return '"' + format_number(parse_single(operands[0], 1)) + '"';
}

std::string clock_reading(Operands operands) {
  expect_operands(operands, 4);
  const platform::TimeOfDay time{static_cast<int>(parse_integer(operands[0], 1, 0, 23)),
                                 static_cast<int>(parse_integer(operands[1], 2, 0, 59)),
                                 static_cast<int>(parse_integer(operands[2], 3, 0, 59)),
                                 static_cast<int>(parse_integer(operands[3], 4, 0, 99))};
  return format_bits(seconds_since_midnight(time));
}

const Registration group{{"format_number", &number_text}, {"seconds_since_midnight", &clock_reading}};

}  // namespace
}  // namespace ferrowick::eval
