// The scope hand pad: direction codes, held pulses and the stop on release or hide.
#include "Guide.h"

#include "CameraLib.h"
#include "office/AdvGlassButton.h"

TScopeCtrl* ScopeCtrl = nullptr;
// The sink can be reassigned; when it holds no target, Guide sends nothing.
std::function<void(int code, int durationMs)> GuideCommandSink = [](int code, int durationMs) {
    GuideCommand(code, durationMs);
};

// The four buttons map to 0x20, 0x40, 0x80 and 0x10; inverting swaps Dec+ with Dec− and RA+ with
// RA−. An unknown button gives 0.
int GuideCode(TGuideButton button, bool inverted) {
    switch (button) {
    case gbDecPlus:
        return inverted ? 0x40 : 0x20;
    case gbDecMinus:
        return inverted ? 0x20 : 0x40;
    case gbRaPlus:
        return inverted ? 0x10 : 0x80;
    case gbRaMinus:
        return inverted ? 0x80 : 0x10;
    }
    return 0;
}

namespace {

void Guide(int code, int durationMs) {
    // The emptiness test matters because calling an empty std::function throws
    // std::bad_function_call.
    if (GuideCommandSink) GuideCommandSink(code, durationMs);
}

} // namespace

VCL_REGISTER_CLASS(TScopeCtrl) {
    b.Field("AdvGlassButton1", &TScopeCtrl::AdvGlassButton1)
        .Field("AdvGlassButton2", &TScopeCtrl::AdvGlassButton2)
        .Field("AdvGlassButton3", &TScopeCtrl::AdvGlassButton3)
        .Field("AdvGlassButton4", &TScopeCtrl::AdvGlassButton4)
        .Field("CheckBox2", &TScopeCtrl::CheckBox2)
        .Field("CheckBox3", &TScopeCtrl::CheckBox3)
        .Handler("FormCreate", &TScopeCtrl::FormCreate)
        .Handler("AdvGlassButton1MouseDown", &TScopeCtrl::AdvGlassButton1MouseDown)
        .Handler("AdvGlassButton2MouseDown", &TScopeCtrl::AdvGlassButton2MouseDown)
        .Handler("AdvGlassButton3MouseDown", &TScopeCtrl::AdvGlassButton3MouseDown)
        .Handler("AdvGlassButton4MouseDown", &TScopeCtrl::AdvGlassButton4MouseDown)
        .Handler("AdvGlassButton3MouseUp", &TScopeCtrl::AdvGlassButton3MouseUp)
        .Handler("FormHide", &TScopeCtrl::FormHide);
}

TScopeCtrl::~TScopeCtrl() {
    // Clears the global only when it points to this pad.
    if (ScopeCtrl == this) ScopeCtrl = nullptr;
}

void TScopeCtrl::FormCreate(TObject*) {
    Hide();
}

void TScopeCtrl::AdvGlassButton1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    // The declination buttons take their inversion from CheckBox3 and the right-ascension buttons
    // from CheckBox2; each press sends a GuidePulseMs pulse.
    Guide(GuideCode(gbDecPlus, CheckBox3->GetChecked()), GuidePulseMs);
}

void TScopeCtrl::AdvGlassButton4MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Guide(GuideCode(gbDecMinus, CheckBox3->GetChecked()), GuidePulseMs);
}

void TScopeCtrl::AdvGlassButton2MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Guide(GuideCode(gbRaPlus, CheckBox2->GetChecked()), GuidePulseMs);
}

void TScopeCtrl::AdvGlassButton3MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    Guide(GuideCode(gbRaMinus, CheckBox2->GetChecked()), GuidePulseMs);
}

void TScopeCtrl::AdvGlassButton3MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    // Code 0 with a duration of 0 is the stop sent when the button is released.
    Guide(0, 0);
}

void TScopeCtrl::FormHide(TObject*) {
    // Hiding the pad also sends the stop, so a held pulse ends when the pad goes away.
    Guide(0, 0);
}
