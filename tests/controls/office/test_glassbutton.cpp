// TAdvGlassButton: defaults, Down and group state machine, corner radius, picture choice,
// caption and picture placement per layout, caption line breaks, and rendering over a parent.
#include "office/AdvGlassButton.h"

#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "kernel/Kernel.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Drives TAdvGlassButton through synthetic window messages, direct setter calls and form
// descriptions, then checks its state getters, the placement, caption and shine helper functions,
// and pixels read back from its canvas. At and Click build mouse messages, and SetBitmapPicture
// fills a picture from a solid bitmap. Each fixture builds a parent panel or form that owns every
// button it adds, so buttons made with new are freed with it. Group tests call SetStyle or
// SetGroupIndex before SetDown, because a push button outside a group refuses Down. Rendering
// tests repaint before each read, since a pixel only reflects the last paint.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// A press and release of the left button at two points of the button.
void Click(TControl& c, int downX, int downY, int upX, int upY) {
    // Press, move and release are sent in that order, with the button flag held on the move as a
    // real drag would deliver it. Equal down and up points make a click without movement.
    c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(downX, downY));
    c.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(upX, upY));
    c.Perform(WM_LBUTTONUP, 0, At(upX, upY));
}

// Fills a w by h 24-bit bitmap with one colour and assigns it to the picture, which then counts as
// non-empty when the button chooses a picture.
void SetBitmapPicture(TGDIPPicture* p, int w, int h, TColor colour) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    bmp.GetCanvas()->GetBrush()->SetColor(colour);
    bmp.GetCanvas()->FillRect(TRect(0, 0, w, h));
    // The bottom-left pixel gets a colour distinct from the fill. The render test expects this
    // colour never to reach the screen, so this pixel acts as the picture's transparent key.
    bmp.GetCanvas()->SetPixel(0, h - 1, 0xFF00FF);
    p->Assign(&bmp);
}

// Gives each test a fresh parent panel. Add creates a 100 by 32 button owned and parented by the
// panel, at the given left offset and with its group index set; tests space buttons 120 apart so
// they do not overlap.
struct TGroupFixture : ::testing::Test {
    std::unique_ptr<TPanel> panel = std::make_unique<TPanel>(nullptr);
    TAdvGlassButton* Add(int group, int left) {
        auto* b = new TAdvGlassButton(panel.get());
        b->SetParent(panel.get());
        b->SetBounds(left, 0, 100, 32);
        b->SetGroupIndex(group);
        return b;
    }
};

} // namespace

TEST(AdvGlassButton, Defaults) {
    TAdvGlassButton b(nullptr);
    EXPECT_EQ(b.GetWidth(), 100);
    EXPECT_EQ(b.GetHeight(), 32);
    EXPECT_EQ(b.GetFont()->GetName(), "Tahoma");
    EXPECT_EQ(b.GetCornerRadius(), 4);
    EXPECT_EQ(b.GetGlowColor(), 0xFFBD8D);
    EXPECT_EQ(b.GetBackGroundSymbol(), TBackGroundSymbol::bsNone);
    EXPECT_EQ(b.GetShortCutHintPos(), shpTop);
    EXPECT_FALSE(b.GetTabStop());
    EXPECT_FALSE(b.GetShowHint());
    EXPECT_FALSE(b.GetLeaveTimer()->GetEnabled());
    EXPECT_EQ(b.GetLeaveTimer()->GetInterval(), 1u);
    EXPECT_EQ(b.GetVersion(), "1.2.1.1");
    b.SetVersion("9.9.9.9");
    EXPECT_EQ(b.GetVersion(), "1.2.1.1");
    EXPECT_EQ(b.GetVersionNr(), 0x01020101u);
}

// With group index 0 and the push style, Down is refused silently. That is why tests needing a
// down button first set a group or tasCheck.
TEST(AdvGlassButton, PushButtonOutsideAGroupCannotBeDown) {
    TAdvGlassButton b(nullptr);
    b.SetDown(true);
    EXPECT_FALSE(b.GetDown());
}

// A check button in group 0 can be down on its own, drawing state 2, the pressed look. Neither the
// parent nor another group-0 button receives CM_BUTTONPRESSED, so no sibling is told to release.
TEST_F(TGroupFixture, CheckButtonTakesDownWithPressedLookAndNoGroupMessage) {
    TAdvGlassButton* b = Add(0, 0);
    int announcements = 0;
    panel->OnMessage(CM_BUTTONPRESSED, [&](TMessage&) { ++announcements; });
    TAdvGlassButton* other = Add(0, 120);
    other->OnMessage(CM_BUTTONPRESSED, [&](TMessage&) { ++announcements; });
    b->SetStyle(tasCheck);
    b->SetDown(true);
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(b->GetDrawState(), 2);
    EXPECT_EQ(announcements, 0);
    b->SetDown(false);
    EXPECT_FALSE(b->GetDown());
    EXPECT_EQ(b->GetDrawState(), 0);
}

// Each case makes a fresh group-3 button and deletes it at the end, so the next case starts
// without a down member. A grouped down button draws with state 4, not the check button's 2.
// Without AllowAllUp, SetDown(false) is ignored and the group keeps its down button.
TEST_F(TGroupFixture, GroupedDownButtonStaysDownUnlessAllowAllUp) {
    struct TCase {
        const char* name;
        bool allowAllUp;
        bool downAfterRelease;
    };
    const TCase cases[] = {{"without AllowAllUp", false, true}, {"with AllowAllUp", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAdvGlassButton* b = Add(3, 0);
        b->SetAllowAllUp(c.allowAllUp);
        b->SetDown(true);
        EXPECT_TRUE(b->GetDown());
        EXPECT_EQ(b->GetDrawState(), 4);
        b->SetDown(false);
        EXPECT_EQ(b->GetDown(), c.downAfterRelease);
        delete b;
    }
}

// Clicking one group-1 button down releases the other, while the group-2 button set down first
// stays down. The second click releases at (12,12), still inside the 100 by 32 bounds, so it
// counts.
TEST_F(TGroupFixture, PressingTheSecondGroupedButtonReleasesTheFirst) {
    TAdvGlassButton* first = Add(1, 0);
    TAdvGlassButton* second = Add(1, 120);
    TAdvGlassButton* elsewhere = Add(2, 240);
    elsewhere->SetDown(true);
    Click(*first, 10, 10, 10, 10);
    EXPECT_TRUE(first->GetDown());
    Click(*second, 10, 10, 12, 12);
    EXPECT_TRUE(second->GetDown());
    EXPECT_FALSE(first->GetDown());
    EXPECT_EQ(first->GetDrawState(), 0);
    EXPECT_TRUE(elsewhere->GetDown()); // another group is left alone
    // Without AllowAllUp a click on the down button leaves it down.
    Click(*second, 10, 10, 10, 10);
    EXPECT_TRUE(second->GetDown());
}

// Setting AllowAllUp on one member spreads to the other members of group 5. So first, never set
// directly, can then be released.
TEST_F(TGroupFixture, MembersTakeTheAnnouncersAllowAllUp) {
    TAdvGlassButton* first = Add(5, 0);
    TAdvGlassButton* second = Add(5, 120);
    second->SetAllowAllUp(true);
    EXPECT_TRUE(first->GetAllowAllUp());
    first->SetDown(true);
    first->SetDown(false);
    EXPECT_FALSE(first->GetDown());
}

// A release at x 150 lies past the 100-pixel width, so the grouped button neither goes down nor
// fires OnClick. A release at (20,20), inside, does both.
TEST_F(TGroupFixture, GroupedButtonReleasedOutsideDoesNotToggle) {
    TAdvGlassButton* b = Add(1, 0);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    Click(*b, 10, 10, 150, 10);
    EXPECT_FALSE(b->GetDown());
    EXPECT_EQ(clicks, 0);
    Click(*b, 10, 10, 20, 20);
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TGroupFixture, CheckButtonTogglesAtEveryReleaseAndClicksOnlyInside) {
    TAdvGlassButton* b = Add(0, 0);
    b->SetStyle(tasCheck);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    struct TStep {
        const char* name;
        int upX, upY;
        bool down;
        int clicks;
    };
    // Each step presses at (10,10) and releases at the given point. Down flips on every release,
    // inside or outside, giving true, false, true, false. OnClick fires only for the inside
    // releases (50,16) and (1,1), raising clicks to 1 and then 2.
    const TStep steps[] = {{"inside", 50, 16, true, 1},
                           {"outside right", 150, 16, false, 1},
                           {"outside below", 50, 40, true, 1},
                           {"inside again", 1, 1, false, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Click(*b, 10, 10, s.upX, s.upY);
        EXPECT_EQ(b->GetDown(), s.down);
        EXPECT_EQ(clicks, s.clicks);
        // Tracking and Held are cleared after every release, wherever it lands.
        EXPECT_FALSE(b->GetTracking());
        EXPECT_FALSE(b->GetHeld());
    }
}

// Held and Tracking start at the press, and the draw state follows the pointer. It is 0 at x 300,
// outside, and back to 2 at (99,32), which this test treats as over the button. It returns to 0 at
// release, since a push button outside a group cannot stay down.
TEST(AdvGlassButton, PressingShowsThePressedStateWhileTracking) {
    TAdvGlassButton b(nullptr);
    b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_TRUE(b.GetHeld());
    EXPECT_TRUE(b.GetTracking());
    EXPECT_EQ(b.GetDrawState(), 2);
    b.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(300, 5));
    EXPECT_EQ(b.GetDrawState(), 0);
    b.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(99, 32));
    EXPECT_EQ(b.GetDrawState(), 2);
    b.Perform(WM_LBUTTONUP, 0, At(99, 32));
    EXPECT_EQ(b.GetDrawState(), 0);
}

// The radius is capped at half the height. At height 32, 50 becomes 16, a negative value is
// rejected and 16 is kept, and 3 is taken as is. At height 33 the cap is 33/2 = 16.
TEST(AdvGlassButton, CornerRadiusRules) {
    TAdvGlassButton b(nullptr);
    b.SetCornerRadius(50);
    EXPECT_EQ(b.GetCornerRadius(), 16);
    b.SetCornerRadius(-1);
    EXPECT_EQ(b.GetCornerRadius(), 16);
    b.SetCornerRadius(3);
    EXPECT_EQ(b.GetCornerRadius(), 3);
    b.SetHeight(33);
    b.SetCornerRadius(40);
    EXPECT_EQ(b.GetCornerRadius(), 16); // half the height, rounded toward zero
}

// The disabled picture is used only once it holds an image; until then a disabled button shows
// Picture. The down picture needs the button both held and hot. The press alone keeps Picture,
// CM_MOUSEENTER sets hot and starts the leave timer, and CM_MOUSELEAVE stops the timer again.
TEST(AdvGlassButton, PictureChoice) {
    TAdvGlassButton b(nullptr);
    SetBitmapPicture(b.GetPicture(), 8, 8, clRed);
    EXPECT_EQ(b.CurrentPicture(), b.GetPicture());
    b.SetEnabled(false);
    EXPECT_EQ(b.CurrentPicture(), b.GetPicture()); // empty PictureDisabled: Picture
    SetBitmapPicture(b.GetPictureDisabled(), 8, 8, clGray);
    EXPECT_EQ(b.CurrentPicture(), b.GetPictureDisabled());
    b.SetEnabled(true);
    SetBitmapPicture(b.GetPictureDown(), 8, 8, clBlue);
    b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(b.CurrentPicture(), b.GetPicture()); // held but not hot
    b.Perform(CM_MOUSEENTER);
    EXPECT_TRUE(b.GetHot());
    EXPECT_TRUE(b.GetLeaveTimer()->GetEnabled());
    EXPECT_EQ(b.CurrentPicture(), b.GetPictureDown());
    b.Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(b.GetHot());
    EXPECT_FALSE(b.GetLeaveTimer()->GetEnabled());
}

// Each expected value is written as the formula it checks, with pw2 = 18, the picture plus a
// spacing of 2. Left GDI+ gives max(2, 30 - 9) = 21, and left GDI gives (100-40-18)/2 = 21. Right
// gives 40 + (100-4-18-40)/2 + 4 = 63, right adjusted 80 and curved 72. Left adjusted curved gives
// 2 + 32/4 = 10, and top gives 41. Horizontal layouts centre the picture vertically at (32-16)/2 =
// 8.
TEST(AdvGlassButton, PicturePlacementByLayout) {
    // 100 x 32 button, 16 x 16 picture, a caption measured 40 x 14 (GDI+ box left 30).
    struct TCase {
        const char* name;
        TButtonLayout layout;
        bool curved, gdiPlus;
        int px, py;
    };
    const int W = 100, H = 32, pw = 16, ph = 16;
    const double bx = 30, tw = 40, th = 14;
    const int pw2 = pw + 2;
    // v is the height left after a 2-pixel margin, the picture and the caption, halved: here
    // round(32-2-16-14) = 0, so v = 0.
    const int v = std::max(0, static_cast<int>(std::nearbyint(H - 2 - ph - th)) / 2);
    // Top gives y = max(2, 0) = 2 with GDI+, and GDI's v - 4 is lifted back to 2. Bottom with GDI+
    // gives v + 16 = 16, exactly H - ph, so the picture touches the bottom edge. GDI keeps it at
    // 32 - 16 - 2 = 14.
    const TCase cases[] = {
        {"left, GDI+", blGlyphLeft, false, true, std::max(2, static_cast<int>(std::nearbyint(bx - pw2 / 2))),
         8},
        {"left, GDI", blGlyphLeft, false, false, std::max(2, static_cast<int>(W - tw - pw2) / 2), 8},
        {"left adjusted", blGlyphLeftAdjusted, false, true, 2, 8},
        {"left adjusted, curved", blGlyphLeftAdjusted, true, true, 2 + H / 4, 8},
        {"right", blGlyphRight, false, true, 40 + (W - 4 - pw2 - 40) / 2 + 4, 8},
        {"right adjusted", blGlyphRightAdjusted, false, true, W - pw2 - 2, 8},
        {"right adjusted, curved", blGlyphRightAdjusted, true, true, W - 28, 8},
        {"top, GDI+", blGlyphTop, false, true, (W - pw2) / 2, std::max(2, v)},
        {"top, GDI", blGlyphTop, false, false, (W - pw2) / 2, std::max(2, v - 4)},
        {"top adjusted", blGlyphTopAdjusted, false, true, 41, 2},
        {"bottom, GDI+ (just fits)", blGlyphBottom, false, true, (W - pw2) / 2, v + 16},
        {"bottom, GDI (held inside)", blGlyphBottom, false, false, (W - pw2) / 2, H - ph - 2},
        {"bottom adjusted, GDI", blGlyphBottomAdjusted, false, false, (W - pw2) / 2, H - ph - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a caption with box left 30 and size 40 by 14. Only the layout, the curved
        // shape and the renderer vary.
        const auto p = GlassButtonPlacement(c.layout, c.curved, c.gdiPlus, W, H, pw, ph, true, bx, tw, th);
        EXPECT_EQ(p.PictureX, c.px);
        EXPECT_EQ(p.PictureY, c.py);
    }
}

// Without a caption every layout centres the 16 by 16 picture, curved or not, since even layouts
// pass curved: (100-16)/2 = 42 and (32-16)/2 = 8.
TEST(AdvGlassButton, PictureCentredWithoutCaptionWhateverTheLayout) {
    for (int layout = blGlyphLeft; layout <= blGlyphBottomAdjusted; ++layout) {
        SCOPED_TRACE(layout);
        const auto p = GlassButtonPlacement(static_cast<TButtonLayout>(layout), layout % 2 == 0, true, 100,
                                            32, 16, 16, false, 0, 0, 0);
        EXPECT_EQ(p.PictureX, 42);
        EXPECT_EQ(p.PictureY, 8);
    }
}

// Without a picture the caption box starts at x 2 and spans 98 by the full height 32. In the top
// layout at height 60 the caption starts at 16, below the picture, and loses 2 + 16 = 18 of
// height, leaving 42. The GDI bottom-adjusted case loses 4 + 16, leaving 40.
TEST(AdvGlassButton, CaptionRectangles) {
    const auto noPicture = GlassButtonPlacement(blGlyphLeft, false, true, 100, 32, 0, 0, true, 30, 40, 14);
    EXPECT_FLOAT_EQ(noPicture.Caption.X, 2);
    EXPECT_FLOAT_EQ(noPicture.Caption.Y, 0);
    EXPECT_FLOAT_EQ(noPicture.Caption.Width, 98);
    EXPECT_FLOAT_EQ(noPicture.Caption.Height, 32);
    // The spacing of 2 belongs to the picture's width in the vertical layouts too.
    const auto top = GlassButtonPlacement(blGlyphTop, false, true, 100, 60, 16, 16, true, 30, 40, 14);
    EXPECT_FLOAT_EQ(top.Caption.Y, 16);
    EXPECT_FLOAT_EQ(top.Caption.Height, 60 - 2 - 16);
    EXPECT_EQ(top.PictureX, (100 - 18) / 2);
    const auto bottomGdi =
        GlassButtonPlacement(blGlyphBottomAdjusted, false, false, 100, 60, 16, 16, true, 0, 40, 14);
    EXPECT_FLOAT_EQ(bottomGdi.Caption.Height, 60 - 4 - 16);
}

// A backslash followed by n or N becomes one newline character. A backslash before any other
// character, or at the end of the text, stays unchanged.
TEST(AdvGlassButton, BackslashNIsOneLineBreak) {
    EXPECT_EQ(GlassButtonCaptionText("Start\\nCapture"), "Start\nCapture");
    EXPECT_EQ(GlassButtonCaptionText("A\\Nb\\n"), "A\nb\n");
    EXPECT_EQ(GlassButtonCaptionText("C:\\x"), "C:\\x");
    EXPECT_EQ(GlassButtonCaptionText("end\\"), "end\\");
}

// ---------------------------------------------------------------------------------------------
// Rendering over a coloured parent

namespace {

// Builds a 200 by 100 panel with no bevel, in kParent, painted before the button exists. The 100
// by 32 button sits at (20,20) with its own back colour, so its body differs from the parent.
struct TRenderFixture : ::testing::Test {
    std::unique_ptr<TPanel> panel = std::make_unique<TPanel>(nullptr);
    TAdvGlassButton* button = nullptr;
    static constexpr TColor kParent = 0x208040; // green-ish
    void SetUp() override {
        panel->SetBounds(0, 0, 200, 100);
        panel->SetColor(kParent);
        panel->SetBevelOuter(bvNone);
        panel->Repaint();
        button = new TAdvGlassButton(panel.get());
        button->SetParent(panel.get());
        button->SetBounds(20, 20, 100, 32);
        button->SetBackColor(0x603000);
    }
    // Repaints first, so the returned pixel, in button coordinates, reflects the current
    // properties.
    TColor Pixel(int x, int y) {
        button->Repaint();
        return button->GetCanvas()->GetPixel(x, y);
    }
};

// Sums the absolute differences of the three 8-bit channels at shifts 0, 8 and 16, giving 0 for
// equal colours and at most 765. The thresholds 30 and 60 used below are on this scale.
int Distance(TColor a, TColor b) {
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d += std::abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF));
    return d;
}

} // namespace

// The corners (0,0) and (99,31) lie outside the rounded body and show the parent's colour exactly,
// while (50,26) inside is tinted.
TEST_F(TRenderFixture, ParentShowsOutsideTheRoundedBody) {
    EXPECT_EQ(Pixel(0, 0), kParent);
    EXPECT_EQ(Pixel(99, 31), kParent);
    EXPECT_NE(Pixel(50, 26), kParent); // the tinted body
}

TEST_F(TRenderFixture, GlowOnlyWhenDown) {
    // Group 1 lets SetDown(true) stick. The same lower body pixel must then move by more than 30.
    button->SetGroupIndex(1);
    const TColor up = Pixel(50, 26);
    button->SetDown(true);
    const TColor down = Pixel(50, 26);
    EXPECT_GT(Distance(up, down), 30);
}

// A clNone symbol colour suppresses the symbol, so the pixel equals the bsNone rendering. With the
// symbol's own colour it differed by more than 60.
TEST_F(TRenderFixture, NoSymbolWithoutSymbolColour) {
    button->SetBackGroundSymbol(TBackGroundSymbol::bsRecord);
    const TColor with = Pixel(50, 16);
    button->SetBackGroundSymbolColor(clNone);
    const TColor without = Pixel(50, 16);
    button->SetBackGroundSymbol(TBackGroundSymbol::bsNone);
    EXPECT_EQ(without, Pixel(50, 16));
    EXPECT_GT(Distance(with, without), 60);
}

// With an empty caption the 16 by 16 picture is centred at (42,8), and its centre pixel is the
// fill colour. The bottom-left pixel (42,23) holds the key colour, which must not appear. (41,16),
// just left of the picture, is not picture.
TEST_F(TRenderFixture, PictureDrawnAtItsPlaceWithKeyColourLeftOut) {
    button->SetCaption("");
    SetBitmapPicture(button->GetPicture(), 16, 16, clRed);
    const TColor centre = Pixel(42 + 8, 8 + 8);
    EXPECT_EQ(centre, clRed);
    EXPECT_NE(Pixel(42, 8 + 15), 0xFF00FF);
    EXPECT_NE(Pixel(41, 16), clRed);
}

// Draws white 10-point text on a 100 by 60 button whose back and shine colours are 0. One text
// line must ink one band of rows, and the escaped break must ink two.
TEST_F(TRenderFixture, TwoLineCaptionInksTwoBands) {
    button->SetBounds(20, 20, 100, 60);
    button->GetFont()->SetColor(clWhite);
    button->GetFont()->SetSize(10);
    // Scans rows 4 to 55 and columns 10 to 89, marking a row inked once any pixel has both its red
    // and green channels above 0xC0.
    auto inkRows = [&](const AnsiString& caption) {
        button->SetCaption(caption);
        button->SetBackColor(0);
        button->SetShineColor(0);
        button->Repaint();
        TCanvas* c = button->GetCanvas();
        std::vector<bool> rows;
        for (int y = 4; y < 56; ++y) {
            bool ink = false;
            for (int x = 10; x < 90 && !ink; ++x)
                ink = (c->GetPixel(x, y) & 0xFF) > 0xC0 && ((c->GetPixel(x, y) >> 8) & 0xFF) > 0xC0;
            rows.push_back(ink);
        }
        int bands = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] && (i == 0 || !rows[i - 1])) ++bands;
        return bands;
    };
    EXPECT_EQ(inkRows("HH"), 1);
    EXPECT_EQ(inkRows("HH\\nHH"), 2);
}

// ---------------------------------------------------------------------------------------------
// Loading, keys, hot tracking

TEST_F(TGroupFixture, DownReadBeforeGroupIndexIsAppliedWhenLoadingEnds) {
    // Between BeginLoading and EndLoading, a Down written before GroupIndex is held back. It reads
    // false until loading ends, then applies with group 4 in place instead of being refused as for
    // an ungrouped push button.
    auto* b = new TAdvGlassButton(panel.get());
    b->SetParent(panel.get());
    b->BeginLoading();
    b->SetDown(true); // a form writes Down before GroupIndex
    b->SetGroupIndex(4);
    EXPECT_FALSE(b->GetDown());
    b->EndLoading();
    EXPECT_TRUE(b->GetDown());
}

// The reader sets each published property. Caption keeps the two-character backslash n as written,
// and Picture.Data hex 424D becomes the two bytes B and M.
TEST(AdvGlassButton, FormDescriptionSetsPublishedProperties) {
    TPanel root(nullptr);
    const AnsiString text = "object Panel1: TPanel\n"
                            "  object Button1: TAdvGlassButton\n"
                            "    Caption = 'Start\\nCapture'\n"
                            "    BackColor = clNavy\n"
                            "    BackGroundSymbol = bsRecord\n"
                            "    ButtonShape = btsCurvedRectangle\n"
                            "    Down = True\n"
                            "    GroupIndex = 2\n"
                            "    Layout = blGlyphTopAdjusted\n"
                            "    ShortCutHintPos = shpRightBottom\n"
                            "    Style = tasCheck\n"
                            "    OfficeHint.Title = 'Record'\n"
                            "    Picture.Data = {424D}\n"
                            "  end\n"
                            "end\n";
    ReadFormDescription(&root, text, "glass.form");
    auto* b = dynamic_cast<TAdvGlassButton*>(root.FindComponent("Button1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCaption(), "Start\\nCapture");
    EXPECT_EQ(b->GetBackColor(), clNavy);
    EXPECT_EQ(b->GetBackGroundSymbol(), TBackGroundSymbol::bsRecord);
    EXPECT_EQ(b->GetButtonShape(), btsCurvedRectangle);
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(b->GetLayout(), blGlyphTopAdjusted);
    EXPECT_EQ(b->GetShortCutHintPos(), shpRightBottom);
    EXPECT_EQ(b->GetOfficeHint()->GetTitle(), "Record");
    EXPECT_EQ(b->GetPicture()->Bytes(), (std::vector<BYTE>{'B', 'M'}));
}

// Return clicks only while the focused flag is on: WM_SETFOCUS sets it and WM_KILLFOCUS clears it.
// A space character also clicks.
TEST(AdvGlassButton, ReturnWhileFocusedAndSpaceClick) {
    TForm form(nullptr);
    form.Show();
    TAdvGlassButton b(&form);
    b.SetParent(&form);
    int clicks = 0;
    b.OnClick = [&](TObject*) { ++clicks; };
    b.Perform(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(clicks, 0); // not focused
    b.Perform(WM_SETFOCUS);
    EXPECT_TRUE(b.GetFocusedFlag());
    b.Perform(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(clicks, 1);
    b.Perform(WM_CHAR, ' ');
    EXPECT_EQ(clicks, 2);
    b.Perform(WM_KILLFOCUS);
    EXPECT_FALSE(b.GetFocusedFlag());
    b.Perform(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(clicks, 2);
}

// Relies on the real cursor and skips the test if the cursor already lies inside the 100 by 32
// button. Otherwise, after CM_MOUSEENTER, the message loop runs for up to 5000 ms until the leave
// timer finds the pointer elsewhere, clears hot and stops itself.
TEST(AdvGlassButton, LeavePollClearsHotOncePointerIsElsewhere) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 400, 300);
    TAdvGlassButton b(&panel);
    b.SetParent(&panel);
    b.SetBounds(150, 150, 100, 32);
    POINT pointer{};
    GetCursorPos(&pointer);
    const TPoint local = b.ScreenToClient(TPoint(pointer));
    if (local.x >= 0 && local.y >= 0 && local.x < 100 && local.y < 32)
        GTEST_SKIP() << "pointer is over the button";
    b.Perform(CM_MOUSEENTER);
    ASSERT_TRUE(b.GetHot());
    const DWORD start = GetTickCount();
    // The unsigned tick difference stays correct if GetTickCount wraps.
    while (b.GetHot() && GetTickCount() - start < 5000)
        Application->ProcessMessages();
    EXPECT_FALSE(b.GetHot());
    EXPECT_FALSE(b.GetLeaveTimer()->GetEnabled());
}

// below covers panel x 60 to 159, and button point 70 is panel x 90, inside both bodies. With
// ForceTransparent the white button underneath shows through the upper one, moving the pixel by
// more than 30.
TEST_F(TRenderFixture, ForceTransparentDrawsOverlappingGlassButtonsUnderneath) {
    auto* below = new TAdvGlassButton(panel.get());
    below->SetParent(panel.get());
    below->SetBounds(60, 20, 100, 32);
    below->SetBackColor(0xFFFFFF);
    const TColor plain = Pixel(70, 26); // where `below` overlaps `button`, inside both bodies
    button->SetForceTransparent(true);
    const TColor seeThrough = Pixel(70, 26);
    EXPECT_GT(Distance(plain, seeThrough), 30);
}

// The body is translucent: a red shape on the navy panel shows through where the button lies over it.
TEST(AdvGlassButton, BodyShowsTheParentsGraphicChildren) {
    // The shape covers panel x 0 to 69 and the button panel x 20 to 119. So button x 25 (panel 45)
    // lies over the shape, x 75 (panel 95) over the panel, and the red channel must be 60 higher
    // over the shape at three heights.
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    panel.SetColor(0x800000);
    panel.SetBevelOuter(bvNone);
    auto* shape = new TShape(&panel);
    shape->SetParent(&panel);
    shape->SetBounds(0, 0, 70, 100);
    shape->GetBrush()->SetColor(0x0000FF);
    shape->GetPen()->SetColor(0x0000FF);
    auto* button = new TAdvGlassButton(&panel);
    button->SetParent(&panel);
    button->SetBounds(20, 20, 100, 32); // half over the shape
    button->Repaint();
    auto red = [](TColor c) { return static_cast<int>(c & 0xFF); };
    TCanvas* canvas = button->GetCanvas();
    for (int y : {8, 16, 26}) {
        const TColor overShape = canvas->GetPixel(25, y), overPanel = canvas->GetPixel(75, y);
        EXPECT_GT(red(overShape), red(overPanel) + 60) << y;
    }
    // Button corner (0,0) is panel (20,20), over the shape. (99,0) is panel (119,20), over the
    // panel colour.
    EXPECT_EQ(canvas->GetPixel(0, 0), 0x0000FFu); // the corner outside the rounded body
    EXPECT_EQ(canvas->GetPixel(99, 0), 0x800000u);
}

// The shine height is (h-3)/2 + 1 for heights of at least 4: 4 gives 1, 5 gives 2 and 32 gives 15.
// A height or width of 3 gives 0.
TEST(AdvGlassButton, ShineNeedsFourPixelsOfHeight) {
    struct TCase {
        const char* name;
        int width, height, shine;
    };
    const TCase cases[] = {{"3 high: no shine", 100, 3, 0},
                           {"4 high: one pixel", 100, 4, 1},
                           {"5 high", 100, 5, 2},
                           {"default size: upper half", 100, 32, (32 - 3) / 2 + 1},
                           {"3 wide: no shine", 3, 32, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlassButtonShineHeight(c.width, c.height), c.shine);
    }
}

// ---------------------------------------------------------------------------------------------
// Action link and accelerator

namespace {
// The form owns the action list, the action and the button, so destroying the form frees them, and
// executed counts OnExecute calls. The action joins its list before any test links the button to
// it.
struct TGlassActionFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TActionList* list = new TActionList(form.get());
    TAction* action = new TAction(form.get());
    TAdvGlassButton* button = new TAdvGlassButton(form.get());
    int executed = 0;
    TGlassActionFixture() {
        action->SetActionList(list);
        action->SetCaption("&Record");
        action->OnExecute = [this](TObject*) { ++executed; };
        form->SetBounds(0, 0, 300, 120);
        button->SetParent(form.get());
        button->SetBounds(8, 8, 100, 32);
    }
};
} // namespace

// SetAction installs a TAdvGlassButtonActionLink and copies the action's caption. Disabling the
// action disables the button at once, but the draw state becomes 1 only at the next paint. After
// re-enabling, a click runs the action.
TEST_F(TGlassActionFixture, TheButtonUsesItsOwnActionLink) {
    button->SetAction(action);
    EXPECT_NE(dynamic_cast<TAdvGlassButtonActionLink*>(button->GetActionLink()), nullptr);
    EXPECT_EQ(button->GetCaption(), "&Record");
    action->SetEnabled(false);
    EXPECT_FALSE(button->GetEnabled());
    EXPECT_EQ(button->GetDrawState(), 0);
    button->Repaint();
    EXPECT_EQ(button->GetDrawState(), 1); // painted disabled
    action->SetEnabled(true);
    EXPECT_TRUE(button->GetEnabled());
    Click(*button, 10, 10, 10, 10);
    EXPECT_EQ(executed, 1);
}

// While its own group index is 0, the button follows the action's, including later changes. Once
// the button is given its own index, 9, the action's changes no longer reach it.
TEST_F(TGlassActionFixture, GroupIndexComesFromTheActionWhenTheButtonHasNone) {
    action->SetGroupIndex(5);
    button->SetAction(action);
    EXPECT_EQ(button->GetGroupIndex(), 5);
    action->SetGroupIndex(6);
    EXPECT_EQ(button->GetGroupIndex(), 6);
    // A button whose group the program changed keeps it.
    button->SetGroupIndex(9);
    action->SetGroupIndex(7);
    EXPECT_EQ(button->GetGroupIndex(), 9);
}

// With tasCheck, Checked drives Down both ways. SetDown(true) on the button alone makes Down and
// Checked differ, and the link then reports not linked. Setting Checked true makes them agree and
// relinks, so the later false reaches the button again.
TEST_F(TGlassActionFixture, CheckedOfTheActionSetsDown) {
    button->SetStyle(tasCheck);
    button->SetAction(action);
    action->SetChecked(true);
    EXPECT_TRUE(button->GetDown());
    action->SetChecked(false);
    EXPECT_FALSE(button->GetDown());
    // Linked only while the button's Down equals the action's Checked.
    auto* link = dynamic_cast<TAdvGlassButtonActionLink*>(button->GetActionLink());
    ASSERT_NE(link, nullptr);
    button->SetDown(true);
    EXPECT_FALSE(link->IsCheckedLinked());
    action->SetChecked(true);
    EXPECT_TRUE(button->GetDown());
    EXPECT_TRUE(link->IsCheckedLinked());
    action->SetChecked(false);
    EXPECT_FALSE(button->GetDown());
}

// The action's group index 1 puts the button in a group with other. Setting other down releases
// the button through the group, and that release also clears the action's Checked.
TEST_F(TGlassActionFixture, ReleasedByItsGroupTheButtonUnchecksItsAction) {
    action->SetGroupIndex(1);
    button->SetAction(action);
    action->SetChecked(true);
    ASSERT_TRUE(button->GetDown());
    auto* other = new TAdvGlassButton(form.get());
    other->SetParent(form.get());
    other->SetBounds(120, 8, 100, 32);
    other->SetGroupIndex(1);
    other->SetDown(true);
    EXPECT_FALSE(button->GetDown());
    EXPECT_FALSE(action->GetChecked());
}

namespace {
// The panel takes tab stop so it can hold focus, since the buttons have none by default. The
// captions give accelerator s to button and t to other, and only button counts clicks.
struct TGlassAccelFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* panel = new TPanel(form.get());
    TAdvGlassButton* button = new TAdvGlassButton(form.get());
    TAdvGlassButton* other = new TAdvGlassButton(form.get());
    int clicks = 0;
    TGlassAccelFixture() {
        form->SetBounds(0, 0, 300, 160);
        panel->SetParent(form.get());
        panel->SetBounds(0, 0, 300, 100);
        panel->SetTabStop(true);
        button->SetParent(panel);
        button->SetBounds(8, 8, 100, 32);
        button->SetCaption("&Start");
        button->OnClick = [this](TObject*) { ++clicks; };
        other->SetParent(panel);
        other->SetBounds(120, 8, 100, 32);
        other->SetCaption("S&top");
        form->Show();
    }
};

// Alt held around one key, released whatever happens to the test.
struct TAltKey {
    // Presses Alt, then presses and releases the key, through the system input queue.
    explicit TAltKey(WORD vk) {
        keybd_event(static_cast<BYTE>(VK_MENU), 0, 0, 0);
        keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
        keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
    }
    // Releasing Alt and calling ProcessPendingMessages here means a failed expectation inside the
    // scope still leaves Alt up.
    ~TAltKey() {
        keybd_event(static_cast<BYTE>(VK_MENU), 0, KEYEVENTF_KEYUP, 0);
        ProcessPendingMessages();
    }
};
} // namespace

// CM_DIALOGCHAR returns 1 when a control takes the character. s clicks button, x matches nothing,
// and t is taken by other without touching clicks. Once disabled, button no longer answers s.
TEST_F(TGlassAccelFixture, DialogCharacterOfTheAcceleratorClicks) {
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 's'), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'x'), 0);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 't'), 1); // taken by the other button
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(false);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 's'), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TGlassAccelFixture, AltAndTheAcceleratorClicksTheButton) {
    // Focus moves to the panel and the loop is pumped until it holds, before any key is sent.
    panel->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return panel->Focused(); }, std::chrono::seconds(5)));
    {
        TAltKey key('S');
        EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, std::chrono::seconds(5)));
    }
    int otherClicks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    {
        // Alt+Q finds no owner, then Alt+T clicks other. The two destructors release Alt in
        // reverse order, and clicks staying 1 shows neither key reached button.
        TAltKey key('Q'); // no button has it
        TAltKey key2('T');
        EXPECT_TRUE(PumpUntil([&] { return otherClicks == 1; }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(clicks, 1);
}

// The button is written before the action list yet ends up linked to Capture1. It takes the
// action's caption and, having no group of its own, group index 4. As a check button it then
// follows Checked.
TEST(AdvGlassButton, FormDescriptionLinksTheButtonToItsAction) {
    const char text[] = R"(object GlassForm: TForm
  object Capture: TAdvGlassButton
    Left = 8
    Top = 8
    Action = Capture1
    Style = tasCheck
  end
  object ActionList1: TActionList
    object Capture1: TAction
      Caption = '&Capture'
      GroupIndex = 4
    end
  end
end
)";
    TForm form(nullptr);
    ReadFormDescription(&form, text, "Glass.form");
    auto* button = dynamic_cast<TAdvGlassButton*>(form.FindComponent("Capture"));
    auto* action = dynamic_cast<TAction*>(form.FindComponent("Capture1"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(button->GetAction(), action);
    EXPECT_EQ(button->GetCaption(), "&Capture");
    EXPECT_EQ(button->GetGroupIndex(), 4);
    action->SetChecked(true);
    EXPECT_TRUE(button->GetDown());
}
