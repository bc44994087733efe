#include "memory/storage_pool.h"

#include <cstring>

#include "error/error.h"

namespace ferrowick {
namespace {

constexpr std::size_t round_up_to_units(std::size_t bytes) noexcept {
  return (bytes + StoragePool::unit_bytes - 1) / StoragePool::unit_bytes * StoragePool::unit_bytes;
}

constexpr std::size_t bytes_between(const std::byte* low, const std::byte* high) noexcept {
  return static_cast<std::size_t>(high - low);
}

}  // namespace

StoragePool::StoragePool(std::span<std::byte> region) {
  // The platform hands out aligned regions; trim anyway so that every block
  // starts on a unit boundary whatever the caller passed.
  const auto address = reinterpret_cast<std::uintptr_t>(region.data());
  const std::size_t skip = (unit_bytes - address % unit_bytes) % unit_bytes;
  if (region.size() <= skip) {
    low_ = high_ = region.data();
    return;
  }
  const std::size_t usable = (region.size() - skip) / unit_bytes * unit_bytes;
  low_ = region.data() + skip;
  high_ = low_ + usable;
}

std::size_t StoragePool::free_bytes() const noexcept {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < used_; ++i) taken += blocks_[i].bytes;
  return bytes_between(low_, high_) - taken;
}

std::span<std::byte> StoragePool::take_working_buffer(std::size_t bytes) {
  // Only the space below the lowest block may go: buffers never move.
  std::byte* const limit = used_ == 0 ? high_ : blocks_[used_ - 1].start;
  const std::size_t room = bytes_between(low_, limit);
  if (bytes == 0 || bytes > room || round_up_to_units(bytes) > room) return {};
  std::byte* const buffer = low_;
  low_ += round_up_to_units(bytes);
  std::memset(buffer, 0, bytes);
  return {buffer, bytes};
}

StoragePool::Placement StoragePool::find_highest_gap(std::size_t bytes) const noexcept {
  // Gaps from the top down: above the highest block, between neighbours, and
  // below the lowest block.
  std::byte* gap_end = high_;
  for (std::size_t i = 0; i < used_; ++i) {
    const Block& block = blocks_[i];
    std::byte* const gap_start = block.start + block.bytes;
    if (bytes_between(gap_start, gap_end) >= bytes) return {gap_end - bytes, i};
    gap_end = block.start;
  }
  if (bytes_between(low_, gap_end) >= bytes) return {gap_end - bytes, used_};
  return {};
}

void StoragePool::slide_blocks_to_top() noexcept {
  // Highest first, so a block only ever moves into space already vacated or
  // free; memmove copes with a block overlapping its own new place.
  if (used_ == 0 || high_ == nullptr) return;  // a pool without a region has no blocks either
  std::byte* next_end = high_;
  for (std::size_t i = 0; i < used_; ++i) {
    Block& block = blocks_[i];
    std::byte* const destination = next_end - block.bytes;
    if (destination != block.start) {
      std::memmove(destination, block.start, block.bytes);
      block.start = destination;
      block.owner->storage = destination;
    }
    next_end = destination;
  }
}

bool StoragePool::obtain_block(ArrayHandle& owner, std::size_t units) {
  if (used_ == max_blocks || units > bytes_between(low_, high_) / unit_bytes) return false;
  const std::size_t bytes = units * unit_bytes;
  Placement placement = find_highest_gap(bytes);
  if (placement.start == nullptr) {
    slide_blocks_to_top();
    placement = find_highest_gap(bytes);
    if (placement.start == nullptr) return false;
  }
  for (std::size_t i = used_; i > placement.index; --i) blocks_[i] = blocks_[i - 1];
  blocks_[placement.index] = Block{placement.start, bytes, &owner};
  ++used_;
  std::memset(placement.start, 0, bytes);
  owner.storage = placement.start;
  return true;
}

void StoragePool::give_back_block(ArrayHandle& owner) {
  std::size_t index = 0;
  while (index < used_ && !(blocks_[index].owner == &owner && blocks_[index].start == owner.storage)) {
    ++index;
  }
  if (index == used_) raise_error(error_code::far_heap_corrupt);
  for (std::size_t i = index + 1; i < used_; ++i) blocks_[i - 1] = blocks_[i];
  --used_;
  owner.storage = nullptr;
}

void create_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower, std::int16_t upper,
                  std::uint16_t element_size) {
  if (handle.storage != nullptr) raise_error(error_code::duplicate_definition);
  handle.dimensions = 1;
  handle.element_size = element_size;
  const std::int32_t count = std::int32_t{upper} - std::int32_t{lower} + 1;
  if (upper < lower || count > 32767) raise_error(error_code::subscript_out_of_range);
  handle.count = static_cast<std::uint16_t>(count);
  handle.lower_bound = lower;
  handle.offset_adjustment =
      static_cast<std::uint16_t>(0u - static_cast<std::uint32_t>(std::int32_t{lower} * element_size));
  const std::uint32_t data_bytes = std::uint32_t{element_size} * static_cast<std::uint32_t>(count);
  if (data_bytes > 65536u) raise_error(error_code::subscript_out_of_range);
  // A block is never empty, so that having storage always means a real block.
  const std::size_t units =
      data_bytes == 0 ? 1 : (data_bytes + StoragePool::unit_bytes - 1) / StoragePool::unit_bytes;
  if (!pool.obtain_block(handle, units)) raise_error(error_code::out_of_memory);
}

void recreate_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower, std::int16_t upper,
                    std::uint16_t element_size) {
  constexpr std::uint8_t new_dimensions = 1;
  if (handle.dimensions != 0 && handle.dimensions != new_dimensions) {
    raise_error(error_code::subscript_out_of_range);
  }
  if (handle.storage != nullptr) pool.give_back_block(handle);
  create_array(pool, handle, lower, upper, element_size);
}

}  // namespace ferrowick
