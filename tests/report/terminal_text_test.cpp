// The one escaper every text shown to a person goes through.
#include "report/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrowick::cli {
namespace {

TEST(TerminalText, EscapesEveryByteATerminalWouldActOnAndCutsLongText) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string shown;
  };
  const std::string long_text(81, 'x');
  const Case cases[] = {
      {"plain text, \xc3\xa9 and \xe2\x82\xac", uncut, "plain text, \xc3\xa9 and \xe2\x82\xac"},
      // C0 controls: the common ones by name, the rest in hexadecimal.
      {"a\nb\tc\rd", uncut, "a\\nb\\tc\\rd"},
      {"\x1b[31mRED", uncut, "\\x1B[31mRED"},
      {std::string("x\0y", 3), uncut, "x\\x00y"},
      {"\x1f", uncut, "\\x1F"},
      {"back\\slash", uncut, "back\\\\slash"},
      {"\x7f", uncut, "\\x7F"},
      // C1 controls as UTF-8, the first and the last; the next character is text.
      {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0", uncut, "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F\xc2\xa0"},
      // Invalid UTF-8: a lone continuation, a cut sequence, an overlong form,
      // a surrogate, beyond U+10FFFF, a byte never used.
      {"\x80", uncut, "\\x80"},
      {"\xe2\x82", uncut, "\\xE2\\x82"},
      {"\xc0\xaf", uncut, "\\xC0\\xAF"},
      {"\xed\xa0\x80", uncut, "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", uncut, "\\xF4\\x90\\x80\\x80"},
      {"\xff", uncut, "\\xFF"},
      // Long text is cut after the bytes allowed, never inside a character.
      {long_text, 80, std::string(80, 'x') + "..."},
      {std::string(79, 'x') + "\xc3\xa9", 80, std::string(79, 'x') + "..."},
      {std::string(80, 'x'), 80, std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.text, c.max_bytes), c.shown);
  }
  EXPECT_EQ(in_quotes(long_text), "'" + std::string(80, 'x') + "...'");
}

}  // namespace
}  // namespace ferrowick::cli
