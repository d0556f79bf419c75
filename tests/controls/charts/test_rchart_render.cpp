// TRChart rendering: pixels of bars, background, shadow, rubber band and cross-hairs, offscreen.
#include "chart_form.h"
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "common/TempFolder.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A form with one chart, shown so the chart's window exists and its busy flag drops.
struct ChartForm : TShownChart {
    // The default 285 x 200 size is the one the caption anchor areas below are laid out for.
    explicit ChartForm(int w = 285, int h = 200) : TShownChart(w, h) {}
    // Converts the canvas pixel with ColorToRGB so that system colour constants and plain RGB
    // values compare equal.
    TColor Pixel(int x, int y) { return ColorToRGB(chart->GetCanvas()->GetPixel(x, y)); }
};

// Px and Py map layer 1 world coordinates to the nearest whole pixel, with halves rounded as the
// current rounding mode does.
int Px(TRChart* c, double x) {
    return static_cast<int>(std::nearbyint(c->WorldToPixelX(1, x)));
}
int Py(TRChart* c, double y) {
    return static_cast<int>(std::nearbyint(c->WorldToPixelY(1, y)));
}

// Draws 256 vertical strokes from 0 up to a Gaussian peaking at 1000 on level 100. The Y range
// ends at 1100, so y 1050 lies above the tallest bar.
TEST(RChartRender, HistogramLikeChart) {
    ChartForm f;
    TRChart* c = f.chart;
    // Pixels above the bar in the data area are still expected white, so this colour does not fill
    // the data area.
    c->SetWindColor(0xE0E0E0);
    c->ClearItems();
    c->SetDataColor(clRed);
    for (int level = 0; level < 256; ++level) {
        c->MoveTo(level, 0);
        c->LineTo(level, 1000 * std::exp(-(level - 100) * (level - 100) / 800.0));
    }
    c->SetRange(1, -1, 0, 258, 1100);
    c->ShowItems();
    f.Save("histogram");
    // The bar at level 100 runs from y(0) up to just below y(1000).
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 0)), clRed);
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 900)), clRed);
    // Above the bar the data area background shows through as white.
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 1050)), clWhite);
}

// Draws a sine of amplitude 100 around 128. The ranges are set through the four scale setters
// instead of SetRange.
TEST(RChartRender, ProfileLikeChart) {
    ChartForm f(300, 180);
    TRChart* c = f.chart;
    c->ClearItems();
    c->SetDataColor(clBlue);
    c->MoveTo(0, 128);
    for (int i = 1; i < 300; ++i)
        c->LineTo(i, 128 + 100 * std::sin(i / 20.0));
    c->GetScaleX(1)->SetRangeLow(0);
    c->GetScaleX(1)->SetRangeHigh(300);
    c->GetScaleY(1)->SetRangeLow(0);
    c->GetScaleY(1)->SetRangeHigh(255);
    c->ShowItems();
    f.Save("profile");
    // The polyline starts at 0,128, so that pixel must carry the data colour.
    EXPECT_EQ(f.Pixel(Px(c, 0), Py(c, 128)), clBlue);
}

// On a 0..10 range, one stroke from 0 to 4 must fill every row from just below y(4) down to y(0)
// inclusive. Row y(4) itself must stay white, and the next column must stay white, so the bar is
// one pixel wide.
TEST(RChartRender, OneBarCoversZeroUpToButNotIncludingItsTop) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetRange(1, -1, 0, 258, 10);
    c->ClearItems();
    c->SetDataColor(clRed);
    c->MoveTo(128, 0);
    c->LineTo(128, 4);
    c->ShowItems();
    const int x = Px(c, 128), y0 = Py(c, 0), y4 = Py(c, 4);
    for (int y = y4 + 1; y <= y0; ++y)
        EXPECT_EQ(f.Pixel(x, y), clRed) << y;
    EXPECT_EQ(f.Pixel(x, y4), clWhite);
    EXPECT_EQ(f.Pixel(x + 1, y0 - 1), clWhite);
}

// Draws a line, then clears and shows again. The navy frame must remain on the left, right and
// bottom edges, and the interior, sampled every 7 by 5 pixels, must be plain white with no trace
// of the old line.
TEST(RChartRender, EmptyShowItemsShowsThePlainDataArea) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetChartFrameColor(clNavy);
    c->SetDataColor(clRed);
    c->MoveTo(0, 0);
    c->LineTo(1, 1);
    c->ShowItems();
    c->ClearItems();
    c->ShowItems();
    const int l = c->GetMarginLeft(), t = c->GetMarginTop();
    // r and b are the last pixel column and row of the data image.
    const int r = l + c->DataImage()->GetWidth() - 1, b = t + c->DataImage()->GetHeight() - 1;
    EXPECT_EQ(f.Pixel(l, t + 10), clNavy);
    EXPECT_EQ(f.Pixel(r, t + 10), clNavy);
    EXPECT_EQ(f.Pixel(l + 10, b), clNavy);
    for (int x = l + 1; x < r; x += 7)
        for (int y = t + 1; y < b; y += 5)
            ASSERT_EQ(f.Pixel(x, y), clWhite) << x << "," << y;
}

// No ShowItems is called, so each shadow setter must already redraw the control.
TEST(RChartRender, BoxShadow) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetShadowColor(clYellow);
    c->SetShadowBakColor(clAqua);
    c->SetShadowStyle(ssBox);
    c->SetShadowWidth(6);
    const int w = c->GetWidth(), h = c->GetHeight();
    // A box shadow of width 6 leaves the top right and bottom left corners in the shadow back
    // colour. Yellow strips run along the bottom and right, and there is a black outline around
    // the control and the box.
    EXPECT_EQ(f.Pixel(w - 2, 1), clAqua);       // corner left free at the top right
    EXPECT_EQ(f.Pixel(1, h - 2), clAqua);       // and at the bottom left
    EXPECT_EQ(f.Pixel(w / 2, h - 3), clYellow); // bottom shadow
    EXPECT_EQ(f.Pixel(w - 3, h / 2), clYellow); // right shadow
    EXPECT_EQ(f.Pixel(w / 2, h - 6), clBlack);  // outline of the box style and the control
    EXPECT_EQ(f.Pixel(w / 2, 0), clBlack);
    EXPECT_EQ(f.Pixel(0, h / 2), clBlack);
    f.Save("shadow");
    c->SetShadowWidth(0);
    // With no shadow width the black line at the top edge is no longer expected.
    EXPECT_NE(f.Pixel(w / 2, 0), clBlack);
}

// The rubber band is drawn by XOR. The point 150,80 lies on the band's right edge (x 70..150, y
// 40..120), where white XOR white gives black. The right-button release draws the band a second
// time, which must restore every pixel of the grabbed image.
TEST(RChartRender, ZoomRubberBandDrawnTwiceLeavesTheControlUnchanged) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetMouseAction(maZoomWind);
    std::unique_ptr<TBitmap> before(c->GrabImage());
    c->MouseDown(mbLeft, TShiftState(ssLeft), 70, 40);
    c->MouseMove(TShiftState(ssLeft), 150, 120);
    EXPECT_EQ(f.Pixel(150, 80), ColorToRGB(clWhite) ^ ColorToRGB(clWhite)); // white XOR white
    c->MouseUp(mbRight, TShiftState(), 150, 120);
    std::unique_ptr<TBitmap> after(c->GrabImage());
    for (int y = 0; y < c->GetHeight(); ++y)
        for (int x = 0; x < c->GetWidth(); ++x)
            ASSERT_EQ(before->GetCanvas()->GetPixel(x, y), after->GetCanvas()->GetPixel(x, y))
                << x << "," << y;
}

// chBoth draws both lines through 50,50, and each is checked away from the crossing point.
TEST(RChartRender, CrossHairs) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetRange(1, 0, 0, 100, 100);
    TCrossHair* ch = c->GetCrossHair(1);
    ch->SetColor(clLime);
    ch->SetMode(chBoth);
    ch->SetPosX(50);
    ch->SetPosY(50);
    c->ShowItems();
    EXPECT_EQ(f.Pixel(Px(c, 50), Py(c, 20)), clLime);
    EXPECT_EQ(f.Pixel(Px(c, 20), Py(c, 50)), clLime);
    // Outside the data area: no line at all.
    ch->SetPosX(150);
    ch->SetPosY(-20);
    c->ShowItems();
    for (int x = c->GetMarginLeft(); x < c->GetWidth() - c->GetMarginRight(); ++x)
        for (int y = c->GetMarginTop(); y < c->GetHeight() - c->GetMarginBottom(); ++y)
            ASSERT_NE(f.Pixel(x, y), clLime) << x << "," << y;
}

// Counts the caption's purple pixels outside the data area. All of them must fall in the given
// rectangle, and more than 10 must be found. Negative Y offsets pull the caption upward, for
// example 18 pixels above the chart top.
TEST(RChartRender, CaptionAnchors) {
    struct Case {
        const char* name;
        TCaptionAnchorHoriz h;
        TCaptionAnchorVert v;
        TAlignment align;
        int posY;
        TRect area; // where the caption's pixels must fall
    };
    const Case cases[] = {
        {"control top left", cahControlLeft, cavControlTop, taLeftJustify, 0, TRect(0, 0, 50, 18)},
        {"above the chart, centred", cahChartCenter, cavChartTop, taCenter, -18, TRect(120, 0, 190, 20)},
        {"control bottom right", cahControlRight, cavControlBottom, taRightJustify, -16,
         TRect(235, 182, 285, 200)},
    };
    for (const Case& k : cases) {
        ChartForm f;
        TRChart* c = f.chart;
        c->SetChartFrameColor(clPurple);
        c->SetCaption("Caption");
        c->SetCaptionAnchorHoriz(k.h);
        c->SetCaptionAnchorVert(k.v);
        c->SetCaptionAlignment(k.align);
        c->SetCaptionPosX(0);
        c->SetCaptionPosY(k.posY);
        int inside = 0, outside = 0;
        for (int y = 0; y < c->GetHeight(); ++y)
            for (int x = 0; x < c->GetWidth(); ++x) {
                const bool data = c->InDataArea(x, y);
                // Purple ink, smoothed edges included: red and blue well above green.
                const TColor px = f.Pixel(x, y);
                // TColor keeps red in the low byte, green in the next and blue in the third.
                const int r = px & 0xFF, g = (px >> 8) & 0xFF, b = (px >> 16) & 0xFF;
                if (data || !(r > g + 40 && b > g + 40)) continue;
                (x >= k.area.Left && x < k.area.Right && y >= k.area.Top && y < k.area.Bottom ? inside
                                                                                              : outside)++;
            }
        EXPECT_GT(inside, 10) << k.name;
        EXPECT_EQ(outside, 0) << k.name;
    }
}

// A vertical stripe from X 20 to 40 is silver, so X 30 shows silver and X 60 white. Setting a
// picture path that does not exist must clear the name and leave the stripe drawn.
TEST(RChartRender, BackgroundBandsAndAMissingPicture) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetRange(1, 0, 0, 100, 100);
    TBakGndImg* bg = c->GetBackGroundImg();
    bg->SetAreaMode(bamVStripe);
    bg->SetAreaLeft(20);
    bg->SetAreaRight(40);
    bg->SetAreaColor(clSilver);
    c->ShowItems();
    EXPECT_EQ(f.Pixel(Px(c, 30), Py(c, 50)), clSilver);
    EXPECT_EQ(f.Pixel(Px(c, 60), Py(c, 50)), clWhite);
    bg->SetName("/nonexistent/folder/picture.bmp");
    c->Repaint();
    EXPECT_EQ(bg->GetName(), "");
    EXPECT_EQ(f.Pixel(Px(c, 30), Py(c, 50)), clSilver);
}

// The 8 x 8 picture is olive in its left four columns and teal in the right four. Stretched over
// the data area, the first quarter is olive and the third quarter teal. Tiled, offsets 1 and 9 (9
// mod 8 = 1) hit olive and offset 5 hits teal. The name of a file that exists is kept.
TEST(RChartRender, BackgroundPictureStretchedAndTiled) {
    TTempFolder folder("chart-bg");
    TBitmap pic;
    pic.SetSize(8, 8);
    pic.GetCanvas()->GetBrush()->SetColor(clTeal);
    pic.GetCanvas()->FillRect(TRect(0, 0, 8, 8));
    pic.GetCanvas()->GetBrush()->SetColor(clOlive);
    pic.GetCanvas()->FillRect(TRect(0, 0, 4, 8));
    const AnsiString file = folder.Path() + "/sky.bmp";
    pic.SaveToFile(file);
    ChartForm f;
    TRChart* c = f.chart;
    TBakGndImg* bg = c->GetBackGroundImg();
    bg->SetIncludePath(true);
    bg->SetName(file);
    const int l = c->GetMarginLeft(), t = c->GetMarginTop(), w = c->DataImage()->GetWidth();
    // Stretched: the left half olive, the right half teal.
    EXPECT_EQ(f.Pixel(l + w / 4, t + 20), clOlive);
    EXPECT_EQ(f.Pixel(l + 3 * w / 4, t + 20), clTeal);
    bg->SetFillMode(bfTile);
    EXPECT_EQ(f.Pixel(l + 1, t + 1), clOlive);
    EXPECT_EQ(f.Pixel(l + 5, t + 1), clTeal);
    EXPECT_EQ(f.Pixel(l + 9, t + 9), clOlive);
    EXPECT_EQ(bg->GetName(), file);
}

// The repaint caused by SetRange must raise the scales, before-data and data events in that order.
// The before-data event receives the top and left margins, and every tick event comes from the
// chart itself.
TEST(RChartRender, EventsAndGridFromTicks) {
    ChartForm f;
    TRChart* c = f.chart;
    std::vector<AnsiString> order;
    c->OnScalesRendered = [&](TObject*, TCanvas*&, int, int) { order.push_back("scales"); };
    c->OnBeforeRenderData = [&](TObject*, TCanvas*&, int top, int left) {
        order.push_back("before");
        EXPECT_EQ(top, c->GetMarginTop());
        EXPECT_EQ(left, c->GetMarginLeft());
    };
    c->OnDataRendered = [&](TObject*, TCanvas*&, int, int) { order.push_back("data"); };
    int ticks = 0;
    c->OnScaleTickDrawn = [&](TObject* sender, TCanvas*&, TScaleType, double, int, int) {
        EXPECT_EQ(sender, c);
        ++ticks;
    };
    c->SetRange(1, 0, 0, 100, 100);
    EXPECT_EQ(order, (std::vector<AnsiString>{"scales", "before", "data"}));
    EXPECT_GT(ticks, 0);
    c->SetGridStyle(gsVertLines);
    c->SetGridColor(clFuchsia);
    const std::vector<double> xs = c->GridValues(false);
    // Minor ticks every 5 on 0..100 give 21 values; leaving out the upper end leaves 20. Grid
    // lines lie at X 25 but not at 27.
    ASSERT_EQ(xs.size(), 20u); // the minor ticks every 5, the upper end left out
    EXPECT_EQ(f.Pixel(Px(c, 25), Py(c, 50)), clFuchsia);
    EXPECT_EQ(f.Pixel(Px(c, 27), Py(c, 50)), clWhite);
}

// X covers 45000.5..45002, which is 1.5 days or 36 hours, so ticks every 3 hours give 13 ticks,
// both ends included. The data rises one decade every 12 hours across the log Y range 1..1000. The
// right Y scale shows time of day up to 3600.
TEST(RChartRender, DateTimeAndLogarithmicAxes) {
    ChartForm f(400, 220);
    TRChart* c = f.chart;
    c->SetStandardLayout(rcl_X1Bottom_Y2Both);
    c->SetMarginBottom(50);
    TScalePropsHoriz* x = c->GetScaleX(1);
    x->SetLabelType(ftDateTime);
    x->SetRangeLow(45000.5);
    x->SetRangeHigh(45002);
    x->SetCaption("time");
    TScalePropsVert* y = c->GetScaleY(1);
    y->SetRangeLow(1);
    y->SetRangeHigh(1000);
    y->SetLogarithmic(true);
    y->SetCaption("count");
    c->GetScaleY(2)->SetLabelType(ftTime);
    c->GetScaleY(2)->SetRangeHigh(3600);
    c->SetGridStyle(gsDotLines);
    c->SetGridColor(clGray);
    c->MoveTo(45000.5, 1);
    for (int i = 1; i <= 36; ++i)
        c->LineTo(45000.5 + i / 24.0, std::pow(10.0, 3.0 * i / 36));
    c->ShowItems();
    f.Save("datetime");
    EXPECT_EQ(c->AxisScale(1, false)->GetNumTicks(), 13); // every 3 hours over 36 hours
    EXPECT_GT(c->AxisScale(1, true)->GetNumTicks(), 3);
}

// A chart never placed on a shown form stays busy, so Repaint must leave the control image without
// the new colour.
TEST(RChartRender, ABusyChartDoesNotPaint) {
    TRChart chart(nullptr);
    EXPECT_TRUE(chart.IsBusy());
    chart.SetWindColor(clRed);
    chart.Repaint();
    EXPECT_NE(ColorToRGB(chart.ControlImage()->GetCanvas()->GetPixel(1, 1)), clRed);
}

} // namespace
