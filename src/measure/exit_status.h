// Every exit status the program ends with, and what it means.
#pragma once

namespace ferrowick::cli {

inline constexpr int success_status = 0;
inline constexpr int write_error_status = 1;  // a report could not be written
inline constexpr int usage_status = 2;        // a bad argument, file or result
inline constexpr int slower_status = 3;       // compare --fail-if-slower: a result is slower than allowed
inline constexpr int failure_status = 255;    // a run-time error, a failed process, other work
// After a stop on request (129, 130, 143): platform::status_after.

}  // namespace ferrowick::cli
