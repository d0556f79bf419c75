// The solar settings window: the saturation limit and shade globals and the solar mode flag.
#include "Solarmode.h"

#include "editing/AdvTrackBar.h"
#include "Globals.h"
#include "office/AdvGlassButton.h"
#include "vcl/SysUtils.h"

// Stays null until the window is created; the destructor sets it back to null.
TForm7* Form7 = nullptr;
TAdvGlassButton* SolarModeButton = nullptr;

VCL_REGISTER_CLASS(TForm7) {
    b.Field("Limit", &TForm7::Limit)
        .Field("Shade", &TForm7::Shade)
        .Field("Label1", &TForm7::Label1)
        .Field("Label2", &TForm7::Label2)
        .Field("Label3", &TForm7::Label3)
        .Field("Label4", &TForm7::Label4)
        .Handler("FormCreate", &TForm7::FormCreate)
        .Handler("FormShow", &TForm7::FormShow)
        .Handler("FormHide", &TForm7::FormHide)
        .Handler("LimitChange", &TForm7::LimitChange)
        .Handler("ShadeChange", &TForm7::ShadeChange);
}

// Only when the global still names this window: solar mode is switched off so marking stops once
// the window is gone.
TForm7::~TForm7() {
    if (Form7 == this) {
        Form7 = nullptr;
        SolarMode = 0;
    }
}

// Both globals start at 255, not at the sliders' positions, until a slider's change handler first
// runs.
void TForm7::FormCreate(TObject*) {
    Hide();
    SaturationLimit = 255;
    SaturationShade = 255;
}

void TForm7::FormShow(TObject*) {
    SolarMode = 1;
}

void TForm7::FormHide(TObject*) {
    SolarMode = 0;
    // The main window's button is released so it matches the hidden window. The null check covers
    // a button that was never handed over.
    if (SolarModeButton) SolarModeButton->SetDown(false);
}

void TForm7::LimitChange(TObject*) {
    // The label shows the slider's position as decimal text, and the global takes the same
    // position.
    Label2->SetCaption(IntToStr(Limit->GetPosition()));
    SaturationLimit = Limit->GetPosition();
}

void TForm7::ShadeChange(TObject*) {
    Label4->SetCaption(IntToStr(Shade->GetPosition()));
    SaturationShade = Shade->GetPosition();
}
