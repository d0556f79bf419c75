// A canvas's handle: raw GDI calls on it draw and measure with the canvas's font, pen and brush.
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Reads the pixel straight from the row memory, so it only fits 24-bit bitmaps: three bytes per
// pixel, stored blue, green, red, which are put back in RGB order here.
TColor PixelAt(TBitmap& b, int x, int y) {
    const BYTE* p = static_cast<const BYTE*>(b.ScanLine(y)) + x * 3;
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

// A white 24-bit bitmap.
void White(TBitmap& bmp, int w, int h) {
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(Rect(0, 0, w, h));
}

// Each call of test adds 1 when true and 0 when false, so the result is the number of matching
// pixels.
int CountWhere(TBitmap& bmp, const std::function<bool(TColor)>& test) {
    int n = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            n += test(PixelAt(bmp, x, y));
    return n;
}

// Only strongly red pixels count; the lighter pixels at the edges of smoothed glyphs mix red with
// white and fall outside these limits.
bool Reddish(TColor c) {
    return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
}

} // namespace

TEST(CanvasHandle, RawCallsMeasureInTheCanvasFont) {
    struct TCase {
        const char* name;
        std::function<int(HDC, const char*)> width;
    };
    const TCase cases[] = {
        {"DrawText DT_CALCRECT",
         [](HDC dc, const char* text) {
             RECT r{0, 0, 0, 0};
             DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
             return static_cast<int>(r.right - r.left);
         }},
        {"GetTextExtentPoint32",
         [](HDC dc, const char* text) {
             SIZE s{};
             GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
             return static_cast<int>(s.cx);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bmp;
        bmp.SetSize(10, 10);
        TCanvas* canvas = bmp.GetCanvas();
        // Measured at the canvas's starting font size, so the later width has something to be
        // compared with.
        const int small = c.width(canvas->GetHandle(), "WWWW");
        canvas->GetFont()->SetSize(20);
        const int big = c.width(canvas->GetHandle(), "WWWW");
        // The raw call must agree with TextWidth, which shows the handle already carries the font
        // size set after the handle was first read.
        EXPECT_EQ(big, canvas->TextWidth("WWWW"));
        // Integer arithmetic: if small is 41, big must be above 61.
        EXPECT_GT(big, small * 3 / 2);
    }
}

TEST(CanvasHandle, RawRectangleUsesPenAndBrush) {
    TBitmap bmp;
    White(bmp, 40, 30);
    TCanvas* c = bmp.GetCanvas();
    c->GetPen()->SetColor(clRed);
    c->GetBrush()->SetColor(clLime);
    ::Rectangle(c->GetHandle(), 5, 5, 30, 20);
    EXPECT_EQ(PixelAt(bmp, 5, 5), clRed);
    EXPECT_EQ(PixelAt(bmp, 29, 19), clRed);
    EXPECT_EQ(PixelAt(bmp, 15, 12), clLime);
    EXPECT_EQ(PixelAt(bmp, 30, 20), clWhite);
}

TEST(CanvasHandle, RawTextUsesFontColourAndClearBrush) {
    TBitmap bmp;
    White(bmp, 80, 30);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clBlue);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(clRed);
    c->GetFont()->SetSize(14);
    ::TextOutA(c->GetHandle(), 2, 2, "WW", 2);
    // White and pure red both have equal green and blue, and so do their blends, so a single blue
    // cell or ink of another colour would show up in the check below.
    EXPECT_GT(CountWhere(bmp, Reddish), 10);
    // No cell in the brush colour and no ink of another colour: every pixel is white, red or a mix.
    EXPECT_EQ(CountWhere(bmp, [](TColor p) { return GetGValue(p) != GetBValue(p); }), 0);
}

TEST(CanvasHandle, KeptHandleFollowsLaterChanges) {
    TBitmap bmp;
    White(bmp, 80, 40);
    TCanvas* c = bmp.GetCanvas();
    // The handle is read once, before font and brush change, and this same HDC is used for every
    // raw call below.
    HDC dc = c->GetHandle();
    c->GetFont()->SetSize(22);
    c->GetFont()->SetColor(clRed);
    SIZE s{};
    GetTextExtentPoint32A(dc, "Wx", 2, &s);
    EXPECT_EQ(static_cast<int>(s.cx), c->TextWidth("Wx"));
    c->GetBrush()->SetStyle(bsClear);
    ::TextOutA(dc, 2, 2, "W", 1);
    EXPECT_GT(CountWhere(bmp, Reddish), 10);
    EXPECT_EQ(PixelAt(bmp, 2, 2), clWhite); // the clear brush left the cell's corner alone
}

TEST(CanvasHandle, RawSettingHoldsUntilTheObjectChanges) {
    TBitmap bmp;
    White(bmp, 80, 30);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clYellow);
    SetBkMode(c->GetHandle(), TRANSPARENT);
    ::TextOutA(c->GetHandle(), 2, 2, "W", 1); // a second read of Handle keeps the raw mode
    // No yellow pixel means the text cell was never filled, so the raw transparent mode survived
    // the second read of Handle.
    EXPECT_EQ(CountWhere(bmp, [](TColor p) { return p == clYellow; }), 0);
    c->GetBrush()->SetColor(clAqua); // a changed brush is selected again, opaque
    ::TextOutA(c->GetHandle(), 40, 2, "W", 1);
    // (40, 2) is the corner of the new text cell, which now shows the brush colour.
    EXPECT_EQ(PixelAt(bmp, 40, 2), clAqua);
}
