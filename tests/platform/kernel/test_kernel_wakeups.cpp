// Tests that a signal or a close wakes only the waits on that object.
#include "kernel/Kernel.h"
#include "testing/base/KernelTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// Waits until the object of the handle has the given number of running waits; false on time-out.
bool WaitForWaiters(HANDLE handle, std::size_t count) {
    const std::uint64_t deadline = GetTickCount64() + 10000;
    while (KernelTesting::WaitsOnObject(handle) != count) {
        if (GetTickCount64() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

struct TWaitOutcome {
    DWORD Result = 0;
    DWORD Error = 0;
    std::uint64_t WakeUps = 0;
};

// Runs one wait on another thread and records its result and how often it woke.
std::thread StartWait(DWORD count, const HANDLE* handles, TWaitOutcome& outcome) {
    return std::thread([count, handles, &outcome] {
        const std::uint64_t before = KernelTesting::WaitWakeUpsOfThisThread();
        outcome.Result = WaitForMultipleObjects(count, handles, FALSE, 60000);
        outcome.Error = GetLastError();
        outcome.WakeUps = KernelTesting::WaitWakeUpsOfThisThread() - before;
    });
}

// Signals the object the given number of times; each signal is taken again at once.
void SignalAndTake(HANDLE object, bool isEvent, int times) {
    for (int i = 0; i < times; ++i) {
        if (isEvent) {
            ASSERT_TRUE(SetEvent(object));
        } else {
            ASSERT_TRUE(ReleaseSemaphore(object, 1, nullptr));
        }
        ASSERT_EQ(WaitForSingleObject(object, 0), WAIT_OBJECT_0);
        std::this_thread::yield(); // lets a wrongly woken wait run and count its wake-up
    }
}

// A handful of wake-ups leaves room for spurious ones; waking on every signal gives dozens here.
constexpr std::uint64_t FewWakeUps = 5;

struct TOtherObjectCase {
    const char* Name;
    bool OtherIsEvent;
};

class TargetedWake : public testing::TestWithParam<TOtherObjectCase> {};

TEST_P(TargetedWake, SignalsOfAnotherObjectDoNotWakeAWaitAndItsCloseDoes) {
    HANDLE watched = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    HANDLE other = GetParam().OtherIsEvent ? CreateEventA(nullptr, FALSE, FALSE, nullptr)
                                           : CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(other, nullptr);
    TWaitOutcome outcome;
    std::thread waiter = StartWait(1, &watched, outcome);
    ASSERT_TRUE(WaitForWaiters(watched, 1));
    SignalAndTake(other, GetParam().OtherIsEvent, 1000);
    EXPECT_EQ(KernelTesting::WaitsOnObject(other), 0u);
    EXPECT_TRUE(CloseHandle(watched));
    waiter.join();
    EXPECT_EQ(outcome.Result, WAIT_FAILED);
    EXPECT_EQ(outcome.Error, ERROR_INVALID_HANDLE);
    EXPECT_GE(outcome.WakeUps, 1u);
    EXPECT_LE(outcome.WakeUps, FewWakeUps);
    CloseHandle(other);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetedWake,
                         testing::Values(TOtherObjectCase{"Semaphore", false},
                                         TOtherObjectCase{"Event", true}),
                         [](const testing::TestParamInfo<TOtherObjectCase>& info) {
                             return info.param.Name;
                         });

TEST(TargetedWake, AWaitOnSeveralObjectsIsListedOnEachAndWokenByAnyOfThem) {
    HANDLE handles[2] = {CreateSemaphoreA(nullptr, 0, 1, nullptr),
                         CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    HANDLE unrelated = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    TWaitOutcome outcome;
    std::thread waiter = StartWait(2, handles, outcome);
    ASSERT_TRUE(WaitForWaiters(handles[0], 1));
    EXPECT_EQ(KernelTesting::WaitsOnObject(handles[1]), 1u);
    SignalAndTake(unrelated, false, 1000);
    EXPECT_TRUE(SetEvent(handles[1]));
    waiter.join();
    EXPECT_EQ(outcome.Result, WAIT_OBJECT_0 + 1);
    EXPECT_GE(outcome.WakeUps, 1u);
    EXPECT_LE(outcome.WakeUps, FewWakeUps);
    // A finished wait leaves no trace on its objects.
    EXPECT_EQ(KernelTesting::WaitsOnObject(handles[0]), 0u);
    EXPECT_EQ(KernelTesting::WaitsOnObject(handles[1]), 0u);
    for (HANDLE h : {handles[0], handles[1], unrelated})
        CloseHandle(h);
}

TEST(TargetedWake, ReleaseThroughAnotherHandleOfANamedObjectWakesTheWait) {
    HANDLE waited = CreateSemaphoreA(nullptr, 0, 1, "skarvel-test-targeted-wake");
    HANDLE released = CreateSemaphoreA(nullptr, 0, 1, "skarvel-test-targeted-wake");
    ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    TWaitOutcome outcome;
    std::thread waiter = StartWait(1, &waited, outcome);
    ASSERT_TRUE(WaitForWaiters(released, 1));
    EXPECT_TRUE(ReleaseSemaphore(released, 1, nullptr));
    waiter.join();
    EXPECT_EQ(outcome.Result, WAIT_OBJECT_0);
    EXPECT_EQ(KernelTesting::WaitsOnObject(waited), 0u);
    CloseHandle(waited);
    CloseHandle(released);
}

TEST(TargetedWake, TimedOutWaitsLeaveNoTraceAndInvalidHandlesHaveNoWaits) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 1), WAIT_TIMEOUT);
    EXPECT_EQ(KernelTesting::WaitsOnObject(semaphore), 0u);
    CloseHandle(semaphore);
    EXPECT_EQ(KernelTesting::WaitsOnObject(semaphore), 0u);
    EXPECT_EQ(KernelTesting::WaitsOnObject(nullptr), 0u);
}

} // namespace
