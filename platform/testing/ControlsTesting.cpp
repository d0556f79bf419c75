// Test hooks of the controls: the paint state of a control's widget and the invalidation observer.
#include "testing/ControlsTesting.h"

#include "testing/Probes.h"
#include "vcl/ControlsQt.h"

#include <utility>

namespace {
ControlsTesting::TInvalidateHook& InvalidateHook() {
    static ControlsTesting::TInvalidateHook hook;
    return hook;
}
} // namespace

void TestProbes::ControlInvalidated(TControl* control, HRGN area) {
    if (InvalidateHook()) InvalidateHook()(control, area);
}

namespace ControlsTesting {

bool PaintingActive(const TControl* control) {
    const auto* w = control ? dynamic_cast<const TControlWidget*>(control->GetWidget()) : nullptr;
    return w && w->Painting();
}

void SetInvalidateHook(TInvalidateHook hook) {
    InvalidateHook() = std::move(hook);
}

} // namespace ControlsTesting
