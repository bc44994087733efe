// Where the workers of --jobs go: one CPU each, every physical core's first
// hardware thread before any core's second.
#pragma once

#include <span>
#include <vector>

#include "platform/cpu_topology.h"

namespace ferrowick::cli {

// The allowed CPUs that are online, in the order workers take them: a round
// over the cores (each core led by its lowest allowed thread, the cores in the
// order of that thread), taking one thread of each, then the next round for
// the SMT siblings. An allowed CPU the topology does not describe counts as a
// core of its own; with no topology at all the allowed CPUs come in ascending
// order. `allowed` need not be sorted.
std::vector<int> worker_cpu_order(const platform::CpuTopology& topology, std::span<const int> allowed);

// How many distinct physical cores the allowed, online CPUs span.
int allowed_core_count(const platform::CpuTopology& topology, std::span<const int> allowed);

}  // namespace ferrowick::cli
