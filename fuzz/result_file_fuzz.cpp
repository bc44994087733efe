// Fuzzes the saved-result reader and the comparison on what it accepts: any
// bytes are either a result or one refusal line, never a crash, and a result
// compared with itself is exactly as fast.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/comparison.h"
#include "report/result_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ferrowick::cli::SavedResult result = ferrowick::cli::read_result("fuzz.json", text);
    const std::vector<ferrowick::cli::SavedResult> pair = {result, result};
    const ferrowick::cli::Comparison comparison = ferrowick::cli::compare_results(pair, 20);
    if (comparison.rows.size() != 2 || comparison.rows[0].ratio.ratio != 1 ||
        comparison.rows[1].ratio.ratio != 1)
      std::abort();
    (void)ferrowick::cli::comparison_text(comparison);
    (void)ferrowick::cli::comparison_json(comparison);
  } catch (const ferrowick::cli::ResultFault& fault) {
    if (fault.message.empty() || fault.message.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
