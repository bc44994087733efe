// The error report, the start-up messages and the exit prompt: the only
// texts the program writes outside the console. All of them go to standard
// output as plain bytes, past the console's colour, window and wrap rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "error/error.h"
#include "platform/console_device.h"
#include "platform/keyboard.h"

namespace ferrowick {

// The module name as reports write it: an 8-character field.
inline constexpr std::string_view report_module_name = "QUELMO  ";

// The program's text area, taken from the storage pool at start-up. Reports
// are composed in it, so writing one after an error needs no allocation.
inline constexpr std::size_t text_area_bytes = 512;

// Composes the full report of a run-time error into area:
//   CR LF, message, " in ", "module ", "QUELMO  ", " at address ", AAAA:OOOO, CR LF
// with the site's area and offset as four upper-case hex digits each. Returns
// the composed bytes, cut short only if area is smaller than any report.
std::string_view compose_error_report(std::uint16_t code, CallSite site, std::span<char> area);

// Writes that report with one write; output errors are ignored. Returns the
// bytes written, which stay in area.
std::string_view write_error_report(platform::ConsoleDevice& console, std::uint16_t code, CallSite site,
                                    std::span<char> area);

// A failure during start-up: the message alone, no line break, no location.
void write_startup_failure(platform::ConsoleDevice& console, std::uint16_t code);

// A start-up environment error: CR LF, "run-time error ", then its text.
void write_environment_error(platform::ConsoleDevice& console, std::uint16_t code);

// After an error report, when standard input and standard output are both
// the console: CR LF, the prompt, a fixed busy pause, waiting keys thrown
// away, one key awaited without echo, waiting keys thrown away, CR LF.
// Otherwise nothing. Returns whether the prompt was shown.
bool exit_key_prompt(platform::ConsoleDevice& console, platform::Keyboard& keyboard, bool stdin_is_console,
                     bool stdout_is_console);

// The prompt's pause: 200 x 1000 busy steps. Returns the steps it made.
std::uint32_t exit_prompt_pause();

}  // namespace ferrowick
