/*
 * Tallies the size of console output without reading its bytes.
 */
#include "platform/discarding_console.h"

namespace ferrowick::platform {

// queue_output forwards here, so queued bytes count at once.
void DiscardingConsole::write_output(std::string_view bytes) { discarded_ += bytes.size(); }

}  // namespace ferrowick::platform
