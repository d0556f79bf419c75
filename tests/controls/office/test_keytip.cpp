// Key tips: placement beside a button, the window's least width, its 16 gradient bands, and the
// glass button's show and hide requests.
#include "office/AdvGlassButton.h"
#include "office/AdvGlowButton.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// One placement row: a trace name, the side, the button's top-left corner, the button's width and
// height, then the tip's width and height.
struct TPlacementCase {
    const char* name;
    TShortCutHintPos pos;
    TPoint button;
    int bw, bh, tw, th;
};

// Reference formula: the tip is centred along the chosen edge with half of it over that edge, and
// every other position returns current untouched. For shpLeft with the button at (100, 200), 80 by
// 30, and a 40 by 16 tip: x = 100 - 20 = 80, y = 200 + (30 - 16) / 2 = 207.
TPoint Expected(const TPlacementCase& c, const TPoint& current) {
    switch (c.pos) {
    case shpLeft:
        return TPoint(c.button.x - c.tw / 2, c.button.y + (c.bh - c.th) / 2);
    case shpTop:
        return TPoint(c.button.x + (c.bw - c.tw) / 2, c.button.y - c.th / 2);
    case shpRight:
        return TPoint(c.button.x + c.bw - c.tw / 2, c.button.y + (c.bh - c.th) / 2);
    case shpBottom:
        return TPoint(c.button.x + (c.bw - c.tw) / 2, c.button.y + c.bh - c.th / 2);
    default:
        return current;
    }
}

} // namespace

TEST(ShortCutHint, PlacementBySide) {
    // Integer division truncates toward zero, so in the wider-tip row x = 10 + (20 - 41) / 2 = 10
    // - 10 = 0 and y = 10 - 15 / 2 = 3.
    const TPlacementCase cases[] = {
        {"left", shpLeft, TPoint(100, 200), 80, 30, 40, 16},
        {"top", shpTop, TPoint(100, 200), 80, 30, 40, 16},
        {"right", shpRight, TPoint(100, 200), 80, 30, 40, 16},
        {"bottom", shpBottom, TPoint(100, 200), 80, 30, 40, 16},
        {"odd sizes truncate toward zero", shpLeft, TPoint(-7, -3), 31, 21, 13, 9},
        {"tip wider than button", shpTop, TPoint(10, 10), 20, 20, 41, 15},
        {"corner keeps last place", shpTopLeft, TPoint(100, 200), 80, 30, 40, 16},
        {"centre keeps last place", shpCenter, TPoint(100, 200), 80, 30, 40, 16},
        {"last position keeps last place", shpRightBottom, TPoint(100, 200), 80, 30, 40, 16},
    };
    // A current point unlike any computed one, so the rows that keep the last place can be told
    // apart from those that place the tip.
    const TPoint current(5, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint got = ShortCutHintPlacement(c.pos, c.button, c.bw, c.bh, c.tw, c.th, current);
        const TPoint want = Expected(c, current);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
    }
    // The worked example: 40-pixel tip, 80-pixel button at (100, 200), tip 16 high.
    const TPoint top = ShortCutHintPlacement(shpTop, TPoint(100, 200), 80, 30, 40, 16, current);
    // 120 = 100 + (80 - 40) / 2 and 192 = 200 - 16 / 2.
    EXPECT_EQ(top.x, 120);
    EXPECT_EQ(top.y, 192);
}

TEST(ShortCutHint, SeventeenNamedPositions) {
    // The list is indexed by the enum value, so each entry's name matches the position it stands
    // at.
    const auto names = ShortCutHintPosNames();
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names[shpTop].first, "shpTop");
    EXPECT_EQ(names[shpRightBottom].first, "shpRightBottom");
}

// Neither a one-letter text nor bounds forced to 1 pixel wide take the width under MinimumWidth,
// while a long text grows past it.
TEST(ShortCutHint, OneLetterTipIsStillOPlusEightWide) {
    TShortCutHintWindow tip(nullptr);
    tip.SetText("I");
    EXPECT_EQ(tip.GetWidth(), tip.MinimumWidth());
    tip.SetBounds(0, 0, 1, 10);
    EXPECT_EQ(tip.GetWidth(), tip.MinimumWidth());
    tip.SetText("A much longer key tip");
    EXPECT_GT(tip.GetWidth(), tip.MinimumWidth());
}

TEST(ShortCutHint, SixteenGradientBands) {
    TShortCutHintWindow tip(nullptr);
    tip.SetColor1(RGB(255, 255, 255));
    tip.SetColor2(RGB(32, 96, 160));
    tip.SetBounds(0, 0, 60, 64); // 4 rows per band
    tip.Repaint();
    TCanvas* c = tip.GetCanvas();
    const int c1 = static_cast<int>(tip.GetColor1()), c2 = static_cast<int>(tip.GetColor2());
    // Each colour channel is interpolated with integer division; for the red channel, 255 to 32,
    // band 1 is 255 + (-223) / 16 = 255 - 13 = 242.
    auto band = [&](int i, int shift) {
        const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        return a + (b - a) * i / 16;
    };
    // Starts at a value no band colour takes, so the first band passes the check that neighbouring
    // bands differ.
    TColor previous = -1;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const TColor want = static_cast<TColor>(band(i, 0) | (band(i, 8) << 8) | (band(i, 16) << 16));
        // Rows i * 4 + 1 and i * 4 + 2 lie inside band i and clear of row 0, which holds the
        // frame.
        const TColor got = c->GetPixel(30, i * 4 + 1);
        EXPECT_EQ(got, want);
        EXPECT_EQ(c->GetPixel(30, i * 4 + 2), want); // one colour through the band
        EXPECT_NE(got, previous);
        previous = got;
    }
    EXPECT_EQ(c->GetPixel(30, 0), clGray); // the frame
}

TEST(ShortCutHint, TextInTheTipFontOverTheBands) {
    TShortCutHintWindow tip(nullptr);
    tip.SetColor1(clWhite);
    tip.SetColor2(clBlue);
    tip.GetFont()->SetSize(14);
    tip.GetFont()->SetColor(clRed);
    tip.SetText("WWWW");
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.GetCanvas()->GetFont()->Assign(tip.GetFont());
    // The width is checked against the text measured in the tip's own font on a scratch canvas,
    // plus 6 pixels.
    EXPECT_GE(tip.GetWidth(), scratch.GetCanvas()->TextWidth("WWWW") + 6);
    tip.Repaint();
    TCanvas* c = tip.GetCanvas();
    const int w = tip.GetClientWidth(), h = tip.GetClientHeight();
    // Band i runs white to blue: red and green fall, blue stays 255. Text pixels are red laid
    // over the band, so a pixel's blue tells how much red is in it.
    int red = 0, wrong = 0;
    // The two-pixel margin on each side keeps the frame out of the samples.
    for (int y = 2; y < h - 2; ++y) {
        int band = 0;
        // Finds the band holding row y: the first band whose end row, (band + 1) * h / 16, is past
        // y.
        while ((band + 1) * h / 16 <= y)
            ++band;
        // Red and green of the band beneath; for band 8 this is 255 - 127 = 128.
        const int level = 255 - 255 * band / 16;
        for (int x = 2; x < w - 2; ++x) {
            const TColor p = c->GetPixel(x, y);
            const double keep = GetBValue(p) / 255.0;
            const int wantR = static_cast<int>(255 * (1 - keep) + level * keep + 0.5);
            const int wantG = static_cast<int>(level * keep + 0.5);
            // A tolerance of 4 absorbs rounding in the blend; any pixel that fits no red-over-band
            // mix counts as wrong.
            if (std::abs(GetRValue(p) - wantR) > 4 || std::abs(GetGValue(p) - wantG) > 4) ++wrong;
            if (GetRValue(p) > 200 && GetGValue(p) < 60 && GetBValue(p) < 60) ++red;
        }
    }
    EXPECT_EQ(wrong, 0);
    // More than 20 strongly red pixels proves the text was drawn at all.
    EXPECT_GT(red, 20);
}

TEST(ShortCutHint, GlassButtonShowsAndHidesItsTip) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 300, 200);
    TAdvGlassButton button(&panel);
    button.SetParent(&panel);
    button.SetBounds(60, 80, 80, 30);
    button.SetShortCutHint("K");
    button.SetShortCutHintPos(shpBottom);
    // An lParam of 1 asks the button to show its tip and 0 to hide it; the show request returns 1.
    EXPECT_EQ(button.Perform(CM_HINTSHOW, 1, 1), 1);
    TShortCutHintWindow* tip = button.GetShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->GetVisible());
    EXPECT_EQ(tip->GetText(), "K");
    EXPECT_EQ(tip->GetParent(), &panel);
    const TPoint at = tip->ClientToScreen(TPoint(0, 0));
    // The expected place comes from the same placement function in screen coordinates; the current
    // point passed is unused for shpBottom.
    const TPoint want = ShortCutHintPlacement(shpBottom, button.ClientToScreen(TPoint(0, 0)), 80, 30,
                                              tip->GetWidth(), tip->GetHeight(), TPoint());
    EXPECT_EQ(at.x, want.x);
    EXPECT_EQ(at.y, want.y);
    button.Perform(CM_HINTSHOW, 1, 0);
    EXPECT_FALSE(tip->GetVisible());
}

TEST(ShortCutHint, ButtonWithoutParentShowsNoTip) {
    TAdvGlassButton button(nullptr);
    button.SetShortCutHint("K");
    // With no parent, the show request creates no tip window.
    button.Perform(CM_HINTSHOW, 1, 1);
    EXPECT_EQ(button.GetShortCutHintWindow(), nullptr);
}
