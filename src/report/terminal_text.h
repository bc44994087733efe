// The one way text from outside (arguments, file names, labels, system
// facts, results read back) reaches a person's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ferrowick::cli {

inline constexpr std::size_t uncut = 0;

// The text with nothing a terminal would act on: line feed, tab and carriage
// return as \n, \t, \r, a backslash doubled, every other C0 control, DEL, C1
// control (U+0080 to U+009F) and byte that is not part of valid UTF-8 as
// \xHH. With `max_bytes`, cut after that many bytes of the text (never inside
// a character) with "...".
std::string printable(std::string_view text, std::size_t max_bytes = uncut);

// An argument or a name as a message shows it: printable, in single quotes,
// cut after 80 bytes.
std::string in_quotes(std::string_view text);

}  // namespace ferrowick::cli
