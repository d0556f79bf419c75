// Support of the styled popup menu: the set-up and frame of its menu windows, the window
// procedure that undoes the set-up, shortcut texts, and the layered-window binding.
#pragma once

#include "user/User.h"
#include "vcl/Menus.h"

// The text put before a shortcut that carries the Windows-key bit.
extern const char* const SWinKey; // "Win+"
inline constexpr TShortCut scWin = 0x0200;

// The shortcut's text: with intlKeyb the key names of the keyboard layout (Alt+Ctrl+Shift+key,
// each name with its first character kept and the rest in lower case), otherwise the class
// library's text, with "Win+" in front when the Windows-key bit is set.
AnsiString AdvShortCutToText(TShortCut shortCut, bool intlKeyb);
// One key name of the layout, written as AdvShortCutToText writes it ("F5", "Page up").
AnsiString LayoutKeyName(WORD virtualKey);
// The casing rule of layout key names: the first character unchanged, the rest lower case, and
// the character after the first "(" upper case.
AnsiString FormatKeyName(const AnsiString& name);

// The level of an item's menu window: its depth, counted one higher for popup menus (the first
// level of a popup menu is 1).
int MenuItemLevel(TMenuItem* item);

// The set-up run after each item of a popup menu window is painted: on first sight of the window
// it installs the own window procedure (the old one kept behind the window's user data), sets
// the window region (the window rectangle at the origin less 1 pixel all round and 17 more at the
// right) and moves the window ((-1, -2) for level 1; 17 pixels toward the side it opened on and 3
// more to the right for submenus); then it frames the window in borderColor with a ring of
// backgroundColor inside. Nothing for a DC of no window or for menu-bar items.
void SetupMenuWindow(HDC dc, TMenuItem* item, TColor borderColor, TColor backgroundColor);
// The two frame rectangles of a window of that size (window coordinates): the border ring and
// the background ring inside it.
void MenuFrameRects(int width, int height, int level, bool opensLeft, TRect& border, TRect& background);
// True while the window runs the own procedure.
bool MenuWindowHooked(HWND window);

// UpdateLayeredWindow and SetLayeredWindowAttributes from "user32.dll", bound at module start;
// empty when absent (always here).
using TUpdateLayeredWindow = BOOL (*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, void*, DWORD);
using TSetLayeredWindowAttributes = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
extern TUpdateLayeredWindow UpdateLayeredWindowProc;
extern TSetLayeredWindowAttributes SetLayeredWindowAttributesProc;
extern bool LayeredWindowsAvailable;
