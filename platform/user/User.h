// Window-system services with Windows-style names: messages, message loop, dialogs, keyboard, mouse,
// cursors, clipboard, system metrics and parameters, and window-handle operations.
//
// Threads: PostMessage, PostQuitMessage, SendMessage, MessageBoxA, RunDialog, GetKeyState,
// GetAsyncKeyState, MapVirtualKeyA and GetKeyNameTextA may be called from any thread. Everything else
// must run on the user-interface thread (the thread that called InitializeUserInterface).
//
// Sections: 1 constants - 2 start-up and message loop - 3 messages - 4 dialogs and message boxes
// - 5 keyboard - 6 mouse and cursors - 7 windows - 8 system metrics and parameters - 9 clipboard, shell
// - 10 window regions, procedures, user data and window DCs.
#pragma once

#include "kernel/WinTypes.h"

#include <functional>
#include <string>

using AnsiString = std::string;

// ---------------------------------------------------------------------------------------------
// 1. Constants

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Messages of the class library itself.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 0x13;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 0x14;

// WM_SYSCOMMAND commands (the low four bits are used by the system and must be masked off).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_NCHITTEST answers.
inline constexpr LRESULT HTERROR = -2;
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Key and button state flags of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual key codes. Digits and letters are their upper-case ASCII codes ('0'..'9', 'A'..'Z').
inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_RBUTTON = 0x02;
inline constexpr WORD VK_CANCEL = 0x03;
inline constexpr WORD VK_MBUTTON = 0x04;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_CLEAR = 0x0C;
inline constexpr WORD VK_RETURN = 0x0D;
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_PAUSE = 0x13;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_SELECT = 0x29;
inline constexpr WORD VK_PRINT = 0x2A;
inline constexpr WORD VK_EXECUTE = 0x2B;
inline constexpr WORD VK_SNAPSHOT = 0x2C;
inline constexpr WORD VK_INSERT = 0x2D;
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_HELP = 0x2F;
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
inline constexpr WORD VK_APPS = 0x5D;
inline constexpr WORD VK_NUMPAD0 = 0x60;
inline constexpr WORD VK_NUMPAD1 = 0x61;
inline constexpr WORD VK_NUMPAD2 = 0x62;
inline constexpr WORD VK_NUMPAD3 = 0x63;
inline constexpr WORD VK_NUMPAD4 = 0x64;
inline constexpr WORD VK_NUMPAD5 = 0x65;
inline constexpr WORD VK_NUMPAD6 = 0x66;
inline constexpr WORD VK_NUMPAD7 = 0x67;
inline constexpr WORD VK_NUMPAD8 = 0x68;
inline constexpr WORD VK_NUMPAD9 = 0x69;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SEPARATOR = 0x6C;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F2 = 0x71;
inline constexpr WORD VK_F3 = 0x72;
inline constexpr WORD VK_F4 = 0x73;
inline constexpr WORD VK_F5 = 0x74;
inline constexpr WORD VK_F6 = 0x75;
inline constexpr WORD VK_F7 = 0x76;
inline constexpr WORD VK_F8 = 0x77;
inline constexpr WORD VK_F9 = 0x78;
inline constexpr WORD VK_F10 = 0x79;
inline constexpr WORD VK_F11 = 0x7A;
inline constexpr WORD VK_F12 = 0x7B;
inline constexpr WORD VK_NUMLOCK = 0x90;
inline constexpr WORD VK_SCROLL = 0x91;
inline constexpr WORD VK_LSHIFT = 0xA0;
inline constexpr WORD VK_RSHIFT = 0xA1;
inline constexpr WORD VK_LCONTROL = 0xA2;
inline constexpr WORD VK_RCONTROL = 0xA3;
inline constexpr WORD VK_LMENU = 0xA4;
inline constexpr WORD VK_RMENU = 0xA5;
inline constexpr WORD VK_OEM_1 = 0xBA;      // ;:
inline constexpr WORD VK_OEM_PLUS = 0xBB;   // =+
inline constexpr WORD VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr WORD VK_OEM_MINUS = 0xBD;  // -_
inline constexpr WORD VK_OEM_PERIOD = 0xBE; // .>
inline constexpr WORD VK_OEM_2 = 0xBF;      // /?
inline constexpr WORD VK_OEM_3 = 0xC0;      // `~
inline constexpr WORD VK_OEM_4 = 0xDB;      // [{
inline constexpr WORD VK_OEM_5 = 0xDC;      // backslash |
inline constexpr WORD VK_OEM_6 = 0xDD;      // ]}
inline constexpr WORD VK_OEM_7 = 0xDE;      // '"
inline constexpr WORD VK_OEM_102 = 0xE2;

// keybd_event flags; MapVirtualKeyA modes.
inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
inline constexpr UINT MAPVK_VSC_TO_VK_EX = 3;

// Message boxes: buttons, icons, modality; answers.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags and z-order places.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// SystemParametersInfoA actions.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETMENUANIMATION = 0x1002;
inline constexpr UINT SPI_SETMENUANIMATION = 0x1003;
inline constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
inline constexpr UINT SPIF_SENDCHANGE = 0x0002;

// Cursor identifiers for LoadCursorA (numbers passed as names).
inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32512));
inline const LPCSTR IDC_IBEAM = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32513));
inline const LPCSTR IDC_WAIT = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32514));
inline const LPCSTR IDC_CROSS = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32515));
inline const LPCSTR IDC_UPARROW = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32516));
inline const LPCSTR IDC_SIZENWSE = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32642));
inline const LPCSTR IDC_SIZENESW = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32643));
inline const LPCSTR IDC_SIZEWE = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32644));
inline const LPCSTR IDC_SIZENS = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32645));
inline const LPCSTR IDC_SIZEALL = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32646));
inline const LPCSTR IDC_NO = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32648));
inline const LPCSTR IDC_HAND = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32649));
inline const LPCSTR IDC_APPSTARTING = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32650));
inline const LPCSTR IDC_HELP = reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(32651));

// Clipboard formats.
inline constexpr UINT CF_TEXT = 1;

// ShellExecuteA failures (success is any value above 32).
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;

inline constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(low)) |
                               (static_cast<std::uint32_t>(static_cast<WORD>(high)) << 16));
}
inline constexpr WPARAM MAKEWPARAM(int low, int high) {
    return static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(low)) |
                               (static_cast<std::uint32_t>(static_cast<WORD>(high)) << 16));
}
// Signed coordinates packed in a mouse message's lParam.
inline constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
inline constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)));
}

// ---------------------------------------------------------------------------------------------
// 2. Start-up and message loop

// Creates the application object when none exists yet (arguments from the process command line),
// and makes the calling thread the user-interface thread. Calling it again does nothing.
void InitializeUserInterface();
// True on the thread that called InitializeUserInterface.
bool IsUserInterfaceThread();
// Runs the message loop until PostQuitMessage (a quit posted before the call ends it at once).
// When the loop ends, sends and synchronous calls still waiting from other threads are released
// (they return without running) until the loop or ProcessPendingMessages runs again.
void RunMessageLoop();
// One pass over the pending events, posted messages and calls from other threads; never waits.
void ProcessPendingMessages();
// Ends RunMessageLoop; safe from any thread.
void PostQuitMessage(int exitCode);
// The exit code of the last PostQuitMessage.
int GetQuitExitCode();
// The end signals of a session (SIGTERM at log-out or shutdown, SIGINT from a terminal, SIGHUP when
// the terminal goes) no longer end the process at once: each one calls handler on the
// user-interface thread, from the message loop or ProcessPendingMessages, so the program can end in
// order. User-interface thread; a later call replaces the handler.
void RouteEndSignals(std::function<void()> handler);
// An end signal has come and its handler has not run yet. Any thread.
bool EndSignalPending();
// Runs the handler now for an end signal that has come, ahead of the loop's turn to it, so long work
// between two turns (a frame's write) sees the end before it goes on. User-interface thread.
void ServeEndSignals();

// ---------------------------------------------------------------------------------------------
// 3. Messages

// A window procedure: message, wParam, lParam in; result out.
using TWndProc = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;
// A hidden window that only receives messages (posted, sent, WM_TIMER); DeallocateHWnd frees it.
// User-interface thread only.
HWND AllocateHWnd(TWndProc wndProc);
void DeallocateHWnd(HWND window);

// Queues a message for the window's procedure on the user-interface thread. Messages are delivered
// in the order they were posted; a message whose window is gone by then is dropped.
// FALSE for an unknown handle.
BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(window, msg, wParam, lParam);
}
// Runs the window's procedure on the user-interface thread and returns its result. From another
// thread it waits for the call; it returns 0 without running when the handle is unknown or the
// message loop has ended.
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(window, msg, wParam, lParam);
}

// Window timers: WM_TIMER (wParam = id) reaches the window's procedure every `elapse` ms, or the
// procedure given is called instead. Returns the id (non-zero), 0 for an unknown window.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---------------------------------------------------------------------------------------------
// 4. Dialogs and message boxes

// One request to the user. Every message box and every modal dialog or modal wait of the class
// library goes through RunDialog, so the test hooks can answer it and read its text.
struct TDialogRequest {
    enum TKind { dkMessageBox, dkModalWait, dkSelectFolder, dkFont, dkColor };
    TKind Kind = dkMessageBox;
    AnsiString Text;       // message text; for dkSelectFolder the prompt
    AnsiString Caption;    // window title
    UINT Flags = 0;        // MB_* for message boxes
    HWND Window = nullptr; // parent (message box, dialogs) or the window waited for (dkModalWait)
    // In and out values: the folder chosen (in: the start folder) ...
    AnsiString Folder;
    // ... the font chosen (style bits: 1 bold, 2 italic, 4 underline, 8 strike-out) ...
    AnsiString FontName;
    int FontSize = 0; // points
    int FontStyle = 0;
    // ... and the colour chosen (0x00BBGGRR).
    DWORD Color = 0;
};
// Returns the answer: an ID* value (IDOK, IDCANCEL, IDYES ...). For dkModalWait the answer is the
// modal result; when the test hooks answer, the caller hides the window itself afterwards.
//
// Asks the test hooks when one is set. Otherwise, when the environment variable SKARVEL_AUTO_ANSWER is
// non-empty, writes "<Kind>: <caption>: <text>" to standard error (Kind: MessageBox, ModalWait,
// SelectFolder, Font, Color) and answers by itself (AutoAnswer). Otherwise shows the real dialog on
// the user-interface thread: a message box, the folder, font or colour chooser, or for dkModalWait
// shows the window and runs events until it is hidden or destroyed. PostQuitMessage (the orderly end
// a signal or the main window's close brings) ends every one of them without an answer (IDCANCEL,
// or the only button), and none shows while a quit is pending. Returns 0 without showing anything
// when called from another thread after the loop has ended.
int RunDialog(TDialogRequest& request);
// The answer given without a user: IDOK; IDYES for yes/no boxes; IDCANCEL for retry/cancel boxes
// (a retry loop must end) and for the choosers (their values stay unchanged); IDABORT for
// abort/retry/ignore boxes.
int AutoAnswer(const TDialogRequest& request);
// The line written to standard error for an auto-answered request (without the line end).
AnsiString AutoAnswerText(const TDialogRequest& request);

int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxA(window, text, caption, type);
}
void MessageBeep(UINT type);

// ---------------------------------------------------------------------------------------------
// 5. Keyboard

// State of a key: bit 15 set (negative) while down, bit 0 toggled by each press. Modifier and mouse
// button keys also follow the window system's own state.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
// Synthesises a key press (or release with KEYEVENTF_KEYUP) to the focused widget, with the text
// the key gives under the current Shift state.
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, std::uintptr_t extraInfo);
// MAPVK_VK_TO_VSC: PC scan code; MAPVK_VSC_TO_VK: back; MAPVK_VK_TO_CHAR: the unshifted character
// (upper case for letters), 0 when none.
UINT MapVirtualKeyA(UINT code, UINT mapType);
inline UINT MapVirtualKey(UINT code, UINT mapType) {
    return MapVirtualKeyA(code, mapType);
}
// Name of a key from lParam bits 16..23 (scan code) and bit 24 (extended key). Returns the length
// copied (at most size - 1 characters, NUL-terminated), 0 when the key has no name.
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size);
inline int GetKeyNameText(LONG lParam, LPSTR buffer, int size) {
    return GetKeyNameTextA(lParam, buffer, size);
}

// ---------------------------------------------------------------------------------------------
// 6. Mouse and cursors

BOOL GetCursorPos(POINT* point);
// Moves the pointer, kept inside the ClipCursor rectangle when one is set.
BOOL SetCursorPos(int x, int y);
// Confines the pointer to a screen rectangle; nullptr frees it. The window system is not asked to
// confine it: only SetCursorPos clamps to the rectangle, and mouse messages still report where
// the pointer really is, so a control that drags within it clamps its own positions.
BOOL ClipCursor(const RECT* rect);
// The confining rectangle, or the screen when none is set.
BOOL GetClipCursor(RECT* rect);
// Sends every mouse event to the window until ReleaseCapture; returns the previous capture window.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
UINT GetDoubleClickTime();

// Cursor handles: the system shapes (IDC_*) for numbers with a null instance; for a name, the
// cursor file (.cur) compiled in under that resource name, whatever the instance; nullptr for
// anything else. Handles live as long as the process.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    return LoadCursorA(instance, name);
}
// What GetIconInfo tells of a cursor. The bitmaps are not provided (always nullptr).
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
// The hot spot of a cursor handle; FALSE for nullptr.
BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info);
// Shows the cursor over the widget under the pointer; returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Counts shows and hides; the pointer is hidden while the count is negative. Returns the new count.
int ShowCursor(BOOL show);

// ---------------------------------------------------------------------------------------------
// 7. Windows (handles made by the class library's controls)

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Returns TRUE when the window was visible before.
BOOL ShowWindow(HWND window, int command);
// Returns TRUE when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
// Returns the window that had the focus.
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetForegroundWindow(HWND window);
BOOL BringWindowToTop(HWND window);
// Window title (top-level windows).
int GetWindowTextA(HWND window, LPSTR buffer, int size);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// ---------------------------------------------------------------------------------------------
// 8. System metrics and parameters

// The screen size comes from the primary screen; the environment variable SKARVEL_SCREEN_SIZE
// ("800x600") overrides it, for tests of small-screen layouts.
int GetSystemMetrics(int index);
// SPI_GETWORKAREA (pvParam: RECT*), SPI_GETMENUANIMATION (pvParam: BOOL*), SPI_SETMENUANIMATION
// (pvParam: the new value cast to a pointer; a process-wide flag). FALSE for other actions.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni) {
    return SystemParametersInfoA(action, uiParam, pvParam, winIni);
}

// ---------------------------------------------------------------------------------------------
// 9. Clipboard (text only) and shell

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// Text helpers in place of global-memory clipboard data; they work with or without Open/Close.
BOOL SetClipboardText(const AnsiString& text);
AnsiString GetClipboardText();

// Opens a URL or a document with the desktop's opener (xdg-open), or runs a program found on the
// PATH (or given by path) with the parameters, in the folder. Returns a value above 32 on success,
// SE_ERR_FNF when nothing of that name exists.
HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        int showCommand);
inline HINSTANCE ShellExecute(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                              int showCommand) {
    return ShellExecuteA(window, operation, file, parameters, directory, showCommand);
}

// ---------------------------------------------------------------------------------------------
// 10. Window regions, procedures, user data and window DCs (user-interface thread)

using LONG_PTR = std::intptr_t;

// The window shows only the region (window coordinates); null removes it. The window owns the
// region afterwards (it is freed here). Returns 0 for an unknown window.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window region into region; ERROR when the window has none.
int GetWindowRgn(HWND window, HRGN region);
// The procedure messages sent or posted to the window reach; replacing it returns the old one, so
// a caller can put it back (subclassing). An unknown window gives an empty procedure.
TWndProc GetWindowProc(HWND window);
TWndProc SetWindowProc(HWND window, TWndProc proc);
inline constexpr int GWLP_USERDATA = -21;
// Only GWLP_USERDATA is kept; other indices read 0 and are not stored.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value); // returns the previous value
// A DC on the whole window, frame included, for windows that paint from a surface of their own
// (popup menu windows); null for others. Give it back with ReleaseDC.
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Owner-drawn menu items: WM_MEASUREITEM asks an item's size.
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT ODT_MENU = 1;
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};
