#include "platform/linux/terminal_screen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/linux/cp437.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

// What the fake write calls do, one entry per call; past the end every call
// takes everything.
struct WriteStep {
  long result;  // bytes taken, or -1
  int error = 0;
};

struct FakeTerminal {
  static inline std::string written;
  static inline std::deque<WriteStep> steps;
  static inline int calls = 0;
  static inline int waits = 0;

  static long write(int, const void* bytes, std::size_t count) {
    ++calls;
    long take = static_cast<long>(count);
    if (!steps.empty()) {
      const WriteStep step = steps.front();
      steps.pop_front();
      if (step.result < 0) {
        errno = step.error;
        return -1;
      }
      take = std::min(take, step.result);
    }
    written.append(static_cast<const char*>(bytes), static_cast<std::size_t>(take));
    return take;
  }
  static void wait_writable(int, int) { ++waits; }
};

// Sends every write of the code under test to FakeTerminal.
class ThroughSeam : public ::testing::Test {
 protected:
  ThroughSeam() {
    FakeTerminal::written.clear();
    FakeTerminal::steps.clear();
    FakeTerminal::calls = 0;
    FakeTerminal::waits = 0;
    sys::io_calls().write = FakeTerminal::write;
    sys::io_calls().wait_writable = FakeTerminal::wait_writable;
  }
  ~ThroughSeam() override { sys::io_calls() = sys::default_io_calls(); }

  static std::string take_written() {
    std::string bytes;
    bytes.swap(FakeTerminal::written);
    return bytes;
  }
};

class GridModel final : public ScreenModel {
 public:
  Cell cells[rows][columns] = {};
  int row = 1;
  int column = 1;
  std::uint8_t colour = 7;
  GridModel() {
    for (auto& line : cells)
      for (Cell& cell : line) cell = Cell{' ', 0};
  }
  [[nodiscard]] Cell cell(int r, int c) const override { return cells[r - 1][c - 1]; }
  [[nodiscard]] int cursor_row() const override { return row; }
  [[nodiscard]] int cursor_column() const override { return column; }
  [[nodiscard]] std::uint8_t foreground() const override { return colour; }
};

// A terminal whose database entry has everything the screen can use.
constexpr TerminalCapabilities every_capability{true, true, true, true, true};

constexpr std::string_view take_over_80x25 = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[2J";
constexpr std::string_view take_over_small = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[r\x1b[0;40m\x1b[2J";

TEST_F(ThroughSeam, OpenTakesTheTerminalOverAndCloseGivesItBack) {
  GridModel model;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  screen.flush();
  EXPECT_EQ(take_written(), take_over_80x25);
  screen.open(model, 25, 80, every_capability);  // later calls are ignored
  screen.put(1, 1, Cell{'x', 4});
  screen.close();
  EXPECT_EQ(take_written(), "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l");
  screen.put(1, 1, Cell{'y', 4});
  screen.scroll();
  screen.flush();
  screen.close();
  EXPECT_EQ(take_written(), "");
}

TEST_F(ThroughSeam, CellsAreAddressedColouredAndShownAsTheirGlyphs) {
  GridModel model;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  screen.flush();
  take_written();
  screen.put(1, 1, Cell{'A', 4});
  screen.put(1, 2, Cell{'B', 4});      // next to the last: no cursor move, no colour change
  screen.put(25, 80, Cell{0xC9, 13});  // the bottom right corner, autowrap being off
  screen.put(3, 5, Cell{0, 4});        // code 0 shows as a blank
  screen.set_cursor(7, 81);            // a pending wrap stays in the last column
  screen.flush();
  EXPECT_EQ(take_written(), "\x1b[1;1H\x1b[31mAB\x1b[25;80H\x1b[95m\xe2\x95\x94\x1b[3;5H\x1b[31m \x1b[7;80H");
}

TEST_F(ThroughSeam, TheSixteenColoursAreTheEgaPaletteInSgr) {
  const char* const expected[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                    "90", "94", "92", "96", "91", "95", "93", "97"};
  GridModel model;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  for (std::uint8_t colour = 0; colour < 16; ++colour) {
    screen.flush();
    take_written();
    screen.put(2, 1, Cell{'#', colour});
    screen.flush();
    EXPECT_EQ(take_written(), std::string("\x1b[2;1H\x1b[") + expected[colour] + "m#") << int(colour);
  }
}

TEST(Cp437, GlyphsAreUtf8) {
  const struct {
    std::uint8_t code;
    std::string_view utf8;
  } glyphs[] = {{0, " "},         {1, "\u263a"},    {3, "\u2665"},    {31, "\u25bc"},   {' ', " "},
                {'~', "~"},       {127, "\u2302"},  {128, "\u00c7"},  {0xB0, "\u2591"}, {0xC4, "\u2500"},
                {0xDB, "\u2588"}, {0xE1, "\u00df"}, {0xE6, "\u00b5"}, {0xFE, "\u25a0"}, {0xFF, "\u00a0"}};
  for (const auto& glyph : glyphs) EXPECT_EQ(cp437_glyph(glyph.code), glyph.utf8) << int(glyph.code);
}

TEST_F(ThroughSeam, ASmallTerminalShowsWhatFitsAndNeverWritesPastItsEdge) {
  GridModel model;
  TerminalScreen screen(1);
  screen.open(model, 10, 40, every_capability);
  screen.flush();
  EXPECT_EQ(take_written(), take_over_small);
  screen.put(5, 39, Cell{'a', 7});
  screen.put(5, 40, Cell{'b', 7});
  screen.put(5, 41, Cell{'c', 7});  // beyond the last column: would overwrite 'b'
  screen.put(11, 1, Cell{'d', 7});  // below the last row
  screen.set_cursor(25, 80);
  screen.flush();
  EXPECT_EQ(take_written(), "\x1b[5;39H\x1b[37mab\x1b[10;40H");
}

TEST_F(ThroughSeam, ScrollIsTheRegionOnAFullTerminalAndARedrawOnASmallOne) {
  GridModel model;
  TerminalScreen full(1);
  full.open(model, 25, 80, every_capability);
  full.flush();
  take_written();
  full.scroll();
  full.flush();
  EXPECT_EQ(take_written(), "\x1b[24;1H\n");

  TerminalScreen small(1);
  small.open(model, 2, 3, every_capability);
  small.flush();
  take_written();
  small.scroll();
  // The model moves after the call; the rows are drawn from it at the flush.
  model.cells[0][0] = Cell{'x', 4};
  model.cells[1][2] = Cell{'y', 4};
  model.row = 2;
  model.column = 1;
  small.put(1, 1, Cell{'x', 4});  // covered by the redraw
  small.flush();
  EXPECT_EQ(take_written(), "\x1b[1;1H\x1b[31mx\x1b[30m  \x1b[2;1H  \x1b[31my\x1b[2;1H");
}

TEST_F(ThroughSeam, AResizeRedrawsEverythingThatFitsFromTheModel) {
  GridModel model;
  model.cells[0][0] = Cell{'k', 2};
  model.cells[24][79] = Cell{'z', 2};
  model.row = 25;
  model.column = 81;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  screen.flush();
  take_written();
  screen.resize(1, 1);
  screen.flush();
  // The cursor, at column 81 in the model, goes where the terminal has room.
  EXPECT_EQ(take_written(), "\x1b[r\x1b[0;40m\x1b[2J\x1b[1;1H\x1b[32mk\x1b[1;1H");
  screen.resize(25, 80);
  screen.flush();
  const std::string redraw = take_written();
  EXPECT_TRUE(redraw.starts_with("\x1b[1;24r\x1b[0;40m\x1b[2J\x1b[1;1H\x1b[32mk\x1b[30m "));
  EXPECT_TRUE(redraw.ends_with("\x1b[32mz\x1b[25;80H")) << redraw.substr(redraw.size() - 20);
}

TEST_F(ThroughSeam, WritesSurviveInterruptionsFullBuffersAndShortWrites) {
  FakeTerminal::steps = {{-1, EINTR}, {3}, {-1, EAGAIN}, {0 + 1}, {-1, EINTR}};
  const std::string_view bytes = "hello, terminal";
  EXPECT_TRUE(sys::write_all(1, bytes.data(), bytes.size()));
  EXPECT_EQ(take_written(), bytes);
  EXPECT_EQ(FakeTerminal::waits, 1);
  EXPECT_EQ(FakeTerminal::calls, 6);
}

TEST_F(ThroughSeam, WriteErrorsDropTheRestAndAreNotRetried) {
  for (const int error : {EPIPE, EBADF, ENOSPC, EIO}) {
    FakeTerminal::calls = 0;
    FakeTerminal::steps = {{2}, {-1, error}};
    EXPECT_FALSE(sys::write_all(1, "abcdef", 6)) << error;
    EXPECT_EQ(take_written(), "ab");
    EXPECT_EQ(FakeTerminal::calls, 2);
  }
  // A descriptor that never drains is given up on, not waited for forever.
  FakeTerminal::steps.assign(1000, WriteStep{-1, EAGAIN});
  EXPECT_FALSE(sys::write_all(1, "x", 1));
  EXPECT_LT(FakeTerminal::waits, 1000);
}

TEST_F(ThroughSeam, AScreenOnAFailingTerminalKeepsWorking) {
  GridModel model;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  FakeTerminal::steps = {{-1, EPIPE}};
  screen.flush();  // lost
  screen.put(1, 1, Cell{'q', 4});
  screen.flush();
  EXPECT_EQ(take_written(), "\x1b[1;1H\x1b[31mq");
}

TEST_F(ThroughSeam, OnlyWhatTheDatabaseConfirmsIsSentAndTheEndAlwaysClears) {
  const struct Case {
    const char* name;
    TerminalCapabilities caps;
    std::string_view take_over;
    std::string_view restore;
  } cases[] = {
      {"linux: no alternate screen",
       {true, false, true, true, true},
       "\x1b[?25l\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[2J",
       "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h"},
      {"pcansi: no cursor hiding either",
       {true, false, false, true, true},
       "\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[2J",
       "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h"},
      {"Eterm: no cursor hiding",
       {true, true, false, true, true},
       "\x1b[?1049h\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[2J",
       "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?1049l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridModel model;
    TerminalScreen screen(1);
    screen.open(model, 25, 80, c.caps);
    screen.flush();
    EXPECT_EQ(take_written(), c.take_over);
    EXPECT_EQ(std::string_view(screen.restore_sequence()), c.restore);
    screen.close();
    EXPECT_EQ(take_written(), c.restore);
  }
}

// An error report and the exit prompt, written while the screen is in use.
TEST_F(ThroughSeam, PlainTextIsDrawnFromTheCursorAndEveryRedrawBringsItBack) {
  GridModel model;
  model.cells[6][0] = Cell{'R', 5};
  model.row = 8;
  model.column = 1;
  model.colour = 5;
  TerminalScreen screen(1);
  screen.open(model, 25, 80, every_capability);
  screen.set_cursor(8, 1);
  screen.flush();
  take_written();
  screen.write_text("\r\nOops\r\n\r\nHit");
  screen.flush();
  // Cells in the console's colour (magenta), never a raw line feed.
  EXPECT_EQ(take_written(), "\x1b[9;1H\x1b[35mOops\x1b[11;1HHit");
  const std::string_view report_rows = "\x1b[9;1H\x1b[35mOops";
  const std::string_view prompt_row = "\x1b[11;1H\x1b[35mHit";

  screen.resize(25, 80);
  screen.flush();
  std::string redraw = take_written();
  EXPECT_NE(redraw.find("\x1b[7;1H\x1b[35mR"), std::string::npos);
  EXPECT_NE(redraw.find(report_rows), std::string::npos) << redraw;
  EXPECT_NE(redraw.find(prompt_row), std::string::npos);
  EXPECT_TRUE(redraw.ends_with("\x1b[11;4H"));  // where the prompt's text goes on

  screen.reenter(25, 80);
  screen.flush();
  redraw = take_written();
  EXPECT_TRUE(redraw.starts_with(take_over_80x25));
  EXPECT_NE(redraw.find(report_rows), std::string::npos);
  EXPECT_NE(redraw.find(prompt_row), std::string::npos);

  // On a terminal too small for them the rows are not drawn, and nothing
  // goes past its edge.
  screen.resize(8, 2);
  screen.flush();
  redraw = take_written();
  EXPECT_EQ(redraw.find("Oo"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[7;1H\x1b[35mR"), std::string::npos);

  // What the model draws later over the text wins.
  screen.resize(25, 80);
  screen.put(9, 1, Cell{'x', 4});
  model.cells[8][0] = Cell{'x', 4};
  screen.resize(25, 80);
  screen.flush();
  redraw = take_written();
  EXPECT_NE(redraw.find("\x1b[9;1H\x1b[31mx\x1b[35mops"), std::string::npos);
}

TEST_F(ThroughSeam, TextOutsideTheScreenWaitsForTheFlushAndIsOneWrite) {
  TerminalScreen screen(1);
  screen.write_text("Progress: ");
  screen.write_text(" 50 ");
  screen.write_text("%  \r\n");
  EXPECT_EQ(FakeTerminal::calls, 0);
  screen.flush();
  EXPECT_EQ(FakeTerminal::calls, 1);
  EXPECT_EQ(take_written(), "Progress:  50 %  \r\n");
}

// The start-up text mode: the screen as the system left it.
TEST_F(ThroughSeam, AnAttachedScreenIsNeitherClearedNorLeftAndKeepsItsContents) {
  GridModel model;
  TerminalScreen screen(1);
  screen.attach(model, 25, 80, every_capability);
  screen.put(3, 1, Cell{'a', 4});
  model.row = 4;
  screen.close();
  // Drawn, then the settings back and the cursor under what was drawn.
  EXPECT_EQ(take_written(),
            "\x1b[?25l\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[3;1H\x1b[31ma\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[4;1H");

  // The mode change after it clears what the console drew, then takes the
  // terminal over as a mode change does.
  TerminalScreen changed(1);
  changed.attach(model, 25, 80, every_capability);
  changed.open(model, 25, 80, every_capability);
  changed.flush();
  EXPECT_EQ(take_written(),
            "\x1b[?25l\x1b[?7l\x1b[1;24r\x1b[0;40m\x1b[0;40m\x1b[2J" + std::string(take_over_80x25));
  EXPECT_EQ(std::string_view(changed.restore_sequence()),
            "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l");

  // Without cursor addressing there is nothing to draw with.
  TerminalScreen dumb(1);
  dumb.attach(model, 25, 80, TerminalCapabilities{});
  EXPECT_FALSE(dumb.in_use());
}

}  // namespace
}  // namespace ferrowick::platform
