// What the terminal on standard output can do, asked once of the system's
// terminal database (terminfo). The screen still sends its own control
// sequences; the database only says which of them the terminal understands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/batch_streams.h"

namespace ferrowick::platform {

// The database's entry for a terminal, reduced to what the screen uses.
struct TerminfoEntry {
  int colours = -1;                // "colors"; -1 when the entry has none
  bool alternate_screen = false;   // both "smcup" and "rmcup"
  bool cursor_hiding = false;      // both "civis" and "cnorm"
  bool cursor_addressing = false;  // "cup"
  bool clearing = false;           // "clear"
};

struct TerminalCapabilities {
  bool colour = false;  // at least the 8 colours the palette is built on
  bool alternate_screen = false;
  bool cursor_hiding = false;
  bool cursor_addressing = false;
  bool clearing = false;

  // Display mode 9 needs colour, and a grid it can address and clear.
  [[nodiscard]] bool shows_mode_nine() const { return colour && cursor_addressing && clearing; }
};

// The entry for term, or nothing when the database has none (or cannot be
// read). Reads the database on every call: ask once and keep the answer.
std::optional<TerminfoEntry> look_up_terminfo(const char* term);

// What clears a terminal called term from the cursor to the end of its
// line ("el") and of its screen ("ed"), padding left out; each empty when
// the database has no such capability for it (or no entry, or this build
// reads no database).
ClearingSequences look_up_clearing(const char* term);

// Whether this build reads the terminal database at all; without it every
// terminal is judged by its name.
bool terminal_database_linked();

// The capabilities of a terminal called term (nullptr when TERM is unset).
// With an entry, the entry decides. Without one, the name decides colour
// (term_shows_colour) and a colour terminal is taken to have everything else.
TerminalCapabilities decide_capabilities(const char* term, const std::optional<TerminfoEntry>& entry);

// The capabilities of the terminal named by TERM, looked up at the first call
// and kept for the rest of the run.
const TerminalCapabilities& standard_output_capabilities();

// Whether a terminal named term shows 16 colours, for names the database does
// not know: not when unset, empty, "dumb" or a monochrome variant (*-mono,
// *-m); yes for any name with "color" or "256" in it and for the families that
// all have colour: xterm, screen, tmux, rxvt, linux, vte, gnome, konsole,
// putty, alacritty, kitty, foot, st, wezterm, ansi, cygwin, ms-terminal,
// mintty (the name alone or followed by '-').
bool term_shows_colour(std::string_view term);

}  // namespace ferrowick::platform
