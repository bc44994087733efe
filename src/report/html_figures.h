// The SVG figures of the HTML pages. Each returns a whole <figure>: the
// drawing (role="img" with a <title> and a <desc>) and a caption with the
// numbers it shows. The drawings scale to the width of the page (a viewBox
// and no fixed size); their heights grow with the rows they hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/html_page.h"

namespace ferrowick::report::html {

// One row of a strip plot: its runs (one lane per group within the row) and
// the median drawn across it.
struct StripRow {
  std::string label;
  std::vector<HtmlRun> runs;
  double median = 0;
};

// The distinct groups of the runs, in increasing order.
std::vector<int> groups_of(const std::vector<HtmlRun>& runs);

// The runs against their place in the series; with `per_group`, each
// group's runs against their place in the group (workers that ran at once).
std::string run_order_figure(const std::vector<HtmlRun>& runs, std::string_view group_word, bool per_group,
                             int decimals);

// The rows' runs on one shared time axis.
std::string strip_figure(const std::vector<StripRow>& rows, std::string_view title, std::string_view caption,
                         std::string_view group_word, int decimals);

// The bins with the minimum, the median and the 95th percentile marked.
std::string histogram_figure(const std::vector<HtmlBin>& bins, const HtmlSummary& summary, int decimals);

// Each result's ratio to the base with its interval, a line at 1 and one at
// the threshold when given, the verdict beside each row.
std::string forest_figure(const std::vector<HtmlComparedResult>& results, std::optional<double> threshold);

// The measured scaling factor (with its interval) beside perfect scaling.
std::string scaling_figure(const HtmlScaling& scaling);

}  // namespace ferrowick::report::html
