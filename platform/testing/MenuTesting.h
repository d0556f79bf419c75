// Test hooks of menus: where the menu bar and its titles stand, what the toolkit's menus list, and
// a hook called as each owner-drawn menu window opens.
#pragma once

#include "vcl/Menus.h"

#include <functional>

namespace MenuTesting {

// The bar of menu, in its form's window coordinates; empty while the bar is not on a form.
TRect BarRect(const TMainMenu* menu);
// The title of top-level item index in the bar, in the bar's coordinates; empty when the item is
// not shown in the bar (invisible, out of range, or only in the overflow's pop-up).
TRect ItemRect(const TMainMenu* menu, int index);

// The entries the toolkit's menu of a main or plain popup menu lists, in order: each entry's text,
// and after an entry with a submenu that submenu's entries in brackets ("File[Open,-,Quit],Help").
AnsiString ToolkitEntries(const TMenu* menu);
// The same form built from the item tree (captions; sub-items in brackets), to compare with.
AnsiString ItemEntries(const TMenuItem* item);
// Whether the plain popup menu is open and lays the item out in a rectangle of its own.
bool EntryShown(const TPopupMenu* menu, TMenuItem* item);

// Called once each menu window of an owner-drawn popup menu has been shown and painted; tests drive
// menus from it. Returns the previous hook; an empty function removes it. User-interface thread.
using TMenuWindowHook = std::function<void(HWND window)>;
TMenuWindowHook SetMenuWindowHook(TMenuWindowHook hook);

} // namespace MenuTesting
