#include "runtime/report.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ferrowick {
namespace {

std::string compose(std::uint16_t code, CallSite site) {
  std::array<char, text_area_bytes> area{};
  return std::string(compose_error_report(code, site, area));
}

TEST(ErrorReport, NumberedErrorBytes) {
  EXPECT_EQ(compose(error_code::illegal_function_call, {0x1000, 0x0002}),
            "\r\nIllegal function call in module QUELMO   at address 1000:0002\r\n");
}

TEST(ErrorReport, LocationIsFourUpperCaseHexDigitsEach) {
  struct Case {
    CallSite site;
    std::string_view location;
  };
  constexpr Case cases[] = {
      {{0x0000, 0x0000}, "0000:0000"},
      {{0xABCD, 0x00EF}, "ABCD:00EF"},
      {{0x1200, 0x000A}, "1200:000A"},
      {{0xFFFF, 0xF00F}, "FFFF:F00F"},
  };
  for (const Case& c : cases) {
    const std::string expected =
        "\r\nDivision by zero in module QUELMO   at address " + std::string(c.location) + "\r\n";
    EXPECT_EQ(compose(error_code::division_by_zero, c.site), expected);
  }
}

TEST(ErrorReport, MachineryErrorUsesItsCodeAsMessageId) {
  EXPECT_EQ(compose(error_code::out_of_stack_space, {0x1000, 1}),
            "\r\nOut of stack space in module QUELMO   at address 1000:0001\r\n");
}

TEST(ErrorReport, SmallAreaCutsShortWithoutOverrun) {
  std::array<char, 12> storage{};
  storage.fill('#');
  const std::span<char> area(storage.data(), 10);
  EXPECT_EQ(compose_error_report(error_code::overflow, {1, 2}, area), "\r\nOverflow");
  EXPECT_EQ(storage[10], '#');
}

// The count of the pause's steps. That each is made, not folded into one
// addition, is the empty asm's doing, which nothing a run returns can show;
// the count is what a test can see.
TEST(ExitPrompt, PauseCountsTwoHundredTimesAThousandSteps) { EXPECT_EQ(exit_prompt_pause(), 200u * 1000u); }

}  // namespace
}  // namespace ferrowick
