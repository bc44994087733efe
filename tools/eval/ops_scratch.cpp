// The scratch-array workload: N iterations from program start in a pool of its
// own; the output is what the workload leaves behind, so a count of what runs
// (the rule check) has a result to tie it to.
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "bench/scratch_array.h"
#include "memory/storage_pool.h"
#include "registry.h"

namespace ferrowick::eval {
namespace {

// "slot elements": the counter after the last inner loop and the number of
// elements the last shrink left.
std::string scratch_workload(Operands operands) {
  expect_operands(operands, 1);
  const std::int64_t count = parse_integer(operands[0], 1, 0, 60000);
  alignas(StoragePool::unit_bytes) static std::array<std::byte, 64 * 1024> region{};
  StoragePool pool(region);
  ScratchArray array;
  prepare_scratch_array(array, pool);
  for (std::int64_t done = 0; done < count; ++done) fill_scratch_array(array, pool);
  return format_bits(array.slot) + " " + std::to_string(array.handle.count);
}

const Registration scratch_operations{
    {"fill_scratch_array", &scratch_workload},
};

}  // namespace
}  // namespace ferrowick::eval
