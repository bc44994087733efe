#include "bench/scratch_array.h"

#include <bit>
#include <cstring>

#include "bench/call_sites.h"
#include "bench/keep.h"

namespace ferrowick {
namespace {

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
// block location from the handle again. Elements are least significant byte
// first on any host: a big-endian one reverses the bytes before the copy.
inline void store_element(std::byte* element, Single value) noexcept {
  std::uint32_t bits = value.bits();
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  std::memcpy(element, &bits, sizeof bits);
  keep(element);
}

// The subscript conversion the fast path left over, reported as the store step.
[[gnu::noinline, gnu::cold]] std::int16_t converted_at_store_step(Single slot) {
  enter_call_site(call_site::scratch(step_store));
  const std::int16_t subscript = to_int16(slot);
  enter_call_site(call_site::scratch(step_inner_loop));
  return subscript;
}

// One body of the inner loop: the subscript conversion, the element store
// at the location read from the handle, the counter's step. The conversion's
// shifter comes in a register, as the loop holds it.
inline Single store_and_step(ScratchArray& array, Single slot, float shifter) {
  std::int16_t subscript = 0;
  if (!detail::to_int16_fast(slot, shifter, subscript)) [[unlikely]] {
    subscript = converted_at_store_step(slot);
  }
  // opaque: the location is formed once, in one register, for the store and
  // its barrier; clang would otherwise form it twice. The bounds and element
  // size are the ones this workload dimensions with; the storage location is
  // read from the handle at every store.
  store_element(opaque(element_location<first_subscript, single_bytes>(array.handle, subscript)), fill_value);
  // opaque: the counter's values are known in advance; each next one is
  // hidden, so every test, conversion and step is made at run time.
  return opaque(slot + one);
}

[[gnu::noinline, gnu::cold]] Single stored_and_stepped_out_of_line(ScratchArray& array, Single slot) {
  return store_and_step(array, slot, detail::int16_shifter);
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
  // The counter lives in a register and reaches the variable when the loop
  // is left: the element stores may alias the variable, and keeping it there
  // would put a store and a reload into every step of the counting chain.
  // Only the conversion's exact path can fail in the body, so it alone names
  // the store step; everything else fails as the loop step.
  // The common loop runs while the test is decided on the bits: there the
  // counter is known to lie in 0..1000, so neither its conversion nor its
  // step needs a range test. Any other pattern takes the full comparison,
  // and its body is out of line so that the common loop stays as it is.
  // The shifter passes the barrier once, before the loop: its value is then
  // one the optimiser cannot rebuild from memory, so it stays in a register
  // (g++ would load the constant at every element).
  enter_call_site(call_site::scratch(step_inner_loop));
  const float shifter = opaque(Single(detail::int16_shifter)).native();
  Single slot = one;
  for (;;) {
    while (at_most_by_bits(slot, slot_limit)) slot = store_and_step(array, slot, shifter);
    if (is_greater(slot, slot_limit)) break;
    slot = stored_and_stepped_out_of_line(array, slot);
  }
  array.slot = slot;

  enter_call_site(call_site::scratch(step_shrink));
  recreate_array(pool, array.handle, first_subscript, shrunk_upper, single_bytes);
}

}  // namespace ferrowick
