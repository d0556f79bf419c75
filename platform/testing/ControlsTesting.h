// Test hooks of the controls: whether a control is in the middle of its paint, an observer of
// invalidations, and mouse input as the window system delivers it.
#pragma once

#include "vcl/Controls.h"

#include <functional>

namespace ControlsTesting {

// Whether a paint event of the control's widget is being handled.
bool PaintingActive(const TControl* control);

// Observes every invalidation of a custom control: the control and the area (a region in client
// coordinates, valid during the call; the whole client area for Invalidate). An empty hook ends it.
using TInvalidateHook = std::function<void(TControl* control, HRGN area)>;
void SetInvalidateHook(TInvalidateHook hook);

// A mouse button pressed or released at a screen point, delivered as the window system delivers a
// real mouse's: to the window and the control the point hits. Presses closer in time (time stamps
// in milliseconds) than the double-click time make a double-click. User-interface thread.
void MouseInput(const TPoint& screen, TMouseButton button, bool down, int timestampMs);

} // namespace ControlsTesting
