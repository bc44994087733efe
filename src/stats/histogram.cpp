/*
 * Renders run times as lines of text, one per bin, scaled to the width the style allows. histogram
 * takes the bin count from histogram_bins, sorts each time into a bin with bin_of, and then builds
 * the lines. The median and the other marks pass through the same bin_of, so a name lands on the
 * bin where such a time is counted. The summary must describe the same times, because its minimum
 * and maximum set the bin edges.
 */
#include "stats/histogram.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace ferrowick::cli {
namespace {

// U+2588 FULL BLOCK down to U+258F LEFT ONE EIGHTH BLOCK, as UTF-8: index
// k is k eighths of a cell.
constexpr std::string_view eighths[] = {"",       "\u258F", "\u258E", "\u258D", "\u258C",
                                        "\u258B", "\u258A", "\u2589", "\u2588"};

int bin_of(double value, double minimum, double width, int bins) {
  // Equal times give width 0, which must not reach the division.
  if (width <= 0) return 0;
  // The maximum divides out to bins itself and is clamped into the last bin: from 1 to 2 in 10
  // bins, the value 2 gives 10 and becomes 9.
  return std::clamp(static_cast<int>((value - minimum) / width), 0, bins - 1);
}

// Decimals enough to tell neighbouring edges apart.
int edge_decimals(double width) {
  if (!(width > 0)) return 4;
  // A width of 0.002 has -log10 of about 2.7, rounded up to 3, plus one: 4 decimals.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(width))) + 1, 3, 9);
}

}  // namespace

int histogram_bins(int runs, double minimum, double maximum) {
  if (!(maximum > minimum) || runs < 2) return 1;
  // 50 runs round up to 8 and are raised to 10, 150 give 13, and 400 or more give 20.
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(runs)))), 10, 20);
}

std::string histogram(std::span<const double> seconds, const Summary& summary, const HistogramStyle& style) {
  if (seconds.empty()) return {};
  const int bins = histogram_bins(static_cast<int>(seconds.size()), summary.minimum, summary.maximum);
  const double width = (summary.maximum - summary.minimum) / bins;
  std::vector<int> counts(static_cast<std::size_t>(bins));
  for (const double s : seconds) ++counts[static_cast<std::size_t>(bin_of(s, summary.minimum, width, bins))];
  const int fullest = *std::max_element(counts.begin(), counts.end());

  const int decimals = edge_decimals(width);
  const std::string count_width = std::to_string(seconds.size());
  const struct {
    double value;
    std::string_view name;
  } marks[] = {{summary.minimum, "min"}, {summary.median, "median"}, {summary.percentile_95, "p95"}};
  // "  0.0801 s |" bar "| 12  min, median, p95": the bar gets what is left.
  const std::size_t edge_width = fixed_decimals(summary.maximum, decimals).size();
  const std::size_t label_size = 2 + edge_width + 4;
  const std::size_t tail_size = 2 + count_width.size() + std::string_view("  min, median, p95").size();
  // One column stays free at the right. With 80 columns, an edge of 6 characters and a two-digit
  // count, label and tail take 12 and 22, leaving 45. The floor of 10 wins in a narrow window,
  // where lines then run past the width.
  const int bar_columns = std::max(10, style.columns - 1 - static_cast<int>(label_size + tail_size));

  std::string out;
  for (int bin = 0; bin < bins; ++bin) {
    const int count = counts[static_cast<std::size_t>(bin)];
    const std::string edge = fixed_decimals(summary.minimum + width * bin, decimals);
    out += std::string(2 + edge_width - edge.size(), ' ') + edge + " s |";
    // In eighths of a column (or whole columns), rounded; a bin with any run
    // in it shows at least the smallest bar.
    const int steps = style.unicode ? 8 : 1;
    // fullest is at least 1, since there is at least one time. A count of 3 against 7 over 45
    // columns gives 154 eighths.
    const long length = std::lround(static_cast<double>(count) / fullest * bar_columns * steps);
    const long shown = count > 0 ? std::max(length, 1L) : 0;
    long used = 0;
    if (style.unicode) {
      for (long i = 0; i < shown / 8; ++i) out += eighths[8];
      // The 154 eighths make 19 full blocks and one of two eighths; an exact multiple of 8 adds
      // the empty entry.
      out += eighths[shown % 8];
      // Counted in columns, rounded up, because a block character is several bytes long: 154
      // eighths use 20.
      used = (shown + 7) / 8;
    } else {
      out.append(static_cast<std::size_t>(shown), '#');
      used = shown;
    }
    out.append(static_cast<std::size_t>(bar_columns - used), ' ');
    const std::string number = std::to_string(count);
    out += "| " + std::string(count_width.size() - number.size(), ' ') + number;
    std::string named;
    for (const auto& mark : marks) {
      if (bin_of(mark.value, summary.minimum, width, bins) == bin)
        named += (named.empty() ? "  " : ", ") + std::string(mark.name);
    }
    out += named + "\n";
  }
  return out;
}

}  // namespace ferrowick::cli
