// The main window's camera controls: exposure, gain, colour balance, sub-frame, binning, blanking,
// display levels, colour mode and the side panels.
#include "AVIExport.h"
#include "office/AdvGlassButton.h"
#include "editing/AdvTrackBar.h"
#include "CameraLib.h"
#include "Globals.h"
#include "Main.h"
#include "Recording.h"
#include "charts/SDL_gradfl.h"
#include "Settings.h"
#include "VideoCapture.h"
#include "instruments/VrEdit.h"
#include "instruments/VrCounter.h"
#include "instruments/VrTrackBar.h"
#include "preview.h"
#include "vcl/SysUtils.h"

#include <cmath>

namespace {

// Sets a read-out whose right edge stays where it was.
void SetCaptionRightAligned(TLabel* label, const AnsiString& text) {
    // A null label is skipped, so callers need not check whether the control was created.
    if (!label) return;
    // The right edge is taken before the caption changes the width. For example, left 80 and width
    // 40 give right 120; if the new text makes it 55 wide, left becomes 65.
    const int right = label->GetLeft() + label->GetWidth();
    label->SetCaption(text);
    label->SetLeft(right - label->GetWidth());
}

// Sets a flag for the length of one handler, so the coupled handler it fires ignores the call.
class TFlagScope {
public:
    // The flag is set for the scope's lifetime. The destructor clears it on every way out of the
    // handler, early returns and exceptions included.
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Exposure

void TForm1::expoChange(TObject*) {
    // The previous exposure decides whether an exposure already under way is long enough (over 500
    // ms) to be cancelled, so that the new time takes effect without waiting it out.
    const int old = CaptureThread->ExposureTime;
    const int exposure = Round(expo->GetValue());
    CaptureThread->ExposureTime = exposure;
    if (old > 500) CaptureThread->CancelExposure();
    SettingStrings.ExpoLength = IntToStr(exposure);
    // The read-out shows the number field's own text with "ms", keeping its right edge fixed.
    SetCaptionRightAligned(Label5, expo->GetText() + "ms");
    // When the change came from the slider, writing the slider back would only echo its own value.
    // The number holds the flag while it moves the slider, so _expotChange ignores the resulting
    // change.
    if (exposureFromSlider_) return;
    TFlagScope scope(exposureFromNumber_);
    ResetFocusMinimum();
    // The slider takes the position that ExposureSliderPosition derives for this exposure, which
    // need not equal the number itself.
    _expot->SetPosition(ExposureSliderPosition(exposure));
}

void TForm1::_expotChange(TObject*) {
    // This ignores the slider change that expoChange caused while syncing the slider.
    if (exposureFromNumber_) return;
    TFlagScope scope(exposureFromSlider_);
    // The slider position is handed over as the exposure number. The number's own handler then
    // applies it to the capture thread and the settings.
    expo->SetValue(_expot->GetPosition());
}

void TForm1::MenuItem3Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    // The slider's new maximum is read from the chosen menu item's caption.
    const int v = ExposureRangeFromCaption(item->GetCaption().c_str());
    // The position is lowered before the maximum shrinks, so it never lies above the range.
    if (v < _expot->GetPosition()) _expot->SetPosition(v);
    _expot->SetMax(v);
    // One tick image is drawn per tenth of the range. For example, a maximum of 1000 draws one
    // every 100 steps.
    _expot->GetTickMark()->SetShowImageAtSteps(v / 10);
}

// ---------------------------------------------------------------------------------------------
// Gain, balance and sub-frame hand-over

void TForm1::GAINChange(TObject*) {
    UpdateRectangle();
}

void TForm1::REDChange(TObject*) {
    // In mono, the three balance sliders move as one, so every channel gets the same balance.
    if (!ColorCamera1->GetChecked()) {
        GREEN->SetPosition(RED->GetPosition());
        BLUE->SetPosition(RED->GetPosition());
    }
    UpdateRectangle();
}

void TForm1::GREENChange(TObject*) {
    if (!ColorCamera1->GetChecked()) {
        RED->SetPosition(GREEN->GetPosition());
        BLUE->SetPosition(GREEN->GetPosition());
    }
    UpdateRectangle();
}

void TForm1::BLUEChange(TObject*) {
    if (!ColorCamera1->GetChecked()) {
        RED->SetPosition(BLUE->GetPosition());
        GREEN->SetPosition(BLUE->GetPosition());
    }
    UpdateRectangle();
}

void TForm1::UpdateRectangle() {
    // A running recording ends here, as the capture button's stop ends it.
    ExportThread->StopCapture(reStopped);
    ResetFocusMinimum();
    // The sub-frame is clamped before anything reads it, so the capture thread and the status bar
    // never see an out-of-range rectangle.
    Sub = ClampSubframe(Sub);
    const int r = RED->GetPosition();
    const int g = GREEN->GetPosition();
    const int b = BLUE->GetPosition();
    // The three channel gains come from the balances, the overall gain and the colour flag
    // together, so any one of these changes recomputes all three.
    const TChannelGains gains = ChannelGains(r, g, b, Gain->GetPosition(), ColorCamera1->GetChecked());
    CaptureThread->RedGain = gains.Red;
    CaptureThread->GreenGain = gains.Green;
    CaptureThread->BlueGain = gains.Blue;
    // The vertical offset is passed from the opposite edge. For example, a sensor 1000 high with Y
    // 100 and H 200 sends 700.
    CaptureThread->SetSubframe(Sub.W, Sub.H, Sub.X, SensorHeight - Sub.H - Sub.Y);
    // This uses the same over-500 ms rule as expoChange, so a long exposure in progress restarts
    // with the new gains and frame.
    if (CaptureThread->ExposureTime > 500) CaptureThread->CancelExposure();
    Label1->SetCaption(Format("%03d", {r}));
    Label4->SetCaption(Format("%03d", {g}));
    Label7->SetCaption(Format("%03d", {b}));
    SetCaptionRightAligned(Label6, Format("%03d%%", {Gain->GetPosition()}));
    SettingStrings.RedBalance = IntToStr(r);
    SettingStrings.GreenBalance = IntToStr(g);
    SettingStrings.BlueBalance = IntToStr(b);
    SettingStrings.Gain = IntToStr(Gain->GetPosition());
    ShowSubframeText();
}

void TForm1::SetResolution() {
    // The shown sizes go in as the current read-outs and come back as ResizeSubframe leaves them.
    int shownWidth = HRES->GetValue();
    int shownHeight = VRES->GetValue();
    const int binning = Binning;
    Sub = ResizeSubframe(Sub, __width->GetPosition(), __height->GetPosition(), binning, shownWidth,
                         shownHeight);
    HRES->SetValue(shownWidth);
    VRES->SetValue(shownHeight);
    // The mini-map rectangle is drawn at one eighteenth of the sensor-pixel size.
    subframe->SetWidth(Sub.W / 18);
    subframe->SetHeight(Sub.H / 18);
    // The image is centred when it is smaller than the scroll box. When it is larger, the offset
    // is negative and is pinned to 0.
    const int left = (ScrollBox1->GetClientWidth() - Image1->GetWidth()) / 2;
    const int top = (ScrollBox1->GetClientHeight() - Image1->GetHeight()) / 2;
    Image1->SetLeft(left > 0 ? left : 0);
    Image1->SetTop(top > 0 ? top : 0);
    ScrollBox1->GetHorzScrollBar()->SetPosition(0);
    ScrollBox1->GetVertScrollBar()->SetPosition(0);
    SyncMouseLayer();
    DrawMini2();
    // UpdateRectangle comes last, so the camera gets the sub-frame only after its size and the
    // mini-map are settled.
    UpdateRectangle();
}

void TForm1::ShowSubframeText() {
    if (!StatusBar || StatusBar->GetPanels()->Count() < 2) return;
    // Binning holds the shift plus one: 1 gives shift 0, 2 halves, and 3 quarters. For example,
    // Binning 2 shows X 100 as 50.
    const int shift = Binning - 1;
    StatusBar->GetPanels()->GetItem(1)->SetText(
        Format("Subframe: (%d,%d) -> (%dx%d)",
               {Sub.X >> shift, Sub.Y >> shift, (Sub.X + Sub.W) >> shift, (Sub.Y + Sub.H) >> shift}));
}

void TForm1::__widthChange(TObject*) {
    SetResolution();
}

void TForm1::__heightChange(TObject*) {
    SetResolution();
}

void TForm1::SetBinning(int binning) {
    Binning = binning;
    SetResolution();
}

void TForm1::N1x1Binning1Click(TObject*) {
    SetBinning(1);
}

void TForm1::N2x2Binning1Click(TObject*) {
    SetBinning(2);
}

void TForm1::N4x4Binning1Click(TObject*) {
    // The value 3 selects shift 2, that is a quarter, in the shift rule of ShowSubframeText.
    SetBinning(3);
}

void TForm1::vblankChange(TObject*) {
    ::SetVBLANK(vblank->GetPosition());
    Label10->SetCaption(Format("%0.3d", {vblank->GetPosition() + 25}));
}

// ---------------------------------------------------------------------------------------------
// Display levels

void TForm1::_BLACKChange(TObject*) {
    // Black is kept below white by stepping it back. For example, black dragged to 200 with white
    // at 200 becomes 199.
    if (_BLACK->GetPosition() >= _WHITE->GetPosition()) _BLACK->SetPosition(_BLACK->GetPosition() - 1);
    PreviewThread->BlackLevel = _BLACK->GetPosition();
}

void TForm1::_WHITEChange(TObject*) {
    // White is kept above black in the same way, by stepping it up.
    if (_WHITE->GetPosition() <= _BLACK->GetPosition()) _WHITE->SetPosition(_WHITE->GetPosition() + 1);
    PreviewThread->WhiteLevel = _WHITE->GetPosition();
}

// ---------------------------------------------------------------------------------------------
// Colour mode

void TForm1::ColorCamera1Click(TObject*) {
    const bool c = ColorCamera1->GetChecked();
    // A file keeps one frame geometry: a running recording ends before the colour flag changes.
    if (CaptureThread->Recording) {
        butCapture->SetDown(false);
        butCaptureClick(butCapture);
    }
    PreviewThread->ColorMode = c ? 1 : 0;
    CaptureThread->ColorMode = c ? 1 : 0;
    ExportThread->ColorMode = c ? 1 : 0;
    // Mono resets the balances to the neutral 50, which the mono coupling then keeps, and closes
    // the balance panel, which has no use in mono.
    if (!c) {
        SettingStrings.ColorMode = "F";
        RED->SetPosition(50);
        GREEN->SetPosition(50);
        BLUE->SetPosition(50);
        BalancePanelOpen = false;
        FormResize(this);
    } else {
        SettingStrings.ColorMode = "T";
    }
    CBButton->SetVisible(c);
    solar->SetVisible(!c);
    SyncSolarWindow(c);
    RED->SetEnabled(c);
    GREEN->SetEnabled(c);
    BLUE->SetEnabled(c);
    // The capture target is republished for the new mode, and the file-name window's type choice
    // is reset.
    PublishCaptureTarget();
    ResetVideoTypeChoice();
    MenuItem2->SetEnabled(!c);
    // SER holds mono frames only: the next recording is AVI, even with the button left down by a
    // refused start.
    if (c && ExportThread->FileFormat == ffSer) SetOutputType(ffAvi, "AVI");
}

// ---------------------------------------------------------------------------------------------
// Side panels and layout

void TForm1::ToggleSidePanel(bool& panel, bool& other) {
    panel = !panel;
    // Opening one side panel closes the other; closing a panel leaves the other as it was.
    if (panel) other = false;
    FormResize(this);
    // DUMMY is shown only for the focus call. This takes focus off the pressed button and then
    // hides DUMMY again.
    DUMMY->SetVisible(true);
    DUMMY->SetFocus();
    DUMMY->SetVisible(false);
}

void TForm1::BWPButtonClick(TObject*) {
    ToggleSidePanel(LevelsPanelOpen, BalancePanelOpen);
}

void TForm1::CBButtonClick(TObject*) {
    ToggleSidePanel(BalancePanelOpen, LevelsPanelOpen);
}

void TForm1::FormResize(TObject*) {
    // Resize events can arrive before start-up has made the preview painter or the controls, and
    // they are ignored until then.
    if (!PreviewThread || !_WHITE) return;
    _WHITE->SetTop(ScrollBox1->GetTop());
    Panel1->SetTop(_WHITE->GetTop());
    _BLACK->SetTop(_WHITE->GetTop());
    // SidePanelLayout computes every size and position from the window size and the open panels,
    // and the code below only applies them.
    const TSidePanelLayout l = SidePanelLayout(GetWidth(), GetHeight(), LevelsPanelOpen, BalancePanelOpen);
    ScrollBox1->SetWidth(l.ImageWidth);
    ScrollBox1->SetHeight(l.ImageHeight);
    Panel1->SetVisible(l.BalanceVisible);
    _WHITE->SetVisible(l.LevelsVisible);
    _BLACK->SetVisible(l.LevelsVisible);
    if (l.LevelsVisible) {
        _WHITE->SetLeft(l.WhiteLeft);
        _BLACK->SetLeft(l.BlackLeft);
        _WHITE->SetHeight(l.LevelsHeight);
        _BLACK->SetHeight(_WHITE->GetHeight());
    }
    if (l.BalanceVisible) {
        Panel1->SetLeft(l.BalanceLeft);
        Panel1->SetHeight(l.BalanceHeight);
    }
    // The control column follows the live image's right edge; the keypads open beside it.
    ControlPanel->SetLeft(ScrollBox1->GetLeft() + ScrollBox1->GetWidth());
    PlaceKeypads();
    SyncMouseLayer();
}

void TForm1::Panel1Resize(TObject*) {
    const int h = Panel1->GetHeight();
    // The labels sit two label heights above the bottom, and the bars leave three label heights
    // free below them.
    for (TLabel* label : {Label1, Label4, Label7})
        label->SetTop(h - 2 * label->GetHeight());
    for (TGradFill* fill : {GradFill5, GradFill6, GradFill7})
        fill->SetHeight(h);
    for (TVrTrackBar* bar : {RED, GREEN, BLUE})
        bar->SetHeight(h - 3 * Label1->GetHeight());
}
