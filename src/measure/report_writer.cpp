#include "measure/report_writer.h"

#include "measure/exit_status.h"

namespace ferrowick::cli {

void write_or_end(platform::Platform& platform, std::string_view bytes) {
  const platform::WriteResult result = platform.write_stream(platform::StandardStream::Output, bytes);
  if (result.outcome == platform::WriteResult::Outcome::Written) return;
  if (result.outcome == platform::WriteResult::Outcome::BrokenPipe) platform.end_by_broken_pipe();
  platform.write_error_output("ferrowick: write error: " + result.reason + "\n");
  platform.exit_process(write_error_status);
}

}  // namespace ferrowick::cli
