// Test hooks of the window layer: the dialog hook, a top-level window, close routing, the modal dialog
// that is up and the modifier queries.
#include "testing/UserTesting.h"

#include "testing/Probes.h"
#include "user/UserQt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// Relaxed order is enough because the count orders no other data.
std::atomic<std::uint64_t> ModifierQueries{0};

// Never destroyed: threads may still ask for dialogs while the process exits.
std::mutex& DialogHookLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// Kept alive like the lock for the same reason; it is read and written only while DialogHookLock
// is held.
UserTesting::TDialogHook& DialogHook() {
    static auto* hook = new UserTesting::TDialogHook;
    return *hook;
}

class TTopWindow : public QWidget {
public:
    explicit TTopWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

protected:
    // Ignoring the event keeps the window open, so every close from the window system only runs
    // onClose; only DestroyTopWindow removes the window.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose_) onClose_();
    }

private:
    std::function<void()> onClose_;
};

} // namespace

void TestProbes::ModifierQueried() {
    ModifierQueries.fetch_add(1, std::memory_order_relaxed);
}

bool TestProbes::DialogRequested(TDialogRequest& request, int& answer) {
    // The hook is copied under the lock and called outside it, so a hook that blocks or calls
    // SetDialogHook does not hold up other threads asking for dialogs.
    UserTesting::TDialogHook hook;
    {
        std::lock_guard lock(DialogHookLock());
        hook = DialogHook();
    }
    if (!hook) return false;
    answer = hook(request);
    return true;
}

namespace UserTesting {

TDialogHook SetDialogHook(TDialogHook hook) {
    std::lock_guard lock(DialogHookLock());
    // After the swap the parameter holds the previous hook, which is returned.
    std::swap(hook, DialogHook());
    return hook;
}

HWND CreateTopWindow(std::function<void()> onClose) {
    auto* window = new TTopWindow(std::move(onClose));
    window->show();
    // The handle's procedure answers 0 to every message; closing goes through closeEvent instead.
    return CreateWindowHandle(window, [](UINT, WPARAM, LPARAM) { return LRESULT{0}; });
}

void DestroyTopWindow(HWND window) {
    // The widget is looked up before the handle is destroyed, because the handle no longer leads
    // to it afterwards.
    QWidget* widget = WidgetFromHandle(window);
    DestroyWindowHandle(window);
    delete widget;
}

bool RouteBlockedCloseOf(HWND window) {
    QWidget* widget = WidgetFromHandle(window);
    return widget && RouteBlockedClose(widget->windowHandle());
}

bool ModalDialogUp() {
    return QGuiApplication::modalWindow() != nullptr;
}

bool AcceptModalDialog() {
    // A modal widget that is not a QDialog gives null here, so the result is false.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    dialog->accept();
    return true;
}

bool ShownFontChoice(AnsiString& family, int& points) {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    if (!dialog) return false;
    const QFont font = dialog->currentFont();
    family = font.family().toStdString();
    // Qt gives -1 here for a font whose size was set in pixels.
    points = font.pointSize();
    return true;
}

std::uint64_t ModifierQueryCount() {
    return ModifierQueries.load(std::memory_order_relaxed);
}

bool StaysOnTop(HWND window) {
    QWidget* widget = WidgetFromHandle(window);
    return widget && widget->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool ModalDialogStaysOnTop() {
    QWidget* dialog = QApplication::activeModalWidget();
    return dialog && dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool ModalDialogRect(RECT& rect) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return false;
    const QRect r = dialog->frameGeometry();
    // Same exclusive right and bottom edges as the menu rectangles.
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

HWND ActiveWindow() {
    return HandleOfWidgetOrParent(QApplication::activeWindow());
}

bool PopupWindowActive() {
    QWidget* w = QApplication::activeWindow();
    return w && w->windowType() == Qt::Popup;
}

int PopupWindowCount() {
    int count = 0;
    // Hidden popups still waiting for deletion are counted too, so a test without a running loop
    // calls DeleteClosedWindows first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Popup) ++count;
    return count;
}

void DeleteClosedWindows() {
    // A null receiver runs the pending deleteLater requests of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace UserTesting
