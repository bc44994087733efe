// Code page 437 character codes as the UTF-8 bytes of their glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ferrowick::platform {

struct Utf8Glyph {
  char bytes[3];
  std::size_t length;
};

// The UTF-8 bytes that show the glyph of code (0 shows as a blank).
std::string_view cp437_glyph(std::uint8_t code) noexcept;

}  // namespace ferrowick::platform
