// The main window's five numeric keypads: openers, digit, clear and back keys, idle close.
#include "office/AdvGlassButton.h"
#include "editing/AdvTrackBar.h"
#include "Main.h"
#include "Settings.h"
#include "instruments/VrCounter.h"
#include "instruments/VrEdit.h"
#include "instruments/VrKeyPad.h"
#include "vcl/SysUtils.h"

#include <cmath>

namespace {

constexpr int KeypadWidth = 143;
constexpr int KeypadHeight = 190;
// The number of key-timer ticks without a key press after which the open pad closes.
constexpr int KeypadIdleClose = 10;

} // namespace

bool TForm1::AnyKeypadVisible() const {
    for (TVrKeyPad* pad : {KEY1, KEY2, KEY3, KEY4, KEY5})
        if (pad->GetVisible()) return true;
    return false;
}

void TForm1::HideKeypads() {
    for (TVrKeyPad* pad : {KEY1, KEY2, KEY3, KEY4, KEY5})
        pad->SetVisible(false);
}

// The idle count restarts, and the timer runs only while some pad is open, so ticks add up only
// then.
void TForm1::UpdateKeypadTimer() {
    KeypadIdleTicks = 0;
    _KEYTIMER->SetEnabled(AnyKeypadVisible());
}

void TForm1::PlaceKeypads() {
    // Each pad opens left of the control column, level with its opener, inside the client area.
    const std::pair<TVrKeyPad*, TControl*> pads[] = {{KEY1, AdvGlassButton4},
                                                     {KEY2, AdvGlassButton6},
                                                     {KEY3, AdvGlassButton7},
                                                     {KEY4, AdvGlassButton5},
                                                     {KEY5, AdvGlassButton8}};
    for (const auto& [pad, opener] : pads) {
        if (!pad || !opener) continue;
        // The opener's origin goes through screen coordinates into this form's client area, so
        // openers nested in panels are placed correctly.
        const TPoint at = ScreenToClient(opener->ClientToScreen(TPoint{0, 0}));
        int top = at.y + opener->GetHeight() / 2 - KeypadHeight / 2;
        // The pad is centred on its opener, then held inside the client area. When the client area
        // is shorter than a pad, the max makes the top 0.
        top = std::max(0, std::min(top, GetClientHeight() - KeypadHeight));
        pad->SetBounds(ControlPanel->GetLeft() - KeypadWidth - 4, top, KeypadWidth, KeypadHeight);
    }
}

void TForm1::ToggleKeypad(TVrKeyPad* pad) {
    // The timer update reads the visibility after the toggle, so closing the open pad stops the
    // timer. Opening a pad marks the next digit as a fresh entry, and closing it clears that mark.
    pad->SetVisible(!pad->GetVisible());
    UpdateKeypadTimer();
    KeypadFreshEntry = pad->GetVisible();
    if (!pad->GetVisible()) return;
    pad->BringToFront();
    for (TVrKeyPad* other : {KEY1, KEY2, KEY3, KEY4, KEY5})
        if (other != pad) other->SetVisible(false);
    // The tool windows stay on top of the main window: those over the pad make way.
    ClearKeypad(pad, this, ScrollBox1, PlacedToolWindows());
}

void TForm1::KEYBACKClick(TObject*) {
    ToggleKeypad(KEY1);
}
void TForm1::BitBtn1Click(TObject*) {
    ToggleKeypad(KEY2);
}
void TForm1::BitBtn2Click(TObject*) {
    ToggleKeypad(KEY3);
}
void TForm1::KEY4BACKClick(TObject*) {
    ToggleKeypad(KEY4);
}
void TForm1::BitBtn3Click(TObject*) {
    ToggleKeypad(KEY5);
}

int TForm1::KeypadTargetValue(TKeypadTarget target) const {
    switch (target) {
    case kpExposure:
        // The exposure edit holds a fractional value; lround gives the nearest integer.
        return static_cast<int>(std::lround(expo->GetValue()));
    case kpDelay:
        return delays->GetValue();
    case kpFrameCount:
        return expos->GetValue();
    case kpGain:
        return Gain->GetPosition();
    case kpDarkCount:
        return VrCounter1->GetValue();
    }
    return 0;
}

// Delay and frame count are also stored as text in SettingStrings. Exposure, gain and dark count
// are only set on their controls.
void TForm1::SetKeypadTarget(TKeypadTarget target, int value) {
    switch (target) {
    case kpExposure:
        expo->SetValue(value);
        break;
    case kpDelay:
        delays->SetValue(value);
        SettingStrings.ExpoDelay = IntToStr(value);
        break;
    case kpFrameCount:
        expos->SetValue(value);
        SettingStrings.ExpoCount = IntToStr(value);
        break;
    case kpGain:
        Gain->SetPosition(value);
        break;
    case kpDarkCount:
        VrCounter1->SetValue(value);
        break;
    }
}

void TForm1::KeypadAction(TKeypadTarget target, TKeypadAction action, int digit) {
    // Every key press restarts the idle count, so a pad closes only after KeypadIdleClose ticks
    // with no key.
    KeypadIdleTicks = 0;
    switch (action) {
    case kaDigit:
        // The first digit after opening replaces the value: the target is cleared first.
        if (KeypadFreshEntry) {
            KeypadFreshEntry = false;
            SetKeypadTarget(target, 0);
        }
        // The value is read back from the control after the clear, and KeypadDigit is always
        // called with fresh false here. With exposure 250 and a freshly opened pad, typing 7 gives
        // 7, then typing 3 gives 73.
        SetKeypadTarget(target, KeypadDigit(target, KeypadTargetValue(target), digit, false));
        break;
    case kaSharp:
        SetKeypadTarget(target, 0);
        break;
    case kaStar:
        // Star drops the last digit by integer division, so 1234 gives 123. Neither clear nor back
        // can pass the limit, so neither checks it.
        SetKeypadTarget(target, KeypadTargetValue(target) / 10);
        break;
    }
}

// Each pad's digit, # and * events call KeypadAction with that pad's target.
void TForm1::KEY1NumericKeyClick(TObject*, int Key) {
    KeypadAction(kpExposure, kaDigit, Key);
}
void TForm1::KEY2NumericKeyClick(TObject*, int Key) {
    KeypadAction(kpDelay, kaDigit, Key);
}
void TForm1::KEY3NumericKeyClick(TObject*, int Key) {
    KeypadAction(kpFrameCount, kaDigit, Key);
}
void TForm1::KEY4NumericKeyClick(TObject*, int Key) {
    KeypadAction(kpGain, kaDigit, Key);
}
void TForm1::KEY5NumericKeyClick(TObject*, int Key) {
    KeypadAction(kpDarkCount, kaDigit, Key);
}
void TForm1::KEY1SharpClick(TObject*) {
    KeypadAction(kpExposure, kaSharp);
}
void TForm1::KEY2SharpClick(TObject*) {
    KeypadAction(kpDelay, kaSharp);
}
void TForm1::KEY3SharpClick(TObject*) {
    KeypadAction(kpFrameCount, kaSharp);
}
void TForm1::KEY4SharpClick(TObject*) {
    KeypadAction(kpGain, kaSharp);
}
void TForm1::KEY5SharpClick(TObject*) {
    KeypadAction(kpDarkCount, kaSharp);
}
void TForm1::KEY1StarClick(TObject*) {
    KeypadAction(kpExposure, kaStar);
}
void TForm1::KEY2StarClick(TObject*) {
    KeypadAction(kpDelay, kaStar);
}
void TForm1::KEY3StarClick(TObject*) {
    KeypadAction(kpFrameCount, kaStar);
}
void TForm1::KEY4StarClick(TObject*) {
    KeypadAction(kpGain, kaStar);
}
void TForm1::KEY5StarClick(TObject*) {
    KeypadAction(kpDarkCount, kaStar);
}

void TForm1::_KEYTIMERTimer(TObject*) {
    ++KeypadIdleTicks;
    // The equality test closes the pads once. The count starts again from 0 when a pad is next
    // opened.
    if (KeypadIdleTicks != KeypadIdleClose) return;
    HideKeypads();
    _KEYTIMER->SetEnabled(false);
}
