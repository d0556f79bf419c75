// Private to the class library: the owner-drawn menu windows behind TPopupMenu.
#pragma once

#include "vcl/Menus.h"

namespace Vcl {
// Popup menus known to the popup list (commands and measuring go through it).
void RegisterPopupMenu(TPopupMenu* menu, bool add);
// Opens the menu's window at the screen point and runs events until it closes; then posts the
// chosen item's command to the popup list.
void TrackMenuWindow(TPopupMenu* menu, int x, int y);
void CloseMenuWindows(TPopupMenu* menu);
bool MenuWindowsOpen(const TPopupMenu* menu);
// The menu changed: open windows lay out again (rebuild) or repaint.
void MenuWindowsChanged(TPopupMenu* menu, bool rebuild);
// An item drawn without a draw handler: the caption in the menu font, highlighted when selected.
void DrawPlainMenuItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, TOwnerDrawState state,
                       bool topLevel);
} // namespace Vcl
