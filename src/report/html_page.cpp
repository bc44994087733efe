/*
 * Builds three complete HTML pages as strings, from plain report data passed in by reference. Each
 * renderer picks one number of decimals from a median and passes it down, so the times on a page
 * share a precision. It then appends the sections in reading order and hands the body to page,
 * which wraps it in the head and the style sheet. The series and jobs pages share series_body,
 * while the comparison page has sections of its own. Tables and figures are fed from the same runs
 * and medians, and no state is kept between calls.
 */
#include "report/html_page.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "report/html_figures.h"
#include "report/html_text.h"

namespace ferrowick::report {
namespace {

using html::escaped;
using html::fixed;

// One style sheet for the three pages: a column of readable width, tables
// that scroll sideways on a narrow screen, figures that keep a legible size
// (larger text in the drawing on a narrow screen), and A4 pages in print.
constexpr std::string_view style = R"css(
:root { color: #1a1a1a; background: #fff; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; margin: 0; }
main { max-width: 56rem; margin: 0 auto; padding: 1rem; }
h1 { font-size: 1.5rem; margin: 0.5rem 0; }
h1, p, li, figcaption { overflow-wrap: anywhere; }
h2 { font-size: 1.15rem; margin: 1.6rem 0 0.5rem; border-bottom: 1px solid #ccc; }
.lede { font-size: 1.05rem; }
.scroll, .drawing { overflow-x: auto; }
table { border-collapse: collapse; margin: 0.5rem 0; }
th, td { padding: 0.2rem 0.6rem; border-bottom: 1px solid #ddd; text-align: left; vertical-align: top; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.text { overflow-wrap: anywhere; min-width: 8rem; }
figure { margin: 0.5rem 0 1rem; }
figcaption { font-size: 0.9rem; color: #333; }
svg { display: block; width: 100%; height: auto; font: 12px system-ui, sans-serif; }
@media (max-width: 36rem) { svg { font-size: 17px; } }
svg text { fill: #1a1a1a; }
svg .mark-label { paint-order: stroke; stroke: #fff; stroke-width: 4px; stroke-linejoin: round; }
svg .grid { stroke: #e4e4e4; }
svg .tick, svg .base { stroke: #555; }
svg .band { fill: #f3f3f3; }
svg .trace { fill: none; stroke-width: 1; stroke-opacity: 0.45; }
svg .median { stroke: #000; stroke-width: 2; }
svg .bar { fill: #56B4E9; stroke: #0072B2; }
svg .mark-minimum { stroke: #009E73; stroke-width: 2; }
svg .mark-median { stroke: #000; stroke-width: 2; stroke-dasharray: 6 3; }
svg .mark-p95 { stroke: #D55E00; stroke-width: 2; stroke-dasharray: 2 2; }
svg .unity { stroke: #000; stroke-width: 1.5; }
svg .threshold { stroke: #D55E00; stroke-width: 2; stroke-dasharray: 6 3; }
svg .whisker { stroke: #0072B2; stroke-width: 2; }
svg .estimate { fill: #0072B2; }
svg .base-result .estimate { fill: #fff; stroke: #000; stroke-width: 1.5; }
svg .perfect { fill: none; stroke: #000; stroke-dasharray: 4 2; }
svg .measured { fill: #56B4E9; stroke: #0072B2; }
.warnings { border-left: 4px solid #D55E00; padding: 0.2rem 0.8rem; background: #fdf3ec; }
@media print {
  @page { size: A4; margin: 15mm; }
  body { font-size: 10pt; }
  main { max-width: none; padding: 0; }
  .scroll, .drawing { overflow: visible; }
  figure, table { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)css";

// The title arrives as plain text and is escaped here, so callers pass the raw one and escape it
// separately for their h1. The body is finished HTML and goes in as it stands; escaping it would
// show its tags as text. The style sheet is also written raw, since a browser does not decode
// character references inside a style element.
std::string page(std::string_view title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escaped(title) + "</title>\n<style>" + std::string(style) + "</style>\n</head>\n<body>\n<main>\n" +
         body + "</main>\n</body>\n</html>\n";
}

// Both arguments are written unescaped, so text from the input needs escaping before the call. The
// id shares one namespace with the table ids on the page, which is why some sections use pairs
// such as "facts" and "facts-table" or "summary-heading" and "summary".
std::string heading(std::string_view id, std::string_view text) {
  return "<h2 id=\"" + std::string(id) + "\">" + std::string(text) + "</h2>\n";
}

// A table in a box that scrolls sideways; the cells are HTML already.
struct Column {
  // A view, not a copy: the characters have to outlive the call to table. Literals do, and so does
  // the group word that runs_table receives from its caller.
  std::string_view name;
  // Right-aligns the header and the cells below it through the same class in the style sheet; left
  // out of the braces, it stays false and the column is text.
  bool number = false;
};

// Cells are matched to columns by position alone, so a new column needs its cell at the same index
// in the rows its caller builds.
std::string table(std::string_view id, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<div class=\"scroll\">\n<table id=\"" + std::string(id) + "\">\n<thead><tr>";
  for (const Column& column : columns) {
    out += std::string(column.number ? "<th class=\"number\">" : "<th>") + std::string(column.name) + "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  for (const auto& row : rows) {
    out += "<tr>";
    for (std::size_t i = 0; i < row.size(); ++i) {
      // The size check comes first so that a row longer than the column list does not read past
      // its end; the extra cells are written as text.
      const bool number = i < columns.size() && columns[i].number;
      out += std::string(number ? "<td class=\"number\">" : "<td class=\"text\">") + row[i] + "</td>";
    }
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n</div>\n";
}

// The single place where a time becomes text. Ratios, factors and percentages call fixed directly,
// because their precision does not follow the page's decimals.
std::string seconds(double value, int decimals) { return fixed(value, decimals); }

std::string summary_table(const HtmlSummary& summary, int decimals) {
  // Kept as a list in the order the rows appear, so adding a figure takes one line here.
  const std::vector<std::pair<std::string_view, double>> figures = {
      {"minimum", summary.minimum},
      {"lower quartile", summary.lower_quartile},
      {"median", summary.median},
      {"upper quartile", summary.upper_quartile},
      {"mean", summary.mean},
      {"standard deviation", summary.standard_deviation},
      {"95th percentile", summary.percentile_95},
      {"maximum", summary.maximum}};
  // The run count is put in ahead of the loop because it is a whole number; sent through seconds
  // it would gain decimals.
  std::vector<std::vector<std::string>> rows = {{"runs", std::to_string(summary.runs)}};
  for (const auto& [name, value] : figures) rows.push_back({std::string(name), seconds(value, decimals)});
  return table("summary", {{"figure"}, {"seconds", true}}, rows);
}

// With no warnings the result is an empty string, so callers can append it without a test and no
// empty box is left. The section's aria-labelledby names the id of the heading inside it, so the
// two must change together.
std::string warnings_section(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return {};
  std::string out = "<section class=\"warnings\" aria-labelledby=\"warnings\">\n" +
                    heading("warnings", "Warnings") + "<ul>\n";
  for (const std::string& warning : warnings) out += "<li>" + escaped(warning) + "</li>\n";
  return out + "</ul>\n</section>\n";
}

// An empty list drops the heading along with the table. Names and values are escaped here because
// table writes its cells as they are.
std::string facts_section(const std::vector<HtmlFact>& facts) {
  if (facts.empty()) return {};
  std::vector<std::vector<std::string>> rows;
  rows.reserve(facts.size());
  for (const auto& [name, value] : facts) rows.push_back({escaped(name), escaped(value)});
  return heading("facts", "Build and machine") + table("facts-table", {{"fact"}, {"value"}}, rows);
}

// Runs numbered through the series, or within each group when the groups ran at once.
std::string runs_table(const std::vector<HtmlRun>& runs, std::string_view group_word, bool per_group,
                       int decimals) {
  std::vector<std::vector<std::string>> rows;
  std::map<int, int> seen;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // A new key in the map starts at 0, so the first run of a group becomes 1. For runs in groups
    // 1, 2, 1, 2 the places are 1, 1, 2, 2 with per_group and 1, 2, 3, 4 without.
    const int place = per_group ? ++seen[runs[i].group] : static_cast<int>(i) + 1;
    rows.push_back(
        {std::to_string(place), std::to_string(runs[i].group), seconds(runs[i].seconds, decimals)});
  }
  return table("runs", {{"run", true}, {group_word, true}, {"seconds", true}}, rows);
}

// Takes a copy because sorting would otherwise disturb the caller's run order. An empty list gives
// 0 before any indexing.
double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  // For 3, 1, 2 the sorted middle is index 1, giving 2. For 4, 1, 3, 2 half is 2, so the values at
  // indexes 1 and 2, which are 2 and 3, average to 2.5.
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// One strip row per group of the runs, each with the median of its runs.
std::vector<html::StripRow> rows_by_group(const std::vector<HtmlRun>& runs, std::string_view group_word) {
  // The ordered map puts the rows in increasing group number, whatever order the groups first
  // appear in, and each group's runs keep their order in the series. A group exists only once a
  // run is added, so no returned row is empty; render_jobs_page relies on that.
  std::map<int, std::vector<HtmlRun>> groups;
  for (const HtmlRun& run : runs) groups[run.group].push_back(run);
  std::vector<html::StripRow> rows;
  for (const auto& [group, group_runs] : groups) {
    std::vector<double> times;
    for (const HtmlRun& run : group_runs) times.push_back(run.seconds);
    rows.push_back({std::string(group_word) + " " + std::to_string(group), group_runs, median_of(times)});
  }
  return rows;
}

std::string group_count(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "es");
}

// The caller chooses the singular or plural word, since it also knows the group count. The number
// of runs is taken from the summary, not counted from the runs.
std::string lede(const HtmlSeries& series, std::size_t groups, std::string_view group_plural, int decimals) {
  const HtmlSummary& s = series.summary;
  return "<p class=\"lede\">" + std::to_string(s.runs) + " timed runs in " + std::to_string(groups) + " " +
         std::string(group_plural) + ": median <strong>" + seconds(s.median, decimals) +
         " s</strong>, fastest " + seconds(s.minimum, decimals) + " s, 95th percentile " +
         seconds(s.percentile_95, decimals) + " s, slowest " + seconds(s.maximum, decimals) + " s.</p>\n";
}

std::size_t distinct_groups(const std::vector<HtmlRun>& runs) { return html::groups_of(runs).size(); }

// The series' figures and tables, with `word` naming the groups.
std::string series_body(const HtmlSeries& series, std::string_view word, bool concurrent,
                        const std::vector<html::StripRow>& extra_rows, int decimals) {
  // Extra rows come first, so on the jobs page the reference stands above the workers. They appear
  // only in the strip plot and its caption; the run order figure, the histogram and the table of
  // all runs use the series alone.
  std::vector<html::StripRow> rows = extra_rows;
  for (auto& row : rows_by_group(series.runs, word)) rows.push_back(std::move(row));
  std::string caption = "Each row holds the runs of one " + std::string(word) +
                        " on one time axis, its median "
                        "drawn across it. Medians: ";
  // Goes through the same rows the figure draws, so the caption lists the medians in the order of
  // the strips, extra rows included.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    caption += (i == 0 ? "" : "; ") + rows[i].label + " " + seconds(rows[i].median, decimals) + " s (" +
               std::to_string(rows[i].runs.size()) + " runs)";
  }
  caption += ".";
  std::string body = heading("order", "Runs in order") +
                     html::run_order_figure(series.runs, word, concurrent, decimals) +
                     heading("by-group", "Runs by " + std::string(word)) +
                     html::strip_figure(rows, "Runs by " + std::string(word), caption, word, decimals) +
                     heading("distribution", "Distribution") +
                     html::histogram_figure(series.histogram, series.summary, decimals);
  body += facts_section(series.facts);
  body += heading("all-runs", "All runs") + runs_table(series.runs, word, concurrent, decimals);
  return body;
}

}  // namespace

std::string render_series_page(const HtmlSeries& series) {
  // Settled before anything is written, because the lede, the summary, the figures and the run
  // table all take it.
  const int decimals = html::decimals_for(series.summary.median);
  const std::size_t groups = distinct_groups(series.runs);
  std::string body = "<h1>" + escaped(series.title) + "</h1>\n" +
                     lede(series, groups, groups == 1 ? "process" : "processes", decimals) +
                     warnings_section(series.warnings) + heading("summary-heading", "Summary") +
                     summary_table(series.summary, decimals);
  // With concurrent false the runs are numbered straight through the series, and the empty list
  // means no rows beyond the processes.
  body += series_body(series, "process", false, {}, decimals);
  return page(series.title, body);
}

std::string render_jobs_page(const HtmlJobs& jobs) {
  const HtmlSeries& series = jobs.workers;
  // The workers' median sets the precision for the reference's times too, so the two can be
  // compared digit by digit.
  const int decimals = html::decimals_for(series.summary.median);
  const std::size_t workers = distinct_groups(series.runs);
  std::string body = "<h1>" + escaped(series.title) + "</h1>\n" +
                     lede(series, workers, workers == 1 ? "worker" : "workers", decimals);
  // Scaling is tested twice because the warnings and the summary stand between this sentence and
  // the scaling section; without it both are left out.
  if (jobs.scaling) {
    const HtmlScaling& s = *jobs.scaling;
    // Efficiency is held as a fraction and shown as a percentage. Four workers with a factor of
    // 3.6 and an efficiency of 0.9 read as 3.60 times, perfect 4, and 90.0%.
    body += "<p class=\"lede\">Together the workers ran <strong>" + fixed(s.factor, 2) +
            " times</strong> the throughput of one alone (perfect: " + std::to_string(s.workers) +
            "), an efficiency of " + fixed(100 * s.efficiency, 1) + "%.</p>\n";
  }
  body += warnings_section(series.warnings);
  body += heading("summary-heading", "Summary") + summary_table(series.summary, decimals);
  if (jobs.scaling) {
    const HtmlScaling& s = *jobs.scaling;
    std::vector<std::vector<std::string>> rows = {{"workers", std::to_string(s.workers)},
                                                  {"scaling factor", fixed(s.factor, 2)}};
    if (s.factor_interval) {
      rows.push_back({"95% interval",
                      fixed(s.factor_interval->first, 2) + " to " + fixed(s.factor_interval->second, 2)});
    }
    rows.push_back({"perfect scaling", std::to_string(s.workers)});
    rows.push_back({"efficiency", fixed(100 * s.efficiency, 1) + "%"});
    body += heading("scaling", "Scaling") + html::scaling_figure(s) +
            table("scaling-table", {{"figure"}, {"value", true}}, rows);
  }
  std::vector<html::StripRow> reference;
  if (!jobs.reference_seconds.empty()) {
    std::vector<HtmlRun> runs;
    runs.reserve(jobs.reference_seconds.size());
    // Group 0 lies outside the workers' numbering, which starts at 1. These runs never enter the
    // series, so they do not add to the worker count or the summary.
    for (const double s : jobs.reference_seconds) runs.push_back({0, s});
    reference.push_back({"reference (alone)", runs, median_of(jobs.reference_seconds)});
  }
  // Each worker's figures beside the reference's.
  std::vector<html::StripRow> listed = reference;
  for (auto& row : rows_by_group(series.runs, "worker")) listed.push_back(std::move(row));
  std::vector<std::vector<std::string>> worker_rows;
  worker_rows.reserve(listed.size());
  for (const auto& row : listed) {
    // The iterators are read without a check for the end, so each listed row needs at least one
    // run. That holds because the reference is added only when it has times, and rows_by_group
    // makes no empty rows.
    const auto [fastest, slowest] =
        std::minmax_element(row.runs.begin(), row.runs.end(),
                            [](const HtmlRun& a, const HtmlRun& b) { return a.seconds < b.seconds; });
    // The label is still plain text at this point, so it is escaped on its way into the cell.
    worker_rows.push_back({escaped(row.label), std::to_string(row.runs.size()),
                           seconds(fastest->seconds, decimals), seconds(row.median, decimals),
                           seconds(slowest->seconds, decimals)});
  }
  body += heading("workers", "Workers") + table("workers-table",
                                                {{"worker"},
                                                 {"runs", true},
                                                 {"fastest seconds", true},
                                                 {"median seconds", true},
                                                 {"slowest seconds", true}},
                                                worker_rows);
  body += series_body(series, "worker", true, reference, decimals);
  return page(series.title, body);
}

namespace {

std::string comparison_lede(const HtmlComparison& comparison) {
  const auto base = std::find_if(comparison.results.begin(), comparison.results.end(),
                                 [](const HtmlComparedResult& r) { return r.base; });
  // Leaves the base out of the count: three results with a base among them read as "2 results".
  // When none is marked nothing is subtracted, so an empty list gives 0 and the unsigned count
  // does not wrap round.
  const auto others = comparison.results.size() - (base == comparison.results.end() ? 0 : 1);
  return "<p class=\"lede\">" + std::to_string(others) + (others == 1 ? " result" : " results") +
         " against the base" +
         (base == comparison.results.end() ? std::string() : ", " + escaped(base->name)) +
         (comparison.gate_threshold ? "; the gate fails below " + fixed(*comparison.gate_threshold, 2) +
                                          " times the base&#39;s speed"
                                    : std::string()) +
         ".</p>\n";
}

std::string results_section(const std::vector<HtmlComparedResult>& results, int decimals) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(results.size());
  for (const HtmlComparedResult& result : results) {
    rows.push_back({escaped(result.name), seconds(result.median, decimals), fixed(result.ratio, 2),
                    result.base ? "" : fixed(result.low, 2) + " to " + fixed(result.high, 2),
                    escaped(result.verdict)});
  }
  return heading("results-heading", "Results") + table("results",
                                                       {{"result"},
                                                        {"median seconds", true},
                                                        {"times as fast", true},
                                                        {"95% interval", true},
                                                        {"verdict"}},
                                                       rows);
}

// Has no heading of its own: the list follows directly on the results table, so its place in the
// page ties the notes to it.
std::string notes_section(const std::vector<std::string>& notes) {
  if (notes.empty()) return {};
  std::string out = "<ul class=\"notes\">\n";
  for (const std::string& note : notes) out += "<li>" + escaped(note) + "</li>\n";
  out += "</ul>\n";
  return out;
}

// Every result's runs on one shared time axis, a row each.
std::string compared_runs_section(const std::vector<HtmlComparedResult>& results, const std::string& word,
                                  int decimals) {
  std::vector<html::StripRow> strips;
  std::string caption = "Each row holds one result's runs on one shared time axis, one lane and shape per " +
                        word + ", its median drawn across it. Medians: ";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const HtmlComparedResult& result = results[i];
    // Uses the median the result came with, the same one the results table shows, instead of
    // working it out again from the runs.
    strips.push_back({result.name, result.runs, result.median});
    caption += (i == 0 ? "" : "; ") + result.name + " " + seconds(result.median, decimals) + " s (" +
               std::to_string(result.runs.size()) + " runs in " +
               group_count(distinct_groups(result.runs), word) + ")";
  }
  caption += ".";
  return heading("runs-heading", "Runs by result and " + word) +
         html::strip_figure(strips, "Runs of each result by " + word, caption, word, decimals);
}

// A fact's name only on the first of its values' rows.
std::string differences_section(const std::vector<HtmlFactDifference>& differences) {
  // Results that agree on all facts get neither the heading nor an empty table.
  if (differences.empty()) return {};
  std::vector<std::vector<std::string>> fact_rows;
  for (const HtmlFactDifference& difference : differences) {
    for (std::size_t i = 0; i < difference.values.size(); ++i) {
      const auto& [value, names] = difference.values[i];
      std::string holders;
      for (const std::string& name : names) holders += (holders.empty() ? "" : ", ") + escaped(name);
      // A fact with value A in results x and y and value B in z gives two rows: the fact, A, "x,
      // y", then a blank cell, B, "z". An empty value stands for results without the fact, so it
      // is tested before escaping and replaced by markup that must not be escaped.
      fact_rows.push_back({i == 0 ? escaped(difference.fact) : "",
                           value.empty() ? "<em>not known</em>" : escaped(value), holders});
    }
  }
  return heading("differences", "Facts that differ") +
         table("differences-table", {{"fact"}, {"value"}, {"results"}}, fact_rows);
}

}  // namespace

std::string render_comparison_page(const HtmlComparison& comparison) {
  // Only the base's median sets the decimals, so all results are written to the same precision
  // however fast they are. It stays 0 if no result is marked as the base.
  double base_median = 0;
  for (const HtmlComparedResult& result : comparison.results) {
    if (result.base) base_median = result.median;
  }
  const int decimals = html::decimals_for(base_median);
  std::string body = "<h1>" + escaped(comparison.title) + "</h1>\n";
  body += comparison_lede(comparison);
  body += results_section(comparison.results, decimals);
  body += notes_section(comparison.notes);
  body += heading("ratios", "Speed against the base") +
          html::forest_figure(comparison.results, comparison.gate_threshold);
  body += compared_runs_section(comparison.results, comparison.group_word, decimals);
  body += differences_section(comparison.differences);
  return page(comparison.title, body);
}

}  // namespace ferrowick::report
