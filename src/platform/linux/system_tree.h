// The machine's facts as the kernel shows them under /proc and /sys, read
// below a root directory so that tests can hand in a tree of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace ferrowick::platform {

// A file whole, or nothing when it cannot be opened or read; with `enough`,
// the text read so far once `enough` accepts it.
std::optional<std::string> read_file_text(const std::string& path,
                                          bool (*enough)(std::string_view) = nullptr);

// The number of CPUs in the kernel's list form ("0-3,6,8-9"); nothing for
// text that is not such a list.
std::optional<int> cpu_list_count(std::string_view list);
// The first CPU of such a list.
std::optional<int> cpu_list_first(std::string_view list);

// Everything SystemFacts holds that the tree under `root` ("/" for the
// system's own) tells: all but the C library, which is no file.
// `preload_variable` is the process's LD_PRELOAD ("" when unset).
SystemFacts read_system_tree(const std::string& root, std::string_view preload_variable = {});
// The load average over the last minute alone, as read_system_tree reads it.
std::optional<double> read_load_average(const std::string& root);

}  // namespace ferrowick::platform
