// The memory half of one benchmark iteration: the scratch array.
#pragma once

#include "memory/storage_pool.h"
#include "numeric/value.h"

namespace ferrowick {

struct ScratchArray {
  ArrayHandle handle;  // never dimensioned at program start
  Single slot;         // inner loop counter
};

// Set-up slot: 1000 zero elements. Error 7 when the first block cannot be had.
void prepare_scratch_array(ScratchArray& array, StoragePool& pool);
// Iteration slot: re-create with 1000 zeroed elements, store fill_value into
// each, shrink to 10 zeroed elements.
// Out of line in every build, so that what one iteration runs can be counted.
[[gnu::noinline]] void fill_scratch_array(ScratchArray& array, StoragePool& pool);

}  // namespace ferrowick
