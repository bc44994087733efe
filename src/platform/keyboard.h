// The keyboard, and standard input when it is redirected: where the program
// reads keys from.
#pragma once

#include <cstdint>
#include <optional>

namespace ferrowick::platform {

// One key from the keyboard: its character code and PC scan code.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t sc = 0;
  friend constexpr bool operator==(KeyPress, KeyPress) = default;
};

class Keyboard {
 public:
  // ---- the keyboard (only when standard input is the console) ----------
  // Raw mode for the whole run: no echo, no line editing, Ctrl-C is a key.
  // Typeahead is kept. With only standard output the console, the same
  // state on it, so that nothing typed is echoed over the screen.
  virtual void keyboard_open() = 0;
  // Whether a key is waiting; neither waits nor removes it.
  virtual bool key_waiting() = 0;
  // Removes and returns the waiting key; only after key_waiting() was true.
  virtual KeyPress take_key() = 0;
  virtual void discard_keys() = 0;
  // Waits for one key; nothing when the keyboard has gone away.
  virtual std::optional<KeyPress> wait_key() = 0;
  // Puts the terminal settings found at start back exactly.
  virtual void keyboard_close() = 0;

  // ---- redirected standard input ---------------------------------------
  // One byte, or nothing at the end of the input.
  virtual std::optional<std::uint8_t> read_input_byte() = 0;

 protected:
  Keyboard() = default;
  Keyboard(const Keyboard&) = default;
  Keyboard& operator=(const Keyboard&) = default;
  ~Keyboard() = default;
};

}  // namespace ferrowick::platform
