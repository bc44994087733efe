#include "platform/key_decoder.h"

namespace ferrowick::platform {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t escape_scan_code = 0;  // marks "no scan code": the key is Escape

namespace scan {
constexpr std::uint8_t f1 = 59;  // F1-F10 are 59-68
constexpr std::uint8_t f11 = 133;
constexpr std::uint8_t f12 = 134;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t page_up = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t keypad_centre = 76;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t page_down = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t back_tab = 15;
}  // namespace scan

// The final letter of CSI x and SS3 x (xterm, VT100, rxvt's lower-case
// shifted or controlled arrows); 0 for none.
std::uint8_t letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
    case 'a': return scan::up;
    case 'B':
    case 'b': return scan::down;
    case 'C':
    case 'c': return scan::right;
    case 'D':
    case 'd': return scan::left;
    case 'H': return scan::home;
    case 'F': return scan::end;
    case 'E':
    case 'G': return scan::keypad_centre;
    case 'P': return scan::f1;
    case 'Q': return scan::f1 + 1;
    case 'R': return scan::f1 + 2;
    case 'S': return scan::f1 + 3;
    default: return 0;
  }
}

// CSI n ~ (VT220, xterm, the Linux console, rxvt, tmux, screen); 0 for none.
std::uint8_t tilde_key(unsigned n) {
  switch (n) {
    case 1:
    case 7: return scan::home;
    case 2: return scan::insert;
    case 3: return scan::del;
    case 4:
    case 8: return scan::end;
    case 5: return scan::page_up;
    case 6: return scan::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<std::uint8_t>(scan::f1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<std::uint8_t>(scan::f1 + 5 + (n - 17));
    case 23: return scan::f11;
    case 24: return scan::f12;
    default: return 0;
  }
}

// SS3 keys of the numeric keypad in application mode: their characters.
std::uint8_t keypad_character(std::uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return static_cast<std::uint8_t>('0' + (final_byte - 'p'));
  switch (final_byte) {
    case 'M': return 13;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return 0;
  }
}

bool is_parameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, std::uint64_t now_ms) {
  tick(now_ms);
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::Ground: decode_ground(byte); return;
    case State::Escape:
      if (byte == '[') {
        hold(byte);
        state_ = State::Csi;
      } else if (byte == 'O') {
        hold(byte);
        state_ = State::Ss3;
      } else {
        // Escape, then another key (also how Alt+key arrives): two keys.
        break_sequence();
        decode_ground(byte);
      }
      return;
    case State::Csi: decode_csi(byte); return;
    case State::LinuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        complete(static_cast<std::uint8_t>(scan::f1 + (byte - 'A')));
      } else {
        break_sequence();
        decode_ground(byte);
      }
      return;
    case State::Ss3: decode_ss3(byte); return;
  }
}

void KeyDecoder::decode_ground(std::uint8_t byte) {
  if (byte == esc) {
    hold(byte);
    state_ = State::Escape;
  } else {
    keys_.push_back(KeyPress{byte, 0});
  }
}

void KeyDecoder::decode_csi(std::uint8_t byte) {
  // held_ is ESC [ followed by what came so far.
  if (byte == '[' && held_count_ == 2) {
    hold(byte);
    state_ = State::LinuxFunction;
    return;
  }
  const bool after_parameters = held_count_ > 2 && is_parameter(held_[held_count_ - 1]);
  // rxvt ends shifted editing and function keys with '$', which ECMA-48
  // counts as an intermediate byte; no key sends it as one.
  if (is_final(byte) || (byte == '$' && after_parameters)) {
    // The first parameter, unless the sequence is private or has intermediates.
    unsigned first = 0;
    bool plain = true;
    std::size_t i = 2;
    for (; i < held_count_ && held_[i] >= '0' && held_[i] <= '9'; ++i) {
      if (first < 1000) first = first * 10 + static_cast<unsigned>(held_[i] - '0');
    }
    for (; i < held_count_; ++i) {
      const std::uint8_t b = held_[i];
      if (!((b >= '0' && b <= '9') || b == ';' || b == ':')) plain = false;
    }
    std::uint8_t key = 0;
    if (plain) {
      if (byte == '~' || byte == '^' || byte == '@' || byte == '$') {
        key = tilde_key(first);
      } else if (byte == 'Z') {
        key = scan::back_tab;
      } else {
        key = letter_key(byte);
      }
    }
    if (key != 0) {
      complete(key);
    } else {
      complete_unknown();
    }
    return;
  }
  if (is_parameter(byte) || is_intermediate(byte)) {
    hold(byte);
    return;
  }
  break_sequence();
  decode_ground(byte);
}

void KeyDecoder::decode_ss3(std::uint8_t byte) {
  // Modifiers may come first, as in SS3 1;5P or SS3 5P.
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    hold(byte);
    return;
  }
  if (is_final(byte)) {
    if (const std::uint8_t key = letter_key(byte); key != 0) {
      complete(key);
    } else if (const std::uint8_t ch = keypad_character(byte); ch != 0) {
      held_count_ = 0;
      state_ = State::Ground;
      keys_.push_back(KeyPress{ch, 0});
    } else {
      complete_unknown();
    }
    return;
  }
  break_sequence();
  decode_ground(byte);
}

void KeyDecoder::hold(std::uint8_t byte) {
  if (held_count_ == max_sequence) {
    // No key sends this much: what is held is not a sequence.
    break_sequence();
    decode_ground(byte);
    return;
  }
  held_[held_count_++] = byte;
}

void KeyDecoder::complete(std::uint8_t scan_code) {
  held_count_ = 0;
  state_ = State::Ground;
  keys_.push_back(KeyPress{0, scan_code});
}

void KeyDecoder::complete_unknown() {
  held_count_ = 0;
  state_ = State::Ground;
  keys_.push_back(KeyPress{esc, escape_scan_code});
}

void KeyDecoder::break_sequence() {
  for (std::size_t i = 0; i < held_count_; ++i) keys_.push_back(KeyPress{held_[i], 0});
  held_count_ = 0;
  state_ = State::Ground;
}

void KeyDecoder::tick(std::uint64_t now_ms) {
  if (state_ != State::Ground && now_ms >= last_byte_ms_ && now_ms - last_byte_ms_ >= escape_timeout_ms) {
    break_sequence();
  }
}

void KeyDecoder::finish() { break_sequence(); }

std::optional<std::uint64_t> KeyDecoder::deadline() const {
  if (state_ == State::Ground) return std::nullopt;
  return last_byte_ms_ + escape_timeout_ms;
}

KeyPress KeyDecoder::take_key() {
  const KeyPress key = keys_[next_key_++];
  if (next_key_ == keys_.size()) {
    keys_.clear();
    next_key_ = 0;
  }
  return key;
}

void KeyDecoder::clear() {
  keys_.clear();
  next_key_ = 0;
  held_count_ = 0;
  state_ = State::Ground;
}

}  // namespace ferrowick::platform
