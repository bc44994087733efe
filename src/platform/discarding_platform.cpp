/*
 * Tallies output bytes without storing them, and ends the process without running atexit handlers
 * or static destructors.
 */
#include "platform/discarding_platform.h"

#include <cstdlib>

namespace ferrowick::platform {

void DiscardingPlatform::run_trapping_divide_faults(void (*body)(void*), void (*)(void*), void* context) {
  body(context);
}

void DiscardingPlatform::write_output(std::string_view bytes) { discarded_ += bytes.size(); }

void DiscardingPlatform::exit_process(int status) { std::_Exit(status); }

// 141 is 128 + 13, SIGPIPE's number on Linux, as shells report it.
void DiscardingPlatform::end_by_broken_pipe() { std::_Exit(141); }

}  // namespace ferrowick::platform
