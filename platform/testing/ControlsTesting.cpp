// Test hooks of the controls: the paint state of a control's widget and the invalidation observer.
#include "testing/ControlsTesting.h"

#include "vcl/ControlsQt.h"

namespace ControlsTesting {

bool PaintingActive(const TControl* control) {
    const auto* w = control ? dynamic_cast<const TControlWidget*>(control->GetWidget()) : nullptr;
    return w && w->Painting();
}

void SetInvalidateHook(TInvalidateHook hook) {
    Vcl::SetInvalidateHook(std::move(hook));
}

} // namespace ControlsTesting
