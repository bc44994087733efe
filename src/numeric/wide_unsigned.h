// A 128-bit unsigned integer for the exact routines: products of two 53-bit
// significands, sums aligned over 107 bits, quotients of a 127-bit numerator.
// Where the compiler has a native 128-bit type it is used as it is; elsewhere
// (32-bit targets) WideUnsigned does the same on two 64-bit halves. Both
// wrap modulo 2^128, and the routines rely on nothing else.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace ferrowick {

class WideUnsigned {
 public:
  constexpr WideUnsigned() noexcept = default;
  // Implicit, as for a built-in integer: Wide{1}, a + 1, x & 1.
  constexpr WideUnsigned(std::uint64_t low) noexcept : low_(low) {}  // NOLINT(google-explicit-constructor)
  constexpr WideUnsigned(std::uint64_t high, std::uint64_t low) noexcept : high_(high), low_(low) {}

  [[nodiscard]] constexpr std::uint64_t high() const noexcept { return high_; }
  [[nodiscard]] constexpr std::uint64_t low() const noexcept { return low_; }

  // The low bits, as a cast of a built-in integer gives them.
  template <typename T, typename = std::enable_if_t<std::is_unsigned_v<T>>>
  constexpr explicit operator T() const noexcept {
    return static_cast<T>(low_);
  }
  constexpr explicit operator bool() const noexcept { return (high_ | low_) != 0; }

  friend constexpr WideUnsigned operator+(WideUnsigned a, WideUnsigned b) noexcept {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + std::uint64_t{low < a.low_}, low};
  }
  friend constexpr WideUnsigned operator-(WideUnsigned a, WideUnsigned b) noexcept {
    return {a.high_ - b.high_ - std::uint64_t{a.low_ < b.low_}, a.low_ - b.low_};
  }
  // The low 128 bits of the product, from 32-bit partial products.
  friend constexpr WideUnsigned operator*(WideUnsigned a, WideUnsigned b) noexcept {
    const WideUnsigned low = full_product(a.low_, b.low_);
    return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
  }
  friend constexpr WideUnsigned operator/(WideUnsigned a, WideUnsigned b) noexcept {
    WideUnsigned remainder;
    return divide(a, b, remainder);
  }
  friend constexpr WideUnsigned operator%(WideUnsigned a, WideUnsigned b) noexcept {
    WideUnsigned remainder;
    (void)divide(a, b, remainder);
    return remainder;
  }

  friend constexpr WideUnsigned operator&(WideUnsigned a, WideUnsigned b) noexcept {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr WideUnsigned operator|(WideUnsigned a, WideUnsigned b) noexcept {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  // Shifts by 0 to 127, as for a built-in integer.
  friend constexpr WideUnsigned operator<<(WideUnsigned a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 64) return {a.low_ << (n - 64), 0};
    return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
  }
  friend constexpr WideUnsigned operator>>(WideUnsigned a, int n) noexcept {
    if (n == 0) return a;
    if (n >= 64) return {0, a.high_ >> (n - 64)};
    return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
  }
  constexpr WideUnsigned& operator<<=(int n) noexcept { return *this = *this << n; }
  constexpr WideUnsigned& operator>>=(int n) noexcept { return *this = *this >> n; }
  constexpr WideUnsigned& operator++() noexcept { return *this = *this + 1; }

  friend constexpr bool operator==(WideUnsigned a, WideUnsigned b) noexcept = default;
  friend constexpr bool operator<(WideUnsigned a, WideUnsigned b) noexcept {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(WideUnsigned a, WideUnsigned b) noexcept { return b < a; }
  friend constexpr bool operator<=(WideUnsigned a, WideUnsigned b) noexcept { return !(b < a); }
  friend constexpr bool operator>=(WideUnsigned a, WideUnsigned b) noexcept { return !(a < b); }

  // The whole 128-bit product of two 64-bit numbers.
  static constexpr WideUnsigned full_product(std::uint64_t a, std::uint64_t b) noexcept {
    constexpr std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Each sum below stays under 2^64: three 32-bit parts.
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
  }

 private:
  // Shift and subtract, one quotient bit at a time: only the exact slow paths
  // of 32-bit targets come here. A zero divisor is the caller's fault, as for
  // a built-in integer.
  static constexpr WideUnsigned divide(WideUnsigned a, WideUnsigned b, WideUnsigned& remainder) noexcept {
    WideUnsigned quotient;
    remainder = 0;
    for (int bit = 127 - leading_zeros(a); bit >= 0; --bit) {
      remainder = (remainder << 1) | ((a >> bit) & 1);
      quotient <<= 1;
      if (remainder >= b) {
        remainder = remainder - b;
        quotient = quotient | 1;
      }
    }
    return quotient;
  }
  static constexpr int leading_zeros(WideUnsigned a) noexcept {
    return a.high_ != 0 ? std::countl_zero(a.high_) : 64 + std::countl_zero(a.low_);
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;  // NOLINT(modernize-use-using): __extension__ takes no alias
#else
using Wide = WideUnsigned;
#endif

// Number of significant bits, 0 for 0; for either form of Wide.
template <typename W, typename = std::enable_if_t<std::is_same_v<W, Wide> || std::is_same_v<W, WideUnsigned>>>
constexpr int bit_length(W value) noexcept {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                   : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(value)));
}

}  // namespace ferrowick
