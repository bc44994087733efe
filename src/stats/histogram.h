// A picture of how the run times are distributed, for the text report.
#pragma once

#include <span>
#include <string>

#include "stats/statistics.h"

namespace ferrowick::cli {

struct HistogramStyle {
  int columns = 80;      // the width the lines may fill
  bool unicode = false;  // block characters in eighths, or whole '#'
};

// How many bins a series of that many runs gets: about the square root of
// the count, from 10 to 20; one when all times are equal.
int histogram_bins(int runs, double minimum, double maximum);

// One line per bin of equal width from the fastest to the slowest time: the
// bin's lower edge in seconds, a bar as long as its count relative to the
// fullest bin, the count, and which of the minimum, median and 95th
// percentile fall in it. Every line ends with a newline.
std::string histogram(std::span<const double> seconds, const Summary& summary, const HistogramStyle& style);

}  // namespace ferrowick::cli
