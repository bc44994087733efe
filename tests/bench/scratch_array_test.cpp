#include "bench/scratch_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/call_sites.h"
#include "error/error.h"
#include "support/run_eval.h"

namespace ferrowick {
namespace {

constexpr std::size_t region_bytes = 8192;

// A pool whose top holds a 64-byte gap between two pinned 48-byte blocks: the
// 4,000-byte block goes below them, and the 48-byte block of the shrink goes
// into the gap, so the filled block's bytes are still there to be read.
class ScratchArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    create_array(pool, pins[0], 1, 12, 4);
    create_array(pool, gap, 1, 16, 4);
    create_array(pool, pins[1], 1, 12, 4);
    pool.give_back_block(gap);
  }
  static bool all_zero(const std::byte* start, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
      if (start[i] != std::byte{0}) return false;
    }
    return true;
  }

  struct alignas(16) Region {
    std::array<std::byte, region_bytes> bytes{};
  };
  std::unique_ptr<Region> region = std::make_unique<Region>();
  std::array<ArrayHandle, 2> pins{};
  ArrayHandle gap;
  ScratchArray scratch;
  StoragePool pool{region->bytes};
};

TEST_F(ScratchArrayTest, PrepareGivesOneThousandZeroElements) {
  prepare_scratch_array(scratch, pool);
  EXPECT_EQ(scratch.handle.count, 1000);
  EXPECT_EQ(scratch.handle.lower_bound, 1);
  EXPECT_EQ(scratch.handle.element_size, 4);
  EXPECT_TRUE(all_zero(scratch.handle.storage, 4000));
}

TEST_F(ScratchArrayTest, FillStoresEveryElementThenShrinksToTenZeroElements) {
  prepare_scratch_array(scratch, pool);
  const std::byte* const filled = scratch.handle.storage;
  for (int iteration = 1; iteration <= 3; ++iteration) {
    fill_scratch_array(scratch, pool);
    EXPECT_EQ(scratch.slot.bits(), Single(1001.0f).bits());
    const std::array<std::byte, 4> fill_bytes{std::byte{0x17}, std::byte{0x84}, std::byte{0xBB},
                                              std::byte{0x40}};
    for (int element = 1; element <= 1000; ++element) {
      ASSERT_EQ(std::memcmp(filled + (element - 1) * 4, fill_bytes.data(), 4), 0) << "element " << element;
    }
    EXPECT_EQ(scratch.handle.count, 10);
    EXPECT_NE(scratch.handle.storage, filled);
    EXPECT_TRUE(all_zero(scratch.handle.storage, 48));
    EXPECT_EQ(pool.block_count(), 3u);  // the pins and the array: nothing leaks
  }
}

TEST(ScratchArray, FirstBlockMissingIsOutOfMemoryAtTheCreateStep) {
  struct alignas(16) Small {
    std::array<std::byte, 3984> bytes{};
  };
  auto region = std::make_unique<Small>();
  StoragePool pool{region->bytes};
  ScratchArray scratch;
  try {
    prepare_scratch_array(scratch, pool);
    FAIL() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), error_code::out_of_memory);
    EXPECT_EQ(error.site(), call_site::scratch(1));
  }
  EXPECT_EQ(scratch.handle.storage, nullptr);
}

// The same bytes from the vector runner, which is what a cross build of the
// program alone can run: on a big-endian host too, least significant first.
TEST(ScratchArray, RunnerShowsTheStoredBytesLeastSignificantFirst) {
  if (!std::filesystem::exists(FERROWICK_EVAL)) GTEST_SKIP() << "ferrowick-eval not built";
  const std::vector<std::string> printed = testing::run_eval(FERROWICK_EVAL, {"scratch_element_bytes"});
  EXPECT_EQ(printed, std::vector<std::string>{"17 84 bb 40"});
}

}  // namespace
}  // namespace ferrowick
