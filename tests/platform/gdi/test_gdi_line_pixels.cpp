// Thin pen lines on memory bitmaps, pixel for pixel: each line leaves exactly the pixels of a walk
// drawn one pixel at a time (Bresenham without the end point, dash patterns running on along a
// polyline, the raster operation applied to every pixel, gaps in the background colour when
// opaque), in 24- and 32-bit bitmaps stored bottom-up and top-down, moved by the viewport origin
// and cut by the bitmap's edges and the clip.
#include "dib_section.h"
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TFormat {
    const char* Name;
    int Bpp;
    bool TopDown;
};

const TFormat kFormats[] = {{"24-bit", 24, false},
                            {"24-bit top-down", 24, true},
                            {"32-bit", 32, false},
                            {"32-bit top-down", 32, true}};

// A DIB section of the format, filled with a pattern that varies every bit.
struct TPatternDib : TDib {
    TPatternDib(int w, int h, const TFormat& f) : TDib(w, h, f.Bpp, f.TopDown) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = Px(x, y);
                for (int k = 0; k < Bpp / 8; ++k)
                    p[k] = static_cast<BYTE>(x * 37 + y * 101 + k * 71 + ((x * y) >> 2));
            }
    }
};

// One bit of a ROP2 mode's result: mode - 1 is its truth table over (pen bit, destination bit).
BYTE Mix(int mode, BYTE pen, BYTE dst) {
    const int table = mode - 1;
    BYTE out = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            if ((table >> (p * 2 + d)) & 1) out |= static_cast<BYTE>((p ? pen : ~pen) & (d ? dst : ~dst));
    return out;
}

COLORREF MixColour(int mode, COLORREF pen, COLORREF dst) {
    return RGB(Mix(mode, GetRValue(pen), GetRValue(dst)), Mix(mode, GetGValue(pen), GetGValue(dst)),
               Mix(mode, GetBValue(pen), GetBValue(dst)));
}

// On and off lengths of the thin pens' patterns.
std::vector<int> Pattern(int style) {
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
        return {1, 1};
    default:
        return {};
    }
}

bool DashOn(const std::vector<int>& pattern, long long phase) {
    if (pattern.empty()) return true;
    int total = 0;
    for (int v : pattern)
        total += v;
    long long pos = phase % total;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i]) return i % 2 == 0;
        pos -= pattern[i];
    }
    return true;
}

struct TPixel {
    int X, Y;
    bool On;
};

// The pixels of a polyline walked one at a time: each segment from its start up to (not
// including) its end, stepping along the longer axis and taking a step along the shorter one
// whenever the error term, starting at half the longer length, drops below zero.
std::vector<TPixel> Walk(const std::vector<POINT>& pts, bool closed, int style) {
    std::vector<TPixel> out;
    const std::vector<int> pattern = Pattern(style);
    long long phase = 0;
    auto segment = [&](POINT a, POINT b) {
        const long long dx = std::llabs(1LL * b.x - a.x), dy = std::llabs(1LL * b.y - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        const bool xMajor = dx > dy;
        const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
        long long x = a.x, y = a.y, err = major / 2;
        for (long long i = 0; i < major; ++i) {
            out.push_back({static_cast<int>(x), static_cast<int>(y), DashOn(pattern, phase++)});
            (xMajor ? x : y) += xMajor ? sx : sy;
            err -= minor;
            if (err < 0) {
                err += major;
                (xMajor ? y : x) += xMajor ? sy : sx;
            }
        }
    };
    for (std::size_t i = 1; i < pts.size(); ++i)
        segment(pts[i - 1], pts[i]);
    if (closed) segment(pts.back(), pts.front());
    return out;
}

struct TPen {
    const char* Name;
    int Style, Width;
    bool Opaque;
};

const COLORREF penColour = RGB(0xC3, 0x5A, 0x1E), bkColour = RGB(0x27, 0xE4, 0x96);

// Draws with the pen on a fresh bitmap and compares every pixel with the walk drawn one pixel at a
// time on the same background. The viewport origin moves logical (x, y) to (x + ox, y + oy); only
// device pixels inside clip may change.
void ExpectWalkedPixels(const std::string& name, const TFormat& format, const TPen& pen, int mode,
                        const std::vector<POINT>& pts, bool closed, int ox = 0, int oy = 0,
                        RECT clip = {0, 0, 40, 30}) {
    TPatternDib dib(40, 30, format), want(40, 30, format);
    SetViewportOrgEx(dib.Dc, ox, oy, nullptr);
    IntersectClipRect(dib.Dc, clip.left - ox, clip.top - oy, clip.right - ox, clip.bottom - oy);
    HPEN h = CreatePen(pen.Style, pen.Width, penColour);
    HGDIOBJ old = SelectObject(dib.Dc, h);
    SelectObject(dib.Dc, GetStockObject(NULL_BRUSH));
    SetROP2(dib.Dc, mode);
    SetBkMode(dib.Dc, pen.Opaque ? OPAQUE : TRANSPARENT);
    SetBkColor(dib.Dc, bkColour);
    if (closed)
        Polygon(dib.Dc, pts.data(), static_cast<int>(pts.size()));
    else
        Polyline(dib.Dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(dib.Dc, old);
    DeleteObject(h);

    // Dashes first, then the gaps, as a pen draws them.
    const std::vector<TPixel> walk = Walk(pts, closed, pen.Style);
    for (int pass = 0; pass < 2; ++pass)
        for (const TPixel& p : walk) {
            const int x = p.X + ox, y = p.Y + oy;
            if (p.On != (pass == 0) || (pass == 1 && !pen.Opaque)) continue;
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
            const COLORREF c = MixColour(mode, pass == 0 ? penColour : bkColour, want.At(x, y));
            BYTE* px = want.Px(x, y);
            px[0] = GetBValue(c);
            px[1] = GetGValue(c);
            px[2] = GetRValue(c);
        }
    int differ = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (dib.At(x, y) != want.At(x, y) && ++differ <= 3)
                ADD_FAILURE() << name << " (" << format.Name << ", " << pen.Name << ", mode " << mode
                              << "): pixel " << x << "," << y << " is " << std::hex << dib.At(x, y)
                              << ", walked " << want.At(x, y);
    EXPECT_EQ(differ, 0) << name << " (" << format.Name << ", " << pen.Name << ", mode " << mode << ")";
}

struct TLine {
    const char* Name;
    POINT A, B;
};

// Every octant both ways, ties of the error term, lines cut by the bitmap's edges, a single point
// and lines of one pixel.
const TLine kLines[] = {
    {"shallow right down", {2, 3}, {35, 11}},
    {"shallow left up", {35, 11}, {2, 3}},
    {"shallow right up", {1, 25}, {38, 17}},
    {"shallow left down", {38, 17}, {1, 25}},
    {"steep down right", {5, 1}, {12, 28}},
    {"steep up left", {12, 28}, {5, 1}},
    {"steep down left", {30, 2}, {22, 27}},
    {"steep up right", {22, 27}, {30, 2}},
    {"diagonal", {3, 3}, {27, 27}},
    {"tie forwards", {4, 20}, {12, 22}},
    {"tie backwards", {12, 22}, {4, 20}},
    {"horizontal", {-5, 14}, {50, 14}},
    {"vertical", {19, 40}, {19, -8}},
    {"across a corner", {-20, 10}, {15, -25}},
    {"leaves at the right", {20, 5}, {90, 29}},
    {"single point", {7, 7}, {7, 7}},
    {"one pixel", {7, 9}, {8, 9}},
    {"one pixel up", {9, 9}, {9, 8}},
};

const TPen kSolid = {"solid", PS_SOLID, 1, true};
const TPen kZeroWidth = {"zero width", PS_SOLID, 0, true};

TEST(GdiLinePixels, EveryModeLeavesTheWalkedPixels) {
    for (const TFormat& f : kFormats)
        for (const TLine& l : kLines)
            for (const TPen& pen : {kSolid, kZeroWidth})
                for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode)
                    ExpectWalkedPixels(l.Name, f, pen, mode, {l.A, l.B}, false);
}

TEST(GdiLinePixels, StyledPensDashAlongPolylinesAndFillGapsWhenOpaque) {
    const TPen pens[] = {
        {"dash", PS_DASH, 1, true},
        {"dot", PS_DOT, 1, false},
        {"dash-dot", PS_DASHDOT, 1, true},
        {"dash-dot-dot", PS_DASHDOTDOT, 1, false},
        {"alternate", PS_ALTERNATE, 1, true},
        {"dash, transparent", PS_DASH, 1, false},
        {"inside frame", PS_INSIDEFRAME, 1, true},
    };
    // One polyline through every line: the pattern runs on across segments and across the parts
    // outside the bitmap.
    std::vector<POINT> all;
    for (const TLine& l : kLines) {
        all.push_back(l.A);
        all.push_back(l.B);
    }
    const std::vector<POINT> star = {{3, 3}, {36, 20}, {8, 27}, {20, -6}, {33, 4}};
    for (const TFormat& f : kFormats)
        for (const TPen& pen : pens)
            for (int mode : {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MASKPEN, R2_NOTMERGEPEN}) {
                ExpectWalkedPixels("polyline", f, pen, mode, all, false);
                ExpectWalkedPixels("closed outline", f, pen, mode, star, true);
            }
}

TEST(GdiLinePixels, OriginAndClipMoveAndCutTheWalk) {
    const std::vector<POINT> zigzag = {{-30, 40}, {10, -10}, {25, 44}, {70, 2}, {0, 12}};
    const TPen dash = {"dash-dot", PS_DASHDOT, 1, true};
    for (const TFormat& f : kFormats)
        for (int mode : {R2_COPYPEN, R2_XORPEN, R2_MERGEPENNOT}) {
            ExpectWalkedPixels("moved", f, kSolid, mode, zigzag, false, 7, -4);
            ExpectWalkedPixels("clipped", f, dash, mode, zigzag, false, 0, 0, {5, 3, 31, 21});
            ExpectWalkedPixels("moved and clipped", f, dash, mode, zigzag, false, -6, 9, {0, 12, 17, 30});
            ExpectWalkedPixels("clipped away", f, kSolid, mode, zigzag, false, 0, 0, {10, 10, 10, 20});
        }
}

// A clip of several rectangles draws what one rectangle draws, byte for byte (the unused byte of
// 32-bit pixels too), inside the part they share.
TEST(GdiLinePixels, AClipOfSeveralRectanglesLeavesTheSameBytes) {
    const std::vector<POINT> zigzag = {{-30, 40}, {10, -10}, {25, 44}, {70, 2}, {0, 12}, {39, 29}};
    for (const TFormat& f : kFormats)
        for (const TPen& pen : {kSolid, TPen{"dot", PS_DOT, 1, true}})
            for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
                TPatternDib one(40, 30, f), several(40, 30, f);
                IntersectClipRect(one.Dc, 0, 0, 40, 30);
                ExcludeClipRect(several.Dc, 36, 0, 40, 4); // a corner no line of the zigzag reaches
                for (TDib* d : {&one, &several}) {
                    HPEN h = CreatePen(pen.Style, 1, penColour);
                    HGDIOBJ old = SelectObject(d->Dc, h);
                    SetROP2(d->Dc, mode);
                    SetBkColor(d->Dc, bkColour);
                    Polyline(d->Dc, zigzag.data(), static_cast<int>(zigzag.size()));
                    SelectObject(d->Dc, old);
                    DeleteObject(h);
                }
                EXPECT_EQ(one.Copy(), several.Copy()) << f.Name << ", " << pen.Name << ", mode " << mode;
            }
}

} // namespace
