// The linear congruential generator: state' = state * 16598013 + 12820163
// mod 2^24, full period (the multiplier is 1 mod 4, the increment odd). The
// result state / 2^24 is exact in a Single.
#include "numeric/random.h"

namespace ferrowick {
namespace {

constexpr std::uint32_t multiplier = 16598013;  // 0xFD43FD
constexpr std::uint32_t increment = 12820163;   // 0xC39EC3
constexpr std::uint32_t state_mask = 0xFFFFFF;  // modulus 2^24

}  // namespace

Single next_random(RandomGenerator& generator, Single x) {
  // -0 counts as negative: its sign bit is set.
  if (x.sign_bit()) {
    generator.state = ((x.bits() & state_mask) + (x.bits() >> 24)) & state_mask;
  }
  if (x.sign_bit() || !x.is_zero()) {
    generator.state =
        static_cast<std::uint32_t>((std::uint64_t{generator.state} * multiplier + increment) & state_mask);
  }
  return Single(static_cast<float>(generator.state) * 0x1p-24f);
}

}  // namespace ferrowick
