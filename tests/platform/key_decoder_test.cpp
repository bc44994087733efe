#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowick::platform {
namespace {

using Keys = std::vector<KeyPress>;

Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.has_key()) keys.push_back(decoder.take_key());
  return keys;
}

Keys decode(std::string_view bytes, std::uint64_t now = 1000) {
  KeyDecoder decoder;
  for (const char byte : bytes) decoder.feed(static_cast<std::uint8_t>(byte), now);
  decoder.tick(now);
  EXPECT_FALSE(decoder.deadline().has_value()) << "a complete input left a sequence held";
  return drain(decoder);
}

constexpr KeyPress scan(std::uint8_t code) { return KeyPress{0, code}; }
constexpr KeyPress ch(std::uint8_t code) { return KeyPress{code, 0}; }

struct Case {
  std::string_view bytes;
  Keys keys;
};

std::string printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x" + std::to_string(b) + " ";
    } else {
      out += c;
    }
  }
  return out;
}

// Each listed key from the sequences of xterm (normal and application
// cursor mode, with modifiers), VT220, the Linux console, tmux/screen and rxvt.
const std::vector<Case> key_table = {
    // F1-F4: xterm/tmux/screen SS3, VT220/rxvt CSI n~, Linux console, modified xterm.
    {"\x1bOP", {scan(59)}},
    {"\x1b[11~", {scan(59)}},
    {"\x1b[[A", {scan(59)}},
    {"\x1b[1;5P", {scan(59)}},
    {"\x1bO2P", {scan(59)}},
    {"\x1bOQ", {scan(60)}},
    {"\x1b[12~", {scan(60)}},
    {"\x1b[[B", {scan(60)}},
    {"\x1b[1;2Q", {scan(60)}},
    {"\x1bOR", {scan(61)}},
    {"\x1b[13~", {scan(61)}},
    {"\x1b[[C", {scan(61)}},
    {"\x1bOS", {scan(62)}},
    {"\x1b[14~", {scan(62)}},
    {"\x1b[[D", {scan(62)}},
    {"\x1b[15~", {scan(63)}},
    {"\x1b[[E", {scan(63)}},
    {"\x1b[15;5~", {scan(63)}},
    {"\x1b[17~", {scan(64)}},
    {"\x1b[18~", {scan(65)}},
    {"\x1b[19~", {scan(66)}},
    {"\x1b[20~", {scan(67)}},
    {"\x1b[21~", {scan(68)}},
    {"\x1b[21^", {scan(68)}},
    {"\x1b[23~", {scan(133)}},
    {"\x1b[23$", {scan(133)}},
    {"\x1b[23;2~", {scan(133)}},
    {"\x1b[24~", {scan(134)}},
    {"\x1b[24@", {scan(134)}},
    {"\x1b[24;7~", {scan(134)}},
    // Cursor keys: normal mode, application mode, modified, rxvt shift and ctrl.
    {"\x1b[A", {scan(72)}},
    {"\x1bOA", {scan(72)}},
    {"\x1b[1;5A", {scan(72)}},
    {"\x1b[a", {scan(72)}},
    {"\x1bOa", {scan(72)}},
    {"\x1b[B", {scan(80)}},
    {"\x1bOB", {scan(80)}},
    {"\x1b[1;3B", {scan(80)}},
    {"\x1b[b", {scan(80)}},
    {"\x1b[D", {scan(75)}},
    {"\x1bOD", {scan(75)}},
    {"\x1b[1;2D", {scan(75)}},
    {"\x1bOd", {scan(75)}},
    {"\x1b[C", {scan(77)}},
    {"\x1bOC", {scan(77)}},
    {"\x1b[1;6C", {scan(77)}},
    {"\x1b[c", {scan(77)}},
    // Home and End: xterm both modes, VT220/Linux/tmux/screen, rxvt.
    {"\x1b[H", {scan(71)}},
    {"\x1bOH", {scan(71)}},
    {"\x1b[1~", {scan(71)}},
    {"\x1b[7~", {scan(71)}},
    {"\x1b[1;5H", {scan(71)}},
    {"\x1b[F", {scan(79)}},
    {"\x1bOF", {scan(79)}},
    {"\x1b[4~", {scan(79)}},
    {"\x1b[8~", {scan(79)}},
    {"\x1b[8^", {scan(79)}},
    // Insert and Delete.
    {"\x1b[2~", {scan(82)}},
    {"\x1b[2;5~", {scan(82)}},
    {"\x1b[2^", {scan(82)}},
    {"\x1b[3~", {scan(83)}},
    {"\x1b[3;2~", {scan(83)}},
    {"\x1b[3$", {scan(83)}},
    // Page keys, the keypad centre, Shift-Tab: their PC scan codes.
    {"\x1b[5~", {scan(73)}},
    {"\x1b[6~", {scan(81)}},
    {"\x1b[E", {scan(76)}},
    {"\x1b[Z", {scan(15)}},
    // Keypad in application mode gives its characters.
    {"\x1bOM", {ch(13)}},
    {"\x1bOp", {ch('0')}},
    {"\x1bOy", {ch('9')}},
    {"\x1bOk", {ch('+')}},
    // Plain bytes are keys with their own code, 128-255 included.
    {"A", {ch('A')}},
    {"\r", {ch(13)}},
    {"\x03", {ch(3)}},
    {"\x7f", {ch(127)}},
    {std::string_view("\0", 1), {ch(0)}},
    {"\x80", {ch(0x80)}},
    {"\xe0", {ch(0xE0)}},
    {"\xff", {ch(0xFF)}},
    {"\xc3\xa9", {ch(0xC3), ch(0xA9)}},
    {"\x9b"
     "A",
     {ch(0x9B), ch('A')}},
    // Complete but unknown sequences: one Escape key each.
    {"\x1b[25~", {ch(27)}},
    {"\x1b[200~", {ch(27)}},
    {"\x1b[?1;2c", {ch(27)}},
    {"\x1b[<0;3;4M", {ch(27)}},
    {"\x1bOz", {ch(27)}},
    {"\x1b[99999999999999~", {ch(27)}},
    {"\x1b[1 q", {ch(27)}},
    // Broken sequences: every byte held becomes a key, then the breaker.
    {"\x1bx", {ch(27), ch('x')}},
    {"\x1b\x1b[A", {ch(27), scan(72)}},
    {"\x1b[1\x03", {ch(27), ch('['), ch('1'), ch(3)}},
    {"\x1b[[Z", {ch(27), ch('['), ch('['), ch('Z')}},
    {"\x1b[\xff", {ch(27), ch('['), ch(0xFF)}},
    {"\x1bO\r", {ch(27), ch('O'), ch(13)}},
    {"\x1b[A\x1b[B"
     "q",
     {scan(72), scan(80), ch('q')}},
};

TEST(KeyDecoder, DecodesEveryKeyFromTheSequencesOfEachTerminalFamily) {
  for (const Case& c : key_table) {
    EXPECT_EQ(decode(c.bytes), c.keys) << printable(c.bytes);
  }
}

TEST(KeyDecoder, EscapeAloneIsKey27OnlyAfterTheWait) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 1000);
  decoder.tick(1000 + KeyDecoder::escape_timeout_ms - 1);
  EXPECT_FALSE(decoder.has_key());
  ASSERT_EQ(decoder.deadline(), 1000 + KeyDecoder::escape_timeout_ms);
  decoder.tick(1000 + KeyDecoder::escape_timeout_ms);
  EXPECT_EQ(drain(decoder), Keys{ch(27)});
  EXPECT_FALSE(decoder.deadline().has_value());
}

struct Timed {
  std::string_view bytes;
  std::uint64_t at;
};

Keys decode_timed(const std::vector<Timed>& parts, std::uint64_t end) {
  KeyDecoder decoder;
  for (const Timed& part : parts) {
    for (const char byte : part.bytes) decoder.feed(static_cast<std::uint8_t>(byte), part.at);
  }
  decoder.tick(end);
  return drain(decoder);
}

TEST(KeyDecoder, SplitSequencesJoinWithinTheWaitAndBreakAfterIt) {
  // Each pause shorter than the wait: still one key, however long in all.
  EXPECT_EQ(decode_timed({{"\x1b", 0}, {"[", 40}, {"1", 80}, {"5~", 120}}, 120), Keys{scan(63)});
  EXPECT_EQ(decode_timed({{"\x1bO", 0}, {"P", 49}}, 49), Keys{scan(59)});
  // A pause as long as the wait: Escape, then the rest as typed keys.
  EXPECT_EQ(decode_timed({{"\x1b", 0}, {"[A", 50}}, 50), (Keys{ch(27), ch('['), ch('A')}));
  // Half a sequence and then nothing: its bytes come out after the wait.
  EXPECT_EQ(decode_timed({{"\x1b[1;", 0}}, 60), (Keys{ch(27), ch('['), ch('1'), ch(';')}));
  EXPECT_EQ(decode_timed({{"\x1b[1;", 0}}, 49), Keys{});
}

TEST(KeyDecoder, FinishGivesWhatIsHeldAndClearForgetsIt) {
  KeyDecoder decoder;
  decoder.feed(0x1B, 0);
  decoder.feed('[', 0);
  decoder.finish();
  EXPECT_EQ(drain(decoder), (Keys{ch(27), ch('[')}));
  decoder.feed('a', 0);
  decoder.feed(0x1B, 0);
  decoder.clear();
  EXPECT_FALSE(decoder.has_key());
  EXPECT_FALSE(decoder.deadline().has_value());
  decoder.feed('b', 0);
  EXPECT_EQ(drain(decoder), Keys{ch('b')});
}

TEST(KeyDecoder, AnOverlongSequenceIsBrokenIntoItsBytes) {
  std::string bytes = "\x1b[";
  bytes.append(40, '1');
  bytes += 'A';
  const Keys keys = decode(bytes);
  ASSERT_EQ(keys.size(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(keys[i], ch(static_cast<std::uint8_t>(bytes[i]))) << i;
}

TEST(KeyDecoder, GarbageAlwaysGivesKeysAndNeverHoldsInput) {
  std::mt19937 random(20261222);
  // Bytes that start and continue sequences are common, so sequences form.
  const std::string alphabet = "\x1b\x1b\x1b[[O;0123456789~^$@ABCDHFPQRSZabcdxz\x03\r\x7f\x80\xff";
  for (int trial = 0; trial < 2000; ++trial) {
    KeyDecoder decoder;
    const std::size_t length = 1 + random() % 40;
    std::uint64_t now = 0;
    for (std::size_t i = 0; i < length; ++i) {
      now += random() % 30;
      decoder.feed(static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]), now);
    }
    decoder.tick(now + KeyDecoder::escape_timeout_ms);
    EXPECT_FALSE(decoder.deadline().has_value());
    const Keys keys = drain(decoder);
    EXPECT_GE(keys.size(), 1u);
    EXPECT_LE(keys.size(), length);
  }
}

}  // namespace
}  // namespace ferrowick::platform
