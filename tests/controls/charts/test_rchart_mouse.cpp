// Chart mouse actions: pan, zoom by dragging, zoom window, cross-hair drag, cursors and events.
#include "charts/SDL_rchart.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const TShiftState kLeft = TShiftState(ssLeft);

// 280 x 200 chart, data area 50..260 x 20..160 (210 x 140 pixels), ranges 0..100 on layer 1.
std::unique_ptr<TRChart> MakeChart(TMouseActMode action) {
    auto c = std::make_unique<TRChart>(nullptr);
    c->SetRange(1, 0, 0, 100, 100);
    c->SetMouseAction(action);
    return c;
}

// Replays one complete left-button drag: press and a move at the start point, one move to the end
// point, release there, then a move with no button held, so every test exercises the same event
// order.
void Drag(TRChart& c, int x0, int y0, int x1, int y1) {
    c.MouseDown(mbLeft, kLeft, x0, y0);
    c.MouseMove(kLeft, x0, y0);
    c.MouseMove(kLeft, x1, y1);
    c.MouseUp(mbLeft, TShiftState(), x1, y1);
    c.MouseMove(TShiftState(), x1, y1);
}

// Holds the low and high limits of a layer's X and Y scales, in world units.
struct Ranges {
    double xl, xh, yl, yh;
};
// Reads all four range limits of the given layer straight from its X and Y scale objects.
Ranges Of(const TRChart& c, int layer = 1) {
    return {c.GetScaleX(layer)->GetRangeLow(), c.GetScaleX(layer)->GetRangeHigh(),
            c.GetScaleY(layer)->GetRangeLow(), c.GetScaleY(layer)->GetRangeHigh()};
}

// Compares each limit within 1e-9, and tags any failure with the case name passed in `what`.
void ExpectRanges(const Ranges& got, const Ranges& want, const char* what) {
    EXPECT_NEAR(got.xl, want.xl, 1e-9) << what;
    EXPECT_NEAR(got.xh, want.xh, 1e-9) << what;
    EXPECT_NEAR(got.yl, want.yl, 1e-9) << what;
    EXPECT_NEAR(got.yh, want.yh, 1e-9) << what;
}

TEST(ChartMouse, PanAndZoomDrag) {
    struct Case {
        const char* name;
        TMouseActMode action;
        bool logX;
        int dx, dy;
        Ranges want;
    };
    // On the logarithmic case X spans two decades (1..100) over 210 pixels, so 21 pixels are a
    // tenth of log(100); panning right divides both limits by 100^0.1, roughly 1.585, which is
    // multiplying by f.
    const double f = std::exp(-21 * std::log(100.0) / 210); // log pan factor for 21 pixels
    // With 100 units over 210 x 140 pixels, 21 pixels in X and 14 pixels in Y are each 10 units.
    // Dragging right moves the range down to -10..90. Dragging down raises Y to 10..110, since
    // pixel Y grows downward. A 28 pixel zoom drag right removes 10 units, 5 at each end. A 20
    // pixel drag down adds 5 at each end of Y.
    const Case cases[] = {
        {"pan right by a tenth of the width", maPan, false, 21, 14, {-10, 90, 10, 110}},
        {"horizontal pan keeps Y", maPanHoriz, false, 21, 14, {-10, 90, 0, 100}},
        {"vertical pan keeps X", maPanVert, false, 21, 14, {0, 100, 10, 110}},
        {"logarithmic X pans by a factor", maPan, true, 21, 0, {1 * f, 100 * f, 0, 100}},
        {"zoom drag right zooms in on X", maZoomDrag, false, 28, 0, {5, 95, 0, 100}},
        {"zoom drag down zooms out on Y", maZoomDrag, false, 0, 20, {0, 100, -5, 105}},
    };
    for (const Case& c : cases) {
        auto chart = MakeChart(c.action);
        // A logarithmic axis cannot start at 0, so the log case resets X to 1..100 before
        // switching the scale to logarithmic.
        if (c.logX) chart->SetRange(1, 1, 0, 100, 100);
        chart->GetScaleX(1)->SetLogarithmic(c.logX);
        int zoomPans = 0;
        // Counts zoom or pan notifications; each drag must report exactly once, not once per mouse
        // move.
        chart->OnZoomPan = [&](TObject*) { ++zoomPans; };
        // The start point 150,90 lies well inside the data area, so every drag begins on the data.
        Drag(*chart, 150, 90, 150 + c.dx, 90 + c.dy);
        ExpectRanges(Of(*chart), c.want, c.name);
        EXPECT_EQ(zoomPans, 1) << c.name;
    }
}

// Pans with moves alone, without a MouseDown. The move at 150,90 sets the reference and the move
// to 10,10 is outside the area, so nothing changes. The final move is 21 pixels right of the first
// one, giving -10..90. This shows that the outside move did not replace the reference point.
TEST(ChartMouse, PanningOutsideTheDataAreaChangesNothing) {
    auto chart = MakeChart(maPan);
    chart->MouseMove(kLeft, 150, 90);
    chart->MouseMove(kLeft, 10, 10);
    ExpectRanges(Of(*chart), {0, 100, 0, 100}, "outside");
    chart->MouseMove(kLeft, 171, 90);
    ExpectRanges(Of(*chart), {-10, 90, 0, 100}, "back inside");
}

// Layers 2 and 3 start with the same range as layer 1. Only layer 3 is tied to layer 1, and the
// expectations show it follows on X while layer 2 keeps its range.
TEST(ChartMouse, OnlyLayerOneAndItsFollowersMove) {
    auto chart = MakeChart(maPan);
    chart->SetRange(2, 0, 0, 100, 100);
    chart->SetRange(3, 0, 0, 100, 100);
    chart->GetJointLayers()->SetControlledBy(3, false, 1);
    Drag(*chart, 150, 90, 171, 90);
    ExpectRanges(Of(*chart, 1), {-10, 90, 0, 100}, "layer 1");
    ExpectRanges(Of(*chart, 2), {0, 100, 0, 100}, "layer 2 stays");
    ExpectRanges(Of(*chart, 3), {-10, 90, 0, 100}, "layer 3 follows on X");
}

// Worked example: x 71 gives (71-50)/210*100 = 10 and x 155 gives 50. y 34 gives (160-34)/140*100
// = 90 and y 146 gives 10. With maZoomWind the limits follow the drag order, so top-to-bottom
// yields Y 90..10. With maZoomWindPos the limits are sorted low to high. A window with no width or
// no height leaves the ranges alone.
TEST(ChartMouse, ZoomWindow) {
    struct Case {
        const char* name;
        TMouseActMode action;
        TPoint from, to;
        Ranges want;
    };
    // x 50 is 0 and 260 is 100; y 160 is 0 and 20 is 100.
    const Case cases[] = {
        {"left-top to right-bottom", maZoomWind, TPoint(71, 34), TPoint(155, 146), {10, 50, 90, 10}},
        {"kept directions", maZoomWindPos, TPoint(71, 34), TPoint(155, 146), {10, 50, 10, 90}},
        {"right to left reverses X", maZoomWind, TPoint(155, 146), TPoint(71, 34), {50, 10, 10, 90}},
        {"shared x changes nothing", maZoomWind, TPoint(71, 34), TPoint(71, 146), {0, 100, 0, 100}},
        {"shared y changes nothing", maZoomWind, TPoint(71, 34), TPoint(155, 34), {0, 100, 0, 100}},
    };
    for (const Case& c : cases) {
        auto chart = MakeChart(c.action);
        Drag(*chart, c.from.x, c.from.y, c.to.x, c.to.y);
        // Releasing the left button must close the zoom window in every case, including the empty
        // windows that do not zoom.
        EXPECT_FALSE(chart->ZoomWindowOpen()) << c.name;
        ExpectRanges(Of(*chart), c.want, c.name);
    }
    // The right button closes the window without zooming; the pointer is held inside the area.
    auto chart = MakeChart(maZoomWind);
    // The press alone opens the zoom window, before any move.
    chart->MouseDown(mbLeft, kLeft, 71, 34);
    EXPECT_TRUE(chart->ZoomWindowOpen());
    // x 400 lies past the data area's right edge at 260.
    chart->MouseMove(kLeft, 400, 146);
    // A right-button release closes the window without applying it.
    chart->MouseUp(mbRight, TShiftState(), 400, 146);
    EXPECT_FALSE(chart->ZoomWindowOpen());
    ExpectRanges(Of(*chart), {0, 100, 0, 100}, "right button");
    chart->MouseDown(mbLeft, kLeft, 71, 34);
    chart->MouseMove(kLeft, 400, 146);
    chart->MouseUp(mbLeft, TShiftState(), 400, 146);
    // The pointer at x 400 counts as x 260, so X ends at 100. Y still runs 90..10 as in the first
    // zoom window case.
    ExpectRanges(Of(*chart), {10, 100, 90, 10}, "clamped to the right edge");
}

// On a log X of 1..100, x 71 is 21 pixels in, which gives 10^0.2, and x 155 is 105 pixels in,
// which gives 10^1 = 10. Y is not checked here.
TEST(ChartMouse, LogarithmicZoomWindowAndIsometricZoomDrag) {
    auto chart = MakeChart(maZoomWind);
    chart->SetRange(1, 1, 0, 100, 100);
    chart->GetScaleX(1)->SetLogarithmic(true);
    // 21 pixels are a tenth of the two decades, 105 pixels one decade.
    Drag(*chart, 71, 34, 155, 146);
    const Ranges r = Of(*chart);
    EXPECT_NEAR(r.xl, std::pow(10.0, 0.2), 1e-9);
    EXPECT_NEAR(r.xh, 10, 1e-9);

    // A 28 pixel drag right alone narrows a plain chart to 90% of its width. With isometric set,
    // the height must shrink by the same factor.
    auto iso = MakeChart(maZoomDrag);
    iso->SetIsometric(true);
    const Ranges before = Of(*iso);
    Drag(*iso, 150, 90, 178, 90);
    const Ranges after = Of(*iso);
    EXPECT_NEAR(after.xh - after.xl, 0.9 * (before.xh - before.xl), 1e-9);
    EXPECT_NEAR(after.yh - after.yl, 0.9 * (before.yh - before.yl), 1e-9);
}

TEST(ChartMouse, TheChartAsksForArrowKeysAndTab) {
    TRChart chart(nullptr);
    // Dialog navigation must pass arrow and Tab keys on to the chart, so the reply must be exactly
    // these two flags.
    EXPECT_EQ(chart.Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTTAB);
}

// X comes from the drag (10..50). The Y span is forced to the X span times 141/211, the data
// area's height over its width counting both edge pixels.
TEST(ChartMouse, IsometricZoomWindowKeepsTheAspect) {
    auto chart = MakeChart(maZoomWindPos);
    chart->SetIsometric(true);
    Drag(*chart, 71, 146, 155, 20);
    const Ranges r = Of(*chart);
    EXPECT_NEAR(r.xl, 10, 1e-9);
    EXPECT_NEAR(r.xh, 50, 1e-9);
    EXPECT_NEAR(r.yh - r.yl, (r.xh - r.xl) * 141 / 211, 1e-9);
}

// Cross-hair 1 at 20 sits at pixel 92 and cross-hair 2 at 80 at pixel 218. The first held move at
// 210 is nearer to 2, and the move to 155 puts it at world 50. Cross-hair 1 must stay at 20.
TEST(ChartMouse, DraggingTheNearestCrossHair) {
    auto chart = MakeChart(maDragCrossH);
    chart->GetCrossHair(1)->SetMode(chVert);
    chart->GetCrossHair(1)->SetPosX(20);
    chart->GetCrossHair(2)->SetMode(chVert);
    chart->GetCrossHair(2)->SetPosX(80);
    chart->GetCrossHair(2)->SetLayer(1);
    TCrossHair* moved = nullptr;
    // Records which cross-hair the move event reports.
    chart->OnCrossHairMove = [&](TObject*, TCrossHair* ch) { moved = ch; };
    chart->MouseMove(kLeft, 210, 90); // selects cross-hair 2 (x of 80 is 218)
    chart->MouseMove(kLeft, 155, 90);
    EXPECT_EQ(moved, chart->GetCrossHair(2));
    EXPECT_NEAR(chart->GetCrossHair(2)->GetPosX(), 50, 1e-9);
    EXPECT_EQ(chart->GetCrossHair(1)->GetPosX(), 20);
}

// Label a at X 20 sits at pixel 92, b at 80 at 218, and label 3 at 60 at 176, the nearest to 180.
// Label 3 is not made visible, so b is picked. The move to 155,34 maps to X 50 and Y
// (160-34)/140*100 = 90.
TEST(ChartMouse, DraggingTheNearestVisibleLabel) {
    auto chart = MakeChart(maDragLabel);
    TTextLabel* a = chart->GetTextLabel(1);
    TTextLabel* b = chart->GetTextLabel(2);
    for (TTextLabel* l : {a, b}) {
        l->SetVisible(true);
        l->SetMode(tlBox);
        l->SetPosY(50);
    }
    a->SetPosX(20);
    b->SetPosX(80);
    chart->GetTextLabel(3)->SetPosX(60); // invisible: never picked
    TTextLabel* moved = nullptr;
    chart->OnTextLabelMove = [&](TObject*, TTextLabel* l) { moved = l; };
    chart->MouseMove(kLeft, 180, 90);
    chart->MouseMove(kLeft, 155, 34);
    EXPECT_EQ(moved, b);
    EXPECT_NEAR(b->GetPosX(), 50, 1e-9);
    EXPECT_NEAR(b->GetPosY(), 90, 1e-9);
}

TEST(ChartMouse, CursorsAndPositionEvent) {
    struct Case {
        TMouseActMode action;
        TCursor cursor;
    };
    const Case cases[] = {
        {maNone, crCross},
        {maPan, SDL::crChartHand},
        {maPanHoriz, SDL::crChartHand},
        {maZoomWind, SDL::crChartZoomWind},
        {maZoomDrag, SDL::crChartZoomDrag},
        {maZoomWindPos, SDL::crChartZoomWindPos},
        {maDragCrossH, crDefault},
        {maRotate, SDL::crKeepCursor},
    };
    for (const Case& c : cases) {
        auto chart = MakeChart(c.action);
        // While the cursor is fixed, the default for a new chart, every action reports crDefault.
        EXPECT_EQ(chart->CursorFor(150, 90), crDefault) << c.action << ": fixed by default";
        chart->SetMouseCursorFixed(false);
        EXPECT_EQ(chart->CursorFor(150, 90), c.cursor) << c.action;
        // Outside the data area the cursor is crDefault whatever the action.
        EXPECT_EQ(chart->CursorFor(10, 10), crDefault) << c.action << ": outside";
    }
    auto chart = MakeChart(maNone);
    bool inChart = false;
    double wx = 0, wy = 0;
    // The event reports whether the pointer is over the data area, plus its world position on
    // layer 1.
    chart->OnMouseMoveInChart = [&](TObject*, bool in, TShiftState, double x, double y) {
        inChart = in;
        wx = x;
        wy = y;
    };
    // 155,90 maps to X (155-50)/210*100 = 50 and Y (160-90)/140*100 = 50.
    chart->MouseMove(TShiftState(), 155, 90);
    EXPECT_TRUE(inChart);
    EXPECT_NEAR(wx, 50, 1e-9);
    EXPECT_NEAR(wy, 50, 1e-9);
    // x 5 is left of the data area, so the event must report the pointer as outside.
    chart->MouseMove(TShiftState(), 5, 90);
    EXPECT_FALSE(inChart);
}

TEST(ChartMouse, CursorsAreRegisteredAsScreenCursorsOneToFour) {
    TRChart chart(nullptr);
    ASSERT_NE(Screen, nullptr);
    const char* names[4] = {"CURHAND", "CURZOOMW", "CURZOOMD", "CURZOOMP"};
    // Cursors loaded by these names with no module handle must be the very handles in Screen
    // cursor slots 1 to 4, in this order.
    for (int i = 0; i < 4; ++i) {
        HCURSOR c = LoadCursorA(nullptr, names[i]);
        ASSERT_NE(c, nullptr) << names[i];
        EXPECT_EQ(Screen->GetCursors(i + 1), c) << names[i];
    }
}

} // namespace
