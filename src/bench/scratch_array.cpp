#include "bench/scratch_array.h"

#include <bit>
#include <cstring>

#include "bench/call_sites.h"
#include "bench/keep.h"

namespace ferrowick {
namespace {

static_assert(std::endian::native == std::endian::little,
              "elements are stored least significant byte first, as the host does");

constexpr std::int16_t first_subscript = 1;
constexpr std::int16_t filled_upper = 1000;
constexpr std::int16_t shrunk_upper = 10;
constexpr std::uint16_t single_bytes = 4;

constexpr Single one{1.0f};
constexpr Single slot_limit{1000.0f};
// Given by its bits: the nearest seven-digit decimal, 5.859874, is one unit lower.
constexpr Single fill_value = Single::from_bits(0x40BB8417u);  // 5.859874248504639

// Steps of the workload, as error reports name them.
constexpr std::uint16_t step_create = 1;
constexpr std::uint16_t step_regrow = 2;
constexpr std::uint16_t step_inner_loop = 3;
constexpr std::uint16_t step_store = 4;
constexpr std::uint16_t step_shrink = 5;

// One element store. The block escapes into the pool, and the barrier after
// the copy makes every single store observable, so none is dropped, merged
// with its neighbours or turned into a fill, and the next store must read the
// block location from the handle again.
inline void store_element(std::byte* element, Single value) noexcept {
  const std::uint32_t bits = value.bits();
  std::memcpy(element, &bits, sizeof bits);
  keep(element);
}

}  // namespace

void prepare_scratch_array(ScratchArray& array, StoragePool& pool) {
  enter_call_site(call_site::scratch(step_create));
  create_array(pool, array.handle, first_subscript, filled_upper, single_bytes);
}

void fill_scratch_array(ScratchArray& array, StoragePool& pool) {
  enter_call_site(call_site::scratch(step_regrow));
  recreate_array(pool, array.handle, first_subscript, filled_upper, single_bytes);

  // The loop rule: start at 1.0, leave when the counter is strictly greater
  // than the limit, step by a Single addition of 1.0.
  // The counter is worked on in a register and written to the variable at
  // every assignment: the element stores may alias it, and reloading it from
  // memory would put a store-to-load round trip into every step.
  enter_call_site(call_site::scratch(step_inner_loop));
  Single slot = one;
  array.slot = slot;
  while (!is_greater(slot, slot_limit)) {
    enter_call_site(call_site::scratch(step_store));
    // opaque: the counter's values are known in advance, their conversion is not to be.
    const std::int16_t subscript = to_int16(opaque(slot));
    store_element(element_location(array.handle, subscript), fill_value);
    enter_call_site(call_site::scratch(step_inner_loop));
    slot = slot + one;
    array.slot = slot;
  }

  enter_call_site(call_site::scratch(step_shrink));
  recreate_array(pool, array.handle, first_subscript, shrunk_upper, single_bytes);
}

}  // namespace ferrowick
