// The console device: the screen and plain standard output, all the text
// console draws or writes through.
#pragma once

#include <cstdint>
#include <string_view>

namespace ferrowick::platform {

// One character cell: a code page 437 character code and a colour number 0-15.
// The background is always colour 0 (black).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t colour = 0;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The console's model of the 80 x 25 screen. The terminal reads it to redraw
// itself after a resize or after the program was stopped and continued.
class ScreenModel {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  [[nodiscard]] virtual Cell cell(int row, int column) const = 0;  // 1-based
  // Where the next character goes; column may be 81 (pending wrap).
  [[nodiscard]] virtual int cursor_row() const = 0;
  [[nodiscard]] virtual int cursor_column() const = 0;
  [[nodiscard]] virtual std::uint8_t foreground() const = 0;

 protected:
  ScreenModel() = default;
  ScreenModel(const ScreenModel&) = default;
  ScreenModel& operator=(const ScreenModel&) = default;
  ~ScreenModel() = default;
};

class ConsoleDevice {
 public:
  // ---- plain output on standard output ---------------------------------
  // Bytes exactly as given: error reports, the exit prompt. Written at once,
  // after everything drawn or queued before them. While the screen is in use
  // they are shown on it from its cursor and become part of what a redraw
  // (after a resize, or a stop and continue) brings back.
  virtual void write_output(std::string_view bytes) = 0;
  // The same bytes, held back until flush_output, the next write_output, a
  // key wait or the end: redirected console output, so that each line
  // reaches standard output in one write.
  virtual void queue_output(std::string_view bytes) = 0;
  // Writes everything queued or drawn so far.
  virtual void flush_output() = 0;

  // ---- the screen (only when standard output is the console) -----------
  // Whether the terminal can show display mode 9 (16 colours).
  virtual bool screen_can_show_colour() = 0;
  // Uses the screen in the start-up text mode, as the system left it:
  // nothing is cleared or moved until cells are drawn. Later calls, and calls
  // once the screen is open, are ignored. The model is kept for redraws.
  virtual void screen_attach(const ScreenModel& model) = 0;
  // The change to display mode 9: alternate screen, hidden cursor, autowrap
  // off, rows 1-24 scroll and row 25 stays, all cells cleared to black (an
  // attached screen is cleared and taken over the same way). Later calls are
  // ignored. The model is kept for redraws.
  virtual void screen_open(const ScreenModel& model) = 0;
  virtual void screen_put(int row, int column, Cell cell) = 0;
  // Rows 2-24 move up one row, row 24 becomes blank, row 25 stays.
  virtual void screen_scroll() = 0;
  // Puts the terminal's cursor (hidden) where plain output should continue.
  virtual void screen_set_cursor(int row, int column) = 0;
  // Gives the screen back; nothing if never attached or opened. After
  // screen_open it is the start-up text mode again: cleared, the cursor at
  // the top left. After screen_attach alone the contents stay; the colours
  // and the cursor are put back as found.
  virtual void screen_close() = 0;

 protected:
  ConsoleDevice() = default;
  ConsoleDevice(const ConsoleDevice&) = default;
  ConsoleDevice& operator=(const ConsoleDevice&) = default;
  ~ConsoleDevice() = default;
};

}  // namespace ferrowick::platform
