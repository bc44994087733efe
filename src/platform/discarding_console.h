// A console device with nothing behind it: standard output is redirected to
// a sink that drops every byte, and there is no screen. A console on it
// formats and writes everything as usual, so its cost stays in a measurement
// while no terminal's speed enters it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/console_device.h"

namespace ferrowick::platform {

class DiscardingConsole final : public ConsoleDevice {
 public:
  // Counts the bytes and drops them. Out of line, so the writer cannot see
  // through the call and drop the formatting that led to it.
  void write_output(std::string_view bytes) override;
  void queue_output(std::string_view bytes) override { write_output(bytes); }
  void flush_output() override {}
  bool screen_can_show_colour() override { return false; }
  void screen_attach(const ScreenModel&) override {}
  void screen_open(const ScreenModel&) override {}
  void screen_put(int, int, Cell) override {}
  void screen_scroll() override {}
  void screen_set_cursor(int, int) override {}
  void screen_close() override {}

  // Bytes written to standard output so far.
  [[nodiscard]] std::size_t discarded_bytes() const noexcept { return discarded_; }

 private:
  std::size_t discarded_ = 0;
};

}  // namespace ferrowick::platform
