// The bytes an element store leaves in memory, first to last: one
// fill_scratch_array on a pool of its own, element 1 read back afterwards.
// The pool places a block at the top of its highest free gap, so the filled
// block's first element lies below the 48 bytes the shrink then takes and
// survives it.
#include <array>
#include <cstdio>
#include <string>

#include "bench/scratch_array.h"
#include "registry.h"

namespace ferrowick::eval {
namespace {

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

const Registration group{{"scratch_element_bytes", &first_element_bytes}};

}  // namespace
}  // namespace ferrowick::eval
