// Where the measurement and solar windows open: beside the main window, never on top of another
// tool window; the rule as a table and through the main window's buttons.
#include "Histogram.h"
#include "Measure.h"
#include "Solarmode.h"
#include "ToolPlace.h"
#include "common/EnvScope.h"
#include "main_window_support.h"
#include "office/AdvGlassButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct PlaceRow {
    const char* Name;
    TRect Main, Image;
    TSize Size;
    std::vector<TRect> Taken;
    TPoint Expected;
};

class PlaceBesideTable : public testing::TestWithParam<PlaceRow> {};

const TRect Work(0, 0, 1600, 1000);

TEST_P(PlaceBesideTable, FirstFreePlace) {
    const PlaceRow& r = GetParam();
    const TPoint at = PlaceBeside(r.Main, r.Image, r.Size, Work, r.Taken);
    EXPECT_EQ(at.x, r.Expected.x);
    EXPECT_EQ(at.y, r.Expected.y);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlaceBesideTable,
                         testing::Values(PlaceRow{"RightOfTheMainWindow",
                                                  TRect(400, 200, 1200, 770),
                                                  TRect(402, 240, 1000, 700),
                                                  TSize(300, 200),
                                                  {},
                                                  TPoint(1200, 200)},
                                         PlaceRow{"BelowAWindowInTheWay",
                                                  TRect(400, 200, 1200, 770),
                                                  TRect(402, 240, 1000, 700),
                                                  TSize(300, 200),
                                                  {TRect(1210, 150, 1500, 300)},
                                                  TPoint(1200, 300)},
                                         PlaceRow{"LeftWhenTheRightIsFull",
                                                  TRect(400, 200, 1200, 770),
                                                  TRect(402, 240, 1000, 700),
                                                  TSize(300, 200),
                                                  {TRect(1200, 0, 1600, 1000)},
                                                  TPoint(100, 200)},
                                         PlaceRow{"InsideTheImageWhenBothSidesAreTooNarrow",
                                                  TRect(0, 0, 1500, 900),
                                                  TRect(2, 40, 1000, 850),
                                                  TSize(300, 200),
                                                  {},
                                                  TPoint(700, 40)},
                                         PlaceRow{"InsideTheImageBelowTheHistogram",
                                                  TRect(0, 0, 1500, 900),
                                                  TRect(2, 40, 1000, 850),
                                                  TSize(300, 200),
                                                  {TRect(700, 40, 900, 240)},
                                                  TPoint(700, 240)},
                                         PlaceRow{"NothingFreeKeepsToTheWorkArea",
                                                  TRect(0, 0, 1600, 1000),
                                                  TRect(0, 0, 1600, 1000),
                                                  TSize(300, 200),
                                                  {TRect(0, 0, 1600, 1000)},
                                                  TPoint(1300, 0)}),
                         [](const auto& info) { return std::string(info.param.Name); });

bool Overlap(const TControl* a, const TControl* b) {
    return a->GetLeft() < b->GetLeft() + b->GetWidth() && b->GetLeft() < a->GetLeft() + a->GetWidth() &&
           a->GetTop() < b->GetTop() + b->GetHeight() && b->GetTop() < a->GetTop() + a->GetHeight();
}

TEST(ToolWindowPlace, MeasurementAndSolarOpenBesideTheMainWindowAndApart) {
    TEnvironmentScope screen{"SKARVEL_SCREEN_SIZE", "1920x1080"};
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    TForm1* main = objects.Form;
    std::unique_ptr<THistogramForm> histogram{CreateForm<THistogramForm>(nullptr)};
    std::unique_ptr<TForm8> measure{CreateForm<TForm8>(nullptr)};
    std::unique_ptr<TForm7> solarWindow{CreateForm<TForm7>(nullptr)};
    HistogramForm = histogram.get();
    Form8 = measure.get();
    Form7 = solarWindow.get();
    main->SetBounds(100, 100, main->GetWidth(), main->GetHeight());
    main->Show();
    main->Histogram1->SetChecked(true);
    main->Histogram1Click(main->Histogram1);
    main->Measure->SetDown(true);
    main->MeasureClick(main->Measure);
    main->solar->SetDown(true);
    main->solarClick(main->solar);
    ASSERT_TRUE(measure->GetVisible());
    ASSERT_TRUE(solarWindow->GetVisible());
    // Neither at the screen's corner, nor on the histogram, nor on each other.
    EXPECT_FALSE(measure->GetLeft() == 0 && measure->GetTop() == 0);
    EXPECT_FALSE(Overlap(measure.get(), histogram.get()));
    EXPECT_FALSE(Overlap(solarWindow.get(), histogram.get()));
    EXPECT_FALSE(Overlap(solarWindow.get(), measure.get()));
    // Beside the main window: right of it, from its top.
    EXPECT_EQ(measure->GetLeft(), main->GetLeft() + main->GetWidth());
    EXPECT_EQ(measure->GetTop(), main->GetTop());
    main->solar->SetDown(false);
    main->solarClick(main->solar);
    main->Measure->SetDown(false);
    main->MeasureClick(main->Measure);
    main->Hide();
    HistogramForm = nullptr;
    Form8 = nullptr;
    Form7 = nullptr;
}

} // namespace
