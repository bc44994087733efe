// The only door to the operating system, in the roles its users take: the
// console device, the keyboard, the clocks and the process itself for the
// classic run; batch streams, children and the system's facts for the
// measuring mode. Everything above this layer is testable without a
// terminal: tests hand it a scripted fake of the role instead.
//
// All calls come from the program's one thread. Output errors are ignored
// everywhere but in write_stream: a closed or full standard output never
// fails the classic run.
#pragma once

#include "platform/batch_streams.h"
#include "platform/children.h"
#include "platform/clocks.h"
#include "platform/console_device.h"
#include "platform/keyboard.h"
#include "platform/process_control.h"
#include "platform/system_info.h"

namespace ferrowick::platform {

// Every role at once: what the program's entry and the instrument's modes
// are handed. Like the roles, it is held by reference, never owned through
// it.
class Platform : public ConsoleDevice,
                 public Keyboard,
                 public Clocks,
                 public ProcessControl,
                 public BatchStreams,
                 public Children,
                 public SystemInfo {
 protected:
  Platform() = default;
  Platform(const Platform&) = default;
  Platform& operator=(const Platform&) = default;
  ~Platform() = default;
};

}  // namespace ferrowick::platform
