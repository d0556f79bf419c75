// Path gradients painted through a clip or onto a small surface: the pixels that show are the
// ones an unclipped fill on a large surface gives.
#include "gdiplus/GdiPlus.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 32-bit bitmap filled with one colour; pixels read as 0x00RRGGBB, y = 0 the top row.
struct TSurface {
    // Every pixel starts navy, so untouched pixels have a known colour to compare against.
    TBitmap Bitmap;
    TSurface(int width, int height) {
        Bitmap.SetPixelFormat(pf32bit);
        Bitmap.SetSize(width, height);
        Bitmap.GetCanvas()->GetBrush()->SetColor(clNavy);
        Bitmap.GetCanvas()->FillRect(TRect(0, 0, width, height));
    }
    HDC Dc() { return Bitmap.GetCanvas()->GetHandle(); }
    // A 32-bit row stores each pixel as blue, green, red and a fourth byte; the fourth is left out
    // so only colour is compared.
    unsigned Rgb(int x, int y) const {
        const auto* row = static_cast<const BYTE*>(Bitmap.ScanLine(y));
        return (unsigned(row[4 * x + 2]) << 16) | (unsigned(row[4 * x + 1]) << 8) | row[4 * x];
    }
};

// These deleters let unique_ptr free each GDI+ object on every way out, including the early return
// an ASSERT makes.
struct TPathDeleter {
    void operator()(GpPath* p) const { GdipDeletePath(p); }
};
struct TBrushDeleter {
    void operator()(GpBrush* b) const { GdipDeleteBrush(b); }
};
struct TGraphicsDeleter {
    void operator()(GpGraphics* g) const { GdipDeleteGraphics(g); }
};
struct TRegionDeleter {
    void operator()(GpRegion* r) const { GdipDeleteRegion(r); }
};

// EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions returning
// void.
std::unique_ptr<GpPath, TPathDeleter> Ellipse(REAL x, REAL y, REAL w, REAL h) {
    GpPath* p = nullptr;
    EXPECT_EQ(GdipCreatePath(FillModeAlternate, &p), Ok);
    EXPECT_EQ(GdipAddPathEllipse(p, x, y, w, h), Ok);
    return std::unique_ptr<GpPath, TPathDeleter>(p);
}

// A closed four-corner polygon in integer coordinates, used as the clip shape.
std::unique_ptr<GpPath, TPathDeleter> Rectangle(INT x, INT y, INT w, INT h) {
    GpPath* p = nullptr;
    EXPECT_EQ(GdipCreatePath(FillModeAlternate, &p), Ok);
    const GpPoint corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    EXPECT_EQ(GdipAddPathPolygonI(p, corners, 4), Ok);
    return std::unique_ptr<GpPath, TPathDeleter>(p);
}

struct TClip {
    INT X, Y, Width, Height;
};

// Fills a wide ellipse, much larger than the area of interest, with a glow-like gradient;
// clip, when given, is a rectangle the fill is confined to.
void PaintGlow(TSurface& s, SmoothingMode mode, const TClip* clip) {
    GpGraphics* raw = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(s.Dc(), &raw), Ok);
    // Owned at once so the graphics is deleted even if a later ASSERT returns early.
    std::unique_ptr<GpGraphics, TGraphicsDeleter> g(raw);
    ASSERT_EQ(GdipSetSmoothingMode(g.get(), mode), Ok);
    std::unique_ptr<GpRegion, TRegionDeleter> region;
    if (clip) {
        auto area = Rectangle(clip->X, clip->Y, clip->Width, clip->Height);
        GpRegion* r = nullptr;
        ASSERT_EQ(GdipCreateRegionPath(area.get(), &r), Ok);
        region.reset(r);
        // CombineModeReplace sets the clip to exactly this rectangle, discarding any earlier clip.
        ASSERT_EQ(GdipSetClipRegion(g.get(), r, CombineModeReplace), Ok);
    }
    // The ellipse begins left of the surface and uses fractional coordinates, so the fill is cut
    // at the surface edge and its edges fall between pixels.
    auto glow = Ellipse(-25.3f, 3.7f, 163.2f, 64.4f);
    GpPathGradient* brush = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(glow.get(), &brush), Ok);
    std::unique_ptr<GpBrush, TBrushDeleter> owned(brush);
    ASSERT_EQ(GdipSetPathGradientCenterColor(brush, 0xC0FFE080), Ok);
    ARGB surround = 0x1000FF40;
    // One surround colour is given for all points of the path.
    INT count = 1;
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(brush, &surround, &count), Ok);
    ASSERT_EQ(GdipFillPath(g.get(), brush, glow.get()), Ok);
}

class PathGradientLimits : public ::testing::TestWithParam<SmoothingMode> {};

TEST_P(PathGradientLimits, ClippedFillMatchesTheFullFillInsideTheClip) {
    TSurface full(160, 90), clipped(160, 90);
    PaintGlow(full, GetParam(), nullptr);
    // Columns 10 to 109 and rows 9 to 40, 100 by 32 pixels, as the in test below spells out.
    const TClip clip{10, 9, 100, 32};
    PaintGlow(clipped, GetParam(), &clip);
    int inside = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool in = x >= 10 && x < 110 && y >= 9 && y < 41;
            if (in) {
                ++inside;
                ASSERT_EQ(clipped.Rgb(x, y), full.Rgb(x, y)) << x << "," << y;
            } else {
                // Outside the clip the surface must still be navy, read from a fresh 1 by 1
                // surface.
                ASSERT_EQ(clipped.Rgb(x, y), TSurface(1, 1).Rgb(0, 0))
                    << "outside the clip " << x << "," << y;
            }
        }
    EXPECT_EQ(inside, 100 * 32);
    // Without this a blank glow would make the comparison pass trivially; (60, 36) lies inside the
    // clip.
    EXPECT_NE(full.Rgb(60, 36), TSurface(1, 1).Rgb(0, 0)) << "the glow shows inside the clip";
}

TEST_P(PathGradientLimits, SmallSurfaceShowsTheSamePixels) {
    // The small surface must equal the top-left 37 by 23 corner of the large one, so painting onto
    // less area changes no pixel that shows.
    TSurface full(160, 90), small(37, 23);
    PaintGlow(full, GetParam(), nullptr);
    PaintGlow(small, GetParam(), nullptr);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(small.Rgb(x, y), full.Rgb(x, y)) << x << "," << y;
}

// Runs each test once with anti-aliasing and once without, each given a readable name by the
// lambda.
INSTANTIATE_TEST_SUITE_P(Smoothing, PathGradientLimits,
                         ::testing::Values(SmoothingModeAntiAlias, SmoothingModeNone), [](const auto& info) {
                             return info.param == SmoothingModeAntiAlias ? "AntiAlias" : "Aliased";
                         });

} // namespace
