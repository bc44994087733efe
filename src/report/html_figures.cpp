/*
 * Draws the HTML report's figures as SVG text, built up by appending strings. Each figure function
 * first fixes its layout, then gets its scales from nice_scale, then appends axes, marks and
 * labels to a body, and last wraps it with svg_open and figure. SVG paints in document order, so
 * what is appended later lies on top: grid lines come first, data after them. The small helpers
 * insert most text as given, so callers escape names before passing them; the axis functions
 * escape their unit themselves.
 */
#include "report/html_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>

#include "report/html_text.h"

namespace ferrowick::report::html {
namespace {

// In viewBox units, not screen pixels: every figure is laid out 640 wide and the browser scales
// it. Heights are worked out per figure.
constexpr double width = 640;
// Used for spacing as well: font / 3 lowers a baseline by 4, which centres a label on its tick or
// row, and 8 + 3 * font leaves 44 units under a plot for tick labels and the unit.
constexpr double font = 12;
constexpr std::size_t label_characters = 18;

// Okabe and Ito's palette, which stays distinguishable with the common
// colour-vision deficiencies; the shapes tell groups apart without colour.
// Yellow is left out: too faint on white.
constexpr std::array<std::string_view, 7> colours = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                                     "#E69F00", "#56B4E9", "#000000"};
// Shapes and colours cycle separately, four against seven, so a pair of both comes back only after
// 28 groups: group 29 looks like group 1.
enum class Shape { Circle, Square, Triangle, Diamond };
constexpr std::array<Shape, 4> shapes = {Shape::Circle, Shape::Square, Shape::Triangle, Shape::Diamond};
constexpr std::string_view reference_colour = "#000000";

std::string number(double value) { return fixed(value, 1); }

// A linear mapping from values to one axis of the drawing, its ends on
// round numbers and its ticks a step of 1, 2 or 5 times a power of ten.
// Only multiplication and division by ten: the same ticks everywhere.
struct Scale {
  // at() divides by high - low, so the two must differ; nice_scale widens an empty range for that
  // reason. `from` may be larger than `to`: vertical axes run from the bottom to the top of the
  // plot, since SVG's y grows downwards.
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;
  double from = 0;  // pixels at `low`
  double to = 1;    // pixels at `high`
  [[nodiscard]] double at(double value) const { return from + (value - low) / (high - low) * (to - from); }
};

// `whole`: the ticks on whole numbers only (counts, run numbers).
Scale nice_scale(double low, double high, double from, double to, bool whole = false) {
  // Picks the smallest round step that covers the range in about five parts. For 0.12 to 0.47, raw
  // is 0.07 and power falls to 0.01 with two decimals; 1, 2 and 5 times that are too small, so the
  // step is 0.1, one decimal is dropped again, and the axis runs from 0.1 to 0.5.
  constexpr int ticks = 5;
  // This has to come before the loops below: with an infinite range, the one that multiplies power
  // by ten would never end.
  if (!std::isfinite(low) || !std::isfinite(high)) {
    // Times that cannot be drawn: an axis still, rather than none.
    low = 0;
    high = 1;
  }
  // Equal ends, as with a single run or identical times, get a tenth of the value on both sides: 2
  // becomes 1.8 to 2.2, and 0 becomes -1 to 1. The negated test also catches ends in reverse
  // order.
  if (!(high > low)) {
    const double pad = low == 0 ? 1 : std::fabs(low) / 10;
    low -= pad;
    high += pad;
  }
  const double raw = (high - low) / ticks;
  double power = 1;
  // At most one of the two loops does anything: the first raises power for ranges with raw of 10
  // or more, the second lowers it when raw is below 1 and counts the decimals its ticks need.
  // Afterwards raw lies between power and ten times power, so the multiple of 10 is a sure last
  // choice.
  int decimals = 0;
  while (power * 10 <= raw) power *= 10;
  while (power > raw) {
    power /= 10;
    ++decimals;
  }
  double step = power;
  for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
    if (power * multiple >= raw) {
      step = power * multiple;
      break;
    }
  }
  if (step >= power * 10) decimals = std::max(0, decimals - 1);
  // Steps of 1 or more are whole already. A series of one run shows the effect: 1 to 1 is padded
  // to 0.9 to 1.1 with a step of 0.05, which becomes 1, and the axis runs from 0 to 2.
  if (whole && step < 1) {
    step = 1;
    decimals = 0;
  }
  Scale scale;
  // Both ends are rounded outwards to a multiple of the step, so the values asked for stay inside
  // the axis.
  scale.low = std::floor(low / step) * step;
  scale.high = std::ceil(high / step) * step;
  scale.step = step;
  scale.decimals = decimals;
  scale.from = from;
  scale.to = to;
  return scale;
}

std::vector<double> ticks_of(const Scale& scale) {
  std::vector<double> ticks;
  // The number of steps is rounded and each tick computed from its index. Adding the step up until
  // `high` would gather rounding errors and could lose the last tick. 0.1 to 0.5 by 0.1 gives four
  // steps and five ticks.
  const auto count = static_cast<int>(std::lround((scale.high - scale.low) / scale.step));
  for (int i = 0; i <= count; ++i) ticks.push_back(scale.low + i * scale.step);
  return ticks;
}

// `content` and `extra` go in unchanged: the content must be escaped already, and extra attributes
// must begin with a space.
std::string text_at(double x, double y, std::string_view anchor, std::string_view content,
                    std::string_view extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
         std::string(extra) + ">" + std::string(content) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
         number(y2) + "\" " + std::string(attributes) + "/>\n";
}

// A horizontal axis at `y` with grid lines up to `top`, its unit centred below.
std::string x_axis(const Scale& scale, double y, double top, std::string_view unit) {
  // Tick labels have their baseline 16 below the axis and the unit 32 below it, which fits in the
  // 44 units the figures keep free under the plot.
  std::string out = "<g class=\"axis\">\n";
  for (const double tick : ticks_of(scale)) {
    const double x = scale.at(tick);
    out += line(x, top, x, y, "class=\"grid\"");
    out += line(x, y, x, y + 4, "class=\"tick\"");
    out += text_at(x, y + 4 + font, "middle", fixed(tick, scale.decimals));
  }
  out += line(scale.from, y, scale.to, y, "class=\"base\"");
  out += text_at((scale.from + scale.to) / 2, y + 8 + 2 * font, "middle", escaped(unit), " class=\"unit\"");
  return out + "</g>\n";
}

// A vertical axis at `x` with grid lines across to `right`, its unit rotated beside it.
std::string y_axis(const Scale& scale, double x, double right, std::string_view unit) {
  // Expects a scale with `from` at the bottom. The unit is placed at a fixed distance from the
  // drawing's left edge, not from `x`, so the tick labels must fit between the two.
  std::string out = "<g class=\"axis\">\n";
  for (const double tick : ticks_of(scale)) {
    const double y = scale.at(tick);
    out += line(x, y, right, y, "class=\"grid\"");
    out += line(x - 4, y, x, y, "class=\"tick\"");
    out += text_at(x - 6, y + font / 3, "end", fixed(tick, scale.decimals));
  }
  out += line(x, scale.from, x, scale.to, "class=\"base\"");
  const double middle = (scale.from + scale.to) / 2;
  out += "<text class=\"unit\" text-anchor=\"middle\" transform=\"translate(" + number(font) + " " +
         number(middle) + ") rotate(-90)\">" + escaped(unit) + "</text>\n";
  return out + "</g>\n";
}

// Groups count from 1, and zero or less means the reference. Group 7 is black as well, but its
// triangle sets it apart from the reference's circle.
std::string_view colour_of(int group) {
  if (group <= 0) return reference_colour;
  return colours[static_cast<std::size_t>(group - 1) % colours.size()];
}

Shape shape_of(int group) {
  if (group <= 0) return Shape::Circle;
  return shapes[static_cast<std::size_t>(group - 1) % shapes.size()];
}

// A point of a group: its colour and shape, and a tooltip.
std::string marker(int group, double x, double y, std::string_view tooltip, double r = 3.5) {
  // The switch leaves the element's tag open; the shared attributes, the tooltip and the closing
  // tag follow once for all shapes. The closing name must match the element chosen above, so a new
  // shape needs a change in both places. Triangle and diamond reach slightly beyond `r`, as their
  // area would otherwise be much smaller than the square's. The tooltip must be escaped already.
  const std::string colour(colour_of(group));
  std::string element;
  switch (shape_of(group)) {
    case Shape::Circle:
      element = "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(r) + "\"";
      break;
    case Shape::Square:
      element = "<rect x=\"" + number(x - r) + "\" y=\"" + number(y - r) + "\" width=\"" + number(2 * r) +
                "\" height=\"" + number(2 * r) + "\"";
      break;
    case Shape::Triangle:
      element = "<path d=\"M" + number(x) + " " + number(y - r - 0.8) + "L" + number(x + r + 0.8) + " " +
                number(y + r) + "L" + number(x - r - 0.8) + " " + number(y + r) + "Z\"";
      break;
    case Shape::Diamond:
      element = "<path d=\"M" + number(x) + " " + number(y - r - 1) + "L" + number(x + r + 1) + " " +
                number(y) + "L" + number(x) + " " + number(y + r + 1) + "L" + number(x - r - 1) + " " +
                number(y) + "Z\"";
      break;
  }
  return element + " class=\"point\" fill=\"" + colour + "\" fill-opacity=\"0.75\" stroke=\"" + colour +
         "\"><title>" + std::string(tooltip) + "</title></" +
         (shape_of(group) == Shape::Circle   ? "circle"
          : shape_of(group) == Shape::Square ? "rect"
                                             : "path") +
         ">\n";
}

// Leaves the svg element open for the body; figure() closes it, so the two are used as a pair. The
// title also lands inside a quoted attribute, so it must arrive escaped.
std::string svg_open(double height, std::string_view css_class, std::string_view title,
                     std::string_view desc) {
  return "<svg class=\"" + std::string(css_class) + "\" viewBox=\"0 0 " + number(width) + " " +
         number(height) + "\" role=\"img\" aria-label=\"" + std::string(title) + "\">\n<title>" +
         std::string(title) + "</title>\n<desc>" + std::string(desc) + "</desc>\n";
}

std::string figure(const std::string& svg, std::string_view caption) {
  return "<figure>\n<div class=\"drawing\">\n" + svg + "</svg>\n</div>\n<figcaption>" + std::string(caption) +
         "</figcaption>\n</figure>\n";
}

std::string seconds_text(double seconds, int decimals) { return fixed(seconds, decimals) + " s"; }

}  // namespace

// Sorted and without duplicates: runs of groups 3, 1, 3 give 1, 3. The legend takes its order from
// this, and strip_figure uses a group's position here as its lane.
std::vector<int> groups_of(const std::vector<HtmlRun>& runs) {
  std::vector<int> groups;
  groups.reserve(runs.size());
  for (const HtmlRun& run : runs) groups.push_back(run.group);
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

namespace {

// The legend as rows of entries across the top; returns its height.
double legend(std::string& out, const std::vector<int>& groups, std::string_view group_word, double top) {
  // Five entries fit in a row, (640 - 60) / 100 rounded down. Rows are rounded up, so seven groups
  // take two rows and return 36, while no groups return 0.
  constexpr double entry = 100;
  constexpr double left = 60;
  const auto per_row = static_cast<std::size_t>((width - left) / entry);
  out += "<g class=\"legend\">\n";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const double x = left + static_cast<double>(i % per_row) * entry;
    const std::size_t row = i / per_row;
    const double y = top + static_cast<double>(row) * (font + 6) + font / 2;
    const std::string name = escaped(group_word) + " " + std::to_string(groups[i]);
    out += marker(groups[i], x + 4, y, name);
    out += text_at(x + 12, y + font / 3, "start", name);
  }
  out += "</g>\n";
  const std::size_t rows = (groups.size() + per_row - 1) / per_row;
  return static_cast<double>(rows) * (font + 6);
}

// No runs give 0 to 0, which nice_scale then widens into a drawable axis.
std::pair<double, double> time_range(const std::vector<HtmlRun>& runs) {
  double low = runs.empty() ? 0 : runs.front().seconds;
  double high = low;
  for (const HtmlRun& run : runs) {
    low = std::min(low, run.seconds);
    high = std::max(high, run.seconds);
  }
  return {low, high};
}

}  // namespace

std::string run_order_figure(const std::vector<HtmlRun>& runs, std::string_view group_word, bool per_group,
                             int decimals) {
  // The legend is laid out first because its height decides where the plot starts. With seven
  // groups it is 36 high, so the plot spans 52 to 272 and the drawing is 316 high.
  const std::vector<int> groups = groups_of(runs);
  std::string body;
  const double legend_height = legend(body, groups, group_word, 8);
  const double top = 16 + legend_height;
  const double plot_height = 220;
  const double bottom = top + plot_height;
  const double height = bottom + 8 + 3 * font;
  // Each run's place: in the series, or in its group.
  std::map<int, int> seen;
  // Places start at 1. Runs of groups 1, 2, 1, 2 get 1, 2, 3, 4 in the series but 1, 1, 2, 2 per
  // group, which lays the groups over each other for comparison. The places stay parallel to
  // `runs` and are shared by the lines, the marks and the tooltips.
  std::vector<int> places;
  int last_place = 1;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int place = per_group ? ++seen[runs[i].group] : static_cast<int>(i) + 1;
    places.push_back(place);
    last_place = std::max(last_place, place);
  }
  const auto [fastest, slowest] = time_range(runs);
  const Scale x = nice_scale(1, last_place, 70, width - 20, true);
  // `bottom` is passed as the start, so slower runs are drawn higher.
  const Scale y = nice_scale(fastest, slowest, bottom, top);
  body += x_axis(x, bottom, top, per_group ? "run of the " + std::string(group_word) : "run");
  body += y_axis(y, 70, width - 20, "seconds");
  // A thin line through each group's runs in order shows a drift.
  for (const int group : groups) {
    // Runs of other groups are skipped, so a line joins only its own group's runs even when the
    // groups alternate in the series.
    std::string points;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].group != group) continue;
      if (!points.empty()) points += ' ';
      points += number(x.at(places[i]));
      points += ',';
      points += number(y.at(runs[i].seconds));
    }
    body += "<polyline class=\"trace\" points=\"" + points + "\" stroke=\"" + std::string(colour_of(group)) +
            "\"/>\n";
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string tooltip = "run " + std::to_string(places[i]) + ", " + escaped(group_word) + " " +
                                std::to_string(runs[i].group) + ": " +
                                seconds_text(runs[i].seconds, decimals);
    body += marker(runs[i].group, x.at(places[i]), y.at(runs[i].seconds), tooltip);
  }
  const std::string title = "Run times in the order run";
  const std::string desc = std::to_string(runs.size()) + " runs from " + seconds_text(fastest, decimals) +
                           " to " + seconds_text(slowest, decimals) +
                           ", one mark per run, shape and colour by " + escaped(group_word) + ".";
  return figure(svg_open(height, "order", title, desc) + body,
                desc + " Every run is listed in the table of runs below.");
}

std::string strip_figure(const std::vector<StripRow>& rows, std::string_view title, std::string_view caption,
                         std::string_view group_word, int decimals) {
  constexpr double left = 170;
  constexpr double lane_height = 12;
  constexpr double row_gap = 12;
  // The runs of all rows are pooled for one time axis, so positions can be compared between rows.
  std::vector<HtmlRun> all;
  for (const StripRow& row : rows) all.insert(all.end(), row.runs.begin(), row.runs.end());
  const auto [fastest, slowest] = time_range(all);
  std::string body;
  double y = 12;
  // Row heights are settled before anything is drawn, because the axis needs the bottom of the
  // last row and has to lie beneath the points. A row with two groups is 2 * 12 + 12 = 36 high;
  // one without runs still gets a lane for its label.
  std::vector<std::pair<double, double>> bands;  // top and bottom of each row
  for (const StripRow& row : rows) {
    const double lanes = std::max<double>(1, static_cast<double>(groups_of(row.runs).size()));
    bands.emplace_back(y, y + lanes * lane_height + row_gap);
    y += lanes * lane_height + row_gap;
  }
  const double bottom = y;
  const double height = bottom + 8 + 3 * font;
  const Scale x = nice_scale(fastest, slowest, left, width - 20);
  body += x_axis(x, bottom, 8, "seconds");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const StripRow& row = rows[r];
    const auto [band_top, band_bottom] = bands[r];
    if (r % 2 == 1) {
      body += "<rect class=\"band\" x=\"0\" y=\"" + number(band_top) + "\" width=\"" + number(width) +
              "\" height=\"" + number(band_bottom - band_top) + "\"/>\n";
    }
    const double middle = (band_top + band_bottom) / 2;
    // The label is cut before it is escaped, so the cut cannot split a character entity. The full
    // label stays available as the tooltip.
    body += "<text class=\"row-label\" x=\"" + number(left - 8) + "\" y=\"" + number(middle + font / 3) +
            "\" text-anchor=\"end\"><title>" + escaped(row.label) + "</title>" +
            escaped(cut_text(row.label, label_characters)) + "</text>\n";
    const std::vector<int> lanes = groups_of(row.runs);
    for (std::size_t i = 0; i < row.runs.size(); ++i) {
      const HtmlRun& run = row.runs[i];
      // The search always succeeds, since `lanes` was made from the same runs. Lanes belong to the
      // row: group 3 alone in a row takes the first lane there, while its colour and shape stay
      // those of group 3.
      const auto lane = static_cast<double>(std::find(lanes.begin(), lanes.end(), run.group) - lanes.begin());
      // A small fixed offset by position keeps equal times apart.
      const double offset = static_cast<double>(static_cast<int>(i % 3) - 1) * 2.5;
      const double cy = band_top + row_gap / 2 + lane * lane_height + lane_height / 2 + offset;
      const std::string tooltip = escaped(row.label) + ", " + escaped(group_word) + " " +
                                  std::to_string(run.group) + ": " + seconds_text(run.seconds, decimals);
      body += marker(run.group, x.at(run.seconds), cy, tooltip, 3);
    }
    body += line(x.at(row.median), band_top + 3, x.at(row.median), band_bottom - 3, "class=\"median\"");
  }
  return figure(svg_open(height, "strip", escaped(title), escaped(caption)) + body, escaped(caption));
}

std::string histogram_figure(const std::vector<HtmlBin>& bins, const HtmlSummary& summary, int decimals) {
  constexpr double left = 70;
  // Leaves room above the bars for three label rows, one for each mark: the plot starts at 64 and
  // ends at 264.
  constexpr double top = 16 + 3 * (font + 4);
  constexpr double bottom = top + 200;
  constexpr double height = bottom + 8 + 3 * font;
  // Starts at 1 so that the count axis has a height even without bins.
  int fullest = 1;
  // The range starts from the summary and is widened by the bins, so the minimum and the bars are
  // inside the axis even if the two do not quite agree.
  double low = summary.minimum;
  double high = summary.maximum;
  for (const HtmlBin& bin : bins) {
    fullest = std::max(fullest, bin.count);
    low = std::min(low, bin.low);
    high = std::max(high, bin.high);
  }
  const Scale x = nice_scale(low, high, left, width - 20);
  const Scale y = nice_scale(0, fullest, bottom, top, true);
  std::string body = x_axis(x, bottom, top, "seconds") + y_axis(y, left, width - 20, "runs");
  std::string caption = "Runs per bin: ";
  for (std::size_t i = 0; i < bins.size(); ++i) {
    const HtmlBin& bin = bins[i];
    const double x0 = x.at(bin.low);
    // A bar is at least one unit wide; a very narrow bin would otherwise vanish.
    const double x1 = std::max(x.at(bin.high), x0 + 1);
    const std::string range = fixed(bin.low, decimals) + " to " + seconds_text(bin.high, decimals);
    body += "<rect class=\"bar\" x=\"" + number(x0) + "\" y=\"" + number(y.at(bin.count)) + "\" width=\"" +
            number(x1 - x0) + "\" height=\"" + number(bottom - y.at(bin.count)) + "\"><title>" + range +
            ": " + std::to_string(bin.count) + " runs</title></rect>\n";
    caption += (i == 0 ? "" : "; ") + range + ": " + std::to_string(bin.count);
  }
  // Solid, dashed and dotted, each with its name: never the colour alone.
  struct Mark {
    std::string_view name;
    double seconds;
    std::string_view css_class;
  };
  const std::array<Mark, 3> marks = {Mark{"minimum", summary.minimum, "mark-minimum"},
                                     Mark{"median", summary.median, "mark-median"},
                                     Mark{"95th percentile", summary.percentile_95, "mark-p95"}};
  // Each label has a row of its own, at 16, 32 and 48, so marks with nearly equal times stay
  // readable. A mark's line starts just under its label and runs to the axis.
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const double mx = x.at(marks[i].seconds);
    const double label_y = 16 + static_cast<double>(i) * (font + 4);
    body += line(mx, label_y + 3, mx, bottom, "class=\"" + std::string(marks[i].css_class) + "\"");
    const std::string label = std::string(marks[i].name) + " " + seconds_text(marks[i].seconds, decimals);
    // Past the middle, at 320, the label is set to the left of its line, which keeps it from
    // running out of the drawing.
    const bool right_half = mx > width / 2;
    body += text_at(right_half ? mx - 4 : mx + 4, label_y, right_half ? "end" : "start", label,
                    " class=\"mark-label\"");
  }
  const std::string desc = "Histogram of " + std::to_string(summary.runs) + " run times: minimum " +
                           seconds_text(summary.minimum, decimals) + ", median " +
                           seconds_text(summary.median, decimals) + ", 95th percentile " +
                           seconds_text(summary.percentile_95, decimals) + ".";
  return figure(svg_open(height, "histogram", "Distribution of the run times", desc) + body,
                desc + " " + caption + ".");
}

namespace {

// The forest's layout: the names on the left, the verdicts on the right,
// one row per result below two rows of mark labels.
constexpr double forest_left = 170;
// Wide enough for the longest verdict, "no significant difference", whole.
constexpr double forest_right = 200;
constexpr double forest_row_height = 22;
// 48: mark labels sit at 24 for the gate and 40 for the same speed, and the first row starts below
// them.
constexpr double forest_top = 12 + 2 * (font + 4) + 4;

// The ratio axis holds every interval, the same speed and the gate.
Scale forest_scale(const std::vector<HtmlComparedResult>& results, std::optional<double> threshold) {
  // Both ends start at 1, so the line of the same speed is on the axis even if all results are
  // faster. An interval of 1.09 to 1.15 with a gate at 0.95 gives 0.95 to 1.15 before rounding.
  // The ratio is taken in beside the interval's ends, so its diamond is covered without relying on
  // it lying between them.
  double low = 1;
  double high = 1;
  for (const HtmlComparedResult& result : results) {
    low = std::min({low, result.low, result.ratio});
    high = std::max({high, result.high, result.ratio});
  }
  if (threshold) {
    low = std::min(low, *threshold);
    high = std::max(high, *threshold);
  }
  return nice_scale(low, high, forest_left, width - forest_right);
}

// The line of the same speed and that of the gate, each labelled.
std::string forest_marks(const Scale& x, std::optional<double> threshold, double bottom) {
  // The threshold's label on a row of its own above, so the two never overlap.
  const double unity_label = forest_top - 8;
  const double threshold_label = unity_label - font - 4;
  std::string body = line(x.at(1), unity_label + 3, x.at(1), bottom, "class=\"unity\"");
  body += text_at(x.at(1), unity_label, "middle", "1 (same speed)", " class=\"mark-label\"");
  if (threshold) {
    const double tx = x.at(*threshold);
    body += line(tx, threshold_label + 3, tx, bottom, "class=\"threshold\"");
    // The gate's label points away from the line at 1: to the left for a gate below 1, otherwise
    // to the right.
    const bool left_of_one = *threshold < 1;
    body += text_at(left_of_one ? tx - 4 : tx + 4, threshold_label, left_of_one ? "end" : "start",
                    "gate " + fixed(*threshold, 2), " class=\"mark-label\"");
  }
  return body;
}

std::string ratio_numbers(const HtmlComparedResult& result) {
  return fixed(result.ratio, 2) + " (" + fixed(result.low, 2) + " to " + fixed(result.high, 2) + ")";
}

// Row `i`: its band on every other row, its name, its interval and its verdict.
std::string forest_row(const HtmlComparedResult& result, std::size_t i, const Scale& x) {
  // Row 2 starts at 48 + 44 = 92 and has its middle at 103, where the interval, the diamond and
  // both texts are aligned.
  const double row_top = forest_top + forest_row_height * static_cast<double>(i);
  const double cy = row_top + forest_row_height / 2;
  std::string body;
  if (i % 2 == 1) {
    body += "<rect class=\"band\" x=\"0\" y=\"" + number(row_top) + "\" width=\"" + number(width) +
            "\" height=\"" + number(forest_row_height) + "\"/>\n";
  }
  const std::string name = escaped(result.name);
  body += "<text class=\"row-label\" x=\"" + number(forest_left - 8) + "\" y=\"" + number(cy + font / 3) +
          "\" text-anchor=\"end\"><title>" + name + "</title>" +
          escaped(cut_text(result.name, label_characters)) + "</text>\n";
  const double x0 = x.at(result.low);
  const double x1 = x.at(result.high);
  body += result.base ? "<g class=\"interval base-result\"><title>" : "<g class=\"interval\"><title>";
  body.append(name).append(": ").append(ratio_numbers(result)).append("</title>\n");
  body += line(x0, cy, x1, cy, "class=\"whisker\"");
  body += line(x0, cy - 5, x0, cy + 5, "class=\"whisker\"");
  body += line(x1, cy - 5, x1, cy + 5, "class=\"whisker\"");
  // The diamond is appended after the whiskers, so the estimate stays visible on a very short
  // interval.
  const double px = x.at(result.ratio);
  body += "<path class=\"estimate\" d=\"M" + number(px) + " " + number(cy - 6) + "L" + number(px + 6) + " " +
          number(cy) + "L" + number(px) + " " + number(cy + 6) + "L" + number(px - 6) + " " + number(cy) +
          "Z\"/>\n</g>\n";
  body += "<text class=\"verdict\" x=\"" + number(width - forest_right + 10) + "\" y=\"" +
          number(cy + font / 3) + "\" text-anchor=\"start\"><title>" + escaped(result.verdict) + "</title>" +
          escaped(result.verdict) + "</text>\n";
  return body;
}

// The rows in words, for the figure's caption.
std::string forest_caption(const std::vector<HtmlComparedResult>& results) {
  std::string caption;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const HtmlComparedResult& result = results[i];
    caption += i == 0 ? "" : "; ";
    caption.append(escaped(result.name)).append(" ").append(ratio_numbers(result)).append(", ");
    caption.append(escaped(result.verdict));
  }
  return caption;
}

}  // namespace

std::string forest_figure(const std::vector<HtmlComparedResult>& results, std::optional<double> threshold) {
  const double bottom = forest_top + forest_row_height * static_cast<double>(results.size());
  const double height = bottom + 8 + 3 * font;
  // One scale serves the axis, the marks and the rows, so they line up. The marks are added before
  // the rows, which puts the intervals on top of the vertical lines. Without results the range of
  // 1 to 1 is padded and the axis is still drawn.
  const Scale x = forest_scale(results, threshold);
  std::string body = x_axis(x, bottom, forest_top, "times as fast as the base");
  body += forest_marks(x, threshold, bottom);
  for (std::size_t i = 0; i < results.size(); ++i) body += forest_row(results[i], i, x);
  const std::string desc = "The speed of each of " + std::to_string(results.size()) +
                           " results against the base, with its 95% interval" +
                           (threshold ? ", and the gate at " + fixed(*threshold, 2) : std::string()) + ".";
  return figure(svg_open(height, "forest", "Speed against the base", desc) + body,
                desc + " Ratio and interval: " + forest_caption(results) + ".");
}

std::string scaling_figure(const HtmlScaling& scaling) {
  constexpr double left = 170;
  constexpr double top = 12;
  constexpr double bar = 22;
  constexpr double bottom = top + 3 * bar + 16;
  constexpr double height = bottom + 8 + 3 * font;
  // The axis must hold the perfect bar, the measured one and the upper end of the interval,
  // whichever is largest. It starts at 0, so the lengths of the bars are in proportion to their
  // values.
  double high = std::max(static_cast<double>(scaling.workers), scaling.factor);
  if (scaling.factor_interval) high = std::max(high, scaling.factor_interval->second);
  const Scale x = nice_scale(0, high, left, width - 30);
  std::string body = x_axis(x, bottom, top, "times the throughput of one worker alone");
  // Appends to `body` through the reference capture, so calls draw in the order made. The label is
  // inserted unescaped, which suits the fixed texts passed below.
  const auto bar_at = [&](double y, double value, std::string_view css_class, std::string_view label) {
    body += text_at(left - 8, y + bar / 2 + font / 3, "end", label, " class=\"row-label\"");
    body += "<rect class=\"" + std::string(css_class) + "\" x=\"" + number(x.at(0)) + "\" y=\"" + number(y) +
            "\" width=\"" + number(x.at(value) - x.at(0)) + "\" height=\"" + number(bar) + "\"><title>" +
            std::string(label) + ": " + fixed(value, 2) + "</title></rect>\n";
  };
  // The bars cover 20 to 42 and 53 to 75, with half a bar's height between them.
  bar_at(top + 8, scaling.workers, "perfect", "perfect scaling");
  bar_at(top + 8 + 1.5 * bar, scaling.factor, "measured", "measured");
  std::string desc = std::to_string(scaling.workers) + " workers together ran " + fixed(scaling.factor, 2) +
                     " times the throughput of one alone";
  if (scaling.factor_interval) {
    // 64, the middle of the measured bar, so the interval is drawn across that bar's end.
    const double cy = top + 8 + 2 * bar;
    const double x0 = x.at(scaling.factor_interval->first);
    const double x1 = x.at(scaling.factor_interval->second);
    body += "<g class=\"interval\">" + line(x0, cy, x1, cy, "class=\"whisker\"") +
            line(x0, cy - 5, x0, cy + 5, "class=\"whisker\"") +
            line(x1, cy - 5, x1, cy + 5, "class=\"whisker\"") + "</g>\n";
    desc += " (95% interval " + fixed(scaling.factor_interval->first, 2) + " to " +
            fixed(scaling.factor_interval->second, 2) + ")";
  }
  // The efficiency arrives as a fraction and is shown as a percentage: 0.85 reads 85.0%. It is not
  // derived here from the factor and the workers, so the caller must keep the three consistent.
  desc += "; perfect scaling is " + std::to_string(scaling.workers) + ", the efficiency " +
          fixed(100 * scaling.efficiency, 1) + "%.";
  return figure(svg_open(height, "scaling", "Scaling against perfect scaling", desc) + body, desc);
}

}  // namespace ferrowick::report::html
