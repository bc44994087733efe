// The HTML reports: one self-contained page each for a measuring series, a
// --jobs run and a comparison of saved results. The figures are inline SVG
// beside tables of their numbers; the page loads nothing (no file, font,
// script or address), so it opens from a mail attachment and prints.
//
// Pure renderers: plain data in, the page's bytes out, the same bytes for
// the same input (no time of writing, no generated identifiers, numbers
// written without the locale). Every text field may hold anything a user or
// another machine wrote: it is escaped, and control characters and invalid
// UTF-8 are replaced.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferrowick::report {

// One timed run: the process (or --jobs worker) it ran in, 1-based.
struct HtmlRun {
  int group = 1;
  double seconds = 0;
};

// The figures of a series, all in seconds.
struct HtmlSummary {
  int runs = 0;
  double minimum = 0;
  double lower_quartile = 0;
  double median = 0;
  double upper_quartile = 0;
  double mean = 0;
  double standard_deviation = 0;
  double percentile_95 = 0;
  double maximum = 0;
};

// One histogram bin: [low, high) in seconds, the last one closed.
struct HtmlBin {
  double low = 0;
  double high = 0;
  int count = 0;
};

// A named fact of the build or the machine, as the report writes it.
using HtmlFact = std::pair<std::string, std::string>;

struct HtmlSeries {
  std::string title;                  // the label, or what to call the series
  std::vector<HtmlRun> runs;          // the timed runs in the order run
  HtmlSummary summary;                // of `runs`
  std::vector<HtmlBin> histogram;     // from the fastest to the slowest time
  std::vector<HtmlFact> facts;        // build and machine, in the order shown
  std::vector<std::string> warnings;  // pre-flight and spread warnings, one sentence each
};

// What the --jobs workers achieved together against one alone.
struct HtmlScaling {
  int workers = 0;
  double factor = 0;      // throughput together over that of one alone; `workers` is perfect
  double efficiency = 0;  // factor / workers
  std::optional<std::pair<double, double>> factor_interval;  // 95%, when known
};

struct HtmlJobs {
  // The workers' timed runs (group = worker number, each worker's runs in
  // the order run), their summary and histogram, facts and warnings.
  HtmlSeries workers;
  std::vector<double> reference_seconds;  // the single-core reference's timed runs
  std::optional<HtmlScaling> scaling;     // none when the runs never overlapped
};

struct HtmlComparedResult {
  std::string name;  // the label or the file's name
  bool base = false;
  double median = 0;  // seconds
  // Speed against the base ("times as fast") and its 95% interval; 1 for the base.
  double ratio = 1;
  double low = 1;
  double high = 1;
  std::string verdict;        // in words: "faster", "slower", "no significant difference", "base"
  std::vector<HtmlRun> runs;  // its timed runs, group = process
};

// One fact whose value is not the same in every result: each value once,
// with the names of the results that have it ("" for those without the fact).
struct HtmlFactDifference {
  std::string fact;
  std::vector<std::pair<std::string, std::vector<std::string>>> values;
};

struct HtmlComparison {
  std::string title;
  std::vector<HtmlComparedResult> results;  // in the order shown, the base among them
  std::optional<double> gate_threshold;     // a ratio below which the gate fails
  std::vector<HtmlFactDifference> differences;
  std::vector<std::string> notes;  // one sentence each
  // What a result's groups of runs are: "process", or "round" for --jobs
  // results (compare takes a round's workers together).
  std::string group_word = "process";
};

std::string render_series_page(const HtmlSeries& series);
std::string render_jobs_page(const HtmlJobs& jobs);
std::string render_comparison_page(const HtmlComparison& comparison);

}  // namespace ferrowick::report
