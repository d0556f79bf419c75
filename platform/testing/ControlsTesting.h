// Test hooks of the controls: whether a control is in the middle of its paint.
#pragma once

#include "vcl/Controls.h"

namespace ControlsTesting {

// Whether a paint event of the control's widget is being handled.
bool PaintingActive(const TControl* control);

} // namespace ControlsTesting
