// What a tool or dialog window asks of the window manager: no minimise and no maximise button.
#include "user/UserPrivate.h"

#include <QWidget>

#include "user/UserXcb.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The first value of a window property of 32-bit items, or XCB_NONE.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return XCB_NONE;
    xcb_window_t value = XCB_NONE;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    std::free(reply);
    return value;
}

// The running window manager's name (_NET_WM_NAME of its check window), empty when none says.
std::string ManagerName(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = UserPrivate::InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = UserPrivate::InternAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = UserPrivate::InternAtom(connection, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return {};
    const xcb_window_t manager = WindowProperty(connection, root, check);
    if (manager == XCB_NONE) return {};
    const auto cookie = xcb_get_property(connection, 0, manager, name, utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return {};
    std::string text;
    if (reply->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

} // namespace

void AskNoMinimiseMaximise(QWidget* window) {
    xcb_connection_t* connection = UserPrivate::XConnection();
    if (!window || !connection || !window->isWindow()) return;
    // The toolkit's window flags already give the Motif hints without those buttons (read by most
    // managers). Openbox keeps its buttons whatever those hints say and drops them only for a
    // window of the toolbar type, which it otherwise treats as the utility type it would be.
    const xcb_window_t root = UserPrivate::RootWindow(connection);
    if (root == XCB_NONE || ManagerName(connection, root) != "Openbox") return;
    const xcb_atom_t type = UserPrivate::InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = UserPrivate::InternAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (type == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &toolbar);
    xcb_flush(connection);
}
