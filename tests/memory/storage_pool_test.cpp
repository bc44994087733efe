/*
 * Checks how a storage pool places arrays and working buffers inside one fixed region, and what
 * errors it raises. Each test lays a pool over zero-filled memory that the test owns, creates or
 * redimensions arrays through handles, then reads the handles back to see address, count and
 * contents. Blocks are placed from the top down and working buffers from the bottom up, in whole
 * 16-byte units. The pool writes new addresses into the handles when it slides blocks, so a handle
 * has to stay at its own address while its block lives.
 */
#include "memory/storage_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "error/error.h"

namespace ferrowick {
namespace {

// The error code an operation raises, 0 when it returns normally.
std::uint16_t error_of(const std::function<void()>& operation) {
  // Only RuntimeError is turned into a code; any other exception passes through and fails the
  // test. Returning 0 for success lets the tables below hold the expected result in one error
  // field.
  try {
    operation();
  } catch (const RuntimeError& error) {
    return error.code();
  }
  return 0;
}

// A region like the one the platform grants: aligned, zero-filled.
class Region {
 public:
  // The array is value-initialized, which gives the zero fill. The size must be a multiple of 16,
  // since the division drops a remainder while the span keeps the full length: 160 bytes make 10
  // units.
  explicit Region(std::size_t bytes) : storage_(std::make_unique<Unit[]>(bytes / 16)), bytes_(bytes) {}
  std::span<std::byte> span() { return {reinterpret_cast<std::byte*>(storage_.get()), bytes_}; }
  std::byte* base() { return span().data(); }

 private:
  // The alignment is carried by the element type, so the start of the allocation falls on a
  // 16-byte boundary.
  struct alignas(16) Unit {
    std::byte bytes[16]{};
  };
  std::unique_ptr<Unit[]> storage_;
  std::size_t bytes_;
};

bool all_bytes_are(const std::byte* start, std::size_t bytes, std::byte value) {
  return std::all_of(start, start + bytes, [value](std::byte b) { return b == value; });
}

TEST(StoragePool, EveryRedimensioningHandsOutZeroedStorage) {
  Region region(8192);
  StoragePool pool(region.span());
  ArrayHandle array;
  create_array(pool, array, 1, 1000, 4);
  ASSERT_TRUE(all_bytes_are(array.storage, 4000, std::byte{0}));
  struct Step {
    std::int16_t upper;
    std::size_t bytes;  // the element data
  };
  // The same bounds again, then the shrink the workload makes, twice over.
  for (const Step step : {Step{1000, 4000}, Step{10, 40}, Step{1000, 4000}, Step{1000, 4000}, Step{10, 40}}) {
    // Dirties every element of the current array, so the zeros checked next must come from the
    // redimensioning and not from the fresh region.
    std::memset(array.storage, 0xA5, array.count * std::size_t{4});
    recreate_array(pool, array, 1, step.upper, 4);
    EXPECT_EQ(array.count, step.upper);
    EXPECT_TRUE(all_bytes_are(array.storage, step.bytes, std::byte{0})) << "upper " << step.upper;
  }
  // Redimensioning replaces the block: five rounds still leave one.
  EXPECT_EQ(pool.block_count(), 1u);
}

struct BoundsCase {
  std::int16_t lower;
  std::int16_t upper;
  std::uint16_t element_size;
  std::uint16_t error;
  std::uint16_t count;  // when no error
};

TEST(StoragePool, BoundsAndSize) {
  // The count is upper - lower + 1, so -10..10 gives 21. Two limits show here: 16,385 elements of
  // 4 bytes are 65,540 bytes, past 65,536, and 0..32767 would be 32,768 elements, refused even at
  // one byte each.
  const BoundsCase cases[] = {
      {5, 5, 4, 0, 1},
      {5, 4, 4, error_code::subscript_out_of_range, 0},
      {1, 16384, 4, 0, 16384},  // exactly 65,536 bytes of element data
      {1, 16385, 4, error_code::subscript_out_of_range, 0},
      {0, 32766, 1, 0, 32767},
      {0, 32767, 1, error_code::subscript_out_of_range, 0},
      {-32768, 32767, 1, error_code::subscript_out_of_range, 0},
      {-10, 10, 8, 0, 21},
  };
  // Twice the largest accepted block, so lack of room never decides a case.
  Region region(128 * 1024);
  for (const BoundsCase& c : cases) {
    // A new pool per case keeps the block count below about this case alone.
    StoragePool pool(region.span());
    ArrayHandle array;
    EXPECT_EQ(error_of([&] { create_array(pool, array, c.lower, c.upper, c.element_size); }), c.error)
        << c.lower << ".." << c.upper;
    if (c.error == 0) {
      EXPECT_NE(array.storage, nullptr);
      EXPECT_EQ(array.count, c.count);
      EXPECT_EQ(array.lower_bound, c.lower);
      EXPECT_EQ(array.element_size, c.element_size);
      EXPECT_EQ(array.dimensions, 1);
    } else {
      EXPECT_EQ(array.storage, nullptr);
      EXPECT_EQ(pool.block_count(), 0u);
    }
  }
}

TEST(StoragePool, ErrorsAreCheckedInOrder) {
  Region region(64);
  StoragePool pool(region.span());
  ArrayHandle array;
  // Bounds before room: 9 although the pool could not hold the block anyway.
  EXPECT_EQ(error_of([&] { create_array(pool, array, 2, 1, 4); }), error_code::subscript_out_of_range);
  EXPECT_EQ(error_of([&] { create_array(pool, array, 1, 1000, 4); }), error_code::out_of_memory);
  // 16 elements of 4 bytes fill the 64-byte pool exactly, and the handle is still usable after two
  // failed attempts.
  create_array(pool, array, 1, 16, 4);
  std::byte* const held = array.storage;
  // A duplicate is refused before its bounds are looked at, and keeps its block.
  EXPECT_EQ(error_of([&] { create_array(pool, array, 2, 1, 4); }), error_code::duplicate_definition);
  EXPECT_EQ(error_of([&] { create_array(pool, array, 1, 16, 4); }), error_code::duplicate_definition);
  EXPECT_EQ(array.storage, held);
  EXPECT_EQ(array.count, 16);
}

TEST(StoragePool, RedimensioningMustKeepTheNumberOfDimensions) {
  Region region(256);
  StoragePool pool(region.span());
  ArrayHandle never;
  EXPECT_EQ(error_of([&] { recreate_array(pool, never, 1, 10, 4); }), 0);
  EXPECT_NE(never.storage, nullptr);
  ArrayHandle two_dimensional;
  two_dimensional.dimensions = 2;
  EXPECT_EQ(error_of([&] { recreate_array(pool, two_dimensional, 1, 10, 4); }),
            error_code::subscript_out_of_range);
  EXPECT_EQ(pool.block_count(), 1u);
}

TEST(StoragePool, ElementLocationFollowsTheOffsetAdjustment) {
  Region region(8192);
  StoragePool pool(region.span());
  ArrayHandle array;
  create_array(pool, array, 1, 1000, 4);
  // Minus lower bound times element size, modulo 65,536: -4 becomes 0xFFFC. Subscript 1000 then
  // gives 4000 + 65,532 = 69,532, which wraps to 3996.
  EXPECT_EQ(array.offset_adjustment, 0xFFFC);
  EXPECT_EQ(element_location(array, 1), array.storage);
  EXPECT_EQ(element_location(array, 1000), array.storage + 3996);
  ArrayHandle negative;
  create_array(pool, negative, -3, 3, 8);
  // A negative lower bound gives a positive adjustment: 3 * 8 = 24, so subscript 3 lands at 24 +
  // 24 = 48.
  EXPECT_EQ(negative.offset_adjustment, 24);
  EXPECT_EQ(element_location(negative, -3), negative.storage);
  EXPECT_EQ(element_location(negative, 3), negative.storage + 48);
}

TEST(StoragePool, ElementLocationWithKnownBoundsMatchesTheHandle) {
  Region region(8192);
  StoragePool pool(region.span());
  ArrayHandle scratch;
  create_array(pool, scratch, 1, 1000, 4);
  ArrayHandle negative;
  create_array(pool, negative, -3, 3, 8);
  for (const std::int16_t subscript : std::array<std::int16_t, 5>{1, 2, 500, 999, 1000}) {
    // The template arguments are the lower bound and element size. The extra parentheses keep
    // their comma from splitting the macro's arguments.
    EXPECT_EQ((element_location<1, 4>(scratch, subscript)), element_location(scratch, subscript))
        << subscript;
  }
  for (const std::int16_t subscript : std::array<std::int16_t, 4>{-3, -1, 0, 3}) {
    EXPECT_EQ((element_location<-3, 8>(negative, subscript)), element_location(negative, subscript))
        << subscript;
  }
}

// Four 32-byte blocks in a 160-byte pool, top down: a, b, c, d, then 32 free.
class FragmentedPool : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < handles.size(); ++i) {
      create_array(pool, handles[i], 1, 32, 1);
      // A different fill per block (0x10 to 0x13) shows later whether a moved block kept its own
      // contents.
      std::memset(handles[i].storage, 0x10 + static_cast<int>(i), 32);
    }
  }
  std::ptrdiff_t offset(const ArrayHandle& handle) { return handle.storage - region.base(); }

  // Members are initialized in declaration order, so the region must stand before the pool built
  // on it.
  Region region{160};
  std::array<ArrayHandle, 4> handles{};
  StoragePool pool{region.span()};
};

TEST_F(FragmentedPool, BlocksGoToTheHighestGap) {
  EXPECT_EQ(offset(handles[0]), 128);
  EXPECT_EQ(offset(handles[3]), 32);
  recreate_array(pool, handles[0], 1, 16, 1);  // the freed top gap is the highest: reused
  EXPECT_EQ(offset(handles[0]), 144);
  ArrayHandle small;
  create_array(pool, small, 1, 16, 1);  // the rest of the top gap
  EXPECT_EQ(offset(small), 128);
}

TEST_F(FragmentedPool, SlideKeepsContentsAndUpdatesHandlesThenFailsWhenFull) {
  // References, not copies: the slide updates these very handles.
  ArrayHandle& b = handles[1];
  ArrayHandle& d = handles[3];
  pool.give_back_block(handles[0]);
  pool.give_back_block(handles[2]);
  EXPECT_EQ(pool.block_count(), 2u);
  // Free: 32 at the top, 32 between b and d, 32 at the bottom. 48 fit nowhere.
  ArrayHandle big;
  // The slide moves b from 96 to 128 and d from 32 to 96, joining the gaps into 96 free bytes at
  // the bottom; the new block takes the upper 48.
  create_array(pool, big, 1, 48, 1);
  EXPECT_EQ(offset(b), 128);
  EXPECT_EQ(offset(d), 96);
  EXPECT_TRUE(all_bytes_are(b.storage, 32, std::byte{0x11}));
  EXPECT_TRUE(all_bytes_are(d.storage, 32, std::byte{0x13}));
  EXPECT_EQ(offset(big), 48);
  // This block covers bytes 48 to 95, where c and half of d had left their fill, so it must have
  // been cleared after the slide.
  EXPECT_TRUE(all_bytes_are(big.storage, 48, std::byte{0}));
  // 48 bytes are left; 64 cannot be had, slide or not, and nothing is disturbed.
  ArrayHandle too_big;
  EXPECT_EQ(error_of([&] { create_array(pool, too_big, 1, 64, 1); }), error_code::out_of_memory);
  EXPECT_EQ(too_big.storage, nullptr);
  EXPECT_EQ(offset(b), 128);
  EXPECT_EQ(offset(big), 48);
  ArrayHandle last;
  create_array(pool, last, 1, 48, 1);
  EXPECT_EQ(offset(last), 0);
  EXPECT_EQ(pool.free_bytes(), 0u);
}

TEST(StoragePool, TooSmallForTheFirstArrayBlock) {
  struct Case {
    std::size_t pool_bytes;
    std::uint16_t error;
  };
  // 1000 elements of 4 bytes need exactly 4000 bytes; 3984 is one unit short.
  for (const Case c : {Case{3984, error_code::out_of_memory}, Case{4000, 0}}) {
    Region region(c.pool_bytes);
    StoragePool pool(region.span());
    ArrayHandle array;
    EXPECT_EQ(error_of([&] { create_array(pool, array, 1, 1000, 4); }), c.error) << c.pool_bytes;
    EXPECT_EQ(array.storage == nullptr, c.error != 0);
  }
  StoragePool no_region;
  ArrayHandle array;
  EXPECT_EQ(error_of([&] { create_array(no_region, array, 1, 1, 4); }), error_code::out_of_memory);
  EXPECT_TRUE(no_region.take_working_buffer(16).empty());
}

TEST(StoragePool, WorkingBuffersComeFromTheBottomAndNeverOverlapBlocks) {
  Region region(256);
  StoragePool pool(region.span());
  const auto first = pool.take_working_buffer(20);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first.data(), region.base());
  const auto second = pool.take_working_buffer(16);
  EXPECT_EQ(second.data(), region.base() + 32);  // whole units
  ArrayHandle array;
  create_array(pool, array, 1, 200, 1);  // 208 bytes: everything above the buffers
  EXPECT_EQ(array.storage, region.base() + 48);
  EXPECT_TRUE(pool.take_working_buffer(1).empty());
  // 209 bytes round up to 224, more than the 208 above the buffers even with the old block given
  // back.
  EXPECT_EQ(error_of([&] { recreate_array(pool, array, 1, 209, 1); }), error_code::out_of_memory);
  EXPECT_TRUE(StoragePool(region.span()).take_working_buffer(257).empty());
}

TEST(StoragePool, RunsOutOfBlockRecords) {
  Region region(4096);
  StoragePool pool(region.span());
  // Sized up front, because growing the vector would move handles the pool still refers to.
  std::vector<ArrayHandle> handles(StoragePool::max_blocks + 1);
  for (std::size_t i = 0; i < StoragePool::max_blocks; ++i) create_array(pool, handles[i], 1, 1, 4);
  EXPECT_EQ(error_of([&] { create_array(pool, handles.back(), 1, 1, 4); }), error_code::out_of_memory);
}

TEST(StoragePool, RefusesABlockThatIsNotItsOwn) {
  Region region(256);
  StoragePool pool(region.span());
  ArrayHandle array;
  create_array(pool, array, 1, 4, 4);
  ArrayHandle copy = array;  // same storage, but not the handle the pool updates
  EXPECT_EQ(error_of([&] { recreate_array(pool, copy, 1, 4, 4); }), error_code::far_heap_corrupt);
  EXPECT_EQ(pool.block_count(), 1u);
}

}  // namespace
}  // namespace ferrowick
