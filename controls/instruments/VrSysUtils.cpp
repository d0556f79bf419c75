// Small integer and rectangle routines and the two-colour frames shared by the instrument controls.
#include "instruments/VrSysUtils.h"

#include <algorithm>

int MinIntVal(int a, int b) {
    return std::min(a, b);
}

int MaxIntVal(int a, int b) {
    return std::max(a, b);
}

int WidthOf(const TRect& r) {
    return r.Right - r.Left;
}

int HeightOf(const TRect& r) {
    return r.Bottom - r.Top;
}

bool SameRect(const TRect& a, const TRect& b) {
    return a == b;
}

TRect BoundsToRect(int left, int top, int width, int height) {
    return TRect(left, top, left + width, top + height);
}

void DrawFrame(TCanvas* canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
    // The frame runs over the last column and row inside r.
    const int right = r.Right - 1, bottom = r.Bottom - 1;
    if (right < r.Left || bottom < r.Top) return;
    TPen* pen = canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetColor(topLeft);
    const TPoint first[] = {TPoint(r.Left, bottom), TPoint(r.Left, r.Top), TPoint(right, r.Top)};
    canvas->Polyline(first, 3);
    pen->SetColor(bottomRight);
    const TPoint second[] = {TPoint(right, r.Top), TPoint(right, bottom), TPoint(r.Left - 1, bottom)};
    canvas->Polyline(second, 3);
}

void DrawBevelFrame(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        DrawFrame(canvas, r, topLeft, bottomRight);
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
}
