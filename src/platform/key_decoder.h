// Turns the bytes a terminal sends for key presses into PC keys: a character
// code and a scan code. Pure: fed one byte at a time with the time it arrived,
// plus clock ticks, so every terminal family and every timing can be tested.
//
// - A recognised escape sequence gives one key {0, scan code}; modifier
//   parameters (CSI 1;5A) give the unmodified key.
// - A complete but unknown sequence (CSI/SS3 with a final byte) gives one
//   Escape key {27, 0}: it came from one key press, and any key must count.
// - A broken sequence (a byte that cannot continue it, an overlong one, or a
//   pause of escape_timeout inside it) gives each byte held as its own key,
//   then the byte that broke it is decoded afresh. ESC alone is key 27.
// - Every other byte is the key with that character code (128-255 too).
// So no input is ever held longer than escape_timeout after its last byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/keyboard.h"

namespace ferrowick::platform {

class KeyDecoder {
 public:
  // Bytes of one sequence arrive together (one write by the terminal, one
  // packet over a network), microseconds apart; a person cannot press a key
  // after Escape within 50 ms, and a wait that short is not felt. A sequence
  // split by a slow link still gives keys, and any key ends a wait.
  static constexpr std::uint64_t escape_timeout_ms = 50;
  // Longer than any sequence a key sends; a longer one is broken.
  static constexpr std::size_t max_sequence = 32;

  void feed(std::uint8_t byte, std::uint64_t now_ms);
  // Completes a held sequence whose last byte is escape_timeout_ms old.
  void tick(std::uint64_t now_ms);
  // Completes a held sequence at once (the input has ended).
  void finish();
  // When tick() will next change something, if a sequence is held.
  [[nodiscard]] std::optional<std::uint64_t> deadline() const;

  [[nodiscard]] bool has_key() const { return next_key_ < keys_.size(); }
  // The oldest decoded key; only when has_key().
  KeyPress take_key();
  // Forgets decoded keys and any held sequence.
  void clear();

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3 };

  void decode_ground(std::uint8_t byte);
  void decode_csi(std::uint8_t byte);
  void decode_ss3(std::uint8_t byte);
  void complete(std::uint8_t scan_code);  // the held sequence was a key
  void complete_unknown();
  void break_sequence();  // the held bytes become keys
  void hold(std::uint8_t byte);

  State state_ = State::Ground;
  std::uint8_t held_[max_sequence] = {};
  std::size_t held_count_ = 0;
  std::uint64_t last_byte_ms_ = 0;
  // Decoded keys from next_key_ on. A vector, because it takes no memory
  // until the first key: constructing the decoder cannot fail.
  std::vector<KeyPress> keys_;
  std::size_t next_key_ = 0;
};

}  // namespace ferrowick::platform
