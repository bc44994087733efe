// The clocks: the local time the program reads as its timer, the monotonic
// clock a measurement reads around it, and the UTC time a report is dated by.
#pragma once

#include <cstdint>
#include <string>

namespace ferrowick::platform {

struct TimeOfDay {
  int hours = 0;       // 0-23
  int minutes = 0;     // 0-59
  int seconds = 0;     // 0-59
  int hundredths = 0;  // 0-99, whole hundredths of the current second
};

class Clocks {
 public:
  virtual TimeOfDay local_time() = 0;
  // Nanoseconds from an arbitrary origin on a clock that never steps back
  // (the measuring mode only).
  virtual std::int64_t monotonic_nanoseconds() = 0;
  // The time now in UTC, ISO 8601 to the second: "2026-12-25T10:00:00Z".
  virtual std::string utc_time() = 0;

 protected:
  Clocks() = default;
  Clocks(const Clocks&) = default;
  Clocks& operator=(const Clocks&) = default;
  ~Clocks() = default;
};

}  // namespace ferrowick::platform
