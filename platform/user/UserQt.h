// Platform-internal bridge between window handles and Qt widgets, for the class library only.
//
// What the class library's controls use:
// - CreateWindowHandle(widget, wndProc) gives a control's widget its HWND; posted and sent messages
//   reach wndProc on the user-interface thread. DestroyWindowHandle(hwnd) ends it: later posts are
//   dropped and sends return 0. A handle also ends when its widget is destroyed. Handle values come
//   from a counter and are never reused, so a stale HWND cannot reach a newer window.
// - WidgetFromHandle / HandleFromWidget map between the two (nullptr when unknown).
// - OwnerWindow gives the window a dialog or menu opened now belongs to, never a popup.
// - TranslateKeyEvent turns a Qt key event into a virtual key code and the character it types.
// - GetCursorClip gives the ClipCursor rectangle (SetCursorPos clamps to it; mouse messages do
//   not, so a control that confines a drag clamps its own positions).
// - CursorFromHandle / CreateCursorHandle convert between HCURSOR and QCursor.
// - CallOnUserInterfaceThread runs a function on the user-interface thread (the engine under
//   SendMessage and TThread::Synchronize); ServeCallsUntil lets the user-interface thread wait for
//   a condition while still serving those calls (TThread::WaitFor); WakeUserInterfaceThread wakes it.
// - SetExceptionHandler receives exceptions escaping window procedures and queued calls.
// Everything here except CallOnUserInterfaceThread and WakeUserInterfaceThread runs on the
// user-interface thread.
#pragma once

#include "user/User.h"

#include <exception>
#include <functional>

class QWidget;
class QKeyEvent;
class QCursor;
class QEventLoop;
class QWindow;

HWND CreateWindowHandle(QWidget* widget, TWndProc wndProc);
void DestroyWindowHandle(HWND window);
QWidget* WidgetFromHandle(HWND window);
HWND HandleFromWidget(const QWidget* widget);
// A window that paints from a surface of its own hands out DCs on it for GetWindowDC.
void SetWindowSurface(HWND window, std::function<HDC()> acquire, std::function<void(HDC)> release);
// Runs a nested event loop (a modal menu) until it is exited or PostQuitMessage ends it; returns
// at once when a quit is pending.
void RunQuitableLoop(QEventLoop& loop);
// A close from the window system for a window that a modal dialog blocks (the toolkit drops those):
// the window gets it after the event being handled, so closing the main window under a dialog ends
// the program in order. False, and nothing done, when no modal dialog is up or window is the dialog.
bool RouteBlockedClose(QWindow* window);
// Asks the window manager to show no minimise and no maximise button on the top-level window (a
// tool or dialog window). Call before each show: managers read it when the window is mapped, and
// the toolkit writes the window's type afresh when its flags change.
void AskNoMinimiseMaximise(QWidget* window);
// Keeps the top-level window above every other window of the program (the stay-on-top ones too)
// until it is hidden: for a window the program waits on. Call before the show; on a shown window
// it asks the window manager nothing new and only restacks. Windows kept so stack in the order
// they were shown; a window opened from one of them is left where it is.
void KeepAboveProgram(QWidget* window);
// The handle of the widget or of its nearest ancestor that has one.
HWND HandleOfWidgetOrParent(const QWidget* widget);
// The window something opened now over widget (the active window for nullptr) belongs to: the
// widget's top-level window, where a popup (a menu) or tool tip stands aside for the window it was
// opened on (its parent's, or its window's transient parent), or nullptr when it has none. A menu's
// window goes once the menu closes, so nothing is ever placed or parented on one.
QWidget* OwnerWindow(QWidget* widget);

struct TKeyTranslation {
    WORD VirtualKey = 0; // 0 when the key has no virtual key code
    char Char = 0;       // the character for WM_CHAR / KeyPress (control characters included), 0 if none
};
TKeyTranslation TranslateKeyEvent(const QKeyEvent* event);
// Whether a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) is down as the input event being handled
// carries it (the latest key, mouse or wheel event, synthetic ones included). It asks the window
// system nothing, so key and mouse handling cost no round trip.
bool EventModifierDown(int virtualKey);
// The Qt key for a virtual key code (0 when none).
int QtKeyFromVirtualKey(WORD virtualKey);

// TRUE and the rectangle (screen coordinates) while ClipCursor confines the pointer.
bool GetCursorClip(RECT* rect);

// The shape of a cursor handle (an arrow for nullptr); handles are valid for the process lifetime.
QCursor CursorFromHandle(HCURSOR cursor);
HCURSOR CreateCursorHandle(const QCursor& cursor);

// Runs fn on the user-interface thread. On that thread it runs at once. From another thread, with
// wait it blocks until fn has run (an exception from fn is re-thrown to the caller); without it fn
// is queued. Returns false (fn not run) when there is no user-interface thread, or the message loop
// has ended and the user-interface thread is not inside ServeCallsUntil.
bool CallOnUserInterfaceThread(std::function<void()> fn, bool wait);
// On the user-interface thread: serves calls from other threads until done() is true or the time
// is up (INFINITE: no limit). done is evaluated after every served call and after every wake-up.
// Returns done().
bool ServeCallsUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Makes ServeCallsUntil evaluate its condition again (call it after changing what done() reads).
void WakeUserInterfaceThread();

// Receives exceptions that escape window procedures, timers and queued calls on the user-interface
// thread. The default writes the message to standard error. Returns the previous handler.
using TExceptionHandler = std::function<void(std::exception_ptr)>;
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
