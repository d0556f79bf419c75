// Regions made from shapes far larger than a screen: the pixels whose centres lie inside the shape,
// found from its edges row by row, within the rows a window system draws.
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct TRegionHandle {
    HRGN R;
    explicit TRegionHandle(HRGN r) : R(r) {}
    ~TRegionHandle() { DeleteObject(R); }
    bool In(int x, int y) const { return PtInRegion(R, x, y) != FALSE; }
    RECT Box() const {
        RECT b{};
        GetRgnBox(R, &b);
        return b;
    }
};
} // namespace

TEST(GdiShapeRegions, ALargeEllipseHoldsThePixelsOfItsDisc) {
    // 3000 x 3000: scanned from its edges. Each row's ends lie within a pixel of the true circle.
    const TRegionHandle e(CreateEllipticRgn(0, 0, 3000, 3000));
    for (int y : {3, 10, 100, 750, 1400, 1499, 1500, 2250, 2996}) {
        const double dy = (y + 0.5 - 1500) / 1500.0;
        const double dx = 1500 * std::sqrt(1 - dy * dy);
        SCOPED_TRACE(y);
        EXPECT_TRUE(e.In(static_cast<int>(std::floor(1500 - dx + 1.5)), y));
        EXPECT_TRUE(e.In(static_cast<int>(std::ceil(1500 + dx - 2.5)), y));
        EXPECT_FALSE(e.In(static_cast<int>(std::floor(1500 - dx - 1.5)), y));
        EXPECT_FALSE(e.In(static_cast<int>(std::ceil(1500 + dx + 0.5)), y));
        EXPECT_TRUE(e.In(1500, y));
    }
    const RECT b = e.Box();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 3000);
    EXPECT_EQ(b.bottom, 3000);
}

TEST(GdiShapeRegions, AHugeEllipseKeepsToTheDrawnRows) {
    const TRegionHandle e(CreateEllipticRgn(0, 0, 60000, 60000));
    EXPECT_TRUE(e.In(30000, 30000));
    EXPECT_TRUE(e.In(30000, 5));
    EXPECT_TRUE(e.In(1, 30000));
    EXPECT_FALSE(e.In(100, 100)) << "outside the disc";
    EXPECT_FALSE(e.In(30000, 40000)) << "rows beyond what a window draws are not kept";
    const RECT b = e.Box();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 60000);
    EXPECT_EQ(b.bottom, 32768);
    // Entirely beyond the drawn rows: empty.
    const TRegionHandle far(CreateEllipticRgn(0, 40000, 60000, 100000));
    EXPECT_EQ(far.Box().right, 0);
}

TEST(GdiShapeRegions, WideAndTallPolygonsAndRoundRectangles) {
    // A thumb-like triangle a million pixels wide.
    const POINT tri[] = {{0, 0}, {1000000, 0}, {500000, 16}};
    const TRegionHandle t(CreatePolygonRgn(tri, 3, ALTERNATE));
    EXPECT_TRUE(t.In(500000, 2));
    EXPECT_TRUE(t.In(500000, 15));
    EXPECT_FALSE(t.In(10, 14));
    EXPECT_FALSE(t.In(999990, 14));
    EXPECT_EQ(t.Box().left, 15625);
    EXPECT_EQ(t.Box().right, 984375) << "the widest row, the first, ends before its last pixel centre";
    // A slider of the widest bar, with rounded ends.
    const TRegionHandle r(CreateRoundRectRgn(0, 0, 16777215, 40, 7, 7));
    EXPECT_TRUE(r.In(8000000, 20));
    EXPECT_TRUE(r.In(16777213, 20));
    EXPECT_FALSE(r.In(0, 0)) << "a rounded corner";
    EXPECT_FALSE(r.In(16777214, 0));
    // A five-pointed star 20,000 pixels across: its middle is inside by winding, a hole by parity.
    POINT star[5];
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star[i] = {static_cast<LONG>(std::lround(10000 + 10000 * std::cos(a))),
                   static_cast<LONG>(std::lround(10000 + 10000 * std::sin(a)))};
    }
    const TRegionHandle winding(CreatePolygonRgn(star, 5, WINDING)),
        parity(CreatePolygonRgn(star, 5, ALTERNATE));
    EXPECT_TRUE(winding.In(10000, 10000));
    EXPECT_FALSE(parity.In(10000, 10000));
    EXPECT_TRUE(parity.In(10000, 1000)) << "a point of the star";
    EXPECT_TRUE(winding.In(10000, 1000));
}

// Shapes whose extents do not fit in int (right - left of 2^31): the region holds the pixels of
// the shape that fall within the kept coordinates, and none outside the shape.
TEST(GdiShapeRegions, ShapesBeyondIntHoldTheirPixels) {
    constexpr int G = 1 << 30;
    struct TCase {
        const char* Name;
        HRGN (*Make)();
        POINT Inside[3];
        POINT Outside;
    };
    const TCase cases[] = {
        {"circle",
         [] { return CreateEllipticRgn(-G, -G, G, G); },
         {{0, 0}, {-16000000, 30000}, {16000000, -30000}},
         {16777216, 0}},
        {"flat ellipse",
         [] { return CreateEllipticRgn(-G, 0, G, 40); },
         {{0, 20}, {-16000000, 20}, {16000000, 20}},
         {0, 41}},
        {"round rectangle",
         [] { return CreateRoundRectRgn(-G, -G, G, G, 64, 64); },
         {{0, 0}, {-16777215, -32768}, {16777214, 32767}},
         {16777216, 0}},
        {"round rectangle, corners of 2^30",
         [] { return CreateRoundRectRgn(-G, -G, G, G, G, G); },
         {{0, 0}, {-16000000, 30000}, {16000000, -30000}},
         {0, 40000}},
        {"reversed corners",
         [] { return CreateEllipticRgn(G, G, -G, -G); },
         {{0, 0}, {1000, 1000}, {-1000, 0}},
         {0, 40000}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRegionHandle r(c.Make());
        const RECT b = r.Box();
        EXPECT_LT(b.left, b.right) << "not empty";
        for (const POINT& p : c.Inside)
            EXPECT_TRUE(r.In(p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_FALSE(r.In(c.Outside.x, c.Outside.y));
    }
}
