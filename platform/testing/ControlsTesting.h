// Test hooks of the controls: whether a control is in the middle of its paint, and an observer of
// invalidations.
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

} // namespace ControlsTesting
