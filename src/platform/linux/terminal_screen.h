// Renders the console's 80 x 25 model on a terminal with control sequences.
//
// Every control sequence this program sends:
//   CSI r ; c H       CUP      move the cursor to row r, column c
//   CSI 2 J           ED       clear the whole screen (to the black background)
//   CSI 2 K           EL       clear the cursor's row
//   CSI 0 ; 40 m      SGR      reset attributes, black background
//   CSI 3x m, 9x m    SGR      foreground: colours 0-7 and the bright 8-15
//   CSI 0 m           SGR      reset attributes (at the end)
//   CSI 1 ; 24 r      DECSTBM  scrolling region rows 1-24 (row 25 stays)
//   CSI r             DECSTBM  scrolling region back to the whole screen
//   CSI ? 25 l / h    DECTCEM  hide / show the cursor
//   CSI ? 7 l / h     DECAWM   autowrap off / on
//   CSI ? 1049 h / l           enter / leave the alternate screen
//   LF at row 24               scroll the region up one row
//
// The terminal may be of any size. Cells beyond it are not drawn, so the
// terminal's cursor never stops at its last column and overwrites it; the
// model stays whole, and a resize redraws what fits. Autowrap is off and no
// byte is written past the last column or below the last row, so the
// terminal never wraps or scrolls on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ferrowick::platform {

class TerminalScreen {
 public:
  explicit TerminalScreen(int fd) : fd_(fd) {}

  // Takes the terminal over and clears it; nothing if already open or closed.
  void open(const ScreenModel& model, int rows, int columns);
  [[nodiscard]] bool is_open() const { return model_ != nullptr && !closed_; }

  void put(int row, int column, Cell cell);
  void scroll();
  void set_cursor(int row, int column);
  // The terminal now has this size: everything is drawn again from the model.
  void resize(int rows, int columns);
  // The terminal was given to someone else (stop, continue): take it over
  // again and draw everything from the model.
  void reenter(int rows, int columns);
  // Bytes went to the terminal behind the screen's back: its cursor and
  // colour are no longer known.
  void forget_terminal_state();
  // Writes everything buffered, drawing what the model holds first when a
  // scroll could not be done by the terminal itself.
  void flush();
  // Gives the terminal back (restore_sequence) and ignores later calls.
  void close();

  // What puts a terminal back as found; safe to send from a signal handler.
  static constexpr std::string_view restore_sequence = "\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

 private:
  [[nodiscard]] bool shows_everything() const {
    return rows_ >= ScreenModel::rows && columns_ >= ScreenModel::columns;
  }
  void take_over();
  void draw_all();
  void draw_rows(int first, int last);
  void draw_cell(int row, int column, Cell cell);
  void move_to(int row, int column);
  void move_to_model_cursor();
  void use_colour(std::uint8_t colour);

  int fd_;
  const ScreenModel* model_ = nullptr;
  bool closed_ = false;
  int rows_ = ScreenModel::rows;
  int columns_ = ScreenModel::columns;
  int cursor_row_ = 0;  // the terminal's cursor; 0 when not known
  int cursor_column_ = 0;
  int colour_ = -1;          // the foreground in effect; -1 when not known
  bool rows_stale_ = false;  // rows 1-24 must be drawn again from the model
  std::string buffer_;
};

}  // namespace ferrowick::platform
