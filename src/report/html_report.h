// The HTML pages of the report model: a series, a jobs run and a comparison
// turned into the renderers' plain input and rendered. The same report gives
// the same bytes; the page shows when the series was measured (a fact of the
// input), never when it was written.
#pragma once

#include <string>

#include "report/comparison.h"
#include "report/html_page.h"
#include "report/jobs_report.h"
#include "report/measurement_report.h"

namespace ferrowick::cli {

report::HtmlSeries html_series(const MeasurementReport& report);
report::HtmlJobs html_jobs(const JobsReport& report);
report::HtmlComparison html_comparison(const Comparison& comparison);

std::string html_report(const MeasurementReport& report);
std::string jobs_html_report(const JobsReport& report);
std::string comparison_html(const Comparison& comparison);

}  // namespace ferrowick::cli
