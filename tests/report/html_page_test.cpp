// The HTML pages against golden files, and the escaping of what users write.
// FERROWICK_UPDATE_GOLDEN=1 rewrites the golden files from the renderers
// (then read the difference before committing it).
#include "report/html_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "report/html_text.h"

namespace ferrowick::report {
namespace {

// Builds small hand-written inputs, passes them to the page renderers and compares the returned
// strings byte for byte with stored pages through expect_golden. small_series feeds both the
// series page and the jobs page, so a change to it alters two golden files. A large fleet and
// series with no usable range of times are checked by counting and searching for markup instead of
// against a file. The text helpers under html:: run through tables of input and expected output,
// where a failing row is reported and the next rows still run.
const std::string golden_dir = std::string(FERROWICK_SOURCE_DIR) + "/tests/report/golden/";

// Returns void because ASSERT_TRUE leaves the function with a bare return. That return ends this
// helper and not the calling test, so code added after a call would still run.
void expect_golden(const std::string& name, const std::string& page) {
  const std::string path = golden_dir + name;
  const char* update = std::getenv("FERROWICK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back below. Binary mode on both sides keeps line endings untouched,
    // so the comparison is of exact bytes. After a successful rewrite the comparison can't fail,
    // so an update run proves nothing about the page.
    std::ofstream(path, std::ios::binary) << page;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing; FERROWICK_UPDATE_GOLDEN=1 writes it";
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(golden.str(), page) << path << " differs; FERROWICK_UPDATE_GOLDEN=1 rewrites it";
}

HtmlSeries small_series() {
  HtmlSeries series;
  series.title = "Nightly <build> & \"friends\"";
  series.runs = {{1, 0.5012}, {1, 0.4987}, {1, 0.5103}, {2, 0.5230}, {2, 0.5198}, {2, 0.5265}};
  // Typed in, not computed here, but in step with the runs: their mean is 3.0795 / 6 = 0.51325 and
  // their median lies midway between 0.5103 and 0.5198, about 0.5151. Change the runs and these
  // figures, and the histogram's counts of 2, 1 and 3, must be changed by hand.
  series.summary = {6, 0.4987, 0.5035, 0.5151, 0.5222, 0.51325, 0.011, 0.5256, 0.5265};
  series.histogram = {{0.4987, 0.5080, 2}, {0.5080, 0.5172, 1}, {0.5172, 0.5265, 3}};
  series.facts = {
      {"compiler", "GNU 12.2.0"}, {"flags", "-O2 -ffp-contract=off"}, {"CPU", "Example CPU @ 3.0GHz"}};
  series.warnings = {"The CPU frequency governor is 'powersave': set it to 'performance'."};
  return series;
}

HtmlComparison small_comparison() {
  HtmlComparison comparison;
  comparison.title = "g++ against clang++";
  // Ratios are the base's time over the result's own, so above 1 is faster: 0.5000 / 0.4801 is
  // about 1.04 and 0.5000 / 0.5150 about 0.971. The base stands second, not first, and the three
  // rows cover the faster, base and slower verdicts.
  comparison.results = {
      {"clang.json",
       false,
       0.4801,
       1.04,
       1.02,
       1.07,
       "faster",
       {{1, 0.4790}, {1, 0.4801}, {2, 0.4822}, {2, 0.4811}}},
      {"gcc.json", true, 0.5000, 1, 1, 1, "base", {{1, 0.4990}, {1, 0.5000}, {2, 0.5012}, {2, 0.5007}}},
      {"a label far too long to stand beside a figure in full",
       false,
       0.5150,
       0.971,
       0.95,
       0.99,
       "slower",
       {{1, 0.5120}, {1, 0.5150}, {2, 0.5180}, {2, 0.5166}}}};
  // Lies between the ratios given above: 0.971 falls below it, while 1 and 1.04 stay above.
  comparison.gate_threshold = 0.98;
  comparison.differences = {
      {"build.compiler", {{"\"GNU 12.2.0\"", {"gcc.json"}}, {"\"Clang 14.0.6\"", {"clang.json"}}}},
      {"system.governor", {{"\"performance\"", {"gcc.json", "clang.json"}}, {"", {"a label"}}}}};
  comparison.notes = {"2000 resamples per interval."};
  return comparison;
}

TEST(HtmlPage, SeriesPageIsTheGoldenOne) { expect_golden("series.html", render_series_page(small_series())); }

TEST(HtmlPage, ComparisonPageIsTheGoldenOne) {
  expect_golden("comparison.html", render_comparison_page(small_comparison()));
}

TEST(HtmlPage, JobsPageIsTheGoldenOne) {
  HtmlJobs jobs;
  jobs.workers = small_series();
  jobs.workers.title = "--jobs 2";
  jobs.reference_seconds = {0.4950, 0.4960, 0.4972};
  // Agrees with the other inputs: two workers at a median of 0.5151 s against a reference median
  // of 0.4960 s give 2 * 0.4960 / 0.5151, about 1.93, and 1.93 / 2 = 0.965.
  jobs.scaling = HtmlScaling{2, 1.93, 0.965, std::pair{1.88, 1.97}};
  expect_golden("jobs.html", render_jobs_page(jobs));
}

// Labels are user input: nothing in them may open markup, close an
// attribute or carry a byte a strict parser refuses.
TEST(HtmlText, EscapesMarkupAndReplacesWhatIsNotText) {
  struct Case {
    std::string in, out;
  };
  // A character that is well encoded but refused becomes one U+FFFD, as C2 85 does, while a
  // malformed sequence gives one for each byte, so ED A0 80 gives three. The input with a NUL
  // needs its length of 9, or the string would end at "nul". Its expected text is split before
  // "bell" because a hexadecimal escape would otherwise take in the letters b and e.
  const Case cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"tab\there\nline", "tab here line"},
      {std::string("nul\0bell\a", 9),
       "nul\xEF\xBF\xBD"
       "bell\xEF\xBF\xBD"},
      {"\x7F\xC2\x85", "\xEF\xBF\xBD\xEF\xBF\xBD"},                              // DEL, and C1 as UTF-8
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                                // valid UTF-8 stays
      {"\xC3", "\xEF\xBF\xBD"},                                                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},                                          // a noncharacter
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(html::escaped(c.in), c.out) << c.in;
}

TEST(HtmlText, CutsLongLabelsAtWholeCharacters) {
  struct Case {
    std::string in;
    std::size_t characters;
    std::string out;
  };
  // The ellipsis counts as one character and the front gets the odd one of the rest: a limit of 9
  // leaves 8, split 4 and 4, and a limit of 8 leaves 7, split 4 and 3. Limits count characters,
  // not bytes, so three accented letters in six bytes fit a limit of 3 uncut.
  const Case cases[] = {{"short", 5, "short"},
                        {"results/gcc.json", 9, "resu\xE2\x80\xA6json"},
                        {"results/gcc.json", 8, "resu\xE2\x80\xA6son"},
                        {"\xC3\xA9\xC3\xA0\xC3\xA8", 2, "\xC3\xA9\xE2\x80\xA6"},
                        {"\xC3\xA9\xC3\xA0\xC3\xA8", 3, "\xC3\xA9\xC3\xA0\xC3\xA8"},
                        {"any", 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(html::cut_text(c.in, c.characters), c.out) << c.in;
}

TEST(HtmlText, NumbersHaveFixedDecimalsWithoutTheLocale) {
  struct Case {
    double value;
    int decimals;
    std::string out;
  };
  // 12.5 and -1.25 are exact in binary, so they are true ties and go to the even digit: 12 and
  // -1.2. A small negative value that rounds to zero loses its sign, and the product that
  // overflows to infinity has no digits to show.
  const Case cases[] = {{0.08012, 4, "0.0801"},
                        {-0.00001, 2, "0.00"},
                        {12.5, 0, "12"},
                        {1e300 * 1e300, 2, "n/a"},
                        {-1.25, 1, "-1.2"}};
  for (const Case& c : cases) EXPECT_EQ(html::fixed(c.value, c.decimals), c.out) << c.value;
  // Smaller values get more decimals, so that short times keep digits that tell them apart.
  EXPECT_EQ(html::decimals_for(123.0), 1);
  EXPECT_EQ(html::decimals_for(0.5), 4);
  EXPECT_EQ(html::decimals_for(0.0004), 6);
}

// A fleet: the forest plot grows a row per result and marks each interval.
TEST(HtmlPage, EveryResultOfAFleetHasItsIntervalAndItsFullName) {
  HtmlComparison fleet;
  fleet.title = "fleet";
  for (int i = 0; i < 50; ++i) {
    const double ratio = 0.9 + i * 0.004;
    fleet.results.push_back({"machine number " + std::to_string(i) + " in the rack by the window",
                             i == 0,
                             0.5,
                             i == 0 ? 1 : ratio,
                             i == 0 ? 1 : ratio - 0.01,
                             i == 0 ? 1 : ratio + 0.01,
                             i == 0 ? "base" : "faster",
                             {{1, 0.5}, {2, 0.51}}});
  }
  const std::string page = render_comparison_page(fleet);
  std::size_t intervals = 0;
  // Stepping at by one past each match keeps find from returning the same one again. The search
  // text leaves the class attribute open, so classes that merely begin with "interval" count too.
  for (std::size_t at = 0; (at = page.find("<g class=\"interval", at)) != std::string::npos; ++at)
    ++intervals;
  EXPECT_EQ(intervals, 50U);
  EXPECT_NE(page.find("<title>machine number 49 in the rack by the window</title>"), std::string::npos);
  // Rendering the same input twice must give the same bytes; a clock reading or a counter kept
  // between calls would show here and would make golden files useless.
  EXPECT_EQ(page, render_comparison_page(fleet));
}

// Equal times give the axes no range, and a broken input none that can be
// drawn; the page is written all the same.
TEST(HtmlPage, SeriesWithoutARangeOfTimesStillGetsItsFigures) {
  const double infinite = 1e300 * 1e300;
  // With 0.5 the smallest and largest times are equal and the histogram's bin has no width; with
  // infinity the largest time and the bin's upper edge aren't finite.
  for (const double odd : {0.5, infinite}) {
    HtmlSeries series;
    series.title = "odd";
    series.runs = {{1, 0.5}, {1, odd}};
    series.summary = {2, 0.5, 0.5, 0.5, 0.5, 0.5, 0, odd, odd};
    series.histogram = {{0.5, odd, 2}};
    const std::string page = render_series_page(series);
    std::size_t drawings = 0;
    for (std::size_t at = 0; (at = page.find("<svg ", at)) != std::string::npos; ++at) ++drawings;
    EXPECT_EQ(drawings, 3U) << odd;
    // The closing tag at the very end shows that the page was written to its end, not given up
    // after the third drawing.
    EXPECT_TRUE(page.ends_with("</html>\n")) << odd;
  }
}

}  // namespace
}  // namespace ferrowick::report
