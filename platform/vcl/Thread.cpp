// TThread on std::thread, with calls into the user-interface thread through the user library.
#include "vcl/Thread.h"

#include "user/UserQt.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Nice values per priority; raising above normal needs privileges and is skipped without them.
int NiceOf(TThreadPriority priority) {
    // Lower priorities get higher nice values; tpNormal is 0. A value outside the enumeration
    // falls through to 0 below.
    switch (priority) {
    case tpIdle:
        return 19;
    case tpLowest:
        return 10;
    case tpLower:
        return 5;
    case tpNormal:
        return 0;
    case tpHigher:
        return -5;
    case tpHighest:
        return -10;
    case tpTimeCritical:
        return -20;
    }
    return 0;
}
} // namespace

// alive_ is shared with a queued start, so the constructor only schedules the start and Execute
// never runs on a half-built object.
TThread::TThread(bool createSuspended) : alive_(std::make_shared<std::atomic<bool>>(true)) {
    if (!createSuspended) ScheduleStart();
}

TThread::~TThread() {
    *alive_ = false;
    // self is true when the destructor runs on the worker thread itself. Joining there would fail,
    // so that case detaches instead.
    const bool self = std::this_thread::get_id() == thread_.get_id();
    if (started_ && !finished_ && !self) {
        Terminate();
        WaitFor();
    }
    // joinMutex_ is taken before mutex_, the same order WaitFor uses, so a destructor and a
    // WaitFor that race cannot deadlock.
    std::lock_guard join(joinMutex_);
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        if (self)
            thread_.detach();
        else
            thread_.join();
    }
}

void TThread::ScheduleStart() {
    startPending_ = true;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object startPending_ stays set, and WaitFor starts the thread.
    if (!app) return; // started by the first Start, Resume or WaitFor
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    // The lambda holds its own copy of alive, so it can still check the flag after the destructor
    // has cleared it, and then skip Start.
    QMetaObject::invokeMethod(
        app,
        [alive, this] {
            if (*alive) Start();
        },
        Qt::QueuedConnection);
}

void TThread::Start() {
    std::lock_guard lock(mutex_);
    startPending_ = false;
    // The check runs under mutex_, so concurrent Start calls create only one thread.
    if (started_) return;
    started_ = true;
    thread_ = std::thread(&TThread::ThreadProc, this);
}

void TThread::SetSuspended(bool suspended) {
    // A running thread cannot be suspended; only the start is offered.
    if (!suspended) Start();
}

void TThread::ThreadProc() {
    // The kernel thread id lets setpriority act on this thread alone. Applying the priority before
    // Execute gives effect to a SetPriority made before the start.
    threadId_ = static_cast<DWORD>(::syscall(SYS_gettid));
    ApplyPriority();
    // The exception is recorded instead of escaping the thread function, which would end the
    // process.
    try {
        Execute();
    } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        fatalException_ = e.what();
    } catch (...) {
        std::lock_guard lock(mutex_);
        fatalException_ = "unknown exception";
    }
    try {
        if (OnTerminate) CallOnUserInterfaceThread([this] { DoTerminate(); }, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in OnTerminate: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Exception in OnTerminate\n");
    }
    // The flag is read once, so the detach and the delete agree.
    const bool selfFree = freeOnTerminate_;
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        // After detaching, thread_ is no longer joinable, so the delete below has nothing to join.
        if (selfFree) thread_.detach();
        finishedCv_.notify_all();
    }
    WakeUserInterfaceThread();
    // Nothing may touch members after this delete.
    if (selfFree) delete this;
}

void TThread::DoTerminate() {
    if (OnTerminate) OnTerminate(this);
}

DWORD TThread::WaitFor() {
    WaitFor(INFINITE);
    return static_cast<DWORD>(returnValue_.load());
}

bool TThread::WaitFor(DWORD timeoutMs) {
    // A deferred start is run now, so waiting for a thread whose queued start has not run yet does
    // not hang.
    if (startPending_) Start();
    if (!started_) return true;
    {
        std::lock_guard lock(mutex_);
        // Waiting for oneself could never end, so the call returns the current state instead.
        if (thread_.get_id() == std::this_thread::get_id()) return finished_; // waiting for oneself
    }
    bool done = false;
    if (IsUserInterfaceThread()) {
        // The user-interface thread keeps serving calls while it waits, so the worker's
        // Synchronize calls and OnTerminate can still run.
        done = ServeCallsUntil([this] { return finished_.load(); }, timeoutMs);
    } else {
        std::unique_lock lock(mutex_);
        auto finished = [this] { return finished_.load(); };
        if (timeoutMs == INFINITE) {
            finishedCv_.wait(lock, finished);
            done = true;
        } else {
            done = finishedCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
        }
    }
    if (!done) return false;
    if (!freeOnTerminate_) {
        std::lock_guard join(joinMutex_);
        std::thread worker;
        {
            std::lock_guard lock(mutex_);
            // The thread is moved out under mutex_ and joined without holding it, because
            // ThreadProc needs mutex_ to finish.
            worker = std::move(thread_);
        }
        if (worker.joinable()) worker.join();
    }
    return true;
}

void TThread::SetPriority(TThreadPriority priority) {
    // exchange returns the old priority; when it is unchanged, the system call is skipped.
    if (priority_.exchange(priority) == priority) return;
    ApplyPriority();
}

void TThread::ApplyPriority() {
    const DWORD tid = threadId_.load();
    // A tid of 0 means the thread has not run yet, and ThreadProc applies the priority when it
    // starts.
    if (tid == 0 || finished_) return;
    // EPERM / EACCES (raising without privileges) leave the priority as it is.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOf(priority_.load()));
}

AnsiString TThread::FatalException() const {
    std::lock_guard lock(mutex_);
    return fatalException_;
}

void TThread::Synchronize(const std::function<void()>& fn) {
    if (!fn) return;
    CallOnUserInterfaceThread(fn, true);
}

void TThread::Queue(const std::function<void()>& fn) {
    if (!fn) return;
    CallOnUserInterfaceThread(fn, false);
}
