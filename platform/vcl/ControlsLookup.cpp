// Finding the control under a screen point.
#include "vcl/Forms.h"

namespace {
// Walks down from a control to the deepest visible child under the screen point, returning the
// control itself when it holds no children or none of them contains the point.
TControl* Deepest(TControl* control, const TPoint& screen, bool allowDisabled) {
    auto* parent = dynamic_cast<TWinControl*>(control);
    if (!parent) return control;
    // Windowed children lie above graphic ones; of each kind, later children above earlier ones.
    for (const bool windowed : {true, false}) {
        for (int i = parent->ControlCount() - 1; i >= 0; --i) {
            TControl* c = parent->GetControl(i);
            // Skips children of the kind the current pass does not test.
            if ((dynamic_cast<TWinControl*>(c) != nullptr) != windowed) continue;
            if (!c->GetVisible() || (!allowDisabled && !c->GetEnabled())) continue;
            // The point is tested in the child's client coordinates against its whole width and
            // height.
            const TPoint p = c->ScreenToClient(screen);
            if (p.x >= 0 && p.y >= 0 && p.x < c->GetWidth() && p.y < c->GetHeight())
                return Deepest(c, screen, allowDisabled);
        }
    }
    return control;
}
} // namespace

TControl* Vcl::FindControlAtPos(const TPoint& screen, bool allowDisabled) {
    TCustomForm* active = Screen->GetActiveForm();
    auto inside = [&](TCustomForm* f) {
        if (!f->Showing()) return false;
        const TPoint p = f->ScreenToClient(screen);
        const TRect r = f->GetClientRect();
        return p.x >= 0 && p.y >= 0 && p.x < r.Width() && p.y < r.Height();
    };
    // The active form is tested first, so it wins where forms overlap; the rest are tried from the
    // last form to the first.
    if (active && inside(active)) return Deepest(active, screen, allowDisabled);
    for (int i = Screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* f = Screen->GetForm(i);
        if (inside(f)) return Deepest(f, screen, allowDisabled);
    }
    // The point lies in no showing form's client area.
    return nullptr;
}
