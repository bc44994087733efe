// The storage pool and the dynamic arrays whose blocks live in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ferrowick {

class StoragePool;

// The record describing one array. All zero: never dimensioned, no storage.
struct ArrayHandle {
  std::byte* storage = nullptr;   // the block in the pool, or none
  std::uint8_t dimensions = 0;    // 0 = never dimensioned
  std::uint16_t element_size = 0;
  std::uint16_t count = 0;
  std::int16_t lower_bound = 0;
  std::uint16_t offset_adjustment = 0;  // -(lower bound x element size), wrapping
};

// One region from the operating system, handed out in zeroed 16-byte units.
class StoragePool {
 public:
  explicit StoragePool(std::span<std::byte> region);
  // A working buffer of the program's own, taken once at start-up; empty
  // span when it does not fit.
  std::span<std::byte> take_working_buffer(std::size_t bytes);
  // ... block placement, release and compaction: the implementation's.
};

// Error 10, 9, 7 as the rules say, in that order of checks.
void create_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower, std::int16_t upper,
                  std::uint16_t element_size);
// Gives the block back, then create_array. Errors 9, 7.
void recreate_array(StoragePool& pool, ArrayHandle& handle, std::int16_t lower, std::int16_t upper,
                    std::uint16_t element_size);

}  // namespace ferrowick
