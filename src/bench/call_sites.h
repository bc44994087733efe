// The call sites that run-time error reports name: one per statement of the
// driver and the workloads. The area is the statement's code area, the offset
// its step number; both are fixed, so a report reads the same on every run.
#pragma once

#include "error/error.h"

namespace ferrowick::call_site {

inline constexpr std::uint16_t driver_area = 0x1000;
inline constexpr std::uint16_t arithmetic_area = 0x1200;
inline constexpr std::uint16_t scratch_area = 0x1300;

constexpr CallSite driver(std::uint16_t step) { return {driver_area, step}; }
constexpr CallSite arithmetic(std::uint16_t statement) { return {arithmetic_area, statement}; }
constexpr CallSite scratch(std::uint16_t step) { return {scratch_area, step}; }

}  // namespace ferrowick::call_site
