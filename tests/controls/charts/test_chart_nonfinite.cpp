// Values that are not finite numbers: refused by every range setter, a gap in the chart's line,
// a cell left out of the 3-D plot.
#include "chart_form.h"
#include "charts/SDL_Scale.h"
#include "charts/SDL_math.h"
#include "charts/SDL_plot3d.h"
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// The three values every sweep below runs through, each loop body executing once per entry.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kBad[] = {kNaN, kInf, -kInf};

// Used only on the entries of kBad, so any value that is not NaN is an infinity and its sign picks
// the label.
std::string Name(double v) {
    return std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf";
}

// A shown form with one chart, so that its window exists and it paints.
struct ChartForm : TShownChart {
    // Fixes the chart at 280 x 200 inside a 300 x 220 client area, so the data area and its edges
    // are wide enough for the pixel counts below.
    ChartForm() : TShownChart(280, 200) {}
};

// Every case starts from an axis with ends 2 and 7, gives it one non-finite value, and expects
// MinRange to stay at 1e-10, both ends to stay finite, and the change event never to fire.
TEST(ChartNonFinite, RangeSettersOfTheAxisSettingsKeepTheirValues) {
    struct Case {
        const char* name;
        std::function<void(TScaleProps&, double)> set;
    };
    const Case cases[] = {
        {"RangeLow", [](TScaleProps& p, double v) { p.SetRangeLow(v); }},
        {"RangeHigh", [](TScaleProps& p, double v) { p.SetRangeHigh(v); }},
        {"MinRange", [](TScaleProps& p, double v) { p.SetMinRange(v); }},
        {"MinRange, then a narrow range",
         [](TScaleProps& p, double v) {
             p.SetMinRange(v);
             p.SetRangeHigh(2 + 1e-12);
         }},
    };
    for (const Case& c : cases)
        for (double bad : kBad) {
            const std::string what = std::string(c.name) + " := " + Name(bad);
            TScalePropsHoriz p;
            p.SetRangeLow(2);
            p.SetRangeHigh(7);
            int changes = 0;
            // Attached after the two setup calls so that only changes caused by the bad value are
            // counted.
            p.OnChange = [&](TObject*) { ++changes; };
            c.set(p, bad);
            EXPECT_EQ(p.GetMinRange(), 1e-10) << what;
            EXPECT_TRUE(std::isfinite(p.GetRangeLow()) && std::isfinite(p.GetRangeHigh())) << what;
            // Only the fourth case has "narrow" in its name; the first three expect the starting
            // ends untouched.
            if (std::string(c.name).find("narrow") == std::string::npos) {
                EXPECT_EQ(p.GetRangeLow(), 2) << what;
                EXPECT_EQ(p.GetRangeHigh(), 7) << what;
                EXPECT_EQ(changes, 0) << what;
            } else {
                // The default MinRange still rules the narrow range.
                EXPECT_EQ(p.GetRangeHigh(), 2 + 1e-12) << what;
                // Worked case: the high end 2 + 1e-12 leaves a gap of 1e-12 to the low end 2,
                // below the kept MinRange of 1e-10, so the low end is pushed down to 2 + 1e-12 -
                // 1e-10.
                EXPECT_EQ(p.GetRangeLow(), 2 + 1e-12 - 1e-10) << what;
            }
        }
    // Ends so far apart that their distance is no double either.
    TScalePropsVert p;
    // The distance 1e308 - (-1e308) exceeds the largest double; the test expects the low end kept
    // and the high end left at 1 rather than 1e308.
    p.SetRangeLow(-1e308);
    p.SetRangeHigh(1e308);
    EXPECT_EQ(p.GetRangeLow(), -1e308);
    EXPECT_EQ(p.GetRangeHigh(), 1);
}

// Each row gives the requested ends (x low, y low, x high, y high) followed by the expected ones;
// a bad value on one axis keeps only that axis, e.g. a bad y low end still applies x 1..5.
TEST(ChartNonFinite, SetRangeKeepsTheAxisWithABadEnd) {
    struct Case {
        double xl, yl, xh, yh;
        double wxl, wyl, wxh, wyh;
    };
    for (double bad : kBad) {
        const Case cases[] = {
            {1, 0, bad, 10, 0, 0, 10, 10},      {bad, 0, 5, 10, 0, 0, 10, 10},
            {1, bad, 5, 10, 1, 0, 5, 10},       {1, 0, 5, bad, 1, 0, 5, 10},
            {bad, bad, bad, bad, 0, 0, 10, 10}, {-1e308, 0, 1e308, 4, 0, 0, 10, 4},
        };
        // Layer 0 is checked on layers 1 and 16, while layer 1 is checked only on itself, since
        // layer 16 is not expected to follow a layer-1 call.
        for (int layer : {1, 0}) {
            for (const Case& c : cases) {
                const std::string what = "SetRange(" + std::to_string(layer) + ", ...) with " + Name(bad);
                TRChart chart(nullptr);
                // The starting range 0..10 on both axes, which every rejected axis must keep.
                chart.SetRange(0, 0, 0, 10, 10);
                chart.SetRange(layer, c.xl, c.yl, c.xh, c.yh);
                for (int n : {1, 16}) {
                    if (layer == 1 && n == 16) continue;
                    EXPECT_EQ(chart.GetScaleX(n)->GetRangeLow(), c.wxl) << what << " layer " << n;
                    EXPECT_EQ(chart.GetScaleX(n)->GetRangeHigh(), c.wxh) << what << " layer " << n;
                    EXPECT_EQ(chart.GetScaleY(n)->GetRangeLow(), c.wyl) << what << " layer " << n;
                    EXPECT_EQ(chart.GetScaleY(n)->GetRangeHigh(), c.wyh) << what << " layer " << n;
                }
                // The pixel-to-world mapping follows the same kept or applied x range: pixel 50
                // maps to its low end in every row.
                EXPECT_DOUBLE_EQ(chart.PixelToWorldX(1, 50), c.wxl) << what;
            }
        }
    }
}

// Each setter gets a bad value after a known one, and the getters must still return the values
// held before: 0.5 for GridDx, and 0, 0, -1 and 1 for the setters never set here.
TEST(ChartNonFinite, OtherNumberSettersOfTheChartKeepTheirValues) {
    for (double bad : kBad) {
        TRChart chart(nullptr);
        chart.SetGridDx(0.5);
        chart.SetGridDx(bad);
        EXPECT_EQ(chart.GetGridDx(), 0.5) << Name(bad);
        chart.SetGridDy(bad);
        EXPECT_EQ(chart.GetGridDy(), 0) << Name(bad);
        TCrossHair* ch = chart.GetCrossHair(1);
        ch->SetPosX(bad);
        ch->SetPosY(bad);
        EXPECT_EQ(ch->GetPosX(), 0) << Name(bad);
        EXPECT_EQ(ch->GetPosY(), 0) << Name(bad);
        TBakGndImg* bg = chart.GetBackGroundImg();
        bg->SetAreaLeft(bad);
        bg->SetAreaTop(bad);
        EXPECT_EQ(bg->GetAreaLeft(), -1) << Name(bad);
        EXPECT_EQ(bg->GetAreaTop(), 1) << Name(bad);
    }
}

TEST(ChartNonFinite, AxisScaleKeepsItsRangeAndTheDateAxisStaysBounded) {
    // A fixed text measure of six pixels per character and 13 pixels per line, so the plan does
    // not depend on a font.
    auto measure = [](const AnsiString& s) { return TSize(static_cast<int>(s.size()) * 6, 13); };
    const double day = 45000; // a day in 2023
    for (double bad : kBad)
        for (TFigType type : {ftNum, ftTime, ftDateTime})
            for (bool low : {true, false}) {
                const std::string what = Name(bad) + (low ? " as low end" : " as high end") +
                                         ", label type " + std::to_string(static_cast<int>(type));
                TScale s(nullptr);
                s.SetBounds(0, 0, 600, 100);
                s.SetLabelType(type);
                s.SetRangeLow(day);
                s.SetRangeHigh(day + 2);
                if (low)
                    s.SetRangeLow(bad);
                else
                    s.SetRangeHigh(bad);
                EXPECT_EQ(s.GetRangeLow(), day) << what;
                EXPECT_EQ(s.GetRangeHigh(), day + 2) << what;
                const TScalePlan p = s.Plan(measure);
                EXPECT_FALSE(p.Marks.empty()) << what;
                // Fewer marks than the scale's 600 pixels.
                EXPECT_LT(p.Marks.size(), 600u) << what;
                EXPECT_TRUE(p.Message.empty()) << what;
            }
    // The date axis's own limits still give its text.
    TScale s(nullptr);
    s.SetBounds(0, 0, 600, 100);
    s.SetLabelType(ftDateTime);
    // Finite but wide enough that the date labels cannot be made; the plan gives no marks and
    // exactly one message instead.
    s.SetRangeLow(-1e9);
    s.SetRangeHigh(1e9);
    const TScalePlan p = s.Plan(measure);
    EXPECT_TRUE(p.Marks.empty());
    ASSERT_EQ(p.Message.size(), 1u);
    EXPECT_EQ(p.Message[0].Text, "invalid DateTime scale");
}

// Any non-finite end makes both functions return -1; the finite range 0..10 with the same first
// argument gives 1, so -1 comes from the bad end.
TEST(ChartNonFinite, AutomaticDecimalPlacesOfANonFiniteRange) {
    for (double bad : kBad) {
        EXPECT_EQ(AutoDecPlaces(-2, bad, 1), -1) << Name(bad);
        EXPECT_EQ(AutoDecPlaces(-3, 0, bad), -1) << Name(bad);
        EXPECT_EQ(AutoDecPlacesLog(-2, bad, 1), -1) << Name(bad);
    }
    EXPECT_EQ(AutoDecPlaces(-2, 0, 10), 1);
}

TEST(ChartNonFinite, ANaNPointLeavesAGapAndNothingAtTheEdge) {
    for (double bad : kBad) {
        ChartForm f;
        TRChart* c = f.chart;
        c->SetRange(1, 0, 0, 10, 10);
        c->ClearItems();
        c->SetDataColor(clRed);
        c->MoveTo(1, 5);
        for (int x = 2; x <= 9; ++x)
            c->LineTo(x, x == 5 ? bad : 5 + (x % 2) * 0.5);
        c->ShowItems();
        // The picture is written only for the NaN pass, and only when the environment variable
        // names a folder.
        if (std::isnan(bad)) f.Save("nan_gap");
        TCanvas* img = c->DataImage()->GetCanvas();
        const int w = c->DataImage()->GetWidth(), h = c->DataImage()->GetHeight();
        // clRed converts to 0x0000FF, so this counts data-colour pixels.
        auto red = [&](int x, int y) { return ColorToRGB(img->GetPixel(x, y)) == 0x0000FF; };
        auto column = [&](double wx) {
            // The world x is turned into a chart pixel, then shifted by the left margin because
            // the data image starts at the data area.
            const int px = static_cast<int>(std::nearbyint(c->WorldToPixelX(1, wx))) - c->GetMarginLeft();
            int n = 0;
            for (int y = 0; y < h; ++y)
                n += red(px, y);
            return n;
        };
        // The line runs from x = 1 to 4 and again from 6 to 9; nothing between, nothing at the edges.
        EXPECT_GT(column(3.5), 0) << Name(bad);
        EXPECT_GT(column(6.5), 0) << Name(bad);
        EXPECT_EQ(column(4.5), 0) << Name(bad);
        EXPECT_EQ(column(5), 0) << Name(bad);
        EXPECT_EQ(column(5.5), 0) << Name(bad);
        // No pixel of the data colour on any edge of the data area.
        int edge = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                edge += red(x, y) && (x < 10 || y < 10 || x >= w - 10 || y >= h - 10);
        EXPECT_EQ(edge, 0) << Name(bad);
        // The traced polylines say the same: two pieces, none of them reaching the edge.
        const auto lines = c->TraceItems();
        ASSERT_EQ(lines.size(), 2u) << Name(bad);
        // Points at x = 1 to 4 form one piece and x = 6 to 9 the other; the point at x = 5 is
        // dropped from both.
        EXPECT_EQ(lines[0].Points.size(), 4u) << Name(bad);
        EXPECT_EQ(lines[1].Points.size(), 4u) << Name(bad);
    }
}

TEST(ChartNonFinite, AMoveToANaNPointAlsoBreaksTheLine) {
    TRChart c(nullptr);
    c.SetRange(1, 0, 0, 10, 10);
    // The first piece is (1,1)-(2,2); the NaN move ends it, and the following LineTo calls form a
    // second piece that starts at (4,4).
    c.MoveTo(1, 1);
    c.LineTo(2, 2);
    c.MoveTo(kNaN, 3);
    c.LineTo(4, 4);
    c.LineTo(5, 5);
    // Histogram bars: a bar whose count is not a number is not drawn, its neighbours are.
    for (double bad : kBad) {
        c.MoveTo(6, 0);
        c.LineTo(6, 4);
        c.MoveTo(7, 0);
        c.LineTo(7, bad);
        c.MoveTo(8, 0);
        c.LineTo(8, 2);
    }
    const auto lines = c.TraceItems();
    ASSERT_EQ(lines.size(), 2u + 3 * 2);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].Points.size(), 2u);
        // No bar may start at the pixel column of x = 7.
        EXPECT_NE(lines[i].Points[0].x,
                  static_cast<int>(std::nearbyint(c.WorldToPixelX(1, 7))) - c.GetMarginLeft());
    }
    EXPECT_EQ(lines[1].Points.size(), 2u);
    EXPECT_EQ(lines[1].Points[0].x,
              static_cast<int>(std::nearbyint(c.WorldToPixelX(1, 4))) - c.GetMarginLeft());
}

TEST(ChartNonFinite, CrossHairAtTheEdgeOfAnInfiniteWorldDrawsNothing) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetRange(1, 0, 0, 10, 10);
    c->GetScaleX(1)->SetLogarithmic(false);
    TCrossHair* ch = c->GetCrossHair(1);
    ch->SetColor(clRed);
    ch->SetMode(chBoth);
    // Positions far outside the 0..10 range on a linear axis; the cross-hair lines must be left
    // out, not clamped to an edge.
    ch->SetPosX(1e308);
    ch->SetPosY(-1e308);
    c->Repaint();
    TBitmap* img = c->ControlImage();
    int red = 0;
    for (int y = 0; y < img->GetHeight(); ++y)
        for (int x = 0; x < img->GetWidth(); ++x)
            red += ColorToRGB(img->GetCanvas()->GetPixel(x, y)) == 0x0000FF;
    EXPECT_EQ(red, 0);
}

// Each setter is given every bad value on a new plot, and the getter must return what it held
// before; Paint then draws the axes from those kept values.
TEST(ChartNonFinite, PlotSettersKeepTheirValues) {
    struct Case {
        const char* name;
        std::function<void(TPlot3D&, double)> set;
        std::function<double(const TPlot3D&)> get;
    };
    const Case cases[] = {
        {"RangeXLow", &TPlot3D::SetRangeXLow, &TPlot3D::GetRangeXLow},
        {"RangeXHigh", &TPlot3D::SetRangeXHigh, &TPlot3D::GetRangeXHigh},
        {"RangeYLow", &TPlot3D::SetRangeYLow, &TPlot3D::GetRangeYLow},
        {"RangeYHigh", &TPlot3D::SetRangeYHigh, &TPlot3D::GetRangeYHigh},
        {"RangeZLow", &TPlot3D::SetRangeZLow, &TPlot3D::GetRangeZLow},
        {"RangeZHigh", &TPlot3D::SetRangeZHigh, &TPlot3D::GetRangeZHigh},
        {"ColorScaleLow", &TPlot3D::SetColorScaleLow, &TPlot3D::GetColorScaleLow},
        {"ColorScaleHigh", &TPlot3D::SetColorScaleHigh, &TPlot3D::GetColorScaleHigh},
        {"ScaleFactX", &TPlot3D::SetScaleFactX, &TPlot3D::GetScaleFactX},
        {"ScaleFactZ", &TPlot3D::SetScaleFactZ, &TPlot3D::GetScaleFactZ},
        {"ViewAngleX", &TPlot3D::SetViewAngleX, &TPlot3D::GetViewAngleX},
        {"ViewAngleZ", &TPlot3D::SetViewAngleZ, &TPlot3D::GetViewAngleZ},
    };
    for (const Case& c : cases)
        for (double bad : kBad) {
            TPlot3D plot(nullptr);
            const double before = c.get(plot);
            c.set(plot, bad);
            EXPECT_EQ(c.get(plot), before) << c.name << " := " << Name(bad);
            plot.Paint(); // the axes are drawn from the kept values
        }
    TPlot3D plot(nullptr);
    plot.SetMagnification(2);
    // NaN keeps the earlier 2, while +Inf is not refused: the test expects it to become 100.
    plot.SetMagnification(kNaN);
    EXPECT_EQ(plot.GetMagnification(), 2);
    plot.SetMagnification(kInf);
    EXPECT_EQ(plot.GetMagnification(), 100);
}

TEST(ChartNonFinite, PlotCellWithANonFiniteCornerIsNotDrawn) {
    for (double bad : kBad) {
        TPlot3D plot(nullptr);
        // Box, coordinates and tilt are switched off and every colour is red, so any red pixel
        // comes from the surface cells alone.
        plot.SetBoundBoxStyle(bbNone);
        plot.SetVisibleXCoords(false);
        plot.SetVisibleYCoords(false);
        plot.SetVisibleZCoords(false);
        plot.SetViewAngleX(0);
        plot.SetViewAngleZ(0);
        plot.SetColorLow(clRed);
        plot.SetColorHigh(clRed);
        plot.SetColorMesh(clRed);
        TMatrix* grid = plot.GetGridMatrix();
        grid->Resize(5, 5);
        for (int r = 1; r <= 5; ++r)
            for (int col = 1; col <= 5; ++col)
                grid->SetElem(col, r, 0);
        // The centre node of the 5 x 5 grid; the four cells that touch it are the ones expected to
        // be missing.
        grid->SetElem(3, 3, bad);
        plot.Paint();
        TBitmap* img = plot.GetImage();
        auto red = [&](int x, int y) { return ColorToRGB(img->GetCanvas()->GetPixel(x, y)) == 0x0000FF; };
        // Seen from straight above the grid fills a square round the centre; the four cells at the
        // bad node leave a hole there, and nothing reaches the control's corner.
        const TPoint centre = plot.Project(0, 0, 0);
        // A point inside an outer cell; checking two pixels on either side allows for the
        // projected point lying on a mesh line.
        const TPoint good = plot.Project(-120, -120, 0);
        EXPECT_FALSE(red(centre.x, centre.y)) << Name(bad);
        EXPECT_FALSE(red(centre.x + 20, centre.y + 20)) << Name(bad);
        EXPECT_TRUE(red(good.x + 2, good.y + 2) || red(good.x - 2, good.y - 2)) << Name(bad);
        // The 40 pixels along the diagonal and along the top row from the control's corner must
        // stay clear, so no corner of a bad cell is drawn there.
        for (int k = 0; k < 40; ++k) {
            EXPECT_FALSE(red(2 + k, 2 + k)) << Name(bad) << " diagonal " << k;
            EXPECT_FALSE(red(2 + k, 2)) << Name(bad) << " top " << k;
        }
        int cellX = 0, cellY = 0;
        // The hit test at the centre must find no cell, since the cells around the bad node were
        // left out.
        EXPECT_FALSE(
            P3D::HitCell(*plot.GetStoreX(), *plot.GetStoreY(), *plot.GetStoreOrder(), centre, cellX, cellY))
            << Name(bad) << ": " << cellX << "," << cellY;
    }
}

} // namespace
