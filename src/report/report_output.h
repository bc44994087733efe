// Where a report is written as it is produced: its bytes in order, in pieces
// of any size, so a report of many runs is never held whole on its way out.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ferrowick::cli {

class ReportOutput {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ReportOutput() = default;
  ReportOutput(const ReportOutput&) = default;
  ReportOutput& operator=(const ReportOutput&) = default;
  ~ReportOutput() = default;
};

// Collects the report whole.
class WholeReport final : public ReportOutput {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Hands the report on in chunks of at least `chunk_bytes` (the last one
// smaller): one chunk of memory for a report of any length, few writes.
class ChunkedReport final : public ReportOutput {
 public:
  using Flush = std::function<void(std::string_view)>;
  static constexpr std::size_t default_chunk_bytes = 64 * 1024;
  explicit ChunkedReport(Flush flush, std::size_t chunk_bytes = default_chunk_bytes);
  void write(std::string_view bytes) override;
  // Hands on what is left; call once, after the last write.
  void finish();

 private:
  Flush flush_;
  std::size_t chunk_bytes_;
  std::string buffer_;
};

// A JSON object written member by member in the layout nlohmann's compact
// dump gives the whole object (bytes that are not UTF-8 replaced), so a long
// list is written element by element instead of being built as one tree.
class JsonObjectWriter {
 public:
  using Json = nlohmann::ordered_json;
  explicit JsonObjectWriter(ReportOutput& out);
  void member(std::string_view key, const Json& value);
  // Every member of `object`, in its order.
  void members(const Json& object);
  // A member whose value is an array of `count` elements, element(i) made
  // as it is written.
  void array_member(std::string_view key, std::size_t count, const std::function<Json(std::size_t)>& element);
  // Closes the object and ends the line.
  void end();

 private:
  void begin_member(std::string_view key);  // the separator, the key and its colon
  ReportOutput& out_;
  bool first_ = true;
};

}  // namespace ferrowick::cli
