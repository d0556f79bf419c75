// The main window's control arithmetic as tables: exposure mapping, gains, sub-frame, mouse tools,
// white balance, keypad digits and the side-panel layout.
#include "MainControls.h"

#include <gtest/gtest.h>

namespace {

struct ExposureRow {
    const char* name;
    int exposure;
    int position;
};

TEST(MainControls, ExposureSliderPosition) {
    // The rows fit 2.5 positions per millisecond up to 1000 (1 gives 2.5, rounded half to even to
    // 2; 999 gives 2497.5, rounded to 2498) and 2500 plus 0.625 per millisecond above that (3000
    // gives 2500 + 1250 = 3750). From 5000 up every exposure gives 50000, past the top of any
    // slider range.
    const ExposureRow rows[] = {
        {"zero", 0, 0},
        {"one ms rounds half to even", 1, 2},
        {"three ms rounds half to even", 3, 8},
        {"typed 400 maps to 1000", 400, 1000},
        {"999", 999, 2498},
        {"1000 is the middle", 1000, 2500},
        {"3000", 3000, 3750},
        {"4999", 4999, 4999},
        {"5000 goes past any range", 5000, 50000},
        {"19999", 19999, 50000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ExposureSliderPosition(row.exposure), row.position) << row.name;
}

// The range is the caption's number of milliseconds. An & anywhere among the digits is skipped, so
// 5&000ms reads 5000, and a caption with no digits or a null caption gives 0.
TEST(MainControls, ExposureRangeFromCaption) {
    EXPECT_EQ(ExposureRangeFromCaption("100ms"), 100);
    EXPECT_EQ(ExposureRangeFromCaption("&2500ms"), 2500);
    EXPECT_EQ(ExposureRangeFromCaption("5&000ms"), 5000);
    EXPECT_EQ(ExposureRangeFromCaption("ms"), 0);
    EXPECT_EQ(ExposureRangeFromCaption(nullptr), 0);
}

struct GainRow {
    const char* name;
    int red, green, blue, gain;
    bool colour;
    TChannelGains expected;
};

// In colour each gain is the master gain times that channel's balance over the largest balance:
// 100/50/25 at 80 gives 80, 40 and 20, and 2.5 and 7.5 round half to even to 2 and 8. All-zero
// balances divide by 1 and give 0, and mono gives every channel the master gain.
TEST(MainControls, ChannelGains) {
    const GainRow rows[] = {
        {"colour 100/50/25 at 80", 100, 50, 25, 80, true, {80, 40, 20}},
        {"mono ignores the balances", 100, 50, 25, 80, false, {80, 80, 80}},
        {"all balances 1", 1, 1, 1, 80, true, {80, 80, 80}},
        {"all balances 0 divide by 1", 0, 0, 0, 80, true, {0, 0, 0}},
        {"half to even", 100, 25, 75, 10, true, {10, 2, 8}},
        {"largest need not be red", 50, 100, 10, 100, true, {50, 100, 10}},
    };
    for (const auto& row : rows) {
        const TChannelGains g = ChannelGains(row.red, row.green, row.blue, row.gain, row.colour);
        EXPECT_EQ(g.Red, row.expected.Red) << row.name;
        EXPECT_EQ(g.Green, row.expected.Green) << row.name;
        EXPECT_EQ(g.Blue, row.expected.Blue) << row.name;
    }
}

// On a 2048 × 1536 sensor, X 1900 at width 512 is pulled back to 2048 − 512 = 1536 and Y −4 rises
// to 0. Y 1400 at height 384 drops to 1536 − 384 = 1152, while X 10 fits and is kept.
TEST(MainControls, ClampSubframeMovesItBackOnTheSensor) {
    const TSubframeRect s = ClampSubframe({1900, -4, 512, 384});
    EXPECT_EQ(s.X, 1536);
    EXPECT_EQ(s.Y, 0);
    const TSubframeRect t = ClampSubframe({10, 1400, 512, 384});
    EXPECT_EQ(t.X, 10);
    EXPECT_EQ(t.Y, 1152);
}

struct ResizeRow {
    const char* name;
    TSubframeRect before;
    int widthPosition, heightPosition, binning, shownWidth, shownHeight;
    TSubframeRect after;
    int newShownWidth, newShownHeight;
};

// A slider position is four sensor pixels (128 × 4 = 512), and the new size keeps the old centre:
// (2048 − 512) / 2 = 768. At 2×2, 130 × 4 = 520 comes out as 512, shown as 256. Positions 1 and 3
// give width 16 and height 4, shown as 8 × 2, never 0.
TEST(MainControls, ResizeSubframe) {
    const ResizeRow rows[] = {
        {"full sensor", {0, 0, 2048, 1536}, 512, 384, 1, 2048, 1536, {0, 0, 2048, 1536}, 2048, 1536},
        {"shrink keeps the centre",
         {0, 0, 2048, 1536},
         128,
         96,
         1,
         2048,
         1536,
         {768, 576, 512, 384},
         512,
         384},
        {"2x2 width 130 gives 512",
         {0, 0, 2048, 1536},
         130,
         96,
         2,
         1024,
         768,
         {768, 576, 512, 384},
         256,
         192},
        {"2x2 width 1 is 16, not 0", {0, 0, 2048, 1536}, 1, 1, 2, 1024, 768, {1016, 766, 16, 4}, 8, 2},
        {"2x2 width 3 is 16, not 0", {0, 0, 2048, 1536}, 3, 1, 2, 1024, 768, {1016, 766, 16, 4}, 8, 2},
        {"grows past the edge", {1800, 1300, 128, 96}, 128, 96, 1, 128, 96, {1536, 1152, 512, 384}, 512, 384},
    };
    for (const auto& row : rows) {
        // w and h go in by reference and come back as the new shown size. In the last row the kept
        // centre (1864, 1348), less half of 512 × 384, would run past the sensor, so the result
        // clamps to (1536, 1152).
        int w = row.shownWidth, h = row.shownHeight;
        const TSubframeRect s =
            ResizeSubframe(row.before, row.widthPosition, row.heightPosition, row.binning, w, h);
        EXPECT_EQ(s.X, row.after.X) << row.name;
        EXPECT_EQ(s.Y, row.after.Y) << row.name;
        EXPECT_EQ(s.W, row.after.W) << row.name;
        EXPECT_EQ(s.H, row.after.H) << row.name;
        EXPECT_EQ(w, row.newShownWidth) << row.name;
        EXPECT_EQ(h, row.newShownHeight) << row.name;
    }
}

// A mini-map pixel is 18 sensor pixels and the click becomes the new centre: 113 × 18 − 256 = 1778
// clamps to 1536, and for a width of 510, 50 × 18 − 255 = 645 is odd and becomes 644.
TEST(MainControls, PlaceSubframeFromTheMiniMap) {
    const TSubframeRect origin = PlaceSubframe({700, 500, 512, 384}, 0, 0);
    EXPECT_EQ(origin.X, 0);
    EXPECT_EQ(origin.Y, 0);
    const TSubframeRect corner = PlaceSubframe({0, 0, 512, 384}, 113, 85);
    EXPECT_EQ(corner.X, 2048 - 512);
    EXPECT_EQ(corner.Y, 1536 - 384);
    // Odd corners are made even.
    const TSubframeRect odd = PlaceSubframe({0, 0, 510, 382}, 50, 40);
    EXPECT_EQ(odd.X, 50 * 18 - 255 - 1);
    EXPECT_EQ(odd.Y, 40 * 18 - 191 - 1);
}

// The click is divided by the zoom over 100 and kept 30 pixels inside the image: (639, 479) gives
// (610, 450), (100, 100) at 200 % gives (50, 50), and (2, 3) is pushed out to (30, 30).
TEST(MainControls, FocusPoint) {
    const TIntPoint corner = FocusPoint({639, 479}, 100, 640, 480);
    EXPECT_EQ(corner.X, 610);
    EXPECT_EQ(corner.Y, 450);
    const TIntPoint zoomed = FocusPoint({100, 100}, 200, 1280, 960);
    EXPECT_EQ(zoomed.X, 50);
    EXPECT_EQ(zoomed.Y, 50);
    const TIntPoint edge = FocusPoint({2, 3}, 100, 640, 480);
    EXPECT_EQ(edge.X, 30);
    EXPECT_EQ(edge.Y, 30);
    // Too small for 30 pixels on each side: the centre on that axis.
    const TIntPoint tiny = FocusPoint({40, 5}, 100, 50, 480);
    EXPECT_EQ(tiny.X, 25);
    EXPECT_EQ(tiny.Y, 30);
}

// The patch centre stays 10 pixels inside the image, so (0, 500) on 640 × 480 gives (10, 470).
// Under 20 pixels on either axis there is no patch and the call returns false.
TEST(MainControls, WhiteBalancePatchCentre) {
    TIntPoint c;
    ASSERT_TRUE(WhiteBalancePatchCentre({0, 500}, 640, 480, c));
    EXPECT_EQ(c.X, 10);
    EXPECT_EQ(c.Y, 470);
    EXPECT_FALSE(WhiteBalancePatchCentre({5, 5}, 19, 480, c));
    EXPECT_FALSE(WhiteBalancePatchCentre({5, 5}, 640, 15, c));
    ASSERT_TRUE(WhiteBalancePatchCentre({5, 5}, 20, 20, c));
    EXPECT_EQ(c.X, 10);
}

struct BalanceRow {
    const char* name;
    TBalance current;
    int red, green, blue; // patch average per channel
    TBalance expected;
};

TEST(MainControls, WhiteBalance) {
    const BalanceRow rows[] = {
        {"neutral grey stays", {100, 100, 100}, 128, 128, 128, {100, 100, 100}},
        {"twice as red as blue", {100, 100, 100}, 200, 200, 100, {50, 50, 100}},
        {"red equals green, less blue", {100, 100, 50}, 120, 120, 60, {100, 100, 99}},
        {"black patch", {80, 60, 40}, 0, 0, 0, {80, 60, 40}},
    };
    for (const auto& row : rows) {
        // The averages go in multiplied by 121. A patch whose red and green are twice its blue
        // halves those two balances, 100 × 100 / 200 = 50, and a grey patch leaves all three
        // alone. An all-black patch returns the current balances.
        const TBalance b = WhiteBalance(row.current, row.red * 121LL, row.green * 121LL, row.blue * 121LL);
        EXPECT_EQ(b.Red, row.expected.Red) << row.name;
        EXPECT_EQ(b.Green, row.expected.Green) << row.name;
        EXPECT_EQ(b.Blue, row.expected.Blue) << row.name;
    }
}

struct KeypadRow {
    const char* name;
    TKeypadTarget target;
    int value;
    bool fresh;
    int digit;
    int expected;
};

// A freshly opened pad replaces the value with the digit. Otherwise the digit is appended as value
// × 10 + digit and refused past the target's limit: 9999 for the count, 100 for gain, 99 for
// darks, 19999 for exposure and 99999 for the delay. 2000000000 × 10 would overflow 32 bits and is
// refused too.
TEST(MainControls, KeypadDigit) {
    const KeypadRow rows[] = {
        {"fresh replaces", kpFrameCount, 25, true, 7, 7},
        {"then extends", kpFrameCount, 7, false, 4, 74},
        {"count past 9999 refused", kpFrameCount, 1000, false, 5, 1000},
        {"gain 123 refused", kpGain, 12, false, 3, 12},
        {"gain 100 taken", kpGain, 10, false, 0, 100},
        {"dark 99 taken", kpDarkCount, 9, false, 9, 99},
        {"dark 100 refused", kpDarkCount, 10, false, 0, 10},
        {"exposure 19999 taken", kpExposure, 1999, false, 9, 19999},
        {"exposure past 19999 refused", kpExposure, 2000, false, 0, 2000},
        {"delay 99999 taken", kpDelay, 9999, false, 9, 99999},
        {"delay past 99999 refused", kpDelay, 10000, false, 0, 10000},
        {"no 32-bit overflow", kpDelay, 2000000000, false, 9, 2000000000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KeypadDigit(row.target, row.value, row.digit, row.fresh), row.expected) << row.name;
}

struct LayoutRow {
    const char* name;
    int Wm, Hm;
    bool levels, balance;
    TSidePanelLayout expected;
};

// The image area is the window width less 202 with no panel (800 gives 598), 42 less with levels
// and 60 less with balance, and its height is the window height less 81. The white slider sits 38
// from the right edge and black 21 left of it, and levels win when both panels are asked for.
TEST(MainControls, SidePanelLayout) {
    const LayoutRow rows[] = {
        {"neither at 800x570", 800, 570, false, false, {598, 489, false, 0, 0, 0, false, 0, 0}},
        {"levels at 800x570", 800, 570, true, false, {556, 489, true, 762, 741, 486, false, 0, 0}},
        {"balance at 800x570", 800, 570, false, true, {538, 489, false, 0, 0, 0, true, 723, 489}},
        {"levels win over balance", 1024, 768, true, true, {780, 687, true, 986, 965, 684, false, 0, 0}},
        {"neither at 1024x768", 1024, 768, false, false, {822, 687, false, 0, 0, 0, false, 0, 0}},
    };
    for (const auto& row : rows) {
        const TSidePanelLayout l = SidePanelLayout(row.Wm, row.Hm, row.levels, row.balance);
        EXPECT_EQ(l.ImageWidth, row.expected.ImageWidth) << row.name;
        EXPECT_EQ(l.ImageHeight, row.expected.ImageHeight) << row.name;
        EXPECT_EQ(l.LevelsVisible, row.expected.LevelsVisible) << row.name;
        EXPECT_EQ(l.WhiteLeft, row.expected.WhiteLeft) << row.name;
        EXPECT_EQ(l.BlackLeft, row.expected.BlackLeft) << row.name;
        EXPECT_EQ(l.LevelsHeight, row.expected.LevelsHeight) << row.name;
        EXPECT_EQ(l.BalanceVisible, row.expected.BalanceVisible) << row.name;
        EXPECT_EQ(l.BalanceLeft, row.expected.BalanceLeft) << row.name;
        EXPECT_EQ(l.BalanceHeight, row.expected.BalanceHeight) << row.name;
    }
}

// The result is the point plus the control's own offset minus the image's offset: 200 − 150 = 50,
// 10 + 300 = 310, and 5 + 100 − 150 = −45.
TEST(MainControls, ImagePointFromControl) {
    // A centred image at 25 %: the image sits at (150, 100) in the viewport.
    const TIntPoint centred = ImagePointFromControl({200, 150}, 0, 0, 150, 100);
    EXPECT_EQ(centred.X, 50);
    EXPECT_EQ(centred.Y, 50);
    // Scrolled by (300, 200) at 400 %: the image's origin is left of and above the viewport.
    const TIntPoint scrolled = ImagePointFromControl({10, 20}, 0, 0, -300, -200);
    EXPECT_EQ(scrolled.X, 310);
    EXPECT_EQ(scrolled.Y, 220);
    // A shape's own point: its offset is added, the image's subtracted once.
    const TIntPoint shape = ImagePointFromControl({5, 5}, 100, 80, 150, 100);
    EXPECT_EQ(shape.X, -45);
    EXPECT_EQ(shape.Y, -15);
}

} // namespace
