/*
 * Checks the lookups from 16-bit error codes and message ids to the texts the program writes.
 * Codes 1 to 255 become ids by adding 0x1000, while the other codes tested are used as ids
 * unchanged. An id without an entry gives nullopt, but an error code without one gives an empty
 * text.
 */
#include "runtime/messages.h"

#include <gtest/gtest.h>

#include "error/error.h"

namespace ferrowick {
namespace {

struct CodeMessage {
  std::uint16_t code;
  std::string_view text;
};

// The system_too_old text starts at R6004 because the words before it come from
// environment_prefix; joined, they form the message for an old system.
constexpr CodeMessage error_messages[] = {
    {error_code::illegal_function_call, "Illegal function call"},
    {error_code::overflow, "Overflow"},
    {error_code::out_of_memory, "Out of memory"},
    {error_code::subscript_out_of_range, "Subscript out of range"},
    {error_code::duplicate_definition, "Duplicate definition"},
    {error_code::division_by_zero, "Division by zero"},
    {error_code::out_of_stack_space, "Out of stack space"},
    {error_code::memory_arena_error, "DOS memory-arena error"},
    {error_code::far_heap_corrupt, "Far heap corrupt"},
    {error_code::system_too_old, "R6004\r\n- DOS 2.10 or later required"},
};

TEST(MessageTable, EveryErrorInUseHasItsText) {
  for (const auto& [code, text] : error_messages) {
    EXPECT_EQ(error_message(code), text) << "code " << code;
  }
}

TEST(MessageTable, NumberedErrorsLiveAt0x1000PlusNumber) {
  EXPECT_EQ(message_text(0x1005), "Illegal function call");
  EXPECT_EQ(message_text(0x100B), "Division by zero");
  // The bare number is not an id of the table.
  EXPECT_EQ(message_text(5), std::nullopt);
}

TEST(MessageTable, ErrorCodeToMessageId) {
  // 0 and 256 lie just outside the shifted range, 1 and 255 are its ends.
  constexpr std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {1, 0x1001}, {5, 0x1005}, {255, 0x10FF}, {0, 0}, {256, 256}, {0x9007, 0x9007}, {0x9A04, 0x9A04}};
  for (const auto& [code, id] : cases) EXPECT_EQ(message_id_for_error(code), id) << "code " << code;
}

TEST(MessageTable, ReportAndPromptPieces) {
  EXPECT_EQ(message_text(message_id::hit_any_key), "Hit any key to return to system");
  EXPECT_EQ(message_text(message_id::in), " in ");
  EXPECT_EQ(message_text(message_id::module), "module ");
  EXPECT_EQ(message_text(message_id::at_address), " at address ");
  EXPECT_EQ(message_text(message_id::environment_prefix), "\r\nrun-time error ");
}

TEST(MessageTable, UnknownIdsAndTheEndEntryGiveNothing) {
  // 0x1008 lies among the numbered errors but has no entry, so a gap must not yield a neighbour's
  // text.
  for (const std::uint16_t id : {0x0000, 0x1000, 0x1008, 0x8000, 0x9A00, 0xFFFF}) {
    EXPECT_EQ(message_text(static_cast<std::uint16_t>(id)), std::nullopt) << "id " << id;
  }
  EXPECT_EQ(error_message(3), "");
}

TEST(MessageTable, EndsWithTheEndEntryAndKeepsNoZeroBytes) {
  EXPECT_EQ(std::end(message_table)[-1].id, message_id::table_end);
  for (const MessageEntry& entry : message_table) {
    // A string_view carries its length, so a zero byte inside it would count as part of the text.
    EXPECT_EQ(entry.text.find('\0'), std::string_view::npos) << "id " << entry.id;
  }
}

// The lookup is usable at compile time.
static_assert(message_text(0x1007) == std::string_view("Out of memory"));

}  // namespace
}  // namespace ferrowick
