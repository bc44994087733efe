#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "support/number_text_reference.h"

namespace ferrowick {
namespace {

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string text_of(std::uint32_t bits) { return format_number(Single::from_bits(bits)); }

struct Example {
  std::uint32_t bits;
  const char* text;
};

TEST(FormatNumber, WorkedExamplesAndEdgeCases) {
  const Example examples[] = {
      {bits_of(0.0f), " 0"},
      {bits_of(0.5f), " .5"},
      {bits_of(1.0f), " 1"},
      {bits_of(-1.0f), "-1"},
      {bits_of(-2.5f), "-2.5"},
      {bits_of(50.0f), " 50"},
      {bits_of(100.0f), " 100"},
      {bits_of(12.34567f), " 12.34567"},
      {bits_of(123456.7f), " 123456.7"},
      {bits_of(1234567.0f), " 1234567"},
      {bits_of(1234567.5f), " 1234568"},
      {bits_of(1234568.5f), " 1234569"},
      {bits_of(12345678.0f), " 1.234568E+07"},
      {bits_of(10000000.0f), " 1E+07"},
      {bits_of(2.0f / 3.0f), " .6666667"},
      {bits_of(1.9999999f), " 2"},
      {bits_of(0.01f), " .01"},
      {bits_of(0.0001f), " .0001"},
      {bits_of(0.1234567f), " .1234567"},
      {bits_of(0.01234567f), " 1.234567E-02"},
      {bits_of(1e-07f), " .0000001"},
      {bits_of(1.2e-07f), " 1.2E-07"},
      {bits_of(1e-08f), " 1E-08"},
      {bits_of(0.000123456f), " 1.23456E-04"},
      {bits_of(FLT_MAX), " 3.402823E+38"},
      {bits_of(FLT_MIN), " 1.175494E-38"},
      {0x80000000u, " 0"},  // minus zero
      {0x00000001u, " 0"},  // smallest subnormal
      {0x807FFFFFu, " 0"},  // largest negative subnormal
      {bits_of(9999999.0f), " 9999999"},
      {bits_of(-0.5f), "-.5"},
      {bits_of(-1.5e-07f), "-1.5E-07"},
      {bits_of(-FLT_MAX), "-3.402823E+38"},
      {bits_of(1e+38f), " 1E+38"},
      {bits_of(2e-38f), " 2E-38"},
      {bits_of(1000000.0f), " 1000000"},
      {bits_of(9999999.5f), " 1E+07"},  // a half carries through every nine
      {bits_of(99999.99f), " 99999.99"},
      {bits_of(0.9999999f), " .9999999"},
      {bits_of(1.5e-07f), " 1.5E-07"},
      {bits_of(123.0f), " 123"},
      {bits_of(1e+06f), " 1000000"},
      {bits_of(0.1f), " .1"},
      {bits_of(1.0f / 3.0f), " .3333333"},
      {bits_of(100.5f), " 100.5"},
      {bits_of(65536.0f), " 65536"},
      {bits_of(16777216.0f), " 1.677722E+07"},
  };
  for (const Example& example : examples) {
    SCOPED_TRACE(testing::Message() << std::hex << "bits 0x" << example.bits);
    EXPECT_EQ(text_of(example.bits), example.text);
    EXPECT_EQ(test::reference_number_text(example.bits), example.text) << "reference";
  }
}

// Never produced by the arithmetic, but a stray bit pattern must still give
// a short, readable text rather than digits of nothing.
TEST(FormatNumber, InfinityAndNanGiveWordsNotDigits) {
  const Example examples[] = {
      {0x7F800000u, " INF"}, {0xFF800000u, "-INF"}, {0x7FC00000u, " NAN"}, {0xFFFFFFFFu, "-NAN"}};
  for (const Example& example : examples) EXPECT_EQ(text_of(example.bits), example.text);
}

// Every text is at most 13 characters, and fixed-point texts at most 9.
void expect_matches_reference(std::uint32_t bits) {
  const std::string text = text_of(bits);
  ASSERT_EQ(text, test::reference_number_text(bits)) << std::hex << "bits 0x" << bits;
  ASSERT_LE(text.size(), 13u);
  if (text.find('E') == std::string::npos) {
    ASSERT_LE(text.size(), 9u);
  }
}

TEST(FormatNumber, RandomBitPatternsMatchExactReference) {
  std::mt19937 generator(20261222);
  std::uniform_int_distribution<std::uint32_t> sign_and_fraction(0, 0x807FFFFFu);
  std::uniform_int_distribution<std::uint32_t> field(1, 254);
  for (int i = 0; i < 4000; ++i) {
    const std::uint32_t bits = (sign_and_fraction(generator) & 0x807FFFFFu) | (field(generator) << 23);
    expect_matches_reference(bits);
  }
}

// Values next to the places where the text changes: powers of ten, the
// carry through seven nines, and halves of the 7th digit; each with the
// floats one and two steps either side.
TEST(FormatNumber, DigitBoundariesAndHalvesMatchExactReference) {
  std::vector<std::string> decimals;
  std::mt19937 generator(7);
  std::uniform_int_distribution<int> seven_digits(1000000, 9999999);
  for (int e = -38; e <= 38; ++e) {
    const std::string exponent = std::string("e").append(std::to_string(e));  // g++ 12 -O3: no "e" + ...
    decimals.push_back("1" + exponent);
    decimals.push_back("9.9999995" + exponent);
    decimals.push_back("9.999999" + exponent);
    for (int k = 0; k < 6; ++k) {
      const std::string d = std::to_string(seven_digits(generator));
      decimals.push_back(d.substr(0, 1) + "." + d.substr(1) + "5" + exponent);
    }
  }
  int checked = 0;
  for (const std::string& decimal : decimals) {
    const float nearest = std::strtof(decimal.c_str(), nullptr);
    if (!std::isnormal(nearest)) continue;
    const std::uint32_t centre = bits_of(nearest);
    for (std::uint32_t bits = centre - 2; bits != centre + 3; ++bits) {
      if (((bits >> 23) & 0xFFu) == 0xFFu) continue;
      expect_matches_reference(bits);
      expect_matches_reference(bits | 0x80000000u);
      ++checked;
    }
  }
  EXPECT_GT(checked, 2000);
}

// Every float from 4 below to 4 above the fixed-point limits and a power of
// two: all are exact, so the half cases are real halves.
TEST(FormatNumber, FloatsAroundFixedPointLimits) {
  for (const float centre : {9999999.5f, 10000000.0f, 1048576.0f, 1e-07f, 8388608.0f}) {
    const std::uint32_t middle = bits_of(centre);
    for (std::uint32_t bits = middle - 40; bits != middle + 41; ++bits) expect_matches_reference(bits);
  }
}

}  // namespace
}  // namespace ferrowick
