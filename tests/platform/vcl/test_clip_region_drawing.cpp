// Every drawing call stays inside the device context's clip region (device pixels, unmoved by a
// later origin change): a table of calls drawn over a region clip on a bitmap and on a window's
// paint, with no pixel outside the clip changed and some inside drawn.
#include "gdiplus/GdiPlus.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Surface size in device pixels, shared by the bitmap targets, the painter's bounds and every scan
// in Compare; both clip rectangles lie well inside it.
const int W = 64, H = 40;
// Background of every target, so Compare counts any pixel that is not exactly this colour as
// changed.
const COLORREF white = RGB(255, 255, 255);
const COLORREF red = RGB(255, 0, 0);
const COLORREF green = RGB(0, 160, 0);

// The clip: two rectangles that touch no edge, in device pixels.
const RECT clipA{8, 6, 30, 20};
// clipA spans x 8 to 30 and clipB x 36 to 56, so the union is two separate pieces with a gap (x 30
// to 35) that a drawing must also leave alone.
const RECT clipB{36, 14, 56, 34};
// The logical origin is moved after the clip is selected.
const int originX = 5, originY = 3;

// Half-open like CreateRectRgn, so right and bottom are excluded: (30, 10) and (20, 20) are both
// outside. The test is in device pixels, so the origin shift does not move it.
bool InClip(int x, int y) {
    auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    return in(clipA) || in(clipB);
}

// Selects the two-rectangle clip (or none), then moves the origin. Before it the device context
// has drawn through another clip, then without one, as a paint that follows others does.
void SelectTestClip(HDC dc, bool clipped = true) {
    // This local brush hides the COLORREF white within the function.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, W, H};
    // Each pass selects a region, whitens through it, drops the clip and whitens the whole
    // surface. The device context is left with a history of clips but no clip, and every target
    // starts fully white.
    for (const RECT& r : {RECT{1, 1, 5, 5}, clipA}) {
        HRGN earlier = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        SelectClipRgn(dc, earlier);
        // SelectClipRgn takes a copy of the region, so the handle can be deleted while the clip
        // stays selected.
        DeleteObject(earlier);
        FillRect(dc, &all, white);
        SelectClipRgn(dc, nullptr);
        FillRect(dc, &all, white);
    }
    DeleteObject(white);
    HRGN a = CreateRectRgn(clipA.left, clipA.top, clipA.right, clipA.bottom);
    HRGN b = CreateRectRgn(clipB.left, clipB.top, clipB.right, clipB.bottom);
    // With a as both destination and first source, b is merged into a in place.
    CombineRgn(a, a, b, RGN_OR);
    // The unclipped reference goes through the same history and origin shift and differs only
    // here.
    if (clipped) SelectClipRgn(dc, a);
    DeleteObject(a);
    DeleteObject(b);
    // Moved after the clip so the clip keeps its device position: logical (0, 0) now draws at
    // device (5, 3), while the clip still starts at device x 8.
    SetViewportOrgEx(dc, originX, originY, nullptr);
}

// A 24-bit picture of stripes, the source of the block transfers.
struct TSource {
    // The colour flips every three columns and every row: (0..2, 0) is yellow, (3..5, 0) blue, (0,
    // 1) blue.
    TBitmap Bitmap;
    TSource() {
        Bitmap.SetPixelFormat(pf24bit);
        Bitmap.SetSize(W + 20, H + 20);
        for (int y = 0; y < H + 20; ++y)
            for (int x = 0; x < W + 20; ++x)
                Bitmap.GetCanvas()->SetPixel(x, y, (x / 3 + y) % 2 ? clBlue : clYellow);
    }
    HDC Dc() { return Bitmap.GetCanvas()->GetHandle(); }
};

struct TCase {
    const char* Name;
    std::function<void(HDC, TSource&)> Draw;
    // In the window test this skips only the check that something was drawn inside the clip;
    // pixels outside the clip are still checked.
    bool BitmapOnly = false; // a call that draws only on a bitmap's device context
};

// Logical coordinates covering the whole surface and beyond whatever the origin.
const int L = -20, T = -20, R = W + 20, B = H + 20;

// Wraps a GDI+ Graphics over the given device context. Because this function returns void, the
// ASSERT_EQ can end it before draw runs.
void Gdip(HDC dc, const std::function<void(GpGraphics*)>& draw) {
    GpGraphics* g = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
    // Antialiasing gives partly coloured edge pixels, so the clip is also tested against blended
    // edges.
    GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
    draw(g);
    GdipDeleteGraphics(g);
}

std::vector<TCase> Cases() {
    // Selects a new pen and deletes the pen it replaced. Brush does the same for brushes, so each
    // case sets only what it draws with.
    auto pen = [](HDC dc, int style, int width, COLORREF c) {
        DeleteObject(SelectObject(dc, CreatePen(style, width, c)));
    };
    auto brush = [](HDC dc, COLORREF c) { DeleteObject(SelectObject(dc, CreateSolidBrush(c))); };
    std::vector<TCase> cases = {
        {"LineTo thin",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             // Rows every two units from L to R, each falling 7 units, so the lines cross both
             // clip pieces, the gap and every edge.
             for (int y = T; y < B; y += 2) {
                 MoveToEx(dc, L, y, nullptr);
                 LineTo(dc, R, y + 7);
             }
         }},
        {"LineTo wide",
         [&](HDC dc, TSource&) {
             // At width 5 the stroke spreads beyond the line's path, so the clip must cut its
             // sides and ends as well.
             pen(dc, PS_SOLID, 5, red);
             for (int y = T; y < B; y += 6) {
                 MoveToEx(dc, L, y, nullptr);
                 LineTo(dc, R, y + 3);
             }
         }},
        {"LineTo dashed",
         [&](HDC dc, TSource&) {
             pen(dc, PS_DASH, 1, red);
             for (int x = L; x < R; x += 2) {
                 MoveToEx(dc, x, T, nullptr);
                 LineTo(dc, x, B);
             }
         }},
        {"LineTo xor",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             // XOR on white gives RGB(0, 255, 255) inside the clip. Each row is drawn once, so no
             // pixel is turned back to white.
             SetROP2(dc, R2_XORPEN);
             for (int y = T; y < B; ++y) {
                 MoveToEx(dc, L, y, nullptr);
                 LineTo(dc, R, y);
             }
         }},
        {"Polyline",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 3, red);
             // Zigzag between the far corners so segments cross the surface diagonally and meet
             // outside it.
             const POINT p[] = {{L, T}, {R, B}, {L, B}, {R, T}, {L, H / 2}};
             Polyline(dc, p, 5);
         }},
        {"Polygon",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             brush(dc, green);
             const POINT p[] = {{L, T}, {R, T + 5}, {R - 3, B}, {L + 4, B}};
             Polygon(dc, p, 4);
         }},
        {"Rectangle",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             brush(dc, green);
             Rectangle(dc, L, T, R, B);
         }},
        {"Rectangle wide pen",
         [&](HDC dc, TSource&) {
             // With the origin shift the outline's edges lie at device x 5 and 61 and y 3 and 37.
             // Only strips of the 9-wide stroke near those edges fall inside the clip, which tests
             // the clip's borders.
             pen(dc, PS_SOLID, 9, red);
             // A null brush leaves the interior unfilled, so only the outline can change pixels.
             SelectObject(dc, GetStockObject(NULL_BRUSH));
             Rectangle(dc, 0, 0, W - 8, H - 6);
         }},
        {"Ellipse",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             brush(dc, green);
             Ellipse(dc, L, T, R, B);
         }},
        {"RoundRect",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 2, red);
             brush(dc, green);
             // The box starts at logical (-8, -6), so its left and top rounded corners lie off the
             // surface.
             RoundRect(dc, -8, -6, W, H, 20, 20);
         }},
        {"Arc",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 4, red);
             // Twelve arcs, each inset by 3 units across and 2 down, so successive rings sweep
             // across both clip pieces.
             for (int i = 0; i < 12; ++i)
                 Arc(dc, -10 + 3 * i, -8 + 2 * i, W - 3 * i, H - 2 * i, W, 0, 0, 0);
         }},
        {"Pie",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             brush(dc, green);
             // The radials end at (R, B/2) and (L, T), both beyond the surface, so the pie's
             // straight sides are cut by the clip.
             Pie(dc, L, T, R, B, R, B / 2, L, T);
         }},
        {"Chord",
         [&](HDC dc, TSource&) {
             pen(dc, PS_SOLID, 1, red);
             brush(dc, green);
             Chord(dc, L, T, R, B, R, B, L, T);
         }},
        {"FillRect",
         [&](HDC dc, TSource&) {
             HBRUSH b = CreateSolidBrush(green);
             RECT r{L, T, R, B};
             FillRect(dc, &r, b);
             DeleteObject(b);
         }},
        {"FrameRect",
         [&](HDC dc, TSource&) {
             HBRUSH b = CreateSolidBrush(green);
             // Thirty frames, each one unit smaller on every side, step through the clip's edges.
             for (int i = 0; i < 30; ++i) {
                 RECT r{-6 + i, -4 + i, W - i, H - i};
                 FrameRect(dc, &r, b);
             }
             DeleteObject(b);
         }},
        {"InvertRect",
         [&](HDC dc, TSource&) {
             RECT r{L, T, R, B};
             // On white, inversion gives black, so every pixel inside the clip counts as changed.
             InvertRect(dc, &r);
         }},
        {"DrawFocusRect",
         [&](HDC dc, TSource&) {
             // Each rectangle is a different size, so the XOR frames rarely cancel one another
             // out.
             for (int i = 0; i < 30; ++i) {
                 RECT r{-6 + i, -4 + i, W - i, H - i};
                 DrawFocusRect(dc, &r);
             }
         }},
        {"SetPixel",
         [&](HDC dc, TSource&) {
             // Covers every logical point from (L, T) to (R, B), including points that fall off
             // the surface.
             for (int y = T; y < B; ++y)
                 for (int x = L; x < R; ++x)
                     SetPixel(dc, x, y, red);
         }},
        {"PatBlt PATCOPY",
         [&](HDC dc, TSource&) {
             brush(dc, green);
             PatBlt(dc, L, T, R - L, B - T, PATCOPY);
         }},
        {"PatBlt DSTINVERT", [&](HDC dc, TSource&) { PatBlt(dc, L, T, R - L, B - T, DSTINVERT); }},
        {"PatBlt hatched",
         [&](HDC dc, TSource&) {
             // Replaces the last selected brush with a hatch, so PATCOPY paints a pattern instead
             // of a solid fill.
             DeleteObject(SelectObject(dc, CreateHatchBrush(HS_CROSS, red)));
             PatBlt(dc, L, T, R - L, B - T, PATCOPY);
         }},
        {"BitBlt SRCCOPY",
         [&](HDC dc, TSource& s) { BitBlt(dc, L, T, R - L, B - T, s.Dc(), 0, 0, SRCCOPY); }},
        {"BitBlt whole rows",
         [&](HDC dc, TSource& s) {
             // Puts the origin back to (0, 0) after the clip was selected, so full device rows are
             // copied; the clip must stay where it was selected.
             SetViewportOrgEx(dc, 0, 0, nullptr);
             BitBlt(dc, 0, 0, W, H, s.Dc(), 0, 0, SRCCOPY);
         }},
        {"BitBlt SRCINVERT",
         [&](HDC dc, TSource& s) { BitBlt(dc, L, T, R - L, B - T, s.Dc(), 0, 0, SRCINVERT); }},
        {"StretchBlt",
         [&](HDC dc, TSource& s) { StretchBlt(dc, L, T, R - L, B - T, s.Dc(), 0, 0, 9, 7, SRCCOPY); }},
        {"StretchBlt mirrored",
         [&](HDC dc, TSource& s) { StretchBlt(dc, R, T, L - R, B - T, s.Dc(), 0, 0, W, H, SRCCOPY); }},
        {"TransparentBlt",
         [&](HDC dc, TSource& s) {
             // The yellow stripes are skipped, so only the blue stripes land on the target.
             TransparentBlt(dc, L, T, R - L, B - T, s.Dc(), 0, 0, R - L, B - T, RGB(255, 255, 0));
         }},
        {"MaskBlt",
         [&](HDC dc, TSource& s) {
             // A monochrome mask the size of the destination, created with no initial bits.
             HBITMAP mask = CreateBitmap(R - L, B - T, 1, 1, nullptr);
             // Where the mask bit is set the source is copied (SRCCOPY); elsewhere the target is
             // inverted (DSTINVERT). Either way, pixels inside the clip change.
             MaskBlt(dc, L, T, R - L, B - T, s.Dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT));
             DeleteObject(mask);
         },
         true},
        {"StretchDIBits",
         [&](HDC dc, TSource&) {
             // Rows are 4 × 3 = 12 bytes, already a multiple of four, so the 48 bytes need no
             // padding. Every byte is 0x40, giving a grey image.
             std::vector<BYTE> bits(4 * 4 * 3, 0x40);
             BITMAPINFO info{};
             info.bmiHeader.biWidth = 4;
             info.bmiHeader.biHeight = 4;
             info.bmiHeader.biBitCount = 24;
             StretchDIBits(dc, L, T, R - L, B - T, 0, 0, 4, 4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"SetDIBitsToDevice",
         [&](HDC dc, TSource&) {
             const int w = R - L, h = B - T;
             // Here w = 104 and h = 80. 32-bit rows need no padding, so the buffer is 104 × 80 × 4
             // = 33,280 bytes.
             std::vector<BYTE> bits(static_cast<std::size_t>(w * h * 4), 0x40);
             BITMAPINFO info{};
             info.bmiHeader.biWidth = w;
             info.bmiHeader.biHeight = h;
             info.bmiHeader.biBitCount = 32;
             SetDIBitsToDevice(dc, L, T, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
         }},
        {"FillRgn",
         [&](HDC dc, TSource&) {
             // The region covers logical (0, 0) to (W, H), which the origin shift moves to device
             // (5, 3) to (69, 43).
             HRGN r = CreateRectRgn(0, 0, W, H);
             HBRUSH b = CreateSolidBrush(green);
             FillRgn(dc, r, b);
             DeleteObject(b);
             DeleteObject(r);
         }},
        {"FrameRgn",
         [&](HDC dc, TSource&) {
             HBRUSH b = CreateSolidBrush(green);
             for (int i = 0; i < 20; ++i) {
                 HRGN r = CreateEllipticRgn(-10 + i, -10 + i, W - i, H - i);
                 // Two-by-two frames around shrinking ellipses, so curved edges cross the clip
                 // boundary.
                 FrameRgn(dc, r, b, 2, 2);
                 DeleteObject(r);
             }
             DeleteObject(b);
         }},
        {"ExtTextOut opaque",
         [&](HDC dc, TSource&) {
             SetBkColor(dc, green);
             RECT r{L, T, R, B};
             // With ETO_OPAQUE and no characters, only the rectangle is filled with the background
             // colour.
             ExtTextOutA(dc, L, T, ETO_OPAQUE, &r, "", 0, nullptr);
         }},
        {"TextOut",
         [&](HDC dc, TSource&) {
             // With an opaque background each character cell is filled green, so text also changes
             // the pixels between glyph strokes.
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, green);
             SetTextColor(dc, red);
             for (int y = T; y < B; y += 8)
                 TextOutA(dc, L, y, "WWWWWWWWWWWWWWWWWWWW", 20);
         }},
        {"DrawText",
         [&](HDC dc, TSource&) {
             SetBkMode(dc, OPAQUE);
             SetBkColor(dc, green);
             SetTextColor(dc, red);
             RECT r{L, T, R, B};
             // -1 takes the length up to the terminator, and DT_WORDBREAK wraps the words onto
             // lines inside r.
             DrawTextA(dc, "MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM", -1, &r,
                       DT_WORDBREAK);
         }},
        {"GDI+ FillRectangle",
         [&](HDC dc, TSource&) {
             Gdip(dc, [](GpGraphics* g) {
                 GpSolidFill* b = nullptr;
                 // The opaque ARGB form of green, RGB(0, 160, 0).
                 GdipCreateSolidFill(0xFF00A000u, &b);
                 GdipFillRectangle(g, b, L, T, R - L, B - T);
                 GdipDeleteBrush(b);
             });
         }},
        {"GDI+ DrawPath",
         [&](HDC dc, TSource&) {
             Gdip(dc, [](GpGraphics* g) {
                 GpPen* p = nullptr;
                 // Opaque red pen, 6 world units wide.
                 GdipCreatePen1(0xFFFF0000u, 6, UnitWorld, &p);
                 GpPath* path = nullptr;
                 GdipCreatePath(FillModeAlternate, &path);
                 GdipAddPathEllipse(path, -4, -4, W + 4, H + 4);
                 GdipAddPathLine(path, L, T, R, B);
                 GdipDrawPath(g, p, path);
                 GdipDeletePath(path);
                 GdipDeletePen(p);
             });
         }},
        {"GDI+ reset clip",
         [&](HDC dc, TSource&) {
             Gdip(dc, [](GpGraphics* g) {
                 // Clears only the Graphics object's own clip; the case still expects the device
                 // context's clip to bound the fill.
                 GdipResetClip(g);
                 GpSolidFill* b = nullptr;
                 GdipCreateSolidFill(0xFF00A000u, &b);
                 GdipFillRectangle(g, b, L, T, R - L, B - T);
                 GdipDeleteBrush(b);
             });
         }},
    };
    return cases;
}

// Counts the pixels changed outside the clip (reporting a few) and inside it.
struct TChanges {
    int Outside = 0, Inside = 0;
};

// at(x, y) returns the pixel's colour. Every changed pixel is counted, but only the first three
// outside the clip are reported, to keep failure output short.
template <class TAt> TChanges Compare(const std::string& name, TAt at) {
    TChanges c;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A pixel painted white cannot be told apart from an untouched one.
            if (at(x, y) == white) continue;
            if (InClip(x, y)) {
                ++c.Inside;
            } else if (++c.Outside <= 3) {
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " outside the clip changed";
            }
        }
    return c;
}

COLORREF PixelOf(const TBitmap& b, int x, int y) {
    // Assumes a 24-bit scan line, whose bytes are stored blue, green, red; they are reordered into
    // a COLORREF.
    const auto* p = static_cast<const BYTE*>(b.ScanLine(y)) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// Makes the bitmap 24-bit, which PixelOf relies on, then fills it all white.
void Blank(TBitmap& b) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(W, H);
    b.GetCanvas()->GetBrush()->SetColor(clWhite);
    b.GetCanvas()->FillRect(TRect(0, 0, W, H));
}

} // namespace

TEST(ClipRegionDrawing, EveryCallOnABitmapStaysInsideTheClip) {
    TSource source;
    for (const TCase& c : Cases()) {
        TBitmap target, unclipped;
        // Both bitmaps take the same steps, and only target gets the clip, so target's pixels
        // inside the clip can be compared with the reference.
        for (TBitmap* b : {&target, &unclipped}) {
            Blank(*b);
            HDC dc = b->GetCanvas()->GetHandle();
            // RestoreDC undoes the pens, brushes, ROP mode, origin and clip set by SelectTestClip
            // and the case before the bitmap is read.
            const int saved = SaveDC(dc);
            SelectTestClip(dc, b == &target);
            c.Draw(dc, source);
            RestoreDC(dc, saved);
        }
        // Inside the clip the pixels are those of the same drawing without a clip.
        int differ = 0;
        // Pixels inside the clip must match exactly, so the clip must not shift dash phase, hatch
        // alignment, antialiasing or stretch sampling.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (InClip(x, y) && PixelOf(target, x, y) != PixelOf(unclipped, x, y) && ++differ <= 3)
                    ADD_FAILURE() << c.Name << ": pixel " << x << "," << y
                                  << " differs from the unclipped drawing";
        EXPECT_EQ(differ, 0) << c.Name;
        const TChanges changed = Compare(c.Name, [&](int x, int y) { return PixelOf(target, x, y); });
        EXPECT_EQ(changed.Outside, 0) << c.Name;
        // A case that drew nothing inside the clip would pass the outside check trivially, so it
        // fails here.
        EXPECT_GT(changed.Inside, 0) << c.Name << " drew nothing inside the clip";
    }
}

namespace {
// A graphic control whose paint draws one case through the window's own device context.
class TClippedPainter : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Both are set by the test before any paint; Paint dereferences them without checking.
    const TCase* Case = nullptr;
    TSource* Source = nullptr;

protected:
    void Paint() override {
        HDC dc = GetCanvas()->GetHandle();
        const int saved = SaveDC(dc);
        // Uses the default, clipped=true. The whitening passes inside also clear the control's
        // surface before each case draws.
        SelectTestClip(dc);
        Case->Draw(dc, *Source);
        RestoreDC(dc, saved);
    }
};
} // namespace

TEST(ClipRegionDrawing, EveryCallInAWindowPaintStaysInsideTheClip) {
    TSource source;
    TForm form(nullptr);
    form.SetClientWidth(W + 40);
    form.SetClientHeight(H + 40);
    form.SetColor(clWhite);
    // Owned by the form, which frees it.
    auto* painter = new TClippedPainter(&form);
    painter->SetParent(&form);
    // Same size as the bitmap targets, so Compare scans the painter's image over the same W by H
    // area.
    painter->SetBounds(0, 0, W, H);
    painter->SetColor(clWhite);
    painter->Source = &source;
    const std::vector<TCase> cases = Cases();
    for (const TCase& c : cases) {
        painter->Case = &c;
        // The caller owns the bitmap that GrabImage returns; unique_ptr frees it at the end of
        // each iteration.
        std::unique_ptr<TBitmap> image(painter->GrabImage());
        const TChanges changed = Compare(c.Name, [&](int x, int y) { return PixelOf(*image, x, y); });
        EXPECT_EQ(changed.Outside, 0) << c.Name;
        // A bitmap-only call may leave the window's surface untouched, so only the outside check
        // applies to it.
        if (!c.BitmapOnly) {
            EXPECT_GT(changed.Inside, 0) << c.Name << " drew nothing inside the clip";
        }
    }
}
