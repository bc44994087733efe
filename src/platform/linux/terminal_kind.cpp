#include "platform/linux/terminal_kind.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>

// Last: the database header defines macros named like ordinary words (lines,
// columns, ...), so nothing may come after it but this file's own code.
#include <term.h>

namespace ferrowick::platform {
namespace {

// A string capability the entry has: absent and cancelled ones read as null,
// and a name that is not a string capability as (char*)-1.
bool has_string(const char* name) {
  const char* const value = ::tigetstr(name);
  return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1 && *value != '\0';
}

bool name_or_family(std::string_view term, std::string_view family) {
  return term == family ||
         (term.size() > family.size() && term.starts_with(family) && term[family.size()] == '-');
}

}  // namespace

std::optional<TerminfoEntry> look_up_terminfo(const char* term) {
  if (term == nullptr || *term == '\0') return std::nullopt;
  int found = 0;
  // The error slot keeps the library from printing or exiting when there is
  // no entry; 1 means the entry was found.
  if (::setupterm(term, STDOUT_FILENO, &found) != 0 || found != 1) return std::nullopt;  // 0: OK
  TerminfoEntry entry;
  entry.colours = ::tigetnum("colors");
  entry.alternate_screen = has_string("smcup") && has_string("rmcup");
  entry.cursor_hiding = has_string("civis") && has_string("cnorm");
  entry.cursor_addressing = has_string("cup");
  entry.clearing = has_string("clear");
  // Nothing else reads the database: give its memory back.
  (void)::del_curterm(cur_term);
  return entry;
}

TerminalCapabilities decide_capabilities(const char* term, const std::optional<TerminfoEntry>& entry) {
  if (entry) {
    return TerminalCapabilities{entry->colours >= 8, entry->alternate_screen, entry->cursor_hiding,
                                entry->cursor_addressing, entry->clearing};
  }
  const bool colour = term != nullptr && term_shows_colour(term);
  return TerminalCapabilities{colour, colour, colour, colour, colour};
}

const TerminalCapabilities& standard_output_capabilities() {
  static const TerminalCapabilities capabilities = [] {
    const char* const term = std::getenv("TERM");
    return decide_capabilities(term, look_up_terminfo(term));
  }();
  return capabilities;
}

bool term_shows_colour(std::string_view term) {
  if (term.empty() || term == "dumb") return false;
  if (term.find("-mono") != std::string_view::npos || term.ends_with("-m")) return false;
  if (term.find("color") != std::string_view::npos || term.find("256") != std::string_view::npos) return true;
  constexpr std::array<std::string_view, 18> colour_families = {
      "xterm",     "screen", "tmux", "rxvt", "linux",   "vte",  "gnome",  "konsole",     "putty",
      "alacritty", "kitty",  "foot", "st",   "wezterm", "ansi", "cygwin", "ms-terminal", "mintty"};
  for (const std::string_view family : colour_families) {
    if (name_or_family(term, family)) return true;
  }
  return false;
}

}  // namespace ferrowick::platform
