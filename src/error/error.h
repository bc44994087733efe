// The one leaf header through which every module reports a failure.
//
// A run-time error is a 16-bit code plus the call site it is reported at.
// raise_error throws RuntimeError; only the program entry catches it.
#pragma once

#include <cstdint>

namespace ferrowick {

// A stable name for a failing call: a code area and the position just after
// the call within it, written in reports as "AAAA:OOOO".
struct CallSite {
  std::uint16_t area = 0;
  std::uint16_t offset = 0;
  friend constexpr bool operator==(CallSite, CallSite) = default;
};

namespace error_code {
inline constexpr std::uint16_t illegal_function_call = 5;
inline constexpr std::uint16_t overflow = 6;
inline constexpr std::uint16_t out_of_memory = 7;
inline constexpr std::uint16_t subscript_out_of_range = 9;
inline constexpr std::uint16_t duplicate_definition = 10;
inline constexpr std::uint16_t division_by_zero = 11;
inline constexpr std::uint16_t out_of_stack_space = 0x9007;
inline constexpr std::uint16_t memory_arena_error = 0x9803;
inline constexpr std::uint16_t far_heap_corrupt = 0x9804;
inline constexpr std::uint16_t system_too_old = 0x9A04;
}  // namespace error_code

class RuntimeError {
 public:
  constexpr RuntimeError(std::uint16_t code, CallSite site) noexcept : code_(code), site_(site) {}
  [[nodiscard]] constexpr std::uint16_t code() const noexcept { return code_; }
  [[nodiscard]] constexpr CallSite site() const noexcept { return site_; }

 private:
  std::uint16_t code_;
  CallSite site_;
};

// Thrown by poll_key when redirected standard input is exhausted: the program
// then ends exactly as at its normal end.
struct EndOfInput {};

// The call site of the statement in progress. Each statement of the driver and
// the workloads names itself here before it runs, so an error raised anywhere
// below it (an operator, a function, the console) reports that statement's
// call, and so does a processor fault.
inline CallSite current_call_site{};

inline void enter_call_site(CallSite site) noexcept { current_call_site = site; }

// Throws RuntimeError{code, current_call_site}. Never returns.
[[noreturn]] void raise_error(std::uint16_t code);

}  // namespace ferrowick
