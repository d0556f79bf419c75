// The main window's steps that act on the tool windows: their creation and layout, their opening
// handlers, the calls other handlers make on them, and the measuring mouse steps.
#include "office/AdvGlassButton.h"
#include "office/GDIPicture.h"
#include "LangSupport.h"
#include "Main.h"
#include "Roddier.h"
#include "VideoCapture.h"
#include "preview.h"
#include "vcl/SysUtils.h"

#include "About.h"
#include "ConfigOverlay.h"
#include "DarkFrame.h"
#include "FileName.h"
#include "FocusWindow.h"
#include "Guide.h"
#include "Histogram.h"
#include "Measure.h"
#include "Solarmode.h"
#include "ToolPlace.h"
#include "VKEY.h"
#include "instruments/VrCounter.h"
#include "kernel/Kernel.h"

void TForm1::ShowCountMode() {
    if (!Count) return;
    Count->SetCaption(CountMode == 1 ? InterfaceTexts.LblDuration : InterfaceTexts.LblCount);
    // A word too long to stand beside the clock would break inside itself: it goes below the
    // clock then, across the whole button.
    TGDIPPicture* clock = Count->GetPicture();
    const int picture = clock && !clock->GetEmpty() && clock->GetImageSizes() ? clock->GetWidth() + 2 : 0;
    const bool beside = CaptionTextWidth(Count, Count->GetCaption()) + 6 <= Count->GetWidth() - 2 - picture;
    Count->SetLayout(beside ? blGlyphLeft : blGlyphTop);
}

// Roddier mode: a left click takes the next rim point (the third fits the circle); a right click
// outside a recording moves the reference circle there.
void TForm1::RoddierMouseDown(TMouseButton Button, TIntPoint p) {
    TRoddier* f = RoddierForm;
    if (!f) return;
    if (Button == mbLeft) {
        TLabel* xs[3] = {f->x1, f->x2, f->x3};
        TLabel* ys[3] = {f->y1, f->y2, f->y3};
        if (RoddierPointCount == 0) {
            for (int i = 0; i < 3; ++i) {
                xs[i]->SetCaption("000");
                ys[i]->SetCaption("000");
            }
            if (cshape) cshape->Hide();
        }
        for (int i = 0; i < 2; ++i) {
            xs[i]->SetCaption(xs[i + 1]->GetCaption());
            ys[i]->SetCaption(ys[i + 1]->GetCaption());
        }
        xs[2]->SetCaption(IntToStr(p.X));
        ys[2]->SetCaption(IntToStr(p.Y));
        RoddierPointCount = (RoddierPointCount + 1) % 3;
        if (RoddierPointCount != 0)
            f->AdvGlassButton1->SetEnabled(false);
        else
            UpdateRoddierCircle();
        return;
    }
    if (Button != mbRight || CaptureThread->Recording || !rshape) return;
    const int z = PreviewThread->Zoom > 0 ? PreviewThread->Zoom : 100;
    const int qx = p.X * 100 / z, qy = p.Y * 100 / z;
    rshape->SetBounds(Image1->GetLeft() + qx - rshape->GetWidth() / 2,
                      Image1->GetTop() + qy - rshape->GetHeight() / 2, rshape->GetWidth(),
                      rshape->GetHeight());
    RefCentre = TPoint(Image1->GetLeft() + qx, Image1->GetTop() + qy);
}

void TForm1::rshapeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    RefCircleDragging = true;
    Image1MouseDown(Sender, Button, Shift, X, Y);
}

void TForm1::rshapeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (RefCircleDragging) Image1MouseDown(Sender, mbRight, Shift, X, Y);
}

void TForm1::rshapeMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    RefCircleDragging = false;
}

// ---------------------------------------------------------------------------------------------
// Tool windows

namespace {

// Shows a window and serves messages until it is hidden or the program is ending.
void ShowUntilHidden(TForm* window) {
    window->Show();
    while (window->GetVisible() && !Application->GetTerminated()) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// Shows a window that opens at its own place: centred on the main window, below under its top.
void ShowCentredUnderTop(TForm1* main, TForm* window, TToolPlace& place, int below) {
    if (!window->GetVisible()) {
        const TPoint own(main->GetLeft() + (main->GetWidth() - window->GetWidth()) / 2, main->GetTop() + below);
        PlaceToolWindow(window, &own, main, main->ScrollBox1, place);
    }
    window->Show();
}

// The 3-D plot needs more than an 800 × 600 screen.
bool SmallScreen() {
    return Screen->GetWidth() == 800 && Screen->GetHeight() == 600;
}

} // namespace

void TForm1::CreateToolWindows() {
    ConfText = CreateForm<TConfText>(this);
    AboutBox = CreateForm<TAboutBox>(Application);
    FocusForm = CreateForm<TFocusForm>(Application);
    HistogramForm = CreateForm<THistogramForm>(Application);
    Form3 = CreateForm<TForm3>(Application);
    Form5 = CreateForm<TForm5>(Application);
    Form8 = CreateForm<TForm8>(Application);
    HistogramForm->MenuItem = Histogram1;
    SetToolPlaceHost(this, ScrollBox1);
}

void TForm1::LayOutToolWindows() {
    FocusForm->ApplyScreenLayout(Screen->GetWidth(), Screen->GetHeight());
    PreviewThread->NoSurfacePlot = SmallScreen() ? 1 : 0;
    SolarModeButton = solar;
}

void TForm1::ShowCaptureFileName() {
    if (!Form5) return;
    Form5->Edit1->SetText(BaseName);
    Form5->Edit1Change(Form5->Edit1);
}

// The second-instance notice is built when a second copy needs it, before any of these.
void CreateProgramToolWindows() {
    Form4 = CreateForm<TForm4>(Application);
    ScopeCtrl = CreateForm<TScopeCtrl>(Application);
    Form7 = CreateForm<TForm7>(Application);
}

std::vector<TPlacedWindow> PlacedToolWindows() {
    std::vector<TPlacedWindow> windows;
    const auto add = [&](auto* form) {
        if (form) windows.push_back(TPlacedWindow{form, &form->Place});
    };
    add(FocusForm);
    add(HistogramForm);
    add(Form8);
    add(ScopeCtrl);
    add(Form7);
    add(RoddierForm);
    add(ConfText);
    add(Form5);
    add(Form4);
    return windows;
}

void HideToolWindowsOnExit() {
    if (FocusForm) FocusForm->Hide();
    if (ConfText) ConfText->Hide();
}

void TForm1::ShowFocusAid() {
    if (!FocusForm) return;
    if (!FocusForm->GetVisible()) {
        // Its own place: the screen's bottom-left corner, 30 above the bottom.
        const TPoint own(0, Screen->GetHeight() - FocusForm->GetHeight() - 30);
        PlaceToolWindow(FocusForm, &own, this, ScrollBox1, FocusForm->Place);
    }
    FocusForm->Show();
    ResetFocusMinimum();
}

void TForm1::ResetFocusMinimum() {
    if (FocusForm) FocusForm->MIN->SetValue(999);
}

void TForm1::SyncSolarWindow(bool colour) {
    if (colour && Form7) Form7->Hide();
    solar->SetDown(Form7 && Form7->GetVisible());
}

void TForm1::ResetVideoTypeChoice() {
    if (Form5) Form5->Vtype->SetItemIndex(0);
}

AnsiString TForm1::CaptureFileNameText() const {
    return Form5 ? Form5->Edit1->GetText() : BaseName;
}

bool TForm1::MeasureMouseDown(TIntPoint p) {
    return StartMeasuring(p.X, p.Y);
}

void TForm1::Image2MouseMove(TObject* Sender, TShiftState, int X, int Y) {
    const TIntPoint p = ImagePoint(dynamic_cast<TControl*>(Sender), X, Y);
    DragMeasuring(PreviewThread, p.X, p.Y);
}

void TForm1::Image2MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    EndMeasuring(StatusBar);
}

void TForm1::Histogram1Click(TObject*) {
    if (!HistogramForm) return;
    // Its own place is the live image's corner, taken when it first opens (once the main window
    // has its own place on the screen).
    if (Histogram1->GetChecked() && !HistogramForm->GetVisible()) {
        const TPoint corner = ScrollBox1->ClientToScreen(TPoint(0, 0));
        PlaceToolWindow(HistogramForm, &corner, this, ScrollBox1, HistogramForm->Place);
    }
    HistogramForm->SetVisible(Histogram1->GetChecked());
}

void TForm1::MeasureClick(TObject*) {
    if (!Form8) return;
    Form8->MeasureButton = Measure;
    if (Measure->GetDown() && !Form8->GetVisible()) {
        // The focus aid goes now rather than below, so that its place counts as free.
        if (FocusForm) FocusForm->Hide();
        PlaceToolWindow(Form8, nullptr, this, ScrollBox1, Form8->Place);
    }
    Form8->SetVisible(Measure->GetDown());
    if (Form8->GetVisible() && FocusForm) FocusForm->Hide();
}

void TForm1::ScopeClick(TObject*) {
    if (!ScopeCtrl) return;
    // Its own place: 20 right of and 60 below the live image's corner.
    if (Scope->GetDown() && !ScopeCtrl->GetVisible()) {
        const TPoint own(GetLeft() + ScrollBox1->GetLeft() + 20, GetTop() + ScrollBox1->GetTop() + 60);
        PlaceToolWindow(ScopeCtrl, &own, this, ScrollBox1, ScopeCtrl->Place);
    }
    ScopeCtrl->SetVisible(Scope->GetDown());
}

void TForm1::solarClick(TObject*) {
    if (!Form7) return;
    if (solar->GetDown() && !Form7->GetVisible())
        PlaceToolWindow(Form7, nullptr, this, ScrollBox1, Form7->Place);
    Form7->SetVisible(solar->GetDown());
}

void TForm1::ShowFileNameWindow() {
    if (Form5) ShowCentredUnderTop(this, Form5, Form5->Place, 70);
}

void TForm1::SetCaptureFilename1Click(TObject*) {
    if (!Form5) return;
    ShowFileNameWindow();
    ShowUntilHidden(Form5);
    if (!Application->GetTerminated()) TakeCaptureFileName();
}

void TForm1::ShowOverlaySettings() {
    if (ConfText) ShowCentredUnderTop(this, ConfText, ConfText->Place, 55);
}

void TForm1::Configure1Click(TObject*) {
    if (!ConfText) return;
    ShowOverlaySettings();
    ShowUntilHidden(ConfText);
}
