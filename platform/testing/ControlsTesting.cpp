// Test hooks of the controls: the paint state of a control's widget.
#include "testing/ControlsTesting.h"

#include "vcl/ControlsQt.h"

namespace ControlsTesting {

bool PaintingActive(const TControl* control) {
    const auto* w = control ? dynamic_cast<const TControlWidget*>(control->GetWidget()) : nullptr;
    return w && w->Painting();
}

} // namespace ControlsTesting
