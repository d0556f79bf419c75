// Test hooks of the allocations that may run out of memory: chart matrices and captured frames.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace AllocationTesting {
// Asked before each matrix allocation of the chart library with its size in bytes; false makes the
// allocation fail as if memory had run out. Empty (the default) allocates normally.
void SetMatrixAllocationHook(std::function<bool(std::size_t bytes)> hook);
// The next count frame allocations of the capture engine (AllocFrame) fail as if memory had run
// out; each failure takes one off (any thread).
extern std::atomic<int> FrameAllocFaults;
} // namespace AllocationTesting
