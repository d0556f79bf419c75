// The main window's sensor mini-map and the mouse tools on the live image: focus point, white
// balance and the dispatch to the Roddier and measuring tools.
#include "Main.h"
#include "VideoCapture.h"
#include "instruments/VrKeyPad.h"
#include "instruments/VrTrackBar.h"
#include "preview.h"

// ---------------------------------------------------------------------------------------------
// Mini-map

void TForm1::DrawMini(int x, int y) {
    // x and y are mini-map pixels. PlaceSubframe centres the sub-frame on them, keeps it on the
    // sensor and makes its corner even.
    Sub = PlaceSubframe(Sub, x, y);
    DrawMini2();
}

void TForm1::DrawMini2() {
    // The rectangle control is drawn at the sensor corner divided by 18, rounded down by integer
    // division.
    subframe->SetTop(Sub.Y / 18);
    subframe->SetLeft(Sub.X / 18);
    // The status bar follows the rectangle while it is dragged.
    ShowSubframeText();
}

// A press places the rectangle at once and starts dragging. Moves place it only while dragging,
// and UpdateRectangle runs only on release, not on every move.
void TForm1::fullMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    DrawMini(X, Y);
    MiniMapDragging = true;
}

void TForm1::fullMouseMove(TObject*, TShiftState, int X, int Y) {
    if (MiniMapDragging) DrawMini(X, Y);
}

void TForm1::fullMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    MiniMapDragging = false;
    DrawMini(X, Y);
    UpdateRectangle();
}

void TForm1::subframeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Events on the rectangle arrive relative to it. Adding its origin turns them into mini-map
    // points, so a press on the rectangle acts like one on the map.
    fullMouseDown(Sender, Button, Shift, X + subframe->GetLeft(), Y + subframe->GetTop());
}

void TForm1::subframeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    fullMouseMove(Sender, Shift, X + subframe->GetLeft(), Y + subframe->GetTop());
}

void TForm1::subframeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
    fullMouseUp(Sender, Button, Shift, X + subframe->GetLeft(), Y + subframe->GetTop());
}

// ---------------------------------------------------------------------------------------------
// Mouse tools on the live image

TIntPoint TForm1::ImagePoint(TControl* control, int X, int Y) const {
    // Coordinates from Image1 itself, or from no control, are already image pixels.
    if (!control || control == Image1) return {X, Y};
    // Every tool control sits in the scroll box beside Image1, so their origins compare directly.
    return ImagePointFromControl({X, Y}, control->GetLeft(), control->GetTop(), Image1->GetLeft(),
                                 Image1->GetTop());
}

void TForm1::SyncMouseLayer() {
    if (!Image2 || !Image1) return;
    Image2->SetBounds(Image1->GetLeft(), Image1->GetTop(), Image1->GetWidth(), Image1->GetHeight());
}

void TForm1::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    const TIntPoint p = ImagePoint(dynamic_cast<TControl*>(Sender), X, Y);
    // Dispatch order: Roddier mode first, then the measuring tool if it takes the click. A left
    // click with a pad open only closes the pads; otherwise it sets the focus point unless
    // recording. A right click samples white balance.
    if (Roddier && Roddier->GetChecked()) {
        RoddierMouseDown(Button, p);
        return;
    }
    if (MeasureMouseDown(p)) return;
    if (Button == mbLeft) {
        if (AnyKeypadVisible()) {
            HideKeypads();
            return;
        }
        if (!CaptureThread->Recording) {
            const TIntPoint f = FocusPoint(p, PreviewThread->Zoom, Image1->GetWidth(), Image1->GetHeight());
            PreviewThread->FocusX = f.X;
            PreviewThread->FocusY = f.Y;
            ShowFocusAid();
        }
        return;
    }
    if (Button != mbRight) return;
    TIntPoint centre;
    TBitmap* display = Image1->GetPicture()->GetBitmap();
    if (!display || !WhiteBalancePatchCentre(p, Image1->GetWidth(), Image1->GetHeight(), centre)) return;
    // The bitmap can be smaller than the control, so the patch is checked against the bitmap too.
    if (centre.X + 5 >= display->GetWidth() || centre.Y + 5 >= display->GetHeight()) return;
    std::int64_t sumRed = 0, sumGreen = 0, sumBlue = 0;
    TCanvas* canvas = display->GetCanvas();
    // The 11 × 11 loop adds up 121 pixels, matching the divisor in WhiteBalance. TColor holds red
    // in the low byte, then green, then blue.
    for (int y = centre.Y - 5; y <= centre.Y + 5; ++y)
        for (int x = centre.X - 5; x <= centre.X + 5; ++x) {
            const TColor c = canvas->GetPixel(x, y);
            sumRed += c & 0xFF;
            sumGreen += (c >> 8) & 0xFF;
            sumBlue += (c >> 16) & 0xFF;
        }
    // The current slider positions are the balance that the patch corrects, and the result goes
    // back to the same sliders.
    const TBalance b = WhiteBalance({RED->GetPosition(), GREEN->GetPosition(), BLUE->GetPosition()}, sumRed,
                                    sumGreen, sumBlue);
    RED->SetPosition(b.Red);
    GREEN->SetPosition(b.Green);
    BLUE->SetPosition(b.Blue);
}
