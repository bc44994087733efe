/*
 * Records console traffic in memory instead of showing it. Output bytes are either queued or
 * written, and both paths meet in write(), which appends them to the output and logs one event.
 * Screen calls draw into a grid of cells that tests read back by row. Two flags follow the
 * screen's state: attaching sets the first, opening sets both, and closing resets them and clears
 * the grid only after an opening.
 */
#include "support/fake_console.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace ferrowick::platform {

template <class Device>
FakeConsoleOf<Device>::FakeConsoleOf() {
  for (auto& row : screen) row.fill(Cell{' ', 0});
}

// Rows count from 1, as in screen_put; at() throws std::out_of_range for a row outside the grid.
template <class Device>
std::string FakeConsoleOf<Device>::screen_row(int row) const {
  std::string text;
  for (const Cell& cell : screen.at(static_cast<std::size_t>(row - 1)))
    text.push_back(static_cast<char>(cell.ch));
  return text;
}

template <class Device>
bool FakeConsoleOf<Device>::saw(const std::string& event) const {
  return event_index(event) >= 0;
}

template <class Device>
int FakeConsoleOf<Device>::event_index(const std::string& event) const {
  // The whole text must match, so a write is found only by "write:" and all its bytes. A repeated
  // event gives its first place.
  const auto found = std::find(events.begin(), events.end(), event);
  return found == events.end() ? -1 : static_cast<int>(found - events.begin());
}

// One write of standard output: what was queued, then bytes.
template <class Device>
void FakeConsoleOf<Device>::write(const std::string& bytes) {
  // An empty write leaves no event and no count, so a flush with nothing queued raises only
  // `flushes`.
  if (!bytes.empty()) {
    ++writes;
    output += bytes;
    events.push_back("write:" + bytes);
  }
  // Has to come last: flush_output passes `queued` itself as `bytes`, and clearing it earlier
  // would lose the text.
  queued.clear();
}

template <class Device>
void FakeConsoleOf<Device>::write_output(std::string_view bytes) {
  // Queued text goes first, in the same write: queueing "a" and then writing "b" gives the one
  // event "write:ab".
  write(queued + std::string(bytes));
}

template <class Device>
void FakeConsoleOf<Device>::queue_output(std::string_view bytes) {
  queued += bytes;
}

template <class Device>
void FakeConsoleOf<Device>::flush_output() {
  ++flushes;
  write(queued);
}

template <class Device>
bool FakeConsoleOf<Device>::screen_can_show_colour() {
  return colour_screen;
}

template <class Device>
void FakeConsoleOf<Device>::screen_attach(const ScreenModel& model) {
  if (screen_is_open) return;
  events.emplace_back("screen_attach");
  screen_is_open = true;
  model_ = &model;
}

template <class Device>
void FakeConsoleOf<Device>::screen_open(const ScreenModel& model) {
  // Tests the mode change, not screen_is_open, so a screen that was only attached can still be
  // opened; a second opening does nothing.
  if (screen_mode_changed) return;
  events.emplace_back("screen_open");
  screen_is_open = true;
  screen_mode_changed = true;
  model_ = &model;
  for (auto& row : screen) row.fill(Cell{' ', 0});
}

template <class Device>
void FakeConsoleOf<Device>::screen_put(int row, int column, Cell cell) {
  if (row < 1 || row > ScreenModel::rows || column < 1 || column > ScreenModel::columns) {
    throw std::logic_error("screen_put outside the screen");
  }
  screen[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = cell;
}

template <class Device>
void FakeConsoleOf<Device>::screen_scroll() {
  events.emplace_back("screen_scroll");
  ++scrolls;
  // Goes from the top down, so each row is copied before it is overwritten. The top row is lost
  // and the cursor stays where it was.
  for (std::size_t row = 0; row + 1 < 24; ++row) screen[row] = screen[row + 1];
  screen[23].fill(Cell{' ', 0});
}

template <class Device>
void FakeConsoleOf<Device>::screen_set_cursor(int row, int column) {
  cursor_row = row;
  cursor_column = column;
}

template <class Device>
void FakeConsoleOf<Device>::screen_close() {
  // Comes before the check, so queued text gets out even when no screen is open, and its event
  // precedes "screen_close".
  write(queued);
  if (!screen_is_open) return;
  events.emplace_back("screen_close");
  // After a mode change the start-up text mode comes back cleared; a screen
  // only attached keeps what is on it.
  if (screen_mode_changed) {
    for (auto& row : screen) row.fill(Cell{' ', 0});
    cursor_row = 1;
    cursor_column = 1;
  }
  screen_is_open = false;
  screen_mode_changed = false;
  model_ = nullptr;
}

// The member definitions are visible only in this file and the header declares these
// instantiations extern, so another base needs its own line here to link.
template class FakeConsoleOf<ConsoleDevice>;
template class FakeConsoleOf<Platform>;

}  // namespace ferrowick::platform
