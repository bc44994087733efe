// The terminal database (ncurses' terminfo library) answers for terminal
// kinds. Built when the library is there; without_database.cpp otherwise.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/terminal_kind.h"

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

// A string capability, empty when absent. Padding ("$<5>") is a delay for
// terminals of long ago, not bytes to send.
std::string without_padding(const char* name) {
  if (!has_string(name)) return {};
  const std::string_view value = ::tigetstr(name);
  std::string sequence;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const std::size_t close = value.find('>', at);
    if (value.compare(at, 2, "$<") == 0 && close != std::string_view::npos) {
      at = close;
    } else {
      sequence += value[at];
    }
  }
  return sequence;
}

}  // namespace

bool terminal_database_linked() { return true; }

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

ClearingSequences look_up_clearing(const char* term) {
  if (term == nullptr || *term == '\0') return {};
  int found = 0;
  if (::setupterm(term, STDERR_FILENO, &found) != 0 || found != 1) return {};
  ClearingSequences clearing{without_padding("el"), without_padding("ed")};
  (void)::del_curterm(cur_term);
  return clearing;
}

}  // namespace ferrowick::platform
