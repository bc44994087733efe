// The scratch-array workload on a pool of its own. fill_scratch_array: N
// iterations from program start; the output is what the workload leaves
// behind, so a count of what runs (the rule check) has a result to tie it to.
// scratch_element_bytes: the bytes an element store leaves in memory, first to
// last: one fill_scratch_array, element 1 read back afterwards. The pool places
// a block at the top of its highest free gap, so the filled block's first
// element lies below the 48 bytes the shrink then takes and survives it.
#include <array>
#include <cstddef>
#include <cstdio>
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

// The first element's four bytes, in lower-case hex.
std::string first_element_bytes(Operands operands) {
  expect_operands(operands, 0);
  struct alignas(16) Region {
    std::array<std::byte, 4096> bytes{};
  };
  static Region region;
  region = Region{};
  StoragePool pool{region.bytes};
  ScratchArray array;
  prepare_scratch_array(array, pool);
  const std::byte* const filled = array.handle.storage;
  fill_scratch_array(array, pool);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", static_cast<unsigned>(filled[i]));
    text += byte;
  }
  return text;
}

const Registration scratch_operations{
    {"fill_scratch_array", &scratch_workload},
    {"scratch_element_bytes", &first_element_bytes},
};

}  // namespace
}  // namespace ferrowick::eval
