// Helpers shared by the source files of the user library only.
#pragma once

#include "user/UserQt.h"

#include <cstdint>

class QEventLoop;
class QWidget;
class QWindow;

namespace UserPrivate {
// Installs the application-wide filter that tracks key and mouse-button states.
void InstallInputTracking();
// On X11: routes closes of windows that a modal dialog blocks through RouteBlockedClose.
void InstallCloseRouting();
// Registers a nested event loop that PostQuitMessage ends (modal waits); pass nullptr to pop.
void PushQuitableLoop(QEventLoop* loop);
void PopQuitableLoop(QEventLoop* loop);
// True while a PostQuitMessage has not been consumed by RunMessageLoop.
bool QuitPending();
// True when the user-interface thread can no longer serve calls (loop ended, not serving).
bool CallsStopped();
// Reports an exception escaping user-interface code to the exception handler.
void ReportException(std::exception_ptr error);
// The screen rectangle (SKARVEL_SCREEN_SIZE applied) and the work area.
RECT ScreenRect();
RECT WorkAreaRect();
// Events made on another thread reach the user-interface thread through the toolkit's queue, whose
// lock the thread sanitizer cannot see. The poster calls EventPosted after making the event and the
// user-interface thread EventsReceived before reading one, which orders the hand-over for it too.
void EventPosted();
void EventsReceived();
// The top-level widget whose window is window; nullptr when none is.
QWidget* WidgetOfWindow(const QWindow* window);
} // namespace UserPrivate
