// Menu window set-up and frame, the own window procedure, shortcut texts, layered-window binding.
#include "editing/AdvMenuUtil.h"

#include "kernel/Kernel.h"

#include <cctype>

// The text AdvShortCutToText puts before a shortcut that has the Windows-key bit.
const char* const SWinKey = "Win+";

// The layered-window functions stay null until TLayeredBinding finds them.
TUpdateLayeredWindow UpdateLayeredWindowProc = nullptr;
TSetLayeredWindowAttributes SetLayeredWindowAttributesProc = nullptr;
// Set from SetLayeredWindowAttributes alone; UpdateLayeredWindowProc may still be null when this
// is true.
bool LayeredWindowsAvailable = false;

namespace {
// Binds the layered-window functions once when the library loads.
struct TLayeredBinding {
    // Runs during static initialisation of the module. If user32 cannot be loaded, all three stay
    // null and false. The library handle is not freed.
    TLayeredBinding() {
        HMODULE user32 = LoadLibraryA("user32.dll");
        if (!user32) return;
        UpdateLayeredWindowProc =
            reinterpret_cast<TUpdateLayeredWindow>(GetProcAddress(user32, "UpdateLayeredWindow"));
        SetLayeredWindowAttributesProc = reinterpret_cast<TSetLayeredWindowAttributes>(
            GetProcAddress(user32, "SetLayeredWindowAttributes"));
        LayeredWindowsAvailable = SetLayeredWindowAttributesProc != nullptr;
    }
} layeredBinding;
} // namespace

// ---------------------------------------------------------------------------------------------
// Shortcut text

AnsiString FormatKeyName(const AnsiString& name) {
    AnsiString out = name;
    // From the second character on, everything is lower-cased, and the character after the first
    // "(" is upper-cased again, so "PAGE UP" becomes "Page up".
    for (std::size_t i = 1; i < out.size(); ++i)
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    const std::size_t paren = out.find('(');
    if (paren != AnsiString::npos && paren + 1 < out.size())
        out[paren + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[paren + 1])));
    return out;
}

AnsiString LayoutKeyName(WORD virtualKey) {
    // GetKeyNameText expects the scan code in bits 16 to 23. Bit 24, the extended-key flag, is set
    // for every key except Backspace, Return and Shift to Alt, so keys such as the arrows get
    // their own names rather than the numeric keypad's.
    LONG lParam = static_cast<LONG>(MapVirtualKeyA(virtualKey, 0) << 16);
    const bool plain =
        virtualKey == VK_BACK || virtualKey == VK_RETURN || (virtualKey >= VK_SHIFT && virtualKey <= VK_MENU);
    if (!plain) lParam |= 0x1000000;
    char name[256] = {};
    // A failed lookup returns 0, and the length is held at 0 or above.
    const int length = GetKeyNameTextA(lParam, name, 255);
    return FormatKeyName(AnsiString(name, static_cast<std::size_t>(std::max(0, length))));
}

AnsiString AdvShortCutToText(TShortCut shortCut, bool intlKeyb) {
    // Without intlKeyb, the class library's text is used, with "Win+" in front for the Windows-key
    // bit. The layout path below does not show that bit.
    if (!intlKeyb) {
        AnsiString text = ShortCutToText(shortCut);
        if (shortCut & scWin) text = SWinKey + text;
        return text;
    }
    AnsiString text = LayoutKeyName(static_cast<WORD>(shortCut & 0xFF));
    // Each modifier is put in front of the result so far, so they read Alt+Ctrl+Shift+key.
    if (shortCut & scShift) text = LayoutKeyName(VK_SHIFT) + "+" + text;
    if (shortCut & scCtrl) text = LayoutKeyName(VK_CONTROL) + "+" + text;
    if (shortCut & scAlt) text = LayoutKeyName(VK_MENU) + "+" + text;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Menu window set-up

int MenuItemLevel(TMenuItem* item) {
    // Counts only ancestors that have a parent themselves, so the menu's root item is not counted.
    // A top item of a popup has depth 0 and level 1; its sub-item has level 2. A null item gives
    // 0.
    int depth = 0;
    for (TMenuItem* p = item ? item->GetParent() : nullptr; p && p->GetParent(); p = p->GetParent())
        ++depth;
    return dynamic_cast<TPopupMenu*>(item ? item->GetMenu() : nullptr) ? depth + 1 : depth;
}

void MenuFrameRects(int width, int height, int level, bool opensLeft, TRect& border, TRect& background) {
    // For example, a 200 by 100 window at level 1 gives border (1, 1, 182, 99) and background (2,
    // 2, 181, 98).
    border = TRect(1, 1, width - 1, height - 1);
    if (level == 1 || opensLeft) border.Right -= 17;
    background = TRect(border.Left + 1, border.Top + 1, border.Right - 1, border.Bottom - 1);
}

namespace {
// The own procedure: no erasing; hide, close and destroy undo the set-up first. Every message
// then reaches the stored procedure.
LRESULT MenuWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The stored procedure is copied out first so it can still be called after its holder is
    // deleted below.
    auto* stored = reinterpret_cast<TWndProc*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    TWndProc old = stored ? *stored : TWndProc();
    if (msg == WM_ERASEBKGND) return 1;
    // On hide, close or destroy, the region is removed, the old procedure put back and the user
    // data cleared. MenuWindowHooked then turns false, so the next showing is set up afresh.
    if ((msg == WM_SHOWWINDOW && !wParam) || msg == WM_CLOSE || msg == WM_DESTROY) {
        SetWindowRgn(window, nullptr, TRUE);
        SetWindowProc(window, old);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete stored;
    }
    return old ? old(msg, wParam, lParam) : 0;
}

void FrameIn(HDC dc, const TRect& r, TColor color) {
    // A temporary brush for the one-pixel frame, deleted right after.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color)));
    RECT rc = r;
    FrameRect(dc, &rc, brush);
    DeleteObject(brush);
}
} // namespace

bool MenuWindowHooked(HWND window) {
    return GetWindowLongPtrA(window, GWLP_USERDATA) != 0;
}

void SetupMenuWindow(HDC dc, TMenuItem* item, TColor borderColor, TColor backgroundColor) {
    HWND window = WindowFromDC(dc);
    // Only windows of popup menus are handled; menu-bar items and DCs with no window return here.
    if (!window || !IsWindow(window) || !item || !dynamic_cast<TPopupMenu*>(item->GetMenu())) return;
    TMenuWindowInfo info;
    const bool opensLeft = GetMenuWindowInfo(window, info) && info.OpensLeft;
    const int level = MenuItemLevel(item);
    RECT wr{};
    GetWindowRect(window, &wr);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // The hook, region and move happen once per showing, so repainting items does not move the
    // window again. The frames below are drawn on every call.
    if (!MenuWindowHooked(window)) {
        auto* stored = new TWndProc(GetWindowProc(window));
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(stored));
        SetWindowProc(window,
                      [window](UINT msg, WPARAM w, LPARAM l) { return MenuWindowProc(window, msg, w, l); });
        SetWindowRgn(window, CreateRectRgn(1, 1, width - 1 - 17, height - 1), TRUE);
        // Level 1 moves by (-1, -2). A submenu moves 20 pixels right, or 14 left when it opens to
        // the left, with no vertical shift.
        int dx = -1, dy = -2;
        if (level >= 2) {
            dx = (opensLeft ? -17 : 17) + 3;
            dy = 0;
        }
        SetWindowPos(window, nullptr, wr.left + dx, wr.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window DC reaches the non-client area where the frames are drawn.
    HDC windowDc = GetWindowDC(window);
    if (!windowDc) return;
    TRect border, background;
    MenuFrameRects(width, height, level, opensLeft, border, background);
    FrameIn(windowDc, border, borderColor);
    FrameIn(windowDc, background, backgroundColor);
    ReleaseDC(window, windowDc);
}
