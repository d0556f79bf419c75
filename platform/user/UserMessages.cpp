// Window handles, posted and sent messages, calls into the user-interface thread, the message loop,
// window timers and start-up of the application object.
#include "user/UserPrivate.h"

#include "gdi/GdiQt.h"
#include "kernel/Kernel.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QRegion>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// One record per live handle, held through shared_ptr so a caller that fetched it with FindEntry
// can keep using it after the handle is removed from the tables. Widget becomes null once the
// widget is destroyed, while Key keeps the pointer value that Handles is keyed by, so RemoveHandle
// can still erase the reverse entry.
struct TWindowEntry {
    QPointer<QWidget> Widget;
    const QWidget* Key = nullptr; // the widget as the handle table knows it, also once it is gone
    // Replaced by SetWindowProc, and by CreateWindowHandle when it is called again for a widget
    // that already has a handle.
    TWndProc Proc;
    // The connection to the widget's destroyed signal; RemoveHandle disconnects it so that a
    // handle ended by DestroyWindowHandle is not removed a second time when the widget dies.
    QMetaObject::Connection Destroyed;
    // User-interface thread only: the window region, user data and own surface.
    bool HasRegion = false;
    QRegion Region;
    LONG_PTR UserData = 0;
    // Set together by SetWindowSurface; while AcquireDC is empty, GetWindowDC returns nullptr.
    std::function<HDC()> AcquireDC;
    std::function<void(HDC)> ReleaseDC;
};

// One function queued for the user-interface thread. Done and Dropped are written under the mutex,
// and a waiter blocks on Cv until one of them is set; Dropped means Fn never ran. Waited tells
// DrainCalls whether a caller will rethrow Error or whether DrainCalls must report it itself.
struct TCall {
    std::function<void()> Fn;
    bool Waited = false;
    bool Done = false;
    bool Dropped = false;
    std::exception_ptr Error;
};

class TDispatcher;

// Process-wide state. Allocated once and never freed, so threads still running while the process
// exits never touch a destroyed mutex.
struct TUserState {
    std::mutex Mutex;
    std::condition_variable Cv; // calls done, calls queued, wake-ups
    // Windows maps handle to entry and Handles maps widget back to handle; both are changed
    // together under Mutex.
    std::unordered_map<std::uintptr_t, std::shared_ptr<TWindowEntry>> Windows;
    std::unordered_map<const QWidget*, std::uintptr_t> Handles;
    // Each new handle takes this value and advances it by 4, so the first three handles are
    // 0x10000, 0x10004 and 0x10008.
    std::uintptr_t NextHandle = 0x10000;
    // FIFO served by DrainCalls, which takes entries from the front.
    std::deque<std::shared_ptr<TCall>> Calls;
    // Set once by InitializeUserInterface; until then CallOnUserInterfaceThread refuses every call
    // and CallsStopped reports true.
    bool UiKnown = false;
    bool Stopped = false; // the message loop has ended
    bool Gone = false;    // the application object is gone or the process is exiting
    int Serving = 0;      // depth of ServeCallsUntil on the user-interface thread
    // Incremented by WakeUserInterfaceThread; ServeCallsUntil waits for it to differ from the
    // value it read.
    std::uint64_t WakeCount = 0;
    TDispatcher* Dispatcher = nullptr;
    TExceptionHandler OnException;

    // User-interface thread only.
    std::vector<QEventLoop*> Loops;
    // Keyed by handle and timer id, so the same id used on two windows gives two separate timers.
    std::map<std::pair<std::uintptr_t, UINT_PTR>, QTimer*> Timers;
    // Only the widgets that AllocateHWnd created, which DeallocateHWnd is allowed to delete.
    std::map<std::uintptr_t, QPointer<QWidget>> MessageWindows;

    // Atomic because IsUserInterfaceThread reads it from any thread without taking the mutex.
    std::atomic<std::thread::id> UiThread{};
    std::atomic<bool> QuitPending{false};
    std::atomic<int> ExitCode{0};
};

// The function-local static is initialised once, thread-safely, on first use from any thread.
TUserState& S() {
    static TUserState* state = new TUserState;
    return *state;
}

// Marks the end when the process exits, releasing threads that wait for the user-interface thread.
struct TExitGuard {
    // Runs during static destruction. Every queued call is marked Dropped and the waiters are
    // woken, so a thread blocked in CallOnUserInterfaceThread returns false instead of waiting for
    // a loop that will not run again.
    ~TExitGuard() {
        std::lock_guard lock(S().Mutex);
        S().Gone = true;
        S().Stopped = true;
        S().Dispatcher = nullptr;
        for (auto& c : S().Calls)
            c->Dropped = true;
        S().Calls.clear();
        S().Cv.notify_all();
    }
} exitGuard;

// Each registerEventType call returns its own type, so the three kinds are told apart in
// TDispatcher::customEvent.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kCallsEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TMessageEvent : public QEvent {
public:
    TMessageEvent(std::uintptr_t handle, UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(kMessageEvent), Handle(handle), Msg(msg), WParam(wParam), LParam(lParam) {}
    std::uintptr_t Handle;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Returns a copy of the shared_ptr, so the entry stays valid after the lock is released even if
// another thread removes the handle.
std::shared_ptr<TWindowEntry> FindEntry(HWND window) {
    std::lock_guard lock(S().Mutex);
    auto it = S().Windows.find(reinterpret_cast<std::uintptr_t>(window));
    return it == S().Windows.end() ? nullptr : it->second;
}

// Called without the mutex held, so the procedure can call back into any function here. An unknown
// handle or an empty procedure gives 0.
LRESULT CallProc(const std::shared_ptr<TWindowEntry>& entry, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!entry || !entry->Proc) return 0;
    TWndProc proc = entry->Proc; // the entry may be destroyed by the procedure itself
    return proc(msg, wParam, lParam);
}

// Fn runs with the mutex released, so it may queue further calls or post messages. Calls queued
// while it runs are picked up by the same loop, which returns only once it finds the queue empty.
void DrainCalls() {
    for (;;) {
        std::shared_ptr<TCall> call;
        {
            std::lock_guard lock(S().Mutex);
            if (S().Calls.empty()) return;
            call = S().Calls.front();
            S().Calls.pop_front();
        }
        try {
            call->Fn();
        } catch (...) {
            call->Error = std::current_exception();
        }
        // A caller that waited takes the exception and rethrows it; a queued call has no caller
        // left, so its exception is reported here.
        std::exception_ptr unclaimed = call->Waited ? nullptr : call->Error;
        {
            // Let go of the call before the waiter can see it done, so the waiter frees it (and
            // the exception it carries) on its own thread.
            std::lock_guard lock(S().Mutex);
            call->Done = true;
            call.reset();
        }
        S().Cv.notify_all();
        // Reported only after the mutex is released, because ReportException takes the mutex to
        // read the handler.
        if (unclaimed) UserPrivate::ReportException(unclaimed);
    }
}

// Drops the queued calls when nobody will serve them any more. Caller holds the mutex.
void DropCallsIfStoppedLocked() {
    // Stopped alone does not drop calls: while ServeCallsUntil is running (Serving above 0),
    // queued calls are still served.
    if (!S().Stopped || S().Serving > 0) return;
    for (auto& c : S().Calls)
        c->Dropped = true;
    S().Calls.clear();
    S().Cv.notify_all();
}

void SetStopped(bool stopped) {
    std::lock_guard lock(S().Mutex);
    // Once Gone is set, Stopped cannot be cleared again, so a loop run after the application
    // object is gone still refuses calls.
    S().Stopped = stopped || S().Gone;
    DropCallsIfStoppedLocked();
}

void QuitLoops() {
    for (QEventLoop* loop : S().Loops)
        loop->exit(0);
}

// Lives on the user-interface thread and receives everything posted to it.
class TDispatcher : public QObject {
protected:
    // The dispatcher is created on the user-interface thread in InitializeUserInterface, so Qt
    // delivers its events there. An exception from a window procedure or a call is reported and
    // does not propagate into the Qt event loop.
    void customEvent(QEvent* event) override {
        UserPrivate::EventsReceived();
        try {
            if (event->type() == kMessageEvent) {
                auto* m = static_cast<TMessageEvent*>(event);
                if (auto entry = FindEntry(reinterpret_cast<HWND>(m->Handle)))
                    CallProc(entry, m->Msg, m->WParam, m->LParam);
            } else if (event->type() == kCallsEvent) {
                DrainCalls();
            } else if (event->type() == kQuitEvent) {
                if (S().QuitPending) QuitLoops(); // not when already consumed by RunMessageLoop
            }
        } catch (...) {
            UserPrivate::ReportException(std::current_exception());
        }
    }
};

// Counts posts only to give EventPosted and EventsReceived an atomic to order on; its value is
// never used.
std::atomic<std::uint64_t> PostedEvents{0};

} // namespace

void UserPrivate::EventPosted() {
    PostedEvents.fetch_add(1, std::memory_order_release);
}

void UserPrivate::EventsReceived() {
    // The acquire load pairs with the release increment in EventPosted; only the ordering matters.
    [[maybe_unused]] const std::uint64_t posted = PostedEvents.load(std::memory_order_acquire);
}

namespace {

// The caller holds the mutex, so Dispatcher cannot be cleared between the check and the post.
// postEvent takes ownership of the event; without a dispatcher it is deleted here.
void PostToDispatcherLocked(QEvent* event) {
    UserPrivate::EventPosted();
    if (S().Dispatcher)
        QCoreApplication::postEvent(S().Dispatcher, event);
    else
        delete event;
}

// deleteLater defers the deletion, so a timer removed from inside its own timeout handler, for
// instance by a window procedure that destroys its handle on WM_TIMER, is not freed while it is
// still running.
void KillWindowTimers(std::uintptr_t handle) {
    auto& timers = S().Timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->first.first == handle) {
            it->second->stop();
            it->second->deleteLater();
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

// The reverse entry is erased only while it still names this handle, so a newer handle registered
// for the same widget address is kept. Timers are killed only on the user-interface thread, the
// only thread that touches Timers.
void RemoveHandle(std::uintptr_t handle) {
    std::shared_ptr<TWindowEntry> entry;
    {
        std::lock_guard lock(S().Mutex);
        auto it = S().Windows.find(handle);
        if (it == S().Windows.end()) return;
        entry = it->second;
        S().Windows.erase(it);
        auto h = S().Handles.find(entry->Key);
        if (h != S().Handles.end() && h->second == handle) S().Handles.erase(h);
    }
    QObject::disconnect(entry->Destroyed);
    if (IsUserInterfaceThread()) KillWindowTimers(handle);
}

// Arguments for the application object: the process command line, kept for its whole life.
void CommandLine(int*& argc, char**& argv) {
    // Static because QApplication keeps argc and argv for its whole life. Arguments are split at
    // NUL bytes, for example "a\0b\0" gives "a" and "b"; a trailing piece without a NUL is kept,
    // and an empty command line gives a single fallback name.
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    static int count = 0;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string current;
    for (char c : all) {
        if (c == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(current);
    if (args.empty()) args.push_back("skarvel");
    for (auto& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    count = static_cast<int>(args.size());
    argc = &count;
    argv = pointers.data();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and loop

void InitializeUserInterface() {
    // The first thread to call this becomes the user-interface thread; later calls return at once.
    if (S().UiKnown) return;
    if (!QCoreApplication::instance()) {
        int* argc = nullptr;
        char** argv = nullptr;
        CommandLine(argc, argv);
        // An existing application object is used as it is; one is created only when none exists.
        new QApplication(*argc, argv); // lives until the process ends
    }
    // The toolkit applies the environment's locale to the C library; numbers in files keep the C
    // notation (texts for the user follow FormatSettings, read from the locale on its own).
    std::setlocale(LC_NUMERIC, "C");
    // Closing the last window does not end the loop; only PostQuitMessage does.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* dispatcher = new TDispatcher;
    // When the application object is destroyed, posts and calls are refused from then on, and any
    // queued calls are dropped unless ServeCallsUntil is still serving.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
        std::lock_guard lock(S().Mutex);
        S().Gone = true;
        S().Dispatcher = nullptr;
        S().Stopped = true;
        DropCallsIfStoppedLocked();
    });
    S().UiThread = std::this_thread::get_id();
    {
        std::lock_guard lock(S().Mutex);
        S().Dispatcher = dispatcher;
        S().UiKnown = true;
    }
    UserPrivate::InstallInputTracking();
    UserPrivate::InstallCloseRouting();
}

bool IsUserInterfaceThread() {
    return S().UiKnown && S().UiThread.load() == std::this_thread::get_id();
}

// Calls are accepted while the loop runs. Afterwards Stopped is set, so calls still queued are
// dropped unless ServeCallsUntil is serving, and the pending quit is consumed.
void RunMessageLoop() {
    if (!IsUserInterfaceThread()) return;
    SetStopped(false);
    if (S().QuitPending) {
        // A quit posted before the loop: what was posted ahead of it is still delivered.
        QCoreApplication::sendPostedEvents();
        DrainCalls();
    } else {
        // Registering the loop lets the quit event's QuitLoops exit it.
        QEventLoop loop;
        S().Loops.push_back(&loop);
        loop.exec();
        S().Loops.pop_back();
    }
    S().QuitPending = false;
    SetStopped(true);
}

// One pass without blocking: posted events, then all other pending events, then queued calls. It
// leaves Stopped cleared, so calls stay accepted after it returns.
void ProcessPendingMessages() {
    if (!IsUserInterfaceThread()) return;
    SetStopped(false);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    DrainCalls();
}

// May be called from any thread. QuitPending is set before the event is posted, so the dispatcher
// sees it when the event arrives.
void PostQuitMessage(int exitCode) {
    S().ExitCode = exitCode;
    S().QuitPending = true;
    std::lock_guard lock(S().Mutex);
    PostToDispatcherLocked(new QEvent(kQuitEvent));
}

int GetQuitExitCode() {
    return S().ExitCode.load();
}

namespace UserPrivate {
void PushQuitableLoop(QEventLoop* loop) {
    S().Loops.push_back(loop);
}
// Removes the last occurrence, searching from the back; std::next(it).base() is the forward
// iterator to the same element that it points at.
void PopQuitableLoop(QEventLoop* loop) {
    auto& loops = S().Loops;
    for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
        if (*it == loop) {
            loops.erase(std::next(it).base());
            break;
        }
    }
}
bool QuitPending() {
    return S().QuitPending.load();
}
// The same test CallOnUserInterfaceThread uses to refuse a call, apart from Gone.
bool CallsStopped() {
    std::lock_guard lock(S().Mutex);
    return !S().UiKnown || (S().Stopped && S().Serving == 0);
}
// The handler is copied under the mutex and called outside it, so it may itself call
// SetExceptionHandler.
void ReportException(std::exception_ptr error) {
    TExceptionHandler handler;
    {
        std::lock_guard lock(S().Mutex);
        handler = S().OnException;
    }
    if (handler) {
        handler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Exception of unknown type\n");
    }
}
} // namespace UserPrivate

TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
    std::lock_guard lock(S().Mutex);
    std::swap(handler, S().OnException);
    return handler;
}

// ---------------------------------------------------------------------------------------------
// Calls into the user-interface thread

bool CallOnUserInterfaceThread(std::function<void()> fn, bool wait) {
    // On the user-interface thread, wait is ignored and an exception from fn reaches the caller
    // directly.
    if (IsUserInterfaceThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<TCall>();
    call->Fn = std::move(fn);
    call->Waited = wait;
    std::unique_lock lock(S().Mutex);
    if (!S().UiKnown || S().Gone || (S().Stopped && S().Serving == 0)) return false;
    S().Calls.push_back(call);
    // Both wake-ups are needed: notify_all wakes ServeCallsUntil blocked on Cv, and the posted
    // event wakes the Qt event loop; the user-interface thread may be in either.
    S().Cv.notify_all();
    PostToDispatcherLocked(new QEvent(kCallsEvent));
    if (!wait) return true;
    // Dropped is set by the exit guard, by the application object's destruction, or when the loop
    // stops with nobody serving.
    S().Cv.wait(lock, [&] { return call->Done || call->Dropped; });
    lock.unlock();
    if (call->Dropped) return false;
    if (call->Error) std::rethrow_exception(call->Error);
    return true;
}

// Off the user-interface thread it evaluates done() once and does not wait. Serving keeps calls
// accepted even after the message loop has stopped; nested calls each add one.
bool ServeCallsUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    if (!IsUserInterfaceThread()) return done();
    // The deadline is fixed once, so the waits in later rounds share the same total time: with
    // timeoutMs 500, a wake-up after 300 ms leaves at most 200 ms for the next wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    {
        std::lock_guard lock(S().Mutex);
        ++S().Serving;
    }
    bool result = false;
    for (;;) {
        DrainCalls();
        // The wake counter is read before done() is evaluated: a worker that finishes in between
        // has moved it on, so the wait below returns at once instead of missing the wake-up.
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(S().Mutex);
            seen = S().WakeCount;
        }
        if (done()) {
            result = true;
            break;
        }
        std::unique_lock lock(S().Mutex);
        // The wait ends when a call is queued or WakeUserInterfaceThread has run since seen was
        // read.
        auto ready = [&] { return !S().Calls.empty() || S().WakeCount != seen; };
        if (timeoutMs == INFINITE) {
            S().Cv.wait(lock, ready);
        } else if (!S().Cv.wait_until(lock, deadline, ready)) {
            lock.unlock();
            result = done();
            break;
        }
    }
    std::lock_guard lock(S().Mutex);
    --S().Serving;
    // Once the last server leaves and the loop has stopped, calls still queued are dropped so
    // their waiters do not block forever.
    DropCallsIfStoppedLocked();
    return result;
}

// The increment is made under the mutex so it cannot fall between ServeCallsUntil's predicate
// check and its wait.
void WakeUserInterfaceThread() {
    {
        std::lock_guard lock(S().Mutex);
        ++S().WakeCount;
    }
    S().Cv.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Window handles

HWND CreateWindowHandle(QWidget* widget, TWndProc wndProc) {
    if (!widget) return nullptr;
    auto entry = std::make_shared<TWindowEntry>();
    entry->Widget = widget;
    entry->Key = widget;
    entry->Proc = std::move(wndProc);
    std::uintptr_t handle = 0;
    {
        std::lock_guard lock(S().Mutex);
        auto old = S().Handles.find(widget);
        if (old != S().Handles.end()) {
            // A widget has one handle: a new procedure replaces the old one.
            S().Windows[old->second]->Proc = entry->Proc;
            return reinterpret_cast<HWND>(old->second);
        }
        handle = S().NextHandle;
        S().NextHandle += 4;
        S().Windows[handle] = entry;
        S().Handles[widget] = handle;
    }
    // Connected after the lock is released; the lambda captures only the handle value, never the
    // entry.
    entry->Destroyed = QObject::connect(widget, &QObject::destroyed, [handle] { RemoveHandle(handle); });
    return reinterpret_cast<HWND>(handle);
}

void DestroyWindowHandle(HWND window) {
    RemoveHandle(reinterpret_cast<std::uintptr_t>(window));
}

QWidget* WidgetFromHandle(HWND window) {
    auto entry = FindEntry(window);
    return entry ? entry->Widget.data() : nullptr;
}

HWND HandleFromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    std::lock_guard lock(S().Mutex);
    auto it = S().Handles.find(widget);
    return it == S().Handles.end() ? nullptr : reinterpret_cast<HWND>(it->second);
}

// Walks up the parent chain and returns the first handle found, or nullptr when neither the widget
// nor any ancestor has one.
HWND HandleOfWidgetOrParent(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (HWND h = HandleFromWidget(w)) return h;
    }
    return nullptr;
}

// User-interface thread only, because the widget is created here; other threads get nullptr.
HWND AllocateHWnd(TWndProc wndProc) {
    if (!IsUserInterfaceThread()) return nullptr;
    auto* widget = new QWidget;
    HWND handle = CreateWindowHandle(widget, std::move(wndProc));
    S().MessageWindows[reinterpret_cast<std::uintptr_t>(handle)] = widget;
    return handle;
}

void DeallocateHWnd(HWND window) {
    // Only windows made by AllocateHWnd are freed here; a control's widget belongs to the control.
    auto it = S().MessageWindows.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == S().MessageWindows.end()) return;
    // Held as a QPointer, so if the widget is already gone the delete below acts on nullptr and
    // does nothing.
    QPointer<QWidget> widget = it->second;
    S().MessageWindows.erase(it);
    // The handle is removed first, which also disconnects its destroyed connection, so deleting
    // the widget does not run RemoveHandle again.
    DestroyWindowHandle(window);
    delete widget.data();
}

BOOL IsWindow(HWND window) {
    return FindEntry(window) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Messages

BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // May be called from any thread. The message is delivered later only if the handle still
    // exists then, because customEvent looks it up again.
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    std::lock_guard lock(S().Mutex);
    if (!S().Windows.count(handle) || !S().Dispatcher) return FALSE;
    PostToDispatcherLocked(new TMessageEvent(handle, msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // On the user-interface thread the procedure runs at once, nested inside the caller. From
    // another thread the caller blocks and gets 0 when the handle is unknown or the call is
    // refused or dropped.
    if (IsUserInterfaceThread()) return CallProc(FindEntry(window), msg, wParam, lParam);
    if (!FindEntry(window)) return 0;
    LRESULT result = 0;
    // Capturing by reference works because wait is true, so this frame outlives the call. The
    // entry is looked up again on the user-interface thread in case the handle ended in between;
    // an exception from the procedure is rethrown to the caller.
    CallOnUserInterfaceThread([&] { result = CallProc(FindEntry(window), msg, wParam, lParam); }, true);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Window timers

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // From another thread the same function runs on the user-interface thread, and the caller gets
    // 0 if that call is refused.
    if (!IsUserInterfaceThread()) {
        UINT_PTR result = 0;
        CallOnUserInterfaceThread([&] { result = SetTimer(window, id, elapse, proc); }, true);
        return result;
    }
    const auto handle = reinterpret_cast<std::uintptr_t>(window);
    if (!FindEntry(window) || id == 0) return 0;
    // operator[] inserts a null pointer for a new key. An existing timer is only restarted with
    // the new interval; its timeout handler keeps the window, id and proc captured when it was
    // made.
    QTimer*& timer = S().Timers[{handle, id}];
    if (!timer) {
        timer = new QTimer;
        // With a proc, the proc gets WM_TIMER and the tick count; otherwise the window procedure
        // gets WM_TIMER with lParam 0.
        QObject::connect(timer, &QTimer::timeout, [window, id, proc] {
            try {
                if (proc) {
                    proc(window, WM_TIMER, id, GetTickCount());
                } else if (auto entry = FindEntry(window)) {
                    CallProc(entry, WM_TIMER, id, 0);
                }
            } catch (...) {
                UserPrivate::ReportException(std::current_exception());
            }
        });
    }
    timer->start(static_cast<int>(elapse));
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    if (!IsUserInterfaceThread()) {
        BOOL result = FALSE;
        CallOnUserInterfaceThread([&] { result = KillTimer(window, id); }, true);
        return result;
    }
    auto it = S().Timers.find({reinterpret_cast<std::uintptr_t>(window), id});
    if (it == S().Timers.end()) return FALSE;
    it->second->stop();
    it->second->deleteLater();
    S().Timers.erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Window regions, procedures, user data and window DCs

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
    // The window takes over region: it is converted and then deleted. nullptr clears the mask.
    // Returns 1 for any known handle.
    auto entry = FindEntry(window);
    if (!entry) return 0;
    entry->HasRegion = region != nullptr;
    entry->Region = region ? QtRegionOf(region) : QRegion();
    if (region) DeleteObject(region); // the window owns it now
    if (QWidget* w = entry->Widget.data()) {
        if (entry->HasRegion)
            w->setMask(entry->Region);
        else
            w->clearMask();
        if (redraw) w->update();
    }
    return 1;
}

// Rebuilds the stored region in the caller's HRGN as a union of rectangles. QRect's right and
// bottom are inclusive: QRect(0, 0, 10, 5) has right 9 and bottom 4, which gives the rectangle 0,
// 0, 10, 5.
int GetWindowRgn(HWND window, HRGN region) {
    auto entry = FindEntry(window);
    if (!entry || !entry->HasRegion || !region) return ERROR;
    SetRectRgn(region, 0, 0, 0, 0);
    for (const QRect& r : entry->Region) {
        HRGN part = CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    if (entry->Region.isEmpty()) return NULLREGION;
    return entry->Region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TWndProc GetWindowProc(HWND window) {
    auto entry = FindEntry(window);
    return entry ? entry->Proc : TWndProc();
}

TWndProc SetWindowProc(HWND window, TWndProc proc) {
    auto entry = FindEntry(window);
    if (!entry) return TWndProc();
    TWndProc old = std::move(entry->Proc);
    entry->Proc = std::move(proc);
    return old;
}

// Only GWLP_USERDATA is kept; any other index reads 0 and is not stored.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    auto entry = FindEntry(window);
    return entry && index == GWLP_USERDATA ? entry->UserData : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    auto entry = FindEntry(window);
    if (!entry || index != GWLP_USERDATA) return 0;
    const LONG_PTR old = entry->UserData;
    entry->UserData = value;
    return old;
}

HDC GetWindowDC(HWND window) {
    auto entry = FindEntry(window);
    return entry && entry->AcquireDC ? entry->AcquireDC() : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
    auto entry = FindEntry(window);
    if (!entry || !entry->ReleaseDC || !dc) return 0;
    entry->ReleaseDC(dc);
    return 1;
}

void SetWindowSurface(HWND window, std::function<HDC()> acquire, std::function<void(HDC)> release) {
    if (auto entry = FindEntry(window)) {
        entry->AcquireDC = std::move(acquire);
        entry->ReleaseDC = std::move(release);
    }
}

// The loop is registered before the check. A quit that is posted after the check still finds the
// loop in Loops and exits it, and a quit that was already pending skips exec altogether.
void RunQuitableLoop(QEventLoop& loop) {
    UserPrivate::PushQuitableLoop(&loop);
    if (!UserPrivate::QuitPending()) loop.exec();
    UserPrivate::PopQuitableLoop(&loop);
}
