// Test hooks of the window layer, free of toolkit types: the hook that answers message boxes and
// dialogs, a top-level window of the toolkit's own, the routing of a close under a modal dialog, the
// dialog that is up, the active window, the popups and the window-system round trips for the
// modifier keys. For tests only.
#pragma once

#include "user/User.h"

#include <cstdint>
#include <functional>

namespace UserTesting {

// Answers every request of RunDialog in place of the user (any thread: the asking one): the answer
// is an ID* value, for dkModalWait the modal result, and the caller hides the window itself
// afterwards. Installs the hook (an empty function removes it) and returns the previous one.
using TDialogHook = std::function<int(TDialogRequest&)>;
TDialogHook SetDialogHook(TDialogHook hook);

// A shown top-level window whose close from the window system calls onClose and is then refused
// (as a main window that ends the program on its close). Ends with DestroyTopWindow.
HWND CreateTopWindow(std::function<void()> onClose);
void DestroyTopWindow(HWND window);
// RouteBlockedClose for that window: true when a modal dialog is up and the close was routed.
bool RouteBlockedCloseOf(HWND window);
// A modal dialog is up now.
bool ModalDialogUp();
// Accepts the modal dialog that is up (as its OK does); false when none is.
bool AcceptModalDialog();
// The face and point size the modal font chooser shows now; false when no font chooser is up.
bool ShownFontChoice(AnsiString& family, int& points);
// How often the window layer has asked the window system for the modifier keys (a round trip
// each: GetKeyState of a modifier, the keyboard moving between windows).
std::uint64_t ModifierQueryCount();
// The top-level window of the handle asks the window system to keep it on top (above windows that
// do not ask so); false for an unknown handle.
bool StaysOnTop(HWND window);
// The modal dialog that is up asks so; false when none is up.
bool ModalDialogStaysOnTop();
// The frame of the modal dialog that is up, in screen coordinates; false when none is.
bool ModalDialogRect(RECT& rect);
// The window that is active now (a popup menu's window included); nullptr when none is or it has
// no handle.
HWND ActiveWindow();
// The active window is a popup (a menu's window, shown or closed).
bool PopupWindowActive();
// Popup windows (menus) that still exist, shown or closed and waiting to be deleted.
int PopupWindowCount();
// Deletes what waits for an event loop to be deleted (closed menus' windows among it), as the
// program's loop does at once; tests without a running loop call it before counting windows.
void DeleteClosedWindows();

} // namespace UserTesting
