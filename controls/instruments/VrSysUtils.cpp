// Small integer and rectangle routines and the two-colour frames shared by the instrument controls.
#include "instruments/VrSysUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>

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
    if (width <= 0) return;
    // Only the frames that cross the canvas's clip box are drawn: the ones around it and the ones
    // past it show nothing, so the work follows the pixels drawn, not the width.
    const TRect clip = canvas->GetClipRect();
    const std::int64_t left = r.Left, top = r.Top, right = r.Right, bottom = r.Bottom;
    if (clip.Right > clip.Left && clip.Bottom > clip.Top) {
        const std::int64_t first = std::max<std::int64_t>(
            0, std::min({clip.Left - left, clip.Top - top, right - clip.Right, bottom - clip.Bottom}));
        for (std::int64_t i = first; i < width; ++i) {
            const TRect f(static_cast<int>(left + i), static_cast<int>(top + i), static_cast<int>(right - i),
                          static_cast<int>(bottom - i));
            if (f.Right <= f.Left || f.Bottom <= f.Top) break;
            if (f.Left >= clip.Right || f.Top >= clip.Bottom || f.Right <= clip.Left || f.Bottom <= clip.Top)
                break;
            DrawFrame(canvas, f, topLeft, bottomRight);
        }
    }
    auto shrunk = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    };
    r = TRect(shrunk(left + width), shrunk(top + width), shrunk(right - width), shrunk(bottom - width));
}
