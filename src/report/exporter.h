// One exporter per format, each rendering every kind of report: a series,
// a jobs run, a comparison. A new format is one more exporter.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "report/comparison.h"
#include "report/jobs_report.h"
#include "report/measurement_report.h"
#include "report/report_output.h"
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
  // The same reports written as they are produced; a format whose report
  // can be long writes it in pieces, any other is written whole.
  virtual void write_series(const MeasurementReport& report, ReportOutput& out) const {
    out.write(series(report));
  }
  virtual void write_jobs(const JobsReport& report, ReportOutput& out) const { out.write(jobs(report)); }
  virtual void write_comparison(const Comparison& comparison, ReportOutput& out) const {
    out.write(this->comparison(comparison));
  }

 protected:
  Exporter() = default;
};

// The exporter of `format`; the text lays its histogram out in `style`.
std::unique_ptr<Exporter> exporter_for(Format format, const HistogramStyle& style = {});

// Any report a mode hands to the writer.
using AnyReport = std::variant<const MeasurementReport*, const JobsReport*, const Comparison*>;

std::string render(const Exporter& exporter, const AnyReport& report);
void render(const Exporter& exporter, const AnyReport& report, ReportOutput& out);

}  // namespace ferrowick::cli
