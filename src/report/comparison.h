// A comparison of saved results against the first (the base): the table
// sorted by median, the verdicts with their intervals, the gate, and where
// the results' build and system facts differ. Pure: results in, text or JSON
// out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/result_file.h"
#include "stats/ratio_interval.h"

namespace ferrowick::cli {

struct ComparedResult {
  const SavedResult* result = nullptr;
  bool base = false;
  double median_seconds = 0;  // of all its runs together
  // Against the base; for the base itself the ratio is 1 and there is no
  // verdict.
  stats::RatioInterval ratio;
  bool slower_than_allowed = false;  // beyond the gate's threshold, with confidence
};

// One build or system fact ("build.compiler") whose value is not the same in
// every result: each value once, with the results that have it, in the order
// first met. A result without the fact has no value.
struct FactDifference {
  struct Value {
    std::optional<std::string> value;  // as JSON text
    std::vector<std::string> names;
  };
  std::string fact;
  std::vector<Value> values;
};

// How the intervals were made, in one sentence without a line end.
std::string method_note();

struct Comparison {
  std::vector<ComparedResult> rows;  // by median, fastest first; ties in the order given
  std::vector<FactDifference> differences;
  std::vector<std::string> notes;  // one sentence each, no line end
  // --fail-if-slower: the percent a result may be slower than the base.
  std::optional<double> fail_if_slower;
  bool gate_failed() const;
};

// The first result is the base. Throws ResultFault naming the file when a
// result did other work than the base or ran with another number of jobs.
// With fail_if_slower, marks each result that is slower than the base by
// more than that percent with confidence (its whole interval beyond it).
Comparison compare_results(std::span<const SavedResult> results,
                           std::optional<double> fail_if_slower = std::nullopt);

// The row's verdict as the JSON report names it: "base", "faster",
// "slower", "no significant difference" or "too_few_processes".
std::string verdict_name(const ComparedResult& row);

// The row's words against the base: "1.12 times as fast (1.09 to 1.15)",
// "0.94 times as fast (0.91 to 0.97), slower", "no significant difference:
// 0.99 (0.96 to 1.03)", "too few processes to tell: 2 needed per result".
std::string verdict_text(const stats::RatioInterval& ratio);

std::string comparison_text(const Comparison& comparison);
std::string comparison_json(const Comparison& comparison);
// One row per result, fastest first.
std::string comparison_csv(const Comparison& comparison);
std::string comparison_markdown(const Comparison& comparison);

}  // namespace ferrowick::cli
