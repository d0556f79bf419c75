// Test hooks of the kernel: how waits wake and where they are listed.
#pragma once

#include "kernel/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace KernelTesting {
// How often the calling thread's waits have woken to re-check their objects.
std::uint64_t WaitWakeUpsOfThisThread();
// How many waits are running on the object of a handle (0 for an invalid handle; any thread).
std::size_t WaitsOnObject(HANDLE handle);
} // namespace KernelTesting
