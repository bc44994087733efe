/*
 * Checks how a terminal's name and its terminfo entry become the set of things the screen may use.
 * look_up_terminfo finds the entry, decide_capabilities turns it into capabilities or falls back
 * to the name when there is none, and shows_mode_nine sums them up. The decisions are first tested
 * with entries written by hand, which need no database, and then with the system's own entries,
 * where the build has the database linked. The clearing sequences and the rule for colour by name
 * are tested separately.
 */
#include "platform/linux/terminal_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ferrowick::platform {
namespace {

// An entry's number of colours becomes a yes or no, with 8 as the lowest yes; its flags are
// expected back in the same positions. Without an entry the name decides everything at once:
// "xterm-newer" gets all five capabilities, "vt999" and an unset name get none.
TEST(TerminalKind, TheDatabaseEntryDecidesAndTheNameOnlyWithoutOne) {
  const TerminfoEntry everything{256, true, true, true, true};
  // The rows with 8 and 7 colours sit on either side of the limit, and -1 stands for an entry that
  // has no colours.
  const struct Case {
    const char* name;
    const char* term;
    std::optional<TerminfoEntry> entry;
    TerminalCapabilities expected;
  } cases[] = {
      {"xterm-256color", "xterm-256color", everything, {true, true, true, true, true}},
      {"8 colours are enough (Eterm, cons25)",
       "Eterm",
       TerminfoEntry{8, true, true, true, true},
       {true, true, true, true, true}},
      {"7 colours are not", "odd", TerminfoEntry{7, true, true, true, true}, {false, true, true, true, true}},
      // A colour name that the database says has none is refused.
      {"no colours (xterm-r6)",
       "xterm-r6",
       TerminfoEntry{-1, true, false, true, true},
       {false, true, false, true, true}},
      {"no alternate screen (linux)",
       "linux",
       TerminfoEntry{8, false, true, true, true},
       {true, false, true, true, true}},
      {"no cursor hiding (pcansi)",
       "pcansi",
       TerminfoEntry{8, false, false, true, true},
       {true, false, false, true, true}},
      {"dumb has an entry without colours",
       "dumb",
       TerminfoEntry{-1, false, false, false, false},
       {false, false, false, false, false}},
      {"unknown colour name: the name rules", "xterm-newer", std::nullopt, {true, true, true, true, true}},
      {"unknown other name: the name rules", "vt999", std::nullopt, {false, false, false, false, false}},
      {"unset", nullptr, std::nullopt, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    // The case's name labels a failure because term is null in the last case.
    SCOPED_TRACE(c.name);
    const TerminalCapabilities got = decide_capabilities(c.term, c.entry);
    // Compared field by field, so that a failure names the capability that is wrong.
    EXPECT_EQ(got.colour, c.expected.colour);
    EXPECT_EQ(got.alternate_screen, c.expected.alternate_screen);
    EXPECT_EQ(got.cursor_hiding, c.expected.cursor_hiding);
    EXPECT_EQ(got.cursor_addressing, c.expected.cursor_addressing);
    EXPECT_EQ(got.clearing, c.expected.clearing);
  }
}

// The values are colour, alternate screen, cursor hiding, cursor addressing and clearing. The
// first line leaves out the second and third, which mode nine can do without; each other line
// takes away just one of those it needs. The extra parentheses keep the commas within the braces
// from splitting the macro's argument.
TEST(TerminalKind, ModeNineNeedsColourAddressingAndClearing) {
  EXPECT_TRUE((TerminalCapabilities{true, false, false, true, true}.shows_mode_nine()));
  EXPECT_FALSE((TerminalCapabilities{false, true, true, true, true}.shows_mode_nine()));
  EXPECT_FALSE((TerminalCapabilities{true, true, true, false, true}.shows_mode_nine()));
  EXPECT_FALSE((TerminalCapabilities{true, true, true, true, false}.shows_mode_nine()));
}

// The entries of the system's database (ncurses-base, on every Debian
// system) that the decisions above stand for.
TEST(TerminalKind, EntriesReadFromTheSystemDatabase) {
  // The skip returns from the test at once, so nothing below runs without the database.
  if (!terminal_database_linked()) GTEST_SKIP() << "built without the terminal database";
  // "xterm-r6" has an alternate screen but no colours, so it fails for mode nine; "cons25" and
  // "pcansi" lack both optional features and still pass.
  const struct Case {
    const char* term;
    bool mode_nine;
    bool alternate_screen;
    bool cursor_hiding;
  } cases[] = {
      {"xterm-256color", true, true, true}, {"screen", true, true, true},   {"Eterm", true, true, true},
      {"linux", true, false, true},         {"cons25", true, false, false}, {"pcansi", true, false, false},
      {"xterm-r6", false, true, false},     {"dumb", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const std::optional<TerminfoEntry> entry = look_up_terminfo(c.term);
    // Stops the test if the entry is missing. Going on would let the name decide, and the
    // expectations could then hold without the database having been read.
    ASSERT_TRUE(entry.has_value());
    const TerminalCapabilities caps = decide_capabilities(c.term, entry);
    EXPECT_EQ(caps.shows_mode_nine(), c.mode_nine);
    EXPECT_EQ(caps.alternate_screen, c.alternate_screen);
    EXPECT_EQ(caps.cursor_hiding, c.cursor_hiding);
  }
  // An unknown, an empty and an unset name all come back as no entry, which is the state that
  // hands the decision to the name.
  EXPECT_FALSE(look_up_terminfo("no-such-terminal-anywhere").has_value());
  EXPECT_FALSE(look_up_terminfo("").has_value());
  EXPECT_FALSE(look_up_terminfo(nullptr).has_value());
}

// The clearing sequences as the terminal is to get them: vt100's padding
// left out, none for a terminal without them or without an entry.
TEST(TerminalKind, ClearingSequencesFromTheSystemDatabase) {
  if (!terminal_database_linked()) GTEST_SKIP() << "built without the terminal database";
  // Both strings are ANSI erase sequences: the first clears from the cursor to the end of the
  // line, the second to the end of the screen.
  const struct {
    const char* term;
    std::string line_end;
    std::string screen_end;
  } cases[] = {{"xterm-256color", "\033[K", "\033[J"}, {"screen", "\033[K", "\033[J"},
               {"vt100", "\033[K", "\033[J"},          {"dumb", "", ""},
               {"no-such-terminal-anywhere", "", ""},  {nullptr, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "unset" : c.term);
    const ClearingSequences clearing = look_up_clearing(c.term);
    EXPECT_EQ(clearing.line_end, c.line_end);
    EXPECT_EQ(clearing.screen_end, c.screen_end);
  }
}

// The rule works on the name alone, so this test runs with or without the terminal database.
TEST(TermShowsColour, ColourTerminalsByName) {
  // Many names are near misses of each other. "xterm-kitty" has colour but "xterminal" does not,
  // so a known name must end there or be followed by a separator; "st-256color" and "sterm" differ
  // in the same way. A suffix can also overrule the name before it: "xterm-mono" and "screen-m"
  // lose colour, while "vt100-color" gains it.
  const struct {
    std::string_view term;
    bool colour;
  } names[] = {{"", false},
               {"dumb", false},
               {"vt100", false},
               {"vt220", false},
               {"xterm-mono", false},
               {"screen-m", false},
               {"xterminal", false},
               {"sterm", false},
               {"xterm", true},
               {"xterm-256color", true},
               {"screen", true},
               {"screen.xterm-256color", true},
               {"tmux-256color", true},
               {"linux", true},
               {"rxvt-unicode", true},
               {"st-256color", true},
               {"vt100-color", true},
               {"putty", true},
               {"alacritty", true},
               {"xterm-kitty", true}};
  for (const auto& name : names) EXPECT_EQ(term_shows_colour(name.term), name.colour) << name.term;
}

}  // namespace
}  // namespace ferrowick::platform
