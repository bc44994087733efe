#include "runtime/report.h"

#include <string>

#include "runtime/messages.h"

namespace ferrowick {
namespace {

constexpr std::string_view line_end = "\r\n";

// Appends to a fixed area, dropping what does not fit.
class AreaWriter {
 public:
  explicit AreaWriter(std::span<char> area) : area_(area) {}

  void put(std::string_view text) {
    for (const char c : text) {
      if (used_ == area_.size()) return;
      area_[used_++] = c;
    }
  }

  void put_hex4(std::uint16_t value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    char text[4];
    for (int i = 3; i >= 0; --i) {
      text[i] = digits[value & 0xFu];
      value = static_cast<std::uint16_t>(value >> 4);
    }
    put(std::string_view(text, 4));
  }

  [[nodiscard]] std::string_view text() const { return {area_.data(), used_}; }

 private:
  std::span<char> area_;
  std::size_t used_ = 0;
};

std::string_view table_text(std::uint16_t id) { return message_text(id).value_or(std::string_view{}); }

}  // namespace

// The location is the call site the error was raised for: the statement the
// driver or a workload named before it ran (bench/call_sites.h), or for a
// processor fault the statement in progress. Those pairs are constants of the
// program, so a report reads the same on every run.
std::string_view compose_error_report(std::uint16_t code, CallSite site, std::span<char> area) {
  AreaWriter out(area);
  out.put(line_end);
  out.put(error_message(code));
  out.put(table_text(message_id::in));
  out.put(table_text(message_id::module));
  out.put(report_module_name);
  out.put(table_text(message_id::at_address));
  out.put_hex4(site.area);
  out.put(":");
  out.put_hex4(site.offset);
  out.put(line_end);
  return out.text();
}

std::string_view write_error_report(platform::ConsoleDevice& console, std::uint16_t code, CallSite site,
                                    std::span<char> area) {
  const std::string_view report = compose_error_report(code, site, area);
  console.write_output(report);
  return report;
}

void write_startup_failure(platform::ConsoleDevice& console, std::uint16_t code) {
  console.write_output(error_message(code));
}

void write_environment_error(platform::ConsoleDevice& console, std::uint16_t code) {
  std::string text(table_text(message_id::environment_prefix));
  text += error_message(code);
  console.write_output(text);
}

std::uint32_t exit_prompt_pause() {
  std::uint32_t steps = 0;
  for (int outer = 0; outer < 200; ++outer) {
    for (int inner = 0; inner < 1000; ++inner) {
      // The empty asm makes every step observable: the count-down is the
      // pause, so it must not be folded into one addition.
      asm volatile("" : "+r"(steps));
      ++steps;
    }
  }
  return steps;
}

bool exit_key_prompt(platform::ConsoleDevice& console, platform::Keyboard& keyboard, bool stdin_is_console,
                     bool stdout_is_console) {
  if (!stdin_is_console || !stdout_is_console) return false;
  std::string text(line_end);
  text += table_text(message_id::hit_any_key);
  console.write_output(text);
  exit_prompt_pause();
  keyboard.discard_keys();
  // No key means the keyboard has gone away: stop waiting.
  (void)keyboard.wait_key();
  keyboard.discard_keys();
  console.write_output(line_end);
  return true;
}

}  // namespace ferrowick
