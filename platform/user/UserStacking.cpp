// Windows the program waits on stay above all its other windows while they are shown: the window
// manager keeps them in its layer of stay-on-top windows, and a stacking change that puts another
// window of the program over one puts that window back below (with no window manager too).
#include "user/UserPrivate.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "user/UserXcb.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using TOrder = std::vector<xcb_window_t>;

struct TAbove {
    std::vector<QPointer<QWidget>> Windows; // in the order they were shown: the last one on top
    bool CheckPosted = false;
    bool FilterInstalled = false;
    xcb_atom_t ClientStacking = XCB_ATOM_NONE;
    TOrder Restacked; // the stacking seen before the last restack
};

TAbove& A() {
    static TAbove state;
    return state;
}

// The top-level windows bottom first: the window manager's list of its clients (managed), or
// without a window manager the root window's children.
TOrder StackingOrder(xcb_connection_t* connection, bool& managed) {
    TOrder order;
    managed = false;
    const xcb_window_t root = UserPrivate::RootWindow(connection);
    if (root == XCB_NONE) return order;
    if (A().ClientStacking != XCB_ATOM_NONE) {
        const auto cookie =
            xcb_get_property(connection, 0, root, A().ClientStacking, XCB_ATOM_WINDOW, 0, 4096);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            if (reply->format == 32) {
                const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
                order.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        managed = !order.empty();
        if (managed) return order;
    }
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

bool Kept(const QWidget* window) {
    return std::any_of(A().Windows.begin(), A().Windows.end(),
                       [window](const QPointer<QWidget>& w) { return w == window; });
}

// A window kept above, or one that belongs to such a window (its own message box, a menu): left
// where it is.
bool OpenedFromKept(const QWidget* window) {
    for (int depth = 0; window && depth < 64; ++depth) {
        if (Kept(window)) return true;
        if (const QWidget* parent = window->parentWidget()) {
            window = parent->window();
            continue;
        }
        const QWindow* handle = window->windowHandle();
        window = handle ? UserPrivate::WidgetOfWindow(handle->transientParent()) : nullptr;
    }
    return false;
}

xcb_window_t Id(const QWidget* window) {
    return static_cast<xcb_window_t>(window->internalWinId());
}

// Puts the window below another one. A window manager takes it as a request to lower the window
// within its layer (openbox raises the parent in place of a modal window, so raising a kept
// window would not do); without one the window goes right under the other.
void PutBelow(xcb_connection_t* connection, xcb_window_t window, xcb_window_t other, bool managed) {
    if (managed) {
        const std::uint32_t values[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const std::uint32_t values[] = {other, XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }
}

// Restacks what lies wrong: each kept window below the one kept after it, every other window of the
// program (but what was opened from a kept one) below the first kept one.
void Check() {
    A().CheckPosted = false;
    auto& windows = A().Windows;
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [](const QPointer<QWidget>& w) { return !w; }),
        windows.end());
    xcb_connection_t* connection = UserPrivate::XConnection();
    if (windows.empty() || !connection) return;
    bool managed = false;
    const TOrder order = StackingOrder(connection, managed);
    const auto place = [&order](const QWidget* w) -> long {
        const xcb_window_t id = Id(w);
        const auto at = std::find(order.begin(), order.end(), id);
        return id && at != order.end() ? at - order.begin() : -1;
    };
    // The shown kept windows the stacking holds; one not there yet brings another look once it is.
    std::vector<const QWidget*> kept;
    for (const QPointer<QWidget>& w : windows)
        if (w->isVisible() && place(w) >= 0) kept.push_back(w);
    if (kept.empty()) return;
    std::vector<std::pair<xcb_window_t, xcb_window_t>> moves;
    for (std::size_t i = kept.size() - 1; i > 0; --i)
        if (place(kept[i - 1]) > place(kept[i])) moves.emplace_back(Id(kept[i - 1]), Id(kept[i]));
    const long first = place(kept.front());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (OpenedFromKept(w)) continue;
        if (place(w) > first) moves.emplace_back(Id(w), Id(kept.front()));
    }
    if (moves.empty()) {
        A().Restacked.clear();
        return;
    }
    // A window manager that refuses would answer each request with the same order: asked once.
    if (order == A().Restacked) return;
    A().Restacked = order;
    for (const auto& [window, other] : moves)
        PutBelow(connection, window, other, managed);
    xcb_flush(connection);
}

void PostCheck() {
    if (A().CheckPosted || A().Windows.empty()) return;
    A().CheckPosted = true;
    QTimer::singleShot(0, qApp, Check);
}

// Stacking changes: a window of the program mapped or restacked, or the window manager's list of
// its clients in stacking order rewritten.
class TStackingFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (A().Windows.empty() || type != "xcb_generic_event_t" || !message) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            PostCheck();
            break;
        case XCB_PROPERTY_NOTIFY:
            if (static_cast<const xcb_property_notify_event_t*>(message)->atom == A().ClientStacking)
                PostCheck();
            break;
        default:
            break;
        }
        return false;
    }
};

// Lets a window kept above go once it is hidden or destroyed.
class THideWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            auto& windows = A().Windows;
            windows.erase(
                std::remove_if(windows.begin(), windows.end(),
                               [watched](const QPointer<QWidget>& w) { return w.data() == watched; }),
                windows.end());
            watched->removeEventFilter(this);
        }
        return false;
    }
};

void InstallFilter(xcb_connection_t* connection) {
    if (A().FilterInstalled) return;
    A().FilterInstalled = true;
    A().ClientStacking = UserPrivate::InternAtom(connection, "_NET_CLIENT_LIST_STACKING");
    // The root window's property changes reach the toolkit's connection already; asked for here in
    // case they do not, keeping what the toolkit asked for.
    const xcb_window_t root = UserPrivate::RootWindow(connection);
    if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, root), nullptr)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (mask != attributes->your_event_mask)
            xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        std::free(attributes);
    }
    // Lives as long as the process: the application object keeps a pointer to it.
    qApp->installNativeEventFilter(new TStackingFilter);
}

} // namespace

void KeepAboveProgram(QWidget* window) {
    if (!window || !window->isWindow()) return;
    // Read by the window manager when the window is mapped; changed on a shown window it would
    // hide it.
    if (!window->isVisible()) window->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (Kept(window)) return;
    static QPointer<THideWatch> watch;
    if (!watch) watch = new THideWatch(qApp);
    A().Windows.emplace_back(window);
    window->installEventFilter(watch);
    if (xcb_connection_t* connection = UserPrivate::XConnection()) {
        InstallFilter(connection);
        A().Restacked.clear();
        PostCheck();
    }
}
