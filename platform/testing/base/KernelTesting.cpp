// Test hooks of the kernel: wake-ups counted per thread, and the kernel's own count of waits.
#include "testing/base/KernelTesting.h"

#include "testing/Probes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
thread_local std::uint64_t WakeUps = 0;
// Set by the kernel library as it loads, before any static object of the program is made.
constinit std::atomic<TestProbes::TWaitsOnObject> WaitsOn{nullptr};
} // namespace

void TestProbes::WaitWokeUp() {
    ++WakeUps;
}

void TestProbes::KernelLoaded(TWaitsOnObject waitsOnObject) {
    WaitsOn.store(waitsOnObject);
}

std::uint64_t KernelTesting::WaitWakeUpsOfThisThread() {
    return WakeUps;
}

std::size_t KernelTesting::WaitsOnObject(HANDLE handle) {
    const TestProbes::TWaitsOnObject query = WaitsOn.load();
    if (!query) {
        std::fputs("KernelTesting: the kernel library loaded has not handed over its count of waits\n",
                   stderr);
        std::abort();
    }
    return query(handle);
}
