// A build without the terminal database (a target that lacks ncurses'
// terminfo library): no entry is ever found, so the terminal's name decides
// what it can do (term_shows_colour).
#include "platform/linux/terminal_kind.h"

namespace ferrowick::platform {

bool terminal_database_linked() { return false; }

std::optional<TerminfoEntry> look_up_terminfo(const char*) { return std::nullopt; }

ClearingSequences look_up_clearing(const char*) { return {}; }

}  // namespace ferrowick::platform
