#include "console/text_console.h"

#include <algorithm>
#include <climits>

#include "error/error.h"

namespace ferrowick {
namespace {

constexpr int graphics_mode = 9;
constexpr int startup_mode = 3;
constexpr std::uint8_t startup_foreground = 7;
constexpr std::uint8_t mode_foreground = 15;
constexpr int last_scrolling_row = platform::ScreenModel::rows - 1;
constexpr int pending_wrap = platform::ScreenModel::columns + 1;
constexpr platform::Cell blank{' ', 0};

// Every integer argument of the console is a byte.
void check_argument(int value) {
  if (value < 0 || value > 255) raise_error(error_code::illegal_function_call);
}

// Output is written when an item ends a line it printed on. A line end after
// an empty text only moves on and waits for the next line.
bool completes_line(std::string_view text, ItemEnd end) { return end == ItemEnd::EndLine && !text.empty(); }

// The fit rule: a text starts a new line first when it does not fit in the
// cells left on this one, unless the line is still empty.
bool fits(std::size_t length, int column) {
  if (length == 0 || column == 1) return true;
  const int left = std::max(0, platform::ScreenModel::columns - column + 1);
  return length <= static_cast<std::size_t>(left);
}

}  // namespace

TextConsole::TextConsole(platform::ConsoleDevice& device, bool output_is_screen)
    : device_(device), output_is_screen_(output_is_screen) {
  for (Row& row : grid_) row.fill(blank);
}

void TextConsole::select_display_mode(int mode) {
  check_argument(mode);
  // A terminal has no counterpart of the other modes.
  if (mode != graphics_mode) raise_error(error_code::illegal_function_call);
  // Only the screen can lack colour; a redirected stream has no display to ask.
  if (output_is_screen_ && !device_.screen_can_show_colour()) {
    raise_error(error_code::illegal_function_call);
  }
  used_ = true;
  if (mode_ == graphics_mode) return;

  reset_screen(graphics_mode, mode_foreground);
  if (!output_is_screen_) return;
  // The mode change clears the screen, also one used in the start-up mode.
  screen_use_ = ScreenUse::ModeChanged;
  device_.screen_open(*this);
  show_position();
}

void TextConsole::set_colour(int colour) {
  check_argument(colour);
  if (colour > highest_foreground_) raise_error(error_code::illegal_function_call);
  foreground_ = static_cast<std::uint8_t>(colour);
  used_ = true;
  if (!output_is_screen_) return;
  take_screen();
  show_position();
}

void TextConsole::move_cursor(int row, int column) {
  check_argument(row);
  check_argument(column);
  if (row < 1 || row > rows || column < 1 || column > columns) {
    raise_error(error_code::illegal_function_call);
  }
  cursor_row_ = row;
  cursor_column_ = column;
  used_ = true;
  if (!output_is_screen_) return;
  take_screen();
  show_position();
}

void TextConsole::print_text(std::string_view text, ItemEnd end) {
  used_ = true;
  if (!output_is_screen_) {
    print_to_stream(text, end);
    return;
  }
  take_screen();
  if (!fits(text.size(), cursor_column_)) advance_line();
  for (const char ch : text) write_character(ch);
  if (end == ItemEnd::EndLine) advance_line();
  show_position();
  if (completes_line(text, end)) device_.flush_output();
}

void TextConsole::print_number(Single value, ItemEnd end) {
  std::string text = format_number(value);
  text += ' ';
  print_text(text, end);
}

void TextConsole::end_line() { print_text({}, ItemEnd::EndLine); }

void TextConsole::restore_startup_screen() {
  if (!used_) return;
  if (screen_use_ == ScreenUse::None) {
    device_.flush_output();
  } else {
    device_.screen_close();
  }
  screen_use_ = ScreenUse::None;
  if (mode_ == startup_mode) {
    // The layout never changed: what is on the screen stays.
    foreground_ = startup_foreground;
  } else {
    // Back to the start-up text screen, which the close left cleared.
    reset_screen(startup_mode, startup_foreground);
  }
}

bool TextConsole::restore_clears_screen() const { return screen_use_ == ScreenUse::ModeChanged; }

platform::Cell TextConsole::cell(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > columns) return blank;
  return grid_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

int TextConsole::cursor_row() const { return cursor_row_; }
int TextConsole::cursor_column() const { return cursor_column_; }
std::uint8_t TextConsole::foreground() const { return foreground_; }
int TextConsole::display_mode() const { return mode_; }
bool TextConsole::used() const { return used_; }
int TextConsole::stream_column() const { return stream_column_; }

// A mode change: the grid cleared, the cursor home, the mode's colour.
void TextConsole::reset_screen(int mode, std::uint8_t colour) {
  mode_ = mode;
  highest_foreground_ = mode_foreground;  // both modes show 16 colours
  foreground_ = colour;
  cursor_row_ = 1;
  cursor_column_ = 1;
  for (Row& row : grid_) row.fill(blank);
}

// The screen belongs to the console from its first operation on; until the
// first mode change it is the screen as the system left it.
void TextConsole::take_screen() {
  if (screen_use_ != ScreenUse::None) return;
  screen_use_ = ScreenUse::Attached;
  device_.screen_attach(*this);
}

// Writes one character at the cursor, first resolving a pending wrap.
void TextConsole::write_character(char ch) {
  if (cursor_column_ == pending_wrap) advance_line();
  const platform::Cell written{static_cast<std::uint8_t>(ch), foreground_};
  grid_[static_cast<std::size_t>(cursor_row_ - 1)][static_cast<std::size_t>(cursor_column_ - 1)] = written;
  device_.screen_put(cursor_row_, cursor_column_, written);
  ++cursor_column_;
}

// The line end: column 1 of the next row; rows 1-24 scroll at the bottom and
// row 25 stays as it is.
void TextConsole::advance_line() {
  cursor_column_ = 1;
  if (cursor_row_ < last_scrolling_row) {
    ++cursor_row_;
    return;
  }
  std::copy(grid_.begin() + 1, grid_.begin() + last_scrolling_row, grid_.begin());
  grid_[static_cast<std::size_t>(last_scrolling_row - 1)].fill(blank);
  device_.screen_scroll();
  cursor_row_ = last_scrolling_row;
}

// Leaves the terminal's cursor where plain output (an error report) should
// continue. A pending wrap parks it on column 80: the report starts with a
// line end, which lands where the wrap would.
void TextConsole::show_position() {
  device_.screen_set_cursor(cursor_row_, std::min(cursor_column_, static_cast<int>(columns)));
}

// Redirected output: plain bytes, CR LF line ends, no wrapping. Queued until
// a line is complete, so each line is one write.
void TextConsole::print_to_stream(std::string_view text, ItemEnd end) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  if (!fits(text.size(), stream_column_)) {
    bytes += "\r\n";
    stream_column_ = 1;
  }
  bytes += text;
  const auto room = static_cast<std::size_t>(INT_MAX - stream_column_);
  stream_column_ += static_cast<int>(std::min(text.size(), room));
  if (end == ItemEnd::EndLine) {
    bytes += "\r\n";
    stream_column_ = 1;
  }
  if (!bytes.empty()) device_.queue_output(bytes);
  if (completes_line(text, end)) device_.flush_output();
}

}  // namespace ferrowick
