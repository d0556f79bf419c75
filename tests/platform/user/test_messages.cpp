// Tests of window handles, posted and sent messages, the message loop and window timers.
#include "common/PumpUntil.h"
#include "user/UserQt.h"

#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One message as the window procedure received it.
struct TReceived {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// A window whose procedure records what it receives and on which thread.
class TRecordingWindow {
public:
    // The procedure records each message and returns 2 * wParam + 1, so a send's result can be
    // traced to this procedure: wParam 20 gives 41.
    TRecordingWindow()
        : handle_(AllocateHWnd([this](UINT m, WPARAM w, LPARAM l) {
              std::lock_guard lock(mutex_);
              received_.push_back({m, w, l});
              // Once false the flag stays false, so a single call off the user interface thread
              // fails AllOnUiThread.
              onUiThread_ = onUiThread_ && IsUserInterfaceThread();
              return static_cast<LRESULT>(w * 2 + 1);
          })) {}
    ~TRecordingWindow() { DeallocateHWnd(handle_); }
    HWND Handle() const { return handle_; }
    // Returns a copy taken under the lock, so callers can read it while messages keep arriving
    // from other threads.
    std::vector<TReceived> Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    bool AllOnUiThread() const {
        std::lock_guard lock(mutex_);
        return onUiThread_;
    }

private:
    HWND handle_;
    mutable std::mutex mutex_;
    std::vector<TReceived> received_;
    bool onUiThread_ = true;
};

TEST(WindowHandles, MapBetweenWidgetAndHandle) {
    TRecordingWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_TRUE(IsWindow(window.Handle()));
    QWidget* widget = WidgetFromHandle(window.Handle());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(HandleFromWidget(widget), window.Handle());
    EXPECT_EQ(HandleOfWidgetOrParent(widget), window.Handle());
    EXPECT_EQ(HandleFromWidget(nullptr), nullptr);
}

// A handle freed by destruction is not handed to the next window, and it no longer maps to a
// widget.
TEST(WindowHandles, AreNotReusedAfterDestruction) {
    HWND first;
    {
        TRecordingWindow window;
        first = window.Handle();
    }
    EXPECT_FALSE(IsWindow(first));
    TRecordingWindow second;
    EXPECT_NE(second.Handle(), first);
    EXPECT_EQ(WidgetFromHandle(first), nullptr);
}

TEST(WindowHandles, DestroyedHandleTakesNoMessages) {
    TRecordingWindow window;
    HWND handle = window.Handle();
    // DestroyWindowHandle invalidates the handle; afterwards a post fails, a send returns 0, and
    // neither reaches the procedure.
    DestroyWindowHandle(handle);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(PostMessageA(handle, WM_USER, 0, 0), FALSE);
    EXPECT_EQ(SendMessageA(handle, WM_USER, 1, 0), 0);
    EXPECT_EQ(window.Count(), 0u);
}

TEST(PostMessage, DeliversInOrderOnTheUserInterfaceThread) {
    TRecordingWindow window;
    for (WPARAM i = 0; i < 50; ++i)
        ASSERT_TRUE(PostMessage(window.Handle(), WM_USER + 1, i, -static_cast<LPARAM>(i)));
    // Posting does not call the procedure; delivery waits until messages are pumped.
    EXPECT_EQ(window.Count(), 0u) << "posted messages wait for the loop";
    ASSERT_TRUE(PumpUntil([&] { return window.Count() == 50; }));
    auto got = window.Received();
    for (WPARAM i = 0; i < 50; ++i) {
        EXPECT_EQ(got[i].Msg, WM_USER + 1);
        EXPECT_EQ(got[i].WParam, i);
        EXPECT_EQ(got[i].LParam, -static_cast<LPARAM>(i));
    }
    EXPECT_TRUE(window.AllOnUiThread());
}

TEST(PostMessage, FromSeveralThreadsKeepsEachThreadsOrder) {
    TRecordingWindow window;
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // WParam carries the thread index and LParam a per-thread counter.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                PostMessageA(window.Handle(), WM_USER, static_cast<WPARAM>(t), i);
        });
    }
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(PumpUntil([&] { return window.Count() == kThreads * kEach; }));
    // Each thread's entry starts at -1, so the first message from each thread must carry 0 and
    // every later one the next number; messages from different threads may interleave.
    std::vector<LPARAM> last(kThreads, -1);
    for (const auto& r : window.Received()) {
        EXPECT_EQ(r.LParam, last[r.WParam] + 1) << "thread " << r.WParam;
        last[r.WParam] = r.LParam;
    }
    EXPECT_TRUE(window.AllOnUiThread());
}

TEST(PostMessage, ToUnknownHandleFails) {
    EXPECT_EQ(PostMessageA(nullptr, WM_USER, 0, 0), FALSE);
    // Neither a null handle nor a value not obtained from AllocateHWnd accepts a post.
    EXPECT_EQ(PostMessageA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7)), WM_USER, 0, 0), FALSE);
}

TEST(PostMessage, ToWindowDestroyedBeforeDeliveryIsDropped) {
    std::atomic<int> calls{0};
    HWND handle = AllocateHWnd([&](UINT, WPARAM, LPARAM) {
        ++calls;
        return LRESULT{0};
    });
    ASSERT_TRUE(PostMessageA(handle, WM_USER, 1, 2));
    // The window is freed while its message is still queued.
    DeallocateHWnd(handle);
    // A marker window shows that the queue has been served past the dropped message.
    TRecordingWindow marker;
    PostMessageA(marker.Handle(), WM_USER, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return marker.Count() == 1; }));
    EXPECT_EQ(calls.load(), 0);
}

TEST(SendMessage, OnTheUserInterfaceThreadCallsAtOnce) {
    TRecordingWindow window;
    // On the user interface thread a send runs the procedure at once, without pumping, and returns
    // its result: 2 * 20 + 1 = 41.
    EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 5, 20, 0), 41);
    EXPECT_EQ(window.Count(), 1u);
    EXPECT_EQ(SendMessage(nullptr, WM_USER, 0, 0), 0);
}

TEST(SendMessage, FromAWorkerRunsOnTheUserInterfaceThreadAndReturnsTheResult) {
    TRecordingWindow window;
    // The worker blocks in the send while the main thread pumps and polls the future without
    // waiting, so the call can be served; wParam 10 gives 21.
    auto result =
        std::async(std::launch::async, [&] { return SendMessageA(window.Handle(), WM_USER, 10, 0); });
    ASSERT_TRUE(
        PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 21);
    EXPECT_TRUE(window.AllOnUiThread());
}

TEST(SendMessage, FromAWorkerToADestroyedWindowReturnsZero) {
    HWND handle;
    {
        TRecordingWindow window;
        handle = window.Handle();
    }
    auto result = std::async(std::launch::async, [&] { return SendMessageA(handle, WM_USER, 10, 0); });
    // Nothing pumps here, so the send to the destroyed window must return without the user
    // interface thread.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
}

TEST(MessageLoop, RunsUntilQuitAndReleasesWaitingCallsAfterwards) {
    TRecordingWindow window;
    // One message is posted before the loop and one from another thread ahead of the quit; both
    // are delivered before RunMessageLoop returns.
    PostMessageA(window.Handle(), WM_USER, 1, 0);
    std::thread poster([&] {
        PostMessageA(window.Handle(), WM_USER, 2, 0);
        PostQuitMessage(7);
    });
    RunMessageLoop();
    poster.join();
    // The code given to PostQuitMessage is kept for GetQuitExitCode.
    EXPECT_EQ(GetQuitExitCode(), 7);
    EXPECT_EQ(window.Count(), 2u);

    // The loop has ended: a send from a worker returns without running instead of waiting forever.
    auto result =
        std::async(std::launch::async, [&] { return SendMessageA(window.Handle(), WM_USER, 3, 0); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(window.Count(), 2u);
    ProcessPendingMessages(); // serving again
}

TEST(MessageLoop, QuitPostedBeforeTheLoopEndsItAtOnce) {
    // A quit already pending makes RunMessageLoop return at once; ProcessPendingMessages then lets
    // later tests be served.
    PostQuitMessage(3);
    RunMessageLoop();
    EXPECT_EQ(GetQuitExitCode(), 3);
    ProcessPendingMessages();
}

TEST(CallOnUserInterfaceThread, ExceptionsReachTheWaitingCaller) {
    auto result = std::async(std::launch::async, [] {
        try {
            // The exception thrown on the user interface thread reaches the worker as the same
            // type with its message.
            CallOnUserInterfaceThread([] { throw std::runtime_error("boom"); }, true);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    });
    // The main thread pumps so the call can run there while the worker waits.
    ASSERT_TRUE(
        PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), "boom");
}

// A worker that finishes after done() was read false but before the wait began must not be missed:
// here done() itself plays that worker on its first evaluation. Without a time-out a missed wake-up
// would wait for ever, so a watchdog wakes the thread after a long grace and the test fails then.
TEST(ServeCallsUntil, AWakeBetweenTheTestAndTheWaitIsNotLost) {
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::atomic<bool> rescued{false};
    // Waits 60 seconds for the serve call to return; failing that, it marks the test rescued and
    // wakes the user interface thread every 100 milliseconds until it does.
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, std::chrono::seconds(60), [&] { return returned; })) return;
        rescued = true;
        lock.unlock();
        while (true) {
            WakeUserInterfaceThread();
            std::unique_lock again(m);
            if (cv.wait_for(again, std::chrono::milliseconds(100), [&] { return returned; })) return;
        }
    });
    int evaluations = 0;
    bool finished = false;
    // The first evaluation reads finished as false, then sets it and wakes the thread; the second
    // reads true, so there are exactly two evaluations and the result is true.
    const bool result = ServeCallsUntil(
        [&] {
            ++evaluations;
            const bool seen = finished;
            if (evaluations == 1) {
                finished = true; // the worker finishes just after its state was read
                WakeUserInterfaceThread();
            }
            return seen;
        },
        INFINITE);
    {
        // returned is set under the watchdog's mutex so its predicate wait cannot miss the change.
        std::lock_guard lock(m);
        returned = true;
    }
    cv.notify_all();
    watchdog.join();
    EXPECT_TRUE(result);
    EXPECT_FALSE(rescued) << "the wake-up was lost";
    EXPECT_EQ(evaluations, 2);
}

TEST(WindowTimers, PostWmTimerUntilKilled) {
    TRecordingWindow window;
    // SetTimer returns the given identifier 5, and the timer fires every 10 milliseconds.
    ASSERT_EQ(SetTimer(window.Handle(), 5, 10, nullptr), 5u);
    ASSERT_TRUE(PumpUntil([&] { return window.Count() >= 2; }));
    // Every recorded message is a WM_TIMER with the identifier 5 in wParam.
    for (const auto& r : window.Received()) {
        EXPECT_EQ(r.Msg, WM_TIMER);
        EXPECT_EQ(r.WParam, 5u);
    }
    EXPECT_TRUE(KillTimer(window.Handle(), 5));
    // A timer already killed cannot be killed again, and a timer without a window is not created.
    EXPECT_FALSE(KillTimer(window.Handle(), 5));
    EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
}

} // namespace
