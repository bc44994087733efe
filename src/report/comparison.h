// A comparison of saved results against the first (the base): the table
// sorted by median, the verdicts, and where the results' build and system
// facts differ. Pure: results in, text or JSON out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/result_file.h"
#include "stats/comparison_statistics.h"

namespace ferrowick::cli {

struct ComparedResult {
  const SavedResult* result = nullptr;
  bool base = false;
  double median_seconds = 0;
  SpeedRatio ratio;  // against the base; 1 to 1 for the base itself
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

struct Comparison {
  std::vector<ComparedResult> rows;  // by median, fastest first; ties in the order given
  std::vector<FactDifference> differences;
  std::vector<std::string> notes;  // one sentence each, no line end
  int resamples = default_resamples;
};

// The first result is the base. Throws ResultFault naming the file when a
// result did other work than the base or ran with another number of jobs.
Comparison compare_results(std::span<const SavedResult> results, int resamples = default_resamples);

std::string comparison_text(const Comparison& comparison);
std::string comparison_json(const Comparison& comparison);
// One row per result, fastest first.
std::string comparison_csv(const Comparison& comparison);
std::string comparison_markdown(const Comparison& comparison);

}  // namespace ferrowick::cli
