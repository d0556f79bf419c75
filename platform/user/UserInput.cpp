// Keyboard and mouse: virtual keys, scan codes and key names, key states, synthesised keys,
// pointer position, confinement and capture, cursor shapes.
#include "user/UserPrivate.h"

#include "gdi/GdiQt.h"
#include "kernel/KernelResources.h"
#include "testing/Probes.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

// A cursor handle holds its shape.
struct HCURSOR__ {
    // Filled in by CreateCursorHandle; CursorFromHandle, SetCursor and GetIconInfo read it back.
    QCursor Cursor;
};

namespace {

// One key: its virtual key, Qt key (and the Qt key it reports with Shift), PC scan code, whether the
// scan code is an extended one, whether it is on the numeric pad, its name and characters.
struct TKeyInfo {
    // The first row holding a given virtual key is the one ByVk, MapVirtualKeyA and keybd_event
    // use. For example, VK_SHIFT finds the "Shift" row and not VK_LSHIFT.
    WORD Vk;
    // Zero for the left and right modifier rows, so ByQtKey never returns them. Qt keys repeat
    // between the main and pad rows (Key_0 for '0' and VK_NUMPAD0), and Pad tells them apart.
    int QtKey;
    // Zero when there is none. ByQtKey also matches this field, so Qt::Key_Exclam maps back to '1'
    // and Qt::Key_Backtab to VK_TAB.
    int QtShiftKey;
    // Returned by MapVirtualKeyA and matched by GetKeyNameTextA against bits 16 to 23 of its
    // lParam.
    BYTE Scan;
    // Compared with bit 24 of the lParam in GetKeyNameTextA. MapVirtualKeyA prefers rows where
    // this is false when a scan code repeats.
    bool Extended;
    // Checked against Qt::KeypadModifier in ByQtKey. keybd_event adds that modifier for these
    // rows.
    bool Pad;
    // The text GetKeyNameTextA copies out.
    const char* Name;
    // Zero for keys that type nothing. For letters this holds the lower case and Shifted holds the
    // upper case, and TextFor swaps the two under Caps Lock.
    char Plain;
    char Shifted;
};

// Order matters where scan codes repeat: the first entry wins for scan-code-to-key lookups.
const TKeyInfo kKeys[] = {
    {VK_BACK, Qt::Key_Backspace, 0, 0x0E, false, false, "Backspace", '\b', '\b'},
    {VK_TAB, Qt::Key_Tab, Qt::Key_Backtab, 0x0F, false, false, "Tab", '\t', '\t'},
    {VK_RETURN, Qt::Key_Return, Qt::Key_Enter, 0x1C, false, false, "Enter", '\r', '\r'},
    {VK_SHIFT, Qt::Key_Shift, 0, 0x2A, false, false, "Shift", 0, 0},
    {VK_CONTROL, Qt::Key_Control, 0, 0x1D, false, false, "Ctrl", 0, 0},
    {VK_MENU, Qt::Key_Alt, Qt::Key_AltGr, 0x38, false, false, "Alt", 0, 0},
    {VK_PAUSE, Qt::Key_Pause, 0, 0x45, true, false, "Pause", 0, 0},
    {VK_CAPITAL, Qt::Key_CapsLock, 0, 0x3A, false, false, "Caps Lock", 0, 0},
    {VK_ESCAPE, Qt::Key_Escape, 0, 0x01, false, false, "Esc", 0x1B, 0x1B},
    {VK_SPACE, Qt::Key_Space, 0, 0x39, false, false, "Space", ' ', ' '},
    {VK_PRIOR, Qt::Key_PageUp, 0, 0x49, true, false, "Page Up", 0, 0},
    {VK_NEXT, Qt::Key_PageDown, 0, 0x51, true, false, "Page Down", 0, 0},
    {VK_END, Qt::Key_End, 0, 0x4F, true, false, "End", 0, 0},
    {VK_HOME, Qt::Key_Home, 0, 0x47, true, false, "Home", 0, 0},
    {VK_LEFT, Qt::Key_Left, 0, 0x4B, true, false, "Left", 0, 0},
    {VK_UP, Qt::Key_Up, 0, 0x48, true, false, "Up", 0, 0},
    {VK_RIGHT, Qt::Key_Right, 0, 0x4D, true, false, "Right", 0, 0},
    {VK_DOWN, Qt::Key_Down, 0, 0x50, true, false, "Down", 0, 0},
    {VK_SNAPSHOT, Qt::Key_Print, 0, 0x37, true, false, "Prnt Scrn", 0, 0},
    {VK_INSERT, Qt::Key_Insert, 0, 0x52, true, false, "Insert", 0, 0},
    {VK_DELETE, Qt::Key_Delete, 0, 0x53, true, false, "Delete", 0, 0},
    {'0', Qt::Key_0, Qt::Key_ParenRight, 0x0B, false, false, "0", '0', ')'},
    {'1', Qt::Key_1, Qt::Key_Exclam, 0x02, false, false, "1", '1', '!'},
    {'2', Qt::Key_2, Qt::Key_At, 0x03, false, false, "2", '2', '@'},
    {'3', Qt::Key_3, Qt::Key_NumberSign, 0x04, false, false, "3", '3', '#'},
    {'4', Qt::Key_4, Qt::Key_Dollar, 0x05, false, false, "4", '4', '$'},
    {'5', Qt::Key_5, Qt::Key_Percent, 0x06, false, false, "5", '5', '%'},
    {'6', Qt::Key_6, Qt::Key_AsciiCircum, 0x07, false, false, "6", '6', '^'},
    {'7', Qt::Key_7, Qt::Key_Ampersand, 0x08, false, false, "7", '7', '&'},
    {'8', Qt::Key_8, Qt::Key_Asterisk, 0x09, false, false, "8", '8', '*'},
    {'9', Qt::Key_9, Qt::Key_ParenLeft, 0x0A, false, false, "9", '9', '('},
    {'A', Qt::Key_A, 0, 0x1E, false, false, "A", 'a', 'A'},
    {'B', Qt::Key_B, 0, 0x30, false, false, "B", 'b', 'B'},
    {'C', Qt::Key_C, 0, 0x2E, false, false, "C", 'c', 'C'},
    {'D', Qt::Key_D, 0, 0x20, false, false, "D", 'd', 'D'},
    {'E', Qt::Key_E, 0, 0x12, false, false, "E", 'e', 'E'},
    {'F', Qt::Key_F, 0, 0x21, false, false, "F", 'f', 'F'},
    {'G', Qt::Key_G, 0, 0x22, false, false, "G", 'g', 'G'},
    {'H', Qt::Key_H, 0, 0x23, false, false, "H", 'h', 'H'},
    {'I', Qt::Key_I, 0, 0x17, false, false, "I", 'i', 'I'},
    {'J', Qt::Key_J, 0, 0x24, false, false, "J", 'j', 'J'},
    {'K', Qt::Key_K, 0, 0x25, false, false, "K", 'k', 'K'},
    {'L', Qt::Key_L, 0, 0x26, false, false, "L", 'l', 'L'},
    {'M', Qt::Key_M, 0, 0x32, false, false, "M", 'm', 'M'},
    {'N', Qt::Key_N, 0, 0x31, false, false, "N", 'n', 'N'},
    {'O', Qt::Key_O, 0, 0x18, false, false, "O", 'o', 'O'},
    {'P', Qt::Key_P, 0, 0x19, false, false, "P", 'p', 'P'},
    {'Q', Qt::Key_Q, 0, 0x10, false, false, "Q", 'q', 'Q'},
    {'R', Qt::Key_R, 0, 0x13, false, false, "R", 'r', 'R'},
    {'S', Qt::Key_S, 0, 0x1F, false, false, "S", 's', 'S'},
    {'T', Qt::Key_T, 0, 0x14, false, false, "T", 't', 'T'},
    {'U', Qt::Key_U, 0, 0x16, false, false, "U", 'u', 'U'},
    {'V', Qt::Key_V, 0, 0x2F, false, false, "V", 'v', 'V'},
    {'W', Qt::Key_W, 0, 0x11, false, false, "W", 'w', 'W'},
    {'X', Qt::Key_X, 0, 0x2D, false, false, "X", 'x', 'X'},
    {'Y', Qt::Key_Y, 0, 0x15, false, false, "Y", 'y', 'Y'},
    {'Z', Qt::Key_Z, 0, 0x2C, false, false, "Z", 'z', 'Z'},
    {VK_LWIN, Qt::Key_Meta, 0, 0x5B, true, false, "Left Windows", 0, 0},
    {VK_APPS, Qt::Key_Menu, 0, 0x5D, true, false, "Application", 0, 0},
    {VK_NUMPAD0, Qt::Key_0, 0, 0x52, false, true, "Num 0", '0', '0'},
    {VK_NUMPAD1, Qt::Key_1, 0, 0x4F, false, true, "Num 1", '1', '1'},
    {VK_NUMPAD2, Qt::Key_2, 0, 0x50, false, true, "Num 2", '2', '2'},
    {VK_NUMPAD3, Qt::Key_3, 0, 0x51, false, true, "Num 3", '3', '3'},
    {VK_NUMPAD4, Qt::Key_4, 0, 0x4B, false, true, "Num 4", '4', '4'},
    {VK_NUMPAD5, Qt::Key_5, 0, 0x4C, false, true, "Num 5", '5', '5'},
    {VK_NUMPAD6, Qt::Key_6, 0, 0x4D, false, true, "Num 6", '6', '6'},
    {VK_NUMPAD7, Qt::Key_7, 0, 0x47, false, true, "Num 7", '7', '7'},
    {VK_NUMPAD8, Qt::Key_8, 0, 0x48, false, true, "Num 8", '8', '8'},
    {VK_NUMPAD9, Qt::Key_9, 0, 0x49, false, true, "Num 9", '9', '9'},
    {VK_MULTIPLY, Qt::Key_Asterisk, 0, 0x37, false, true, "Num *", '*', '*'},
    {VK_ADD, Qt::Key_Plus, 0, 0x4E, false, true, "Num +", '+', '+'},
    {VK_SUBTRACT, Qt::Key_Minus, 0, 0x4A, false, true, "Num -", '-', '-'},
    {VK_DECIMAL, Qt::Key_Period, Qt::Key_Comma, 0x53, false, true, "Num Del", '.', '.'},
    {VK_DIVIDE, Qt::Key_Slash, 0, 0x35, true, true, "Num /", '/', '/'},
    {VK_F1, Qt::Key_F1, 0, 0x3B, false, false, "F1", 0, 0},
    {VK_F2, Qt::Key_F2, 0, 0x3C, false, false, "F2", 0, 0},
    {VK_F3, Qt::Key_F3, 0, 0x3D, false, false, "F3", 0, 0},
    {VK_F4, Qt::Key_F4, 0, 0x3E, false, false, "F4", 0, 0},
    {VK_F5, Qt::Key_F5, 0, 0x3F, false, false, "F5", 0, 0},
    {VK_F6, Qt::Key_F6, 0, 0x40, false, false, "F6", 0, 0},
    {VK_F7, Qt::Key_F7, 0, 0x41, false, false, "F7", 0, 0},
    {VK_F8, Qt::Key_F8, 0, 0x42, false, false, "F8", 0, 0},
    {VK_F9, Qt::Key_F9, 0, 0x43, false, false, "F9", 0, 0},
    {VK_F10, Qt::Key_F10, 0, 0x44, false, false, "F10", 0, 0},
    {VK_F11, Qt::Key_F11, 0, 0x57, false, false, "F11", 0, 0},
    {VK_F12, Qt::Key_F12, 0, 0x58, false, false, "F12", 0, 0},
    {VK_NUMLOCK, Qt::Key_NumLock, 0, 0x45, false, false, "Num Lock", 0, 0},
    {VK_SCROLL, Qt::Key_ScrollLock, 0, 0x46, false, false, "Scroll Lock", 0, 0},
    {VK_LSHIFT, 0, 0, 0x2A, false, false, "Shift", 0, 0},
    {VK_RSHIFT, 0, 0, 0x36, false, false, "Right Shift", 0, 0},
    {VK_LCONTROL, 0, 0, 0x1D, false, false, "Ctrl", 0, 0},
    {VK_RCONTROL, 0, 0, 0x1D, true, false, "Right Ctrl", 0, 0},
    {VK_LMENU, 0, 0, 0x38, false, false, "Alt", 0, 0},
    {VK_RMENU, 0, 0, 0x38, true, false, "Right Alt", 0, 0},
    {VK_OEM_1, Qt::Key_Semicolon, Qt::Key_Colon, 0x27, false, false, ";", ';', ':'},
    {VK_OEM_PLUS, Qt::Key_Equal, Qt::Key_Plus, 0x0D, false, false, "=", '=', '+'},
    {VK_OEM_COMMA, Qt::Key_Comma, Qt::Key_Less, 0x33, false, false, ",", ',', '<'},
    {VK_OEM_MINUS, Qt::Key_Minus, Qt::Key_Underscore, 0x0C, false, false, "-", '-', '_'},
    {VK_OEM_PERIOD, Qt::Key_Period, Qt::Key_Greater, 0x34, false, false, ".", '.', '>'},
    {VK_OEM_2, Qt::Key_Slash, Qt::Key_Question, 0x35, false, false, "/", '/', '?'},
    {VK_OEM_3, Qt::Key_QuoteLeft, Qt::Key_AsciiTilde, 0x29, false, false, "`", '`', '~'},
    {VK_OEM_4, Qt::Key_BracketLeft, Qt::Key_BraceLeft, 0x1A, false, false, "[", '[', '{'},
    {VK_OEM_5, Qt::Key_Backslash, Qt::Key_Bar, 0x2B, false, false, "\\", '\\', '|'},
    {VK_OEM_6, Qt::Key_BracketRight, Qt::Key_BraceRight, 0x1B, false, false, "]", ']', '}'},
    {VK_OEM_7, Qt::Key_Apostrophe, Qt::Key_QuoteDbl, 0x28, false, false, "'", '\'', '"'},
};

// A linear search that returns the first row with the virtual key, or null when the key is not in
// the table.
const TKeyInfo* ByVk(WORD vk) {
    for (const auto& k : kKeys) {
        if (k.Vk == vk) return &k;
    }
    return nullptr;
}

// The first pass searches the rows whose Pad equals the flag. The second pass runs only for pad
// keys and falls back to the main rows. For example, Qt::Key_Enter with the keypad modifier has no
// pad row, so it finds VK_RETURN through its QtShiftKey. Qt::Key_0 gives VK_NUMPAD0 with the
// modifier and '0' without it.
const TKeyInfo* ByQtKey(int key, bool pad) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantPad = pass == 0 ? pad : !pad;
        if (pass == 1 && !pad) break; // a key off the pad never maps to a pad key
        for (const auto& k : kKeys) {
            // A key of 0 never matches, and neither does a row whose QtKey is 0. Matching
            // QtShiftKey lets shifted Qt keys such as Key_AltGr resolve to VK_MENU.
            if (k.Pad == wantPad && k.QtKey != 0 && key != 0 && (k.QtKey == key || k.QtShiftKey == key))
                return &k;
        }
    }
    return nullptr;
}

// Key states: bit 7 down, bit 0 toggled by each press.
std::array<std::atomic<std::uint8_t>, 256>& KeyStates() {
    // Allocated on first use and never deleted, so the array stays valid for calls made during
    // static destruction. Every slot starts at zero, meaning up and not toggled.
    static auto* states = new std::array<std::atomic<std::uint8_t>, 256>();
    return *states;
}

// Virtual key 0 and anything above 255 are ignored, which also drops the 0 that TranslateKeyEvent
// leaves for unknown keys. The toggle bit flips only when a key goes from up to down, so
// auto-repeat presses do not toggle it. Trace: 0x00, press gives 0x81, repeated press stays 0x81,
// release gives 0x01, press gives 0x80.
void SetKeyDown(WORD vk, bool down) {
    if (vk == 0 || vk > 255) return;
    auto& s = KeyStates()[vk];
    std::uint8_t old = s.load();
    std::uint8_t now = 0;
    // On failure compare_exchange_weak reloads old, and the new value is recomputed from it. A
    // concurrent change to the same key is therefore folded in rather than overwritten.
    do {
        const bool wasDown = (old & 0x80) != 0;
        now = down ? static_cast<std::uint8_t>(0x80 | (wasDown ? (old & 1) : ((old & 1) ^ 1)))
                   : static_cast<std::uint8_t>(old & 1);
    } while (!s.compare_exchange_weak(old, now));
}

// Slot 0 is never set by SetKeyDown, so IsDown(0) is false.
bool IsDown(WORD vk) {
    return vk <= 255 && (KeyStates()[vk].load() & 0x80) != 0;
}

// Asks the window system for the modifier keys: a round trip each time, so never per message.
Qt::KeyboardModifiers QueryModifiers() {
    // The probe is called only when a test has set it, once before each real query.
    if (TestProbes::ModifierQueried) TestProbes::ModifierQueried();
    return QGuiApplication::queryKeyboardModifiers();
}

// The modifiers the input event being handled carries (the latest key, mouse or wheel event).
std::atomic<int> EventModifiers{0};

// Forgets key presses whose release cannot have reached us: the release of a key held while the
// keyboard moved to another window (Alt of Alt+F4 when the window closes, a key held while a
// window manager closes or hides the window) goes elsewhere. Modifiers take the window system's
// state; other keys count as up. Without this a lost Alt release would leave every synthetic key
// stroke (the on-screen keyboard's) an Alt chord that types nothing.
void ForgetLostKeys() {
    // One query serves the whole scan of all 255 keys.
    const Qt::KeyboardModifiers mods = QueryModifiers();
    for (int vk = 1; vk < 256; ++vk) {
        if (!IsDown(static_cast<WORD>(vk))) continue;
        bool down = false;
        switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            down = mods & Qt::ShiftModifier;
            break;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            down = mods & Qt::ControlModifier;
            break;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            down = mods & Qt::AltModifier;
            break;
        case VK_LBUTTON:
        case VK_RBUTTON:
        case VK_MBUTTON:
            down = true; // buttons follow every mouse event
            break;
        default:
            break;
        }
        // This only clears keys. A key the window system reports down but that was never tracked
        // stays up, and the toggle bit is kept.
        if (!down) SetKeyDown(static_cast<WORD>(vk), false);
    }
}

// Follows key and button events application-wide, so GetKeyState reflects them.
class TInputTracker : public QObject {
protected:
    // The filter is installed on the application, so it sees events for every object. It never
    // consumes any: every event continues to its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event of any type is reported here before it is examined.
        UserPrivate::EventsReceived();
        switch (event->type()) {
        // For the two window events, only targets that are top-level windows trigger the scan, so
        // child widgets receiving them do not repeat it. ApplicationDeactivate triggers it
        // whatever the target.
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationDeactivate:
            // The keyboard moves between windows: releases may have gone elsewhere.
            if (event->type() == QEvent::ApplicationDeactivate ||
                (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
                ForgetLostKeys();
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            // These events only record modifiers. Button states change only on press and release.
            EventModifiers = static_cast<int>(static_cast<QInputEvent*>(event)->modifiers().toInt());
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            EventModifiers = static_cast<int>(key->modifiers().toInt());
            const bool down = event->type() == QEvent::KeyPress;
            // The key is translated with the same table keybd_event uses. Unknown keys give
            // virtual key 0, which SetKeyDown ignores.
            const WORD vk = TranslateKeyEvent(key).VirtualKey;
            SetKeyDown(vk, down);
            // Qt reports only the generic modifier key, so the left-hand variant is kept in step
            // with it. The right-hand variants change only through keybd_event.
            if (vk == VK_SHIFT) SetKeyDown(VK_LSHIFT, down);
            if (vk == VK_CONTROL) SetKeyDown(VK_LCONTROL, down);
            if (vk == VK_MENU) SetKeyDown(VK_LMENU, down);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            EventModifiers = static_cast<int>(mouse->modifiers().toInt());
            const Qt::MouseButtons buttons = mouse->buttons();
            // buttons() holds the state after the event, so releasing the left button clears
            // VK_LBUTTON while other held buttons stay down.
            SetKeyDown(VK_LBUTTON, buttons & Qt::LeftButton);
            SetKeyDown(VK_RBUTTON, buttons & Qt::RightButton);
            SetKeyDown(VK_MBUTTON, buttons & Qt::MiddleButton);
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Allocated once and never deleted. It guards gClipSet and gClip. It is not recursive, so no
// caller may hold it while calling ClampToClip.
std::mutex& InputMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// While this is false there is no confinement and gClip is not read.
bool gClipSet = false;
RECT gClip;
// A QPointer becomes null when the widget is deleted, so GetCapture then reports no capture.
QPointer<QWidget> gCaptureWidget;
HWND gCapture = nullptr;
// The last handle given to SetCursor; null stands for a blank cursor.
HCURSOR gCurrentCursor = nullptr;
// The cursor is hidden while this is negative. ShowCursor moves it by one per call.
int gShowCount = 0;

// Ctrl with a letter gives the control code, for example Ctrl+C gives character 3. Caps Lock swaps
// the case of letters only, so Caps Lock with Shift and 'A' gives 'a', while digits ignore it.
// Rows with no character give an empty string.
QString TextFor(const TKeyInfo* k, bool shift, bool ctrl, bool caps) {
    if (!k) return {};
    if (ctrl && k->Vk >= 'A' && k->Vk <= 'Z') return QString(QChar(k->Vk - 'A' + 1));
    char c = shift ? k->Shifted : k->Plain;
    if (k->Vk >= 'A' && k->Vk <= 'Z' && caps) c = (shift ? k->Plain : k->Shifted);
    return c ? QString(QChar(c)) : QString();
}

} // namespace

namespace UserPrivate {
// The tracker has no parent and is never removed, so key states are followed for the rest of the
// application's life. The application object must already exist, because instance() is
// dereferenced.
void InstallInputTracking() {
    QCoreApplication::instance()->installEventFilter(new TInputTracker);
}
} // namespace UserPrivate

// ---------------------------------------------------------------------------------------------
// Keyboard

TKeyTranslation TranslateKeyEvent(const QKeyEvent* event) {
    // Fields are set only when a key row or character is found; anything else keeps the defaults
    // of TKeyTranslation.
    TKeyTranslation t;
    const bool pad = event->modifiers() & Qt::KeypadModifier;
    const TKeyInfo* k = ByQtKey(event->key(), pad);
    if (k) t.VirtualKey = k->Vk;
    // Ctrl held together with Alt does not count as control, so Ctrl+Alt+letter falls through to
    // the text the event carries.
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
    // For example, Ctrl+A gives Char 1, whatever text Qt supplied.
    if (ctrl && k && k->Vk >= 'A' && k->Vk <= 'Z') {
        t.Char = static_cast<char>(k->Vk - 'A' + 1);
    } else if (!event->text().isEmpty()) {
        // Only the first UTF-16 unit is used, and only values below 0x7F are stored. Any other
        // character leaves Char as it was.
        const char16_t c = event->text().at(0).unicode();
        if (c < 0x7F) t.Char = static_cast<char>(c);
    } else if (k && !ctrl) {
        // This runs when the event has no text. For example, Qt::Key_2 with Shift and empty text
        // gives '@'. With Ctrl held and a key that is not a letter, no character is produced.
        t.Char = (event->modifiers() & Qt::ShiftModifier) ? k->Shifted : k->Plain;
    }
    return t;
}

// Gives 0 for unknown keys and for the left and right modifier rows, whose QtKey is 0.
int QtKeyFromVirtualKey(WORD virtualKey) {
    const TKeyInfo* k = ByVk(virtualKey);
    return k ? k->QtKey : 0;
}

// Bit 15 reports down and bit 0 reports the toggle. For example, Caps Lock toggled on and not held
// gives 0x0001. Off the interface thread, only the tracked state is used.
SHORT GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    const WORD vk = static_cast<WORD>(virtualKey);
    std::uint8_t state = KeyStates()[vk].load();
    if (IsUserInterfaceThread()) {
        // The window system knows about modifiers and buttons pressed outside our windows too.
        bool down = false;
        // The buttons are queried on every call, even for keys that do not use them.
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        switch (vk) {
        case VK_SHIFT:
            down = QueryModifiers() & Qt::ShiftModifier;
            break;
        case VK_CONTROL:
            down = QueryModifiers() & Qt::ControlModifier;
            break;
        case VK_MENU:
            down = QueryModifiers() & Qt::AltModifier;
            break;
        case VK_LBUTTON:
            down = buttons & Qt::LeftButton;
            break;
        case VK_RBUTTON:
            down = buttons & Qt::RightButton;
            break;
        case VK_MBUTTON:
            down = buttons & Qt::MiddleButton;
            break;
        default:
            break;
        }
        // The window system can only add the down bit here, never clear a tracked one.
        if (down) state |= 0x80;
    }
    return static_cast<SHORT>((state & 0x80 ? 0x8000 : 0) | (state & 1));
}

// Answers from the modifiers of the last key, mouse or wheel event, with no round trip to the
// window system. The left and right variants and all other keys give false.
bool EventModifierDown(int virtualKey) {
    const int mods = EventModifiers.load();
    switch (virtualKey) {
    case VK_SHIFT:
        return mods & Qt::ShiftModifier;
    case VK_CONTROL:
        return mods & Qt::ControlModifier;
    case VK_MENU:
        return mods & Qt::AltModifier;
    default:
        return false;
    }
}

// The toggle bit is dropped, so this follows the same interface-thread rules as GetKeyState.
SHORT GetAsyncKeyState(int virtualKey) {
    return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

// The scan code and extra information are ignored. The key state changes and the event is posted
// on the interface thread.
void keybd_event(BYTE virtualKey, BYTE, DWORD flags, std::uintptr_t) {
    const bool down = !(flags & KEYEVENTF_KEYUP);
    CallOnUserInterfaceThread(
        [virtualKey, down] {
            // Left and right modifiers also set the generic key, so the IsDown checks below see
            // them. A generic key does not set the sided ones here.
            SetKeyDown(virtualKey, down);
            if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT) SetKeyDown(VK_SHIFT, down);
            if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL) SetKeyDown(VK_CONTROL, down);
            if (virtualKey == VK_LMENU || virtualKey == VK_RMENU) SetKeyDown(VK_MENU, down);
            QWidget* target = QApplication::focusWidget();
            if (!target) target = QApplication::activeWindow();
            // With no focus widget and no active window, the key state still changes but no event
            // is sent.
            if (!target) return;
            const TKeyInfo* k = ByVk(virtualKey);
            // These states include keys really held on the keyboard, so a synthetic 'a' with a
            // physical Shift down arrives as 'A'.
            const bool shift = IsDown(VK_SHIFT), ctrl = IsDown(VK_CONTROL), alt = IsDown(VK_MENU);
            const bool caps = KeyStates()[VK_CAPITAL].load() & 1;
            Qt::KeyboardModifiers mods;
            if (shift) mods |= Qt::ShiftModifier;
            if (ctrl) mods |= Qt::ControlModifier;
            if (alt) mods |= Qt::AltModifier;
            if (k && k->Pad) mods |= Qt::KeypadModifier;
            int qtKey = k ? k->QtKey : 0;
            // Return and Alt keep their plain Qt key. Otherwise Shift+Return would arrive as
            // Key_Enter and Shift+Alt as Key_AltGr.
            if (k && shift && k->QtShiftKey && k->Vk != VK_RETURN && k->Vk != VK_MENU) qtKey = k->QtShiftKey;
            const QString text = alt ? QString() : TextFor(k, shift, ctrl, caps);
            // Qt takes ownership of the posted event. On delivery it passes through TInputTracker,
            // which maps it back through ByQtKey. Shift+'1' is sent as Key_Exclam and still
            // resolves to '1', and sided modifiers are sent as key 0 and are ignored there.
            QCoreApplication::postEvent(
                target, new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, mods, text));
        },
        false);
}

// Only the four listed mapping types are handled; any other gives 0.
UINT MapVirtualKeyA(UINT code, UINT mapType) {
    switch (mapType) {
    case MAPVK_VK_TO_VSC: {
        const TKeyInfo* k = ByVk(static_cast<WORD>(code));
        // The extended flag is not part of the result, so VK_RCONTROL gives 0x1D, the same as
        // VK_LCONTROL.
        return k ? k->Scan : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        // The plain (not extended) key owns the scan code when both share it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& k : kKeys) {
                if (k.Scan == code && (pass == 1 || !k.Extended)) return k.Vk;
            }
        }
        return 0;
    case MAPVK_VK_TO_CHAR: {
        const TKeyInfo* k = ByVk(static_cast<WORD>(code));
        if (!k || !k->Plain) return 0;
        // Letters come back as their upper-case virtual key. Other keys give their plain
        // character, and keys with no character give 0.
        if (k->Vk >= 'A' && k->Vk <= 'Z') return k->Vk;
        return static_cast<unsigned char>(k->Plain);
    }
    default:
        return 0;
    }
}

// Bits 16 to 23 of lParam hold the scan code and bit 24 the extended flag. An exact match is tried
// first, then any row with the scan code. For example, 0x1D extended gives "Right Ctrl", 0x35
// plain gives "/" and 0x35 extended gives "Num /".
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const BYTE scan = static_cast<BYTE>((lParam >> 16) & 0xFF);
    const bool extended = (lParam >> 24) & 1;
    const TKeyInfo* found = nullptr;
    for (const auto& k : kKeys) {
        if (k.Scan == scan && k.Extended == extended) {
            found = &k;
            break;
        }
    }
    if (!found) {
        for (const auto& k : kKeys) {
            if (k.Scan == scan) {
                found = &k;
                break;
            }
        }
    }
    // The buffer holds an empty string when no key is found.
    buffer[0] = '\0';
    if (!found) return 0;
    // The name is cut to size - 1 characters so the terminator always fits. The return value
    // counts the characters copied without the terminator.
    const int length = std::min(static_cast<int>(std::strlen(found->Name)), size - 1);
    std::memcpy(buffer, found->Name, static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

// ---------------------------------------------------------------------------------------------
// Mouse

namespace {
// Right and bottom are exclusive. For example, clip {0,0,100,50} turns (150,-5) into (99,0).
POINT ClampToClip(POINT p) {
    std::lock_guard lock(InputMutex());
    if (!gClipSet) return p;
    p.x = std::max(gClip.left, std::min(p.x, gClip.right - 1));
    p.y = std::max(gClip.top, std::min(p.y, gClip.bottom - 1));
    return p;
}
} // namespace

// Reports the real pointer position with no clamping.
BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

// Returns TRUE whether or not the window system moved the pointer.
BOOL SetCursorPos(int x, int y) {
    const POINT p = ClampToClip(POINT{x, y});
    QCursor::setPos(p.x, p.y);
    return TRUE;
}

// The lock is held only in this block, because ClampToClip takes the same mutex. An empty or
// inverted rectangle removes confinement just as null does.
BOOL ClipCursor(const RECT* rect) {
    {
        std::lock_guard lock(InputMutex());
        gClipSet = rect != nullptr && rect->right > rect->left && rect->bottom > rect->top;
        if (gClipSet) gClip = *rect;
    }
    // The pointer is moved into a new rectangle straight away. For an invalid rectangle, gClipSet
    // is false and the clamp leaves the point alone.
    if (rect) {
        POINT p;
        GetCursorPos(&p);
        const POINT q = ClampToClip(p);
        if (q.x != p.x || q.y != p.y) QCursor::setPos(q.x, q.y);
    }
    return TRUE;
}

// Returns false and leaves rect untouched when there is no confinement.
bool GetCursorClip(RECT* rect) {
    std::lock_guard lock(InputMutex());
    if (gClipSet && rect) *rect = gClip;
    return gClipSet;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return FALSE;
    // Without confinement the whole screen is reported, as UserPrivate::ScreenRect gives it.
    if (!GetCursorClip(rect)) *rect = UserPrivate::ScreenRect();
    return TRUE;
}

// A handle with no widget clears the capture. The grab happens only for a visible widget, though
// an invisible one still counts as holding capture. The previous holder is told after the change,
// with the new handle (or null) as lParam. Setting the same window again sends nothing.
HWND SetCapture(HWND window) {
    HWND previous = GetCapture();
    if (gCaptureWidget) gCaptureWidget->releaseMouse();
    gCaptureWidget = WidgetFromHandle(window);
    gCapture = gCaptureWidget ? window : nullptr;
    if (gCaptureWidget && gCaptureWidget->isVisible()) gCaptureWidget->grabMouse();
    if (previous && previous != gCapture)
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(gCapture));
    return previous;
}

BOOL ReleaseCapture() {
    HWND previous = GetCapture();
    if (gCaptureWidget) gCaptureWidget->releaseMouse();
    gCaptureWidget = nullptr;
    gCapture = nullptr;
    // Returns TRUE even when nothing held capture. A previous holder is notified with lParam 0.
    if (previous) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    // Null once the widget is deleted or the handle is no longer a window.
    return gCaptureWidget && IsWindow(gCapture) ? gCapture : nullptr;
}

UINT GetDoubleClickTime() {
    // Without an application object there are no style hints, so 500 ms is returned.
    if (!QGuiApplication::instance()) return 500;
    return static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// ---------------------------------------------------------------------------------------------
// Cursors

HCURSOR CreateCursorHandle(const QCursor& cursor) {
    // Each call makes a new handle. LoadCursorA and LoadCursorResource keep theirs in caches, one
    // per name or id.
    return new HCURSOR__{cursor};
}

QCursor CursorFromHandle(HCURSOR cursor) {
    // A null handle gives the arrow.
    return cursor ? cursor->Cursor : QCursor(Qt::ArrowCursor);
}

namespace {
// Reads a little-endian value; for example, bytes 34 12 give 0x1234. The caller must make sure
// that many bytes are readable.
unsigned ReadLe(const unsigned char* p, int bytes) {
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The picture of a device-independent bitmap as stored in cursor files: a BITMAPINFOHEADER, the
// palette, the colour rows then the 1-bit transparency mask rows, both bottom-up, and a height
// that counts both. Null for what it cannot read.
QImage ImageFromCursorBitmap(const unsigned char* p, std::size_t size) {
    if (size < 40) return QImage();
    const unsigned header = ReadLe(p, 4);
    const int width = static_cast<int>(ReadLe(p + 4, 4));
    // The stored height counts the colour rows and the mask rows, so a 32x64 header describes a
    // 32x32 picture.
    const int height = static_cast<int>(ReadLe(p + 8, 4)) / 2;
    const unsigned bits = ReadLe(p + 14, 2);
    const unsigned compression = ReadLe(p + 16, 4);
    unsigned colours = ReadLe(p + 32, 4);
    // Only uncompressed pictures of at most 256 pixels each way are read. The header must fit
    // inside the data.
    if (header < 40 || header > size || width <= 0 || height <= 0 || width > 256 || height > 256 ||
        compression != 0)
        return QImage();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return QImage();
    // A colour count of 0, or one beyond what the bit depth can index, means the full palette of
    // 2^bits entries.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
    if (bits > 8) colours = 0;
    // The palette starts right after the header, whose first field gives its size.
    const std::size_t palette = header;
    // Rows are padded to 4 bytes. For example, width 32 at 4 bits gives 16 bytes per colour row
    // and 4 bytes per mask row.
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t xorAt = palette + 4 * static_cast<std::size_t>(colours);
    const std::size_t andAt = xorAt + xorStride * static_cast<std::size_t>(height);
    // The palette and colour rows must fit. The mask is used only when it fits too.
    if (andAt > size) return QImage();
    const bool hasMask = andAt + andStride * static_cast<std::size_t>(height) <= size;
    QImage img(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so picture row y reads stored row height - 1 - y.
        const unsigned char* row = p + xorAt + xorStride * static_cast<std::size_t>(height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits == 32) {
                const unsigned char* q = row + 4 * x;
                // Stored byte order is blue, green, red, alpha. Any non-zero alpha switches off
                // the mask.
                line[x] = qRgba(q[2], q[1], q[0], q[3]);
                anyAlpha = anyAlpha || q[3] != 0;
            } else if (bits == 24) {
                const unsigned char* q = row + 3 * x;
                line[x] = qRgb(q[2], q[1], q[0]);
            } else {
                const int perByte = 8 / static_cast<int>(bits);
                // The leftmost pixel sits in the high bits. For example, at 4 bits x = 3 reads the
                // low nibble of byte 1.
                const int shift = 8 - static_cast<int>(bits) * (x % perByte + 1);
                const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                // Indices beyond the palette use its last entry.
                const unsigned char* q = p + palette + 4 * std::min(index, colours - 1);
                line[x] = qRgb(q[2], q[1], q[0]);
            }
        }
    }
    // Without alpha in the colours, the mask says which pixels show.
    if (!anyAlpha && hasMask) {
        // A set mask bit makes the pixel fully transparent.
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = p + andAt + andStride * static_cast<std::size_t>(height - 1 - y);
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x)
                if ((row[x / 8] >> (7 - x % 8)) & 1) line[x] = qRgba(0, 0, 0, 0);
        }
    } else if (!anyAlpha) {
        // With no alpha and no mask, nothing says which pixels show, so the picture is refused.
        return QImage();
    }
    return img;
}

// A cursor from the bytes of a .cur file: a six-byte header (0, type 2, image count), one
// sixteen-byte entry per image (size, hot spot, length and offset of the image) and the images,
// each a bitmap as above or a PNG file. The first image is used.
bool CursorFromFile(const unsigned char* p, std::size_t size, QCursor& cursor) {
    // 22 bytes is the header plus the first entry. The image count must be non-zero, but only the
    // first image is read.
    if (size < 22 || ReadLe(p, 2) != 0 || ReadLe(p + 2, 2) != 2 || ReadLe(p + 4, 2) == 0) return false;
    const unsigned char* entry = p + 6;
    const int hotX = static_cast<int>(ReadLe(entry + 4, 2));
    const int hotY = static_cast<int>(ReadLe(entry + 6, 2));
    const std::size_t length = ReadLe(entry + 8, 4);
    const std::size_t offset = ReadLe(entry + 12, 4);
    // The test subtracts rather than adds, so a huge offset plus length cannot wrap around. At
    // least 8 bytes ensures the 4-byte signature test stays in range.
    if (offset > size || length > size - offset || length < 8) return false;
    const unsigned char* image = p + offset;
    static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    // fromRawData does not copy, so the bytes must outlive the ReadPicture call. An image that
    // does not start with the PNG signature goes to the bitmap reader.
    QImage img = std::memcmp(image, png, sizeof png) == 0
                     ? ReadPicture(QByteArray::fromRawData(reinterpret_cast<const char*>(image),
                                                           static_cast<qsizetype>(length)),
                                   "png")
                     : ImageFromCursorBitmap(image, length);
    if (img.isNull()) return false;
    // Hot spots outside the picture are clamped to its edge.
    cursor = QCursor(QPixmap::fromImage(img), std::clamp(hotX, 0, img.width() - 1),
                     std::clamp(hotY, 0, img.height() - 1));
    return true;
}

// The cursor compiled in under a resource name; handles are made once per name.
HCURSOR LoadCursorResource(const char* name) {
    static std::mutex mutex;
    static std::map<std::string, HCURSOR> handles;
    // The cache key is the name in upper case, so "hand" and "Hand" share a handle.
    // FindResourceBytes still receives the name as given.
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::lock_guard lock(mutex);
    auto it = handles.find(key);
    if (it != handles.end()) return it->second;
    const TResourceBytes* r = FindResourceBytes(name);
    QCursor cursor;
    // Failures are not cached and are retried on the next call. Without an application object no
    // cursor is built.
    if (!r || !QGuiApplication::instance() || !CursorFromFile(r->Data, r->Size, cursor)) return nullptr;
    return handles[key] = CreateCursorHandle(cursor);
}
} // namespace

BOOL GetIconInfo(HCURSOR cursor, ICONINFO* info) {
    if (!cursor || !info) return FALSE;
    // Only the hot spot is filled. The first field is FALSE, the bitmaps are null and negative
    // coordinates become 0.
    const QPoint hot = cursor->Cursor.hotSpot();
    *info = ICONINFO{FALSE, static_cast<DWORD>(std::max(0, hot.x())),
                     static_cast<DWORD>(std::max(0, hot.y())), nullptr, nullptr};
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    // Values of at least 0x10000 are treated as pointers to resource names. Smaller values are
    // numeric ids.
    if (id >= 0x10000) return LoadCursorResource(name);
    // Numeric ids are served only without an instance, from the built-in shapes below.
    if (instance) return nullptr;
    static const std::map<std::uintptr_t, Qt::CursorShape> shapes = {
        {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
        {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
    };
    auto it = shapes.find(id);
    // Ids missing from the table give null.
    if (it == shapes.end()) return nullptr;
    static std::mutex mutex;
    static std::map<std::uintptr_t, HCURSOR> handles;
    std::lock_guard lock(mutex);
    // operator[] inserts a null entry on first use, and it is filled in once. Every later call for
    // the id returns the same handle.
    HCURSOR& h = handles[id];
    if (!h) h = CreateCursorHandle(QCursor(it->second));
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = gCurrentCursor;
    gCurrentCursor = cursor;
    // Only the widget under the pointer at the time of the call changes. When the pointer is over
    // no widget of ours, the handle is only recorded. A null handle gives a blank cursor.
    if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
        under->setCursor(cursor ? CursorFromHandle(cursor) : QCursor(Qt::BlankCursor));
    return previous;
}

HCURSOR GetCursor() {
    return gCurrentCursor;
}

// The blank override is pushed once, when the count drops below zero, and popped once, when it
// climbs back to zero. Trace from 0: hide gives -1 and blanks the cursor, hide gives -2, show
// gives -1, show gives 0 and restores it.
int ShowCursor(BOOL show) {
    const int before = gShowCount;
    gShowCount += show ? 1 : -1;
    if (before >= 0 && gShowCount < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (before < 0 && gShowCount >= 0) QGuiApplication::restoreOverrideCursor();
    return gShowCount;
}
