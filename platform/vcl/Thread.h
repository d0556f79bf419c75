// TThread: a worker thread object with start, terminate request, wait and calls into the
// user-interface thread.
#pragma once

#include "kernel/Kernel.h"
#include "vcl/Classes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A thread object. Derive from it and implement Execute, which runs on the new thread and should
// poll Terminated(). Created suspended, it starts on Start/Resume. Created running
// (createSuspended false), it starts once the constructing code has returned to the user-interface
// thread's event loop (or at the first Start, Resume or WaitFor), never inside the constructor, so
// the derived object is complete when Execute runs.
//
// Threads: Start, Resume, WaitFor, Terminate and the accessors may be called from any thread but the
// thread itself (Terminate excepted). Synchronize and Queue are for Execute's thread. OnTerminate
// runs on the user-interface thread after Execute returns (skipped when the message loop has ended).
// Ownership: the creator deletes the object, unless FreeOnTerminate is set, in which case the object
// deletes itself after OnTerminate; do not touch it after starting it then. A derived class whose
// Execute uses its own members must stop the thread (Terminate + WaitFor) in its own destructor;
// the base destructor does the same for whatever is left running.
class TThread : public TObject {
public:
    explicit TThread(bool createSuspended);
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Start the thread if it has not started; no effect otherwise.
    void Start();
    void Resume() { Start(); }
    // True until the thread has been started.
    bool Suspended() const { return !started_.load(); }
    void SetSuspended(bool suspended);

    // Asks Execute to end; it is up to Execute to check Terminated().
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_.load(); }
    // True once Execute has returned and OnTerminate has run.
    bool Finished() const { return finished_.load(); }

    // Waits until the thread has finished and returns ReturnValue. On the user-interface thread the
    // wait keeps serving Synchronize calls, sent messages and OnTerminate, so it cannot deadlock.
    // A thread never started returns at once.
    DWORD WaitFor();
    // Bounded wait: false when the thread is still running after timeoutMs.
    bool WaitFor(DWORD timeoutMs);

    TThreadPriority GetPriority() const { return priority_.load(); }
    // Applied to the running thread (or at its start) where the system allows it.
    void SetPriority(TThreadPriority priority);
    bool GetFreeOnTerminate() const { return freeOnTerminate_.load(); }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    int GetReturnValue() const { return returnValue_.load(); }
    void SetReturnValue(int value) { returnValue_ = value; }
    // Kernel thread id; 0 before the thread runs.
    DWORD ThreadID() const { return threadId_.load(); }
    // The message of an exception that escaped Execute (empty when none).
    AnsiString FatalException() const;

    TNotifyEvent OnTerminate;

    // Runs fn on the user-interface thread and waits for it; an exception from fn is re-thrown here.
    // On the user-interface thread itself fn runs at once. When the message loop has ended (and the
    // user-interface thread is not waiting for a thread), fn is not run and the call returns.
    void Synchronize(const std::function<void()>& fn);
    // Runs fn on the user-interface thread later, without waiting.
    void Queue(const std::function<void()>& fn);

protected:
    virtual void Execute() = 0;
    // Fires OnTerminate; runs on the user-interface thread.
    virtual void DoTerminate();

private:
    void ThreadProc();
    void ApplyPriority();
    void ScheduleStart();

    std::thread thread_;
    mutable std::mutex mutex_; // guards thread_ (start, detach) and fatalException_
    std::mutex joinMutex_;     // one joiner at a time
    std::condition_variable finishedCv_;
    std::atomic<bool> started_{false};
    std::atomic<bool> startPending_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> freeOnTerminate_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    std::atomic<int> returnValue_{0};
    std::atomic<DWORD> threadId_{0};
    AnsiString fatalException_;
    // Cleared by the destructor, so a deferred start never reaches a deleted object.
    std::shared_ptr<std::atomic<bool>> alive_;
};
