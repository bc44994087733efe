/*
 * Turns a terminal's name and its optional database entry into a set of capabilities.
 * standard_output_capabilities passes TERM through look_up_terminfo to decide_capabilities, which
 * falls back on term_shows_colour when there is no entry.
 */
#include "platform/linux/terminal_kind.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace ferrowick::platform {
namespace {

// The size test keeps the index in range, and the '-' stops a short family from claiming longer
// words: "st-direct" belongs to "st", "stterm" does not.
bool name_or_family(std::string_view term, std::string_view family) {
  return term == family ||
         (term.size() > family.size() && term.starts_with(family) && term[family.size()] == '-');
}

}  // namespace

TerminalCapabilities decide_capabilities(const char* term, const std::optional<TerminfoEntry>& entry) {
  if (entry) {
    return TerminalCapabilities{entry->colours >= 8, entry->alternate_screen, entry->cursor_hiding,
                                entry->cursor_addressing, entry->clearing};
  }
  // The null test must come first, since a string_view cannot be built from a null pointer.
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
  // Tested before the families, or "xterm-mono" would count as "xterm" and get colour.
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
