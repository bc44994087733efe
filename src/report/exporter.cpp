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

 private:
  HistogramStyle style_;
};

class JsonExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return json_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_json_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_json(comparison); }
};

class CsvExporter final : public Exporter {
 public:
  std::string series(const MeasurementReport& report) const override { return csv_report(report); }
  std::string jobs(const JobsReport& report) const override { return jobs_csv_report(report); }
  std::string comparison(const Comparison& comparison) const override { return comparison_csv(comparison); }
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

std::string render(const Exporter& exporter, const AnyReport& report) {
  struct Visit {
    const Exporter& exporter;
    std::string operator()(const MeasurementReport* series) const { return exporter.series(*series); }
    std::string operator()(const JobsReport* jobs) const { return exporter.jobs(*jobs); }
    std::string operator()(const Comparison* comparison) const { return exporter.comparison(*comparison); }
  };
  return std::visit(Visit{exporter}, report);
}

}  // namespace ferrowick::cli
