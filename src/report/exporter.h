// One exporter per format, each rendering every kind of report: a series,
// a jobs run, a comparison. A new format is one more exporter.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "report/comparison.h"
#include "report/jobs_report.h"
#include "report/measurement_report.h"
#include "stats/histogram.h"

namespace ferrowick::cli {

enum class Format { Text, Json, Csv, Markdown, Html };

class Exporter {
 public:
  virtual ~Exporter() = default;
  Exporter(const Exporter&) = delete;
  Exporter& operator=(const Exporter&) = delete;
  [[nodiscard]] virtual std::string series(const MeasurementReport& report) const = 0;
  [[nodiscard]] virtual std::string jobs(const JobsReport& report) const = 0;
  [[nodiscard]] virtual std::string comparison(const Comparison& comparison) const = 0;

 protected:
  Exporter() = default;
};

// The exporter of `format`; the text lays its histogram out in `style`.
std::unique_ptr<Exporter> exporter_for(Format format, const HistogramStyle& style = {});

// Any report a mode hands to the writer.
using AnyReport = std::variant<const MeasurementReport*, const JobsReport*, const Comparison*>;

std::string render(const Exporter& exporter, const AnyReport& report);

}  // namespace ferrowick::cli
