/*
 * Drives a TextConsole against a recording fake and compares the console's own model of cells and
 * cursor with the fake's screen, event log and output bytes. Built with true, the console draws on
 * a screen of 25 rows and 80 columns; built with false, it writes plain bytes with CR LF line ends
 * and tracks a stream column. The screen is taken at first use, by an attach when text is drawn in
 * the start-up mode or by an open when mode 9 is selected, and the restore closes it only if it
 * was taken. Text that stays on the line is queued until a line end, a report or the restore sends
 * it out.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "error/error.h"
#include "platform/discarding_console.h"
#include "support/fake_console.h"

namespace ferrowick {
namespace {

using platform::Cell;
using platform::FakeConsole;

// Everything a failed operation must leave as it was.
struct Snapshot {
  int mode;
  int row;
  int column;
  int foreground;
  bool used;
  // The log is compared whole, so an operation that touched the platform and then undid its effect
  // would still show up.
  std::vector<std::string> events;
  decltype(FakeConsole::screen) drawn;
  int scrolls;
  // The defaulted comparison takes in each member, so a field added here is checked without
  // further code, provided snapshot() fills it.
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class ConsoleTest : public testing::Test {
 protected:
  FakeConsole fake;
  // Members are initialised in the order they are declared, so the fake has to stand above the
  // console that is built on it.
  TextConsole console{fake, true};

  Snapshot snapshot() const {
    // The values are matched to the members of Snapshot by position. The first four are all int,
    // so a swapped pair would compile and give misleading failures.
    return {console.display_mode(),
            console.cursor_row(),
            console.cursor_column(),
            console.foreground(),
            console.used(),
            fake.events,
            fake.screen,
            fake.scrolls};
  }

  // The terminal shows exactly the model, and its cursor stands where plain
  // output continues (column 80 while a wrap is pending).
  void expect_drawn_as_model() const {
    // Rows and columns count from 1 in the console and from 0 in the fake's array, hence the
    // subtraction. The assertion inside the loop leaves only this helper at the first wrong cell,
    // so one fault does not produce 2000 messages.
    for (int row = 1; row <= TextConsole::rows; ++row) {
      for (int column = 1; column <= TextConsole::columns; ++column) {
        const Cell drawn =
            fake.screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
        ASSERT_EQ(drawn, console.cell(row, column)) << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(fake.cursor_row, console.cursor_row());
    // After text that ends in column 80 the model says 81, a place the terminal does not have; its
    // cursor stays at 80.
    EXPECT_EQ(fake.cursor_column, std::min(console.cursor_column(), 80));
  }
};

// Runs an operation that must raise error 5.
template <typename Operation>
void expect_error_5(Operation operation) {
  // Only RuntimeError is caught. An exception of another type passes through and fails the test by
  // itself.
  try {
    operation();
    ADD_FAILURE() << "no error raised";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), error_code::illegal_function_call);
  }
}

// "abc...zabc..." of the given length: each cell says where in the text it is.
std::string letters(std::size_t length) {
  std::string text;
  // The letter repeats after 26 cells: the 81st character has index 80, and 80 % 26 = 2 gives 'c'.
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST_F(ConsoleTest, ModeNineOpensAClearedScreenInWhite) {
  // Building the console takes nothing from the platform; the first event appears only with the
  // mode change.
  EXPECT_FALSE(console.used());
  EXPECT_TRUE(fake.events.empty());
  console.select_display_mode(9);
  EXPECT_TRUE(console.used());
  EXPECT_EQ(console.display_mode(), 9);
  EXPECT_EQ(fake.events, std::vector<std::string>{"screen_open"});
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 15);
  console.print_text("A", ItemEnd::StayOnLine);
  EXPECT_EQ(console.cell(1, 1), (Cell{'A', 15}));
  expect_drawn_as_model();
}

TEST_F(ConsoleTest, ModeNineAgainLeavesScreenAndCursorUntouched) {
  console.select_display_mode(9);
  console.set_colour(4);
  console.print_text("banner", ItemEnd::StayOnLine);
  console.move_cursor(5, 7);
  const Snapshot before = snapshot();
  // Flushes are not part of the snapshot, so they are compared separately: selecting the current
  // mode again must not even send an update.
  const int flushes = fake.flushes;
  console.select_display_mode(9);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(fake.flushes, flushes);
  EXPECT_EQ(console.cell(1, 1), (Cell{'b', 4}));
}

TEST_F(ConsoleTest, ModeNineOnScreenWithoutColourFailsAndTakesNothing) {
  fake.colour_screen = false;
  // The colour check has to come before the screen is taken. Otherwise the restore below would
  // close a screen that was never opened.
  expect_error_5([&] { console.select_display_mode(9); });
  EXPECT_EQ(console.display_mode(), 3);
  EXPECT_FALSE(console.used());
  EXPECT_TRUE(fake.events.empty());
  console.restore_startup_screen();
  EXPECT_TRUE(fake.events.empty());
}

TEST_F(ConsoleTest, ModeNineSelectedAfterDrawingClearsTheScreen) {
  console.print_text("before", ItemEnd::EndLine);
  console.select_display_mode(9);
  // A cleared cell is a blank in colour 0, not a blank in the current foreground. Tests use this
  // to tell untouched cells from drawn blanks.
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 0}));
  EXPECT_EQ(console.cursor_row(), 1);
  // The screen is already attached when the mode changes, and the open follows directly, with no
  // close in between.
  EXPECT_EQ(fake.events, (std::vector<std::string>{"screen_attach", "screen_open"}));
  expect_drawn_as_model();
}

// What the system left on the screen before the program started.
void fill_with_system_text(FakeConsole& fake) {
  // This writes into the fake's screen behind the console's back, so the model knows nothing of
  // the dots. Tests that use it compare chosen cells instead of calling expect_drawn_as_model().
  for (auto& row : fake.screen) row.fill(Cell{'.', 7});
  const std::string_view prompt = "C:\\>";
  for (std::size_t i = 0; i < prompt.size(); ++i)
    fake.screen[1][i] = Cell{static_cast<std::uint8_t>(prompt[i]), 7};
}

TEST_F(ConsoleTest, BeforeTheFirstModeChangeTheScreenStaysAsTheSystemLeftIt) {
  fill_with_system_text(fake);
  console.set_colour(4);
  console.move_cursor(3, 1);
  console.print_text("abc", ItemEnd::EndLine);
  // Used in the start-up mode, not opened: nothing cleared.
  EXPECT_EQ(fake.events, std::vector<std::string>{"screen_attach"});
  EXPECT_EQ(console.display_mode(), 3);
  // The dots after the prompt and after "abc" show that only printed cells are sent. Redrawing
  // whole rows from the model would wipe out what the system left there.
  EXPECT_EQ(fake.screen_row(2).substr(0, 6), "C:\\>..");
  EXPECT_EQ(fake.screen_row(3).substr(0, 4), "abc.");
  EXPECT_EQ(fake.screen[2][0], (Cell{'a', 4}));

  // The layout never changed: the restore leaves the contents, model and
  // screen alike, and puts the start-up colour back.
  console.restore_startup_screen();
  EXPECT_EQ(fake.events, (std::vector<std::string>{"screen_attach", "screen_close"}));
  EXPECT_FALSE(fake.screen_is_open);
  EXPECT_EQ(fake.screen_row(2).substr(0, 6), "C:\\>..");
  EXPECT_EQ(fake.screen_row(3).substr(0, 4), "abc.");
  EXPECT_EQ(console.cell(3, 1), (Cell{'a', 4}));
  // The restore resets the colour to 7 but keeps the cursor on row 4, below the printed line,
  // since the screen was not cleared.
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_FALSE(console.restore_clears_screen());
}

TEST_F(ConsoleTest, AfterAModeChangeTheRestoreClearsTheScreen) {
  fill_with_system_text(fake);
  console.print_text("abc", ItemEnd::StayOnLine);
  // Drawing alone does not make the restore clear the screen; the mode change does. The answer
  // must be read before the restore, as the check further down does.
  EXPECT_FALSE(console.restore_clears_screen());
  console.select_display_mode(9);
  console.print_text("Result: ", ItemEnd::EndLine);
  EXPECT_TRUE(console.restore_clears_screen());
  console.restore_startup_screen();
  EXPECT_EQ(fake.events, (std::vector<std::string>{"screen_attach", "screen_open", "screen_close"}));
  EXPECT_EQ(fake.screen_row(1), std::string(80, ' '));
  EXPECT_EQ(fake.screen_row(2), std::string(80, ' '));
  EXPECT_EQ(console.display_mode(), 3);
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 0}));
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.foreground(), 7);
}

// The progress line of every pass and the result line reach the terminal in
// one write each.
void progress_line(TextConsole& console, float value) {
  // Each pass returns to the same row and overwrites the line. The items that stay on the line are
  // only queued, and the closing line end sends them together.
  console.move_cursor(5, 1);
  console.print_text("Progress: ", ItemEnd::StayOnLine);
  console.print_number(Single(value), ItemEnd::StayOnLine);
  console.print_text("%  ", ItemEnd::EndLine);
}

void result_line(TextConsole& console) {
  // Empty text with a line end leaves a blank row. That line end does not flush by itself but goes
  // out with the result that follows, which keeps the two line ends to one write.
  console.print_text("", ItemEnd::EndLine);
  console.print_text("Result: ", ItemEnd::StayOnLine);
  console.print_number(Single(12.5f), ItemEnd::EndLine);
}

TEST_F(ConsoleTest, EachProgressLineAndTheResultLineAreOneFlush) {
  console.select_display_mode(9);
  console.set_colour(5);
  const int before = fake.flushes;
  for (int pass = 1; pass <= 3; ++pass) {
    // The values shown are 0, 1 and 1, so the third pass prints the same text as the second and
    // must still flush once.
    const int shown = pass / 2;
    progress_line(console, static_cast<float>(shown));
    EXPECT_EQ(fake.flushes, before + pass) << "pass " << pass;
  }
  result_line(console);
  EXPECT_EQ(fake.flushes, before + 4);
  // The progress line ends with the cursor on row 6, and the empty line moves it to row 7.
  EXPECT_EQ(fake.screen_row(7).substr(0, 15), "Result:  12.5  ");
}

struct ArgumentCase {
  const char* name;
  std::function<void(TextConsole&)> operation;
  // False means the operation must raise error 5 and leave the console as it was; true means only
  // that it must not raise.
  bool accepted;
};

TEST_F(ConsoleTest, ArgumentRangesRaiseError5AndChangeNothing) {
  // Some values would pass if they were cut to a byte before the check: 265 would become mode 9
  // and 256 would become colour 0. The range has to be tested on the full int.
  const ArgumentCase cases[] = {
      {"mode 9", [](TextConsole& c) { c.select_display_mode(9); }, true},
      {"mode 3", [](TextConsole& c) { c.select_display_mode(3); }, false},
      {"mode -1", [](TextConsole& c) { c.select_display_mode(-1); }, false},
      {"mode 265", [](TextConsole& c) { c.select_display_mode(265); }, false},
      {"colour 0", [](TextConsole& c) { c.set_colour(0); }, true},
      {"colour 15", [](TextConsole& c) { c.set_colour(15); }, true},
      {"colour 16", [](TextConsole& c) { c.set_colour(16); }, false},
      {"colour 255", [](TextConsole& c) { c.set_colour(255); }, false},
      {"colour 256", [](TextConsole& c) { c.set_colour(256); }, false},
      {"colour -1", [](TextConsole& c) { c.set_colour(-1); }, false},
      {"cursor 1,1", [](TextConsole& c) { c.move_cursor(1, 1); }, true},
      {"cursor 24,80", [](TextConsole& c) { c.move_cursor(24, 80); }, true},
      {"cursor 25,1", [](TextConsole& c) { c.move_cursor(25, 1); }, true},
      {"cursor 26,1", [](TextConsole& c) { c.move_cursor(26, 1); }, false},
      {"cursor 0,1", [](TextConsole& c) { c.move_cursor(0, 1); }, false},
      {"cursor 1,0", [](TextConsole& c) { c.move_cursor(1, 0); }, false},
      {"cursor 1,81", [](TextConsole& c) { c.move_cursor(1, 81); }, false},
      {"cursor 256,1", [](TextConsole& c) { c.move_cursor(256, 1); }, false},
      {"cursor 1,-1", [](TextConsole& c) { c.move_cursor(1, -1); }, false},
      {"cursor -5,300", [](TextConsole& c) { c.move_cursor(-5, 300); }, false},
  };
  // The ranges hold for a redirected console too, although mode, colour and cursor write nothing
  // there.
  for (const bool redirected : {false, true}) {
    for (const ArgumentCase& test_case : cases) {
      SCOPED_TRACE(testing::Message() << test_case.name << (redirected ? " redirected" : " on screen"));
      FakeConsole platform;
      TextConsole subject(platform, !redirected);
      subject.select_display_mode(9);
      subject.set_colour(4);
      subject.move_cursor(7, 9);
      // On screen, 72 characters from column 9 end exactly in column 80. A refused cursor move
      // must therefore keep column 81 and not settle the wrap early.
      subject.print_text(letters(72), ItemEnd::StayOnLine);  // leaves a wrap pending
      const int row = subject.cursor_row();
      const int column = subject.cursor_column();
      const auto events = platform.events.size();
      const std::string output = platform.output;
      // Accepted cases share the table to mark the edges of the ranges. Their effects are covered
      // by other tests, so nothing is compared after the call.
      if (test_case.accepted) {
        test_case.operation(subject);
        continue;
      }
      expect_error_5([&] { test_case.operation(subject); });
      EXPECT_EQ(subject.display_mode(), 9);
      EXPECT_EQ(subject.foreground(), 4);
      EXPECT_EQ(subject.cursor_row(), row);
      EXPECT_EQ(subject.cursor_column(), column);
      EXPECT_EQ(platform.events.size(), events);
      EXPECT_EQ(platform.output, output);
    }
  }
}

struct FitCase {
  // A cursor column of 81 in this table stands for a full row whose wrap has not happened yet.
  int column;  // where the cursor stands before the text
  std::size_t length;
  ItemEnd end;
  int first_row, first_column;  // where the first character lands
  int last_row, last_column;    // where the last character lands
  int cursor_row, cursor_column;
};

TEST_F(ConsoleTest, FitRuleAndDeferredWrap) {
  using enum ItemEnd;
  // A text fits if it is no longer than 81 - column: from column 71 there is room for 10
  // characters, from 72 for 9. One that does not fit first moves to the next row, unless the
  // cursor is already in column 1, where a line end would gain no room.
  const FitCase cases[] = {
      {1, 10, StayOnLine, 5, 1, 5, 10, 5, 11},
      {71, 10, StayOnLine, 5, 71, 5, 80, 5, 81},  // fits exactly: wrap pending
      {71, 10, EndLine, 5, 71, 5, 80, 6, 1},      // one row down, not two
      {72, 10, StayOnLine, 6, 1, 6, 10, 6, 11},   // does not fit: next row
      {80, 1, StayOnLine, 5, 80, 5, 80, 5, 81},
      {80, 2, StayOnLine, 6, 1, 6, 2, 6, 3},
      {1, 80, StayOnLine, 5, 1, 5, 80, 5, 81},
      {1, 80, EndLine, 5, 1, 5, 80, 6, 1},
      {1, 81, StayOnLine, 5, 1, 6, 1, 6, 2},  // longer than a line: wraps, no line end first
      {1, 81, EndLine, 5, 1, 6, 1, 7, 1},
      {5, 81, StayOnLine, 6, 1, 7, 1, 7, 2},  // line end first, then the wrap
      {1, 160, StayOnLine, 5, 1, 6, 80, 6, 81},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " length " << c.length << " end "
                                    << (c.end == EndLine ? "EndLine" : "StayOnLine"));
    FakeConsole platform;
    TextConsole subject(platform, true);
    subject.select_display_mode(9);
    // The mode change puts the cursor at 1,1, so the start position has to be set after it.
    subject.move_cursor(5, c.column);
    const std::string text = letters(c.length);
    subject.print_text(text, c.end);
    EXPECT_EQ(subject.cell(c.first_row, c.first_column), (Cell{static_cast<std::uint8_t>(text.front()), 15}));
    EXPECT_EQ(subject.cell(c.last_row, c.last_column), (Cell{static_cast<std::uint8_t>(text.back()), 15}));
    EXPECT_EQ(subject.cursor_row(), c.cursor_row);
    EXPECT_EQ(subject.cursor_column(), c.cursor_column);
    EXPECT_EQ(platform.cursor_row, c.cursor_row);
    EXPECT_EQ(platform.cursor_column, std::min(c.cursor_column, 80));
  }
}

TEST_F(ConsoleTest, PendingWrapResolvesOnTheNextCharacterOnly) {
  console.select_display_mode(9);
  console.move_cursor(5, 1);
  console.print_text(letters(80), ItemEnd::StayOnLine);
  console.print_text("", ItemEnd::StayOnLine);  // an empty text always fits
  EXPECT_EQ(console.cursor_row(), 5);
  EXPECT_EQ(console.cursor_column(), 81);
  // With column 81 pending no cell is left on row 5, so this character performs the wrap and lands
  // at 6,1, leaving the cursor in column 2.
  console.print_text("Z", ItemEnd::StayOnLine);
  EXPECT_EQ(console.cell(6, 1), (Cell{'Z', 15}));
  EXPECT_EQ(console.cursor_column(), 2);
  // This leaves a second wrap pending on row 5. If the move did not cancel it, X would replace the
  // Z at 6,1 instead of landing at 9,3.
  console.move_cursor(5, 80);
  console.print_text("Y", ItemEnd::StayOnLine);
  console.move_cursor(9, 3);  // a move ends the pending wrap
  console.print_text("X", ItemEnd::StayOnLine);
  EXPECT_EQ(console.cell(9, 3), (Cell{'X', 15}));
  EXPECT_EQ(console.cell(6, 1), (Cell{'Z', 15}));
  expect_drawn_as_model();
}

TEST_F(ConsoleTest, EmptyTextWithEndLineOnlyMovesDown) {
  console.select_display_mode(9);
  console.move_cursor(5, 12);
  console.print_text("", ItemEnd::EndLine);
  EXPECT_EQ(console.cursor_row(), 6);
  EXPECT_EQ(console.cursor_column(), 1);
  // Colour 0 in each cell shows that moving down draws nothing, not even blanks over the rest of
  // the row.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(console.cell(5, column), (Cell{' ', 0}));
}

TEST_F(ConsoleTest, ProgressLineAndNumbers) {
  console.select_display_mode(9);
  console.set_colour(5);
  console.move_cursor(5, 1);
  console.print_text("Progress: ", ItemEnd::StayOnLine);
  console.print_number(Single(50.0f), ItemEnd::StayOnLine);
  // The number takes four cells, a place for the sign, two digits and a trailing blank, so the
  // cursor goes from column 11 to 15.
  EXPECT_EQ(console.cursor_column(), 15);
  console.print_text("%  ", ItemEnd::EndLine);
  EXPECT_EQ(fake.screen_row(5).substr(0, 18), "Progress:  50 %   ");
  EXPECT_EQ(console.cursor_row(), 6);
  EXPECT_EQ(console.cursor_column(), 1);

  // The trailing blank is drawn in the colour, even before a line end.
  console.print_text("Result: ", ItemEnd::StayOnLine);
  console.print_number(Single(-2.5f), ItemEnd::EndLine);
  EXPECT_EQ(fake.screen_row(6).substr(0, 14), "Result: -2.5  ");
  EXPECT_EQ(console.cell(6, 13), (Cell{' ', 5}));
  EXPECT_EQ(console.cell(6, 14), (Cell{' ', 0}));
  EXPECT_EQ(console.cursor_row(), 7);

  // A number that does not fit with its blank starts the next row.
  console.move_cursor(8, 68);
  // The trailing blank counts in the fit: the text has 13 characters and would just fit from
  // column 68, but with its blank it needs 14.
  console.print_number(Single(12345678.0f), ItemEnd::StayOnLine);  // 14 cells, 13 left
  EXPECT_EQ(fake.screen_row(9).substr(0, 14), " 1.234568E+07 ");
  EXPECT_EQ(console.cursor_column(), 15);
  console.move_cursor(10, 67);
  console.print_number(Single(12345678.0f), ItemEnd::StayOnLine);  // exactly fits
  // Offset 66 in the string is column 67, where the number starts; its blank fills column 80 and
  // leaves a wrap pending.
  EXPECT_EQ(fake.screen_row(10).substr(66), " 1.234568E+07 ");
  EXPECT_EQ(console.cursor_column(), 81);
  expect_drawn_as_model();
}

struct ScrollCase {
  // The row the line end is given on. The cursor ends on row 24 for each of the three: 23 moves
  // down, 24 scrolls and stays, 25 scrolls and goes up one.
  int start_row;
  bool scrolls;
};

TEST_F(ConsoleTest, EndLineScrollsRowsOneToTwentyFourOnly) {
  for (const ScrollCase c : {ScrollCase{23, false}, ScrollCase{24, true}, ScrollCase{25, true}}) {
    SCOPED_TRACE(testing::Message() << "row " << c.start_row);
    FakeConsole platform;
    TextConsole subject(platform, true);
    subject.select_display_mode(9);
    // Each row gets its own letter and colour, so a shifted row can be recognised by both. The
    // text stays on its line, because a line end on row 24 or 25 would scroll while the screen is
    // still being filled.
    for (int row = 1; row <= 25; ++row) {
      // The colour runs from 1 to 15 and is never the 0 of a cleared cell. Row 25 gets 25 % 15 + 1
      // = 11, the value checked below.
      subject.set_colour(row % 15 + 1);
      subject.move_cursor(row, 1);
      subject.print_text(std::string(1, static_cast<char>('A' + row - 1)) + "row", ItemEnd::StayOnLine);
    }
    subject.move_cursor(c.start_row, 40);
    subject.end_line();
    EXPECT_EQ(subject.cursor_row(), 24);
    EXPECT_EQ(subject.cursor_column(), 1);
    EXPECT_EQ(platform.scrolls, c.scrolls ? 1 : 0);
    const int shift = c.scrolls ? 1 : 0;
    // After a scroll, rows 1 to 23 hold what was on rows 2 to 24; row 23, for example, starts with
    // 'X'. Row 24 is new and is checked as blank.
    for (int row = 1; row <= 24 - shift; ++row) {
      const int from = row + shift;
      EXPECT_EQ(subject.cell(row, 1),
                (Cell{static_cast<std::uint8_t>('A' + from - 1), static_cast<std::uint8_t>(from % 15 + 1)}))
          << "row " << row;
    }
    if (c.scrolls) {
      for (int column = 1; column <= 80; ++column) EXPECT_EQ(subject.cell(24, column), (Cell{' ', 0}));
    }
    // Row 25 lies outside the scrolled area and must keep its letters and colour even when the
    // line end was given on it.
    EXPECT_EQ(subject.cell(25, 1), (Cell{'Y', 11}));
    EXPECT_EQ(subject.cell(25, 2), (Cell{'r', 11}));
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(platform.screen_row(row),
                [&] {
                  // Builds the row as the model has it, so the scroll done by the platform is
                  // compared with the one done in the model.
                  std::string text;
                  for (int column = 1; column <= 80; ++column)
                    text += static_cast<char>(subject.cell(row, column).ch);
                  return text;
                }())
          << "row " << row;
  }
}

TEST_F(ConsoleTest, WrapOnRowTwentyFiveScrollsAndContinuesOnRowTwentyFour) {
  console.select_display_mode(9);
  console.move_cursor(25, 1);
  console.print_text(letters(81), ItemEnd::StayOnLine);
  EXPECT_EQ(fake.scrolls, 1);
  // The 80 letters stay on row 25 because the scroll moves only the rows above it. The text goes
  // on in row 24, above its own beginning.
  EXPECT_EQ(fake.screen_row(25), letters(80));
  EXPECT_EQ(console.cell(24, 1), (Cell{'c', 15}));  // the 81st letter
  EXPECT_EQ(console.cursor_row(), 24);
  EXPECT_EQ(console.cursor_column(), 2);
  expect_drawn_as_model();
}

TEST_F(ConsoleTest, RestoreGivesTheScreenBackOnlyWhenUsed) {
  // Nothing was taken yet, so there is nothing to give back and no event may appear.
  console.restore_startup_screen();
  EXPECT_TRUE(fake.events.empty());
  console.select_display_mode(9);
  console.print_text("x", ItemEnd::EndLine);
  console.restore_startup_screen();
  EXPECT_EQ(fake.events, (std::vector<std::string>{"screen_open", "screen_close"}));
  EXPECT_FALSE(fake.screen_is_open);
}

struct StreamCase {
  const char* name;
  std::function<void(TextConsole&)> operations;
  std::string bytes;
  // The column of the next byte, counted from 1. A stream has no right edge, so it can pass 81:
  // after 100 characters it is 101.
  int stream_column;
};

TEST(RedirectedConsole, WritesPlainBytesWithCrLf) {
  const std::string x75(75, 'x');
  // The fit rule works on the stream column. After 75 characters five places are left, so "12345"
  // stays and "123456" starts a new line. In the number case "-1 " takes three of them, and " 100
  // " needs five where two remain.
  const StreamCase cases[] = {
      {"line", [](TextConsole& c) { c.print_text("Banner", ItemEnd::EndLine); }, "Banner\r\n", 1},
      {"progress",
       [](TextConsole& c) {
         c.move_cursor(5, 1);
         c.print_text("Progress: ", ItemEnd::StayOnLine);
         c.print_number(Single(50.0f), ItemEnd::StayOnLine);
         c.print_text("%  ", ItemEnd::EndLine);
       },
       "Progress:  50 %  \r\n", 1},
      {"result",
       [](TextConsole& c) {
         c.print_text("", ItemEnd::EndLine);
         c.print_text("Result: ", ItemEnd::StayOnLine);
         c.print_number(Single(12.34567f), ItemEnd::EndLine);
       },
       "\r\nResult:  12.34567 \r\n", 1},
      {"fits exactly",
       [&](TextConsole& c) {
         c.print_text(x75, ItemEnd::StayOnLine);
         c.print_text("12345", ItemEnd::StayOnLine);
       },
       x75 + "12345", 81},
      {"does not fit",
       [&](TextConsole& c) {
         c.print_text(x75, ItemEnd::StayOnLine);
         c.print_text("123456", ItemEnd::StayOnLine);
       },
       x75 + "\r\n123456", 7},
      {"number does not fit",
       [&](TextConsole& c) {
         c.print_text(x75, ItemEnd::StayOnLine);
         c.print_number(Single(-1.0f), ItemEnd::StayOnLine);
         c.print_number(Single(100.0f), ItemEnd::StayOnLine);
       },
       x75 + "-1 \r\n 100 ", 6},
      {"no wrap in the stream",
       [](TextConsole& c) {
         c.print_text(std::string(100, 'y'), ItemEnd::StayOnLine);
         c.print_text("", ItemEnd::StayOnLine);
       },
       std::string(100, 'y'), 101},
      {"past the end, next text starts a line",
       [](TextConsole& c) {
         // At column 101 there is no room left, so even one character gets a line end first. The
         // empty text in the case before needs no room and adds none.
         c.print_text(std::string(100, 'y'), ItemEnd::StayOnLine);
         c.print_text("z", ItemEnd::StayOnLine);
       },
       std::string(100, 'y') + "\r\nz", 2},
      {"mode, colour and cursor write nothing",
       [](TextConsole& c) {
         c.select_display_mode(9);
         c.set_colour(4);
         c.move_cursor(25, 80);
         c.select_display_mode(9);
       },
       "", 1},
      {"end_line alone", [](TextConsole& c) { c.end_line(); }, "\r\n", 1},
      {"restore writes nothing",
       [](TextConsole& c) {
         c.print_text("a", ItemEnd::StayOnLine);
         c.restore_startup_screen();
       },
       "a", 2},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsole platform;
    platform.colour_screen = false;  // a redirected stream has no display to ask
    TextConsole subject(platform, false);
    c.operations(subject);
    // Cases without a line end leave their text queued; without this flush the output would still
    // lack it.
    platform.flush_output();
    EXPECT_EQ(platform.output, c.bytes);
    EXPECT_EQ(subject.stream_column(), c.stream_column);
    // Looking for the prefix at position 0 shows that the event is a write. Opening, attaching or
    // closing a screen would be logged under another name, even though some cases select a mode or
    // restore.
    for (const std::string& event : platform.events) EXPECT_EQ(event.rfind("write:", 0), 0u) << event;
    EXPECT_EQ(platform.output.find('\x1b'), std::string::npos);
  }
}

TEST(RedirectedConsole, OneWritePerLine) {
  FakeConsole platform;
  TextConsole subject(platform, false);
  progress_line(subject, 50.0f);
  EXPECT_EQ(platform.events, std::vector<std::string>{"write:Progress:  50 %  \r\n"});
  result_line(subject);
  EXPECT_EQ(platform.events[1], "write:\r\nResult:  12.5 \r\n");
  // A line end of the fit rule is part of the line that follows it.
  subject.print_text(std::string(78, 'x'), ItemEnd::StayOnLine);
  // The 78 characters are still queued, so the count stays at 2. The number needs nine places
  // where two are left; its extra line end joins the queue, and one write carries both lines.
  EXPECT_EQ(platform.writes, 2);
  subject.print_number(Single(1234567.0f), ItemEnd::EndLine);
  EXPECT_EQ(platform.writes, 3);
  EXPECT_EQ(platform.events[2], "write:" + std::string(78, 'x') + "\r\n 1234567 \r\n");
  // What is queued is written at the end, and before a report.
  subject.print_text("Progress: ", ItemEnd::StayOnLine);
  // The report is added behind the queued text and sent with it, so the order of the output is
  // kept.
  platform.write_output("\r\nreport\r\n");
  EXPECT_EQ(platform.events[3], "write:Progress: \r\nreport\r\n");
  subject.print_text("tail", ItemEnd::StayOnLine);
  // No line end follows "tail", so the restore is what sends it. On a redirected console that
  // write is its only event.
  subject.restore_startup_screen();
  EXPECT_EQ(platform.events.back(), "write:tail");
}

// The sink of a measured run is handed every byte a redirected console
// writes, so the formatting stays in what is measured.
TEST(RedirectedConsole, TheDiscardingSinkIsHandedEveryByte) {
  FakeConsole recorded;
  platform::DiscardingConsole sink;
  TextConsole to_fake(recorded, false);
  TextConsole to_sink(sink, false);
  // Both consoles get the same calls, so their byte counts can differ only through the sink.
  for (TextConsole* subject : {&to_fake, &to_sink}) {
    subject->select_display_mode(9);
    progress_line(*subject, 50.0f);
    result_line(*subject);
    subject->print_text(std::string(78, 'x'), ItemEnd::StayOnLine);
    subject->print_number(Single(1234567.0f), ItemEnd::StayOnLine);
    // The last number has no line end and is still queued here. The restore sends it, and only
    // then can the two counts be compared.
    subject->restore_startup_screen();
  }
  // Guards against a pass in which neither console wrote anything and both counts were 0.
  ASSERT_GT(recorded.output.size(), 100u);
  EXPECT_EQ(sink.discarded_bytes(), recorded.output.size());
}

}  // namespace
}  // namespace ferrowick
