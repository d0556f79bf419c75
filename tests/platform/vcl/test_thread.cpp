// Tests of TThread: start, wait, time-outs, Synchronize and Queue, OnTerminate, priority, clean-up.
#include "common/PumpUntil.h"
#include "vcl/Thread.h"

#include "user/User.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace {

// A thread whose Execute is a function given by the test.
class TTestThread : public TThread {
public:
    using TBody = std::function<void(TTestThread&)>;
    TTestThread(bool suspended, TBody body) : TThread(suspended), body_(std::move(body)) {}
    // Terminate comes before WaitFor so that a body like RunUntilTerminated sees the flag and
    // returns; without it WaitFor would block for ever on a looping body.
    ~TTestThread() override {
        Terminate();
        WaitFor();
    }
    // Atomic because Execute sets it on the worker while the test reads it on the calling thread.
    std::atomic<bool> Ran{false};

protected:
    void Execute() override {
        // Set before the body runs, so a body that throws still leaves Ran true.
        Ran = true;
        body_(*this);
    }

private:
    TBody body_;
};

// Runs until told to stop, the way a capture loop does.
void RunUntilTerminated(TTestThread& t) {
    // Polls the flag every millisecond and returns only after another thread has called Terminate.
    while (!t.Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Thread, CreatedSuspendedWaitsForStart) {
    // The value given to SetReturnValue is what WaitFor hands back once the thread finishes.
    // ThreadID is 0 before Start and nonzero after it.
    TTestThread t(true, [](TTestThread& self) { self.SetReturnValue(42); });
    EXPECT_TRUE(t.Suspended());
    EXPECT_FALSE(t.Ran);
    EXPECT_EQ(t.ThreadID(), 0u);
    t.Start();
    EXPECT_FALSE(t.Suspended());
    EXPECT_EQ(t.WaitFor(), 42u);
    EXPECT_TRUE(t.Ran);
    EXPECT_TRUE(t.Finished());
    EXPECT_NE(t.ThreadID(), 0u);
}

TEST(Thread, WaitForANeverStartedThreadReturnsAtOnce) {
    TTestThread t(true, [](TTestThread&) {});
    // WaitFor(0) on a thread that was never started reports true at once instead of timing out,
    // and Execute never runs.
    EXPECT_TRUE(t.WaitFor(0));
    EXPECT_FALSE(t.Ran);
}

TEST(Thread, CreatedRunningStartsOnceEventsRun) {
    TTestThread t(false, [](TTestThread&) {});
    // A thread created running still needs events pumped before Execute runs, so the test pumps
    // rather than checking Ran straight away.
    ASSERT_TRUE(PumpUntil([&] { return t.Ran.load(); }));
    EXPECT_TRUE(t.WaitFor(10000));
}

TEST(Thread, SynchronizeDuringWaitForRunsOnTheUserInterfaceThread) {
    std::atomic<int> calls{0};
    bool onUiThread = false;
    TTestThread t(true, [&](TTestThread& self) {
        for (int i = 0; i < 5; ++i) {
            self.Synchronize([&] {
                onUiThread = IsUserInterfaceThread();
                ++calls;
            });
        }
    });
    t.Start();
    // WaitFor on the user-interface thread has to serve all five Synchronize calls. Otherwise the
    // worker blocks in the first one and WaitFor times out.
    ASSERT_TRUE(t.WaitFor(10000)) << "WaitFor must serve Synchronize";
    EXPECT_EQ(calls.load(), 5);
    EXPECT_TRUE(onUiThread);
}

TEST(Thread, SendMessageDuringWaitForIsServed) {
    // The window procedure returns wParam plus one, so sending 9 should give 10.
    HWND window = AllocateHWnd([](UINT, WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); });
    std::atomic<LRESULT> result{0};
    // SendMessageA from the worker blocks until the user-interface thread handles it, and here
    // that happens only inside WaitFor.
    TTestThread t(true, [&](TTestThread&) { result = SendMessageA(window, WM_USER, 9, 0); });
    t.Start();
    ASSERT_TRUE(t.WaitFor(10000));
    EXPECT_EQ(result.load(), 10);
    DeallocateHWnd(window);
}

TEST(Thread, WaitForWithTimeOutReportsARunningThread) {
    TTestThread t(true, RunUntilTerminated);
    t.Start();
    // A 20 ms wait on a thread that loops until it is terminated returns false and leaves the
    // thread unfinished.
    EXPECT_FALSE(t.WaitFor(20));
    EXPECT_FALSE(t.Finished());
    t.Terminate();
    EXPECT_TRUE(t.Terminated());
    EXPECT_TRUE(t.WaitFor(10000));
}

TEST(Thread, WaitForFromAnotherThread) {
    TTestThread t(true, RunUntilTerminated);
    t.Start();
    // The wait runs on a thread started by std::async, and the body never calls Synchronize, so
    // nothing needs serving.
    auto waiter = std::async(std::launch::async, [&] { return t.WaitFor(10000); });
    t.Terminate();
    // The 20 s bound is longer than WaitFor's own 10 s, so a hang shows up as a failed assertion
    // instead of a stuck test.
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
}

TEST(Thread, SynchronizeAfterTheLoopEndedDoesNotHang) {
    // Posting quit and then running the loop ends it, so later Synchronize calls find no loop to
    // serve them.
    PostQuitMessage(0);
    RunMessageLoop(); // returns at once; the loop has now ended
    std::atomic<bool> ran{false};
    std::promise<void> returned;
    TTestThread t(true, [&](TTestThread& self) {
        self.Synchronize([&] { ran = true; });
        returned.set_value();
    });
    t.Start();
    // Not WaitFor on this thread: that would serve the call.
    EXPECT_EQ(returned.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Synchronize returned without running the function, because the loop had ended.
    EXPECT_FALSE(ran);
    ProcessPendingMessages(); // serving again for the tests that follow
    EXPECT_TRUE(t.WaitFor(10000));
}

TEST(Thread, SynchronizePassesExceptionsBackToTheWorker) {
    std::string caught;
    TTestThread t(true, [&](TTestThread& self) {
        try {
            // The exception thrown on the user-interface thread is rethrown in the worker, where
            // this try block catches it with its message intact.
            self.Synchronize([] { throw Exception("disk full"); });
        } catch (const Exception& e) {
            caught = e.Message();
        }
    });
    t.Start();
    ASSERT_TRUE(t.WaitFor(10000));
    EXPECT_EQ(caught, "disk full");
}

TEST(Thread, QueueRunsLaterOnTheUserInterfaceThread) {
    std::atomic<bool> ran{false};
    std::atomic<bool> onUi{false};
    TTestThread t(true, [&](TTestThread& self) {
        // Queue does not block the worker, so the body finishes at once; the function runs only
        // when the test pumps events.
        self.Queue([&] {
            onUi = IsUserInterfaceThread();
            ran = true;
        });
    });
    t.Start();
    ASSERT_TRUE(PumpUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onUi);
}

TEST(Thread, OnTerminateRunsOnTheUserInterfaceThreadBeforeWaitForReturns) {
    std::atomic<bool> executeDone{false};
    bool sawExecuteDone = false, onUi = false;
    TObject* sender = nullptr;
    TTestThread t(true, [&](TTestThread&) { executeDone = true; });
    // OnTerminate must run after Execute has finished, on the user-interface thread, with the
    // thread as sender, and before WaitFor returns.
    t.OnTerminate = [&](TObject* s) {
        sawExecuteDone = executeDone;
        onUi = IsUserInterfaceThread();
        sender = s;
    };
    t.Start();
    ASSERT_TRUE(t.WaitFor(10000));
    EXPECT_TRUE(sawExecuteDone);
    EXPECT_TRUE(onUi);
    EXPECT_EQ(sender, &t);
}

TEST(Thread, ExceptionEscapingExecuteIsKept) {
    // An exception leaving Execute stays inside the thread: WaitFor still succeeds, and
    // FatalException gives its message.
    TTestThread t(true, [](TTestThread&) { throw Exception("camera lost"); });
    t.Start();
    ASSERT_TRUE(t.WaitFor(10000));
    EXPECT_EQ(t.FatalException(), "camera lost");
}

TEST(Thread, FreeOnTerminateDeletesItself) {
    // Static so the local class's destructor can reach it without a capture. It is reset because a
    // static keeps its value across repeated runs.
    static std::atomic<bool> destroyed;
    destroyed = false;
    class TSelfFreeing : public TThread {
    public:
        TSelfFreeing() : TThread(true) { SetFreeOnTerminate(true); }
        ~TSelfFreeing() override { destroyed = true; }

    protected:
        void Execute() override {}
    };
    (new TSelfFreeing)->Start();
    ASSERT_TRUE(PumpUntil([] { return destroyed.load(); }));
}

TEST(Thread, DestructorStopsARunningThread) {
    std::atomic<bool> left{false};
    {
        TTestThread t(true, [&](TTestThread& self) {
            RunUntilTerminated(self);
            left = true;
        });
        // Leaving the scope runs ~TTestThread, whose Terminate lets the loop end, so left is true
        // by the time the destructor returns.
        t.Start();
    }
    EXPECT_TRUE(left);
}

TEST(Thread, LowerPriorityIsAppliedToTheRunningThread) {
    std::promise<void> started;
    TTestThread t(true, [&](TTestThread& self) {
        started.set_value();
        RunUntilTerminated(self);
    });
    t.Start();
    // Waiting here ensures the worker is running, so ThreadID names a live thread for getpriority.
    started.get_future().wait();
    errno = 0;
    // getpriority given the thread's ID reads its nice value. A larger nice value means a lower
    // priority, so tpLower must make after greater than before.
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(t.ThreadID()));
    t.SetPriority(tpLower);
    EXPECT_EQ(t.GetPriority(), tpLower);
    const int after = getpriority(PRIO_PROCESS, static_cast<id_t>(t.ThreadID()));
    EXPECT_GT(after, before);
    t.Terminate();
    EXPECT_TRUE(t.WaitFor(10000));
}

} // namespace
