// The Single functions against their fully checked forms, bit for bit, over
// every argument pattern of the range where they leave out the checks, and a
// binade beyond each end. By default every 97th pattern is run, so each
// binade is covered with varied low bits; FERROWICK_FULL_SCAN=1 runs every
// pattern (never under an emulator), FERROWICK_SCAN_STRIDE another odd
// stride. Either way the work is spread over the machine's cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "functions_test_support.h"
#include "numeric/functions.h"

namespace ferrowick {
namespace {

using function_tests::Outcome;
using function_tests::outcome_of;

// Magnitudes from 2^(first - 127) up to 2^(last + 1 - 127), by exponent field.
struct Pair {
  const char* name;
  Single (*fast)(Single);
  Single (*checked)(Single);
  std::uint32_t first_field, last_field;
  bool negative_too;
};

const Pair pairs[] = {
    {"sine_single", sine_single, checked::sine_single, 115, 154, true},
    {"cosine_single", cosine_single, checked::cosine_single, 115, 154, true},
    {"arctangent_single", arctangent_single, checked::arctangent_single, 0, 255, true},
    {"natural_logarithm_single", natural_logarithm_single, checked::natural_logarithm_single, 0, 254, false},
};

// NOLINTNEXTLINE(readability-identifier-naming): the name GoogleTest looks for
void PrintTo(const Pair& pair, std::ostream* out) { *out << pair.name; }

bool full_scan() {
  const char* value = std::getenv("FERROWICK_FULL_SCAN");
  return value != nullptr && std::string(value) == "1";
}

bool emulated() {
  const char* value = std::getenv("FERROWICK_EMULATOR");
  return value != nullptr && *value != '\0';
}

// Every pattern, every 97th, or a sparser odd stride from FERROWICK_SCAN_STRIDE
// (a slow emulated run).
std::uint64_t scan_stride() {
  if (full_scan()) return 1;
  const char* value = std::getenv("FERROWICK_SCAN_STRIDE");
  const std::uint64_t stride = value != nullptr ? std::strtoull(value, nullptr, 10) : 0;
  return stride % 2 == 1 ? stride : 97;
}

struct Mismatch {
  bool found = false;
  std::uint32_t bits = 0;
  Outcome fast, checked;
};

Mismatch compare(const Pair& pair, std::uint32_t bits) {
  const Single x = Single::from_bits(bits);
  const Outcome fast = outcome_of([&] { return pair.fast(x); });
  const Outcome checked = outcome_of([&] { return pair.checked(x); });
  if (fast == checked) return {};
  return {true, bits, fast, checked};
}

// Patterns start, start + stride, ... of the pair's range; the first that differs, if any.
Mismatch scan(const Pair& pair, std::uint64_t start, std::uint64_t stride) {
  const std::uint64_t low = std::uint64_t{pair.first_field} << 23;
  const std::uint64_t count = (std::uint64_t{pair.last_field + 1} << 23) - low;
  const std::uint64_t end = pair.negative_too ? 2 * count : count;
  for (std::uint64_t i = start; i < end; i += stride) {
    const std::uint64_t bits = i < count ? low + i : (low + i - count) | 0x8000'0000u;
    const Mismatch m = compare(pair, static_cast<std::uint32_t>(bits));
    if (m.found) return m;
  }
  return {};
}

// Powers of two and their nearest neighbours, where the add/subtract shortcut
// differs from the hardware's rounding: in every scan, whatever the stride.
Mismatch scan_powers_of_two(const Pair& pair) {
  for (std::uint32_t field = pair.first_field; field <= pair.last_field; ++field) {
    for (const std::uint32_t sign : {0u, 0x8000'0000u}) {
      if (sign != 0 && !pair.negative_too) continue;
      for (std::uint32_t offset = 0; offset < 5; ++offset) {
        const std::uint32_t bits = ((field << 23) + offset - 2) | sign;
        const Mismatch m = compare(pair, bits);
        if (m.found) return m;
      }
    }
  }
  return {};
}

class FastPath : public testing::TestWithParam<Pair> {};

TEST_P(FastPath, GivesTheCheckedBitsForEveryArgument) {
  const Pair& pair = GetParam();
  if (full_scan() && emulated()) GTEST_SKIP() << "the full scan runs on the processor itself, not emulated";
  const std::uint64_t stride = scan_stride();
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  // Worker i takes the patterns i*stride, (i + workers)*stride, ... so the
  // work is even whatever the ranges' costs.
  std::vector<Mismatch> found(workers);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i)
    threads.emplace_back([&, i] { found[i] = scan(pair, i * stride, stride * workers); });
  for (std::thread& thread : threads) thread.join();
  found.push_back(scan_powers_of_two(pair));
  for (const Mismatch& m : found)
    EXPECT_FALSE(m.found) << pair.name << " 0x" << std::hex << m.bits << ": fast " << m.fast << ", checked "
                          << m.checked;
}

INSTANTIATE_TEST_SUITE_P(Functions, FastPath, testing::ValuesIn(pairs),
                         [](const testing::TestParamInfo<Pair>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace ferrowick
