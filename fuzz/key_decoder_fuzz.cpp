// Fuzzes the key decoder with bytes and the pauses between them.
//
// Input: pairs (pause in ms, byte). Checked on every input:
// - nothing is held once the wait after the last byte is over;
// - at least one key, and never more keys than bytes;
// - every key without a character code carries a known scan code;
// - a pause of the escape wait separates keys: decoding the whole input
//   equals decoding each pause-separated part on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using ferrowick::platform::KeyDecoder;
using ferrowick::platform::KeyPress;

void check(bool condition) {
  if (!condition) std::abort();
}

bool known_scan_code(std::uint8_t sc) {
  switch (sc) {
    case 15:
    case 71:
    case 72:
    case 73:
    case 75:
    case 76:
    case 77:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
    case 133:
    case 134: return true;
    default: return sc >= 59 && sc <= 68;
  }
}

std::vector<KeyPress> drain(KeyDecoder& decoder) {
  std::vector<KeyPress> keys;
  while (decoder.has_key()) keys.push_back(decoder.take_key());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t count = size / 2;
  if (count == 0) return 0;

  KeyDecoder whole;
  KeyDecoder part;
  std::vector<KeyPress> whole_keys;
  std::vector<KeyPress> part_keys;
  std::uint64_t now = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t pause = data[2 * i];
    const std::uint8_t byte = data[2 * i + 1];
    now += pause;
    if (i > 0 && pause >= KeyDecoder::escape_timeout_ms) {
      part.finish();
      for (const KeyPress key : drain(part)) part_keys.push_back(key);
      part.clear();
    }
    if (const auto deadline = whole.deadline())
      check(*deadline <= now - pause + KeyDecoder::escape_timeout_ms);
    whole.feed(byte, now);
    part.feed(byte, 0);
    for (const KeyPress key : drain(whole)) whole_keys.push_back(key);
  }
  whole.tick(now + KeyDecoder::escape_timeout_ms);
  check(!whole.deadline().has_value());
  for (const KeyPress key : drain(whole)) whole_keys.push_back(key);
  part.finish();
  for (const KeyPress key : drain(part)) part_keys.push_back(key);

  check(!whole_keys.empty() && whole_keys.size() <= count);
  for (const KeyPress key : whole_keys) check(key.ch != 0 || key.sc == 0 || known_scan_code(key.sc));
  check(whole_keys == part_keys);
  return 0;
}
