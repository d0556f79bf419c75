// Test hooks of the allocations: refused matrices and failing frames.
#include "testing/base/AllocationTesting.h"

#include "testing/Probes.h"

#include <utility>

std::atomic<int> AllocationTesting::FrameAllocFaults{0};

namespace {
std::function<bool(std::size_t)>& MatrixHook() {
    static std::function<bool(std::size_t)> hook;
    return hook;
}
} // namespace

bool TestProbes::MatrixAllocationAllowed(std::size_t bytes) {
    // With no hook set, every allocation is allowed.
    return !MatrixHook() || MatrixHook()(bytes);
}

bool TestProbes::FrameAllocationRefused() {
    int faults = AllocationTesting::FrameAllocFaults.load();
    // The counter only goes down while it is above zero, so two threads cannot both take the last
    // fault; a failed exchange reloads faults and tries again.
    while (faults > 0) {
        if (AllocationTesting::FrameAllocFaults.compare_exchange_weak(faults, faults - 1)) return true;
    }
    return false;
}

void AllocationTesting::SetMatrixAllocationHook(std::function<bool(std::size_t)> hook) {
    MatrixHook() = std::move(hook);
}
