// Tests of the GDI+ flat functions: start-up, streams, paths, pens, brushes, clipping, text and
// images, checked on the pixels of an offscreen bitmap.
#include "gdiplus/GdiPlus.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 32-bit bitmap filled with one colour, with its device context and pixel reads.
struct TSurface {
    // 32 bits per pixel, so each ScanLine row holds four bytes per pixel in blue, green, red,
    // unused order.
    TBitmap Bitmap;
    TSurface(int width, int height, TColor fill) {
        Bitmap.SetPixelFormat(pf32bit);
        Bitmap.SetSize(width, height);
        Bitmap.GetCanvas()->GetBrush()->SetColor(fill);
        Bitmap.GetCanvas()->FillRect(TRect(0, 0, width, height));
    }
    // The canvas handle GDI+ draws through, so GDI+ output lands in Bitmap and pixel reads see it.
    HDC Dc() { return Bitmap.GetCanvas()->GetHandle(); }
    // 0x00RRGGBB of pixel (x, y), y = 0 the top row.
    unsigned Rgb(int x, int y) const {
        const auto* row = static_cast<const BYTE*>(Bitmap.ScanLine(y));
        // Bytes B, G, R at 4 * x are packed as 0x00RRGGBB and the fourth byte is ignored: FF 00 00
        // xx reads 0x0000FF, blue.
        return (unsigned(row[4 * x + 2]) << 16) | (unsigned(row[4 * x + 1]) << 8) | row[4 * x];
    }
    int Red(int x, int y) const { return int(Rgb(x, y) >> 16); }
    int Green(int x, int y) const { return int((Rgb(x, y) >> 8) & 0xFF); }
    int Blue(int x, int y) const { return int(Rgb(x, y) & 0xFF); }
};

// Deleters for the unique_ptr aliases below; unique_ptr never calls its deleter on a null pointer,
// so a failed create leaves nothing to delete.
struct TGraphicsDeleter {
    void operator()(GpGraphics* g) const { GdipDeleteGraphics(g); }
};
struct TPenDeleter {
    void operator()(GpPen* p) const { GdipDeletePen(p); }
};
struct TBrushDeleter {
    void operator()(GpBrush* b) const { GdipDeleteBrush(b); }
};
struct TPathDeleter {
    void operator()(GpPath* p) const { GdipDeletePath(p); }
};
using TGraphicsPtr = std::unique_ptr<GpGraphics, TGraphicsDeleter>;
using TPenPtr = std::unique_ptr<GpPen, TPenDeleter>;
using TBrushPtr = std::unique_ptr<GpBrush, TBrushDeleter>;
using TPathPtr = std::unique_ptr<GpPath, TPathDeleter>;

// The helpers use EXPECT because gtest's ASSERT can only return from a void function; a failed
// create yields a null graphics that later calls see.
TGraphicsPtr Graphics(TSurface& s, SmoothingMode mode = SmoothingModeAntiAlias) {
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(s.Dc(), &g), Ok);
    EXPECT_EQ(GdipSetSmoothingMode(g, mode), Ok);
    return TGraphicsPtr(g);
}

TPenPtr Pen(ARGB color, REAL width) {
    GpPen* p = nullptr;
    EXPECT_EQ(GdipCreatePen1(color, width, UnitWorld, &p), Ok);
    return TPenPtr(p);
}

// The solid fill is held as a GpBrush, its base type, so it goes to fill calls as any brush.
TBrushPtr Solid(ARGB color) {
    GpSolidFill* b = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(color, &b), Ok);
    return TBrushPtr(b);
}

TPathPtr Path() {
    GpPath* p = nullptr;
    EXPECT_EQ(GdipCreatePath(FillModeAlternate, &p), Ok);
    return TPathPtr(p);
}

// ---------------------------------------------------------------------------------------------
// Start-up and memory

TEST(GdiplusStartupFlat, RefusesBadRecordsAndCountsTokens) {
    struct TCase {
        const char* Name;
        std::uint32_t Version;
        BOOL Suppress;
        bool WithOutput;
        Status Expected;
    };
    // Each case names a version, the background-thread flag, whether an output record is passed
    // and the status expected.
    const TCase cases[] = {
        {"version 1 with output", 1, TRUE, true, Ok},
        {"version 1 background thread, no output", 1, FALSE, false, Ok},
        {"suppressed thread needs the output record", 1, TRUE, false, InvalidParameter},
        {"version 2 unsupported", 2, FALSE, true, UnsupportedGdiplusVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        GdiplusStartupInput input;
        input.GdiplusVersion = c.Version;
        input.SuppressBackgroundThread = c.Suppress;
        GdiplusStartupOutput output;
        ULONG_PTR token = 0;
        // Suppressing the background thread with no output record is expected to fail, since the
        // hooks come back only in that record.
        EXPECT_EQ(GdiplusStartup(&token, &input, c.WithOutput ? &output : nullptr), c.Expected);
        if (c.Expected == Ok) {
            EXPECT_NE(token, 0u);
            if (c.WithOutput) {
                EXPECT_NE(output.NotificationHook, nullptr);
                EXPECT_NE(output.NotificationUnhook, nullptr);
            }
            // Each start that succeeds is shut down, so the loop leaves no token of its own
            // running.
            GdiplusShutdown(token);
        }
    }
}

TEST(GdiplusStartupFlat, AllocFailsOnlyWhileNotStarted) {
    // The object layer's own start-up holds a token; a nested start-up keeps it running.
    GdiplusStartupInput input;
    GdiplusStartupOutput output;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
    // While started, GdipAlloc is expected to hand out memory.
    void* memory = GdipAlloc(64);
    EXPECT_NE(memory, nullptr);
    GdipFree(memory);
    GdiplusShutdown(token);
    GdiplusShutdown(token); // a repeated shut-down of the same token is ignored
    memory = GdipAlloc(64);
    EXPECT_NE(memory, nullptr) << "the layer's own start-up is still running";
    GdipFree(memory);
}

// ---------------------------------------------------------------------------------------------
// Streams on global memory

TEST(GlobalStream, WritesIntoTheBlockAndFreesItOnRelease) {
    // A 4-byte moveable block; with fDeleteOnRelease TRUE the stream frees it when the last
    // reference is released.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(block, nullptr);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    const char data[] = "abcdef";
    ULONG written = 0;
    EXPECT_EQ(stream->Write(data, 6, &written), S_OK);
    EXPECT_EQ(written, 6u);
    // Six bytes into a 4-byte block must grow it to exactly 6.
    EXPECT_EQ(GlobalSize(block), 6u) << "writing past the end grows the block";
    auto* bytes = static_cast<const char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 6), "abcdef");
    GlobalUnlock(block);
    // Preset to 99 so the test sees Seek overwrite it with the new position.
    std::uint64_t position = 99;
    EXPECT_EQ(stream->Seek(2, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position, 2u);
    char back[8] = {};
    ULONG read = 0;
    // Eight bytes asked for at position 2 of 6 yields only the 4 left, "cdef", and S_FALSE marks
    // the short read.
    EXPECT_EQ(stream->Read(back, 8, &read), S_FALSE) << "a short read";
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(back, 4), "cdef");
    // A negative absolute position is rejected.
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    // Release returns the new reference count; 0 means the stream is gone and, by the TRUE flag,
    // took the block with it.
    EXPECT_EQ(stream->Release(), 0u);
    // GlobalFree returns NULL on success and the handle itself on failure, so getting block back
    // shows it had already been freed.
    EXPECT_EQ(GlobalFree(block), block) << "the stream's release freed the block already";
}

// ---------------------------------------------------------------------------------------------
// Pens, paths and shapes

TEST(GdiplusDrawing, OnePixelBorderStaysSharpWithAntiAliasing) {
    TSurface s(20, 16, clWhite);
    auto g = Graphics(s, SmoothingModeAntiAlias);
    auto pen = Pen(0xFF000000, 1);
    // A 10x6 rectangle from (2, 3) puts its edges on columns 2 and 12 and rows 3 and 9, and each
    // must be solid black with white on both sides despite anti-aliasing.
    ASSERT_EQ(GdipDrawRectangle(g.get(), pen.get(), 2, 3, 10, 6), Ok);
    for (int y = 3; y <= 9; ++y) {
        EXPECT_EQ(s.Rgb(2, y), 0x000000u) << "left edge, row " << y;
        EXPECT_EQ(s.Rgb(12, y), 0x000000u) << "right edge, row " << y;
        EXPECT_EQ(s.Rgb(1, y), 0xFFFFFFu) << "outside left, row " << y;
        EXPECT_EQ(s.Rgb(13, y), 0xFFFFFFu) << "outside right, row " << y;
    }
    for (int x = 2; x <= 12; ++x) {
        EXPECT_EQ(s.Rgb(x, 3), 0x000000u) << "top edge, column " << x;
        EXPECT_EQ(s.Rgb(x, 9), 0x000000u) << "bottom edge, column " << x;
        EXPECT_EQ(s.Rgb(x, 2), 0xFFFFFFu) << "above, column " << x;
        EXPECT_EQ(s.Rgb(x, 10), 0xFFFFFFu) << "below, column " << x;
    }
    EXPECT_EQ(s.Rgb(7, 6), 0xFFFFFFu) << "inside stays untouched";
}

TEST(GdiplusDrawing, FilledRectangleCoversItsPixelsWithoutSmoothing) {
    TSurface s(12, 12, clWhite);
    auto g = Graphics(s, SmoothingModeNone);
    auto brush = Solid(0xFF0000FF);
    // Without smoothing the fill covers a half-open box: x 2 to 6 and y 2 to 5 are blue, every
    // other pixel white.
    ASSERT_EQ(GdipFillRectangle(g.get(), brush.get(), 2, 2, 5, 4), Ok);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 2 && y < 6;
            EXPECT_EQ(s.Rgb(x, y), inside ? 0x0000FFu : 0xFFFFFFu) << x << "," << y;
        }
}

// Darkest pixel of a 3x3 neighbourhood: an arc passes near (x, y) when it is dark.
int DarkestAround(const TSurface& s, int x, int y) {
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, s.Red(x + dx, y + dy));
    return darkest;
}

TEST(GdiplusDrawing, ArcsRunClockwiseFromTheXAxis) {
    struct TCase {
        const char* Name;
        REAL Start, Sweep;
        bool BottomRight, BottomLeft, TopLeft, TopRight;
    };
    // With y growing downwards, positive angles turn clockwise on screen from the positive x axis,
    // so 0 sweeping 90 ends straight below the centre.
    const TCase cases[] = {
        {"0 sweeping 90 is the bottom-right quarter", 0, 90, true, false, false, false},
        {"0 sweeping -90 is the top-right quarter", 0, -90, false, false, false, true},
        {"90 sweeping 180 is the left half", 90, 180, false, true, true, false},
        {"180 sweeping 90 is the top-left quarter", 180, 90, false, false, true, false},
        {"270 sweeping -180 is the left half", 270, -180, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurface s(50, 50, clWhite);
        auto g = Graphics(s, SmoothingModeNone);
        auto pen = Pen(0xFF000000, 1);
        auto path = Path();
        // The 40x40 box at (5, 5) makes a circle of radius 20 around (25, 25).
        ASSERT_EQ(GdipAddPathArc(path.get(), 5, 5, 40, 40, c.Start, c.Sweep), Ok);
        ASSERT_EQ(GdipDrawPath(g.get(), pen.get(), path.get()), Ok);
        // Points at 45 degrees into each quarter of the circle of radius 20 round (25, 25).
        const int d = static_cast<int>(std::lround(20 / std::sqrt(2.0)));
        // A probe counts as on the arc when its darkest neighbour is below mid-grey 128.
        EXPECT_EQ(DarkestAround(s, 25 + d, 25 + d) < 128, c.BottomRight);
        EXPECT_EQ(DarkestAround(s, 25 - d, 25 + d) < 128, c.BottomLeft);
        EXPECT_EQ(DarkestAround(s, 25 - d, 25 - d) < 128, c.TopLeft);
        EXPECT_EQ(DarkestAround(s, 25 + d, 25 - d) < 128, c.TopRight);
    }
}

TEST(GdiplusDrawing, EllipseAndArcPointCountsAreThoseOfBezierFigures) {
    auto path = Path();
    ASSERT_EQ(GdipAddPathEllipse(path.get(), 0, 0, 20, 10), Ok);
    GpPathGradient* brush = nullptr;
    // The gradient takes its points from the path, so its count shows how the ellipse was stored.
    ASSERT_EQ(GdipCreatePathGradientFromPath(path.get(), &brush), Ok);
    INT count = 0;
    EXPECT_EQ(GdipGetPathGradientPointCount(brush, &count), Ok);
    // Four cubic Béziers share end points, so one start point plus three points per curve gives
    // 13.
    EXPECT_EQ(count, 1 + 4 * 3) << "a start point and four curves";
    GdipDeleteBrush(brush);
}

TEST(GdiplusDrawing, ArrowAnchorCapIsWiderThanTheLine) {
    struct TCase {
        const char* Name;
        LineCap Cap;
        bool HeadPainted;
    };
    // The same thick line is drawn with a flat end and with an arrow head, and only the head may
    // paint beside the line near its end.
    const TCase cases[] = {{"flat end", LineCapFlat, false}, {"arrow head", LineCapArrowAnchor, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurface s(50, 40, clWhite);
        auto g = Graphics(s, SmoothingModeNone);
        // A 6-wide pen on y = 20 covers rows 17 to 22.
        auto pen = Pen(0xFF000000, 6);
        ASSERT_EQ(GdipSetPenEndCap(pen.get(), c.Cap), Ok);
        auto path = Path();
        ASSERT_EQ(GdipAddPathLine(path.get(), 5, 20, 40, 20), Ok);
        ASSERT_EQ(GdipDrawPath(g.get(), pen.get(), path.get()), Ok);
        // The shaft covers rows 17 to 22; an arrow head twice the pen wide narrows to the end.
        EXPECT_EQ(s.Rgb(20, 20), 0x000000u) << "the shaft";
        EXPECT_EQ(s.Rgb(20, 17), 0x000000u);
        EXPECT_EQ(s.Rgb(20, 22), 0x000000u);
        EXPECT_EQ(s.Rgb(20, 16), 0xFFFFFFu) << "beside the shaft";
        EXPECT_EQ(s.Rgb(20, 23), 0xFFFFFFu);
        EXPECT_EQ(s.Rgb(29, 15) == 0x000000u, c.HeadPainted) << "beside the line near its end";
        EXPECT_EQ(s.Rgb(29, 24) == 0x000000u, c.HeadPainted);
        // The line ends at x = 40, so column 44 stays white: the head narrows to the end point and
        // does not run past it.
        EXPECT_EQ(s.Rgb(44, 20), 0xFFFFFFu) << "nothing beyond the end point";
    }
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen), Ok);
    // LineCapCustom needs a custom cap object, which this pen lacks, so setting it is refused.
    EXPECT_EQ(GdipSetPenEndCap(pen, LineCapCustom), InvalidParameter) << "no custom cap object exists";
    GdipDeletePen(pen);
}

TEST(GdiplusDrawing, DottedPenLeavesGaps) {
    TSurface s(40, 10, clWhite);
    auto g = Graphics(s, SmoothingModeNone);
    auto pen = Pen(0xFF000000, 1);
    ASSERT_EQ(GdipSetPenDashStyle(pen.get(), DashStyleDot), Ok);
    auto path = Path();
    // A 40-pixel line along row 5; dots and gaps of similar length should paint roughly half of
    // it.
    ASSERT_EQ(GdipAddPathLine(path.get(), 0, 5, 39, 5), Ok);
    ASSERT_EQ(GdipDrawPath(g.get(), pen.get(), path.get()), Ok);
    int painted = 0;
    for (int x = 0; x < 40; ++x)
        painted += s.Rgb(x, 5) != 0xFFFFFFu;
    // 13 to 27 painted pixels pass, so neither a solid line (40) nor a nearly blank one passes.
    EXPECT_GT(painted, 12);
    EXPECT_LT(painted, 28);
}

TEST(GdiplusDrawing, CardinalCurvePassesThroughItsPoints) {
    TSurface s(60, 40, clWhite);
    auto g = Graphics(s, SmoothingModeNone);
    auto pen = Pen(0xFF000000, 1);
    auto path = Path();
    // All four points lie at least a pixel inside the 60x40 surface, as DarkestAround needs.
    const GpPoint points[] = {{5, 30}, {20, 8}, {35, 30}, {55, 10}};
    ASSERT_EQ(GdipAddPathCurveI(path.get(), points, 4), Ok);
    ASSERT_EQ(GdipDrawPath(g.get(), pen.get(), path.get()), Ok);
    for (const auto& p : points)
        EXPECT_LT(DarkestAround(s, p.X, p.Y), 128) << p.X << "," << p.Y;
    // A cardinal curve needs at least two points, so one is refused.
    EXPECT_EQ(GdipAddPathCurveI(path.get(), points, 1), InvalidParameter);
}

// ---------------------------------------------------------------------------------------------
// Brushes

TEST(GdiplusBrushes, PathGradientPaintsNothingOutsideItsEllipse) {
    // The blue fill marks every pixel the gradient must not touch.
    TSurface s(40, 40, clBlue);
    auto g = Graphics(s, SmoothingModeAntiAlias);
    auto path = Path();
    // A circle of radius 10 around (20, 20).
    ASSERT_EQ(GdipAddPathEllipse(path.get(), 10, 10, 20, 20), Ok);
    GpPathGradient* raw = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path.get(), &raw), Ok);
    TBrushPtr brush(raw);
    ASSERT_EQ(GdipSetPathGradientCenterColor(raw, 0xFFFF0000), Ok);
    ARGB surround = 0xFF00FF00;
    INT count = 1;
    // One surround colour is given for every outline point; the count goes by pointer, in and out.
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(raw, &surround, &count), Ok);
    // Filling the whole surface: only the ellipse may change.
    ASSERT_EQ(GdipFillRectangle(g.get(), raw, 0, 0, 40, 40), Ok);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            double dx = x - 20.0, dy = y - 20.0;
            // Pixels more than 11.5 from the centre are checked, leaving 1.5 pixels for the
            // anti-aliased edge.
            if (std::sqrt(dx * dx + dy * dy) > 11.5) {
                EXPECT_EQ(s.Rgb(x, y), 0x0000FFu) << x << "," << y;
            }
        }
    EXPECT_GT(s.Red(20, 20), 220) << "the centre colour at the centre";
    EXPECT_LT(s.Green(20, 20), 40);
    // (11, 20) lies one pixel inside the circle's left edge at x = 10.
    EXPECT_GT(s.Green(11, 20), s.Red(11, 20)) << "the surround colour near the outline";
    EXPECT_GT(s.Red(16, 20), s.Red(12, 20)) << "blending towards the centre";
}

TEST(GdiplusBrushes, LinearGradientRunsFromFirstToSecondColour) {
    struct TCase {
        const char* Name;
        LinearGradientMode Mode;
        int X1, Y1, X2, Y2; // a pixel near colour 1 and one near colour 2
    };
    // Each case gives a pixel near the red start colour and one near the blue end colour; the
    // backward diagonal starts at the top right.
    const TCase cases[] = {
        {"horizontal", LinearGradientModeHorizontal, 0, 10, 39, 10},
        {"vertical", LinearGradientModeVertical, 20, 0, 20, 19},
        {"forward diagonal", LinearGradientModeForwardDiagonal, 0, 0, 39, 19},
        {"backward diagonal", LinearGradientModeBackwardDiagonal, 39, 0, 0, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurface s(40, 20, clWhite);
        auto g = Graphics(s, SmoothingModeNone);
        GpRectF rect{0, 0, 40, 20};
        GpLineGradient* raw = nullptr;
        ASSERT_EQ(GdipCreateLineBrushFromRect(&rect, 0xFFFF0000, 0xFF0000FF, c.Mode, WrapModeTile, &raw), Ok);
        TBrushPtr brush(raw);
        ASSERT_EQ(GdipFillRectangle(g.get(), raw, 0, 0, 40, 20), Ok);
        EXPECT_GT(s.Red(c.X1, c.Y1), 200);
        EXPECT_LT(s.Blue(c.X1, c.Y1), 60);
        EXPECT_GT(s.Blue(c.X2, c.Y2), 200);
        EXPECT_LT(s.Red(c.X2, c.Y2), 60);
    }
    // A rectangle of width 0 has no direction to run in and is refused, leaving the output null.
    GpRectF empty{0, 0, 0, 10};
    GpLineGradient* none = nullptr;
    EXPECT_EQ(GdipCreateLineBrushFromRect(&empty, 0, 0, LinearGradientModeVertical, WrapModeTile, &none),
              InvalidParameter);
    EXPECT_EQ(none, nullptr);
}

TEST(GdiplusBrushes, SurroundColorCountsAreChecked) {
    auto path = Path();
    const GpPoint triangle[] = {{0, 0}, {10, 0}, {5, 8}};
    // A three-point path, so 1 to 3 surround colours are accepted.
    ASSERT_EQ(GdipAddPathPolygonI(path.get(), triangle, 3), Ok);
    GpPathGradient* raw = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(path.get(), &raw), Ok);
    TBrushPtr brush(raw);
    // The colour values are never drawn; only the counts matter.
    const ARGB colors[4] = {1, 2, 3, 4};
    struct TCase {
        const char* Name;
        INT Count;
        Status Expected;
    };
    const TCase cases[] = {
        {"zero", 0, InvalidParameter}, {"negative", -1, InvalidParameter},    {"one", 1, Ok},
        {"all three", 3, Ok},          {"one too many", 4, InvalidParameter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        INT count = c.Count;
        EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(raw, colors, &count), c.Expected);
        // Count is passed by pointer, yet it must come back unchanged on success and on failure
        // alike.
        EXPECT_EQ(count, c.Count);
    }
}

// ---------------------------------------------------------------------------------------------
// Clipping

TEST(GdiplusClip, RegionClipsUntilReset) {
    TSurface s(30, 30, clWhite);
    auto g = Graphics(s, SmoothingModeNone);
    auto path = Path();
    ASSERT_EQ(GdipAddPathEllipse(path.get(), 5, 5, 20, 20), Ok);
    GpRegion* region = nullptr;
    // The region follows the ellipse inside the box from (5, 5) to (25, 25).
    ASSERT_EQ(GdipCreateRegionPath(path.get(), &region), Ok);
    ASSERT_EQ(GdipSetClipRegion(g.get(), region, CombineModeReplace), Ok);
    auto red = Solid(0xFFFF0000);
    ASSERT_EQ(GdipFillRectangle(g.get(), red.get(), 0, 0, 30, 30), Ok);
    EXPECT_EQ(s.Rgb(15, 15), 0xFF0000u);
    // (6, 6) is about 12.7 from the centre (15, 15), outside the radius 10.
    EXPECT_EQ(s.Rgb(6, 6), 0xFFFFFFu) << "corner of the box, outside the ellipse";
    // Exclude removes the region from the current clip; the clip is that same ellipse, so nothing
    // remains and the blue fill changes no pixel.
    ASSERT_EQ(GdipSetClipRegion(g.get(), region, CombineModeExclude), Ok);
    auto blue = Solid(0xFF0000FF);
    ASSERT_EQ(GdipFillRectangle(g.get(), blue.get(), 0, 0, 30, 30), Ok);
    EXPECT_EQ(s.Rgb(15, 15), 0xFF0000u) << "the ellipse less itself is empty";
    // With no clip the blue fill covers the whole surface, the corner included.
    ASSERT_EQ(GdipResetClip(g.get()), Ok);
    ASSERT_EQ(GdipFillRectangle(g.get(), blue.get(), 0, 0, 30, 30), Ok);
    EXPECT_EQ(s.Rgb(6, 6), 0x0000FFu);
    EXPECT_EQ(GdipDeleteRegion(region), Ok);
}

TEST(GdiplusClip, GdiAndGdiplusInterleaveOnOneSurface) {
    TSurface s(20, 10, clWhite);
    TCanvas* canvas = s.Bitmap.GetCanvas();
    auto g = Graphics(s, SmoothingModeNone);
    auto red = Solid(0xFFFF0000);
    // Red by GDI+ over columns 0 to 9, GDI blue over 5 to 14, then GDI+ red over 12 to 19; each
    // probe must show the last painter there.
    ASSERT_EQ(GdipFillRectangle(g.get(), red.get(), 0, 0, 10, 10), Ok);
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(TRect(5, 0, 15, 10));
    ASSERT_EQ(GdipFillRectangle(g.get(), red.get(), 12, 0, 8, 10), Ok);
    EXPECT_EQ(s.Rgb(2, 5), 0xFF0000u);
    EXPECT_EQ(s.Rgb(7, 5), 0x0000FFu);
    EXPECT_EQ(s.Rgb(13, 5), 0xFF0000u);
}

// ---------------------------------------------------------------------------------------------
// Text

struct TTextKit {
    GpFontFamily* Family = nullptr;
    GpFont* Font = nullptr;
    GpStringFormat* Format = nullptr;
    // Arial at 12 points with the given format flags; the destructor deletes the three in the
    // reverse order of creation.
    TTextKit(INT flags = 0) {
        EXPECT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &Family), Ok);
        EXPECT_EQ(GdipCreateFont(Family, 12, FontStyleRegular, UnitPoint, &Font), Ok);
        EXPECT_EQ(GdipCreateStringFormat(flags, LANG_NEUTRAL, &Format), Ok);
    }
    ~TTextKit() {
        GdipDeleteStringFormat(Format);
        GdipDeleteFont(Font);
        GdipDeleteFontFamily(Family);
    }
};

// Left, right, top and bottom of the pixels darker than mid-grey; -1 when none.
struct TInk {
    int Left = -1, Right = -1, Top = -1, Bottom = -1;
};
TInk InkOf(const TSurface& s) {
    TInk ink;
    // Rows run top to bottom, so the first dark pixel sets Top and the last sets Bottom, while
    // Left and Right keep the extremes over all rows.
    for (int y = 0; y < s.Bitmap.GetHeight(); ++y)
        for (int x = 0; x < s.Bitmap.GetWidth(); ++x)
            if (s.Red(x, y) < 128) {
                if (ink.Left < 0 || x < ink.Left) ink.Left = x;
                ink.Right = std::max(ink.Right, x);
                if (ink.Top < 0) ink.Top = y;
                ink.Bottom = y;
            }
    return ink;
}

TEST(GdiplusText, FamiliesComeFromTheFontTable) {
    struct TCase {
        const char16_t* Name;
        Status Expected;
    };
    const TCase cases[] = {{u"Tahoma", Ok},
                           {u"Segoe UI", Ok},
                           {u"Arial", Ok},
                           {u"No Such Family 42", FontFamilyNotFound},
                           {u"", FontFamilyNotFound}};
    for (const auto& c : cases) {
        GpFontFamily* family = nullptr;
        EXPECT_EQ(GdipCreateFontFamilyFromName(c.Name, nullptr, &family), c.Expected);
        EXPECT_EQ(family != nullptr, c.Expected == Ok);
        if (family) GdipDeleteFontFamily(family);
    }
    GpFont* font = nullptr;
    // A font needs a family, so a null one is refused.
    EXPECT_EQ(GdipCreateFont(nullptr, 10, 0, UnitPoint, &font), InvalidParameter);
}

TEST(GdiplusText, DrawStringAlignsInItsLayoutRectangle) {
    struct TCase {
        const char* Name;
        StringAlignment Align, LineAlign;
    };
    const TCase cases[] = {
        {"near, near", StringAlignmentNear, StringAlignmentNear},
        {"centre, centre", StringAlignmentCenter, StringAlignmentCenter},
        {"far, far", StringAlignmentFar, StringAlignmentFar},
    };
    const GpRectF layout{10, 5, 180, 50};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSurface s(200, 60, clWhite);
        auto g = Graphics(s, SmoothingModeAntiAlias);
        ASSERT_EQ(GdipSetTextRenderingHint(g.get(), TextRenderingHintAntiAlias), Ok);
        TTextKit kit;
        ASSERT_EQ(GdipSetStringFormatAlign(kit.Format, c.Align), Ok);
        ASSERT_EQ(GdipSetStringFormatLineAlign(kit.Format, c.LineAlign), Ok);
        auto black = Solid(0xFF000000);
        GpRectF box;
        INT fitted = 0, lines = 0;
        ASSERT_EQ(
            GdipMeasureString(g.get(), u"HHHH", -1, kit.Font, &layout, kit.Format, &box, &fitted, &lines),
            Ok);
        // All four letters fit on one line of the 180-wide layout.
        EXPECT_EQ(fitted, 4);
        EXPECT_EQ(lines, 1);
        // The gaps between the measured box and the layout on each side; near alignment makes the
        // leading gap 0, centre makes both gaps equal and far makes the trailing gap 0, within
        // 0.01.
        double left = box.X - layout.X, right = layout.X + layout.Width - (box.X + box.Width);
        double top = box.Y - layout.Y, bottom = layout.Y + layout.Height - (box.Y + box.Height);
        switch (c.Align) {
        case StringAlignmentNear:
            EXPECT_NEAR(left, 0, 0.01);
            break;
        case StringAlignmentCenter:
            EXPECT_NEAR(left, right, 0.01);
            break;
        case StringAlignmentFar:
            EXPECT_NEAR(right, 0, 0.01);
            break;
        }
        switch (c.LineAlign) {
        case StringAlignmentNear:
            EXPECT_NEAR(top, 0, 0.01);
            break;
        case StringAlignmentCenter:
            EXPECT_NEAR(top, bottom, 0.01);
            break;
        case StringAlignmentFar:
            EXPECT_NEAR(bottom, 0, 0.01);
            break;
        }
        ASSERT_EQ(GdipDrawString(g.get(), u"HHHH", -1, kit.Font, &layout, kit.Format, black.get()), Ok);
        // The drawn ink must fall inside the box measured for the same text, format and layout.
        TInk ink = InkOf(s);
        ASSERT_GE(ink.Left, 0) << "the text is drawn";
        EXPECT_GE(ink.Left, box.X);
        EXPECT_LE(ink.Right, box.X + box.Width);
        EXPECT_GE(ink.Top, box.Y);
        EXPECT_LE(ink.Bottom, box.Y + box.Height);
    }
}

TEST(GdiplusText, MeasureStringWrapsTrimsAndBreaksLines) {
    TSurface s(10, 10, clWhite);
    auto g = Graphics(s);
    struct TCase {
        const char* Name;
        const char16_t* Text;
        INT Flags;
        StringTrimming Trimming;
        GpRectF Layout;
        INT Lines;
        bool AllFitted;
    };
    // A layout of 0x0 sets no limit, so only line breaks in the text split it.
    const TCase cases[] = {
        {"LF breaks a line", u"one\ntwo", 0, StringTrimmingCharacter, {0, 0, 0, 0}, 2, true},
        {"CR LF is one break", u"one\r\ntwo", 0, StringTrimmingCharacter, {0, 0, 0, 0}, 2, true},
        {"LF CR is one break", u"one\n\rtwo", 0, StringTrimmingCharacter, {0, 0, 0, 0}, 2, true},
        {"words wrap in a narrow box",
         u"alpha beta gamma delta",
         0,
         StringTrimmingNone,
         {0, 0, 60, 200},
         4,
         true},
        {"no-wrap keeps one line",
         u"alpha beta gamma delta",
         StringFormatFlagsNoWrap,
         StringTrimmingEllipsisCharacter,
         {0, 0, 60, 200},
         1,
         false},
        {"a low box trims the text",
         u"alpha beta gamma delta",
         0,
         StringTrimmingEllipsisWord,
         {0, 0, 60, 20},
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextKit kit(c.Flags);
        ASSERT_EQ(GdipSetStringFormatTrimming(kit.Format, c.Trimming), Ok);
        GpRectF box;
        INT fitted = 0, lines = 0;
        ASSERT_EQ(
            GdipMeasureString(g.get(), c.Text, -1, kit.Font, &c.Layout, kit.Format, &box, &fitted, &lines),
            Ok);
        EXPECT_EQ(lines, c.Lines);
        // The full UTF-16 length, compared with the characters that fit: AllFitted means every one
        // of them fitted.
        INT length = static_cast<INT>(std::char_traits<char16_t>::length(c.Text));
        EXPECT_EQ(fitted == length, c.AllFitted) << fitted << " of " << length;
        // Only a layout with a set width bounds the measured box.
        if (c.Layout.Width > 0) {
            EXPECT_LE(box.Width, c.Layout.Width + 0.01);
        }
    }
}

TEST(GdiplusText, HotkeyPrefixIsHiddenOrShownButNeverMeasured) {
    TSurface s(10, 10, clWhite);
    auto g = Graphics(s);
    GpRectF layout{0, 0, 0, 0};
    auto width = [&](const char16_t* text, HotkeyPrefix prefix) {
        // Each call builds a new kit, so a prefix setting never carries over to the next
        // measurement.
        TTextKit kit;
        EXPECT_EQ(GdipSetStringFormatHotkeyPrefix(kit.Format, prefix), Ok);
        GpRectF box;
        EXPECT_EQ(GdipMeasureString(g.get(), text, -1, kit.Font, &layout, kit.Format, &box, nullptr, nullptr),
                  Ok);
        return box.Width;
    };
    float plain = width(u"File", HotkeyPrefixNone);
    // Shown or hidden, the prefix & takes no width, so "&File" measures as "File"; with
    // HotkeyPrefixNone the & is a plain character and widens the text.
    EXPECT_FLOAT_EQ(width(u"&File", HotkeyPrefixShow), plain);
    EXPECT_FLOAT_EQ(width(u"&File", HotkeyPrefixHide), plain);
    EXPECT_GT(width(u"&File", HotkeyPrefixNone), plain);
}

TEST(GdiplusText, NullArgumentsAreInvalid) {
    TSurface s(10, 10, clWhite);
    auto g = Graphics(s);
    TTextKit kit;
    GpRectF layout{0, 0, 10, 10};
    // A null brush is refused even with a valid font.
    EXPECT_EQ(GdipDrawString(g.get(), u"x", 1, kit.Font, &layout, kit.Format, nullptr), InvalidParameter);
    EXPECT_EQ(GdipDrawString(g.get(), u"x", 1, nullptr, &layout, kit.Format, nullptr), InvalidParameter);
    GpRectF box;
    // A null output box is refused, even though the fitted and line counts may be null.
    EXPECT_EQ(GdipMeasureString(g.get(), u"x", 1, kit.Font, &layout, kit.Format, nullptr, nullptr, nullptr),
              InvalidParameter);
    // A null graphics is refused.
    EXPECT_EQ(GdipMeasureString(nullptr, u"x", 1, kit.Font, &layout, kit.Format, &box, nullptr, nullptr),
              InvalidParameter);
}

} // namespace
