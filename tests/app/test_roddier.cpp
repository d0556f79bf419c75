// The Roddier aid: determinants, the circle fit and its read-outs, the reference-circle handlers,
// the form description read and written back, and a colour chosen in the window.
#include "Roddier.h"

#include "AVIExport.h"
#include "Main.h"
#include "VideoCapture.h"
#include "preview.h"

#include "editing/AdvTrackBar.h"
#include "office/AdvGlassButton.h"
#include "office/AdvOfficeSelectors.h"
#include "vcl/FormReader.h"

#include "../common/PumpUntil.h"
#include "main_window_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The window with shapes of its own standing in for the main window's.
struct TRoddierWindow : ::testing::Test {
    // The shapes are created with host as their owner and parent. The aid's globals point at them
    // in place of the main window's shapes.
    std::unique_ptr<TForm> host = std::make_unique<TForm>(nullptr);
    TShape* ref = nullptr;
    TShape* fit = nullptr;
    // The images and the menu item are cleared so that the handlers touch only this window's two
    // shapes.
    void SetUp() override {
        ref = new TShape(host.get());
        ref->SetParent(host.get());
        fit = new TShape(host.get());
        fit->SetParent(host.get());
        RoddierForm = CreateForm<TRoddier>(host.get());
        RoddierRefShape = ref;
        RoddierFitShape = fit;
        RoddierImage1 = nullptr;
        RoddierImage2 = nullptr;
        RoddierItem = nullptr;
    }
    // The globals are cleared so that no later test reaches objects belonging to this fixture's
    // window.
    void TearDown() override {
        RoddierRefShape = RoddierFitShape = nullptr;
        RoddierForm = nullptr;
    }
    // Writes three points into the caption labels that UpdateRoddierCircle reads its input from.
    void Points(int ax, int ay, int bx, int by, int cx, int cy) {
        TRoddier* f = RoddierForm;
        f->x1->SetCaption(std::to_string(ax));
        f->y1->SetCaption(std::to_string(ay));
        f->x2->SetCaption(std::to_string(bx));
        f->y2->SetCaption(std::to_string(by));
        f->x3->SetCaption(std::to_string(cx));
        f->y3->SetCaption(std::to_string(cy));
    }
};

} // namespace

// The 2 × 2 case uses only the top-left block: 3·6 − 4·8 = −14. The 3 × 3 case expands to 6(−14 −
// 40) − 1(28 − 10) + 1(32 + 4) = −306. The singular matrix has a second row that is twice the
// first, so its determinant is 0.
TEST(RoddierMath, Determinants) {
    const double two[3][3] = {{3, 8, 0}, {4, 6, 0}, {0, 0, 0}};
    EXPECT_DOUBLE_EQ(Determinant(two, 2), 3 * 6 - 4 * 8);
    const double three[3][3] = {{6, 1, 1}, {4, -2, 5}, {2, 8, 7}};
    EXPECT_DOUBLE_EQ(Determinant(three, 3), -306);
    const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    EXPECT_DOUBLE_EQ(Determinant(singular, 3), 0);
}

TEST(RoddierMath, CircleThroughThreePoints) {
    struct {
        const char* name;
        int p[6];
        bool valid;
        double cx, cy, r;
    } rows[] = {
        {"worked example", {0, 100, 100, 0, 200, 100}, true, 100, 100, 100},
        {"small circle", {10, 30, 30, 10, 50, 30}, true, 30, 30, 20},
        {"collinear", {0, 0, 50, 50, 100, 100}, false, 0, 0, 0},
        {"repeated point", {5, 5, 5, 5, 9, 1}, false, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const TRoddierFit f = FitRoddierCircle(r.p[0], r.p[1], r.p[2], r.p[3], r.p[4], r.p[5]);
        EXPECT_EQ(f.Valid, r.valid);
        // For an invalid fit, the centre and radius are left unchecked.
        if (!r.valid) continue;
        EXPECT_NEAR(f.Cx, r.cx, 1e-9);
        EXPECT_NEAR(f.Cy, r.cy, 1e-9);
        EXPECT_NEAR(f.R, r.r, 1e-9);
    }
}

TEST_F(TRoddierWindow, FitShowsTheCircleAndEnablesUseAsRef) {
    TRoddier* f = RoddierForm;
    EXPECT_FALSE(f->AdvGlassButton1->GetEnabled());
    Points(0, 100, 100, 0, 200, 100);
    UpdateRoddierCircle();
    EXPECT_EQ(f->cc->GetCaption(), "c=100,100");
    EXPECT_EQ(f->rc->GetCaption(), "r=100");
    EXPECT_TRUE(f->AdvGlassButton1->GetEnabled());
    EXPECT_TRUE(fit->GetVisible());
    // The bounds are the centre ± the radius: 100 − 100 = 0 and 100 + 100 = 200 in each direction.
    EXPECT_EQ(fit->GetBoundsRect(), TRect(0, 0, 200, 200));
    EXPECT_EQ(FitCentre.x, 100);
    EXPECT_EQ(FitRadius, 100);

    Points(0, 0, 50, 50, 100, 100);
    UpdateRoddierCircle();
    // After a failed fit, the captions show dashes and the fitted shape is hidden.
    EXPECT_EQ(f->cc->GetCaption(), "c=---,---");
    EXPECT_EQ(f->rc->GetCaption(), "r=----");
    EXPECT_FALSE(fit->GetVisible());
    EXPECT_FALSE(f->AdvGlassButton1->GetEnabled());

    Points(10, 30, 30, 10, 50, 30); // radius 20: the button keeps its state
    UpdateRoddierCircle();
    // The radius is padded to three characters. Because the collinear fit just disabled the
    // button, this case shows only that a radius of 20 does not enable it again.
    EXPECT_EQ(f->rc->GetCaption(), "r= 20");
    EXPECT_FALSE(f->AdvGlassButton1->GetEnabled());
}

TEST_F(TRoddierWindow, ReferenceCircleHandlers) {
    TRoddier* f = RoddierForm;
    EXPECT_EQ(f->size->GetPosition(), 100);
    EXPECT_EQ(f->SWidth->GetPosition(), 1);
    RefCentre = TPoint(300, 200);
    // The position acts as a radius around RefCentre. For size 50, 300 − 50 = 250 and 300 + 50 =
    // 350, giving the bounds (250,150,350,250).
    f->size->SetPosition(50);
    EXPECT_EQ(f->Label9->GetCaption(), " 50");
    EXPECT_EQ(ref->GetBoundsRect(), TRect(250, 150, 350, 250));
    f->SWidth->SetPosition(3);
    EXPECT_EQ(ref->GetPen()->GetWidth(), 3);
    // The check box shows or hides the reference circle and, together with it, enables or disables
    // the size bar.
    f->CheckBox1->SetChecked(true);
    EXPECT_TRUE(ref->GetVisible());
    EXPECT_TRUE(f->size->GetEnabled());
    f->CheckBox1->SetChecked(false);
    EXPECT_FALSE(ref->GetVisible());
    EXPECT_FALSE(f->size->GetEnabled());
    // "Use as Ref": the fitted circle becomes the reference.
    Points(0, 100, 100, 0, 200, 100);
    UpdateRoddierCircle();
    // The fitted centre becomes RefCentre, and the fitted radius of 100 becomes the size position.
    f->AdvGlassButton1Click(f->AdvGlassButton1);
    EXPECT_EQ(RefCentre.x, 100);
    EXPECT_EQ(RefCentre.y, 100);
    EXPECT_EQ(f->size->GetPosition(), 100);
    EXPECT_TRUE(ref->GetVisible());
    EXPECT_EQ(ref->GetBoundsRect(), TRect(0, 0, 200, 200));
}

TEST_F(TRoddierWindow, FormDescriptionReadWrittenAndReadAgain) {
    TRoddier* f = RoddierForm;
    TAdvOfficeColorSelector* sel = f->AdvOfficeColorSelector1;
    EXPECT_EQ(sel->GetTools()->Count(), 42);
    EXPECT_EQ(sel->GetSelectedColor(), clMaroon);
    EXPECT_EQ(sel->GetVersion(), "1.1.2.1"); // the stored "1.1.0.3" is ignored
    EXPECT_EQ(sel->GetCaption(), "Indicator Color");
    EXPECT_EQ(f->GetCaption(), "Roddier Capture Aid");
    EXPECT_EQ(f->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(f->GetBorderStyle(), bsToolWindow);
    EXPECT_EQ(f->size->GetMin(), 30);
    EXPECT_EQ(f->size->GetMax(), 300);
    // A round trip: the text written from the form is read into a fresh TRoddier, and writing that
    // copy again must give the same text. The tool count and one tool's colour are checked after
    // the read.
    const AnsiString first = WriteFormDescription(f);
    TForm owner(nullptr);
    auto* again = new TRoddier(&owner);
    ReadFormDescription(again, first, "written");
    EXPECT_EQ(again->AdvOfficeColorSelector1->GetTools()->Count(), 42);
    EXPECT_EQ(again->AdvOfficeColorSelector1->GetTools()->GetItem(7)->GetBackGroundColor(), 0x353333u);
    EXPECT_EQ(WriteFormDescription(again), first);
}

TEST_F(TRoddierWindow, AColourChoiceSetsTheReferencePen) {
    TRoddier* f = RoddierForm;
    f->Show();
    // The window must be showing before the selector can be clicked and can open its drop-down.
    ASSERT_TRUE(PumpUntil([&] { return f->Showing(); }));
    TAdvOfficeColorSelector* sel = f->AdvOfficeColorSelector1;
    // The render is saved only when the environment variable is set.
    if (const char* dir = std::getenv("SKARVEL_RENDER_DIR")) {
        f->Repaint();
        std::unique_ptr<TBitmap>(f->GrabImage())->SaveToFile(AnsiString(dir) + "/roddier.bmp");
    }
    // A press and release near the selector's top-left corner opens its grid of tools.
    sel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    sel->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TAdvSelectorPanel* grid = sel->GetItemPanel();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetItemIndex(), 9);                       // clMaroon (0x000080) is tool 9
    const TRect& r = grid->GetItems()->GetItem(17)->ItemRect; // clRed
    // MAKELPARAM packs x into the low word and y into the high word. Here they are the centre of
    // tool 17's rectangle.
    const LPARAM at = MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    // The move comes before the press, as it would with a real pointer.
    grid->Perform(WM_MOUSEMOVE, 0, at);
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(ref->GetPen()->GetColor(), clRed);
    // Choosing a colour closes the drop-down, so the test waits until it has gone.
    ASSERT_TRUE(PumpUntil([&] { return sel->GetDropDownWindow() == nullptr; }));
    f->Hide();
}

namespace {

// The main window read from its description (no start-up), with the aid handed its objects.
class RoddierModeTest : public ::testing::Test {
protected:
    // The main window is loaded from its description, and CreateRoddierAid hands the aid that
    // window's own rshape and Image2. The point counter is reset so that the first click starts a
    // new set of three points.
    void SetUp() override {
        window_ = std::make_unique<TMainWindowObjects>();
        ASSERT_TRUE(window_->Loaded);
        form_ = window_->Form;
        form_->CreateRoddierAid();
        ASSERT_EQ(RoddierRefShape, form_->rshape);
        ASSERT_EQ(RoddierImage2, form_->Image2);
        RoddierPointCount = 0;
    }
    void TearDown() override {
        window_.reset();
        RoddierForm = nullptr;
        RoddierRefShape = RoddierFitShape = nullptr;
        RoddierImage1 = RoddierImage2 = nullptr;
        RoddierItem = nullptr;
    }
    // Calls the main window's mouse-down handler directly, with Image1 as the sender and no shift
    // keys.
    void ClickImage(TMouseButton button, int x, int y) {
        form_->Image1MouseDown(form_->Image1, button, TShiftState(), x, y);
    }
    std::unique_ptr<TMainWindowObjects> window_;
    TForm1* form_ = nullptr;
};

} // namespace

TEST_F(RoddierModeTest, TheReferenceCircleStartsInTheSelectorsColour) {
    const TColor shown = RoddierForm->AdvOfficeColorSelector1->GetSelectedColor();
    // Colours are compared through ColorToRGB so that a named colour and its RGB value count as
    // equal.
    EXPECT_EQ(ColorToRGB(shown), ColorToRGB(clMaroon));
    EXPECT_EQ(ColorToRGB(form_->rshape->GetPen()->GetColor()), ColorToRGB(shown));
    // Drawn: the circle's pixels are the selector's colour, not black.
    form_->rshape->SetVisible(true);
    std::unique_ptr<TBitmap> shot(form_->rshape->GrabImage());
    int coloured = 0;
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x)
            coloured += ColorToRGB(shot->GetCanvas()->GetPixel(x, y)) == ColorToRGB(shown);
    // More than 20 pixels in the selector's colour shows that the outline really was drawn in it.
    EXPECT_GT(coloured, 20);
}

TEST_F(RoddierModeTest, TheTickingItemTurnsTheModeOnAndClicksTakeThePoints) {
    // With AutoCheck on, Click toggles Checked by itself. That is why one call turns the mode on.
    ASSERT_TRUE(form_->Roddier->GetAutoCheck());
    PreviewThread->Zoom = 200;
    form_->Roddier->Click();
    EXPECT_TRUE(form_->Roddier->GetChecked());
    EXPECT_TRUE(RoddierForm->GetVisible());
    // Turning the mode on resets the zoom from 200 to 100, ticks the 100% item and disables the
    // zoom menu.
    EXPECT_EQ(PreviewThread->Zoom, 100);
    EXPECT_TRUE(form_->N1001->GetChecked());
    EXPECT_FALSE(form_->ZOOM1->GetEnabled());
    EXPECT_FALSE(form_->rshape->GetVisible()); // the check box is off

    ClickImage(mbLeft, 0, 100);
    EXPECT_EQ(RoddierPointCount, 1);
    EXPECT_EQ(RoddierForm->x3->GetCaption(), "0");
    EXPECT_EQ(RoddierForm->y3->GetCaption(), "100");
    ClickImage(mbLeft, 100, 0);
    ClickImage(mbLeft, 200, 100);
    // The counter wraps back to 0 after the third point, and those three points give the same
    // circle as the worked example.
    EXPECT_EQ(RoddierPointCount, 0);
    EXPECT_EQ(RoddierForm->x1->GetCaption(), "0");
    EXPECT_EQ(RoddierForm->cc->GetCaption(), "c=100,100");
    EXPECT_EQ(RoddierForm->rc->GetCaption(), "r=100");
    EXPECT_TRUE(form_->cshape->GetVisible());
    EXPECT_TRUE(RoddierForm->AdvGlassButton1->GetEnabled());
    // A right click moves the reference circle's centre there.
    ClickImage(mbRight, 300, 200);
    // Click positions are relative to Image1, so its left and top are added to them. For example,
    // with Image1 at left L, a click at x = 300 gives RefCentre.x = L + 300.
    EXPECT_EQ(RefCentre.x, form_->Image1->GetLeft() + 300);
    EXPECT_EQ(RefCentre.y, form_->Image1->GetTop() + 200);
    // The shape is placed so that its centre lies on RefCentre, which means its left edge is half
    // its width to the left.
    EXPECT_EQ(form_->rshape->GetLeft(), form_->Image1->GetLeft() + 300 - form_->rshape->GetWidth() / 2);
    // Dragging the reference circle with the right button moves its centre with the pointer.
    TShape* r = form_->rshape;
    r->Show();
    form_->rshapeMouseDown(r, mbRight, TShiftState(), 50, 50);
    EXPECT_TRUE(RefCircleDragging);
    const int left = r->GetLeft();
    form_->rshapeMouseMove(r, TShiftState(), 60, 50);
    // A press at (50,50) and a move to (60,50) shift the shape by the 10-pixel difference.
    EXPECT_EQ(r->GetLeft(), left + 10);
    form_->rshapeMouseUp(r, mbRight, TShiftState(), 60, 50);
    EXPECT_FALSE(RefCircleDragging);
    form_->rshapeMouseMove(r, TShiftState(), 90, 50);
    // Once the button is released, pointer moves no longer shift the shape.
    EXPECT_EQ(r->GetLeft(), left + 10);
    // Hiding the window ends the mode.
    RoddierForm->Hide();
    // Hiding the aid unticks the item, re-enables the zoom menu and hides the fitted circle.
    EXPECT_FALSE(form_->Roddier->GetChecked());
    EXPECT_TRUE(form_->ZOOM1->GetEnabled());
    EXPECT_FALSE(form_->cshape->GetVisible());
}
