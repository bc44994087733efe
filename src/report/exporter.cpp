/*
 * Turns a report into text by picking one exporter for a format and passing it any of the three
 * report kinds. An exporter only forwards to the free functions that build its format, so the
 * choice of format is made once, in exporter_for, and the choice of report kind once, in render.
 * Text, JSON and CSV override write_series to hand the output on to those functions; the remaining
 * writes fall back to the base class, which builds the whole string first.
 */
#include "report/exporter.h"

#include "report/html_report.h"

namespace ferrowick::cli {
namespace {

class TextExporter final : public Exporter {
 public:
  explicit TextExporter(const HistogramStyle& style) : style_(style) {}
  std::string series(const MeasurementReport& report) const override { return text_report(report, style_); }
  std::string jobs(const JobsReport& report) const override { return jobs_text_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_text(comparison); }
  void write_series(const MeasurementReport& report, ReportOutput& out) const override {
    text_report(report, style_, out);
  }

 private:
  // A copy, because exporter_for's default style is a temporary that is gone before the exporter
  // is first used.
  HistogramStyle style_;
};

class JsonExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return json_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_json_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_json(comparison); }
  void write_series(const MeasurementReport& report, ReportOutput& out) const override {
    json_report(report, out);
  }
};

class CsvExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return csv_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_csv_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_csv(comparison); }
  void write_series(const MeasurementReport& report, ReportOutput& out) const override {
    csv_report(report, out);
  }
};

class MarkdownExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return markdown_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_markdown_report(report); }
  std::string comparison(const Comparison& comparison) const override {
    return comparison_markdown(comparison);
  }
};

// One self-contained page: the figures as inline SVG beside their numbers.
class HtmlExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return html_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_html_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_html(comparison); }
};

}  // namespace

// There is no default label, so a compiler can warn when a new Format has no case. Text leaves the
// switch and shares the final return, which also gives any value outside the enumerators a text
// exporter.
std::unique_ptr<Exporter> exporter_for(Format format, const HistogramStyle& style) {
  switch (format) {
    case Format::Json: return std::make_unique<JsonExporter>();
    case Format::Csv: return std::make_unique<CsvExporter>();
    case Format::Markdown: return std::make_unique<MarkdownExporter>();
    case Format::Html: return std::make_unique<HtmlExporter>();
    case Format::Text: break;
  }
  return std::make_unique<TextExporter>(style);
}

// Goes through the streaming overload, so the string and the written output come from the same
// code. The move is explicit because returning a member of a local would otherwise copy it.
std::string render(const Exporter& exporter, const AnyReport& report) {
  WholeReport whole;
  render(exporter, report, whole);
  return std::move(whole.text);
}

// The pointer held by the variant is dereferenced unchecked, so it must not be null. A kind added
// to AnyReport fails to compile until Visit has an overload for it.
void render(const Exporter& exporter, const AnyReport& report, ReportOutput& out) {
  struct Visit {
    const Exporter& exporter;
    ReportOutput& out;
    void operator()(const MeasurementReport* series) const { exporter.write_series(*series, out); }
    void operator()(const JobsReport* jobs) const { exporter.write_jobs(*jobs, out); }
    void operator()(const Comparison* comparison) const { exporter.write_comparison(*comparison, out); }
  };
  std::visit(Visit{exporter, out}, report);
}

}  // namespace ferrowick::cli
