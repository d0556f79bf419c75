// Where the tool windows open: at their own places or beside the main window, never on top of
// another tool window or of the main window's controls, and where the user left them; the rules as
// tables and through the main window's buttons and menu items at two screen sizes.
#include "FocusWindow.h"
#include "Guide.h"
#include "Histogram.h"
#include "Roddier.h"
#include "Measure.h"
#include "Solarmode.h"
#include "ToolPlace.h"
#include "common/EnvScope.h"
#include "main_window_support.h"
#include "main_window_fixture.h"
#include "office/AdvGlassButton.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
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

// ---------------------------------------------------------------------------------------------
// The free place nearest to a window's own place

struct NearRow {
    const char* Name;
    TPoint Wanted;
    TRect Main;
    std::vector<TRect> Taken;
    TPoint Expected;
};

class NearestFreeTable : public testing::TestWithParam<NearRow> {};

TEST_P(NearestFreeTable, NearestFreePlace) {
    const NearRow& r = GetParam();
    const TPoint at = NearestFreePlace(r.Wanted, TSize(200, 100), r.Main, Work, r.Taken);
    EXPECT_EQ(at.x, r.Expected.x);
    EXPECT_EQ(at.y, r.Expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NearestFreeTable,
    testing::Values(
        NearRow{"OwnPlaceWhenFree", TPoint(500, 300), TRect(400, 200, 1200, 770), {}, TPoint(500, 300)},
        // A window at (500, 300) in the way: right of it is nearer than below it.
        NearRow{"BesideAWindowInTheWay",
                TPoint(520, 320),
                TRect(1300, 800, 1600, 1000),
                {TRect(500, 300, 600, 500)},
                TPoint(600, 320)},
        // On the main window's menu: above the main window rather than below the
        // menu, over the live image.
        NearRow{"OffTheMainWindowFirst",
                TPoint(420, 220),
                TRect(400, 200, 1200, 770),
                {TRect(400, 200, 1200, 240), TRect(1000, 240, 1200, 770)},
                TPoint(420, 100)},
        // No room off the main window: the nearest free place over its image.
        NearRow{"OverTheImageWhenNothingIsFreeOutside",
                TPoint(10, 10),
                TRect(0, 0, 1600, 1000),
                {TRect(0, 0, 1600, 30), TRect(1300, 30, 1600, 1000)},
                TPoint(10, 30)},
        NearRow{"NothingFreeKeepsToTheWorkArea",
                TPoint(1500, 950),
                TRect(0, 0, 1600, 1000),
                {TRect(0, 0, 1600, 1000)},
                TPoint(1400, 900)}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Every tool window opened in turn, at two screen sizes (while the measurement window or the
// Roddier aid is open, a click on the image measures or takes a rim point: the focus aid stays
// hidden then)

struct ScreenRow {
    const char* Name;
    const char* Size;
};

class ToolWindowsApart : public MainWindowTest, public testing::WithParamInterface<ScreenRow> {
protected:
    ToolWindowsApart()
        : MainWindowTest("skarvel-toolplace"), screen_("SKARVEL_SCREEN_SIZE", GetParam().Size) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        OpenToolWindows();
        ScopeCtrl = CreateForm<TScopeCtrl>(Application);
        form_->CreateRoddierAid();
        form_->ApplyScreenLayout();
        form_->LayOutToolWindows();
        // Where the window system puts it: the middle of the work area.
        const TRect work = Screen->GetWorkAreaRect();
        if (form_->GetWindowState() != wsMaximized)
            form_->SetBounds(work.Left + (work.Width() - form_->GetWidth()) / 2,
                             work.Top + (work.Height() - form_->GetHeight()) / 2, form_->GetWidth(),
                             form_->GetHeight());
        form_->Show();
    }
    void TearDown() override {
        for (TCustomForm* f : Tools())
            if (f) f->Hide();
        delete ScopeCtrl;
        ScopeCtrl = nullptr;
        CloseToolWindowsAndMainWindow();
        RoddierForm = nullptr;
        RoddierRefShape = RoddierFitShape = nullptr;
        RoddierImage1 = RoddierImage2 = nullptr;
        RoddierItem = nullptr;
    }
    std::vector<TCustomForm*> Tools() const {
        return {HistogramForm, ScopeCtrl, Form7, FocusForm, Form8, RoddierForm};
    }
    static TRect Bounds(const TCustomForm* f) {
        return TRect(f->GetLeft(), f->GetTop(), f->GetLeft() + f->GetWidth(), f->GetTop() + f->GetHeight());
    }
    static bool Overlap(const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    }
    // Overlapping visible tool windows, and tool windows over the main window's controls.
    std::string Faults(const char* step) const {
        std::ostringstream out;
        const std::vector<TRect> controls = MainWindowControls(form_, form_->ScrollBox1);
        const TRect work = Screen->GetWorkAreaRect();
        std::vector<TCustomForm*> shown;
        for (TCustomForm* f : Tools())
            if (f && f->GetVisible()) shown.push_back(f);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const TRect a = Bounds(shown[i]);
            if (a.Left < work.Left || a.Top < work.Top || a.Right > work.Right || a.Bottom > work.Bottom)
                out << step << ": " << shown[i]->GetName() << " off the screen; ";
            for (const TRect& c : controls)
                if (Overlap(a, c)) out << step << ": " << shown[i]->GetName() << " over the controls; ";
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (Overlap(a, Bounds(shown[j])))
                    out << step << ": " << shown[i]->GetName() << " over " << shown[j]->GetName() << "; ";
        }
        return out.str();
    }

    TEnvironmentScope screen_;
};

TEST_P(ToolWindowsApart, TheControlsAreAllButTheImageAndTheStatusBar) {
    const std::vector<TRect> controls = MainWindowControls(form_, form_->ScrollBox1);
    const TPoint image =
        form_->ClientToScreen(TPoint(form_->ScrollBox1->GetLeft() + 1, form_->ScrollBox1->GetTop() + 1));
    const TPoint client = form_->ClientToScreen(TPoint(0, 0));
    const TPoint panel =
        form_->ClientToScreen(TPoint(form_->ControlPanel->GetLeft(), form_->ControlPanel->GetTop()));
    bool panelFound = false, menuFound = false;
    for (const TRect& c : controls) {
        EXPECT_FALSE(c.Left <= image.x && image.x < c.Right && c.Top <= image.y && image.y < c.Bottom);
        panelFound = panelFound || (c.Left == panel.x && c.Top == panel.y);
        menuFound = menuFound || (c.Top == form_->GetTop() && c.Bottom == client.y);
    }
    EXPECT_TRUE(panelFound);
    EXPECT_TRUE(menuFound);
}

TEST_P(ToolWindowsApart, NoneOverAnotherNorOverTheControls) {
    std::string faults;
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    ASSERT_TRUE(HistogramForm->GetVisible());
    faults += Faults("histogram");
    form_->Scope->SetDown(true);
    form_->ScopeClick(form_->Scope);
    ASSERT_TRUE(ScopeCtrl->GetVisible());
    faults += Faults("hand pad");
    form_->solar->SetDown(true);
    form_->solarClick(form_->solar);
    ASSERT_TRUE(Form7->GetVisible());
    faults += Faults("solar");
    form_->ShowFocusAid();
    ASSERT_TRUE(FocusForm->GetVisible());
    faults += Faults("focus aid");
    form_->Measure->SetDown(true);
    form_->MeasureClick(form_->Measure);
    ASSERT_TRUE(Form8->GetVisible());
    faults += Faults("measurement");
    // The Roddier aid, with the measurement window closed again (at 800 × 600 the image has no
    // room for both beside the others).
    form_->Measure->SetDown(false);
    form_->MeasureClick(form_->Measure);
    form_->Roddier->SetChecked(true);
    form_->RoddierClick(form_->Roddier);
    ASSERT_TRUE(RoddierForm->GetVisible());
    faults += Faults("roddier");
    std::ostringstream places;
    for (TCustomForm* f : Tools())
        places << f->GetName() << (f->GetVisible() ? " " : " hidden ") << Bounds(f).Left << ","
               << Bounds(f).Top << "-" << Bounds(f).Right << "," << Bounds(f).Bottom << "; ";
    places << "main " << Bounds(form_).Left << "," << Bounds(form_).Top << "-" << Bounds(form_).Right << ","
           << Bounds(form_).Bottom;
    EXPECT_EQ(faults, "") << places.str();
    form_->Roddier->SetChecked(false);
    form_->RoddierClick(form_->Roddier);
}

TEST_P(ToolWindowsApart, TheHistogramAndTheHandPadKeepTheirOwnPlacesWhenFree) {
    const TPoint corner = form_->ScrollBox1->ClientToScreen(TPoint(0, 0));
    form_->Scope->SetDown(true);
    form_->ScopeClick(form_->Scope);
    EXPECT_EQ(ScopeCtrl->GetLeft(), form_->GetLeft() + form_->ScrollBox1->GetLeft() + 20);
    EXPECT_EQ(ScopeCtrl->GetTop(), form_->GetTop() + form_->ScrollBox1->GetTop() + 60);
    form_->Scope->SetDown(false);
    form_->ScopeClick(form_->Scope);
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    EXPECT_EQ(HistogramForm->GetLeft(), corner.x);
    EXPECT_EQ(HistogramForm->GetTop(), corner.y);
}

TEST_P(ToolWindowsApart, AWindowTheUserMovedStaysWhereTheUserPutIt) {
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    form_->Scope->SetDown(true);
    form_->ScopeClick(form_->Scope);
    // The user drags the hand pad onto the histogram, closes it and opens it again.
    ScopeCtrl->SetBounds(HistogramForm->GetLeft() + 5, HistogramForm->GetTop() + 5, ScopeCtrl->GetWidth(),
                         ScopeCtrl->GetHeight());
    form_->Scope->SetDown(false);
    form_->ScopeClick(form_->Scope);
    form_->Scope->SetDown(true);
    form_->ScopeClick(form_->Scope);
    EXPECT_EQ(ScopeCtrl->GetLeft(), HistogramForm->GetLeft() + 5);
    EXPECT_EQ(ScopeCtrl->GetTop(), HistogramForm->GetTop() + 5);
}

TEST_P(ToolWindowsApart, NoToolOrDialogBorderOffersMinimise) {
    std::ostringstream faults;
    int bordered = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->GetForm(i);
        const TBorderStyle style = f->GetBorderStyle();
        if (style != bsDialog && style != bsToolWindow && style != bsSizeToolWin) continue;
        ++bordered;
        if (f->GetShownBorderIcons() & (1u << biMinimize)) faults << f->GetName() << " offers minimise; ";
    }
    for (TCustomForm* f : Tools()) {
        const TBorderStyle style = f->GetBorderStyle();
        EXPECT_TRUE(style == bsDialog || style == bsToolWindow) << f->GetName();
    }
    EXPECT_GE(bordered, static_cast<int>(Tools().size()));
    EXPECT_EQ(faults.str(), "");
    // The main window keeps its minimise button.
    EXPECT_TRUE(form_->GetBorderStyle() == bsNone || (form_->GetShownBorderIcons() & (1u << biMinimize)));
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolWindowsApart,
                         testing::Values(ScreenRow{"Screen1280x1024", "1280x1024"},
                                         ScreenRow{"Screen800x600", "800x600"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
