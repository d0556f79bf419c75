// Operations on window handles, system metrics and parameters, the clipboard and the shell.
#include "user/UserPrivate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A null pointer gives a null QString rather than an empty one; any other text is read as UTF-8.
QString Q(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// RECT right and bottom lie one past the last pixel, so they are built from width and height
// rather than QRect::right(). For example, QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// SKARVEL_SCREEN_SIZE="WxH" when set and well-formed.
bool ScreenOverride(int* width, int* height) {
    const char* value = std::getenv("SKARVEL_SCREEN_SIZE");
    if (!value || !*value) return false;
    int w = 0, h = 0;
    char extra = 0;
    // The trailing %c makes trailing text count as malformed. "800x600" yields 2 conversions and
    // passes, while "800x600px" yields 3 and is rejected, as are zero and negative sizes.
    if (std::sscanf(value, "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

// SystemParametersInfoA reads and writes this flag; no real desktop setting lies behind it.
std::atomic<bool> gMenuAnimation{true};
// A process-wide flag standing for the clipboard being open. It is not tied to the window handle
// passed to OpenClipboard.
bool gClipboardOpen = false;

// These are the window types that OwnerWindow climbs past to reach the window a menu or tip
// belongs to.
bool IsPopupWindow(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

} // namespace

namespace UserPrivate {

QWidget* WidgetOfWindow(const QWindow* window) {
    if (!window) return nullptr;
    // A linear search of the top-level widgets. A QWindow that backs no top-level widget gives
    // null.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

RECT ScreenRect() {
    int w = 0, h = 0;
    // The environment override comes before any real screen.
    if (ScreenOverride(&w, &h)) return RECT{0, 0, w, h};
    if (QGuiApplication::instance()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) return ToRect(screen->geometry());
    }
    // Used only when there is no application object or primary screen.
    return RECT{0, 0, 1024, 768};
}
RECT WorkAreaRect() {
    int w = 0, h = 0;
    // With the override set, the work area equals the whole override screen.
    if (ScreenOverride(&w, &h)) return RECT{0, 0, w, h};
    if (QGuiApplication::instance()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) return ToRect(screen->availableGeometry());
    }
    // Without a screen, this falls back to ScreenRect and so to its 1024x768 default.
    return ScreenRect();
}
} // namespace UserPrivate

// ---------------------------------------------------------------------------------------------
// Windows

QWidget* OwnerWindow(QWidget* widget) {
    // A null widget starts the climb from the active window, which may itself be null.
    QWidget* w = widget ? widget->window() : QApplication::activeWindow();
    // Menus open from menus; the bound only stops a loop of transient parents.
    for (int depth = 0; w && IsPopupWindow(w); ++depth) {
        // After 64 popup steps the result is null rather than a popup.
        if (depth == 64) return nullptr;
        if (QWidget* parent = w->parentWidget())
            w = parent->window();
        else
            w = w->windowHandle() ? UserPrivate::WidgetOfWindow(w->windowHandle()->transientParent()) : nullptr;
    }
    return w;
}

BOOL IsWindowVisible(HWND window) {
    QWidget* w = WidgetFromHandle(window);
    // A missing window counts as hidden.
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    QWidget* w = WidgetFromHandle(window);
    return w && w->isEnabled() ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    // RECT edges become a QRect's width and height. The erase flag is ignored, and update only
    // schedules a paint.
    if (rect)
        w->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->update();
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    // A hidden widget is not painted, yet the call still succeeds.
    if (w->isVisible()) w->repaint();
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    QWidget* w = WidgetFromHandle(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->width(), w->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* w = WidgetFromHandle(window);
    if (!w || !rect) return FALSE;
    // For a top-level window the frame geometry includes the window manager's decoration. A
    // child's rectangle is its own area mapped to screen coordinates.
    if (w->isWindow()) {
        *rect = ToRect(w->frameGeometry());
    } else {
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        *rect = RECT{origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
    }
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    QWidget* w = WidgetFromHandle(window);
    if (!w || !point) return FALSE;
    const QPoint p = w->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    QWidget* w = WidgetFromHandle(window);
    if (!w || !point) return FALSE;
    const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

// The steps run in a fixed order: move, resize, stacking, then show and hide. With both show and
// hide flags set, the window ends hidden.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    if (!(flags & SWP_NOMOVE)) w->move(x, y);
    // Negative sizes are clamped to zero.
    if (!(flags & SWP_NOSIZE)) w->resize(std::max(0, cx), std::max(0, cy));
    if (!(flags & SWP_NOZORDER)) {
        // Only top-level windows toggle the stay-on-top flag. For a child, HWND_TOPMOST falls
        // through to a plain raise.
        if (w->isWindow() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
            const bool topmost = insertAfter == HWND_TOPMOST;
            if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != topmost) {
                const bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost); // hides a shown window
                // Changing the flag hides a shown window, so it is shown again to keep its
                // visibility.
                if (visible) w->show();
            }
        } else if (insertAfter == HWND_BOTTOM) {
            w->lower();
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            w->raise();
        } else if (QWidget* below = WidgetFromHandle(insertAfter)) {
            // stackUnder only orders siblings, so a window under another parent is left in place.
            if (below->parentWidget() == w->parentWidget()) w->stackUnder(below);
        }
    }
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    // As in Win32, the result is the visibility before the call, not whether the command worked.
    const BOOL wasVisible = w->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Child widgets cannot be minimised, maximised or restored, so for them these commands
        // only show.
        if (w->isWindow())
            w->showMinimized();
        else
            w->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (w->isWindow())
            w->showMaximized();
        else
            w->show();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (w->isWindow())
            w->showNormal();
        else
            w->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA: {
        // The no-activate attribute is set only for this show, then restored to its old value.
        const bool old = w->testAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, old);
        break;
    }
    default:
        w->show();
        break;
    }
    return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    // Returns TRUE when the window was disabled before the call.
    const BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(enable != FALSE);
    return wasDisabled;
}

HWND GetFocus() {
    return HandleOfWidgetOrParent(QApplication::focusWidget());
}

HWND SetFocus(HWND window) {
    // The focus is read before it is moved, so the old focus is what comes back.
    HWND previous = GetFocus();
    if (QWidget* w = WidgetFromHandle(window)) {
        // A widget that refuses focus would ignore setFocus, so it is first given StrongFocus.
        if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::StrongFocus);
        w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

BOOL SetForegroundWindow(HWND window) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    // Raising and activating work on the top-level window holding the widget, not on the widget
    // itself.
    w->window()->raise();
    w->window()->activateWindow();
    return TRUE;
}

BOOL BringWindowToTop(HWND window) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    w->raise();
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The buffer is terminated first, so any failure after this leaves it as an empty string.
    buffer[0] = '\0';
    QWidget* w = WidgetFromHandle(window);
    if (!w) return 0;
    const QByteArray text = w->windowTitle().toUtf8();
    // The copy is cut to fit the terminator. A title "Hello" with size 4 copies "Hel" and returns
    // 3.
    const int length = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    QWidget* w = WidgetFromHandle(window);
    if (!w) return FALSE;
    w->setWindowTitle(Q(text));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// System metrics and parameters (classic desktop sizes at 96 pixels per inch)

int GetSystemMetrics(int index) {
    const RECT screen = UserPrivate::ScreenRect();
    const RECT work = UserPrivate::WorkAreaRect();
    // The caption height is shared by SM_CYCAPTION and SM_CYFULLSCREEN.
    const int caption = 19;
    switch (index) {
    case SM_CXSCREEN:
        return screen.right - screen.left;
    case SM_CYSCREEN:
        return screen.bottom - screen.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXFULLSCREEN:
        return work.right - work.left;
    case SM_CYFULLSCREEN:
        // The work height less one caption. A 740-pixel work area gives 721.
        return work.bottom - work.top - caption;
    case SM_CXMAXIMIZED:
        // The work size plus 8: a 1024-pixel-wide work area reports 1032.
        return work.right - work.left + 8;
    case SM_CYMAXIMIZED:
        return work.bottom - work.top + 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_XVIRTUALSCREEN:
        return screen.left;
    case SM_YVIRTUALSCREEN:
        return screen.top;
    case SM_CXVIRTUALSCREEN:
        return screen.right - screen.left;
    case SM_CYVIRTUALSCREEN:
        return screen.bottom - screen.top;
    case SM_CMONITORS:
        return 1;
    default:
        // Any index not listed reads as zero.
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT) {
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam) return FALSE;
        *static_cast<RECT*>(pvParam) = UserPrivate::WorkAreaRect();
        return TRUE;
    case SPI_GETMENUANIMATION:
        if (!pvParam) return FALSE;
        *static_cast<BOOL*>(pvParam) = gMenuAnimation.load() ? TRUE : FALSE;
        return TRUE;
    case SPI_SETMENUANIMATION:
        // The new state travels in the pointer value itself: any non-null pointer turns the
        // animation on.
        gMenuAnimation = pvParam != nullptr;
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------------------------
// Clipboard

BOOL OpenClipboard(HWND) {
    // A second open fails until CloseClipboard is called, whatever window asks.
    if (gClipboardOpen) return FALSE;
    gClipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard() {
    const bool wasOpen = gClipboardOpen;
    gClipboardOpen = false;
    // Closing a clipboard that was not open reports FALSE.
    return wasOpen ? TRUE : FALSE;
}

BOOL EmptyClipboard() {
    if (!QGuiApplication::instance()) return FALSE;
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    // Only CF_TEXT is ever reported. Anything else, or no application object, gives FALSE.
    if (format != CF_TEXT || !QGuiApplication::instance()) return FALSE;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() ? TRUE : FALSE;
}

BOOL SetClipboardText(const AnsiString& text) {
    if (!QGuiApplication::instance()) return FALSE;
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return TRUE;
}

AnsiString GetClipboardText() {
    if (!QGuiApplication::instance()) return {};
    const QByteArray text = QGuiApplication::clipboard()->text().toUtf8();
    return AnsiString(text.constData(), static_cast<std::size_t>(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Shell

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
    auto result = [](std::intptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    const QString target = Q(file).trimmed();
    if (target.isEmpty()) return result(SE_ERR_FNF);
    const QString folder = Q(directory);
    const QUrl url(target);
    // A scheme longer than one letter is required, so a drive-style "c:/x" is not a URL. A URL
    // must also contain "://" or be mailto, so "foo:bar" is treated as a file name.
    const bool isUrl = !url.scheme().isEmpty() && url.scheme().size() > 1 &&
                       (target.contains(QStringLiteral("://")) || url.scheme() == QStringLiteral("mailto"));
    QString program;
    // Split with shell-style quoting. The result is used only when the target is run as a program.
    QStringList args = QProcess::splitCommand(Q(parameters));
    if (isUrl) {
        program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        // xdg-open gets the URL alone; the parameters are dropped.
        args = QStringList{target};
    } else {
        // A relative target is resolved against the given directory, if there is one.
        QFileInfo info(folder.isEmpty() || QDir::isAbsolutePath(target) ? target
                                                                        : QDir(folder).filePath(target));
        if (info.exists() && info.isFile() && info.isExecutable()) {
            program = info.absoluteFilePath();
        } else if (info.exists()) {
            // A document or folder: hand it to the desktop's opener.
            program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
            // As with URLs, the parameters are dropped when xdg-open opens a document.
            args = QStringList{info.absoluteFilePath()};
        } else if (!target.contains(QLatin1Char('/'))) {
            // A bare name that is not a file is looked up on the PATH. A missing path that
            // contains a slash leaves program empty.
            program = QStandardPaths::findExecutable(target);
        }
    }
    if (program.isEmpty()) return result(isUrl ? SE_ERR_NOASSOC : SE_ERR_FNF);
    // The directory, which may be empty, becomes the new process's working directory.
    if (!QProcess::startDetached(program, args, folder)) return result(SE_ERR_FNF);
    // Under the ShellExecute convention, any result above 32 reads as success.
    return result(42);
}
