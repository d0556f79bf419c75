// The window layer's own requests on the X connection, for its files that speak to the display.
#pragma once

#include <xcb/xcb.h>

namespace UserPrivate {
// The atom of that name, interned on the connection; XCB_ATOM_NONE when the display gives none.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
// The toolkit's connection to the X display; null without one (offscreen, another platform).
xcb_connection_t* XConnection();
// The root window of the connection's first screen; XCB_NONE when it has none.
xcb_window_t RootWindow(xcb_connection_t* connection);
} // namespace UserPrivate
