// Tests of kernel handles: semaphores, events, waits, closing and the thread's last error.
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

// Drains a semaphore without blocking and returns how many units it held.
LONG DrainCount(HANDLE semaphore) {
    // Each zero-timeout wait takes one unit until a wait times out, so the count equals the units
    // held and the semaphore is left empty.
    LONG count = 0;
    while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0)
        ++count;
    return count;
}

// Unlike the mapping tests, these names carry no process id, so they are unique only within this
// process.
std::string UniqueName(const std::string& base) {
    static int serial = 0;
    return "skarvel-test-" + base + "-" + std::to_string(++serial);
}

struct TCreateCase {
    const char* Name;
    LONG Initial;
    LONG Maximum;
    bool Valid;
};

class SemaphoreCreate : public testing::TestWithParam<TCreateCase> {};

TEST_P(SemaphoreCreate, AcceptsOnlyCountsWithinTheMaximum) {
    const TCreateCase& c = GetParam();
    // The preset error must be overwritten either way: with ERROR_SUCCESS on a good create, or
    // with ERROR_INVALID_PARAMETER on a bad one.
    SetLastError(12345);
    HANDLE semaphore = CreateSemaphoreA(nullptr, c.Initial, c.Maximum, nullptr);
    if (!c.Valid) {
        EXPECT_EQ(semaphore, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        return;
    }
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(DrainCount(semaphore), c.Initial);
    EXPECT_TRUE(CloseHandle(semaphore));
}

// A create is valid only when 0 <= initial <= maximum and maximum > 0. For example, 2 of 1, -1 of
// 1, 0 of 0 and 0 of -3 are all refused.
INSTANTIATE_TEST_SUITE_P(
    Counts, SemaphoreCreate,
    testing::Values(TCreateCase{"EmptyOfOne", 0, 1, true}, TCreateCase{"FullOfOne", 1, 1, true},
                    TCreateCase{"FiveOfTen", 5, 10, true}, TCreateCase{"InitialAboveMaximum", 2, 1, false},
                    TCreateCase{"NegativeInitial", -1, 1, false}, TCreateCase{"ZeroMaximum", 0, 0, false},
                    TCreateCase{"NegativeMaximum", 0, -3, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TReleaseCase {
    const char* Name;
    LONG Initial;
    LONG Maximum;
    LONG Release;
    bool Ok;
    DWORD Error; // when not Ok
};

class SemaphoreRelease : public testing::TestWithParam<TReleaseCase> {};

TEST_P(SemaphoreRelease, AddsUpToTheMaximumAndNoFurther) {
    const TReleaseCase& c = GetParam();
    HANDLE semaphore = CreateSemaphoreA(nullptr, c.Initial, c.Maximum, nullptr);
    ASSERT_NE(semaphore, nullptr);
    // The -77 sentinel shows that the previous count is written only when the release succeeds.
    LONG previous = -77;
    const BOOL ok = ReleaseSemaphore(semaphore, c.Release, &previous);
    EXPECT_EQ(ok != FALSE, c.Ok);
    if (c.Ok) {
        EXPECT_EQ(previous, c.Initial);
        // The sum is taken in long long so that a huge release cannot overflow LONG here. Draining
        // is skipped when it would take 1000 or more zero-timeout waits.
        if (c.Initial + static_cast<long long>(c.Release) < 1000) {
            EXPECT_EQ(DrainCount(semaphore), c.Initial + c.Release);
        }
    } else {
        EXPECT_EQ(GetLastError(), c.Error);
        EXPECT_EQ(previous, -77);
        EXPECT_EQ(DrainCount(semaphore), c.Initial); // unchanged
    }
    CloseHandle(semaphore);
}

// In the last case, 1 + INT32_MAX does not fit in LONG. The release must be refused with
// ERROR_TOO_MANY_POSTS rather than wrap to a negative count that slips under the maximum.
INSTANTIATE_TEST_SUITE_P(
    Counts, SemaphoreRelease,
    testing::Values(TReleaseCase{"OneIntoEmptyBinary", 0, 1, 1, true, 0},
                    TReleaseCase{"OneIntoFullBinary", 1, 1, 1, false, ERROR_TOO_MANY_POSTS},
                    TReleaseCase{"ThreeUpToMaximum", 2, 5, 3, true, 0},
                    TReleaseCase{"FourPastMaximum", 2, 5, 4, false, ERROR_TOO_MANY_POSTS},
                    TReleaseCase{"ZeroCount", 0, 5, 0, false, ERROR_INVALID_PARAMETER},
                    TReleaseCase{"NegativeCount", 3, 5, -1, false, ERROR_INVALID_PARAMETER},
                    TReleaseCase{"HugeCountDoesNotOverflow", 1, INT32_MAX, INT32_MAX, false,
                                 ERROR_TOO_MANY_POSTS}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Semaphore, ReleaseFromAnotherThreadEndsATimedWait) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(semaphore, nullptr);
    // The release may happen before or after the wait starts, and either way the wait must return
    // WAIT_OBJECT_0.
    std::thread releaser([&] { EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr)); });
    EXPECT_EQ(WaitForSingleObject(semaphore, 10000), WAIT_OBJECT_0);
    releaser.join();
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT); // the wait took the unit
    CloseHandle(semaphore);
}

TEST(Semaphore, TimedWaitWithoutReleaseTimesOutNoEarlier) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(semaphore, nullptr);
    const std::uint64_t start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(semaphore, 30), WAIT_TIMEOUT);
    // GetTickCount64 counts milliseconds, so at least 30 must pass before a 30 ms wait may time
    // out.
    EXPECT_GE(GetTickCount64() - start, 30u);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

TEST(Semaphore, PingPongBetweenThreadsLosesNoWakeUp) {
    HANDLE ping = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    HANDLE pong = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    // Both semaphores have a maximum of 1, and each round is one release followed by one wait. A
    // lost wake-up stalls one side for 10 seconds and ends its loop, leaving completed or answered
    // below rounds. Because the partner returns on a timeout, join cannot hang.
    constexpr int rounds = 2000;
    std::atomic<int> answered{0};
    std::thread partner([&] {
        for (int i = 0; i < rounds; ++i) {
            if (WaitForSingleObject(ping, 10000) != WAIT_OBJECT_0) return;
            ReleaseSemaphore(pong, 1, nullptr);
            ++answered;
        }
    });
    int completed = 0;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(ReleaseSemaphore(ping, 1, nullptr));
        if (WaitForSingleObject(pong, 10000) != WAIT_OBJECT_0) break;
        ++completed;
    }
    partner.join();
    EXPECT_EQ(completed, rounds);
    EXPECT_EQ(answered.load(), rounds);
    CloseHandle(ping);
    CloseHandle(pong);
}

TEST(NamedObjects, SecondCreateOpensTheSameSemaphore) {
    const std::string name = UniqueName("sem");
    HANDLE first = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The counts of this second create (5 of 9) are ignored because the name already exists.
    HANDLE second = CreateSemaphoreA(nullptr, 5, 9, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);

    // The counts of the first create stand: maximum 1, initial 0.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    // The release through second fills the shared object to its maximum of 1, so the release
    // through first is refused. The wait through first then takes that unit.
    EXPECT_TRUE(ReleaseSemaphore(second, 1, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(first, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);

    // The name lives while one handle is open.
    EXPECT_TRUE(CloseHandle(first));
    // Third asks for a maximum of 4 but only opens the existing object, which second still holds.
    HANDLE third = CreateSemaphoreA(nullptr, 0, 4, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_TRUE(CloseHandle(second));

    // Every handle has been closed, so this create is new and its initial count of 2 applies.
    HANDLE fresh = CreateSemaphoreA(nullptr, 2, 4, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(DrainCount(fresh), 2);
    CloseHandle(fresh);
}

TEST(NamedObjects, ANameHeldByAnotherKindIsRefused) {
    const std::string name = UniqueName("kind");
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    ASSERT_NE(semaphore, nullptr);
    // Semaphores and events share one namespace: creating an event under a semaphore's name fails
    // with ERROR_INVALID_HANDLE.
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(semaphore);
}

TEST(NamedObjects, NamedEventsAreSharedToo) {
    const std::string name = UniqueName("event");
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    HANDLE second = CreateEventA(nullptr, FALSE, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The initial TRUE of the second create is ignored, so the shared event is still unsignalled.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(first));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // manual reset from the first create
    CloseHandle(first);
    CloseHandle(second);
}

TEST(CloseHandle, WakesAWaitOnThatHandleWithWaitFailed) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    ASSERT_NE(semaphore, nullptr);
    DWORD result = 0;
    DWORD error = 0;
    std::thread waiter([&] {
        result = WaitForSingleObject(semaphore, INFINITE);
        error = GetLastError();
    });
    // The waiter may not yet be blocked when the handle closes. A wait on a handle that is already
    // closed fails the same way, with WAIT_FAILED and ERROR_INVALID_HANDLE, so both orders give
    // the expected result.
    EXPECT_TRUE(CloseHandle(semaphore));
    waiter.join();
    EXPECT_EQ(result, WAIT_FAILED);
    EXPECT_EQ(error, ERROR_INVALID_HANDLE);
}

TEST(CloseHandle, OtherHandlesOfANamedObjectKeepWorking) {
    const std::string name = UniqueName("close");
    HANDLE kept = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    HANDLE closed = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    DWORD result = 0;
    std::thread waiter([&] { result = WaitForSingleObject(closed, INFINITE); });
    EXPECT_TRUE(CloseHandle(closed));
    waiter.join();
    EXPECT_EQ(result, WAIT_FAILED);
    // Closing one handle fails only the waits made through it; the object lives on through kept.
    EXPECT_TRUE(ReleaseSemaphore(kept, 1, nullptr));
    EXPECT_EQ(WaitForSingleObject(kept, 0), WAIT_OBJECT_0);
    CloseHandle(kept);
}

TEST(CloseHandle, AClosedHandleIsInvalidEverywhere) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    EXPECT_TRUE(CloseHandle(semaphore));
    EXPECT_FALSE(CloseHandle(semaphore));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Neither nullptr nor INVALID_HANDLE_VALUE is ever a valid handle to close.
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(CloseHandle, ANewObjectNeverReusesAClosedHandle) {
    HANDLE old = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    CloseHandle(old);
    HANDLE fresh = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    // Handle values are not recycled, so the stale handle stays invalid instead of reaching the
    // new semaphore.
    EXPECT_NE(old, fresh);
    EXPECT_EQ(WaitForSingleObject(old, 0), WAIT_FAILED);
    CloseHandle(fresh);
}

TEST(WaitForMultipleObjects, ReturnsTheFirstSignalledAndTakesOnlyIt) {
    HANDLE handles[3] = {CreateSemaphoreA(nullptr, 0, 1, nullptr), CreateSemaphoreA(nullptr, 1, 1, nullptr),
                         CreateSemaphoreA(nullptr, 1, 1, nullptr)};
    // Wait-any checks handles in order. Index 0 is empty, so index 1 is returned and only its unit
    // is taken. The next call finds index 2, and the third finds nothing.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE h : handles)
        CloseHandle(h);
}

TEST(WaitForMultipleObjects, WakesForTheObjectReleasedByAnotherThread) {
    HANDLE handles[3] = {CreateSemaphoreA(nullptr, 0, 1, nullptr),
                         CreateEventA(nullptr, FALSE, FALSE, nullptr),
                         CreateSemaphoreA(nullptr, 0, 1, nullptr)};
    std::thread releaser([&] { ReleaseSemaphore(handles[2], 1, nullptr); });
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 10000), WAIT_OBJECT_0 + 2);
    releaser.join();
    // The event is auto-reset and unsignalled until the setter runs, so only index 1 can end this
    // wait.
    std::thread setter([&] { SetEvent(handles[1]); });
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 10000), WAIT_OBJECT_0 + 1);
    setter.join();
    for (HANDLE h : handles)
        CloseHandle(h);
}

TEST(WaitForMultipleObjects, RefusesWaitAllBadCountsAndBadHandles) {
    HANDLE handles[2] = {CreateSemaphoreA(nullptr, 1, 1, nullptr), CreateSemaphoreA(nullptr, 1, 1, nullptr)};
    // Waiting for all handles is refused even though both semaphores are signalled. Counts of 0
    // and 65 are refused before any handle is read, and one handle value that was never issued
    // fails the whole wait.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(0, handles, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(65, handles, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE withBad[2] = {handles[0], reinterpret_cast<HANDLE>(std::uintptr_t{0x7777})};
    EXPECT_EQ(WaitForMultipleObjects(2, withBad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Nothing was taken by the refused waits.
    EXPECT_EQ(DrainCount(handles[0]), 1);
    EXPECT_EQ(DrainCount(handles[1]), 1);
    for (HANDLE h : handles)
        CloseHandle(h);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Event, AutoResetWakesOneWait) {
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    std::thread setter([&] { SetEvent(event); });
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Event, ManualResetReleasesEveryWaitingThread) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::thread waiters[4];
    // Some waiters may start after SetEvent. A manual-reset event stays signalled, so late waiters
    // also pass and all four count as woken.
    for (auto& t : waiters)
        t = std::thread([&] {
            if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0) ++woken;
        });
    SetEvent(event);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(event);
}

TEST(Event, CallsOnASemaphoreHandleAreRefused) {
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    // Each call checks the kind of object behind its handle, so an event call on a semaphore fails
    // with ERROR_INVALID_HANDLE, and the reverse fails the same way.
    EXPECT_FALSE(SetEvent(semaphore));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(semaphore);
    CloseHandle(event);
}

TEST(LastError, BelongsToTheCallingThread) {
    SetLastError(1234);
    DWORD seenByThread = 0;
    // A new thread starts with ERROR_SUCCESS, and the error it sets does not reach the main
    // thread, whose 1234 survives.
    std::thread other([&] {
        seenByThread = GetLastError();
        SetLastError(ERROR_TOO_MANY_POSTS);
    });
    other.join();
    EXPECT_EQ(seenByThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), 1234u);
}

} // namespace
