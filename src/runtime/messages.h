// The message table: every text the error machinery writes, by 16-bit id.
//
// Ids: a numbered error n (1-255) has its text under 0x1000 + n; an error of
// the program's own machinery (0x9000 and up) under its code; the report's
// and the prompt's pieces under 0x80xx. The entry with id 0xFFFF ends the
// table. message_text walks it in order, so the first entry with an id wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ferrowick {

struct MessageEntry {
  std::uint16_t id;
  std::string_view text;
};

namespace message_id {
inline constexpr std::uint16_t numbered_error_base = 0x1000;
inline constexpr std::uint16_t hit_any_key = 0x8007;
inline constexpr std::uint16_t in = 0x8008;
inline constexpr std::uint16_t module = 0x800B;
inline constexpr std::uint16_t at_address = 0x800C;
inline constexpr std::uint16_t environment_prefix = 0x9AFF;
inline constexpr std::uint16_t table_end = 0xFFFF;
}  // namespace message_id

// Codes from here up are start-up environment errors, written with the
// "run-time error " prefix.
inline constexpr std::uint16_t first_environment_error = 0x9A00;

inline constexpr MessageEntry message_table[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {message_id::hit_any_key, "Hit any key to return to system"},
    {message_id::in, " in "},
    {message_id::module, "module "},
    {message_id::at_address, " at address "},
    {0x9007, "Out of stack space"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9A04, "R6004\r\n- DOS 2.10 or later required"},
    {message_id::environment_prefix, "\r\nrun-time error "},
    {message_id::table_end, {}},
};

// The text of the first entry with this id; nothing once the end entry is
// reached. An id after the end entry is never found.
constexpr std::optional<std::string_view> message_text(std::uint16_t id) {
  for (const MessageEntry& entry : message_table) {
    if (entry.id == message_id::table_end) break;
    if (entry.id == id) return entry.text;
  }
  return std::nullopt;
}

// The id under which an error code's message is kept.
constexpr std::uint16_t message_id_for_error(std::uint16_t code) {
  if (code >= 1 && code <= 255) return static_cast<std::uint16_t>(message_id::numbered_error_base + code);
  return code;
}

// The message of an error code; empty when the table has none.
constexpr std::string_view error_message(std::uint16_t code) {
  return message_text(message_id_for_error(code)).value_or(std::string_view{});
}

}  // namespace ferrowick
