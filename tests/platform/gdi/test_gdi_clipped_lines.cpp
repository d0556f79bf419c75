// Lines and shapes reaching far beyond a small bitmap: the pixels inside it are exactly those the
// same drawing leaves on a bitmap large enough to hold all of it.
#include "dib_section.h"
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every surface starts in this colour, so any pixel that is not white was drawn.
const COLORREF white = RGB(255, 255, 255);
const COLORREF red = RGB(255, 0, 0);
// With the opaque background mode that DrawOn sets, the gaps of dashed and dotted pens are painted
// in this colour. The comparison therefore covers where the gaps fall, not only the red dashes.
const COLORREF bkBlue = RGB(0, 0, 200);

// A 24-bit DIB section in its own memory DC, filled white.
struct TSurface : TDib {
    TSurface(int w, int h) : TDib(w, h) { Fill(white); }
};

using TDraw = std::function<void(HDC)>;

// Draws with a pen (and brush) selected, the DC's logical origin moved by (ox, oy).
void DrawOn(HDC dc, int ox, int oy, HPEN pen, HBRUSH brush, const TDraw& draw) {
    SetViewportOrgEx(dc, ox, oy, nullptr);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, bkBlue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Without a brush, the stock null brush is selected, so closed shapes draw only their outline.
    HGDIOBJ oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    draw(dc);
    // Restoring the DC's previous objects leaves the caller's pen and brush unselected before the
    // caller deletes them.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

// The small target shows logical (0, 0)..(W - 1, H - 1); the large one holds logical
// (-ox, -oy)..; each pixel of the small one is compared with its twin in the large one.
void ExpectSameAsUnclipped(const std::string& name, int ox, int oy, int bigW, int bigH, HPEN pen,
                           HBRUSH brush, const TDraw& draw, int smallW = 40, int smallH = 30) {
    // The same drawing goes to both surfaces. The large one has logical (0, 0) moved to device
    // (ox, oy), so the whole drawing lands inside it; the small one is unshifted, so most of the
    // drawing is clipped.
    TSurface big(bigW, bigH), small(smallW, smallH);
    DrawOn(big.Dc, ox, oy, pen, brush, draw);
    DrawOn(small.Dc, 0, 0, pen, brush, draw);
    int differ = 0, marked = 0;
    for (int y = 0; y < small.H; ++y)
        for (int x = 0; x < small.W; ++x) {
            // With ox = oy = 200, small pixel (3, 4) is compared with large pixel (203, 204).
            const COLORREF want = big.At(x + ox, y + oy);
            marked += want != white;
            // Every difference is counted, but only the first five are reported, which keeps a
            // failing case's output readable.
            if (small.At(x, y) != want && ++differ <= 5)
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << std::hex << small.At(x, y)
                              << ", unclipped " << want;
        }
    EXPECT_EQ(differ, 0) << name;
    (void)marked;
}

// A line from (x0, y0) to (x1, y1) in logical coordinates.
struct Segment {
    const char* name;
    int x0, y0, x1, y1;
};

// Segments inside, crossing and far outside a 40 x 30 target (logical 0..39, 0..29).
const Segment kSegments[] = {
    {"inside", 3, 4, 30, 20},
    {"inside steep", 5, 2, 9, 28},
    {"inside backwards", 35, 25, 2, 7},
    {"crossing left to right", -50, 3, 90, 22},
    {"crossing right to left", 90, 22, -50, 3},
    {"crossing steep upwards", 17, 120, 22, -90},
    {"crossing a corner", -20, 15, 15, -20},
    {"diagonal through", -40, -40, 80, 80},
    {"shallow long", -150, 10, 170, 18},
    {"starts inside, leaves", 20, 15, 150, -60},
    {"ends inside", -120, 90, 20, 15},
    {"outside above", -60, -5, 100, -3},
    {"outside, passes near the corner", 41, -30, 80, 10},
    {"far outside", -150, -150, -100, 170},
    {"horizontal along the top row", -100, 0, 100, 0},
    {"vertical along the right column", 39, -100, 39, 100},
};

// Every segment end lies in -150..170, inside the logical -200..199 range that the 400 x 400
// surface holds with its origin at 200, so the reference drawing is never clipped.
TEST(GdiClippedLines, SegmentsMatchTheUnclippedDrawingPixelForPixel) {
    struct PenCase {
        const char* name;
        int style, width;
    };
    const PenCase pens[] = {{"solid", PS_SOLID, 1},
                            {"dash", PS_DASH, 1},
                            {"dot", PS_DOT, 1},
                            {"dash-dot-dot", PS_DASHDOTDOT, 1},
                            {"wide", PS_SOLID, 3}};
    for (const PenCase& pc : pens) {
        HPEN pen = CreatePen(pc.style, pc.width, red);
        for (const Segment& s : kSegments) {
            const std::string name = std::string(pc.name) + " pen, " + s.name;
            ExpectSameAsUnclipped(name + " (LineTo)", 200, 200, 400, 400, pen, nullptr, [&](HDC dc) {
                MoveToEx(dc, s.x0, s.y0, nullptr);
                LineTo(dc, s.x1, s.y1);
            });
        }
        // One polyline through all of them: the dash pattern runs on across the parts outside.
        std::vector<POINT> pts;
        // Ends are pushed in order, so the polyline also runs from each segment's end to the next
        // segment's start.
        for (const Segment& s : kSegments) {
            pts.push_back({s.x0, s.y0});
            pts.push_back({s.x1, s.y1});
        }
        ExpectSameAsUnclipped(std::string(pc.name) + " pen, polyline", 200, 200, 400, 400, pen, nullptr,
                              [&](HDC dc) { Polyline(dc, pts.data(), static_cast<int>(pts.size())); });
        // Deleted only after every drawing with this pen is done.
        DeleteObject(pen);
    }
}

TEST(GdiClippedLines, LongLinesFromAChartZoomedFarIn) {
    // The chart holds its points to +-30000 pixels: lines of 60,000 pixels through a small target.
    HPEN solid = CreatePen(PS_SOLID, 1, red), dash = CreatePen(PS_DASHDOT, 1, red);
    const Segment longs[] = {
        {"horizontal", -30000, 12, 30000, 12},
        {"shallow rising", -30000, 70, 30000, -50},
        {"shallow falling", 30000, -50, -30000, 70},
        {"skims the target", -30000, -61, 30000, 60},
    };
    for (HPEN pen : {solid, dash})
        for (const Segment& s : longs)
            ExpectSameAsUnclipped(std::string(s.name) + (pen == solid ? ", solid" : ", dash-dot"), 30010, 70,
                                  60040, 150, pen, nullptr, [&](HDC dc) {
                                      MoveToEx(dc, s.x0, s.y0, nullptr);
                                      LineTo(dc, s.x1, s.y1);
                                  });
    DeleteObject(solid);
    DeleteObject(dash);
}

TEST(GdiClippedLines, ShapesMatchTheUnclippedDrawing) {
    HPEN thin = CreatePen(PS_SOLID, 1, red), wide = CreatePen(PS_SOLID, 3, red),
         dashed = CreatePen(PS_DASH, 1, red);
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
    struct Case {
        const char* name;
        HPEN pen;
        HBRUSH brush;
        TDraw draw;
    };
    // Five points spread around every side of the target, joined into a crossing star.
    const POINT star[] = {{-80, 10}, {60, -70}, {25, 90}, {-30, -60}, {110, 40}};
    // The polygon lambda captures star by reference; both live until the loop below has drawn
    // every case.
    const Case cases[] = {
        {"dashed rectangle", dashed, brush, [](HDC dc) { Rectangle(dc, -70, 5, 130, 150); }},
        {"solid rectangle", thin, brush, [](HDC dc) { Rectangle(dc, -70, -50, 20, 12); }},
        {"ellipse", thin, brush, [](HDC dc) { Ellipse(dc, -150, -90, 100, 25); }},
        {"ellipse, wide pen", wide, brush, [](HDC dc) { Ellipse(dc, -30, -170, 160, 14); }},
        {"ellipse, wide pen, no brush", wide, nullptr, [](HDC dc) { Ellipse(dc, 10, 8, 180, 190); }},
        {"round rectangle", wide, brush, [](HDC dc) { RoundRect(dc, -40, 3, 33, 170, 40, 30); }},
        {"polygon", thin, brush, [&](HDC dc) { Polygon(dc, star, 5); }},
        {"pie", wide, brush, [](HDC dc) { Pie(dc, -120, -100, 60, 50, 100, 0, -50, -120); }},
        {"arc", wide, nullptr, [](HDC dc) { Arc(dc, -100, -100, 50, 50, 100, -10, -10, 100); }},
    };
    // Every shape's bounds lie within logical -200..199, so the reference surface holds all of
    // each shape.
    for (const Case& c : cases)
        ExpectSameAsUnclipped(c.name, 200, 200, 400, 400, c.pen, c.brush, c.draw);
    DeleteObject(thin);
    DeleteObject(wide);
    DeleteObject(dashed);
    DeleteObject(brush);
}

TEST(GdiClippedLines, ClipRegionAndOriginMoveTheBox) {
    HPEN pen = CreatePen(PS_DASHDOTDOT, 1, red);
    for (const Segment& s : kSegments) {
        // New surfaces for each segment, so no segment's pixels carry over into the next.
        TSurface whole(400, 400), clipped(40, 30);
        DrawOn(whole.Dc, 200, 200, pen, nullptr, [&](HDC dc) {
            MoveToEx(dc, s.x0, s.y0, nullptr);
            LineTo(dc, s.x1, s.y1);
        });
        // Logical (x, y) lands on (x + 7, y - 4); only device 5..29 x 3..19 may change.
        IntersectClipRect(clipped.Dc, 5, 3, 30, 20);
        DrawOn(clipped.Dc, 7, -4, pen, nullptr, [&](HDC dc) {
            MoveToEx(dc, s.x0, s.y0, nullptr);
            LineTo(dc, s.x1, s.y1);
        });
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inClip = x >= 5 && x < 30 && y >= 3 && y < 20;
                // For example, device (5, 3) shows logical (-2, 7), which the whole drawing has at
                // (198, 207). Outside the clip, every pixel must stay white.
                const COLORREF want = inClip ? whole.At(x - 7 + 200, y + 4 + 200) : white;
                EXPECT_EQ(clipped.At(x, y), want) << s.name << " at " << x << "," << y;
            }
    }
    DeleteObject(pen);
}

// Lines whose ends lie far beyond any bitmap still draw exactly the pixels of the whole walk.
TEST(GdiClippedLines, HugeCoordinatesDrawTheWalkedPixels) {
    // These ends lie far outside any surface, so the expected pixels are computed by walking the
    // line rather than by drawing it on a larger surface.
    const Segment huge[] = {
        {"a million pixels", -1000000, -999990, 1000000, 1000010},
        {"steep million", 20, -1000000, 10, 1000000},
        {"near the integer limits", -2000000000, 15, 2000000000, 15},
    };
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    for (const Segment& s : huge) {
        TSurface t(40, 30);
        DrawOn(t.Dc, 0, 0, pen, nullptr, [&](HDC dc) {
            MoveToEx(dc, s.x0, s.y0, nullptr);
            LineTo(dc, s.x1, s.y1);
        });
        // The expected pixels: a plain walk of the line, kept where it crosses the target.
        std::vector<bool> want(40 * 30, false);
        // Walked in 64-bit, because the last case spans 4,000,000,000 pixels, more than an int
        // holds.
        long long x = s.x0, y = s.y0;
        const long long dx = std::llabs(1LL * s.x1 - s.x0), dy = std::llabs(1LL * s.y1 - s.y0);
        const int sx = s.x0 < s.x1 ? 1 : -1, sy = s.y0 < s.y1 ? 1 : -1;
        const long long n = std::max(dx, dy);
        // Only walks of up to four million steps are run; each million case takes 2,000,000 steps.
        // The last case is not walked: it is the horizontal line y = 15, which crosses all 40
        // columns.
        if (n <= 4000000) {
            // This is the error term of an all-octant line walk. The loop runs n steps, so the
            // start pixel is marked and the end pixel is not, just as LineTo leaves its end point
            // undrawn. For "a million pixels", dx = dy = 2,000,000 and y = x + 10, so both
            // coordinates step every time and the target gets pixels (0, 10) through (19, 29).
            long long err = (dx > dy ? dx : -dy) / 2;
            for (long long i = 0; i < n; ++i) {
                if (x >= 0 && x < 40 && y >= 0 && y < 30) want[static_cast<std::size_t>(y * 40 + x)] = true;
                const long long e2 = err;
                if (e2 > -dx) {
                    err -= dy;
                    x += sx;
                }
                if (e2 < dy) {
                    err += dx;
                    y += sy;
                }
            }
        } else {
            for (int px = 0; px < 40; ++px)
                want[static_cast<std::size_t>(15 * 40 + px)] = true; // the horizontal case
        }
        // Each pixel must be red exactly where the walk marked it; any other colour counts as
        // unmarked.
        for (int py = 0; py < 30; ++py)
            for (int px = 0; px < 40; ++px)
                EXPECT_EQ(t.At(px, py) == red, want[static_cast<std::size_t>(py * 40 + px)])
                    << s.name << " at " << px << "," << py;
    }
    DeleteObject(pen);
}

} // namespace
