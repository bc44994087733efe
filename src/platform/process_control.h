// The process itself: the facts start-up asks once, its memory, Ctrl-C, the
// divide fault and the end.
#pragma once

#include <cstddef>
#include <span>

namespace ferrowick::platform {

struct OsVersion {
  int major = 0;
  int minor = 0;
};

enum class MemoryGrant {
  Granted,       // the region is usable
  Refused,       // the system refuses the memory ("DOS memory-arena error")
  InvalidBlock,  // the system reports an invalid block ("Far heap corrupt")
  NoStack,       // no room for the stack area ("Out of stack space")
};

struct MemoryRegion {
  MemoryGrant grant = MemoryGrant::Refused;
  std::span<std::byte> bytes;  // zero-filled, 16-byte aligned, valid until exit
};

class ProcessControl {
 public:
  // ---- start-up facts, asked once --------------------------------------
  virtual OsVersion os_version() = 0;
  virtual bool stdin_is_console() = 0;
  virtual bool stdout_is_console() = 0;
  // The largest region the system grants, at most max_bytes.
  virtual MemoryRegion obtain_memory(std::size_t max_bytes) = 0;

  // ---- break requests and the divide fault -----------------------------
  // From ignore_break_requests on, Ctrl-C neither stops nor interrupts the
  // program; restore_break_requests puts the setting found at start back.
  virtual void ignore_break_requests() = 0;
  virtual void restore_break_requests() = 0;
  // Saves the system's divide-fault handler and installs the program's own;
  // restore puts the saved one back.
  virtual void install_divide_fault_handler() = 0;
  virtual void restore_divide_fault_handler() = 0;
  // Runs body(context); exceptions pass through. A processor divide fault
  // (SIGFPE) inside it calls end_by_fault(context) in place, on top of the
  // frames it interrupted: they are neither resumed nor unwound, so
  // end_by_fault must end the process (exit_process) and never return.
  virtual void run_trapping_divide_faults(void (*body)(void*), void (*end_by_fault)(void*),
                                          void* context) = 0;

  // ---- the end ---------------------------------------------------------
  // Ends the process with the 8-bit status. The fake throws instead.
  [[noreturn]] virtual void exit_process(int status) = 0;

 protected:
  ProcessControl() = default;
  ProcessControl(const ProcessControl&) = default;
  ProcessControl& operator=(const ProcessControl&) = default;
  ~ProcessControl() = default;
};

}  // namespace ferrowick::platform
