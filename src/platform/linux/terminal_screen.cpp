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

// Builds a null-terminated sequence in a fixed array; the parts always fit.
class SequenceWriter {
 public:
  explicit SequenceWriter(std::array<char, 64>& out) : out_(out) {}
  SequenceWriter& operator<<(std::string_view part) {
    for (const char c : part) {
      if (used_ + 1 < out_.size()) out_[used_++] = c;
    }
    out_[used_] = '\0';
    return *this;
  }

 private:
  std::array<char, 64>& out_;
  std::size_t used_ = 0;
};

}  // namespace

void TerminalScreen::open(const ScreenModel& model, int rows, int columns, const TerminalCapabilities& caps) {
  if (use_ == Use::Opened || use_ == Use::Closed) return;
  // The mode change clears the screen the console drew on before it.
  if (use_ == Use::Attached) buffer_ += "\x1b[0;40m\x1b[2J";
  begin(model, rows, columns, caps, Use::Opened);
}

void TerminalScreen::attach(const ScreenModel& model, int rows, int columns,
                            const TerminalCapabilities& caps) {
  if (use_ != Use::None || !caps.cursor_addressing) return;
  begin(model, rows, columns, caps, Use::Attached);
}

void TerminalScreen::begin(const ScreenModel& model, int rows, int columns, const TerminalCapabilities& caps,
                           Use use) {
  model_ = &model;
  rows_ = rows;
  columns_ = columns;
  caps_ = caps;
  use_ = use;
  for (auto& row : text_) row.fill(std::nullopt);
  text_active_ = false;
  compose_restore();
  take_over();
}

void TerminalScreen::take_over() {
  if (use_ == Use::Opened && caps_.alternate_screen) buffer_ += "\x1b[?1049h";
  if (caps_.cursor_hiding) buffer_ += "\x1b[?25l";
  buffer_ += "\x1b[?7l";
  set_region();
  buffer_ += "\x1b[0;40m";
  if (use_ == Use::Opened) buffer_ += "\x1b[2J";
  colour_ = -1;
  cursor_row_ = 0;
  rows_stale_ = false;
}

void TerminalScreen::set_region() { buffer_ += shows_everything() ? "\x1b[1;24r" : "\x1b[r"; }

void TerminalScreen::compose_restore() {
  const std::string_view show_cursor = caps_.cursor_hiding ? "\x1b[?25h" : "";
  // Cleared even before the alternate screen is left: a terminal without one
  // (or one told to ignore it) would otherwise keep the benchmark on screen.
  SequenceWriter(restore_opened_) << "\x1b[r\x1b[0m\x1b[H\x1b[2J\x1b[?7h" << show_cursor
                                  << (caps_.alternate_screen ? "\x1b[?1049l" : "");
  SequenceWriter(restore_attached_) << "\x1b[r\x1b[0m\x1b[?7h" << show_cursor;
}

const char* TerminalScreen::restore_sequence() const {
  switch (use_) {
    case Use::Opened: return restore_opened_.data();
    case Use::Attached: return restore_attached_.data();
    case Use::None:
    case Use::Closed: break;
  }
  return "";
}

void TerminalScreen::put(int row, int column, Cell cell) {
  if (!in_use()) return;
  if (row >= 1 && row <= ScreenModel::rows && column >= 1 && column <= ScreenModel::columns) {
    text_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)].reset();
  }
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
  if (!in_use()) return;
  // Plain text on the screen moves with everything else.
  std::move(text_.begin() + 1, text_.begin() + scrolling_rows, text_.begin());
  text_[scrolling_rows - 1].fill(std::nullopt);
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
  text_active_ = false;
  if (!in_use() || rows_stale_) return;
  row = std::clamp(row, 1, std::min(rows_, ScreenModel::rows));
  column = std::clamp(column, 1, std::min(columns_, ScreenModel::columns));
  move_to(row, column);
}

void TerminalScreen::write_text(std::string_view bytes) {
  if (!in_use()) {
    buffer_ += bytes;
    return;
  }
  if (!text_active_) {
    // Plain text goes on where the console left its cursor.
    text_active_ = true;
    text_row_ = std::clamp(model_->cursor_row(), 1, ScreenModel::rows);
    text_column_ = std::clamp(model_->cursor_column(), 1, ScreenModel::columns);
  }
  for (const char byte : bytes) {
    if (byte == '\r') {
      text_column_ = 1;
    } else if (byte == '\n') {
      if (text_row_ < scrolling_rows) ++text_row_;
    } else {
      write_text_cell(static_cast<std::uint8_t>(byte));
    }
  }
  if (!rows_stale_) move_to_text_cursor();
}

void TerminalScreen::write_text_now(std::string_view bytes) {
  if (!in_use() && buffer_.empty()) {
    (void)sys::write_all(fd_, bytes.data(), bytes.size());
    return;
  }
  write_text(bytes);
  flush();
}

void TerminalScreen::write_text_cell(std::uint8_t ch) {
  const Cell cell{ch, model_->foreground()};
  text_[static_cast<std::size_t>(text_row_ - 1)][static_cast<std::size_t>(text_column_ - 1)] = cell;
  if (!rows_stale_ || text_row_ > scrolling_rows) draw_cell(text_row_, text_column_, cell);
  // Autowrap is off: at the last column the next character overwrites it.
  if (text_column_ < ScreenModel::columns) ++text_column_;
}

void TerminalScreen::resize(int rows, int columns) {
  if (!in_use()) return;
  rows_ = rows;
  columns_ = columns;
  set_region();
  buffer_ += "\x1b[0;40m";
  colour_ = -1;
  cursor_row_ = 0;
  // What the console drew on an attached screen is not all of it: leave it.
  if (use_ == Use::Opened) {
    buffer_ += "\x1b[2J";
    draw_all();
  }
}

void TerminalScreen::reenter(int rows, int columns) {
  if (!in_use()) return;
  rows_ = rows;
  columns_ = columns;
  take_over();
  if (use_ == Use::Opened) draw_all();
}

void TerminalScreen::draw_all() {
  draw_rows(1, ScreenModel::rows);
  move_to_text_cursor();
  rows_stale_ = false;
}

void TerminalScreen::draw_rows(int first, int last) {
  for (int row = first; row <= std::min(last, rows_); ++row) {
    for (int column = 1; column <= std::min(ScreenModel::columns, columns_); ++column) {
      draw_cell(row, column, shown_cell(row, column));
    }
  }
}

Cell TerminalScreen::shown_cell(int row, int column) const {
  const std::optional<Cell>& text =
      text_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  return text ? *text : model_->cell(row, column);
}

// The terminal's cursor goes where the next character would: after plain
// text, or at the console's cursor (column 80 while a wrap is pending).
void TerminalScreen::move_to_text_cursor() {
  const int row = text_active_ ? text_row_ : model_->cursor_row();
  const int column = text_active_ ? text_column_ : model_->cursor_column();
  move_to(std::clamp(row, 1, std::min(rows_, ScreenModel::rows)),
          std::clamp(column, 1, std::min(columns_, ScreenModel::columns)));
}

void TerminalScreen::flush() {
  if (rows_stale_ && in_use()) {
    rows_stale_ = false;
    draw_rows(1, scrolling_rows);
    move_to_text_cursor();
  }
  if (buffer_.empty()) return;
  (void)sys::write_all(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TerminalScreen::close() {
  if (!in_use()) return;
  if (use_ == Use::Opened) {
    // What was drawn but not yet written is cleared away at once.
    buffer_.assign(restore_opened_.data());
  } else {
    // The contents stay: what was drawn goes out, then the settings come
    // back and the cursor stands where the console's did.
    if (rows_stale_) {
      rows_stale_ = false;
      draw_rows(1, scrolling_rows);
    }
    buffer_ += restore_attached_.data();
    cursor_row_ = 0;
    move_to_text_cursor();
  }
  use_ = Use::Closed;
  rows_stale_ = false;
  flush();
}

}  // namespace ferrowick::platform
