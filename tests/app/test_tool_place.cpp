// Where the tool windows open: at their own places or beside the main window, never on top of
// another tool window or of the main window's controls, and where the user left them; the rules as
// tables and through the main window's buttons and menu items at two screen sizes.
#include "FocusWindow.h"
#include "Guide.h"
#include "Histogram.h"
#include "Roddier.h"
#include "Measure.h"
#include "Solarmode.h"
#include "ConfigOverlay.h"
#include "VKEY.h"
#include "ToolPlace.h"
#include "common/EnvScope.h"
#include "main_window_support.h"
#include "main_window_fixture.h"
#include "instruments/VrKeyPad.h"
#include "office/AdvGlassButton.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const TRect Work(0, 0, 1600, 1000);

// ---------------------------------------------------------------------------------------------
// The place chosen among rectangles: the main window (400, 200)-(1200, 770) with its title band,
// its controls outside the image (300, 240)-(1000, 700), open keypads and other windows

struct ChooseRow {
    const char* Name;
    TPoint Wanted; // (-1, -1): no place of its own, beside the main window
    TSize Size;
    TRect WorkArea;
    std::vector<TRect> Keypads, Windows;
    TPoint Expected;
    std::vector<TRect> Above = {}; // of Windows, those stacked above the placed window
};

TPlaceScene SceneOf(const ChooseRow& r) {
    TPlaceScene scene;
    scene.Work = r.WorkArea;
    scene.Main = TRect(400, 200, 1200, 770);
    // Everything of the main window but the image (402, 240)-(1000, 700).
    scene.Controls = {TRect(400, 200, 1200, 240), TRect(400, 700, 1200, 770), TRect(400, 240, 402, 700),
                      TRect(1000, 240, 1200, 700)};
    scene.TitleBars = {TRect(400, 200, 1200, 240)};
    scene.Keypads = r.Keypads;
    scene.Windows = r.Windows;
    scene.Above = r.Above;
    for (const TRect& w : r.Windows)
        scene.TitleBars.emplace_back(w.Left, w.Top, w.Right, w.Top + 20);
    return scene;
}

class ChoosePlaceTable : public testing::TestWithParam<ChooseRow> {};

TEST_P(ChoosePlaceTable, ChosenPlace) {
    const ChooseRow& r = GetParam();
    const TPlaceScene scene = SceneOf(r);
    const TPoint wanted = r.Wanted.x < 0 ? BesideMainWindow(scene) : r.Wanted;
    const TPoint at = ChoosePlace(wanted, r.Size, scene, 20);
    EXPECT_EQ(at.x, r.Expected.x);
    EXPECT_EQ(at.y, r.Expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChoosePlaceTable,
    testing::Values(
        ChooseRow{"OwnPlaceWhenFree", TPoint(420, 260), TSize(200, 150), Work, {}, {}, TPoint(420, 260)},
        ChooseRow{"RightOfTheMainWindowWithoutAPlaceOfItsOwn",
                  TPoint(-1, -1),
                  TSize(300, 200),
                  Work,
                  {},
                  {},
                  TPoint(1200, 200)},
        ChooseRow{"BelowAWindowInTheWay",
                  TPoint(-1, -1),
                  TSize(300, 200),
                  Work,
                  {},
                  {TRect(1210, 150, 1500, 300)},
                  TPoint(1200, 300)},
        // Neither side of the main window is wide enough: above it, at its right end.
        ChooseRow{"AboveTheMainWindowWhenItsSidesAreNarrow",
                  TPoint(-1, -1),
                  TSize(500, 150),
                  TRect(0, 0, 1600, 1000),
                  {},
                  {TRect(1200, 0, 1600, 1000), TRect(0, 0, 400, 1000)},
                  TPoint(700, 50)},
        // Its own place covers the main window's control column: the nearest free place off the
        // main window (to its right) rather than over the image.
        ChooseRow{"OffTheControlsBesideTheMainWindow",
                  TPoint(950, 320),
                  TSize(200, 150),
                  Work,
                  {},
                  {},
                  TPoint(1200, 320)},
        // The screen is the main window: over the image, clear of the keypad.
        ChooseRow{"OverTheImageClearOfAnOpenKeypad",
                  TPoint(850, 260),
                  TSize(200, 150),
                  TRect(400, 200, 1200, 770),
                  {TRect(850, 240, 1000, 600)},
                  {},
                  TPoint(650, 260)},
        // No free place: over another window's body rather than over the controls, a keypad or
        // a title bar.
        ChooseRow{"NoFreePlaceCoversAWindowNotTheControls",
                  TPoint(850, 260),
                  TSize(400, 300),
                  TRect(400, 200, 1200, 770),
                  {TRect(850, 240, 1000, 430)},
                  {TRect(402, 240, 850, 700)},
                  TPoint(450, 260)},
        // The same, with that window stacked above: the least of its own title bar under it,
        // below the keypad.
        ChooseRow{"NoFreePlaceKeepsItsTitleBarFromAWindowAbove",
                  TPoint(850, 260),
                  TSize(400, 300),
                  TRect(400, 200, 1200, 770),
                  {TRect(850, 240, 1000, 430)},
                  {TRect(402, 240, 850, 700)},
                  TPoint(800, 430),
                  {TRect(402, 240, 850, 700)}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ChoosePlace, WithNoFreePlaceNeitherAKeypadNorATitleBarIsCovered) {
    // Every place on the image meets a window; the keypad and the title bars stay clear.
    TPlaceScene scene;
    scene.Work = TRect(0, 0, 800, 600);
    scene.Main = scene.Work;
    scene.Controls = {TRect(0, 0, 800, 40), TRect(0, 560, 800, 600), TRect(600, 40, 800, 560)};
    scene.Keypads = {TRect(450, 100, 593, 290)};
    scene.Windows = {TRect(0, 40, 300, 300), TRect(0, 300, 300, 560), TRect(300, 300, 600, 560)};
    scene.TitleBars = {TRect(0, 0, 800, 40)};
    for (const TRect& w : scene.Windows)
        scene.TitleBars.emplace_back(w.Left, w.Top, w.Right, w.Top + 20);
    const TSize size(250, 200);
    const TPoint at = ChoosePlace(TPoint(0, 0), size, scene, 20);
    const TRect r(at.x, at.y, at.x + size.cx, at.y + size.cy);
    const auto meets = [](const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    for (const TRect& t : scene.TitleBars)
        EXPECT_FALSE(meets(r, t)) << at.x << "," << at.y;
    for (const TRect& k : scene.Keypads)
        EXPECT_FALSE(meets(r, k)) << at.x << "," << at.y;
    for (const TRect& c : scene.Controls)
        EXPECT_FALSE(meets(r, c)) << at.x << "," << at.y;
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= 800 && r.Bottom <= 600);
}

// ---------------------------------------------------------------------------------------------
// A 458 × 142 keyboard wanted centred under a borderless window B (100, 40)-(440, 340) on a main
// window that fills a 800 × 700 work area: its image (0, 20)-(600, 520), an open keypad beside B.
// B's controls stay uncovered as a title bar does; its bare parts do not.

struct BorderlessRow {
    const char* Name;
    TRect Keypad;
    std::vector<TRect> Controls; // B's controls
    TPoint Wanted;
    TPoint Expected;
};

class BorderlessControlsTable : public testing::TestWithParam<BorderlessRow> {};

TEST_P(BorderlessControlsTable, ChosenPlace) {
    const BorderlessRow& r = GetParam();
    TPlaceScene scene;
    scene.Work = TRect(0, 0, 800, 700);
    scene.Main = scene.Work;
    scene.Controls = {TRect(0, 0, 800, 20), TRect(0, 520, 800, 700), TRect(600, 20, 800, 520)};
    scene.TitleBars = {TRect(0, 0, 800, 20)};
    scene.Keypads = {r.Keypad};
    scene.Windows = {TRect(100, 40, 440, 340)};
    scene.Borderless = r.Controls;
    const TSize size(458, 142);
    const TPoint at = ChoosePlace(r.Wanted, size, scene);
    EXPECT_EQ(at.x, r.Expected.x);
    EXPECT_EQ(at.y, r.Expected.y);
    const TRect placed(at.x, at.y, at.x + size.cx, at.y + size.cy);
    for (const TRect& c : r.Controls)
        EXPECT_FALSE(placed.Left < c.Right && c.Left < placed.Right && placed.Top < c.Bottom &&
                     c.Top < placed.Bottom)
            << "over B's control at " << c.Left << "," << c.Top;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BorderlessControlsTable,
    testing::Values(
        // Room under B left of the keypad: the nearest free place.
        BorderlessRow{"FreePlaceUnderTheWindow",
                      TRect(470, 300, 593, 490),
                      {TRect(110, 50, 430, 140), TRect(110, 150, 430, 180), TRect(110, 300, 430, 330)},
                      TPoint(41, 360),
                      TPoint(12, 360)},
        // No free place: over the main window's bottom band below the keypad rather than over B's
        // format group above it, though that place covers none of the main window's controls.
        BorderlessRow{"NoFreePlaceCoversTheMainControlsNotTheWindowsControls",
                      TRect(450, 300, 593, 490),
                      {TRect(110, 50, 430, 140), TRect(110, 150, 430, 180), TRect(110, 300, 430, 330)},
                      TPoint(41, 360),
                      TPoint(41, 490)},
        // No free place, and B's lower half bare: over as little of that as it can between B's
        // edit and the keypad, rather than over the main window's controls or over B's format group
        // at the top of the image (which would cover less of B).
        BorderlessRow{"NoFreePlaceCoversTheWindowsBarePart",
                      TRect(450, 350, 593, 540),
                      {TRect(110, 50, 430, 140), TRect(110, 150, 430, 180)},
                      TPoint(41, 360),
                      TPoint(142, 208)}),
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

// The main window read as start-up does it on a screen of the given size, placed in the middle
// of the work area as the window system does, with every tool window.
class ToolWindowScene : public MainWindowTest {
protected:
    explicit ToolWindowScene(const char* screenSize)
        : MainWindowTest("skarvel-toolplace"), screen_("SKARVEL_SCREEN_SIZE", screenSize) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        OpenToolWindows();
        ScopeCtrl = CreateForm<TScopeCtrl>(Application);
        Form4 = CreateForm<TForm4>(Application);
        form_->CreateRoddierAid();
        form_->ApplyScreenLayout();
        form_->LayOutToolWindows();
        const TRect work = Screen->GetWorkAreaRect();
        if (form_->GetWindowState() != wsMaximized)
            form_->SetBounds(work.Left + (work.Width() - form_->GetWidth()) / 2,
                             work.Top + (work.Height() - form_->GetHeight()) / 2, form_->GetWidth(),
                             form_->GetHeight());
        form_->Show();
    }
    void TearDown() override {
        for (TControl* pad : {form_->KEY1, form_->KEY2, form_->KEY3, form_->KEY4, form_->KEY5})
            pad->SetVisible(false);
        for (TCustomForm* f : AllTools())
            if (f) f->Hide();
        delete ScopeCtrl;
        ScopeCtrl = nullptr;
        delete Form4;
        CloseToolWindowsAndMainWindow();
        RoddierForm = nullptr;
        RoddierRefShape = RoddierFitShape = nullptr;
        RoddierImage1 = RoddierImage2 = nullptr;
        RoddierItem = nullptr;
    }
    std::vector<TCustomForm*> Tools() const {
        return {HistogramForm, ScopeCtrl, Form7, FocusForm, Form8, RoddierForm};
    }
    // With the borderless time-stamp window, file-name window and virtual keyboard.
    std::vector<TCustomForm*> AllTools() const {
        std::vector<TCustomForm*> all = Tools();
        all.push_back(ConfText);
        all.push_back(Form5);
        all.push_back(Form4);
        return all;
    }
    static TRect Bounds(const TCustomForm* f) {
        return TRect(f->GetLeft(), f->GetTop(), f->GetLeft() + f->GetWidth(), f->GetTop() + f->GetHeight());
    }
    static bool Overlap(const TRect& a, const TRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    }
    TRect ScreenRect(const TControl* c) const {
        const TPoint p = c->GetParent()->ClientToScreen(TPoint(c->GetLeft(), c->GetTop()));
        return TRect(p.x, p.y, p.x + c->GetWidth(), p.y + c->GetHeight());
    }
    // The parts of the main window no tool window may cover, by name: the control column, the
    // title and menu bars, the status bar, the image's scroll bars and the open keypads.
    std::vector<std::pair<std::string, TRect>> Forbidden() const {
        std::vector<std::pair<std::string, TRect>> parts;
        const TRect main = FrameOf(form_);
        parts.emplace_back("right panel", ScreenRect(form_->ControlPanel));
        parts.emplace_back("menu bar",
                           TRect(main.Left, main.Top, main.Right, form_->ClientToScreen(TPoint(0, 0)).y));
        parts.emplace_back("status bar", ScreenRect(form_->StatusBar));
        const TRect box = ScreenRect(form_->ScrollBox1);
        const int border = form_->ScrollBox1->GetBorderStyle() == bsSingle ? 2 : 0;
        const int vbar = form_->ScrollBox1->GetWidth() - 2 * border - form_->ScrollBox1->GetClientWidth();
        const int hbar = form_->ScrollBox1->GetHeight() - 2 * border - form_->ScrollBox1->GetClientHeight();
        if (vbar > 0)
            parts.emplace_back("vertical scroll bar", TRect(box.Right - border - vbar, box.Top + border,
                                                            box.Right - border, box.Bottom - border));
        if (hbar > 0)
            parts.emplace_back("horizontal scroll bar", TRect(box.Left + border, box.Bottom - border - hbar,
                                                              box.Right - border, box.Bottom - border));
        for (TControl* pad : {form_->KEY1, form_->KEY2, form_->KEY3, form_->KEY4, form_->KEY5})
            if (pad->GetVisible()) parts.emplace_back("keypad " + pad->GetName(), ScreenRect(pad));
        return parts;
    }
    static int TitleHeight(const TCustomForm* f) {
        return f->GetHeight() - f->GetClientHeight() - (f->GetWidth() - f->GetClientWidth()) / 2;
    }
    // Whether a window of f's frame size has a free place anywhere on the work area: a scan in
    // steps of 4 pixels, apart from the program's own search.
    bool FreePlaceExists(const TCustomForm* f) const {
        std::vector<TRect> taken = MainWindowControls(form_, form_->ScrollBox1);
        for (const auto& part : Forbidden())
            taken.push_back(part.second);
        for (TCustomForm* t : AllTools())
            if (t && t != f && t->GetVisible()) taken.push_back(FrameOf(t));
        const TRect frame = FrameOf(f);
        const TRect work = Screen->GetWorkAreaRect();
        for (int y = work.Top; y + frame.Height() <= work.Bottom; y += 4)
            for (int x = work.Left; x + frame.Width() <= work.Right; x += 4) {
                const TRect r(x, y, x + frame.Width(), y + frame.Height());
                if (std::none_of(taken.begin(), taken.end(), [&](const TRect& t) { return Overlap(r, t); }))
                    return true;
            }
        return false;
    }
    // Tool windows over the main window's controls or off the screen, and the window that opened
    // last over another while a free place was left.
    std::string Faults(const char* step, const TCustomForm* opened) const {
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
            for (std::size_t j = 0; j < shown.size(); ++j)
                if (shown[i] == opened && j != i && Overlap(a, Bounds(shown[j])) && FreePlaceExists(opened))
                    out << step << ": " << shown[i]->GetName() << " over " << shown[j]->GetName() << "; ";
        }
        return out.str();
    }

    TEnvironmentScope screen_;
};

class ToolWindowsApart : public ToolWindowScene, public testing::WithParamInterface<ScreenRow> {
protected:
    ToolWindowsApart() : ToolWindowScene(GetParam().Size) {}
};

TEST_P(ToolWindowsApart, TheControlsAreAllButTheImagesClientArea) {
    const std::vector<TRect> controls = MainWindowControls(form_, form_->ScrollBox1);
    const auto covered = [&](const TPoint& p) {
        return std::any_of(controls.begin(), controls.end(), [&](const TRect& c) {
            return c.Left <= p.x && p.x < c.Right && c.Top <= p.y && p.y < c.Bottom;
        });
    };
    const TRect box = ScreenRect(form_->ScrollBox1);
    const int border = form_->ScrollBox1->GetBorderStyle() == bsSingle ? 2 : 0;
    const TPoint inside(box.Left + border, box.Top + border);
    const int w = form_->ScrollBox1->GetClientWidth(), h = form_->ScrollBox1->GetClientHeight();
    EXPECT_FALSE(covered(inside));
    EXPECT_FALSE(covered(TPoint(inside.x + w - 1, inside.y + h - 1)));
    for (const auto& part : Forbidden()) {
        const TRect& r = part.second;
        for (const TPoint& p : {TPoint(r.Left, r.Top), TPoint(r.Right - 1, r.Bottom - 1),
                                TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)})
            EXPECT_TRUE(covered(p)) << part.first << " at " << p.x << "," << p.y;
    }
    // An open keypad over the image is among them.
    form_->KEYBACKClick(nullptr);
    ASSERT_TRUE(form_->KEY1->GetVisible());
    const TRect pad = ScreenRect(form_->KEY1);
    const std::vector<TRect> withPad = MainWindowControls(form_, form_->ScrollBox1);
    EXPECT_TRUE(std::any_of(withPad.begin(), withPad.end(), [&](const TRect& c) {
        return c.Left == pad.Left && c.Top == pad.Top && c.Right == pad.Right && c.Bottom == pad.Bottom;
    }));
}

TEST_P(ToolWindowsApart, NoneOverAnotherNorOverTheControls) {
    std::string faults;
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    ASSERT_TRUE(HistogramForm->GetVisible());
    faults += Faults("histogram", HistogramForm);
    form_->Scope->SetDown(true);
    form_->ScopeClick(form_->Scope);
    ASSERT_TRUE(ScopeCtrl->GetVisible());
    faults += Faults("hand pad", ScopeCtrl);
    form_->solar->SetDown(true);
    form_->solarClick(form_->solar);
    ASSERT_TRUE(Form7->GetVisible());
    faults += Faults("solar", Form7);
    form_->ShowFocusAid();
    ASSERT_TRUE(FocusForm->GetVisible());
    faults += Faults("focus aid", FocusForm);
    form_->Measure->SetDown(true);
    form_->MeasureClick(form_->Measure);
    ASSERT_TRUE(Form8->GetVisible());
    faults += Faults("measurement", Form8);
    // The Roddier aid, with the measurement window closed again (at 800 × 600 the image has no
    // room for both beside the others).
    form_->Measure->SetDown(false);
    form_->MeasureClick(form_->Measure);
    form_->Roddier->SetChecked(true);
    form_->RoddierClick(form_->Roddier);
    ASSERT_TRUE(RoddierForm->GetVisible());
    faults += Faults("roddier", RoddierForm);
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

// ---------------------------------------------------------------------------------------------
// Opening orders: a keypad opened first or last, and six tool windows in three orders, at two
// screen sizes. After every step: no window that opened or moved covers another where a free place
// was left; none covers a keypad, the control column, the menu bar, the status bar or the image's
// scroll bars; no title bar is covered by a window above it; every window lies on the screen.

enum TOpenStep { osKeypad, osHistogram, osHandPad, osSolar, osMeasure, osTimeStamp, osKeyboard };

struct OrderRow {
    const char* Name;
    std::vector<TOpenStep> Steps;
};

const OrderRow OrderRows[] = {
    {"KeypadFirstThenHistogramFirst",
     {osKeypad, osHistogram, osHandPad, osSolar, osMeasure, osTimeStamp, osKeyboard}},
    {"KeypadLastAfterHistogramFirst",
     {osHistogram, osHandPad, osSolar, osMeasure, osTimeStamp, osKeyboard, osKeypad}},
    {"KeypadFirstThenSolarFirst",
     {osKeypad, osSolar, osMeasure, osTimeStamp, osKeyboard, osHistogram, osHandPad}},
    {"KeypadLastAfterSolarFirst",
     {osSolar, osMeasure, osTimeStamp, osKeyboard, osHistogram, osHandPad, osKeypad}},
    {"KeypadFirstThenTimeStampFirst",
     {osKeypad, osTimeStamp, osKeyboard, osMeasure, osSolar, osHandPad, osHistogram}},
    {"KeypadLastAfterTimeStampFirst",
     {osTimeStamp, osKeyboard, osMeasure, osSolar, osHandPad, osHistogram, osKeypad}},
};

const ScreenRow LargeScreen[] = {{"Screen1280x1024", "1280x1024"}};
const ScreenRow SmallScreen[] = {{"Screen800x600", "800x600"}};

class PlacementOrders : public ToolWindowScene,
                        public testing::WithParamInterface<std::tuple<ScreenRow, OrderRow>> {
protected:
    PlacementOrders() : ToolWindowScene(std::get<0>(GetParam()).Size) {}
    void Open(TOpenStep step) {
        switch (step) {
        case osKeypad:
            form_->KEYBACKClick(nullptr);
            ASSERT_TRUE(form_->KEY1->GetVisible());
            break;
        case osHistogram:
            form_->Histogram1->SetChecked(true);
            form_->Histogram1Click(form_->Histogram1);
            ASSERT_TRUE(HistogramForm->GetVisible());
            break;
        case osHandPad:
            form_->Scope->SetDown(true);
            form_->ScopeClick(form_->Scope);
            ASSERT_TRUE(ScopeCtrl->GetVisible());
            break;
        case osSolar:
            form_->solar->SetDown(true);
            form_->solarClick(form_->solar);
            ASSERT_TRUE(Form7->GetVisible());
            break;
        case osMeasure:
            form_->Measure->SetDown(true);
            form_->MeasureClick(form_->Measure);
            ASSERT_TRUE(Form8->GetVisible());
            break;
        case osTimeStamp:
            form_->ShowOverlaySettings();
            ASSERT_TRUE(ConfText->GetVisible());
            break;
        case osKeyboard:
            ConfText->BitBtn1Click(ConfText->AdvGlassButton1);
            ASSERT_TRUE(Form4->GetVisible());
            break;
        }
    }
};

TEST_P(PlacementOrders, NothingTheUserOpenedIsHidden) {
    std::ostringstream faults;
    std::vector<TCustomForm*> stack; // bottom to top, in the order the windows opened
    for (TOpenStep step : std::get<1>(GetParam()).Steps) {
        std::vector<TRect> before;
        for (TCustomForm* f : AllTools())
            before.push_back(f->GetVisible() ? FrameOf(f) : TRect(0, 0, 0, 0));
        ASSERT_NO_FATAL_FAILURE(Open(step));
        const std::string name =
            step == osKeypad ? "keypad" : "step " + std::to_string(static_cast<int>(step));
        const std::vector<TCustomForm*> tools = AllTools();
        // A window that opened is on top; one that moved keeps its level.
        for (TCustomForm* f : tools)
            if (f->GetVisible() && std::find(stack.begin(), stack.end(), f) == stack.end())
                stack.push_back(f);
        const TRect work = Screen->GetWorkAreaRect();
        const auto forbidden = Forbidden();
        for (std::size_t i = 0; i < tools.size(); ++i) {
            TCustomForm* f = tools[i];
            if (!f->GetVisible()) continue;
            const TRect a = FrameOf(f);
            const std::string who = name + ": " + f->GetName();
            if (a.Left < work.Left || a.Top < work.Top || a.Right > work.Right || a.Bottom > work.Bottom)
                faults << who << " off the screen; ";
            // A keypad is never covered; the main window's controls only where no free place is left.
            for (const auto& part : forbidden)
                if (Overlap(a, part.second) && (part.first.rfind("keypad", 0) == 0 || FreePlaceExists(f)))
                    faults << who << " over the " << part.first << "; ";
            const bool moved =
                a.Left != before[i].Left || a.Top != before[i].Top || a.Right != before[i].Right;
            if (moved) {
                for (TCustomForm* g : tools)
                    if (g != f && g->GetVisible() && Overlap(a, FrameOf(g)) && FreePlaceExists(f))
                        faults << who << " over " << g->GetName() << " with a free place left; ";
            }
            // Windows above it keep off its title bar.
            const TRect title(a.Left, a.Top, a.Right, a.Top + TitleHeight(f));
            const auto at = std::find(stack.begin(), stack.end(), f);
            for (auto above = at + 1; title.Height() > 0 && above != stack.end(); ++above)
                if ((*above)->GetVisible() && Overlap(title, FrameOf(*above)))
                    faults << who << "'s title bar under " << (*above)->GetName() << "; ";
        }
    }
    std::ostringstream places;
    for (TCustomForm* f : AllTools())
        if (f->GetVisible())
            places << f->GetName() << " " << FrameOf(f).Left << "," << FrameOf(f).Top << " "
                   << FrameOf(f).Width() << "x" << FrameOf(f).Height() << "; ";
    places << "main " << FrameOf(form_).Left << "," << FrameOf(form_).Top << " " << FrameOf(form_).Width()
           << "x" << FrameOf(form_).Height();
    EXPECT_EQ(faults.str(), "") << places.str();
}

std::string OrderName(const testing::TestParamInfo<std::tuple<ScreenRow, OrderRow>>& info) {
    return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Orders, PlacementOrders,
                         testing::Combine(testing::ValuesIn(LargeScreen), testing::ValuesIn(OrderRows)),
                         OrderName);
// At 800 × 600 with all six windows and a keypad open the screen has no free place for every window:
// a window may then cover the main window's controls, never a keypad or a title bar.
INSTANTIATE_TEST_SUITE_P(SmallScreenOrders, PlacementOrders,
                         testing::Combine(testing::ValuesIn(SmallScreen), testing::ValuesIn(OrderRows)),
                         OrderName);

// ---------------------------------------------------------------------------------------------
// The virtual keyboard under the time-stamp window (both borderless, so that neither can be dragged
// clear) while the main window's keypads open: one keypad or all in turn after the two windows, or a
// keypad before them, at two screen sizes. Whether it opens or makes way for a keypad, the keyboard
// covers none of the window's controls (its prefix edit and keyboard button among them); neither
// window covers an open keypad or leaves the screen.

struct KeypadRow {
    const char* Name;
    std::vector<int> Pads; // KEY1 .. KEY5 by number, in the order they open
    bool PadsFirst;        // the keypads open before the two windows, else after
};

const KeypadRow KeypadRows[] = {
    {"Exposure", {1}, false},
    {"Delay", {2}, false},
    {"FrameCount", {3}, false},
    {"Gain", {4}, false},
    {"DarkCount", {5}, false},
    {"AllInTurn", {4, 1, 3, 2, 5}, false},
    {"DelayBeforeTheWindows", {2}, true},
    {"DarkCountBeforeTheWindows", {5}, true},
};

class KeyboardClearOfItsWindow : public ToolWindowScene,
                                 public testing::WithParamInterface<std::tuple<ScreenRow, KeypadRow>> {
protected:
    KeyboardClearOfItsWindow() : ToolWindowScene(std::get<0>(GetParam()).Size) {}
    TVrKeyPad* Pad(int n) const {
        TVrKeyPad* pads[] = {form_->KEY1, form_->KEY2, form_->KEY3, form_->KEY4, form_->KEY5};
        return pads[n - 1];
    }
    void OpenPad(int n) {
        switch (n) {
        case 1:
            form_->KEYBACKClick(nullptr);
            break;
        case 2:
            form_->BitBtn1Click(nullptr);
            break;
        case 3:
            form_->BitBtn2Click(nullptr);
            break;
        case 4:
            form_->KEY4BACKClick(nullptr);
            break;
        default:
            form_->BitBtn3Click(nullptr);
            break;
        }
    }
    std::string Faults(const std::string& step) const {
        std::ostringstream out;
        const TRect keyboard = FrameOf(Form4);
        for (int i = 0; i < ConfText->ControlCount(); ++i) {
            const TControl* c = ConfText->GetControl(i);
            if (c->GetVisible() && Overlap(keyboard, ScreenRect(c)))
                out << step << ": keyboard over " << c->GetName() << "; ";
        }
        const TRect work = Screen->GetWorkAreaRect();
        for (const TCustomForm* f :
             {static_cast<const TCustomForm*>(ConfText), static_cast<const TCustomForm*>(Form4)}) {
            const TRect a = FrameOf(f);
            if (a.Left < work.Left || a.Top < work.Top || a.Right > work.Right || a.Bottom > work.Bottom)
                out << step << ": " << f->GetName() << " off the screen; ";
            for (int n = 1; n <= 5; ++n)
                if (Pad(n)->GetVisible() && Overlap(a, ScreenRect(Pad(n))))
                    out << step << ": " << f->GetName() << " over " << Pad(n)->GetName() << "; ";
        }
        return out.str();
    }
};

TEST_P(KeyboardClearOfItsWindow, NeverOverTheWindowsControls) {
    const KeypadRow& row = std::get<1>(GetParam());
    std::ostringstream places;
    std::string faults;
    const auto step = [&](const std::string& name) {
        places << name << ": time stamp " << FrameOf(ConfText).Left << "," << FrameOf(ConfText).Top
               << " keyboard " << FrameOf(Form4).Left << "," << FrameOf(Form4).Top << "; ";
        faults += Faults(name);
    };
    const auto openPads = [&] {
        for (int n : row.Pads) {
            OpenPad(n);
            ASSERT_TRUE(Pad(n)->GetVisible()) << n;
            if (Form4->GetVisible()) step(Pad(n)->GetName());
        }
    };
    if (row.PadsFirst) {
        ASSERT_NO_FATAL_FAILURE(openPads());
    }
    form_->ShowOverlaySettings();
    ASSERT_TRUE(ConfText->GetVisible());
    ConfText->BitBtn1Click(ConfText->AdvGlassButton1);
    ASSERT_TRUE(Form4->GetVisible());
    step("opened");
    if (!row.PadsFirst) {
        ASSERT_NO_FATAL_FAILURE(openPads());
    }
    EXPECT_EQ(faults, "") << places.str();
}

std::string KeypadRowName(const testing::TestParamInfo<std::tuple<ScreenRow, KeypadRow>>& info) {
    return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
}

const ScreenRow BothScreens[] = {{"Screen800x600", "800x600"}, {"Screen1280x1024", "1280x1024"}};

INSTANTIATE_TEST_SUITE_P(Keypads, KeyboardClearOfItsWindow,
                         testing::Combine(testing::ValuesIn(BothScreens), testing::ValuesIn(KeypadRows)),
                         KeypadRowName);

class BorderlessScene : public ToolWindowScene {
protected:
    BorderlessScene() : ToolWindowScene("1280x1024") {}
};

TEST_F(BorderlessScene, HoldsTheControlsOfBorderlessWindowsOnly) {
    form_->ShowOverlaySettings();
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    ASSERT_TRUE(ConfText->GetVisible());
    ASSERT_TRUE(HistogramForm->GetVisible());
    const TPlaceScene scene = SceneFor(Form4, form_, form_->ScrollBox1);
    int shown = 0;
    for (int i = 0; i < ConfText->ControlCount(); ++i) {
        const TControl* c = ConfText->GetControl(i);
        if (!c->GetVisible()) continue;
        ++shown;
        const TRect r = ScreenRect(c);
        EXPECT_TRUE(std::any_of(scene.Borderless.begin(), scene.Borderless.end(), [&](const TRect& b) {
            return b.Left == r.Left && b.Top == r.Top && b.Right == r.Right && b.Bottom == r.Bottom;
        })) << c->GetName();
    }
    EXPECT_GE(shown, 2);
    // The histogram has a border: its title bar is held, not its controls.
    EXPECT_EQ(static_cast<int>(scene.Borderless.size()), shown);
}

// ---------------------------------------------------------------------------------------------
// The file-name window opens at its own place (centred on the main window, 70 below its top) when
// that is free; else, with a free place left, it covers no open tool window, title bar or keypad.

enum TNamesScene { nsNothingOpen, nsMeasurement, nsMeasurementMovedOnto, nsHistogramMovedOnto, nsKeypad };

struct NamesRow {
    const char* Name;
    const char* Size;
    TNamesScene Scene;
};

class FileNameWindowPlace : public ToolWindowScene, public testing::WithParamInterface<NamesRow> {
protected:
    FileNameWindowPlace() : ToolWindowScene(GetParam().Size) {}
};

TEST_P(FileNameWindowPlace, OffTheTitleBarsWhileAPlaceIsFree) {
    const TPoint own(form_->GetLeft() + (form_->GetWidth() - Form5->GetWidth()) / 2, form_->GetTop() + 70);
    TCustomForm* other = nullptr;
    switch (GetParam().Scene) {
    case nsNothingOpen:
        break;
    case nsKeypad:
        form_->KEY4BACKClick(nullptr);
        ASSERT_TRUE(form_->KEY4->GetVisible());
        break;
    case nsMeasurement:
    case nsMeasurementMovedOnto:
        form_->Measure->SetDown(true);
        form_->MeasureClick(form_->Measure);
        other = Form8;
        break;
    case nsHistogramMovedOnto:
        form_->Histogram1->SetChecked(true);
        form_->Histogram1Click(form_->Histogram1);
        other = HistogramForm;
        break;
    }
    if (other) {
        ASSERT_TRUE(other->GetVisible());
        // The user drags it so that its title bar lies across the file-name window's own place.
        if (GetParam().Scene != nsMeasurement)
            other->SetBounds(own.x - 40, own.y - 5, other->GetWidth(), other->GetHeight());
    }
    ASSERT_TRUE(FreePlaceExists(Form5));
    form_->ShowFileNameWindow();
    ASSERT_TRUE(Form5->GetVisible());
    const TRect names = FrameOf(Form5);
    std::ostringstream where;
    where << "file-name window " << names.Left << "," << names.Top << "-" << names.Right << ","
          << names.Bottom;
    if (GetParam().Scene == nsNothingOpen) {
        EXPECT_EQ(Form5->GetLeft(), own.x);
        EXPECT_EQ(Form5->GetTop(), own.y);
    }
    if (other) {
        const TRect frame = FrameOf(other);
        const TRect title(frame.Left, frame.Top, frame.Right, frame.Top + TitleHeight(other));
        ASSERT_GT(title.Height(), 0);
        EXPECT_FALSE(Overlap(names, title)) << where.str() << " over the title bar of " << other->GetName();
        EXPECT_FALSE(Overlap(names, frame)) << where.str() << " over " << other->GetName();
    }
    for (const auto& part : Forbidden())
        EXPECT_FALSE(Overlap(names, part.second)) << where.str() << " over the " << part.first;
    const TRect work = Screen->GetWorkAreaRect();
    EXPECT_TRUE(names.Left >= work.Left && names.Top >= work.Top && names.Right <= work.Right &&
                names.Bottom <= work.Bottom)
        << where.str();
    Form5->Hide();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileNameWindowPlace,
    testing::Values(NamesRow{"OwnPlaceWhenFree", "1280x1024", nsNothingOpen},
                    NamesRow{"OwnPlaceWhenFreeOnTheSmallScreen", "800x600", nsNothingOpen},
                    NamesRow{"BesideTheMeasurementWindow", "800x600", nsMeasurement},
                    NamesRow{"BesideTheMeasurementWindowOnALargeScreen", "1280x1024", nsMeasurement},
                    NamesRow{"OffAMeasurementTitleBarOnItsPlace", "1280x1024", nsMeasurementMovedOnto},
                    NamesRow{"OffAHistogramTitleBarOnItsPlace", "800x600", nsHistogramMovedOnto},
                    NamesRow{"OffAnOpenKeypad", "800x600", nsKeypad}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// A place the user chose is kept on every reopen, whatever it covers.

enum TReopenWindow { rwHistogram, rwMeasure };
enum TReopenWhere { rpOverThePanel, rpOverTheImage };
enum TReopenClose { rcOwnControl, rcCloseBox };

struct ReopenRow {
    const char* Name;
    TReopenWindow Window;
    TReopenWhere Where;
    TReopenClose Close;
};

class ReopenKeepsTheUsersPlace : public ToolWindowScene, public testing::WithParamInterface<ReopenRow> {
protected:
    ReopenKeepsTheUsersPlace() : ToolWindowScene("1280x1024") {}
    TCustomForm* Window() const {
        return GetParam().Window == rwHistogram ? static_cast<TCustomForm*>(HistogramForm) : Form8;
    }
    void Show(bool on) {
        if (GetParam().Window == rwHistogram) {
            form_->Histogram1->SetChecked(on);
            form_->Histogram1Click(form_->Histogram1);
        } else {
            form_->Measure->SetDown(on);
            form_->MeasureClick(form_->Measure);
        }
    }
};

TEST_P(ReopenKeepsTheUsersPlace, SamePlaceEveryTime) {
    const ReopenRow& row = GetParam();
    // Another window open beside, so that a free place elsewhere would tempt the placing.
    form_->solar->SetDown(true);
    form_->solarClick(form_->solar);
    Show(true);
    TCustomForm* w = Window();
    ASSERT_TRUE(w->GetVisible());
    const TRect panel = ScreenRect(form_->ControlPanel);
    const TRect box = ScreenRect(form_->ScrollBox1);
    const TPoint chosen = row.Where == rpOverThePanel ? TPoint(panel.Left - 20, panel.Top + 100)
                                                      : TPoint((box.Left + box.Right) / 2 - w->GetWidth() / 2,
                                                               (box.Top + box.Bottom) / 2);
    // The user drags it there.
    w->SetBounds(chosen.x, chosen.y, w->GetWidth(), w->GetHeight());
    for (int round = 1; round <= 3; ++round) {
        if (row.Close == rcOwnControl)
            Show(false);
        else
            w->Close();
        ASSERT_FALSE(w->GetVisible()) << "round " << round;
        if (row.Window == rwHistogram)
            EXPECT_FALSE(form_->Histogram1->GetChecked());
        else
            EXPECT_FALSE(form_->Measure->GetDown());
        Show(true);
        ASSERT_TRUE(w->GetVisible()) << "round " << round;
        EXPECT_EQ(w->GetLeft(), chosen.x) << "round " << round;
        EXPECT_EQ(w->GetTop(), chosen.y) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReopenKeepsTheUsersPlace,
    testing::Values(
        ReopenRow{"HistogramOverThePanelByItsMenuItem", rwHistogram, rpOverThePanel, rcOwnControl},
        ReopenRow{"HistogramOverThePanelByItsCloseBox", rwHistogram, rpOverThePanel, rcCloseBox},
        ReopenRow{"HistogramOverTheImageByItsMenuItem", rwHistogram, rpOverTheImage, rcOwnControl},
        ReopenRow{"HistogramOverTheImageByItsCloseBox", rwHistogram, rpOverTheImage, rcCloseBox},
        ReopenRow{"MeasurementOverThePanelByItsButton", rwMeasure, rpOverThePanel, rcOwnControl},
        ReopenRow{"MeasurementOverThePanelByItsCloseBox", rwMeasure, rpOverThePanel, rcCloseBox},
        ReopenRow{"MeasurementOverTheImageByItsButton", rwMeasure, rpOverTheImage, rcOwnControl},
        ReopenRow{"MeasurementOverTheImageByItsCloseBox", rwMeasure, rpOverTheImage, rcCloseBox}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
