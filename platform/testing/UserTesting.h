// Test hooks of the window layer, free of toolkit types: a top-level window of the toolkit's own, the
// routing of a close under a modal dialog, and the dialog that is up. For tests only.
#pragma once

#include "user/User.h"

#include <functional>

namespace UserTesting {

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

} // namespace UserTesting
