// Chart data model and settings: axis settings, joined layers, background, items, polylines,
// ranges, sharing, property setters and the standard layouts.
#include "charts/SDL_rchart.h"
#include "user/User.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Answers every message box and keeps its text.
struct MessageBoxes {
    // Each message box's text, in the order the boxes were shown.
    std::vector<AnsiString> texts;
    // The hook in place before this one, put back by the destructor so the lambda capturing this
    // never outlives the object.
    UserTesting::TDialogHook previous;
    MessageBoxes() {
        // Answering IDOK at once means no dialog waits for input during the test.
        previous = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            texts.push_back(r.Text);
            return IDOK;
        });
    }
    ~MessageBoxes() { UserTesting::SetDialogHook(previous); }
};

TEST(ChartScaleProps, RangeRules) {
    TRChart chart(nullptr);
    TScaleProps* p = chart.GetScaleX(1);
    EXPECT_EQ(p->GetRangeLow(), 0.0);
    EXPECT_EQ(p->GetRangeHigh(), 1.0);
    // Low is set to 5 while high is still 1, then high is set to 5: the range ends as 5 - 1e-10 ..
    // 5, with high kept and low moved down.
    p->SetRangeLow(5);
    p->SetRangeHigh(5);
    EXPECT_EQ(p->GetRangeHigh(), 5.0);
    EXPECT_DOUBLE_EQ(p->GetRangeLow(), 5 - 1e-10);

    TScaleProps* q = chart.GetScaleY(1);
    // On 0..1 a minimum span of 2 widens the range around its centre 0.5: 0.5 - 1 = -0.5 to 0.5 +
    // 1 = 1.5.
    q->SetMinRange(2);
    EXPECT_EQ(q->GetRangeLow(), -0.5);
    EXPECT_EQ(q->GetRangeHigh(), 1.5);
    q->SetMinRange(0); // ignored
    // The earlier minimum of 2 is still stored after the zero.
    EXPECT_EQ(q->GetMinRange(), 2.0);

    // Decimal places are clamped to -3..12; switching to time labels sets them to 4.
    p->SetDecPlaces(20);
    EXPECT_EQ(p->GetDecPlaces(), 12);
    p->SetDecPlaces(-10);
    EXPECT_EQ(p->GetDecPlaces(), -3);
    p->SetLabelType(ftTime);
    EXPECT_EQ(p->GetDecPlaces(), 4);
}

TEST(ChartScaleProps, LogarithmicRefusedOutsideLoadingTakenWhileLoading) {
    TRChart chart(nullptr);
    // X2 still has the default 0..1 range here; outside loading the logarithmic flag is refused.
    TScaleProps* p = chart.GetScaleX(2);
    p->SetLogarithmic(true);
    EXPECT_FALSE(p->GetLogarithmic());
    chart.BeginLoading();
    p->SetLogarithmic(true);
    EXPECT_TRUE(p->GetLogarithmic());
    // While loading, the flag is accepted before the range becomes 1..1000, and it stays set after
    // EndLoading.
    p->SetRangeLow(1);
    p->SetRangeHigh(1000);
    chart.EndLoading();
    EXPECT_TRUE(p->GetLogarithmic());
    EXPECT_TRUE(chart.AxisScale(2, false)->GetLogarithmic());
    // A chart made in code starts outside the loading state, and so do its settings.
    EXPECT_FALSE(chart.GetScaleX(1)->Loading());
}

TEST(ChartScaleProps, LocationsAndScaleMargins) {
    TRChart chart(nullptr); // 280 x 200, margins 50 / 20 / 20 / 40
    struct Case {
        const char* name;
        int layer;
        bool y;
        int code;
        TScaleType type;
        int margin; // the margin the location sets
    };
    // Codes are 0 top, 1 bottom, 2 right, 3 left; for layer 1 X at the bottom the scale's top
    // margin is 200 - 40 - 0 = 160, and for layer 5 the same position is 60 pixels further.
    const Case cases[] = {
        {"layer 1 X at the bottom", 1, false, 1, sctXT, 0 + 200 - 40 - 0},
        {"layer 1 Y at the left", 1, true, 3, sctYR, 0 + 280 - 50 - 1},
        {"layer 5 X at the bottom, 60 further", 5, false, 1, sctXT, 60 + 200 - 40},
        {"layer 5 Y at the left, 100 further", 5, true, 3, sctYR, 100 + 280 - 50 - 1},
        {"layer 6 X at the top", 6, false, 0, sctXB, 60 + 200 - 20 - 1},
        {"layer 6 Y at the right", 6, true, 2, sctYL, 100 + 280 - 20 - 0},
    };
    for (const Case& c : cases) {
        const TScaleProps* p =
            c.y ? static_cast<TScaleProps*>(chart.GetScaleY(c.layer)) : chart.GetScaleX(c.layer);
        const TScale* s = chart.AxisScale(c.layer, c.y);
        EXPECT_EQ(p->LocationCode(), c.code) << c.name;
        EXPECT_EQ(s->GetScaleType(), c.type) << c.name;
        // Each margin is read on the side facing away from the axis: a top axis reads its bottom
        // margin, a left axis its right margin.
        const int margin = c.code == 0   ? s->GetMarginBottom()
                           : c.code == 1 ? s->GetMarginTop()
                           : c.code == 2 ? s->GetMarginLeft()
                                         : s->GetMarginRight();
        EXPECT_EQ(margin, c.margin) << c.name;
    }
    // Layer colours: layer 2 maroon, layer 16 white.
    EXPECT_EQ(chart.GetScaleX(2)->GetColorScale(), clMaroon);
    EXPECT_EQ(chart.GetScaleY(16)->GetColorScale(), clWhite);
}

TEST(ChartJointLayers, Errors) {
    TRChart chart(nullptr);
    TJointLayers* j = chart.GetJointLayers();
    // Returns the text of an ESDLRChartError thrown by act, or "no error" if the call returns
    // normally.
    auto message = [&](auto act) {
        try {
            act();
        } catch (const ESDLRChartError& e) {
            return AnsiString(e.what());
        }
        return AnsiString("no error");
    };
    // Layers run 1..16, so 17 is refused.
    EXPECT_EQ(message([&] { j->SetControlledBy(2, false, 17); }), "Destination layer 17 is out of range");
    j->SetControlledBy(2, false, 1);
    // Layer 2 already follows layer 1, so it cannot lead layer 3.
    EXPECT_EQ(message([&] { j->SetControlledBy(3, false, 2); }), "Destination layer 2 is already joined");
    j->SetControlledBy(3, false, 1);
    // A layer that leads others cannot itself follow; layer 1 stays its own controller, which
    // GetControlledBy reports as 1.
    EXPECT_EQ(message([&] { j->SetControlledBy(1, false, 4); }), "Layer 1 is joined by other layers (2, 3)");
    EXPECT_EQ(j->GetControlledBy(1, false), 1);
    // Setting a layer to itself releases it.
    j->SetControlledBy(2, false, 2);
    EXPECT_EQ(j->GetControlledBy(2, false), 2);
}

TEST(ChartJointLayers, FollowersTakeTheControllersRange) {
    TRChart chart(nullptr);
    chart.GetJointLayers()->SetControlledBy(3, false, 1);
    chart.SetRange(1, 10, 0, 20, 5);
    // Only the X axes are joined here, so the follower takes 10..20 while its Y keeps the default
    // 0..1.
    EXPECT_EQ(chart.GetScaleX(3)->GetRangeLow(), 10);
    EXPECT_EQ(chart.GetScaleX(3)->GetRangeHigh(), 20);
    EXPECT_EQ(chart.GetScaleY(3)->GetRangeHigh(), 1.0); // Y is not joined
    // A follower's own X values are dropped.
    chart.SetRange(3, 100, 0, 200, 9);
    EXPECT_EQ(chart.GetScaleX(3)->GetRangeLow(), 10);
    EXPECT_EQ(chart.GetScaleY(3)->GetRangeHigh(), 9);
    // A settings change of the controller reaches the follower too.
    chart.GetScaleX(1)->SetRangeHigh(50);
    EXPECT_EQ(chart.GetScaleX(3)->GetRangeHigh(), 50);
    EXPECT_EQ(chart.AxisScale(3, false)->GetRangeHigh(), 50);
}

TEST(ChartBackground, NameKeepsOnlyTheFileUnlessIncludePath) {
    TBakGndImg b;
    b.SetName("/some/folder/sky.bmp");
    // Only the file part is kept while IncludePath is off; switching it back off later shortens
    // the stored full path again.
    EXPECT_EQ(b.GetName(), "sky.bmp");
    b.SetIncludePath(true);
    b.SetName("/some/folder/sky.bmp");
    EXPECT_EQ(b.GetName(), "/some/folder/sky.bmp");
    b.SetIncludePath(false);
    EXPECT_EQ(b.GetName(), "sky.bmp");
}

TEST(ChartItems, CapacityAttributesAndLayer) {
    TRChart chart(nullptr);
    EXPECT_EQ(chart.Capacity(), 0);
    chart.SetDataColor(clRed);
    // Capacity grows in steps of 1000 items: 1000 items fill the first step, and the 1001st item
    // makes it 2000.
    for (int i = 0; i < 1000; ++i)
        chart.LineTo(i, i);
    EXPECT_EQ(chart.Capacity(), 1000);
    chart.SetDataColor(clBlue);
    chart.MoveTo(0, 0);
    EXPECT_EQ(chart.Capacity(), 2000);
    EXPECT_EQ(chart.ItemCount(), 1001);
    EXPECT_EQ(chart.Item(0).Color, clRed);
    EXPECT_EQ(chart.Item(0).Kind, tkLineTo);
    // The fill colours differ: 0xC0C0C0 on the first item, 0 on the MoveTo added after the colour
    // change.
    EXPECT_EQ(chart.Item(0).FillColor, 0xC0C0C0);
    EXPECT_EQ(chart.Item(1000).Color, clBlue);
    EXPECT_EQ(chart.Item(1000).Kind, tkMoveTo);
    EXPECT_EQ(chart.Item(1000).FillColor, 0);
    EXPECT_EQ(chart.Item(1000).Layer, 1);
    // Clearing the items also releases the capacity.
    chart.ClearItems();
    EXPECT_EQ(chart.ItemCount(), 0);
    EXPECT_EQ(chart.Capacity(), 0);
    // Neither 0 nor 2000000 stays as the allocation size; it reads 1000.
    chart.SetAllocSize(0);
    chart.SetAllocSize(2000000);
    EXPECT_EQ(chart.GetAllocSize(), 1000);
}

TEST(ChartItems, PolylinesOfAtMost200Points) {
    TRChart chart(nullptr);
    chart.SetRange(1, 0, 0, 1000, 1000);
    // 1 + 450 = 451 points; consecutive polylines share their joining point, so they hold 200, 200
    // and 53 points (200 + 199 + 52 = 451).
    chart.MoveTo(0, 0);
    for (int i = 1; i <= 450; ++i)
        chart.LineTo(i, i % 7);
    std::vector<TRChartPolyline> lines = chart.TraceItems();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Points.size(), 200u);
    EXPECT_EQ(lines[1].Points.size(), 200u);
    EXPECT_EQ(lines[2].Points.size(), 53u);
    // Each polyline starts where the previous one ended.
    EXPECT_EQ(lines[1].Points.front(), lines[0].Points.back());

    // A colour change flushes the polyline early.
    chart.ClearItems();
    // Points 0, 1 and 2 form the first polyline; the red one starts again at point 2 and adds
    // point 3, giving 2 points.
    chart.MoveTo(0, 0);
    chart.LineTo(1, 1);
    chart.LineTo(2, 2);
    chart.SetDataColor(clRed);
    chart.LineTo(3, 3);
    lines = chart.TraceItems();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Points.size(), 3u);
    EXPECT_EQ(lines[1].Points.size(), 2u);
    EXPECT_EQ(lines[1].Color, clRed);
    EXPECT_EQ(lines[1].Points.front(), lines[0].Points.back());
}

TEST(ChartItems, FarPointsAreClampedTo30000Pixels) {
    TRChart chart(nullptr);
    chart.SetRange(1, 0, 0, 1, 1);
    chart.MoveTo(0, 0);
    // The far point is clamped to 30000 in chart coordinates: X to +30000, and Y to +30000 as
    // well, because a large negative value lies below the data area.
    chart.LineTo(1e12, -1e12);
    const std::vector<TRChartPolyline> lines = chart.TraceItems();
    ASSERT_EQ(lines.size(), 1u);
    // The polyline's points are relative to the data area, so the margins are subtracted: 30000 -
    // 50 and 30000 - 20 with the default margins.
    EXPECT_EQ(lines[0].Points[1], TPoint(30000 - chart.GetMarginLeft(), 30000 - chart.GetMarginTop()));
}

TEST(ChartRanges, SetRangeWidensEmptyRangesAndLayerZeroSetsAll) {
    TRChart chart(nullptr);
    // An empty X range 5..5 is widened evenly, to 5 ± 0.5e-10, unlike SetRangeLow, which moves
    // only the low end.
    chart.SetRange(1, 5, 0, 5, 10);
    EXPECT_NEAR(chart.GetScaleX(1)->GetRangeLow(), 5 - 0.5e-10, 1e-14);
    EXPECT_NEAR(chart.GetScaleX(1)->GetRangeHigh(), 5 + 0.5e-10, 1e-14);
    EXPECT_EQ(chart.GetScaleY(1)->GetRangeHigh(), 10);
    // Layer 0 sets the ranges of all 16 layers and of their axis scales.
    chart.SetRange(0, -1, -2, 3, 4);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(chart.GetScaleX(n)->GetRangeLow(), -1) << n;
        EXPECT_EQ(chart.GetScaleY(n)->GetRangeHigh(), 4) << n;
        EXPECT_EQ(chart.AxisScale(n, true)->GetRangeHigh(), 4) << n;
    }
}

TEST(ChartRanges, ScalingMapsTheEndsToTheDataAreaEdges) {
    TRChart chart(nullptr);
    // A 4-pixel shadow narrows the data area: X 258 maps to 280 - 20 - 4 = 256 and Y 0 to 200 - 40
    // - 4 = 156.
    chart.SetShadowWidth(4);
    chart.SetRange(1, -1, 0, 258, 10);
    EXPECT_DOUBLE_EQ(chart.WorldToPixelX(1, -1), 50);
    EXPECT_DOUBLE_EQ(chart.WorldToPixelX(1, 258), 280 - 20 - 4);
    EXPECT_DOUBLE_EQ(chart.WorldToPixelY(1, 0), 200 - 40 - 4);
    EXPECT_DOUBLE_EQ(chart.WorldToPixelY(1, 10), 20);
    EXPECT_NEAR(chart.PixelToWorldX(1, chart.WorldToPixelX(1, 77.5)), 77.5, 1e-9);
    chart.GetScaleY(1)->SetRangeLow(1);
    chart.GetScaleY(1)->SetRangeHigh(1000);
    chart.GetScaleY(1)->SetLogarithmic(true);
    // On the logarithmic 1..1000 axis, sqrt(1000) is the geometric middle, so it maps to the pixel
    // midway: (20 + 156) / 2 = 88.
    EXPECT_NEAR(chart.WorldToPixelY(1, std::sqrt(1000.0)), (20 + 156) / 2.0, 1e-9);
    EXPECT_NEAR(chart.PixelToWorldY(1, 88), std::sqrt(1000.0), 1e-9);
    EXPECT_DOUBLE_EQ(chart.WorldToPixelY(1, 0), 200); // a value at or below 0 goes to the bottom edge
}

TEST(ChartRanges, IsometricRule) {
    TRChart chart(nullptr);
    chart.SetRange(1, 0, 0, 100, 1);
    chart.SetIsometric(true);
    // Data area 211 x 141 pixels and a square screen aspect.
    EXPECT_NEAR(chart.GetScaleY(1)->GetRangeHigh(), 100.0 * 141 / 211, 1e-9);
    chart.SetRange(1, 0, 10, 50, 12);
    // Y's low end of 10 is kept and only its high end moves: 10 + 50 * 141 / 211, about 43.41.
    EXPECT_NEAR(chart.GetScaleY(1)->GetRangeHigh(), 10 + 50.0 * 141 / 211, 1e-9);
    EXPECT_EQ(chart.AspectRatio(), 1.0);
}

TEST(ChartSharing, RefusalsGoThroughMessageBoxes) {
    MessageBoxes boxes;
    auto owner = std::make_unique<TRChart>(nullptr);
    // Each refusal shows one message box: sharing with itself; the fifth user, beyond four; and an
    // owner with users trying to use another chart's data.
    owner->SetUseDataOf(owner.get());
    std::vector<std::unique_ptr<TRChart>> users;
    for (int i = 0; i < 5; ++i) {
        users.push_back(std::make_unique<TRChart>(nullptr));
        users.back()->SetUseDataOf(owner.get());
    }
    auto other = std::make_unique<TRChart>(nullptr);
    owner->SetUseDataOf(other.get());
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], "RChart: Cannot share data with myself");
    EXPECT_EQ(boxes.texts[1], "RChart: Max. number of data shares exceeded");
    EXPECT_EQ(boxes.texts[2], "RChart: Cannot use foreign data. Other RCharts are using my own data.");
    EXPECT_EQ(owner->UserCount(), 4);
    // Only the refused fifth user is left without a data source; the owner stays with its own
    // data.
    EXPECT_EQ(users[4]->GetUseDataOf(), nullptr);
    EXPECT_EQ(owner->GetUseDataOf(), nullptr);
}

TEST(ChartSharing, AGroupSeesOneListAndSurvivesItsPartners) {
    MessageBoxes boxes;
    auto a = std::make_unique<TRChart>(nullptr);
    auto b = std::make_unique<TRChart>(nullptr);
    auto c = std::make_unique<TRChart>(nullptr);
    b->SetUseDataOf(a.get());
    // A user of a user is linked straight to the first owner, so sharing never goes deeper than
    // one level.
    c->SetUseDataOf(b.get()); // one level deep: c uses a's data
    EXPECT_EQ(c->GetUseDataOf(), a.get());
    EXPECT_EQ(a->UserCount(), 2);
    a->MoveTo(1, 1);
    a->LineTo(2, 2);
    EXPECT_EQ(b->ItemCount(), 2);
    EXPECT_EQ(c->ItemCount(), 2);
    // Any member appends to the one shared list, so a and b see c's point too.
    c->LineTo(3, 3);
    EXPECT_EQ(a->ItemCount(), 3);
    EXPECT_EQ(b->ItemCount(), 3);
    EXPECT_EQ(b->Item(2).X, 3);
    // Destroying a user removes it from the owner's count.
    b.reset();
    EXPECT_EQ(a->UserCount(), 1);
    a.reset();
    // When the owner goes, c keeps the three items and has no source.
    EXPECT_EQ(c->GetUseDataOf(), nullptr);
    EXPECT_EQ(c->ItemCount(), 3);
    EXPECT_EQ(c->Item(0).X, 1);
    c->SetUseDataOf(nullptr);
    // Leaving a group c is no longer in raises no message box.
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ChartSharing, AChartThatLeavesKeepsItsItemsWhileTheGroupGoesOn) {
    auto a = std::make_unique<TRChart>(nullptr);
    auto b = std::make_unique<TRChart>(nullptr);
    auto c = std::make_unique<TRChart>(nullptr);
    b->SetUseDataOf(a.get());
    c->SetUseDataOf(a.get());
    for (int i = 0; i < 5; ++i)
        a->LineTo(i, i);
    // A chart that leaves keeps its own copy of the five items, so clearing the group's list
    // leaves b alone.
    b->SetUseDataOf(nullptr);
    a->ClearItems();
    EXPECT_EQ(b->ItemCount(), 5);
    EXPECT_EQ(b->TraceItems().size(), 1u);
    EXPECT_EQ(b->Item(4).X, 4);
    a.reset(); // c keeps what the group showed last
    c->LineTo(7, 7);
    // a had cleared the shared list before it was destroyed, so c holds only its new point.
    EXPECT_EQ(c->ItemCount(), 1);
    EXPECT_EQ(b->ItemCount(), 5);
}

TEST(ChartProperties, SetterRules) {
    TRChart chart(nullptr);
    // Shadow width is clamped to 0..32.
    chart.SetShadowWidth(40);
    EXPECT_EQ(chart.GetShadowWidth(), 32);
    chart.SetShadowWidth(-1);
    EXPECT_EQ(chart.GetShadowWidth(), 0);
    // A grid step of -4 becomes 0 while -3 is kept; GridValues uses -1, -2 and -3 as logarithmic
    // step codes.
    chart.SetGridDx(-4);
    EXPECT_EQ(chart.GetGridDx(), 0.0);
    chart.SetGridDx(-3);
    EXPECT_EQ(chart.GetGridDx(), -3.0);
    chart.SetClassDefault(7);
    // 255 is refused and the class default stays 7.
    chart.SetClassDefault(255);
    EXPECT_EQ(chart.GetClassDefault(), 7);
    EXPECT_EQ(chart.GetStandardLayout(), rcl_X1Bottom_Y1Left);
    EXPECT_EQ(chart.GetWidth(), 280);
    EXPECT_EQ(chart.GetHeight(), 200);
    EXPECT_EQ(chart.GetCrossHair(3)->GetLayer(), 3);
    EXPECT_EQ(chart.GetTextLabel(30)->GetMode(), tlOff);
    EXPECT_FALSE(chart.GetTextLabel(1)->GetVisible());
    // 211 x 141 is the data area of the default 280 x 200 chart with margins 50 / 20 / 20 / 40; a
    // 5-pixel shadow takes 5 off the width.
    EXPECT_EQ(chart.DataImage()->GetWidth(), 211);
    EXPECT_EQ(chart.DataImage()->GetHeight(), 141);
    chart.SetShadowWidth(5);
    EXPECT_EQ(chart.DataImage()->GetWidth(), 206);
    // The axis scales' far margins grow by the shadow too: 20 + 5 - 1 = 24 and 40 + 5 - 1 = 44.
    EXPECT_EQ(chart.AxisScale(1, false)->GetMarginRight(), 20 + 5 - 1);
    EXPECT_EQ(chart.AxisScale(1, true)->GetMarginBottom(), 40 + 5 - 1);
}

TEST(ChartProperties, CopiesOfSettingsAndCrossHairs) {
    TRChart chart(nullptr);
    TRChart other(nullptr);
    TScalePropsHoriz* src = other.GetScaleX(1);
    src->SetRangeLow(1);
    src->SetRangeHigh(1000);
    src->SetLogarithmic(true);
    src->SetCaption("Level");
    src->GetDateFormat()->SetDateSeparator('/');
    src->GetFont()->SetSize(14);
    int changes = 0;
    TScaleProps* own = chart.GetScaleX(1);
    // The chart's own OnChange handler is kept and called from the wrapper, so the chart still
    // reacts while changes are counted.
    TNotifyEvent chartHandler = own->OnChange;
    own->OnChange = [&](TObject* s) {
        ++changes;
        chartHandler(s);
    };
    chart.SetScaleProps(1, false, src);
    // Copying all the settings raises OnChange once, not once per property.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(own->GetLogarithmic());
    EXPECT_EQ(own->GetRangeHigh(), 1000);
    EXPECT_EQ(own->GetCaption(), "Level");
    EXPECT_EQ(own->GetDateFormat()->GetDateSeparator(), '/');
    EXPECT_EQ(own->GetFont()->GetSize(), 14);
    EXPECT_TRUE(chart.AxisScale(1, false)->GetLogarithmic());

    TCrossHair ch;
    ch.SetPosX(3);
    ch.SetMode(chBoth);
    ch.SetLayer(2);
    ch.SetLineWid(3);
    chart.SetCrossHair(1, &ch);
    EXPECT_EQ(chart.GetCrossHair(1)->GetPosX(), 3);
    EXPECT_EQ(chart.GetCrossHair(1)->GetMode(), chBoth);
    EXPECT_EQ(chart.GetCrossHair(1)->GetLayer(), 2);
    EXPECT_EQ(chart.GetCrossHair(1)->GetLineWid(), 3);
}

TEST(ChartLayouts, SevenPresets) {
    struct Axis {
        bool visible;
        int code;
        int pos;
    };
    struct Case {
        TrcLayout layout;
        int left, right, top, bottom;
        int captionY;
        TAlignment alignment;
        Axis x[4], y[4];
    };
    // Axes a layout leaves hidden keep the default places: X at the bottom, Y at the left,
    // position 0.
    const Axis hx = {false, 1, 0}, hy = {false, 3, 0};
    const Case cases[] = {
        {rcl_X1Bottom_Y1Left,
         50,
         20,
         20,
         40,
         -16,
         taRightJustify,
         {{true, 1, 0}, hx, hx, hx},
         {{true, 3, 0}, hy, hy, hy}},
        {rcl_X1Bottom_Y2Left,
         100,
         20,
         24,
         40,
         -16,
         taRightJustify,
         {{true, 1, 0}, hx, hx, hx},
         {{true, 3, 0}, {true, 3, 50}, hy, hy}},
        {rcl_X1Bottom_Y3Left,
         150,
         20,
         24,
         40,
         -16,
         taRightJustify,
         {{true, 1, 0}, hx, hx, hx},
         {{true, 3, 0}, {true, 3, 50}, {true, 3, 100}, hy}},
        {rcl_X1Bottom_Y4Left,
         200,
         20,
         24,
         40,
         -16,
         taRightJustify,
         {{true, 1, 0}, hx, hx, hx},
         {{true, 3, 0}, {true, 3, 50}, {true, 3, 100}, {true, 3, 150}}},
        {rcl_X1Bottom_Y2Both,
         50,
         50,
         24,
         40,
         -20,
         taCenter,
         {{true, 1, 0}, hx, hx, hx},
         {{true, 3, 0}, {true, 2, 0}, hy, hy}},
        {rcl_X2Bottom_Y2Left,
         100,
         20,
         24,
         70,
         -16,
         taRightJustify,
         {{true, 1, 0}, {true, 1, 30}, hx, hx},
         {{true, 3, 0}, {true, 3, 50}, hy, hy}},
        {rcl_X2Both_Y2Both,
         50,
         50,
         48,
         40,
         -46,
         taCenter,
         {{true, 1, 0}, {true, 0, 0}, hx, hx},
         {{true, 3, 0}, {true, 2, 0}, hy, hy}},
    };
    for (const Case& c : cases) {
        TRChart chart(nullptr);
        chart.SetStandardLayout(c.layout);
        const int layout = static_cast<int>(c.layout);
        EXPECT_EQ(chart.GetMarginLeft(), c.left) << layout;
        EXPECT_EQ(chart.GetMarginRight(), c.right) << layout;
        EXPECT_EQ(chart.GetMarginTop(), c.top) << layout;
        EXPECT_EQ(chart.GetMarginBottom(), c.bottom) << layout;
        EXPECT_EQ(chart.GetCaptionPosY(), c.captionY) << layout;
        EXPECT_EQ(chart.GetCaptionAlignment(), c.alignment) << layout;
        // Every preset sets margins, caption and axes, but the property reads back as
        // rcl_X1Bottom_Y1Left afterwards.
        EXPECT_EQ(chart.GetStandardLayout(), rcl_X1Bottom_Y1Left) << layout;
        for (int n = 1; n <= 4; ++n) {
            const Axis& x = c.x[n - 1];
            const Axis& y = c.y[n - 1];
            EXPECT_EQ(chart.GetScaleX(n)->GetVisible(), x.visible) << layout << " X" << n;
            EXPECT_EQ(chart.GetScaleX(n)->LocationCode(), x.code) << layout << " X" << n;
            EXPECT_EQ(chart.GetScaleX(n)->GetScalePos(), x.pos) << layout << " X" << n;
            EXPECT_EQ(chart.GetScaleY(n)->GetVisible(), y.visible) << layout << " Y" << n;
            EXPECT_EQ(chart.GetScaleY(n)->LocationCode(), y.code) << layout << " Y" << n;
            EXPECT_EQ(chart.GetScaleY(n)->GetScalePos(), y.pos) << layout << " Y" << n;
            if (!y.visible) {
                // A hidden Y axis gets caption position -23 in rcl_X2Both_Y2Both and 100 in every
                // other preset.
                const int expected = c.layout == rcl_X2Both_Y2Both ? -23 : 100;
                EXPECT_EQ(chart.GetScaleY(n)->GetCaptionPosY(), expected) << layout << " Y" << n;
            }
        }
        // Presets never show axes of layers 5 to 16.
        for (int n = 5; n <= 16; ++n)
            EXPECT_FALSE(chart.GetScaleX(n)->GetVisible() || chart.GetScaleY(n)->GetVisible()) << n;
    }
    // Y axes of the three-axis layout stand 50 pixels apart.
    TRChart chart(nullptr);
    chart.SetStandardLayout(rcl_X1Bottom_Y3Left);
    // The ScalePos values 0, 50 and 100 place the Y axis scales 50 pixels apart on the right
    // margin.
    EXPECT_EQ(chart.AxisScale(1, true)->GetMarginRight() + 50, chart.AxisScale(2, true)->GetMarginRight());
    EXPECT_EQ(chart.AxisScale(2, true)->GetMarginRight() + 50, chart.AxisScale(3, true)->GetMarginRight());
}

TEST(ChartGrid, Values) {
    struct Case {
        const char* name;
        double low, high;
        bool log;
        double step;
        std::vector<double> want;
    };
    // A linear grid stops before the upper end and treats a negative step as its size; on a log
    // axis, -1 marks decades, -2 the 1-2-5 values and -3 every multiple within each decade.
    const Case cases[] = {
        {"quarter steps stop before the upper end", 0, 1, false, 0.25, {0, 0.25, 0.5, 0.75}},
        {"negative step on a linear axis steps upward", 0, 10, false, -3, {0, 3, 6, 9}},
        {"powers of ten", 0.5, 5000, true, -1, {1, 10, 100, 1000}},
        {"one, two, five", 1, 100, true, -2, {2, 5, 10, 20, 50}},
        {"every multiple of the decade", 3, 30, true, -3, {3, 4, 5, 6, 7, 8, 9, 10, 20}},
    };
    for (const Case& c : cases) {
        TRChart chart(nullptr);
        chart.GetScaleX(1)->SetRangeLow(c.low);
        chart.GetScaleX(1)->SetRangeHigh(c.high);
        chart.GetScaleX(1)->SetLogarithmic(c.log);
        chart.SetGridDx(c.step);
        const std::vector<double> got = chart.GridValues(false);
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.name << " #" << i;
    }
    TRChart chart(nullptr);
    chart.SetGridDx(1e-4);
    // A step of 1e-4 on the default 0..1 range would give 10000 lines; the result holds 1000
    // values.
    EXPECT_EQ(chart.GridValues(false).size(), 1000u);
}

} // namespace
