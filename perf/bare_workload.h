// The bare twin of the arithmetic workload: the same steps in plain
// float/double, with no rule checks, no exact quotient and no errors. Values
// are kept observable with the same keep()/opaque() as the program's own, and
// the functions are out of line like the program's, so a ratio compares the
// arithmetic only.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bench/keep.h"

namespace ferrowick {
namespace bare {

inline float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }
// The argument's width picks the result type, so widening or narrowing a constant's literal
// silently changes the precision of the arithmetic around it.
inline double from_bits(std::uint64_t b) { return std::bit_cast<double>(b); }
// The biased exponent, with the sign masked off: 1.0f gives 127, and 1.0 in the double overload
// gives 1023.
inline std::uint32_t field(float v) { return (std::bit_cast<std::uint32_t>(v) >> 23) & 0xFF; }
inline std::uint32_t field(double v) {
  return static_cast<std::uint32_t>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF);
}
inline float round_int(float v) {
  return std::fabs(v) >= 0x1p23f ? v : std::copysign((std::fabs(v) + 0x1p23f) - 0x1p23f, v);
}
inline double round_int(double v) {
  return std::fabs(v) >= 0x1p52 ? v : std::copysign((std::fabs(v) + 0x1p52) - 0x1p52, v);
}
// Keeps the leading `bits` significant bits, the implicit one included, and cuts towards zero: 8
// clears the low 45 bits. So short a value converts to float without rounding while it is in
// float's normal range.
inline float truncate_bits(double v, int bits) {
  return static_cast<float>(
      std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & ~((std::uint64_t{1} << (53 - bits)) - 1)));
}

[[gnu::noinline]] inline float floor_single(float x) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t f = field(x);
  // Drops the fraction bits: below 1 nothing but the sign is left, and from 2^23 up there is no
  // fraction.
  const float t = f < 127    ? std::bit_cast<float>(b & 0x80000000u)
                  : f >= 150 ? x
                             : std::bit_cast<float>(b & ~((1u << (150 - f)) - 1u));
  // Truncation moved a negative fraction up, so it needs one less: -2.5 truncates to -2 and
  // returns -3, while -2 stays.
  return (!std::signbit(t) || t == x) ? t : t - 1.0f;
}

inline float sine_or_cosine(float x, bool cosine) {
  // Below 2^-11 in magnitude the result is returned directly, without reduction or polynomial.
  if (field(x) <= 115) return cosine ? 1.0f : x;
  bool negative = !cosine && std::signbit(x);
  const float a = std::fabs(x);
  float v = a * from_bits(0x3EA2F983u);
  // Cosine is computed as a shifted sine: the half added here before rounding is taken off n again
  // in xn. The parity of n decides whether the sign flips.
  if (cosine) v = v + 0.5f;
  const float n = round_int(v);
  if ((static_cast<std::int64_t>(n) & 1) != 0) negative = !negative;
  const float xn = cosine ? n - 0.5f : n;
  // The product and difference are formed in double because the two operands nearly cancel; in
  // float the remainder would lose most of its digits.
  const float f =
      static_cast<float>(static_cast<double>(a) - static_cast<double>(xn) * from_bits(0x400921FB54442D18u));
  const float g = f * f;
  const float p = ((from_bits(0x362E9C5Bu) * g + from_bits(0xB94FB222u)) * g + from_bits(0x3C08873Eu)) * g +
                  from_bits(0xBE2AAAA4u);
  const float r = f + (p * g) * f;
  return negative ? -r : r;
}
[[gnu::noinline]] inline float sine_single(float x) { return sine_or_cosine(x, false); }
[[gnu::noinline]] inline float cosine_single(float x) { return sine_or_cosine(x, true); }
[[gnu::noinline]] inline float tangent_single(float x) { return sine_single(x) / cosine_single(x); }

[[gnu::noinline]] inline float arctangent_single(float x) {
  // Offsets indexed by k, which records the reductions made: 2 for the reciprocal, plus 1 for the
  // shift. For x = 1 both apply: f becomes 0.732 / 2.732 = 0.268 and k is 3, r is about 0.262, and
  // -r + 1.047 gives 0.785.
  static constexpr float a[4] = {0.0f, 0x1.0c1524p-1f, 0x1.921fb6p+0f, 0x1.0c1524p+0f};
  float f = std::fabs(x);
  int k = 0;
  if (f >= 1.0f) {
    f = 1.0f / f;
    k = 2;
  }
  if (f > from_bits(0x3E8930A3u)) {
    f = (((f * from_bits(0x3F3B67AFu)) - 1.0f) + f) / (from_bits(0x3FDDB3D7u) + f);
    ++k;
  }
  float r = f;
  // For f below 2^-12 the correction would vanish in rounding, so f stands as it is.
  if (field(f) >= 115) {
    const float g = f * f;
    r = f + (((from_bits(0xBD508691u) * g + from_bits(0xBEF110F6u)) / (g + from_bits(0x3FB4CCD3u))) * g) * f;
  }
  if (k >= 2) r = -r;
  r = r + a[k];
  return std::signbit(x) ? -r : r;
}

// A logarithm as a rounded sum and as its two unrounded pieces; exponential_rule multiplies the
// pieces separately to keep digits that value has lost.
struct Parts {
  float value, hi, lo;
};

// Splits x into m times 2^n, with m moved to about 0.707 to 1.414 so that the series argument
// stays small. x must be positive and normal, since the sign bit is ignored. For 1024, m starts at
// 0.5 with n = 11, then becomes 1 with n = 10; the result is about 6.93.
[[gnu::noinline]] inline Parts logarithm_parts(float x) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
  float m = std::bit_cast<float>((b & 0x007FFFFFu) | (126u << 23));
  int n = static_cast<int>(field(x)) - 126;
  if (m < from_bits(0x3F3504F3u)) {
    m = m * 2.0f;
    --n;
  }
  const double numerator = m - 1.0f;
  const double denominator = 0.5 * m + 0.5;
  const double quotient = numerator / denominator;
  const float z = static_cast<float>(quotient);
  float z_hi = truncate_bits(quotient, 8);
  // Recovers from the division's remainder what cutting z_hi to 8 bits left out.
  float z_lo = static_cast<float>((numerator - static_cast<double>(z_hi) * denominator) / denominator);
  const float nf = static_cast<float>(n);
  // This constant has 9 significant bits, so its product with n is exact; the rest of the multiple
  // is added in lo.
  const float n_c1 = nf * from_bits(0x3F318000u);
  // A z_hi this far below n_c1 might not add to it exactly, so all of z goes into the low part
  // instead.
  if (n != 0 && field(z) + 14 < field(n_c1)) {
    z_hi = 0.0f;
    z_lo = z;
  }
  const float w = z * z;
  const float r =
      (((from_bits(0x3C5ED68Au) * w + from_bits(0xBEEE0830u)) / (w + from_bits(0xC0B28622u))) * w) * z;
  const float hi = n_c1 + z_hi;
  const float lo = (r + z_lo) + nf * from_bits(0xB95E8083u);
  return {hi + lo, hi, lo};
}
[[gnu::noinline]] inline float natural_logarithm_single(float x) { return logarithm_parts(x).value; }

inline float exponential_rule(float b, float y) {
  const Parts ln = logarithm_parts(b);
  const double p = static_cast<double>(y) * ln.hi;
  const float p_hi = truncate_bits(p, 8);
  const float p_lo = static_cast<float>(p - p_hi);
  const float w_lo = (y * ln.lo) + p_lo;
  const float w = p_hi + w_lo;
  // Out-of-range results leave here as infinity or zero, before n is formed for the scaling.
  if (w > from_bits(0x42B17216u)) return HUGE_VALF;
  if (w < from_bits(0xC2AEAC4Eu)) return 0.0f;
  const float n = round_int(w * from_bits(0x3FB8AA3Bu));
  // The large parts cancel first and the small terms join afterwards; another order would round
  // away the low digits.
  const float g = ((p_hi - n * from_bits(0x3F318000u)) - n * from_bits(0xB95E8083u)) + w_lo;
  const float z = g * g;
  const float gp = g * (from_bits(0x3B885308u) * z + 0.25f);
  const float q = from_bits(0x3D4CBF5Bu) * z + 0.5f;
  // The quotient plus 0.5 is half the exponential of g, hence the extra 1 in the exponent: g = 0
  // and n = 0 give 0.5 * 2 = 1.
  return std::ldexp(gp / (q - gp) + 0.5f, static_cast<int>(n) + 1);
}

[[gnu::noinline]] inline float power_single(float b, float y) {
  // Zero arguments must be settled before any logarithm is taken; zero to the power zero is 1.
  if (b == 0.0f) return y == 0.0f ? 1.0f : 0.0f;
  if (y == 0.0f) return 1.0f;
  const bool integral = std::trunc(y) == y;
  const float n = std::fabs(y);
  if (integral && n <= 8.0f) {
    if (y > 0.0f) {
      float result = 1.0f, p = b;
      // Binary powering: for y = 2 the first bit is clear, p becomes b * b, and the second bit
      // multiplies it in. Returning before the next squaring avoids a needless overflow of p.
      for (unsigned bits = static_cast<unsigned>(n);;) {
        if ((bits & 1u) != 0) result = result * p;
        bits >>= 1;
        if (bits == 0) return result;
        p = p * p;
      }
    }
    if (n == 1.0f) return 1.0f / b;
  }
  // The logarithm needs a positive base, so the sign is set aside and restored when the exponent
  // is odd.
  if (std::signbit(b)) {
    const float e = exponential_rule(-b, y);
    return (static_cast<std::int64_t>(n) & 1) != 0 ? -e : e;
  }
  return exponential_rule(b, y);
}

[[gnu::noinline]] inline double sine_double(double x) {
  static constexpr std::uint64_t r[8] = {0xBFC5555555555555, 0x3F811111111110B0, 0xBF2A01A01A013E1A,
                                         0x3EC71DE3A524F063, 0xBE5AE6454B5DC0AB, 0x3DE6123C686AD430,
                                         0xBD6AE420DC08499C, 0x3CE880FF6993DF95};
  if (field(x) <= 996) return x;
  bool negative = std::signbit(x);
  const double a = std::fabs(x);
  const double n = round_int(a * from_bits(std::uint64_t{0x3FD45F306DC9C883}));
  if ((static_cast<std::int64_t>(n) & 1) != 0) negative = !negative;
  // The multiple is subtracted in two pieces. The first constant has 18 significant bits, so its
  // product with n is exact for n below 2^35.
  const double f = (a - n * from_bits(std::uint64_t{0x400921F800000000})) -
                   n * from_bits(std::uint64_t{0x3EDAA22168C234C5});
  const double g = f * f;
  double p = from_bits(r[7]);
  for (int i = 6; i >= 0; --i) p = p * g + from_bits(r[i]);
  const double result = f + (p * g) * f;
  return negative ? -result : result;
}

[[gnu::noinline]] inline double natural_logarithm_double(double x) {
  const std::uint64_t b = std::bit_cast<std::uint64_t>(x);
  double m = std::bit_cast<double>((b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1022} << 52));
  int n = static_cast<int>(field(x)) - 1022;
  if (m < from_bits(std::uint64_t{0x3FE6A09E667F3BCD})) {
    m = m * 2.0;
    --n;
  }
  const double numerator = m - 1.0;
  const double denominator = 0.5 * m + 0.5;  // rounded: plain double cannot hold it
  const double z = numerator / denominator;
  // Clearing 40 bits leaves 13 significant ones, the double counterpart of the 8-bit split in
  // logarithm_parts.
  double z_hi = std::bit_cast<double>(std::bit_cast<std::uint64_t>(z) & ~((std::uint64_t{1} << 40) - 1));
  double z_lo = (numerator - z_hi * denominator) / denominator;
  const double nd = n;
  const double n_c1 = nd * from_bits(std::uint64_t{0x3FE6300000000000});
  if (n != 0 && field(z) + 38 < field(n_c1)) {
    z_hi = 0.0;
    z_lo = z;
  }
  const double w = z * z;
  const double num =
      (from_bits(std::uint64_t{0xBFE94415B356BD29}) * w + from_bits(std::uint64_t{0x4030624A2016AFED})) * w +
      from_bits(std::uint64_t{0xC05007FF12B3B59A});
  const double den = ((w + from_bits(std::uint64_t{0xC041D5804B67CE0F})) * w +
                      from_bits(std::uint64_t{0x40738083FA15267E})) *
                         w +
                     from_bits(std::uint64_t{0xC0880BFE9C0D9077});
  const double r = ((num / den) * w) * z;
  return (n_c1 + z_hi) + ((r + z_lo) + nd * from_bits(std::uint64_t{0xBF2BD0105C610CA8}));
}

[[gnu::noinline]] inline float next_random(std::uint32_t& state, float) {
  // The mask keeps 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
  // The starting state 327680 steps to 11837123, which returns about 0.70555.
  state = static_cast<std::uint32_t>((std::uint64_t{state} * 16598013 + 12820163) & 0xFFFFFF);
  return static_cast<float>(state) * 0x1p-24f;
}

// Across iterations state alone carries information; x, y and z are written before they are read.
struct Variables {
  float x = 0, y = 0, z = 0;
  std::uint32_t state = 327680;
};

// The empty asm names v as an operand it may change, so the compiler cannot fold constants through
// it.
inline float opaque(float v) {
  asm volatile("" : FERROWICK_FLOAT_REGISTER(v));
  return v;
}
inline double opaque(double v) {
  asm volatile("" : FERROWICK_FLOAT_REGISTER(v));
  return v;
}

[[gnu::noinline]] inline void run_arithmetic_workload(Variables& vars, float pass, float iteration) {
  const double pi_approx = from_bits(std::uint64_t{0x400921FB4D12D84A});
  const double d1 = natural_logarithm_double(opaque(pi_approx));
  const float s = iteration - iteration;
  vars.x = static_cast<float>(d1 + (static_cast<double>(s) - opaque(pi_approx)));
  keep(vars.x);
  vars.y = sine_single(cosine_single(tangent_single(arctangent_single(pass))));
  vars.z = floor_single(vars.y);
  keep(vars.z);
  const float r = next_random(vars.state, opaque(10.0f));
  const float p = r * vars.y;
  vars.y = static_cast<float>(static_cast<double>(p) - sine_double(opaque(pi_approx)));
  vars.z = floor_single(natural_logarithm_single(opaque(1024.0f)));
  keep(vars.z);
  vars.z = natural_logarithm_single(vars.y + opaque(2.0f));
  keep(vars.z);
  if (static_cast<double>(vars.y) > opaque(1000000.0)) vars.y = opaque(1.0f);
  // y is below 1 in magnitude here, so the test above fails and this one resets y to 1. Then u =
  // 2, v = 0 and w = 1, the quotient is 2, and the power leaves 4.
  if (!(vars.y > opaque(10.0f))) vars.y = opaque(1.0f);
  const float u = vars.y + vars.y;
  const float v = vars.y - vars.y;
  const float w = v + vars.y;
  vars.y = u / w;
  vars.y = power_single(vars.y, opaque(2.0f));
  keep(vars.y);
}

// The scratch-array iteration: blocks handed out from the top of a fixed
// region with memset, 1000 plain stores with the processor's own rounding
// conversion (nearest, ties to even), a float counter. Each store is made
// observable, and the counter is hidden from the optimiser after every step
// so that the loop test stays a float comparison rather than a trip count.
struct alignas(16) ScratchRegion {
  std::byte bytes[4096];
};

// Keeps no record of earlier blocks: each call starts from the top again and overlays the last
// one. `bytes` must not exceed 4096, and a multiple of 16 keeps the block aligned.
inline std::byte* hand_out(ScratchRegion& region, std::size_t bytes) {
  std::byte* const block = region.bytes + sizeof region.bytes - bytes;
  std::memset(block, 0, bytes);
  keep(block);
  return block;
}

// Rounded to nearest, as the subscript conversion is: one instruction where
// the processor has it.
inline std::int32_t rounded_to_integer(float v) {
#if defined(__SSE2__)
  // Follows the current rounding mode, by default nearest with ties to even: 3.5 gives 4, where a
  // plain cast would give 3.
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return static_cast<std::int32_t>(std::lrint(v));
#endif
}

[[gnu::noinline]] inline void fill_scratch_array(ScratchRegion& region, float& slot_variable) {
  constexpr std::uint32_t fill_bits = 0x40BB8417u;
  std::byte* const block = hand_out(region, 4000);
  float slot = 1.0f;
  while (!(slot > 1000.0f)) {
    const auto subscript = static_cast<std::int16_t>(rounded_to_integer(opaque(slot)));
    // Subscripts count from 1, so 1000 lands at offset 3996, the last element of the 4000-byte
    // block.
    std::byte* const element = block + (subscript - 1) * 4;
    std::memcpy(element, &fill_bits, sizeof fill_bits);
    keep(element);
    slot = opaque(slot + 1.0f);
  }
  // The loop ends with slot at 1001, and that is what the caller's variable receives.
  slot_variable = slot;
  hand_out(region, 48);
}

// The progress line as plain bytes: "Progress: ", the value with its sign
// position and trailing blank, "%  " and the line end, one write each.
template <typename Write>
void print_progress(Write& write, float pass) {
  char line[32] = "Progress:  ";
  const auto value =
      static_cast<int>(opaque(pass) / 2.0f);  // whole or half, positive: truncation is the floor
  const std::string_view tail = " %  \r\n";
  // The prefix is 11 characters, and the limit reserves room for the tail. to_chars adds no
  // terminator, so the length comes from `end`: pass 200 writes 100 and sends 20 bytes.
  char* const end = std::to_chars(line + 11, line + sizeof line - tail.size(), value).ptr;
  std::memcpy(end, tail.data(), tail.size());
  write(std::string_view(line, static_cast<std::size_t>(end + tail.size() - line)));
}

// The 200 x 300 loop nest of the timed run.
template <typename Write>
void timed_passes(Write& write, Variables& arithmetic, ScratchRegion& region, float& slot) {
  // Both bounds are inclusive, giving 60,000 iterations; the random state runs on through all of
  // them.
  for (float pass = 1.0f; !(pass > 200.0f); pass = opaque(pass + 1.0f)) {
    print_progress(write, pass);
    for (float iteration = 1.0f; !(iteration > 300.0f); iteration = opaque(iteration + 1.0f)) {
      run_arithmetic_workload(arithmetic, pass, iteration);
      fill_scratch_array(region, slot);
    }
  }
}

}  // namespace bare

}  // namespace ferrowick
