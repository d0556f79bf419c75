// Closes from the window system that reach a window while a modal dialog blocks it.
#include "user/UserPrivate.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "user/UserXcb.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The toolkit drops a close (WM_DELETE_WINDOW) that reaches a window blocked by a modal dialog; this
// filter takes it first and hands it to RouteBlockedClose.
class TBlockedCloseFilter : public QAbstractNativeEventFilter {
public:
    TBlockedCloseFilter(xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : protocols_(protocols), deleteWindow_(deleteWindow) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_)
            return false;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->handle() && window->winId() == client->window) return RouteBlockedClose(window);
        }
        return false;
    }

private:
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

void CloseNow(QWindow* window) {
    if (QWidget* widget = UserPrivate::WidgetOfWindow(window))
        widget->close();
    else
        window->close();
}

} // namespace

bool RouteBlockedClose(QWindow* window) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!window || !modal || modal == window) return false;
    // Delivered after the event being handled, inside the dialog's loop; closing the main window
    // brings the orderly end, which ends the dialog as a signal does.
    QPointer<QWindow> target(window);
    QTimer::singleShot(0, qApp, [target] {
        if (target) CloseNow(target);
    });
    return true;
}

namespace UserPrivate {
void InstallCloseRouting() {
    xcb_connection_t* connection = XConnection();
    if (!connection) return;
    const xcb_atom_t protocols = InternAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return;
    // Lives as long as the process: the application object keeps a pointer to it.
    qApp->installNativeEventFilter(new TBlockedCloseFilter(protocols, deleteWindow));
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem ? screens.data->root : XCB_NONE;
}

} // namespace UserPrivate
