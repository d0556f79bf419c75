// End signals routed into the message loop through a self-pipe.
#include "user/User.h"
#include "user/UserPrivate.h"
#include "user/UserQt.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read on the user-interface thread.
int SignalPipe[2] = {-1, -1};
std::function<void()> EndHandler;

void OnEndSignal(int) {
    const int saved = errno;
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

} // namespace

void RouteEndSignals(std::function<void()> handler) {
    if (!IsUserInterfaceThread()) return;
    EndHandler = std::move(handler);
    if (SignalPipe[0] >= 0) return;
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Lives as long as the application object, on the user-interface thread.
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        DrainSignalPipe();
        try {
            if (EndHandler) EndHandler();
        } catch (...) {
            UserPrivate::ReportException(std::current_exception());
        }
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
