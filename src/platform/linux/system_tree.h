// The machine's facts as the kernel shows them under /proc and /sys, read
// below a root directory so that tests can hand in a tree of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace ferrowick::platform {

// The number of CPUs in the kernel's list form ("0-3,6,8-9"); nothing for
// text that is not such a list.
std::optional<int> cpu_list_count(std::string_view list);
// The first CPU of such a list.
std::optional<int> cpu_list_first(std::string_view list);

// Everything SystemFacts holds that the tree under `root` ("/" for the
// system's own) tells: all but the C library, which is no file.
SystemFacts read_system_tree(const std::string& root);
// The load average over the last minute alone, as read_system_tree reads it.
std::optional<double> read_load_average(const std::string& root);

}  // namespace ferrowick::platform
