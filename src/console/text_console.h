// The text console: the program's only output device.
//
// TextConsole owns the model of the 80 x 25 screen and applies every rule to
// it (fit rule, deferred wrap, scrolling of rows 1-24, argument checks). The
// platform only renders what the model decides. When standard output is not
// the console, printed characters go to it as plain bytes instead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/value.h"
#include "platform/console_device.h"

namespace ferrowick {

enum class ItemEnd { StayOnLine, EndLine };

// The text of a Single: sign position and body, without the trailing blank.
std::string format_number(Single value);

class TextConsole final : public platform::ScreenModel {
 public:
  // output_is_screen: standard output was the console at program start.
  TextConsole(platform::ConsoleDevice& device, bool output_is_screen);

  void select_display_mode(int mode);
  void set_colour(int colour);
  void move_cursor(int row, int column);
  void print_text(std::string_view text, ItemEnd end);
  void print_number(Single value, ItemEnd end);
  void end_line();
  void restore_startup_screen();
  // Whether restore_startup_screen will clear the screen: it shows another
  // layout than the one found at start-up.
  [[nodiscard]] bool restore_clears_screen() const;

  // The model, for the terminal's redraws and for tests.
  [[nodiscard]] platform::Cell cell(int row, int column) const override;
  [[nodiscard]] int cursor_row() const override;
  [[nodiscard]] int cursor_column() const override;
  [[nodiscard]] std::uint8_t foreground() const override;
  [[nodiscard]] int display_mode() const;
  [[nodiscard]] bool used() const;
  [[nodiscard]] int stream_column() const;

 private:
  using Row = std::array<platform::Cell, columns>;
  enum class ScreenUse { None, Attached, ModeChanged };

  void reset_screen(int mode, std::uint8_t colour);
  void take_screen();
  void write_character(char ch);
  void advance_line();
  void show_position();
  void print_to_stream(std::string_view text, ItemEnd end);

  platform::ConsoleDevice& device_;
  bool output_is_screen_;
  ScreenUse screen_use_ = ScreenUse::None;
  std::array<Row, rows> grid_{};
  int mode_ = 3;  // the start-up text mode
  int cursor_row_ = 1;
  int cursor_column_ = 1;  // columns + 1: a wrap is pending
  std::uint8_t foreground_ = 7;
  std::uint8_t highest_foreground_ = 15;
  bool used_ = false;
  int stream_column_ = 1;
};

}  // namespace ferrowick
