// The terminal database (ncurses' terminfo library) answers for terminal
// kinds. Built when the library is there; without_database.cpp otherwise.
// A dynamically linked program opens the library on the first question
// (FERROWICK_TERMINFO_SONAME names it): mapping and relocating it costs
// every start about as much as the rest of the loader's work, and a run
// whose output is no terminal never asks. A static program links it in.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/terminal_kind.h"

#if defined(FERROWICK_TERMINFO_SONAME)
#include <dlfcn.h>
#endif

// Last: the database header defines macros named like ordinary words (lines,
// columns, ...), so nothing may come after it but this file's own code.
#include <term.h>

namespace ferrowick::platform {
namespace {

// The library's entry points this file uses.
struct Database {
  decltype(&::setupterm) set_up = nullptr;
  decltype(&::tigetstr) string_capability = nullptr;
  decltype(&::tigetnum) number_capability = nullptr;
  decltype(&::set_curterm) set_current = nullptr;
  decltype(&::del_curterm) release = nullptr;
};

#if defined(FERROWICK_TERMINFO_SONAME)
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  void* const address = ::dlsym(library, name);
  // POSIX guarantees a data pointer from dlsym converts to a function pointer.
  function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

// The library, opened once and kept for the process; nothing when it is
// not installed (then no entry is ever found, as without the database).
const Database* database() {
  static const Database* const opened = []() -> const Database* {
    static Database entries;
    void* const library = ::dlopen(FERROWICK_TERMINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    const bool all = resolve(library, "setupterm", entries.set_up) &&
                     resolve(library, "tigetstr", entries.string_capability) &&
                     resolve(library, "tigetnum", entries.number_capability) &&
                     resolve(library, "set_curterm", entries.set_current) &&
                     resolve(library, "del_curterm", entries.release);
    return all ? &entries : nullptr;
  }();
  return opened;
}
#else
const Database* database() {
  static const Database linked{&::setupterm, &::tigetstr, &::tigetnum, &::set_curterm, &::del_curterm};
  return &linked;
}
#endif

// A string capability the entry has: absent and cancelled ones read as null,
// and a name that is not a string capability as (char*)-1.
bool has_string(const Database& library, const char* name) {
  const char* const value = library.string_capability(name);
  return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1 && *value != '\0';
}

// A string capability, empty when absent. Padding ("$<5>") is a delay for
// terminals of long ago, not bytes to send.
std::string without_padding(const Database& library, const char* name) {
  if (!has_string(library, name)) return {};
  const std::string_view value = library.string_capability(name);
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
  const Database* const library = database();
  if (library == nullptr) return std::nullopt;
  int found = 0;
  // The error slot keeps the library from printing or exiting when there is
  // no entry; 1 means the entry was found.
  if (library->set_up(term, STDOUT_FILENO, &found) != 0 || found != 1) return std::nullopt;  // 0: OK
  TerminfoEntry entry;
  entry.colours = library->number_capability("colors");
  entry.alternate_screen = has_string(*library, "smcup") && has_string(*library, "rmcup");
  entry.cursor_hiding = has_string(*library, "civis") && has_string(*library, "cnorm");
  entry.cursor_addressing = has_string(*library, "cup");
  entry.clearing = has_string(*library, "clear");
  // Nothing else reads the database: give its memory back.
  (void)library->release(library->set_current(nullptr));
  return entry;
}

ClearingSequences look_up_clearing(const char* term) {
  if (term == nullptr || *term == '\0') return {};
  const Database* const library = database();
  if (library == nullptr) return {};
  int found = 0;
  if (library->set_up(term, STDERR_FILENO, &found) != 0 || found != 1) return {};
  ClearingSequences clearing{without_padding(*library, "el"), without_padding(*library, "ed")};
  (void)library->release(library->set_current(nullptr));
  return clearing;
}

}  // namespace ferrowick::platform
