// Text and numbers as an HTML page writes them: user text made safe for
// element content and attribute values alike, numbers independent of the
// locale, so that the same input always gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ferrowick::report::html {

// Valid UTF-8 without control characters: an invalid byte sequence, a
// control character, a surrogate or a noncharacter becomes U+FFFD; tab, line
// feed and carriage return become a blank. Labels and facts come from users
// and from other machines, so nothing is assumed about them.
std::string clean_text(std::string_view text);

// clean_text, then & < > " ' as character references: fit for element
// content and for quoted attribute values in HTML and in SVG (XML).
std::string escaped(std::string_view text);

// At most `characters` code points of clean text: when it is longer, its
// start and its end with an ellipsis between them. Not escaped.
std::string cut_text(std::string_view text, std::size_t characters);

// Fixed decimals ("0.0801", "12"), never depending on the locale; "-0" is
// written "0", and a value that is not finite as "n/a".
std::string fixed(double value, int decimals);

// The decimals that show `value` (a time in seconds, a ratio) with about
// four significant digits: 1 for 100 and more, up to 6 for small values.
int decimals_for(double value);

}  // namespace ferrowick::report::html
