/*
 * Carries a report's bytes to its destination in order. JsonObjectWriter turns members into
 * compact JSON and passes each piece to a ReportOutput; ChunkedReport is one, gathering pieces
 * until a chunk is full. Both need a closing call: end() for the brace, then finish() for the
 * bytes still buffered.
 */
#include "report/report_output.h"

#include <utility>

namespace ferrowick::cli {
namespace {

// The default handler would throw on bytes that are not UTF-8.
std::string dumped(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

ChunkedReport::ChunkedReport(Flush flush, std::size_t chunk_bytes)
    : flush_(std::move(flush)), chunk_bytes_(chunk_bytes) {
  buffer_.reserve(chunk_bytes_);
}

void ChunkedReport::write(std::string_view bytes) {
  // Only with an empty buffer: otherwise the long piece would overtake bytes written before it.
  if (buffer_.empty() && bytes.size() >= chunk_bytes_) {
    flush_(bytes);  // a long piece goes on as it is, not copied
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() < chunk_bytes_) return;
  flush_(buffer_);
  buffer_.clear();
}

void ChunkedReport::finish() {
  if (!buffer_.empty()) flush_(buffer_);
  buffer_.clear();
}

JsonObjectWriter::JsonObjectWriter(ReportOutput& out) : out_(out) { out_.write("{"); }

void JsonObjectWriter::begin_member(std::string_view key) {
  if (!first_) out_.write(",");
  first_ = false;
  out_.write(dumped(Json(key)));
  out_.write(":");
}

void JsonObjectWriter::member(std::string_view key, const Json& value) {
  begin_member(key);
  out_.write(dumped(value));
}

void JsonObjectWriter::members(const Json& object) {
  for (const auto& item : object.items()) member(item.key(), item.value());
}

void JsonObjectWriter::array_member(std::string_view key, std::size_t count,
                                    const std::function<Json(std::size_t)>& element) {
  begin_member(key);
  out_.write("[");
  for (std::size_t index = 0; index < count; ++index) {
    if (index > 0) out_.write(",");
    // Each element is dropped once written, so only one exists at a time.
    out_.write(dumped(element(index)));
  }
  out_.write("]");
}

void JsonObjectWriter::end() { out_.write("}\n"); }

}  // namespace ferrowick::cli
