// TAdvCustomGlowButton: appearance defaults and colour routines, the colour set of a paint, the
// drop-down areas, auto size, glyph placement, fades, repeat clicks, keys, groups and hot tracking.
#include "office/AdvGlowButton.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Packs client coordinates into a mouse message's lParam, with x in the low word and y in the high
// word. This lets the tests Perform WM_LBUTTONDOWN, WM_LBUTTONUP and WM_MOUSEMOVE directly.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// A glow button shown on a form of its own, with the pointer parked away from it.
struct TShownButton : ::testing::Test {
    // The form is the only object the fixture frees itself; the button is created with the form as
    // its owner, so it goes with the form.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TAdvGlowButton* button = nullptr;
    void SetUp() override {
        form->SetBounds(50, 50, 300, 200);
        button = new TAdvGlowButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(20, 20, 100, 41);
        form->Show();
        // ClientToScreen and SetCursorPos need a window that is really on screen, so setup fails
        // early if the form never becomes showing.
        ASSERT_TRUE(PumpUntil([&] { return form->Showing(); }));
    }
    // Moves the real system pointer onto a client point of the button without sending the button
    // any message, so a test can put the pointer inside unannounced.
    void PointerOver(int x, int y) {
        const TPoint p = button->ClientToScreen(TPoint(x, y));
        SetCursorPos(p.x, p.y);
    }
};

} // namespace

// Each row carries a name for SCOPED_TRACE, so a failure names its colour. Derived rows are
// checked against ChangeColorBrightness of a base colour rather than a literal, which tests the
// derivation itself.
TEST(GlowAppearance, DefaultsWithDerivedColours) {
    TGlowButtonAppearance a;
    struct {
        const char* name;
        TColor got, want;
    } rows[] = {
        {"BorderColor", a.GetBorderColor(), 0xC0C0C0},
        {"BorderColorHot", a.GetBorderColorHot(), 0xFF0000},
        {"BorderColorDown", a.GetBorderColorDown(), 0x800000},
        {"ColorHot", a.GetColorHot(), 0xF5F0E1},
        {"ColorDown (225 x 0.9 = 202.5 to even)", a.GetColorDown(), 0xF5D8CA},
        {"ColorDownTo", a.GetColorDownTo(), ChangeColorBrightness(0xF9D2B2, -10, -10, 0)},
        {"ColorMirrorDown", a.GetColorMirrorDown(), ChangeColorBrightness(0xF5C8AD, -10, -10, 0)},
        {"ColorChecked", a.GetColorChecked(), 0xF5D8CA},
        {"ColorMirrorCheckedTo", a.GetColorMirrorCheckedTo(), ChangeColorBrightness(0xFFF8F4, -10, -10, 0)},
        {"ColorDisabled", a.GetColorDisabled(), 0xF2F2F2},
        {"ColorMirrorDisabled", a.GetColorMirrorDisabled(), 0xB6B6B6},
        {"ColorMirrorDisabledTo", a.GetColorMirrorDisabledTo(), 0xF2F2F2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }
    EXPECT_EQ(a.GetGradientHot(), ggRadial);
    EXPECT_EQ(a.GetGradientMirrorChecked(), ggVertical);
    EXPECT_TRUE(a.GetSystemFont());
}

TEST(GlowAppearance, SettersNotifyOnlyOnChangeAndAssignCopiesEverything) {
    TGlowButtonAppearance a, b;
    int changes = 0;
    a.OnChange = [&](TObject*) { ++changes; };
    // Setting white first raises no change, which shows that white is the default Color and that
    // setters compare before they notify.
    a.SetColor(clWhite);
    EXPECT_EQ(changes, 0);
    a.SetColor(clRed);
    EXPECT_EQ(changes, 1);
    b.SetColorHot(0x123456);
    b.SetGradientDown(ggDiagonalForward);
    // At this point a differs from b in three properties: Color (red against white), ColorHot and
    // GradientDown.
    a.Assign(&b);
    EXPECT_EQ(a.GetColor(), clWhite);
    EXPECT_EQ(a.GetColorHot(), 0x123456u);
    EXPECT_EQ(a.GetGradientDown(), ggDiagonalForward);
    EXPECT_EQ(changes, 4); // Color back, ColorHot, GradientDown
}

// Bytes run red, green, blue from low to high. For 0xF5F0E1, a change of -10 scales red 225 to
// 202.5, which becomes 202 (0xCA), and green 240 to 216 (0xD8), giving 0xF5D8CA. Green 255 × 0.9 =
// 229.5 becomes 230 (0xE6). BlendColor weights colour 1 by the percent, so 255 × 0.4 = 102 = 0x66.
TEST(GlowColours, BrightnessAndBlend) {
    struct {
        const char* name;
        TColor got, want;
    } rows[] = {
        {"black brightened 10 becomes 10 per channel", ChangeColorBrightness(clBlack, 10, 10, 10), 0x0A0A0A},
        {"white never grows", ChangeColorBrightness(clWhite, 10, 10, 10), 0xFFFFFF},
        {"darker by 10 rounds to even", ChangeColorBrightness(0xF5F0E1, -10, -10, 0), 0xF5D8CA},
        {"negative change on zero stays zero", ChangeColorBrightness(0x00FF00, -10, -10, -10), 0x00E600},
        {"system colour resolved", ChangeColorBrightness(clWindow, 0, 0, 0), ColorToRGB(clWindow)},
        {"blend half rounds 127.5 up to 128", BlendColor(clWhite, clBlack, 50), 0x808080},
        {"blend 100 gives colour 1 unresolved", BlendColor(clBtnFace, clBlack, 100), clBtnFace},
        {"blend 0 gives colour 2", BlendColor(clWhite, clRed, 0), clRed},
        {"blend 40", BlendColor(0x0000FF, 0x000000, 40), 0x000066},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }
}

// The five reference sets come straight from the state kinds; every paint state below must resolve
// to one of them or to a blend between two.
TEST(GlowColours, ColourSetFromStateFlagsAndLevels) {
    TGlowButtonAppearance a;
    const TGlowColorSet normal = GlowColorSetOf(a, gskNormal), hot = GlowColorSetOf(a, gskHot),
                        down = GlowColorSetOf(a, gskDown), checked = GlowColorSetOf(a, gskChecked),
                        disabled = GlowColorSetOf(a, gskDisabled);
    // While a hot fade runs, the colours blend hot over normal by HotLevel, 40 here, and the set
    // still carries the pressed look.
    TGlowPaintState hover;
    hover.HotDrawing = true;
    hover.MouseIn = true;
    hover.FadeRunning = true;
    hover.HotLevel = 40;
    const TGlowColorSet fading = GlowPaintColors(a, hover);
    EXPECT_EQ(fading.Color, BlendColor(hot.Color, normal.Color, 40));
    EXPECT_EQ(fading.BorderColor, BlendColor(hot.BorderColor, normal.BorderColor, 40));
    EXPECT_TRUE(fading.PressedLook);

    // With DrawState 1, a disabled button takes the disabled set only while ShowDisabled keeps its
    // default; once that is cleared it paints as normal.
    TGlowPaintState off;
    off.Enabled = false;
    off.DrawState = 1;
    EXPECT_EQ(GlowPaintColors(a, off), disabled);
    off.ShowDisabled = false;
    EXPECT_EQ(GlowPaintColors(a, off), normal);

    // DrawState 2 on its own is enough for the down colour and the pressed look.
    TGlowPaintState pressed;
    pressed.DrawState = 2;
    EXPECT_TRUE(GlowPaintColors(a, pressed).PressedLook);
    EXPECT_EQ(GlowPaintColors(a, pressed).Color, down.Color);

    // A check-style button that is down and pressed blends from down to checked as its fade runs.
    TGlowPaintState check;
    check.CheckStyle = true;
    check.DrawState = 2;
    check.Pressed = true;
    check.FadeRunning = true;
    check.DownLevel = 60;
    const TGlowColorSet c = GlowPaintColors(a, check);
    EXPECT_EQ(c.Color, BlendColor(down.Color, checked.Color, 60));
    EXPECT_EQ(c.ColorMirrorTo, BlendColor(down.ColorMirrorTo, checked.ColorMirrorTo, 60));
    // The border does not blend: at level 60 it is already the checked border.
    EXPECT_EQ(c.BorderColor, checked.BorderColor);

    // Focus with FocusType ftHot paints with the hot colour even though no hover flags are set.
    TGlowPaintState focusedHot;
    focusedHot.Focused = true;
    focusedHot.FocusType = ftHot;
    EXPECT_EQ(GlowPaintColors(a, focusedHot).Color, hot.Color);

    // A button that is not standalone and whose press has started keeps the normal border even at
    // DrawState 2.
    TGlowPaintState joined;
    joined.DrawState = 2;
    joined.Standalone = false;
    joined.PressStarted = true;
    EXPECT_EQ(GlowPaintColors(a, joined).BorderColor, normal.BorderColor);
}

// With width 80, a size of 13 starts the area at 80 − 13 = 67 and a size of 12 starts it at 68. So
// x = 67 is in the press area but not in the hover part.
TEST(GlowRules, DropDownAreasOfAnEightyPixelSplitButton) {
    struct {
        const char* name;
        int x;
        bool press, hover;
    } rows[] = {
        {"main part", 10, false, false},
        {"last of the main part", 66, false, false},
        {"press area starts 13 from the right", 67, true, false},
        {"hover part starts 12 from the right", 68, true, true},
        {"right edge", 79, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GlowInDropDownArea(r.x, 5, 80, 24, dpRight, 13), r.press);
        EXPECT_EQ(GlowInDropDownArea(r.x, 5, 80, 24, dpRight, 12), r.hover);
    }
    // At the bottom the size counts up from the height: 40 − 12 = 28. So y = 28 is inside even at
    // x = 0, and y = 27 is outside even at the right edge.
    EXPECT_TRUE(GlowInDropDownArea(0, 28, 80, 40, dpBottom, 12));
    EXPECT_FALSE(GlowInDropDownArea(79, 27, 80, 40, dpBottom, 12));
}

// With 50 × 20 content and arguments 2, 1, 1, the width is 3 × 2 + 50 + 2 + 2 × 1 = 60 and the
// height is 2 × 2 + 20 + 2 × 1 = 26. A drop-down part adds 13 to the width when at the right, or
// to the height when at the bottom.
TEST(GlowRules, AutoSizeAndCentredGlyph) {
    struct {
        const char* name;
        bool dropDown;
        TDropDownPosition pos;
        TSize want;
    } rows[] = {
        {"plain", false, dpRight, {3 * 2 + 50 + 2 + 2 * 1, 2 * 2 + 20 + 2 * 1}},
        {"part at the right", true, dpRight, {60 + 13, 26}},
        {"part at the bottom", true, dpBottom, {60, 26 + 13}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const TSize s = GlowAutoSize(50, 20, 2, 1, 1, r.dropDown, r.pos);
        EXPECT_EQ(s.cx, r.want.cx);
        EXPECT_EQ(s.cy, r.want.cy);
    }
    // 60 x 24 with the part at the right: a face of 47, less 8, centres a 16-pixel glyph at 11.
    const TPoint p = GlowCentredPicture(60 - 13, 24, 16, 16, true, dpRight);
    EXPECT_EQ(p.x, 11);
    // Vertically the glyph sits at (24 − 16) / 2 = 4, and horizontally (47 − 8 − 16) / 2 = 23 / 2
    // truncates to 11.
    EXPECT_EQ(p.y, 4);
    // Without a drop-down part nothing is taken off the face: (100 − 16) / 2 = 42.
    EXPECT_EQ(GlowCentredPicture(100, 41, 16, 16, false, dpRight).x, 42);
}

// A button without an owner starts at 100 × 41, reports a fixed version that SetVersion leaves
// untouched, and has the 400 and 100 repeat pauses used by the repeat timer.
TEST(GlowButton, DefaultsVersionAndStyleInterface) {
    TAdvGlowButton b(nullptr);
    EXPECT_EQ(b.GetWidth(), 100);
    EXPECT_EQ(b.GetHeight(), 41);
    EXPECT_EQ(b.GetVersion(), "1.8.3.0");
    b.SetVersion("2.0.0.0");
    EXPECT_EQ(b.GetVersion(), "1.8.3.0");
    EXPECT_TRUE(b.GetDoubleBuffered());
    EXPECT_EQ(b.GetNotesFont()->GetName(), "Tahoma");
    EXPECT_EQ(b.GetNotesFont()->GetSize(), 8);
    EXPECT_EQ(b.GetInitRepeatPause(), 400);
    EXPECT_EQ(b.GetRepeatPause(), 100);
    void* itf = nullptr;
    // The style interface is fetched through QueryInterface and released by hand. The last check
    // shows that Release does not destroy the button, which lives as long as its stack variable.
    ASSERT_EQ(b.QueryInterface(IComponentStyle::IID, &itf), IInterface::ResultOk);
    auto* style = static_cast<IComponentStyle*>(itf);
    const TColor before = b.GetAppearance()->GetColor();
    // Style values 8 and 12 keep the appearance colour, while 0 replaces it.
    style->SetComponentStyle(8);
    EXPECT_EQ(b.GetAppearance()->GetColor(), before);
    style->SetComponentStyle(12);
    EXPECT_EQ(b.GetAppearance()->GetColor(), before);
    style->SetComponentStyle(0);
    EXPECT_NE(b.GetAppearance()->GetColor(), before);
    style->Release();
    EXPECT_EQ(b.GetWidth(), 100); // still alive
}

// The panel owns all three buttons and frees them when it goes out of scope.
TEST(GlowButton, DownRulesAndGroups) {
    TPanel panel(nullptr);
    auto* a = new TAdvGlowButton(&panel);
    auto* b = new TAdvGlowButton(&panel);
    a->SetParent(&panel);
    b->SetParent(&panel);
    // Outside a group, a push button does not take the down state.
    a->SetDown(true);
    EXPECT_FALSE(a->GetDown()); // a push button outside a group
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    a->SetDown(true);
    EXPECT_TRUE(a->GetDown());
    // A down push button in a group reports draw state 4, while a down check-style button reports
    // 2.
    EXPECT_EQ(a->GetDrawState(), 4);
    // Putting b down under the same group index releases a.
    b->SetDown(true);
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    b->SetDown(false);
    EXPECT_TRUE(b->GetDown()); // stays down without AllowAllUp
    auto* c = new TAdvGlowButton(&panel);
    c->SetStyle(tasCheck);
    c->SetDown(true);
    EXPECT_TRUE(c->GetDown());
    EXPECT_EQ(c->GetDrawState(), 2);
}

// CM_MOUSEENTER alone makes the button hot and creates the 30 ms fade timer, which steps 20 per
// tick from phase 0. FadeTick is called directly, so nothing waits on the timer.
TEST(GlowButton, HoverFadeTicksAndLeavingRestartsAtHundred) {
    TAdvGlowButton b(nullptr);
    b.Perform(CM_MOUSEENTER);
    EXPECT_TRUE(b.GetHot());
    ASSERT_NE(b.GetFadeTimer(), nullptr);
    EXPECT_EQ(b.GetFadeTimer()->GetInterval(), 30u);
    EXPECT_EQ(b.GetFadeStep(), 20);
    EXPECT_EQ(b.GetFadePhase(), 0);
    for (int i = 1; i <= 2; ++i)
        b.FadeTick();
    EXPECT_EQ(b.GetHotLevel(), 40);
    // Leaving half-way fades out from 100, not from 40.
    b.Perform(CM_MOUSELEAVE);
    EXPECT_EQ(b.GetHotLevel(), 100);
    EXPECT_EQ(b.GetFadeStep(), -20);
    // Fading out from 100 by −20 takes five ticks to reach 0 (80, 60, 40, 20, 0) and a sixth that
    // ends the fade and clears the timer. The cap of 20 stops the loop if the timer never goes.
    int ticks = 0;
    while (b.GetFadeTimer() && ticks < 20) {
        b.FadeTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 6); // five steps and the finishing one
    EXPECT_EQ(b.GetHotLevel(), 0);
    EXPECT_EQ(b.GetFadePhase(), 2);
}

// A press with RepeatClick starts the repeat timer at the 400 ms initial pause and the press fade
// in phase 1; the press itself raises no click.
TEST(GlowButton, PressFadeAndRepeatTiming) {
    TAdvGlowButton b(nullptr);
    int clicks = 0;
    b.OnClick = [&](TObject*) { ++clicks; };
    b.SetRepeatClick(true);
    b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    ASSERT_NE(b.GetRepeatTimer(), nullptr);
    EXPECT_TRUE(b.GetRepeatTimer()->GetEnabled());
    EXPECT_EQ(b.GetRepeatTimer()->GetInterval(), 400u);
    EXPECT_EQ(b.GetFadePhase(), 1);
    EXPECT_EQ(b.GetDrawState(), 2);
    EXPECT_EQ(clicks, 0);
    // The first repeat clicks and switches the interval to the 100 ms repeat pause.
    b.RepeatTimerTick(); // the first repeat after 400 ms
    EXPECT_EQ(b.GetRepeatTimer()->GetInterval(), 100u);
    EXPECT_EQ(clicks, 1);
    b.RepeatTimerTick();
    EXPECT_EQ(clicks, 2);
    // Releasing disables the repeat timer, so a later direct RepeatTimerTick adds no click. The
    // fade turns to −20, and running it out ends the pressed state.
    b.Perform(WM_LBUTTONUP, 0, At(10, 10));
    EXPECT_FALSE(b.GetRepeatTimer()->GetEnabled());
    EXPECT_EQ(clicks, 3); // the release inside clicks once more
    b.RepeatTimerTick();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(b.GetFadeStep(), -20);
    while (b.GetFadeTimer())
        b.FadeTick();
    EXPECT_FALSE(b.GetPressed());
}

// On an 80-pixel drop-down button the part starts at x = 67. A press and release at 40 clicks,
// while a press at 70 raises OnDropDown on the press itself.
TEST(GlowButton, DropDownPartTakesOnlyPressesInItsArea) {
    TAdvGlowButton b(nullptr);
    b.SetBounds(0, 0, 80, 24);
    b.SetDropDownButton(true);
    int drops = 0, clicks = 0;
    b.OnDropDown = [&](TObject*) { ++drops; };
    b.OnClick = [&](TObject*) { ++clicks; };
    b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
    b.Perform(WM_LBUTTONUP, 0, At(40, 10));
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(clicks, 1);
    b.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(70, 10));
    EXPECT_EQ(drops, 1);
    // InDropDownArea follows mouse moves whether or not the left button is held; x = 60 lies left
    // of 67.
    b.Perform(WM_MOUSEMOVE, MK_LBUTTON, At(70, 10));
    EXPECT_TRUE(b.GetInDropDownArea());
    b.Perform(WM_MOUSEMOVE, 0, At(60, 10));
    EXPECT_FALSE(b.GetInDropDownArea());
}

TEST(GlowButton, F4OpensTheDropDownMenu) {
    TAdvGlowButton b(nullptr);
    TPopupMenu menu(nullptr);
    int drops = 0;
    b.OnDropDown = [&](TObject*) { ++drops; };
    WORD f4 = VK_F4;
    // F4 arrives as a plain WM_KEYDOWN. With no drop-down menu it does nothing; with one it raises
    // OnDropDown and leaves draw state 0.
    b.Perform(WM_KEYDOWN, f4, 0);
    EXPECT_EQ(drops, 0); // no menu: nothing
    b.SetDropDownMenu(&menu);
    b.Perform(WM_KEYDOWN, f4, 0);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(b.GetDrawState(), 0);
}

// The edit gives the form a focusable control that is not a glow button, so focus can move off the
// glow buttons.
TEST_F(TShownButton, EscapeClicksTheCancelButtonAndReturnTheDefault) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(150, 20, 80, 24);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // CM_DIALOGKEY returns 0 while no button claims the key. It returns 1, with a click, once
    // Cancel (for Escape) or Default (for Return) is set.
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_ESCAPE), 0);
    button->SetCancel(true);
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_ESCAPE), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_RETURN), 0);
    button->SetDefault(true);
    EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_RETURN), 1);
    EXPECT_EQ(clicks, 2);
    // Focus on another glow button takes the default frame away from this one.
    auto* other = new TAdvGlowButton(form.get());
    other->SetParent(form.get());
    // The focused control travels in lParam as a TControl pointer. Focus on another glow button
    // clears this button's active default, and focus on the edit restores it.
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(other)));
    EXPECT_FALSE(button->GetActiveDefault());
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(edit)));
    EXPECT_TRUE(button->GetActiveDefault());
}

TEST_F(TShownButton, AMissedEnterIsMadeGoodAtTheNextMove) {
    // The pointer is inside with no CM_MOUSEENTER sent, so the button stays cold until a
    // WM_MOUSEMOVE makes up the missed enter and starts the fade.
    PointerOver(30, 20);
    EXPECT_FALSE(button->GetHot());
    button->Perform(WM_MOUSEMOVE, 0, At(30, 20));
    EXPECT_TRUE(button->GetHot());
    EXPECT_TRUE(button->GetMouseIn());
    EXPECT_NE(button->GetFadeTimer(), nullptr);
    // A click released inside keeps mouse-in and sends no further enter.
    int enters = 0;
    // Counting enters from here on shows that the press and release do not raise OnMouseEnter
    // again.
    button->OnMouseEnter = [&](TObject*) { ++enters; };
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 20));
    button->Perform(WM_LBUTTONUP, 0, At(30, 20));
    EXPECT_EQ(enters, 0);
    EXPECT_TRUE(button->GetMouseIn());
    // The pointer gone elsewhere: the next move's re-check leaves.
    SetCursorPos(0, 0);
    // This press and release run with the pointer at the screen corner, and afterwards the button
    // is neither mouse-in nor hot.
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 20));
    button->Perform(WM_LBUTTONUP, 0, At(30, 20));
    EXPECT_FALSE(button->GetMouseIn());
    EXPECT_FALSE(button->GetHot());
}
