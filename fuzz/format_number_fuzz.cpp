// Fuzzes the number text against the exact rational reference: every 4 bytes
// of input are one Single bit pattern.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/text_console.h"
#include "support/number_text_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + at, 4);
    if (((bits >> 23) & 0xFFu) == 0xFFu) continue;  // no infinity or NaN reaches the console
    const std::string text = ferrowick::format_number(ferrowick::Single::from_bits(bits));
    const std::string expected = ferrowick::test::reference_number_text(bits);
    if (text != expected) {
      std::fprintf(stderr, "bits 0x%08x: got \"%s\", expected \"%s\"\n", static_cast<unsigned>(bits),
                   text.c_str(), expected.c_str());
      std::abort();
    }
  }
  return 0;
}
