// Chart drags driven by window messages: every press starts a fresh drag of its own kind.
#include "chart_form.h"
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A shown form with one 280 x 200 chart: data area 50..260 x 20..160 (210 x 140 pixels).
struct DragForm : TShownChart {
    // Perform delivers each message at once, so every helper's effect is visible on return; Move
    // sends MK_LBUTTON as a held button, while FreeMove sends no button flags, like the mouse
    // moving after a release.
    DragForm() : TShownChart(280, 200) {}
    void Press(int x, int y) { chart->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Move(int x, int y) { chart->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Release(int x, int y) { chart->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void FreeMove(int x, int y) { chart->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
};

// X and Y ranges of layer 1, the layer every drag here acts on.
struct Ranges {
    double xl, xh, yl, yh;
};

Ranges Of(const TRChart& c) {
    return {c.GetScaleX(1)->GetRangeLow(), c.GetScaleX(1)->GetRangeHigh(), c.GetScaleY(1)->GetRangeLow(),
            c.GetScaleY(1)->GetRangeHigh()};
}

void ExpectRanges(const Ranges& got, const Ranges& want, const std::string& what) {
    // Tolerance scales with the spans: for 0..10 on both axes it is 1e-9 * (1 + 10 + 10) = 2.1e-8.
    const double tol = 1e-9 * (1 + std::fabs(want.xh - want.xl) + std::fabs(want.yh - want.yl));
    EXPECT_NEAR(got.xl, want.xl, tol) << what;
    EXPECT_NEAR(got.xh, want.xh, tol) << what;
    EXPECT_NEAR(got.yl, want.yl, tol) << what;
    EXPECT_NEAR(got.yh, want.yh, tol) << what;
}

// Two drags in a row: the first from (150, 90) by (dx, dy); the ranges are set back; the second
// presses at the same spot, moves one pixel (which only starts the drag) and then by (dx, dy) more.
TEST(ChartDrags, EveryPressStartsAFreshPanOrZoom) {
    struct Case {
        const char* name;
        TMouseActMode action;
        bool logY;
        int dx, dy;
        Ranges start, after;
    };
    // 1..1000 spans three decades over 140 pixels, so 14 pixels is a tenth of that span:
    // 1000^(14/140) = 1000^0.1, about 1.995, the factor by which a 14-pixel downward pan
    // multiplies both Y ends.
    const double logF = std::exp(14 * std::log(1000.0) / 140); // 14 pixels down on 1..1000
    // For the pans, 10 units over the 210-pixel width makes 21 pixels one X unit, and 14 pixels
    // one Y unit: dragging right by 100 shifts X down by 100/21, and dragging down by 14 shifts Y
    // up by 1.
    const Case cases[] = {
        {"pan", maPan, false, 100, 0, {0, 10, 0, 10}, {-100 / 21.0, 10 - 100 / 21.0, 0, 10}},
        {"pan both axes", maPan, false, 21, 14, {0, 10, 0, 10}, {-1, 9, 1, 11}},
        {"horizontal pan", maPanHoriz, false, 21, 14, {0, 10, 0, 10}, {-1, 9, 0, 10}},
        {"vertical pan", maPanVert, false, 21, 14, {0, 10, 0, 10}, {0, 10, 1, 11}},
        {"pan on a logarithmic Y axis", maPan, true, 0, 14, {0, 10, 1, 1000}, {0, 10, logF, 1000 * logF}},
        {"zoom drag", maZoomDrag, false, 28, 20, {0, 10, 0, 10}, {0.5, 9.5, -0.5, 10.5}},
    };
    for (bool freeMove : {true, false}) {
        for (const Case& c : cases) {
            const std::string name =
                std::string(c.name) + (freeMove ? ", free move" : ", press after release");
            DragForm f;
            TRChart* chart = f.chart;
            chart->SetMouseAction(c.action);
            chart->SetRange(1, c.start.xl, c.start.yl, c.start.xh, c.start.yh);
            chart->GetScaleY(1)->SetLogarithmic(c.logY);
            ASSERT_EQ(chart->GetScaleY(1)->GetLogarithmic(), c.logY) << name;

            f.Press(150, 90);
            f.Move(150, 90);
            // A move to the press point only starts the drag, so the ranges still equal the start.
            ExpectRanges(Of(*chart), c.start, name + ": first move only starts the drag");
            f.Move(150 + c.dx, 90 + c.dy);
            ExpectRanges(Of(*chart), c.after, name + ": first drag");
            f.Release(150 + c.dx, 90 + c.dy);
            // Both ways of ending a drag are covered: a button-less move after the release, or
            // going straight on to the next press.
            if (freeMove) f.FreeMove(150 + c.dx, 90 + c.dy);

            // The ranges are reset, so the second drag is compared against the same start as the
            // first.
            chart->SetRange(1, c.start.xl, c.start.yl, c.start.xh, c.start.yh);
            f.Press(150, 90);
            // The drag starts at 151, and the next move is measured from there, so the result
            // equals the first drag's only if nothing carried over from it.
            f.Move(151, 90);
            ExpectRanges(Of(*chart), c.start, name + ": one pixel after the second press");
            f.Move(151 + c.dx, 90 + c.dy);
            ExpectRanges(Of(*chart), c.after, name + ": second drag");
            f.Release(151 + c.dx, 90 + c.dy);
            const Ranges r = Of(*chart);
            // All four ends must stay finite after the second release, which matters most for the
            // logarithmic case.
            EXPECT_TRUE(std::isfinite(r.xl) && std::isfinite(r.xh) && std::isfinite(r.yl) &&
                        std::isfinite(r.yh))
                << name;
        }
    }
}

TEST(ChartDrags, ZoomWindowsInARow) {
    for (bool freeMove : {true, false}) {
        const std::string name = freeMove ? "free move" : "press after release";
        DragForm f;
        TRChart* chart = f.chart;
        chart->SetMouseAction(maZoomWind);
        chart->SetRange(1, 0, 0, 210, 140);
        // One world unit per pixel: x = px - 50, y = 160 - py.
        f.Press(60, 40);
        f.Move(80, 60);
        f.Move(110, 100);
        // The window shows only while the button is held.
        EXPECT_TRUE(chart->ZoomWindowOpen()) << name;
        f.Release(110, 100);
        EXPECT_FALSE(chart->ZoomWindowOpen()) << name;
        ExpectRanges(Of(*chart), {10, 60, 120, 60}, name + ": first window");
        if (freeMove) f.FreeMove(110, 100);

        chart->SetRange(1, 0, 0, 210, 140);
        // Press (200, 150) is world (150, 10) and release (250, 30) is world (200, 130).
        f.Press(200, 150);
        f.Move(201, 150);
        // The one-pixel move opens the window without changing the ranges.
        ExpectRanges(Of(*chart), {0, 210, 0, 140}, name + ": second window opening");
        f.Move(250, 30);
        f.Release(250, 30);
        ExpectRanges(Of(*chart), {150, 200, 10, 130}, name + ": second window");
    }
}

TEST(ChartDrags, EachCrossHairDragPicksTheNearestCrossHairAgain) {
    for (bool freeMove : {true, false}) {
        const std::string name = freeMove ? "free move" : "press after release";
        DragForm f;
        TRChart* chart = f.chart;
        chart->SetMouseAction(maDragCrossH);
        chart->SetRange(1, 0, 0, 210, 140);
        for (int i = 1; i <= 2; ++i) {
            // With one unit per pixel, the vertical cross-hairs at X 20 and 180 sit at pixels 70
            // and 230.
            TCrossHair* ch = chart->GetCrossHair(i);
            ch->SetLayer(1);
            ch->SetMode(chVert);
            ch->SetPosX(i == 1 ? 20 : 180);
            ch->SetPosY(70);
        }
        int moves = 0;
        chart->OnCrossHairMove = [&](TObject*, TCrossHair*) { ++moves; };

        // The press lands on cross-hair 1's pixel; the drag to pixel 100 moves it to world X 50.
        f.Press(70, 90);
        f.Move(70, 90);
        f.Move(100, 80);
        f.Release(100, 80);
        EXPECT_DOUBLE_EQ(chart->GetCrossHair(1)->GetPosX(), 50) << name;
        EXPECT_DOUBLE_EQ(chart->GetCrossHair(2)->GetPosX(), 180) << name;
        if (freeMove) f.FreeMove(100, 80);

        // The second drag starts at cross-hair 2 and must move it, not the one dragged before.
        f.Press(230, 90);
        f.Move(230, 90);
        f.Move(200, 60);
        f.Release(200, 60);
        EXPECT_DOUBLE_EQ(chart->GetCrossHair(1)->GetPosX(), 50) << name;
        EXPECT_DOUBLE_EQ(chart->GetCrossHair(2)->GetPosX(), 150) << name;
        EXPECT_DOUBLE_EQ(chart->GetCrossHair(2)->GetPosY(), 100) << name;
        // Two calls across both drags, one per drag, so the moves that only start a drag do not
        // fire it.
        EXPECT_EQ(moves, 2) << name;
        ExpectRanges(Of(*chart), {0, 210, 0, 140}, name + ": ranges untouched");
    }
}

TEST(ChartDrags, APanAfterACrossHairDragStartsItsOwnDrag) {
    DragForm f;
    TRChart* chart = f.chart;
    chart->SetRange(1, 0, 0, 210, 140);
    chart->GetCrossHair(1)->SetMode(chVert);
    // World X 100 is pixel 150, where the press lands.
    chart->GetCrossHair(1)->SetPosX(100);
    chart->SetMouseAction(maDragCrossH);
    f.Press(150, 90);
    f.Move(150, 90);
    f.Move(160, 90);
    // The action changes in the middle of the held drag: the pan keeps its own state.
    chart->SetMouseAction(maPan);
    f.Move(170, 90);
    ExpectRanges(Of(*chart), {0, 210, 0, 140}, "the pan's first move only starts it");
    // Ten pixels to the right are ten units, so the X range moves down by 10.
    f.Move(180, 90);
    ExpectRanges(Of(*chart), {-10, 200, 0, 140}, "pan by 10 pixels");
    f.Release(180, 90);
}

} // namespace
