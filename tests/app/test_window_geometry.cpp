// Tool-window geometry as data: every chart, read-out and caption inside the client area with no
// scroll bars, for the histogram (mono, colour, narrow, wide), the focus aid (wide, narrow) and the
// about box; and where the histogram opens relative to the main window.
#include "About.h"
#include "FocusWindow.h"
#include "Histogram.h"
#include "charts/SDL_rchart.h"
#include "common/EnvScope.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "main_window_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What lies outside the client area or why it scrolls, one line per fault; empty when it all fits.
std::string GeometryFaults(TCustomForm* form) {
    std::ostringstream out;
    const TRect client = form->GetClientRect();
    if (form->GetHorzScrollBar()->IsScrollBarVisible()) out << "horizontal scroll bar; ";
    if (form->GetVertScrollBar()->IsScrollBarVisible()) out << "vertical scroll bar; ";
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->GetControl(i);
        if (!c->GetVisible()) continue;
        if (c->GetLeft() < 0 || c->GetTop() < 0 || c->GetLeft() + c->GetWidth() > client.Right ||
            c->GetTop() + c->GetHeight() > client.Bottom)
            out << c->GetName() << " at (" << c->GetLeft() << ", " << c->GetTop() << ") " << c->GetWidth()
                << " x " << c->GetHeight() << " outside " << client.Right << " x " << client.Bottom << "; ";
    }
    return out.str();
}

struct HistogramLayoutRow {
    const char* Name;
    bool Wide, Colour;
    int Charts;
};

class HistogramGeometry : public testing::TestWithParam<HistogramLayoutRow> {};

TEST_P(HistogramGeometry, EveryChartWholeWithoutScrollBars) {
    const HistogramLayoutRow& row = GetParam();
    std::unique_ptr<THistogramForm> form{CreateForm<THistogramForm>(nullptr)};
    form->Show();
    form->CheckBox1->SetChecked(row.Wide);
    // A full sensor frame with a saturation spike: the y labels reach seven digits.
    std::vector<BYTE> frame(static_cast<std::size_t>(2048) * 1536, 30);
    std::fill_n(frame.begin(), 5000, static_cast<BYTE>(255));
    form->UpdateHistogram(frame.data(), 2048, row.Colour, 1536);
    EXPECT_EQ(GeometryFaults(form.get()), "");
    TRChart* charts[] = {form->H1, form->H2, form->H3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(charts[i]->GetVisible(), i < row.Charts) << i;
        if (i >= row.Charts) continue;
        EXPECT_EQ(charts[i]->GetWidth(), form->GetClientRect().Right) << i;
        // The data area spans the chart less its margins; the y labels' room holds "2.5E+06".
        EXPECT_GE(charts[i]->GetMarginLeft(), 40) << i;
    }
    EXPECT_GE(form->H1->GetWidth(), row.Wide ? 285 : 181);
    // The window is no wider than it needs: narrow stays narrow.
    if (!row.Wide) {
        EXPECT_LT(form->GetWidth(), 250);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, HistogramGeometry,
                         testing::Values(HistogramLayoutRow{"MonoNarrow", false, false, 1},
                                         HistogramLayoutRow{"MonoWide", true, false, 1},
                                         HistogramLayoutRow{"ColourNarrow", false, true, 3},
                                         HistogramLayoutRow{"ColourWide", true, true, 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(HistogramGeometry, SaturationSpikeAt255IsDrawnInsideTheChart) {
    std::unique_ptr<THistogramForm> form{CreateForm<THistogramForm>(nullptr)};
    form->Show();
    // Dark sky, a ramp of stars and a saturated star: the last bin stands out.
    std::vector<BYTE> frame(static_cast<std::size_t>(640) * 480, 20);
    for (std::size_t i = 0; i < 256 * 40; ++i)
        frame[1000 + i] = static_cast<BYTE>(i / 40);
    std::fill_n(frame.end() - 3000, 3000, static_cast<BYTE>(255));
    form->UpdateHistogram(frame.data(), 640, false, 480);
    ASSERT_EQ(GeometryFaults(form.get()), "");
    std::unique_ptr<TBitmap> chart(form->H1->GrabImage());
    const TColor data = ColorToRGB(form->H1->GetDataColor());
    // The column of the data colour furthest right: bin 255 sits near the right end of -1..258.
    int right = -1;
    for (int x = 0; x < chart->GetWidth(); ++x)
        for (int y = 0; y < chart->GetHeight(); ++y)
            if (ColorToRGB(chart->GetCanvas()->GetPixel(x, y)) == data && form->H1->InDataArea(x, y))
                right = std::max(right, x);
    const int left = form->H1->GetMarginLeft(), width = chart->GetWidth() - left - form->H1->GetMarginRight();
    ASSERT_GT(right, 0);
    EXPECT_NEAR(right, left + width * (255.0 + 1) / 259.0, 3);
    EXPECT_LT(right, form->GetClientRect().Right);
}

TEST(HistogramGeometry, BackToMonoDropsTheColourCharts) {
    std::unique_ptr<THistogramForm> form{CreateForm<THistogramForm>(nullptr)};
    form->Show();
    std::vector<BYTE> frame(64 * 64, 100);
    form->UpdateHistogram(frame.data(), 64, true, 64);
    const int colourHeight = form->GetHeight();
    form->UpdateHistogram(frame.data(), 64, false, 64);
    EXPECT_LT(form->GetHeight(), colourHeight);
    EXPECT_FALSE(form->H3->GetVisible());
    EXPECT_EQ(GeometryFaults(form.get()), "");
}

TEST(HistogramGeometry, LongCaptionWidensTheWindowInsteadOfBeingCut) {
    std::unique_ptr<THistogramForm> form{CreateForm<THistogramForm>(nullptr)};
    form->CheckBox2->SetCaption("Histogram van alleen het object, heel erg lang");
    form->Relayout();
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.GetCanvas()->GetFont()->Assign(form->CheckBox2->GetFont());
    EXPECT_GE(form->CheckBox2->GetWidth(), 17 + probe.GetCanvas()->TextWidth(form->CheckBox2->GetCaption()));
    EXPECT_EQ(GeometryFaults(form.get()), "");
}

struct FocusLayoutRow {
    const char* Name;
    int ScreenWidth, ScreenHeight;
    bool Surface;
};

class FocusGeometry : public testing::TestWithParam<FocusLayoutRow> {};

TEST_P(FocusGeometry, ReadOutsInsideTheClientArea) {
    const FocusLayoutRow& row = GetParam();
    TEnvironmentScope screen{"SKARVEL_SCREEN_SIZE",
                             std::to_string(row.ScreenWidth) + "x" + std::to_string(row.ScreenHeight)};
    std::unique_ptr<TFocusForm> form{CreateForm<TFocusForm>(nullptr)};
    form->ApplyScreenLayout(row.ScreenWidth, row.ScreenHeight);
    form->Show();
    auto* view = dynamic_cast<TControl*>(form->FindComponent("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetVisible(), row.Surface);
    EXPECT_EQ(GeometryFaults(form.get()), "");
    // The whole window on the screen.
    EXPECT_GE(form->GetLeft(), 0);
    EXPECT_GE(form->GetTop(), 0);
    EXPECT_LE(form->GetLeft() + form->GetWidth(), row.ScreenWidth);
    EXPECT_LE(form->GetTop() + form->GetHeight(), row.ScreenHeight);
}

INSTANTIATE_TEST_SUITE_P(Screens, FocusGeometry,
                         testing::Values(FocusLayoutRow{"Wide", 1920, 1080, true},
                                         FocusLayoutRow{"Narrow800x600", 800, 600, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AboutGeometry, EverythingInsideTheClientArea) {
    std::unique_ptr<TAboutBox> box{CreateForm<TAboutBox>(nullptr)};
    box->Show();
    EXPECT_EQ(GeometryFaults(box.get()), "");
    // The panel fills the box; its children lie inside it.
    for (int i = 0; i < box->ControlCount(); ++i)
        if (auto* panel = dynamic_cast<TWinControl*>(box->GetControl(i)))
            for (int j = 0; j < panel->ControlCount(); ++j) {
                TControl* c = panel->GetControl(j);
                EXPECT_LE(c->GetLeft() + c->GetWidth(), panel->GetWidth()) << c->GetName();
                EXPECT_LE(c->GetTop() + c->GetHeight(), panel->GetHeight()) << c->GetName();
            }
}

TEST(HistogramPlace, OpensOnTheLiveImageCornerOnceTheMainWindowIsPlaced) {
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    TForm1* main = objects.Form;
    std::unique_ptr<THistogramForm> histogram{CreateForm<THistogramForm>(nullptr)};
    HistogramForm = histogram.get();
    main->SetBounds(300, 200, main->GetWidth(), main->GetHeight());
    main->Show();
    // The main window moves after start-up (centred by the window system): the place follows it.
    main->SetBounds(340, 150, main->GetWidth(), main->GetHeight());
    main->Histogram1->SetChecked(true);
    main->Histogram1Click(main->Histogram1);
    const TPoint corner = main->ScrollBox1->ClientToScreen(TPoint(0, 0));
    EXPECT_TRUE(histogram->GetVisible());
    EXPECT_EQ(histogram->GetLeft(), corner.x);
    EXPECT_EQ(histogram->GetTop(), corner.y);
    EXPECT_GT(corner.x, 340);
    EXPECT_GT(corner.y, 150);
    // Closed and opened again, it stays where the user left it.
    histogram->SetBounds(10, 20, histogram->GetWidth(), histogram->GetHeight());
    main->Histogram1->SetChecked(false);
    main->Histogram1Click(main->Histogram1);
    main->Histogram1->SetChecked(true);
    main->Histogram1Click(main->Histogram1);
    EXPECT_EQ(histogram->GetLeft(), 10);
    EXPECT_EQ(histogram->GetTop(), 20);
    main->Hide();
    HistogramForm = nullptr;
}

} // namespace
