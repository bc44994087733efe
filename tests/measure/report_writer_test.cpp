// The one report writer with a long series: standard output and every
// export written in chunks as they are rendered, each equal to the report
// rendered whole, and no piece anywhere near the report's length.
#include "measure/report_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/exporter.h"
#include "report/measurement_report.h"
#include "support/fake_platform.h"

namespace ferrowick::cli {
namespace {

using platform::FakePlatform;

constexpr int long_series = 10'000;

// Two processes of 5,000 runs, each after one warm-up, with times that
// differ from run to run.
std::vector<RunRecord> long_records() {
  std::vector<RunRecord> records;
  for (int process = 1; process <= 2; ++process) {
    for (int index = 0; index <= long_series / 2; ++index) {
      const auto nanoseconds = 90'000'000 + static_cast<std::int64_t>((index * 7919) % 10'007) * 1'000;
      records.push_back({index == 0, Single(0.0859375f), nanoseconds, "0123456789abcdef", process,
                         static_cast<std::int64_t>(records.size()) * 100'000'000});
    }
  }
  return records;
}

TEST(ChunkedReport, PassesEveryByteOnInOrderInChunksOfAtLeastItsSize) {
  struct Case {
    std::vector<std::size_t> pieces;
    std::size_t chunk;
  };
  const Case cases[] = {{{1, 2, 3, 4, 5, 6, 7}, 5}, {{0, 12, 1}, 4}, {{3}, 4}, {{}, 4}, {{4, 4, 9, 1}, 4}};
  for (const Case& test : cases) {
    std::vector<std::string> flushed;
    std::string expected;
    ChunkedReport out([&flushed](std::string_view chunk) { flushed.emplace_back(chunk); }, test.chunk);
    char next = 'a';
    for (const std::size_t size : test.pieces) {
      std::string piece;
      for (std::size_t i = 0; i < size; ++i) piece += next++;
      expected += piece;
      out.write(piece);
    }
    out.finish();
    std::string joined;
    for (std::size_t i = 0; i < flushed.size(); ++i) {
      joined += flushed[i];
      EXPECT_FALSE(flushed[i].empty());
      if (i + 1 < flushed.size()) {
        EXPECT_GE(flushed[i].size(), test.chunk) << "only the last chunk is short";
      }
    }
    EXPECT_EQ(joined, expected);
  }
}

TEST(ReportWriter, LongSeriesIsWrittenInChunksEqualToTheWholeReport) {
  const std::vector<RunRecord> records = long_records();
  MachineState machine;
  machine.start.cpu_model = "Processor \"x\" \xff";  // not UTF-8: replaced in JSON
  const MeasurementReport report{records, {"Release", "GNU", "12.2.0"}, machine, long_series, false, 2,
                                 "label"};
  for (const bool json : {false, true}) {
    FakePlatform fake;
    fake.stdout_console = false;
    ReportTargets targets{json,
                          {{"r.json", Format::Json}, {"r.csv", Format::Csv}, {"r.md", Format::Markdown}}};
    EXPECT_EQ(write_report(fake, targets, &report), 0);
    const std::string whole = render(*exporter_for(json ? Format::Json : Format::Text, {80, false}), &report);
    EXPECT_EQ(fake.output, whole);
    // The text report lists only the first and last runs of a long series.
    if (json) {
      EXPECT_GT(whole.size(), 4 * ChunkedReport::default_chunk_bytes) << "long enough to need chunks";
    }
    for (const auto& file : targets.exports)
      EXPECT_EQ(fake.files.at(file.path), render(*exporter_for(file.format), &report)) << file.path;
    EXPECT_LT(fake.largest_write, 2 * ChunkedReport::default_chunk_bytes) << "never the report whole";
  }
}

// Written member by member, the JSON report is byte for byte what the
// library's compact dump makes of the same document.
TEST(ReportWriter, LongJsonReportIsTheCompactDumpOfItsDocument) {
  const std::vector<RunRecord> records = long_records();
  MachineState machine;
  machine.start.cpu_model = "Processor \"x\" \t\xff";
  const MeasurementReport report{records, {"Release", "GNU", "12.2.0"}, machine, long_series, true, 2,
                                 "\x01"};
  const std::string json = json_report(report);
  const auto document = nlohmann::ordered_json::parse(json);
  EXPECT_EQ(document.dump() + "\n", json);
  EXPECT_EQ(document["runs"].size(), static_cast<std::size_t>(long_series));
  EXPECT_EQ(document["warmups"].size(), 2u);
  EXPECT_EQ(document["runs"].back()["run"], long_series);
  EXPECT_EQ(document["runs"].back()["process"], 2);
  EXPECT_EQ(document["system"]["cpu_model"], "Processor \"x\" \t\xef\xbf\xbd");
}

}  // namespace
}  // namespace ferrowick::cli
