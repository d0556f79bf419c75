// The main window's steps that act on tool windows and the Roddier aid, as far as they reach today.
#include "office/AdvGlassButton.h"
#include "LangSupport.h"
#include "Main.h"
#include "Roddier.h"
#include "VideoCapture.h"
#include "preview.h"
#include "vcl/SysUtils.h"

void TForm1::ShowCountMode() {
    if (Count) Count->SetCaption(CountMode == 1 ? InterfaceTexts.LblDuration : InterfaceTexts.LblCount);
}

// No focus-aid window yet: nothing to show or reset.
void TForm1::ShowFocusAid() {}
void TForm1::ResetFocusMinimum() {}

// No solar settings window yet: it is never visible, so its button is up.
void TForm1::SyncSolarWindow(bool) {
    solar->SetDown(false);
}

// No file-name window yet: no type choice to reset, and the base name stays the one read at start-up.
void TForm1::ResetVideoTypeChoice() {}
AnsiString TForm1::CaptureFileNameText() const {
    return BaseName;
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

// The measuring line is not on the window yet.
bool TForm1::MeasureMouseDown(TIntPoint) {
    return false;
}
