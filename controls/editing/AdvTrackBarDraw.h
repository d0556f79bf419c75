// Private drawing helpers of the track bar's painting sources: clip scopes and pen lines.
#pragma once

#include "vcl/Graphics.h"

namespace Advtrackbar {

// Intersects the device context's clip with a region (in the canvas's coordinates) for its
// lifetime, then puts the old clip back (the clip a partial repaint set stays in force).
class TClipScope {
public:
    TClipScope(HDC dc, HRGN region) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0)) {
        had_ = GetClipRgn(dc, saved_) == 1;
        // A clip region is in device pixels, which the origins shift when only part of the
        // control is drawn.
        POINT viewport{}, window{};
        GetViewportOrgEx(dc, &viewport);
        GetWindowOrgEx(dc, &window);
        HRGN device = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(device, region, nullptr, RGN_COPY);
        OffsetRgn(device, viewport.x - window.x, viewport.y - window.y);
        ExtSelectClipRgn(dc, device, RGN_AND);
        DeleteObject(device);
    }
    ~TClipScope() {
        SelectClipRgn(dc_, had_ ? saved_ : nullptr);
        DeleteObject(saved_);
    }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    HDC dc_;
    HRGN saved_;
    bool had_ = false;
};

inline void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// A solid one-pixel pen of the colour (system colours resolved).
inline void PenColor(TCanvas* c, TColor colour) {
    c->GetPen()->SetColor(ColorToRGB(colour));
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetStyle(psSolid);
}

} // namespace Advtrackbar
