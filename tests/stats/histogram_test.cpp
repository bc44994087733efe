/*
 * Draws run times as text histograms and checks the returned lines, one per bin, against counts
 * and bar lengths worked out by hand. The times go in as seconds, are also summarised in
 * nanoseconds for the minimum, median and p95 marks, and come back as text that is split into
 * lines and cut at the '|' on either side of the bar. Bar lengths are compared with the fullest
 * bar of the same picture, so the tests do not depend on how much of the width the labels take.
 */
#include "stats/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace ferrowick::cli {
namespace {

// getline drops the newline and adds no empty line after a final one, so the size of the result is
// the number of bins drawn.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Columns a line takes on a terminal: UTF-8 continuation bytes take none.
std::size_t columns_of(const std::string& line) {
  // A full block is three bytes, 0xE2 0x96 0x88; only the first fails the 0x80 test, so it counts
  // as one column.
  std::size_t columns = 0;
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return columns;
}

std::string histogram_of(const std::vector<double>& seconds, const HistogramStyle& style) {
  std::vector<std::int64_t> nanoseconds;
  nanoseconds.reserve(seconds.size());
  // Rounded, not truncated: a product such as 1.01 * 1e9 may land just below the whole nanosecond.
  for (const double s : seconds) nanoseconds.push_back(std::llround(s * 1e9));
  return histogram(seconds, summarise(nanoseconds), style);
}

TEST(Histogram, BinsGrowWithTheSquareRootOfTheRunsFromTenToTwenty) {
  struct Case {
    int runs;
    double minimum, maximum;
    int bins;
  };
  // The root is rounded up, then held to 10 to 20: 150 runs give 12.2, so 13; 2 runs are raised to
  // 10 and 10'000 cut to 20. Equal minimum and maximum leave one bin, whatever the count.
  const Case cases[] = {{2, 1, 2, 10},      {100, 1, 2, 10}, {150, 1, 2, 13}, {400, 1, 2, 20},
                        {10'000, 1, 2, 20}, {50, 1, 1, 1},   {1, 1, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(histogram_bins(c.runs, c.minimum, c.maximum), c.bins) << c.runs;
}

TEST(Histogram, BarsCountTheRunsOfEachBinAndMarkMinimumMedianAndP95) {
  // Two modes: six runs near 1.00 s, two near 1.90 s, one at 2.00 s.
  const std::vector<double> seconds = {1.00, 1.01, 1.00, 1.02, 1.00, 1.01, 1.90, 1.91, 2.00};
  for (const bool unicode : {false, true}) {
    SCOPED_TRACE(unicode);
    const std::vector<std::string> lines = lines_of(histogram_of(seconds, {72, unicode}));
    ASSERT_EQ(lines.size(), 10u);
    const std::string full = unicode ? "\u2588" : "#";
    // The fullest bin's bar fills the room; a bin of 1 in 6 is a sixth of it.
    const auto bar_of = [&](const std::string& line) {
      const auto start = line.find('|') + 1;
      return line.substr(start, line.rfind('|') - start);
    };
    const std::string fullest = bar_of(lines[0]);
    std::size_t room = 0;
    // Steps by the glyph's size in bytes, so room is in columns for both styles.
    for (std::size_t at = 0; (at = fullest.find(full, at)) != std::string::npos; at += full.size()) ++room;
    EXPECT_EQ(columns_of(fullest), room) << "the fullest bar has no blanks";
    // Edges 0.1 s apart, three decimals; counts as wide as the run count.
    EXPECT_EQ(lines[0].substr(0, 10), "  1.000 s ") << lines[0];
    EXPECT_EQ(lines[9].substr(0, 10), "  1.900 s ") << lines[9];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 16), "| 6  min, median") << lines[0];
    // The run of 1.90 s counts here, not in the next bin with its printed edge of 1.900: in
    // doubles 1.9 - 1.0 is just under 0.9. The last bin holds 1.91 and the maximum, 2.00, which
    // gets no bin of its own.
    EXPECT_EQ(lines[8].substr(lines[8].size() - 3), "| 1") << lines[8];
    EXPECT_EQ(lines[9].substr(lines[9].size() - 8), "| 2  p95") << lines[9];
    for (int bin = 1; bin < 8; ++bin) {
      EXPECT_EQ(bar_of(lines[static_cast<std::size_t>(bin)]).find_first_not_of(' '), std::string::npos)
          << "empty bins between the modes: " << lines[static_cast<std::size_t>(bin)];
    }
    for (const std::string& line : lines) EXPECT_LE(columns_of(line), 71u) << line;
  }
}

TEST(Histogram, UnicodeBarsEndInEighthsAndPlainBarsInWholeColumns) {
  // One run in each of bins 1 and 10, seven in bin 5: bars of 1/7 and 7/7.
  const std::vector<double> seconds = {1.0, 1.45, 1.45, 1.45, 1.45, 1.45, 1.45, 1.45, 2.0};
  const std::vector<std::string> plain = lines_of(histogram_of(seconds, {60, false}));
  const std::vector<std::string> blocks = lines_of(histogram_of(seconds, {60, true}));
  ASSERT_EQ(plain.size(), 10u);
  ASSERT_EQ(blocks.size(), 10u);
  const auto bar = [](const std::string& line) {
    const auto start = line.find('|') + 1;
    std::string text = line.substr(start, line.rfind('|') - start);
    // On a bar of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  const std::size_t room = bar(plain[4]).size();
  ASSERT_GT(room, 20u);
  // Adding 3 before dividing by 7 rounds to the nearest: a room of 38 gives 5 (5.43), 39 gives 6
  // (5.57).
  EXPECT_EQ(bar(plain[0]), std::string((room + 3) / 7, '#')) << "a seventh, rounded to whole columns";
  // In eighths: round(room * 8 / 7) eighths, whole blocks and one partial.
  const long eighths = std::lround(static_cast<double>(room) * 8 / 7);
  std::string expected;
  for (long i = 0; i < eighths / 8; ++i) expected += "\u2588";
  // Indexed by the eighths left over, from none to seven, while the code points run downwards. A
  // room of 38 gives 43 eighths: five full blocks and partial[3].
  const char* partial[] = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
  expected += partial[eighths % 8];
  EXPECT_EQ(bar(blocks[0]), expected);
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(columns_of(blocks[i]), columns_of(plain[i])) << i;
}

// One run among hundreds in its bin rounds to no column: it still shows.
TEST(Histogram, ABinWithAFewRunsAmongManyShowsTheSmallestBar) {
  std::vector<double> seconds(500, 1.0);
  seconds.push_back(2.0);
  for (const bool unicode : {false, true}) {
    const std::vector<std::string> lines = lines_of(histogram_of(seconds, {60, unicode}));
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    // Three bytes are either one whole U+258F or a '#' with two blanks, so both styles also show
    // that the bar is no longer than the smallest.
    const std::string bar = last.substr(last.find('|') + 1, 3);
    EXPECT_EQ(bar, unicode ? std::string("\u258F") : std::string("#  ")) << last;
  }
}

TEST(Histogram, EqualTimesAreOneBar) {
  // With no range to divide, all three marks share the only line.
  const std::vector<std::string> lines = lines_of(histogram_of({0.08, 0.08, 0.08}, {80, false}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("| 3  min, median, p95"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace ferrowick::cli
