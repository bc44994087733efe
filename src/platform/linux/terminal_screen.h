// Renders the console's 80 x 25 model on a terminal with control sequences,
// and carries every other byte for standard output in the same buffer, so that
// everything reaches the terminal in the order it was produced.
//
// Every control sequence this program sends (the ones marked * only where the
// terminal database says the terminal has them):
//   CSI r ; c H       CUP      move the cursor to row r, column c
//   CSI H             CUP      cursor to the top left (at the end)
//   CSI 2 J           ED       clear the whole screen (to the black background)
//   CSI 0 ; 40 m      SGR      reset attributes, black background
//   CSI 3x m, 9x m    SGR      foreground: colours 0-7 and the bright 8-15
//   CSI 0 m           SGR      reset attributes (at the end)
//   CSI 1 ; 24 r      DECSTBM  scrolling region rows 1-24 (row 25 stays)
//   CSI r             DECSTBM  scrolling region back to the whole screen
//   CSI ? 25 l / h    DECTCEM  hide / show the cursor *
//   CSI ? 7 l / h     DECAWM   autowrap off / on
//   CSI ? 1049 h / l           enter / leave the alternate screen *
//   LF at row 24               scroll the region up one row
//
// The screen is used in one of two ways. Opened (the display mode changed) it
// is the alternate screen, cleared, and at the end it is cleared again, the
// cursor at the top left, before the alternate screen is left: a terminal that
// has none (or ignores it) is left blank, not with the benchmark on it.
// Attached (the start-up text mode) it is the screen as found: nothing is
// cleared, and at the end the contents stay and the cursor goes where the
// console's cursor is.
//
// The terminal may be of any size. Cells beyond it are not drawn, so the
// terminal's cursor never stops at its last column and overwrites it; the
// model stays whole, and a resize redraws what fits. Autowrap is off and no
// byte is written past the last column or below the last row, so the
// terminal never wraps or scrolls on its own.
//
// Plain text written while the screen is in use (an error report, the exit
// prompt) is laid into cells from the terminal's cursor, CR to column 1 and
// LF to the next row, and kept over the model: a redraw after a resize or a
// stop brings it back. It is never wrapped; a line end on row 24 or 25 stays
// on that row (the program's reports never come near it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console_device.h"
#include "platform/linux/terminal_kind.h"

namespace ferrowick::platform {

class TerminalScreen {
 public:
  explicit TerminalScreen(int fd) : fd_(fd) {}

  // The mode change: takes the terminal over and clears it. On an attached
  // screen it clears what the console drew there and takes it over the same
  // way. Nothing once opened or closed.
  void open(const ScreenModel& model, int rows, int columns, const TerminalCapabilities& caps);
  // The start-up text mode: uses the terminal as it is, clearing nothing.
  // Nothing once in use or closed, or on a terminal without cursor addressing.
  void attach(const ScreenModel& model, int rows, int columns, const TerminalCapabilities& caps);
  // Attached or opened, and not closed yet.
  [[nodiscard]] bool in_use() const { return use_ == Use::Attached || use_ == Use::Opened; }

  void put(int row, int column, Cell cell);
  void scroll();
  // Where the terminal's cursor stands, and plain text continues, from now on.
  void set_cursor(int row, int column);
  // Bytes for standard output outside the model: laid into cells while the
  // screen is in use (see above), otherwise buffered as they are.
  void write_text(std::string_view bytes);
  // write_text, then flush. With no screen in use and nothing queued the
  // bytes go out as they are, through no buffer that could fail to grow, so
  // a start-up short of memory can still say so.
  void write_text_now(std::string_view bytes);
  // The terminal now has this size: everything is drawn again.
  void resize(int rows, int columns);
  // The terminal was given to someone else (stop, continue): take it over
  // again and draw everything.
  void reenter(int rows, int columns);
  // Writes everything buffered, drawing what the model holds first when a
  // scroll could not be done by the terminal itself.
  void flush();
  // Gives the terminal back (restore_sequence) and ignores later drawing.
  void close();

  // What puts the terminal back as found in the present use of the screen;
  // null-terminated and safe to send from a signal handler. Empty when the
  // screen is not in use.
  [[nodiscard]] const char* restore_sequence() const;
  // Whether the display mode changed (opened), not only attached.
  [[nodiscard]] bool display_mode_changed() const { return use_ == Use::Opened; }

 private:
  enum class Use { None, Attached, Opened, Closed };

  [[nodiscard]] bool shows_everything() const {
    return rows_ >= ScreenModel::rows && columns_ >= ScreenModel::columns;
  }
  void begin(const ScreenModel& model, int rows, int columns, const TerminalCapabilities& caps, Use use);
  void take_over();
  void set_region();
  void compose_restore();
  void draw_all();
  void draw_rows(int first, int last);
  [[nodiscard]] Cell shown_cell(int row, int column) const;
  void draw_cell(int row, int column, Cell cell);
  void write_text_cell(std::uint8_t ch);
  void move_to(int row, int column);
  void move_to_text_cursor();
  void use_colour(std::uint8_t colour);

  int fd_;
  const ScreenModel* model_ = nullptr;
  Use use_ = Use::None;
  TerminalCapabilities caps_;
  int rows_ = ScreenModel::rows;
  int columns_ = ScreenModel::columns;
  int cursor_row_ = 0;  // the terminal's cursor; 0 when not known
  int cursor_column_ = 0;
  bool text_active_ = false;  // plain text came after the console's last cursor move
  int text_row_ = 1;          // where plain text goes on, 1-25
  int text_column_ = 1;       // 1-80
  int colour_ = -1;           // the foreground in effect; -1 when not known
  bool rows_stale_ = false;   // rows 1-24 must be drawn again
  // Plain text laid over the model; a cell the model writes later wins.
  std::array<std::array<std::optional<Cell>, ScreenModel::columns>, ScreenModel::rows> text_{};
  std::array<char, 64> restore_opened_{};
  std::array<char, 64> restore_attached_{};
  std::string buffer_;
};

}  // namespace ferrowick::platform
