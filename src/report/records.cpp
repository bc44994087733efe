/*
 * Reduces a run's workload words to a fixed-width text, so that runs can be compared by one short
 * string.
 */
#include "report/records.h"

#include <charconv>

namespace ferrowick::cli {

std::string WorkloadValues::digest() const {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::uint32_t word : words) {
    for (int byte = 0; byte < 4; ++byte, word >>= 8) {
      hash ^= word & 0xFF;
      hash *= 0x100000001b3;
    }
  }
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, hash, 16).ptr;
  const auto digits = static_cast<std::size_t>(end - text);
  // to_chars writes no leading zeros: 0xab gives 14 zeros, then "ab".
  return std::string(16 - digits, '0') + std::string(text, digits);
}

}  // namespace ferrowick::cli
