// The storage pool and the dynamic arrays whose blocks live in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ferrowick {

class StoragePool;

// The record describing one array. All zero: never dimensioned, no storage.
//
// While a handle has storage the pool remembers the handle's address, so that
// it can update `storage` when it moves the block: such a handle must stay
// where it is, and alive, until the block is given back or the pool is gone.
struct ArrayHandle {
  std::byte* storage = nullptr;  // the block in the pool, or none
  std::uint8_t dimensions = 0;   // 0 = never dimensioned
  std::uint16_t element_size = 0;
  std::uint16_t count = 0;
  std::int16_t lower_bound = 0;
  std::uint16_t offset_adjustment = 0;  // -(lower bound x element size), wrapping
};

// The program's conventional memory: 640 KiB less the 64 KiB near data area.
// The pool asks the system for this much and takes what it gets. Only pages
// that are written count towards the resident size: the blocks sit at the top
// and the working buffers at the bottom, so a normal run touches a few pages.
inline constexpr std::size_t storage_pool_cap = 576 * 1024;

// One region from the operating system, handed out in zeroed 16-byte units.
//
// Blocks are placed in the highest free gap large enough for them, at the top
// of that gap. When no gap is, every block slides towards the top once
// (contents kept, owners' handles updated) and the search runs once more.
// Working buffers are taken permanently from the bottom of the region.
class StoragePool {
 public:
  static constexpr std::size_t unit_bytes = 16;
  // Blocks alive at one time. The program has one array; the rest is headroom.
  static constexpr std::size_t max_blocks = 16;

  // No region: every block request fails, every working buffer is empty.
  StoragePool() = default;
  explicit StoragePool(std::span<std::byte> region);
  StoragePool(const StoragePool&) = delete;
  StoragePool& operator=(const StoragePool&) = delete;

  // A working buffer of the program's own, taken once at start-up; empty
  // span when it does not fit. Zeroed, 16-byte aligned, never given back.
  std::span<std::byte> take_working_buffer(std::size_t bytes);

  // Gives owner (which has no storage) a zeroed block of `units` 16-byte units
  // and records it in owner.storage. False, and owner unchanged, when there is
  // no room even after sliding the blocks to the top, or no free block record.
  [[nodiscard]] bool obtain_block(ArrayHandle& owner, std::size_t units);
  // Gives owner's block back; its bytes are left as they are. Raises error
  // 0x9804 (far heap corrupt) when owner's storage is not a block of this pool.
  void give_back_block(ArrayHandle& owner);

  [[nodiscard]] std::size_t block_count() const noexcept { return used_; }
  // Bytes not in any block or working buffer.
  [[nodiscard]] std::size_t free_bytes() const noexcept;

 private:
  struct Block {
    std::byte* start = nullptr;
    std::size_t bytes = 0;
    ArrayHandle* owner = nullptr;
  };
  struct Placement {
    std::byte* start = nullptr;  // null: no gap large enough
    std::size_t index = 0;       // where the block goes in blocks_
  };

  [[nodiscard]] Placement find_highest_gap(std::size_t bytes) const noexcept;
  void slide_blocks_to_top() noexcept;

  std::byte* low_ = nullptr;                // bottom of the block area (above the working buffers)
  std::byte* high_ = nullptr;               // one past the top of the region
  std::array<Block, max_blocks> blocks_{};  // in use: [0, used_), highest start first
  std::size_t used_ = 0;
};

// Error 10, 9, 7 as the rules say, in that order of checks.
void create_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower, std::int16_t upper,
                  std::uint16_t element_size);
// Gives the block back, then create_array. Errors 9, 7. Out of line in every
// build: each re-dimensioning is one call, and the calls can be counted.
[[gnu::noinline]] void recreate_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower,
                                      std::int16_t upper, std::uint16_t element_size);

// Where the element with this subscript lies: the block start plus
// subscript x element size plus the offset adjustment, taken to 16 bits as the
// block is at most 65,536 bytes. No bounds check: the caller keeps the
// subscript within the bounds in force.
inline std::byte* element_location(const ArrayHandle& handle, std::int16_t subscript) noexcept {
  const auto offset = static_cast<std::uint16_t>(
      static_cast<std::uint32_t>(static_cast<std::int32_t>(subscript) * handle.element_size) +
      handle.offset_adjustment);
  return handle.storage + offset;
}

// The same location for an array the caller dimensioned with this lower
// bound and element size itself: only the storage location is read from the
// handle, so that a store's address waits on one load rather than on three
// and a multiply (in a loop of stores, the difference is most of its time).
template <std::int16_t lower, std::uint16_t element_size>
inline std::byte* element_location(const ArrayHandle& handle, std::int16_t subscript) noexcept {
  const auto offset = static_cast<std::uint16_t>(
      (static_cast<std::uint32_t>(static_cast<std::int32_t>(subscript) - lower)) * element_size);
  return handle.storage + offset;
}

}  // namespace ferrowick
