// End signals routed into the message loop through a self-pipe.
#include "user/User.h"
#include "user/UserPrivate.h"
#include "user/UserQt.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the user-interface thread.
int SignalPipe[2] = {-1, -1};
std::function<void()> EndHandler;
// Set by the signal handler, so the user-interface thread can see an end between two turns of its
// loop; cleared when the handler runs.
std::atomic<bool> SignalArrived{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

void OnEndSignal(int) {
    const int saved = errno;
    SignalArrived.store(true);
    const char byte = 1;
    // A full pipe already holds a pending wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t n = write(SignalPipe[1], &byte, 1);
    errno = saved;
}

void DrainSignalPipe() {
    char bytes[64];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

void ServeSignal() {
    // Cleared before the pipe is drained: a signal in between runs the handler once more, and the
    // handler makes nothing of a second end.
    SignalArrived.store(false);
    DrainSignalPipe();
    try {
        if (EndHandler) EndHandler();
    } catch (...) {
        UserPrivate::ReportException(std::current_exception());
    }
}

} // namespace

void RouteEndSignals(std::function<void()> handler) {
    if (!IsUserInterfaceThread()) return;
    EndHandler = std::move(handler);
    if (SignalPipe[0] >= 0) return;
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Lives as long as the application object, on the user-interface thread.
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { ServeSignal(); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool EndSignalPending() {
    return SignalArrived.load();
}

void ServeEndSignals() {
    if (IsUserInterfaceThread() && SignalPipe[0] >= 0 && SignalArrived.load()) ServeSignal();
}
