#include "clock/clock.h"

#include "error/error.h"

namespace ferrowick {

Single seconds_since_midnight(const platform::TimeOfDay& time) {
  // Every intermediate is a whole number below 2^24: each Single step is
  // exact, and only the final division rounds.
  const int minutes = time.hours * 60 + time.minutes;
  Single t(static_cast<float>(minutes));
  t = t * Single(60.0f);
  t = t + Single(static_cast<float>(time.seconds));
  t = t * Single(100.0f);
  t = t + Single(static_cast<float>(time.hundredths));
  return t / Single(100.0f);
}

Single seconds_since_midnight(platform::Clocks& clocks) {
  return seconds_since_midnight(clocks.local_time());
}

KeyPoll::KeyPoll(platform::Keyboard& keyboard, bool stdin_is_console)
    : keyboard_(keyboard), stdin_is_console_(stdin_is_console) {}

Text KeyPoll::poll_key() {
  if (!stdin_is_console_) {
    const std::optional<std::uint8_t> byte = keyboard_.read_input_byte();
    if (!byte) throw EndOfInput{};
    return Text(1, *byte);
  }
  if (!keyboard_.key_waiting()) return Text();
  const platform::KeyPress key = keyboard_.take_key();
  // The extra keys of a 101/102-key keyboard carry 0xE0 (or 0xF0) with a
  // scan code: they are reported by the scan code, as keys without a character.
  const bool extended = (key.ch == 0xE0 || key.ch == 0xF0) && key.sc != 0;
  if (key.ch != 0 && !extended) return Text(1, key.ch);
  return Text{0, key.sc};
}

void assign_text(Text& variable, Text&& value) { variable = std::move(value); }

bool texts_equal(const Text& left, const Text& right) {
  // Code by code as unsigned values over the shorter length, then the lengths.
  const std::size_t shorter = left.size() < right.size() ? left.size() : right.size();
  for (std::size_t i = 0; i < shorter; ++i) {
    if (left[i] != right[i]) return false;
  }
  return left.size() == right.size();
}

}  // namespace ferrowick
