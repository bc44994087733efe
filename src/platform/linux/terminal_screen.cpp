#include "platform/linux/terminal_screen.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/linux/cp437.h"
#include "platform/linux/sys_io.h"

namespace ferrowick::platform {
namespace {

// The EGA default palette by SGR foreground code: black, blue, green, cyan,
// red, magenta, brown, light grey, then the same hues bright.
constexpr std::array<int, 16> sgr_foreground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                90, 94, 92, 96, 91, 95, 93, 97};

constexpr int scrolling_rows = ScreenModel::rows - 1;

void append_number(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void TerminalScreen::open(const ScreenModel& model, int rows, int columns) {
  if (model_ != nullptr) return;
  model_ = &model;
  rows_ = rows;
  columns_ = columns;
  take_over();
}

void TerminalScreen::take_over() {
  buffer_ += "\x1b[?1049h\x1b[?25l\x1b[?7l";
  buffer_ += shows_everything() ? "\x1b[1;24r" : "\x1b[r";
  buffer_ += "\x1b[0;40m\x1b[2J";
  colour_ = -1;
  cursor_row_ = 0;
  rows_stale_ = false;
}

void TerminalScreen::put(int row, int column, Cell cell) {
  if (!is_open()) return;
  // Stale rows are drawn from the model at the next flush; row 25 never is.
  if (rows_stale_ && row <= scrolling_rows) return;
  draw_cell(row, column, cell);
}

void TerminalScreen::draw_cell(int row, int column, Cell cell) {
  if (row < 1 || column < 1 || row > rows_ || column > columns_) return;
  move_to(row, column);
  use_colour(cell.colour);
  buffer_ += cp437_glyph(cell.ch);
  // In the last column the cursor stays put (autowrap is off).
  cursor_column_ = column < columns_ ? column + 1 : 0;
  if (cursor_column_ == 0) cursor_row_ = 0;
}

void TerminalScreen::move_to(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  buffer_ += "\x1b[";
  append_number(buffer_, row);
  buffer_ += ';';
  append_number(buffer_, column);
  buffer_ += 'H';
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalScreen::use_colour(std::uint8_t colour) {
  const int code = sgr_foreground[colour & 0x0F];
  if (code == colour_) return;
  buffer_ += "\x1b[";
  append_number(buffer_, code);
  buffer_ += 'm';
  colour_ = code;
}

void TerminalScreen::scroll() {
  if (!is_open()) return;
  if (shows_everything() && !rows_stale_) {
    // A line feed on the region's last row scrolls rows 1-24 only; the new
    // row is cleared to the black background in effect.
    move_to(scrolling_rows, 1);
    buffer_ += '\n';
    cursor_row_ = 0;
  } else {
    // Part of the model is off screen: what moves into view comes from it.
    rows_stale_ = true;
  }
}

void TerminalScreen::set_cursor(int row, int column) {
  if (!is_open() || rows_stale_) return;
  row = std::clamp(row, 1, std::min(rows_, ScreenModel::rows));
  column = std::clamp(column, 1, std::min(columns_, ScreenModel::columns));
  move_to(row, column);
}

void TerminalScreen::resize(int rows, int columns) {
  if (!is_open()) return;
  rows_ = rows;
  columns_ = columns;
  buffer_ += shows_everything() ? "\x1b[1;24r" : "\x1b[r";
  buffer_ += "\x1b[0;40m\x1b[2J";
  colour_ = -1;
  cursor_row_ = 0;
  draw_all();
}

void TerminalScreen::reenter(int rows, int columns) {
  if (!is_open()) return;
  rows_ = rows;
  columns_ = columns;
  take_over();
  draw_all();
}

void TerminalScreen::forget_terminal_state() {
  cursor_row_ = 0;
  colour_ = -1;
}

void TerminalScreen::draw_all() {
  draw_rows(1, ScreenModel::rows);
  move_to_model_cursor();
  rows_stale_ = false;
}

void TerminalScreen::draw_rows(int first, int last) {
  for (int row = first; row <= std::min(last, rows_); ++row) {
    for (int column = 1; column <= std::min(ScreenModel::columns, columns_); ++column) {
      draw_cell(row, column, model_->cell(row, column));
    }
  }
}

void TerminalScreen::move_to_model_cursor() { set_cursor(model_->cursor_row(), model_->cursor_column()); }

void TerminalScreen::flush() {
  if (rows_stale_ && is_open()) {
    rows_stale_ = false;
    draw_rows(1, scrolling_rows);
    move_to_model_cursor();
  }
  if (buffer_.empty()) return;
  (void)sys::write_all(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TerminalScreen::close() {
  if (!is_open()) return;
  // What was drawn but not yet written is of no use any more.
  buffer_.assign(restore_sequence);
  rows_stale_ = false;
  flush();
  closed_ = true;
}

}  // namespace ferrowick::platform
