// 3-D surface plot: geometry tables, property clamps, the painted box, cells and axes, the cell under
// the pointer and mouse rotation.
#include "charts/SDL_plot3d.h"
#include "common/Separators.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Exposes the mouse handler as the window's messages reach it.
class TTestPlot : public TPlot3D {
public:
    using TPlot3D::MouseMove;
    using TPlot3D::TPlot3D;
};

// A star-like patch: a Gaussian peak of 200 over a floor of 20 (grid only: nothing paints).
void FillGrid(TPlot3D& plot, int n) {
    // The peak sits at (n + 1) / 2, which is 21 for n = 41. A node there holds 20 + 200 = 220,
    // falling towards 20 at the edges.
    plot.GetGridMatrix()->Resize(n, n);
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r) {
            const double dx = c - (n + 1) / 2.0, dy = r - (n + 1) / 2.0;
            plot.GetGridMatrix()->SetElem(c, r, 20 + 200 * std::exp(-(dx * dx + dy * dy) / 18.0));
        }
}

// The patch on a 0..255 scale, as the focus aid shows it.
void FillStar(TPlot3D& plot, int n) {
    // The Z range becomes 0..255 and the top of the colour scale 255.
    FillGrid(plot, n);
    plot.SetRangeZLow(0);
    plot.SetRangeZHigh(255);
    plot.SetColorScaleHigh(255);
}

// Each 24-bit pixel stores blue, green, red in that byte order. The bytes are rebuilt as a TColor
// with red in the low byte, so bytes FF 00 00 give 0xFF0000.
std::set<TColor> Colours(TBitmap* bmp) {
    std::set<TColor> out;
    for (int y = 0; y < bmp->GetHeight(); ++y) {
        const auto* row = static_cast<const BYTE*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->GetWidth(); ++x)
            out.insert(row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16));
    }
    return out;
}

// The centre defaults to half of 650 x 500. The default Z range of -1..1 maps onto the cube's
// half-size of 150. Resizing the grid resizes the X, Y and order stores to match.
TEST(SDLPlot3D, DefaultsAndOwnedObjects) {
    TPlot3D plot(nullptr);
    EXPECT_EQ(plot.GetWidth(), 650);
    EXPECT_EQ(plot.GetHeight(), 500);
    EXPECT_EQ(plot.GetCentX(), 325);
    EXPECT_EQ(plot.GetCentY(), 250);
    EXPECT_EQ(plot.GetViewAngleX(), 60);
    EXPECT_EQ(plot.GetViewAngleZ(), 15);
    EXPECT_EQ(plot.GetBoundBoxStyle(), bbFaces);
    EXPECT_EQ(plot.GetFrameStyle(), fsLowered);
    EXPECT_EQ(plot.GetMouseAction(), maRotate);
    EXPECT_EQ(plot.GetColorScheme(), csSystem);
    EXPECT_EQ(plot.GetDecPlaceZ(), 2);
    EXPECT_EQ(plot.GetGridMatrix()->GetNrOfColumns(), 1);
    EXPECT_EQ(plot.MapZ(-1), -150);
    EXPECT_EQ(plot.MapZ(1), 150);
    EXPECT_EQ(plot.ComponentCount(), 4); // the grid and the three stores
    plot.GetGridMatrix()->Resize(41, 30);
    for (const TIntMatrix* store : {plot.GetStoreX(), plot.GetStoreY(), plot.GetStoreOrder()}) {
        EXPECT_EQ(store->GetNrOfColumns(), 41);
        EXPECT_EQ(store->GetNrOfRows(), 30);
    }
}

// The cases run in order and share one plot, so each depends on the ones before it.
TEST(SDLPlot3D, ClampsWrapsAndRefusals) {
    TPlot3D plot(nullptr);
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<double()> get;
        double expected;
    };
    // Magnification clamps to 0.001..100 and view angles wrap modulo 360: 370 gives 10, -30 gives
    // 330, 725 gives 5. MinTickZ clamps to 2..20 and decimal places to -2..12. CentX stops at
    // twice the width, 1300, and CentY at minus the height, -500. A colour-scale bound that would
    // meet or cross the other is refused. A range bound equal to the other is moved one unit away:
    // high -1 becomes 0, low 1 becomes 0.
    const Case cases[] = {
        {"Magnification 500", [&] { plot.SetMagnification(500); }, [&] { return plot.GetMagnification(); },
         100},
        {"Magnification 0", [&] { plot.SetMagnification(0); }, [&] { return plot.GetMagnification(); },
         0.001},
        {"ViewAngleX 370", [&] { plot.SetViewAngleX(370); }, [&] { return plot.GetViewAngleX(); }, 10},
        {"ViewAngleX -30", [&] { plot.SetViewAngleX(-30); }, [&] { return plot.GetViewAngleX(); }, 330},
        {"ViewAngleZ 725", [&] { plot.SetViewAngleZ(725); }, [&] { return plot.GetViewAngleZ(); }, 5},
        {"MinTickZ 1", [&] { plot.SetMinTickZ(1); }, [&] { return plot.GetMinTickZ(); }, 2},
        {"MinTickZ 50", [&] { plot.SetMinTickZ(50); }, [&] { return plot.GetMinTickZ(); }, 20},
        {"DecPlaceX -5", [&] { plot.SetDecPlaceX(-5); }, [&] { return plot.GetDecPlaceX(); }, -2},
        {"DecPlaceY 40", [&] { plot.SetDecPlaceY(40); }, [&] { return plot.GetDecPlaceY(); }, 12},
        {"CentX far right", [&] { plot.SetCentX(5000); }, [&] { return plot.GetCentX(); }, 1300},
        {"CentY far up", [&] { plot.SetCentY(-5000); }, [&] { return plot.GetCentY(); }, -500},
        {"ColorScaleLow 60", [&] { plot.SetColorScaleLow(60); }, [&] { return plot.GetColorScaleLow(); }, 60},
        {"ColorScaleHigh 50 below low refused", [&] { plot.SetColorScaleHigh(50); },
         [&] { return plot.GetColorScaleHigh(); }, 100},
        {"ColorScaleHigh equal to low refused", [&] { plot.SetColorScaleHigh(60); },
         [&] { return plot.GetColorScaleHigh(); }, 100},
        {"ColorScaleLow equal to high refused", [&] { plot.SetColorScaleLow(100); },
         [&] { return plot.GetColorScaleLow(); }, 60},
        {"RangeZHigh equal to low raised", [&] { plot.SetRangeZHigh(-1); },
         [&] { return plot.GetRangeZHigh(); }, 0},
        {"RangeXLow equal to high lowered", [&] { plot.SetRangeXLow(1); },
         [&] { return plot.GetRangeXLow(); }, 0},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.name;
    }
    // The Z mapping spans exactly the one unit from -1 to 0.
    EXPECT_DOUBLE_EQ(plot.MapZ(-1), -150);
    EXPECT_DOUBLE_EQ(plot.MapZ(0), 150);
}

TEST(SDLPlot3D, DefaultAnglesChooseCornersFacesAndAxes) {
    // At angles 60 and 15 corner 0 lies at the back. The front corner is its opposite, 7 - 0 = 7.
    const P3D::TRotation m = P3D::RotationMatrix(60, 15);
    const int kb = P3D::BackCorner(m), kf = 7 - kb;
    EXPECT_EQ(kb, 0);
    EXPECT_EQ(kf, 7);
    std::map<std::string, int> shades;
    // The three faces meeting corner 7 are the +150 faces, and each gets its own shade from the
    // rotation.
    for (const P3D::TFace& f : P3D::FacesAt(kf))
        shades[f.name] = P3D::FaceShade(m, f);
    EXPECT_EQ(shades, (std::map<std::string, int>{{"z = +150", 100}, {"x = +150", 45}, {"y = +150", 167}}));
    // Neighbours differ from a corner in one index bit: 0 gives 1, 2, 4 and 7 gives 3, 5, 6.
    EXPECT_EQ(P3D::Neighbours(kb), (std::array<int, 3>{1, 2, 4}));
    EXPECT_EQ(P3D::Neighbours(kf), (std::array<int, 3>{3, 5, 6}));
    EXPECT_EQ(P3D::XAxisEdge(kf), (P3D::TEdge{2, 6}));
    EXPECT_EQ(P3D::YAxisEdge(kf), (P3D::TEdge{4, 6}));
    EXPECT_EQ(P3D::ZAxisEdge(m), (P3D::TEdge{4, 5}));
    // Tiny elements are exactly zero; M13 always is.
    const P3D::TRotation flat = P3D::RotationMatrix(0, 90);
    // At X angle 0 and Z angle 90, elements that are cos 90 in floating point come out as exact
    // zeros.
    EXPECT_EQ(flat.M[0][0], 0.0);
    EXPECT_EQ(flat.M[0][2], 0.0);
    EXPECT_EQ(flat.M[1][2], 0.0);
}

TEST(SDLPlot3D, FaceColourRunsFromLowToHigh) {
    // A shade of 200 gives the high colour and 0 the low.
    EXPECT_EQ(P3D::FaceColor(0xC0C0C0, 0xFEEEEE, 200), 0xFEEEEE);
    EXPECT_EQ(P3D::FaceColor(0xC0C0C0, 0xFEEEEE, 0), 0xC0C0C0);
    // Per channel low + (high - low) x k div 200: red 0xC0 + 0x2E x 100 div 200 = 0xD7.
    EXPECT_EQ(P3D::FaceColor(0xC0C0C0, 0xFEEEEE, 100), 0xDFD7D7);
}

// Node n of count is spread evenly over -150..150. For 41 nodes the step is 300 / 40 = 7.5, so
// node 2 lies at -142.5 and node 21 at 0. A single node sits at the centre.
TEST(SDLPlot3D, GridNodesSpanTheCube) {
    struct Case {
        const char* name;
        int n, count;
        double coordinate;
    };
    const Case cases[] = {
        {"first of 41", 1, 41, -150},    {"last of 41", 41, 41, 150}, {"middle of 41", 21, 41, 0},
        {"second of 41", 2, 41, -142.5}, {"last of 2", 2, 2, 150},    {"single node", 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(P3D::NodeCoordinate(c.n, c.count), c.coordinate) << c.name;
}

// The scale runs from 10 to 110, so t = (value - 10) / 100. Outside values clamp to t = 0 or 1.
TEST(SDLPlot3D, ColourScaleOfTwoAndThreeColours) {
    const TColor low = 0x000000, mid = 0xFF0000, high = 0x00FFFF;
    struct Case {
        const char* name;
        TColorCodingMode mode;
        double value;
        TColor colour;
    };
    // With two colours, each channel blends low to high. At t = 0.5 the red and green halves of
    // 0xFF give 127.5, rounding to 0x80. With three colours the first half blends low to mid, so t
    // = 0.25 gives half of mid, 0x800000.
    const Case cases[] = {
        {"two, t = 0", ccmTwoColors, 10, low},
        {"two, t = 0.5", ccmTwoColors, 60, 0x008080}, // 127.5 rounds to 128
        {"two, t = 1", ccmTwoColors, 110, high},
        {"two, clamped below", ccmTwoColors, -50, low},
        {"two, clamped above", ccmTwoColors, 1e9, high},
        {"three, t = 0", ccmThreeColors, 10, low},
        {"three, t = 0.25", ccmThreeColors, 35, 0x800000},
        {"three, t = 0.5", ccmThreeColors, 60, mid},
        {"three, t = 1", ccmThreeColors, 110, high},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P3D::ScaleColor(c.mode, low, mid, high, 10, 110, c.value), c.colour) << c.name;
}

// The Z angle's quadrant picks the two reversal flags. An X angle beyond 180 inverts both flags.
TEST(SDLPlot3D, CellOrderInTheFourQuadrants) {
    struct Case {
        const char* name;
        double ax, az;
        P3D::TCellOrder order;
    };
    const Case cases[] = {
        {"default", 60, 15, {false, false}},
        {"Z in the second quadrant", 60, 120, {true, false}},
        {"Z in the third quadrant", 60, 200, {true, true}},
        {"Z in the fourth quadrant", 60, 300, {false, true}},
        {"X beyond 180, Z first", 200, 15, {true, true}},
        {"X beyond 180, Z third", 200, 200, {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P3D::CellOrder(c.ax, c.az), c.order) << c.name;
}

// A point on an edge counts as inside, and either winding works. A quad that has collapsed to a
// point or a line contains nothing.
TEST(SDLPlot3D, QuadContainsAndCollapsedQuads) {
    const TQuad square = {TPoint(0, 0), TPoint(10, 0), TPoint(10, 10), TPoint(0, 10)};
    EXPECT_TRUE(P3D::QuadContains(square, TPoint(5, 5)));
    EXPECT_TRUE(P3D::QuadContains(square, TPoint(0, 5)));
    EXPECT_FALSE(P3D::QuadContains(square, TPoint(11, 5)));
    const TQuad reversed = {TPoint(0, 10), TPoint(10, 10), TPoint(10, 0), TPoint(0, 0)};
    EXPECT_TRUE(P3D::QuadContains(reversed, TPoint(3, 7)));
    const TQuad point = {TPoint(4, 4), TPoint(4, 4), TPoint(4, 4), TPoint(4, 4)};
    EXPECT_FALSE(P3D::QuadContains(point, TPoint(4, 4)));
    EXPECT_FALSE(P3D::QuadContains(point, TPoint(100, -3)));
    const TQuad line = {TPoint(0, 0), TPoint(10, 10), TPoint(20, 20), TPoint(5, 5)};
    EXPECT_FALSE(P3D::QuadContains(line, TPoint(5, 5)));
}

TEST(SDLPlot3D, HitTestOnASyntheticProjectionIncludesTheLastColumn) {
    // 4 x 3 nodes on a 10-pixel raster: node (c, r) at (10 c, 10 r); cells 1..3 x 1..2.
    TIntMatrix xs(nullptr), ys(nullptr), order(nullptr);
    for (TIntMatrix* m : {&xs, &ys, &order})
        m->Resize(4, 3);
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 3; ++r) {
            xs.SetElem(c, r, 10 * c);
            ys.SetElem(c, r, 10 * r);
            order.SetElem(c, r, (r - 1) * 4 + c);
        }
    struct Case {
        const char* name;
        TPoint p;
        bool over;
        int cx, cy;
    };
    // The cell x range 30..40 holds (35, 15) in column 3. At x = 20, cells 1 and 2 share the edge,
    // and the higher paint order of cell 2 wins. A miss leaves both indices 0.
    const Case cases[] = {
        {"first cell", {15, 15}, true, 1, 1},
        {"last column", {35, 15}, true, 3, 1},
        {"last column, last row", {38, 28}, true, 3, 2},
        {"outside to the right", {41, 15}, false, 0, 0},
        {"shared edge goes to the later cell", {20, 15}, true, 2, 1},
    };
    for (const Case& k : cases) {
        int cx = -1, cy = -1;
        EXPECT_EQ(P3D::HitCell(xs, ys, order, k.p, cx, cy), k.over) << k.name;
        EXPECT_EQ(cx, k.cx) << k.name;
        EXPECT_EQ(cy, k.cy) << k.name;
    }
}

// After a paint, the stores hold each node's projected pixel. Node (41, 41) lies at x = y = 150
// with its mapped grid value as Z.
TEST(SDLPlot3D, StoresHoldEveryNodeAfterAPaint) {
    TPlot3D plot(nullptr);
    FillStar(plot, 41);
    plot.Paint();
    const double z = plot.MapZ(plot.GetGridMatrix()->GetElem(41, 41));
    const TPoint corner = plot.Project(150, 150, z);
    EXPECT_EQ(plot.GetStoreX()->GetElem(41, 41), corner.x);
    EXPECT_EQ(plot.GetStoreY()->GetElem(41, 41), corner.y);
    const TPoint first = plot.Project(-150, -150, plot.MapZ(plot.GetGridMatrix()->GetElem(1, 1)));
    EXPECT_EQ(plot.GetStoreX()->GetElem(1, 1), first.x);
    // Default angles paint rows and columns upwards: the last cell painted is (40, 40).
    EXPECT_EQ(plot.GetStoreOrder()->GetElem(1, 1), 1);
    // Order numbers run row by row with 41 per row: cell (40, 40) is 39 * 41 + 40 = 1639.
    EXPECT_EQ(plot.GetStoreOrder()->GetElem(40, 40), 39 * 41 + 40);
}

// Each pointer move calls the handler once, reporting whether a cell is under the pointer and
// which one.
TEST(SDLPlot3D, PointerOverThePlotReportsTheCellPaintedLast) {
    TTestPlot plot(nullptr);
    FillGrid(plot, 41);
    struct TReport {
        bool over = false;
        int x = -1, y = -1, count = 0;
    } report;
    plot.OnMouseMoveOverPlot = [&](TObject*, bool over, TShiftState, int x, int y) {
        report = {over, x, y, report.count + 1};
    };
    // Before any paint every quad is collapsed: nothing is under the pointer.
    plot.MouseMove(TShiftState(), 325, 250);
    EXPECT_EQ(report.count, 1);
    EXPECT_FALSE(report.over);
    // Setters repaint, which fills the stores from the grid.
    plot.SetRangeZLow(0); // paints
    // The projected centre of cell (40, 40), next to the far corner of the last row and column.
    const TPoint a = {plot.GetStoreX()->GetElem(40, 40), plot.GetStoreY()->GetElem(40, 40)};
    const TPoint b = {plot.GetStoreX()->GetElem(41, 41), plot.GetStoreY()->GetElem(41, 41)};
    // The midpoint between nodes (40, 40) and (41, 41) falls inside cell (40, 40).
    plot.MouseMove(TShiftState(), (a.x + b.x) / 2, (a.y + b.y) / 2);
    EXPECT_TRUE(report.over);
    EXPECT_EQ(report.x, 40);
    EXPECT_EQ(report.y, 40);
    // (2, 2) is off the plot, so over is false and the cell index is reported as 0.
    plot.MouseMove(TShiftState(), 2, 2);
    EXPECT_FALSE(report.over);
    EXPECT_EQ(report.x, 0);
    // Shrunk to nothing, no cell claims every point.
    plot.SetMagnification(0);
    plot.MouseMove(TShiftState(), 325, 250);
    EXPECT_FALSE(report.over);
}

// The first move, without a button, records the start. Each drag then turns by its distance
// relative to the control size.
TEST(SDLPlot3D, FullWidthDragTurnsOnce) {
    TTestPlot plot(nullptr);
    int paints = 0, actions = 0;
    plot.OnDataRendered = [&](TObject*, TCanvas*&) { ++paints; };
    plot.OnMouseAction = [&](TObject*, int&, int&, double&, double&, double&, TShiftState) { ++actions; };
    plot.MouseMove(TShiftState(), 650, 100);
    TShiftState left;
    left << ssLeft;
    // 325 of 650 pixels turns Z by 180, from 15 to 195. A further 325 pixels reaches 375, which
    // wraps to 15.
    plot.MouseMove(left, 325, 100);
    EXPECT_DOUBLE_EQ(plot.GetViewAngleZ(), 195); // half the width: half a turn
    EXPECT_DOUBLE_EQ(plot.GetViewAngleX(), 60);
    plot.MouseMove(left, 0, 100);
    EXPECT_DOUBLE_EQ(plot.GetViewAngleZ(), 15); // the whole width: a full turn
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(paints, 2);
    // Outside the control nothing happens.
    plot.MouseMove(left, 700, 100);
    EXPECT_EQ(actions, 2);
    // Up a quarter of the height tilts by 90 degrees; the handler may change the result.
    plot.OnMouseAction = [](TObject*, int&, int&, double& x, double&, double&, TShiftState) { x += 1; };
    plot.MouseMove(left, 0, 100 - 125);
    EXPECT_DOUBLE_EQ(plot.GetViewAngleX(), 60); // outside (y < 0): ignored
    plot.MouseMove(TShiftState(), 0, 200);
    plot.MouseMove(left, 0, 75);
    EXPECT_DOUBLE_EQ(plot.GetViewAngleX(), 151);
}

// Each zoom drag adds its height fraction times (100 - 0.001) / 2. Up 100 of 500 pixels from 1
// gives 10.9999. Up 300 more gives 40.9996. Down 500 clamps at 0.001.
TEST(SDLPlot3D, ZoomAndPanDrags) {
    TTestPlot plot(nullptr);
    TShiftState left;
    left << ssLeft;
    plot.SetMouseAction(maZoom);
    plot.MouseMove(TShiftState(), 100, 400);
    plot.MouseMove(left, 100, 300);
    EXPECT_NEAR(plot.GetMagnification(), 1 + (100 - 0.001) * 100 / 500 / 2, 1e-12);
    plot.MouseMove(left, 100, 0);
    EXPECT_NEAR(plot.GetMagnification(), 40.9996, 1e-9);
    plot.MouseMove(left, 100, 500);
    EXPECT_DOUBLE_EQ(plot.GetMagnification(), 0.001);
    // Panning moves the centre by the drag: +30 and -20 from 325, 250.
    plot.SetMouseAction(maPan);
    plot.MouseMove(TShiftState(), 100, 100);
    plot.MouseMove(left, 130, 80);
    EXPECT_EQ(plot.GetCentX(), 355);
    EXPECT_EQ(plot.GetCentY(), 230);
}

TEST(SDLPlot3D, FacesPaintInTheirShadesAtTheDefaultAngles) {
    TPlot3D plot(nullptr);
    plot.SetVisibleXCoords(false);
    plot.SetVisibleYCoords(false);
    plot.SetVisibleZCoords(false);
    const P3D::TRotation& m = plot.GetRotation();
    TCanvas* image = plot.GetImage()->GetCanvas();
    // The average of a face's four projected corners lands inside that face, where the pixel shows
    // the face's shade colour.
    for (const P3D::TFace& f : P3D::FacesAt(7)) {
        double x = 0, y = 0;
        for (int k : f.corners) {
            const P3D::TVec v = P3D::CubeCorner(k);
            const TPoint p = plot.Project(v.x, v.y, v.z);
            x += p.x / 4.0;
            y += p.y / 4.0;
        }
        const TColor expected = P3D::FaceColor(0xC0C0C0, 0xFEEEEE, P3D::FaceShade(m, f));
        EXPECT_EQ(image->GetPixel(static_cast<int>(x), static_cast<int>(y)), expected) << f.name;
    }
    // Setters paint at once, without a window: a new background shows in the image.
    plot.SetColorBakGnd(0x102030);
    // No paint call is needed; the setter has already painted.
    EXPECT_EQ(image->GetPixel(5, 5), 0x102030);
    // The lowered frame: shadow gray outside at the top left, white at the bottom right.
    EXPECT_EQ(image->GetPixel(0, 0), clGray);
    EXPECT_EQ(image->GetPixel(649, 499), clWhite);
}

// A cell needs two nodes each way, so the 1 x 1 grid paints no cell colour while the box and axes
// still appear. A 2 x 2 grid gives one cell.
TEST(SDLPlot3D, OneByOneGridDrawsBoxAndAxesButNoCell) {
    TPlot3D plot(nullptr);
    const TColor cell = 0x00FF00;
    plot.SetColorLow(cell);
    plot.SetColorHigh(cell);
    std::set<TColor> colours = Colours(plot.GetImage());
    EXPECT_EQ(colours.count(cell), 0u);
    EXPECT_EQ(colours.count(0x0000FF), 1u); // X axis
    EXPECT_EQ(colours.count(0xFF0000), 1u); // Y axis
    EXPECT_EQ(colours.count(0x404040), 1u); // front edges
    EXPECT_EQ(colours.count(0xB0B0B0), 1u); // hidden edges
    plot.GetGridMatrix()->Resize(2, 2);
    plot.Paint();
    EXPECT_EQ(Colours(plot.GetImage()).count(cell), 1u);
}

// Five nodes each way give 4 x 4 = 16 cells, visited first at (1, 1). Column 1 is marked handled,
// so only the other cells paint in the handler's green.
TEST(SDLPlot3D, HandledPolygonsAreSkippedAndLabelsCanBeChanged) {
    TPlot3D plot(nullptr);
    FillStar(plot, 5);
    std::vector<std::pair<int, int>> cells;
    plot.OnBeforeRenderPolygon = [&](TObject*, TCanvas*&, bool& handled, int x, int y, TQuad,
                                     TColor& colour) {
        cells.emplace_back(x, y);
        colour = 0x00FF00;
        handled = x == 1;
    };
    std::vector<AnsiString> labels;
    // Each label is recorded before the Z labels are renamed.
    plot.OnBeforeDrawScaleLabel = [&](TObject*, TCanvas*&, TP3ScaleKind kind, AnsiString& label, int, int) {
        labels.push_back(label);
        if (kind == skZAxis) label = "z";
    };
    plot.Paint();
    EXPECT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells.front(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(Colours(plot.GetImage()).count(0x00FF00), 1u);
    // X and Y run -1..1 in steps of 0.5 with one decimal, Z 0..255 in steps of 50 with two.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "-1.0"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "0.5"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "250.00"), 1);
    EXPECT_EQ(labels.size(), 5u + 5u + 6u);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "0.0"), 2);
}

TEST(SDLPlot3D, AutomaticPlacesAndHugeRanges) {
    TPlot3D plot(nullptr);
    std::vector<AnsiString> labels;
    plot.OnBeforeDrawScaleLabel = [&](TObject*, TCanvas*&, TP3ScaleKind kind, AnsiString& label, int, int) {
        if (kind == skZAxis) labels.push_back(label);
    };
    // -2 asks for automatic decimal places.
    plot.SetDecPlaceZ(-2);
    plot.SetRangeZLow(-2e6);
    // Only the labels painted by the last setter are kept.
    labels.clear();
    plot.SetRangeZHigh(2e6);
    // A range of 4e6 is scientific with four exponent digits; zero shows as "0.0".
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "-2.0E+0006");
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0.0"), labels.end());
}

TEST(SDLPlot3D, LabelsUseTheUsersDecimalSeparator) {
    // For this scope the decimal separator is a comma. Every label must use it, and no label may
    // contain a point.
    const TSeparatorScope comma(',', '.');
    TPlot3D plot(nullptr);
    FillStar(plot, 5);
    std::vector<AnsiString> labels;
    plot.OnBeforeDrawScaleLabel = [&](TObject*, TCanvas*&, TP3ScaleKind, AnsiString& label, int, int) {
        labels.push_back(label);
    };
    plot.Paint();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "-1,0"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "0,5"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "250,00"), 1);
    for (const AnsiString& label : labels)
        EXPECT_EQ(label.find('.'), AnsiString::npos) << label;
    // The zero of a huge range.
    labels.clear();
    plot.SetDecPlaceZ(-2);
    plot.SetRangeZLow(-2e6);
    plot.SetRangeZHigh(2e6);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "0,0"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "-2,0E+0006"), labels.end());
}

TEST(SDLPlot3D, MeshKindsDrawTheirLinesAndPixels) {
    // One flat cell seen from straight above, shrunk to half: corners (250, 175), (400, 175),
    // (400, 325) and (250, 325), no box, no axes.
    TPlot3D plot(nullptr);
    // The cell spans 250..400 across and 175..325 down, and pixel (240, 250) outside it stays
    // white.
    plot.GetGridMatrix()->Resize(2, 2);
    plot.SetBoundBoxStyle(bbNone);
    plot.SetVisibleXCoords(false);
    plot.SetVisibleYCoords(false);
    plot.SetVisibleZCoords(false);
    plot.SetViewAngleX(0);
    plot.SetViewAngleZ(0);
    plot.SetScaleFactX(0.5);
    plot.SetScaleFactY(0.5);
    const TColor cell = 0x00FF00, mesh = 0x0000FF;
    plot.SetColorLow(cell);
    plot.SetColorHigh(cell);
    plot.SetColorMesh(mesh);
    struct TProbe {
        int x, y;
        bool onMesh;
    };
    struct Case {
        const char* name;
        TMeshKind kind;
        bool visible;
        std::vector<TProbe> probes;
    };
    const TProbe inside{300, 250, false};
    // The plain mesh outlines all four sides, and hidden it draws none. The horizontal waterfall
    // is expected to draw only the left and right sides, even with the mesh hidden. The vertical
    // waterfall draws only the top and bottom. The diagonal passes through the centre (325, 250).
    // The grid marks only the four corner nodes.
    const Case cases[] = {
        {"mesh",
         mkMesh,
         true,
         {{300, 175, true}, {400, 200, true}, {300, 325, true}, {250, 200, true}, inside}},
        {"mesh hidden", mkMesh, false, {{300, 175, false}, {400, 200, false}, inside}},
        {"waterfall horizontal",
         mkWaterfallHorz,
         false,
         {{250, 200, true}, {400, 200, true}, {300, 175, false}, {300, 325, false}, inside}},
        {"waterfall vertical",
         mkWaterfallVert,
         true,
         {{300, 175, true}, {300, 325, true}, {250, 200, false}, inside}},
        {"waterfall diagonal",
         mkWaterfallDiag,
         true,
         {{325, 250, true}, {300, 175, false}, {300, 260, false}}},
        {"grid",
         mkGrid,
         true,
         {{250, 175, true}, {400, 175, true}, {400, 325, true}, {250, 325, true}, {300, 175, false}, inside}},
    };
    for (const Case& c : cases) {
        plot.SetMeshKind(c.kind);
        plot.SetMeshVisible(c.visible);
        TCanvas* image = plot.GetImage()->GetCanvas();
        for (const TProbe& p : c.probes)
            EXPECT_EQ(image->GetPixel(p.x, p.y), p.onMesh ? mesh : cell)
                << c.name << " at " << p.x << "," << p.y;
        EXPECT_EQ(image->GetPixel(240, 250), clWhite) << c.name;
    }
}

TEST(SDLPlot3D, WildValuesAndExtremeZoomStillPaint) {
    TPlot3D plot(nullptr);
    FillStar(plot, 5);
    // NaN, 1e300, -1e300 and infinity go to (2, 2), (3, 2), (2, 3) and (3, 3).
    const double wild[] = {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 4; ++i)
        plot.GetGridMatrix()->SetElem(2 + i % 2, 2 + i / 2, wild[i]);
    int paints = 0;
    plot.OnDataRendered = [&](TObject*, TCanvas*&) { ++paints; };
    plot.SetMagnification(100);
    plot.SetMeshKind(mkWaterfallHorz);
    plot.SetCentX(-650);
    plot.SetViewAngleX(179.5);
    // Each of the four setters painted once, and the image kept its width.
    EXPECT_EQ(paints, 4);
    EXPECT_EQ(plot.GetImage()->GetWidth(), 650);
}

TEST(SDLPlot3D, ShownPlotShowsItsPictureAndEachSetterReachesTheScreen) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 700, 560);
    auto* plot = new TPlot3D(&form);
    plot->SetParent(&form);
    plot->SetBounds(10, 10, 400, 300);
    FillStar(*plot, 41);
    form.Show();
    // Every seventh pixel of the on-screen capture must match the plot's image. ColorToRGB turns
    // system colours into plain RGB before the comparison.
    auto same = [&] {
        std::unique_ptr<TBitmap> shot(plot->GrabImage());
        TCanvas* image = plot->GetImage()->GetCanvas();
        for (int y = 0; y < 300; y += 7)
            for (int x = 0; x < 400; x += 7)
                if (ColorToRGB(shot->GetCanvas()->GetPixel(x, y)) != image->GetPixel(x, y)) return false;
        return true;
    };
    EXPECT_TRUE(same());
    // A setter on a shown plot must also update the screen.
    plot->SetViewAngleZ(120);
    EXPECT_TRUE(same());
    plot->SetColorBakGnd(0x203040);
    std::unique_ptr<TBitmap> shot(plot->GrabImage());
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(5, 5)), 0x203040);
}

} // namespace
