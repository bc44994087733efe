// A scripted console device for tests: records everything drawn and written,
// and can pretend to have no colour screen. FakeConsoleOf is the recording
// laid over any base that is a console device, so the full fake platform
// records the console the same way.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device.h"
#include "platform/platform.h"

namespace ferrowick::platform {

template <class Device>
class FakeConsoleOf : public Device {
 public:
  FakeConsoleOf();

  // ---- script --------------------------------------------------------------
  bool colour_screen = true;

  // ---- record --------------------------------------------------------------
  std::string output;               // every byte of write_output, in order
  std::string queued;               // queue_output bytes not written yet
  std::vector<std::string> events;  // one line per call, in order ("screen_open", "write:...")
  // As drawn; a test may fill it first with what the system left on screen.
  std::array<std::array<Cell, ScreenModel::columns>, ScreenModel::rows> screen{};
  bool screen_is_open = false;       // attached or opened
  bool screen_mode_changed = false;  // opened, not only attached
  int cursor_row = 1;
  int cursor_column = 1;
  int scrolls = 0;
  int flushes = 0;  // flush_output calls
  int writes = 0;   // writes that reached standard output

  // The characters of one screen row as drawn, trailing blanks kept.
  [[nodiscard]] std::string screen_row(int row) const;
  [[nodiscard]] bool saw(const std::string& event) const;
  // Index of the first event equal to the given one, or -1.
  [[nodiscard]] int event_index(const std::string& event) const;

  // ---- ConsoleDevice -------------------------------------------------------
  void write_output(std::string_view bytes) override;
  void queue_output(std::string_view bytes) override;
  void flush_output() override;
  bool screen_can_show_colour() override;
  void screen_attach(const ScreenModel& model) override;
  void screen_open(const ScreenModel& model) override;
  void screen_put(int row, int column, Cell cell) override;
  void screen_scroll() override;
  void screen_set_cursor(int row, int column) override;
  void screen_close() override;

 protected:
  FakeConsoleOf(const FakeConsoleOf&) = default;
  FakeConsoleOf& operator=(const FakeConsoleOf&) = default;
  ~FakeConsoleOf() = default;
  // One write of standard output: what was queued, then bytes.
  void write(const std::string& bytes);

 private:
  const ScreenModel* model_ = nullptr;
};

extern template class FakeConsoleOf<ConsoleDevice>;
extern template class FakeConsoleOf<Platform>;

class FakeConsole final : public FakeConsoleOf<ConsoleDevice> {};

}  // namespace ferrowick::platform
