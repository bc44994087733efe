// Time of day, the key poll and the text values of the key wait.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/value.h"
#include "platform/clocks.h"
#include "platform/keyboard.h"

namespace ferrowick {

// A text: a sequence of 8-bit character codes, possibly empty.
using Text = std::basic_string<std::uint8_t>;

// Seconds since midnight by the Single steps, from the given time of day.
Single seconds_since_midnight(const platform::TimeOfDay& time);
// The same, reading the local time.
Single seconds_since_midnight(platform::Clocks& clocks);

// The non-blocking key poll. stdin_is_console is the start-up decision.
class KeyPoll {
 public:
  KeyPoll(platform::Keyboard& keyboard, bool stdin_is_console);
  // Empty text when no key waits; one character for a key with a character
  // code; 0 then the scan code otherwise. At the end of redirected input it
  // throws EndOfInput (error/error.h) and does not return.
  Text poll_key();

 private:
  platform::Keyboard& keyboard_;
  bool stdin_is_console_;
};

void assign_text(Text& variable, Text&& value);
bool texts_equal(const Text& left, const Text& right);

}  // namespace ferrowick
