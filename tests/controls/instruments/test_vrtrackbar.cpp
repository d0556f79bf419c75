// Instrument track bar: value and pixel mapping, ticks, Position rules, keys, mouse and painting.
#include "instruments/VrEdit.h"
#include "instruments/VrJoypad.h"
#include "instruments/VrKeyPad.h"
#include "instruments/VrSystem.h"
#include "instruments/VrTrackBar.h"
#include "user/User.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>

namespace {

// The built-in thumb sizes, used to work out track lengths and thumb centres below.
constexpr int ThumbW = 9;  // the built-in horizontal thumb is 9 x 17
constexpr int ThumbH = 17; // (the vertical one 17 x 9)

// Makes a borderless form whose client area is exactly w x h.
std::unique_ptr<TForm> MakeForm(int w, int h) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(w);
    form->SetClientHeight(h);
    return form;
}

TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

// A bar whose free track is exactly `length` pixels long (border 10 on both sides, thumb 9 wide).
TVrTrackBar* BarWithTrack(TComponent* owner, int length) {
    // The width is length + 2 x 10 + 9, so for 200 it is 229, TrackLength gives 200 and the origin
    // stays 10.
    auto* tb = new TVrTrackBar(owner);
    tb->SetBounds(0, 0, length + 2 * 10 + ThumbW, 45);
    return tb;
}

// ---------------------------------------------------------------------------------------------
// Value to pixel and back

struct TMapCase {
    // One case: an orientation and style pair, a value, and the pixel of the thumb's left (or top)
    // edge for that value.
    const char* Name;
    TVrOrientation Orientation;
    TVrProgressStyle Style;
    int Value;
    int Pixel;
};

// Default bar 175 x 45: track 10..165 across, free length 155 - 9 = 146, origin 10.
// 146 * 25 / 100 = 36.5 goes to 36 and 146 * 75 / 100 = 109.5 to 110 (ties to even).
// Mirrors: 10 + 165 - p - 9 = 166 - p.
const TMapCase MapCases[] = {
    {"HorizontalMinimumAtOrigin", voHorizontal, psBottomLeft, 0, 10},
    {"HorizontalMiddle", voHorizontal, psBottomLeft, 50, 10 + 73},
    {"HorizontalTieDown", voHorizontal, psBottomLeft, 25, 10 + 36},
    {"HorizontalTieUp", voHorizontal, psBottomLeft, 75, 10 + 110},
    {"HorizontalMaximumAtEnd", voHorizontal, psBottomLeft, 100, 10 + 146},
    {"HorizontalTopRightMirrors", voHorizontal, psTopRight, 25, 166 - 46},
    {"HorizontalTopRightMinimumRight", voHorizontal, psTopRight, 0, 166 - 10},
    {"VerticalBottomLeftMinimumAtBottom", voVertical, psBottomLeft, 0, 166 - 10},
    {"VerticalBottomLeftMaximumAtTop", voVertical, psBottomLeft, 100, 10},
    {"VerticalBottomLeftTie", voVertical, psBottomLeft, 75, 166 - 120},
    {"VerticalTopRightNotMirrored", voVertical, psTopRight, 25, 46},
};

class VrTrackBarMapping : public testing::TestWithParam<TMapCase> {};

// Runs every mapping row through ValueToPixel on a default bar.
TEST_P(VrTrackBarMapping, ValueToPixel) {
    const TMapCase& c = GetParam();
    TVrTrackBar tb(nullptr);
    tb.SetOrientation(c.Orientation); // swaps 175 x 45 to 45 x 175
    tb.SetStyle(c.Style);
    // Both orientations give the same 146-pixel track from 10, because the size swaps with the
    // orientation.
    EXPECT_EQ(tb.TrackLength(), 146);
    EXPECT_EQ(tb.TrackOrigin(), 10);
    // For value 75 on a horizontal bar, 146 x 75 / 100 = 109.5 ties to the even 110, giving 120. A
    // vertical bottom-left bar mirrors this to 166 - 120 = 46.
    EXPECT_EQ(tb.ValueToPixel(c.Value), c.Pixel);
}

// MoveThumbTo takes the thumb's edge pixel and sets Position, which undoes ValueToPixel for each
// table row.
TEST_P(VrTrackBarMapping, MovingTheThumbToThePixelGivesTheValueBack) {
    const TMapCase& c = GetParam();
    TVrTrackBar tb(nullptr);
    tb.SetOrientation(c.Orientation);
    tb.SetStyle(c.Style);
    tb.MoveThumbTo(c.Pixel);
    EXPECT_EQ(tb.GetPosition(), c.Value);
}

INSTANTIATE_TEST_SUITE_P(Table, VrTrackBarMapping, testing::ValuesIn(MapCases),
                         [](const testing::TestParamInfo<TMapCase>& i) { return std::string(i.param.Name); });

// Checks that every value from 0 to 100 survives pixel and back in all four orientation and style
// pairs. Halves arise at values such as 25 and 75, where 146 x v / 100 ends in .5.
TEST(VrTrackBar, EveryValueSurvivesTheRoundTripInEveryOrientationAndStyle) {
    for (TVrOrientation o : {voHorizontal, voVertical}) {
        for (TVrProgressStyle s : {psBottomLeft, psTopRight}) {
            TVrTrackBar tb(nullptr);
            tb.SetOrientation(o);
            tb.SetStyle(s);
            for (int v = 0; v <= 100; ++v) {
                tb.MoveThumbTo(tb.ValueToPixel(v));
                // ASSERT stops at the first value that fails, so one fault reports once instead of
                // for every later value.
                ASSERT_EQ(tb.GetPosition(), v) << "orientation " << o << " style " << s;
            }
        }
    }
}

struct TPixelCase {
    const char* Name;
    int Offset; // pixels from the origin on a 200-pixel track
    int Value;  // over the range 0..100: offset / 2, a half to the even neighbour
};

const TPixelCase PixelCases[] = {
    {"Origin", 0, 0},
    {"HalfGoesToEvenZero", 1, 0},
    {"OneAndAHalfGoesToTwo", 3, 2},
    {"TwoAndAHalfGoesToTwo", 5, 2},
    {"End", 200, 100},
    {"BeforeOriginClampsToMinimum", -7, 0},
};

class VrTrackBarPixelToValue : public testing::TestWithParam<TPixelCase> {};

// PixelToValue takes an absolute pixel, so the offset is added to TrackOrigin.
TEST_P(VrTrackBarPixelToValue, RoundsHalvesToEven) {
    const TPixelCase& c = GetParam();
    auto tb = std::unique_ptr<TVrTrackBar>(BarWithTrack(nullptr, 200));
    // Guards the table, whose offsets all assume a 200-pixel track.
    ASSERT_EQ(tb->TrackLength(), 200);
    EXPECT_EQ(tb->PixelToValue(tb->TrackOrigin() + c.Offset), c.Value);
}

INSTANTIATE_TEST_SUITE_P(Table, VrTrackBarPixelToValue, testing::ValuesIn(PixelCases),
                         [](const testing::TestParamInfo<TPixelCase>& i) {
                             return std::string(i.param.Name);
                         });

// 200 pixels over 0..400 puts value v at v / 2 pixels from the origin.
TEST(VrTrackBar, ValueToPixelRoundsHalvesToEven) {
    auto tb = std::unique_ptr<TVrTrackBar>(BarWithTrack(nullptr, 200));
    tb->SetMaxValue(400); // half a pixel per unit
    const int o = tb->TrackOrigin();
    // 1, 3, 5 and 7 give 0.5, 1.5, 2.5 and 3.5, which tie to 0, 2, 2 and 4.
    EXPECT_EQ(tb->ValueToPixel(1), o + 0);
    EXPECT_EQ(tb->ValueToPixel(3), o + 2);
    EXPECT_EQ(tb->ValueToPixel(5), o + 2);
    EXPECT_EQ(tb->ValueToPixel(7), o + 4);
}

// toFixedPoints snaps Position to multiples of Frequency.
TEST(VrTrackBar, FixedPointsStopOnlyOnMultiplesOfTheFrequency) {
    TVrTrackBar tb(nullptr);
    tb.SetOptions(tb.GetOptions() | VrTrackBarOption(TVrTrackBarOption::toFixedPoints));
    tb.SetFrequency(25);
    std::set<int> seen;
    // Sweeps every pixel of the default 175-wide bar, including those before the origin and past
    // the track end.
    for (int p = 0; p < 175; ++p) {
        tb.MoveThumbTo(p);
        seen.insert(tb.GetPosition());
    }
    // Only the five multiples of 25 within 0..100 appear, including both ends.
    EXPECT_EQ(seen, (std::set<int>{0, 25, 50, 75, 100}));
}

// ---------------------------------------------------------------------------------------------
// Position and range

TEST(VrTrackBar, PositionIsClampedAndFiresOnChangeOncePerChange) {
    // Counts OnChange and checks that its sender is the bar.
    TVrTrackBar tb(nullptr);
    int changes = 0;
    tb.OnChange = [&](TObject* s) {
        EXPECT_EQ(s, &tb);
        ++changes;
    };
    // The out-of-range 150 is clamped to 100 and fires once.
    tb.SetPosition(150);
    EXPECT_EQ(tb.GetPosition(), 100);
    EXPECT_EQ(changes, 1);
    // Setting the current value, or a value that clamps to it, fires nothing.
    tb.SetPosition(100);
    tb.SetPosition(250);
    EXPECT_EQ(changes, 1);
    // -5 clamps to the minimum 0, which is a real change.
    tb.SetPosition(-5);
    EXPECT_EQ(tb.GetPosition(), 0);
    EXPECT_EQ(changes, 2);
}

TEST(VrTrackBar, ARangeThatExcludesThePositionMovesItAndFiresOnChange) {
    TVrTrackBar tb(nullptr);
    tb.SetPosition(80);
    int changes = 0;
    tb.OnChange = [&](TObject*) { ++changes; };
    // Lowering the maximum below 80 pulls the position down to 50 and fires once.
    tb.SetMaxValue(50);
    EXPECT_EQ(tb.GetPosition(), 50);
    EXPECT_EQ(changes, 1);
    tb.SetMinValue(60); // an empty range: the position follows the new minimum, then the maximum
    EXPECT_EQ(tb.GetPosition(), 50);
    // Across SetMinValue(60), SetMaxValue(90) and SetMinValue(70), OnChange fires only once more
    // in all, and the position ends at the new minimum 70.
    tb.SetMaxValue(90);
    tb.SetMinValue(70);
    EXPECT_EQ(tb.GetPosition(), 70);
    EXPECT_EQ(changes, 2);
    tb.SetMinValue(0); // includes the position: nothing moves
    EXPECT_EQ(changes, 2);
}

TEST(VrTrackBar, OrientationSwapsTheSizeAndTheThumb) {
    TVrTrackBar tb(nullptr);
    // The default bar is horizontal and 175 x 45.
    EXPECT_EQ(tb.GetWidth(), 175);
    EXPECT_EQ(tb.GetHeight(), 45);
    EXPECT_EQ(tb.ThumbWidth(), ThumbW);
    EXPECT_EQ(tb.ThumbHeight(), ThumbH);
    // Changing the orientation after creation swaps both the control size and the thumb size.
    tb.SetOrientation(voVertical);
    EXPECT_EQ(tb.GetWidth(), 45);
    EXPECT_EQ(tb.GetHeight(), 175);
    EXPECT_EQ(tb.ThumbWidth(), ThumbH);
    EXPECT_EQ(tb.ThumbHeight(), ThumbW);
    // Centred across the bar: left := (45 - 17) div 2.
    EXPECT_EQ(tb.ThumbRect().Left, 14);
}

// ---------------------------------------------------------------------------------------------
// Ticks

TEST(VrTrackBar, TicksOnAHundredPixelTrackStandFortyUnitsApart) {
    // A 100-pixel track over 0..1000 gives 10 units per pixel, so frequency 10 would put a tick on
    // every pixel. Ticks instead returns steps of 40 units, which are 4 pixels apart.
    auto tb = std::unique_ptr<TVrTrackBar>(BarWithTrack(nullptr, 100));
    tb->SetMaxValue(1000);
    tb->SetFrequency(10);
    const auto ticks = tb->Ticks();
    // The ticks 0, 40, ... 960 make 25, and the end tick at 1000 makes 26.
    ASSERT_EQ(ticks.size(), 26u);
    for (std::size_t i = 0; i + 1 < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].Value, static_cast<int>(i) * 40);
        // A tick stands at the thumb's middle: its edge pixel plus 9 / 2 = 4.
        EXPECT_EQ(ticks[i].Pixel, tb->ValueToPixel(ticks[i].Value) + ThumbW / 2);
        // The end ticks are 4 long and the inner ones 3.
        EXPECT_EQ(ticks[i].Length, i == 0 ? 4 : 3);
    }
    EXPECT_EQ(ticks.back().Value, 1000);
    EXPECT_EQ(ticks.back().Length, 4);
    EXPECT_EQ(ticks[1].Pixel - ticks[0].Pixel, 4);
}

TEST(VrTrackBar, TheLastTickStandsAtTheMaximum) {
    TVrTrackBar tb(nullptr);
    tb.SetFrequency(40); // 100 / 40 = 2.5 rounds to 2
    const auto ticks = tb.Ticks();
    ASSERT_EQ(ticks.size(), 3u);
    // Ticks compare by value, pixel and length. The step supplies 0 and 40, and the last tick
    // stands at the maximum 100 rather than at 80.
    EXPECT_EQ(ticks[0], (TVrTrackTick{0, tb.ValueToPixel(0) + 4, 4}));
    EXPECT_EQ(ticks[1], (TVrTrackTick{40, tb.ValueToPixel(40) + 4, 3}));
    EXPECT_EQ(ticks[2], (TVrTrackTick{100, tb.ValueToPixel(100) + 4, 4}));
}

TEST(VrTrackBar, AnEmptyRangeOrAStepBelowOneLeavesOnlyTheEndTick) {
    TVrTrackBar tb(nullptr);
    // Setting the maximum first and then the minimum to 50 gives an empty range.
    tb.SetMaxValue(50);
    tb.SetMinValue(50);
    auto ticks = tb.Ticks();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].Value, 50);
    // With an empty range, the value maps to the origin and the thumb stands there.
    EXPECT_EQ(tb.ValueToPixel(50), tb.TrackOrigin());
    EXPECT_EQ(tb.ThumbRect().Left, tb.TrackOrigin());
    int p = tb.GetPosition();
    // With nothing to step to, the arrow key is reported as not handled.
    EXPECT_FALSE(tb.KeyPosition(VK_RIGHT, TShiftState(), p));

    TVrTrackBar zero(nullptr);
    // A zero frequency leaves only the maximum tick.
    zero.SetFrequency(0);
    ticks = zero.Ticks();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].Value, 100);
    p = zero.GetPosition();
    EXPECT_FALSE(zero.KeyPosition(VK_RIGHT, TShiftState(), p));
    zero.SetOptions(zero.GetOptions() | VrTrackBarOption(TVrTrackBarOption::toFixedPoints));
    // With a zero frequency, fixed points fall back to the plain pixel value.
    zero.MoveThumbTo(80);
    EXPECT_EQ(zero.GetPosition(), zero.PixelToValue(80));
}

// ---------------------------------------------------------------------------------------------
// Keys

struct TKeyCase {
    // One key case: the bar's orientation and style, the key and whether Shift is held, the start
    // position, and the expected handled flag and result.
    const char* Name;
    TVrOrientation Orientation;
    TVrProgressStyle Style;
    WORD Key;
    bool Shift;
    int Start;
    bool Handled;
    int Result;
};

const TKeyCase KeyCases[] = {
    {"HomeGoesToMaximum", voHorizontal, psBottomLeft, VK_HOME, false, 50, true, 100},
    {"EndGoesToMinimum", voHorizontal, psBottomLeft, VK_END, false, 50, true, 0},
    {"RightAddsOnAHorizontalBar", voHorizontal, psBottomLeft, VK_RIGHT, false, 50, true, 60},
    {"LeftSubtracts", voHorizontal, psBottomLeft, VK_LEFT, false, 50, true, 40},
    {"UpMeansNothingOnAHorizontalBar", voHorizontal, psBottomLeft, VK_UP, false, 50, false, 50},
    {"TopRightReversesRight", voHorizontal, psTopRight, VK_RIGHT, false, 50, true, 40},
    {"UpAddsOnAVerticalBar", voVertical, psBottomLeft, VK_UP, false, 50, true, 60},
    {"DownSubtracts", voVertical, psBottomLeft, VK_DOWN, false, 50, true, 40},
    {"RightMeansNothingOnAVerticalBar", voVertical, psBottomLeft, VK_RIGHT, false, 50, false, 50},
    {"TopRightReversesUp", voVertical, psTopRight, VK_UP, false, 50, true, 40},
    {"StepStopsAtTheMaximum", voHorizontal, psBottomLeft, VK_RIGHT, false, 95, true, 100},
    {"ShiftHeldMeansNothing", voHorizontal, psBottomLeft, VK_RIGHT, true, 50, false, 50},
};

class VrTrackBarKeys : public testing::TestWithParam<TKeyCase> {};

// KeyPosition takes the position by reference and returns whether it handled the key; an unhandled
// key leaves the position as it was.
TEST_P(VrTrackBarKeys, KeyTable) {
    const TKeyCase& c = GetParam();
    TVrTrackBar tb(nullptr);
    tb.SetOrientation(c.Orientation);
    tb.SetStyle(c.Style);
    tb.SetPosition(c.Start);
    int p = tb.GetPosition();
    TShiftState shift;
    // TShiftState is a set, and << adds ssShift to it.
    if (c.Shift) shift << ssShift;
    // Home goes to the maximum and End to the minimum. An arrow along the bar steps by 10,
    // psTopRight reverses its sense, and 95 + 10 stops at 100.
    EXPECT_EQ(tb.KeyPosition(c.Key, shift, p), c.Handled);
    EXPECT_EQ(p, c.Result);
}

INSTANTIATE_TEST_SUITE_P(Table, VrTrackBarKeys, testing::ValuesIn(KeyCases),
                         [](const testing::TestParamInfo<TKeyCase>& i) { return std::string(i.param.Name); });

TEST(VrTrackBar, AKeyMessageMovesThePositionAndWantsArrows) {
    TVrTrackBar tb(nullptr);
    tb.SetPosition(50);
    int changes = 0;
    tb.OnChange = [&](TObject*) { ++changes; };
    // The WM_KEYDOWN message path follows the same key rules and fires OnChange.
    tb.Perform(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(tb.GetPosition(), 60);
    EXPECT_EQ(changes, 1);
    // WM_GETDLGCODE reports DLGC_WANTARROWS, so dialog navigation leaves the arrow keys to the
    // bar.
    EXPECT_EQ(tb.Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

// ---------------------------------------------------------------------------------------------
// Mouse

LPARAM At(int x, int y) {
    // Packs client coordinates into a mouse-message LPARAM.
    return MAKELPARAM(x, y);
}

TEST(VrTrackBar, DraggingTheThumbMovesThePositionAndAClickFiresOnClick) {
    auto form = MakeForm(200, 60);
    auto* tb = new TVrTrackBar(form.get());
    tb->SetParent(form.get());
    form->Show();
    int clicks = 0;
    tb->OnClick = [&](TObject*) { ++clicks; };
    // The press lands 3 pixels right of the thumb's left edge, at the thumb's vertical middle.
    const TRect t = tb->ThumbRect();
    const int y = (t.Top + t.Bottom) / 2;
    tb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(t.Left + 3, y));
    EXPECT_TRUE(tb->Dragging());
    RECT clip{};
    // While dragging, the cursor is clipped to the bar's horizontal extent on screen.
    GetClipCursor(&clip);
    const TPoint origin = tb->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(clip.left, origin.x);
    EXPECT_EQ(clip.right, origin.x + tb->GetWidth());
    // The grip offset (3) is kept: the thumb's left goes to 83 - 3 = 80 ... value of pixel 80.
    tb->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(83 + 3, y));
    // With the grip offset 3, x = 86 puts the thumb's left at 83, and (83 - 10) x 100 / 146 = 50.
    EXPECT_EQ(tb->GetPosition(), tb->PixelToValue(83));
    EXPECT_EQ(tb->GetPosition(), 50);
    // Far beyond the end the value is held at the maximum.
    tb->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(5000, y));
    EXPECT_EQ(tb->GetPosition(), 100);
    // Releasing the button ends the drag, fires OnClick once and changes the clip.
    tb->Perform(WM_LBUTTONUP, 0, At(170, y));
    EXPECT_FALSE(tb->Dragging());
    EXPECT_EQ(clicks, 1);
    RECT screen{};
    GetClipCursor(&screen);
    // The clip after release differs from the clip during the drag.
    EXPECT_FALSE(screen.left == clip.left && screen.right == clip.right && screen.top == clip.top &&
                 screen.bottom == clip.bottom);
}

TEST(VrTrackBar, AnActiveClickCentresTheThumbOnThePoint) {
    auto form = MakeForm(200, 60);
    auto* tb = new TVrTrackBar(form.get());
    tb->SetParent(form.get());
    form->Show();
    // With the default toActiveClick option, a click away from the thumb centres it on x: 87 - 4 =
    // 83, which is value 50.
    tb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(87, 22));
    tb->Perform(WM_LBUTTONUP, 0, At(87, 22));
    EXPECT_EQ(tb->GetPosition(), tb->PixelToValue(87 - ThumbW / 2));
    EXPECT_EQ(tb->GetPosition(), 50);

    // Options 0 clears toActiveClick, so a click at 150 leaves the position at 50.
    tb->SetOptions(0);
    tb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(150, 22));
    tb->Perform(WM_LBUTTONUP, 0, At(150, 22));
    EXPECT_EQ(tb->GetPosition(), 50);
}

// ---------------------------------------------------------------------------------------------
// Painting

class VrTrackBarPaint : public testing::Test {
protected:
    // A white bar with red ticks on a 200 x 60 form makes every tick pixel stand out.
    void SetUp() override {
        form = MakeForm(200, 60);
        tb = new TVrTrackBar(form.get());
        tb->SetParent(form.get());
        tb->SetColor(clWhite);
        tb->SetTickColor(clRed);
        form->Show();
    }
    std::unique_ptr<TBitmap> Shot() { return std::unique_ptr<TBitmap>(tb->GrabImage()); }
    std::unique_ptr<TForm> form;
    TVrTrackBar* tb = nullptr;
};

TEST_F(VrTrackBarPaint, TicksLeaveTheirEndPointOut) {
    tb->SetFrequency(40);
    tb->SetPosition(100); // keep the thumb away from the first ticks
    auto shot = Shot();
    const TRect g = tb->GutterRect(); // 10, 18, 165, 27
    const auto ticks = tb->Ticks();
    ASSERT_EQ(ticks.size(), 3u);
    for (const TVrTrackTick& t : {ticks[0], ticks[1]}) {
        // The near-side tick ends 5 rows above the gutter top, and its last point is left out, so
        // the red run covers [top, end).
        const int nearTop = g.Top - 5 - t.Length, nearEnd = g.Top - 5; // end point left out
        for (int y = nearTop; y < nearEnd; ++y)
            EXPECT_EQ(Pixel(shot.get(), t.Pixel, y), clRed) << "value " << t.Value << " y " << y;
        // The pixels just outside each run must be background.
        EXPECT_EQ(Pixel(shot.get(), t.Pixel, nearTop - 1), clWhite);
        EXPECT_EQ(Pixel(shot.get(), t.Pixel, nearEnd), clWhite);
        // The far-side tick starts 5 rows below the gutter bottom and also leaves its end point
        // out.
        const int farTop = g.Bottom + 5, farEnd = g.Bottom + 5 + t.Length;
        for (int y = farTop; y < farEnd; ++y)
            EXPECT_EQ(Pixel(shot.get(), t.Pixel, y), clRed) << "value " << t.Value << " y " << y;
        EXPECT_EQ(Pixel(shot.get(), t.Pixel, farTop - 1), clWhite);
        EXPECT_EQ(Pixel(shot.get(), t.Pixel, farEnd), clWhite);
        // One pixel wide.
        EXPECT_EQ(Pixel(shot.get(), t.Pixel + 1, nearEnd - 1), clWhite);
    }
    // tmBottomRight draws only the far side.
    tb->SetTickMarks(TVrTickMarks::tmBottomRight);
    shot = Shot();
    // g.Top - 6 was the near tick's last red row and is now white.
    EXPECT_EQ(Pixel(shot.get(), ticks[0].Pixel, g.Top - 6), clWhite);
    EXPECT_EQ(Pixel(shot.get(), ticks[0].Pixel, g.Bottom + 5), clRed);
}

TEST_F(VrTrackBarPaint, GutterIsFilledOnlyWithAVisibleBevel) {
    tb->SetGutterColor(clBlue);
    auto shot = Shot();
    // Inside the gutter the fill is blue.
    EXPECT_EQ(Pixel(shot.get(), 100, 22), clBlue);
    // The lowered bevel's top-left edge in the shadow colour.
    EXPECT_EQ(Pixel(shot.get(), 100, 18), ColorToRGB(clBtnShadow));
    // Hiding the bevel removes both the gutter fill and the shadow edge.
    tb->GetGutterBevel()->SetVisible(false);
    shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), 100, 22), clWhite);
    EXPECT_EQ(Pixel(shot.get(), 100, 18), clWhite);
}

TEST_F(VrTrackBarPaint, FocusFrameFollowsFocusOffset) {
    // Focus needs TabStop, and the focus frame is drawn in FocusColor.
    tb->SetTabStop(true);
    tb->SetFocusColor(clBlue);
    tb->SetFocus();
    // Focus arrives through messages, so the test pumps at most 200 times before checking.
    for (int i = 0; i < 200 && !tb->Focused(); ++i)
        ProcessPendingMessages();
    ASSERT_TRUE(tb->Focused());
    auto shot = Shot();
    // With offset 0 the frame is one pixel wide along the client edge, covering 0..174 by 0..44.
    EXPECT_EQ(Pixel(shot.get(), 0, 0), clBlue);
    EXPECT_EQ(Pixel(shot.get(), 174, 44), clBlue);
    EXPECT_EQ(Pixel(shot.get(), 90, 44), clBlue);
    EXPECT_EQ(Pixel(shot.get(), 1, 1), clWhite);
    // A positive offset insets the frame by that many pixels.
    tb->SetFocusOffset(2);
    shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), 0, 0), clWhite);
    EXPECT_EQ(Pixel(shot.get(), 2, 2), clBlue);
    EXPECT_EQ(Pixel(shot.get(), 172, 42), clBlue);
    // A negative offset pushes the frame out of the client area, so neither (0, 0) nor (2, 2) is
    // blue.
    tb->SetFocusOffset(-1);
    shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), 0, 0), clWhite);
    EXPECT_EQ(Pixel(shot.get(), 2, 2), clWhite);
}

// A thumb strip of four 10 x 20 cells in four colours, with a fuchsia key pixel at the bottom left
// of the strip (the transparent colour) and one inside each cell at (2, 2).
std::unique_ptr<TVrBitmapList> MakeThumbList(TComponent* owner) {
    auto list = std::make_unique<TVrBitmapList>(owner);
    TBitmap strip;
    strip.SetSize(40, 20);
    const TColor colours[4] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
        strip.GetCanvas()->GetBrush()->SetColor(colours[i]);
        strip.GetCanvas()->FillRect(TRect(i * 10, 0, i * 10 + 10, 20));
        strip.GetCanvas()->SetPixel(i * 10 + 2, 2, clFuchsia);
    }
    strip.GetCanvas()->SetPixel(0, 19, clFuchsia);
    list->GetBitmaps()->Add(&strip);
    return list;
}

// The test fixes the cell order: 0 is red for normal, 1 lime for disabled, 2 blue for pressed and
// 3 yellow for the mouse over the thumb.
TEST_F(VrTrackBarPaint, ThumbStateCellsFollowTheControlsState) {
    auto list = MakeThumbList(form.get());
    tb->SetBitmapList(list.get());
    tb->SetThumbImageIndex(0);
    tb->SetThumbStates(4);
    // Four cells in a 40-pixel strip make the thumb 10 wide.
    ASSERT_EQ(tb->ThumbWidth(), 10);
    auto centre = [&] {
        const TRect t = tb->ThumbRect();
        auto shot = Shot();
        // Samples the thumb's centre (5, 10), away from the key pixel at (2, 2).
        return Pixel(shot.get(), t.Left + 5, t.Top + 10);
    };
    EXPECT_EQ(centre(), clRed);
    tb->SetEnabled(false);
    EXPECT_EQ(centre(), clLime);
    tb->SetEnabled(true);
    const TRect t = tb->ThumbRect();
    // A move with no button over the thumb sets state 3.
    tb->Perform(WM_MOUSEMOVE, 0, At(t.Left + 5, t.Top + 10));
    EXPECT_EQ(tb->ThumbState(), 3);
    EXPECT_EQ(centre(), clYellow);
    // A press draws cell 2, and the release returns to cell 3.
    tb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(t.Left + 5, t.Top + 10));
    EXPECT_EQ(centre(), clBlue);
    tb->Perform(WM_LBUTTONUP, 0, At(t.Left + 5, t.Top + 10));
    EXPECT_EQ(centre(), clYellow);
    // A state beyond the image's cells draws cell 0.
    tb->SetThumbStates(2);
    // The current state 3 falls outside two cells and reads as 0.
    EXPECT_EQ(tb->ThumbState(), 0);
    tb->SetBitmapList(nullptr);
    // Without a list the built-in thumb returns, and 9 / 2 = 4.
    EXPECT_EQ(tb->ThumbWidth(), ThumbW / 2); // the built-in thumb, cut in two states
}

TEST_F(VrTrackBarPaint, AThumbWithoutOpacityLetsTheBackgroundThroughItsKeyColour) {
    auto list = MakeThumbList(form.get());
    tb->SetBitmapList(list.get());
    tb->SetThumbImageIndex(0);
    tb->SetThumbStates(4);
    const TRect t = tb->ThumbRect();
    ASSERT_LT(t.Top + 2, tb->GutterRect().Top); // the key pixel lies over the white background
    auto shot = Shot();
    // The default options include toThumbOpaque, so the key pixel is drawn in fuchsia.
    EXPECT_EQ(Pixel(shot.get(), t.Left + 2, t.Top + 2), clFuchsia);
    tb->SetOptions(tb->GetOptions() & ~VrTrackBarOption(TVrTrackBarOption::toThumbOpaque));
    shot = Shot();
    // Without that option, fuchsia pixels let the white background through, while the rest of the
    // cell keeps its colour.
    EXPECT_EQ(Pixel(shot.get(), t.Left + 2, t.Top + 2), clWhite);
    EXPECT_EQ(Pixel(shot.get(), t.Left + 5, t.Top + 10), clRed);
}

// A 2 x 2 teal back image fills the whole client area, corner to corner.
TEST_F(VrTrackBarPaint, ABackImageIsStretchedOverTheClientArea) {
    auto list = std::make_unique<TVrBitmapList>(form.get());
    TBitmap back;
    back.SetSize(2, 2);
    back.GetCanvas()->GetBrush()->SetColor(clTeal);
    back.GetCanvas()->FillRect(TRect(0, 0, 2, 2));
    list->GetBitmaps()->Add(&back);
    tb->SetBitmapList(list.get());
    tb->SetBackImageIndex(0);
    auto shot = Shot();
    EXPECT_EQ(Pixel(shot.get(), 2, 2), clTeal);
    EXPECT_EQ(Pixel(shot.get(), 172, 42), clTeal);
    // Freeing the list clears the reference.
    list.reset();
    EXPECT_EQ(tb->GetBitmapList(), nullptr);
    shot = Shot();
    // With the list gone, the bar paints its own white colour again.
    EXPECT_EQ(Pixel(shot.get(), 2, 2), clWhite);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A form description with one of each: track bar, numeric edit, key pad and direction indicator.

class TSliderForm : public TForm {
    VCL_DECLARE_CLASS(TSliderForm, TForm)
public:
    explicit TSliderForm(TComponent* owner) : TForm(owner) {}
    TVrTrackBar* Bar1 = nullptr;
    TVrNumEdit* Edit1 = nullptr;
    TVrKeyPad* Pad1 = nullptr;
    TVrJoypad* Joy1 = nullptr;
    TVrBitmapList* List1 = nullptr;
    // Every handler only counts into Events, which the round-trip test uses to check that each
    // event was bound.
    int Events = 0;
    void Bar1Change(TObject*) { ++Events; }
    void Bar1Click(TObject*) { ++Events; }
    void Edit1Error(TObject*, bool&) { ++Events; }
    void Pad1NumericKeyClick(TObject*, int) { ++Events; }
    void Pad1StarClick(TObject*) { ++Events; }
};

// Binds the names in a form description to these fields and handler methods, so reading fills Bar1
// and the rest and wires their events by name.
VCL_REGISTER_CLASS(TSliderForm) {
    b.Field("Bar1", &TSliderForm::Bar1)
        .Field("Edit1", &TSliderForm::Edit1)
        .Field("Pad1", &TSliderForm::Pad1)
        .Field("Joy1", &TSliderForm::Joy1)
        .Field("List1", &TSliderForm::List1)
        .Handler("Bar1Change", &TSliderForm::Bar1Change)
        .Handler("Bar1Click", &TSliderForm::Bar1Click)
        .Handler("Edit1Error", &TSliderForm::Edit1Error)
        .Handler("Pad1NumericKeyClick", &TSliderForm::Pad1NumericKeyClick)
        .Handler("Pad1StarClick", &TSliderForm::Pad1StarClick);
}

namespace {

// As the writer stores them: every property that differs from its declared default, in table order.
AnsiString FullSliderFormText() {
    // Bar1 is stored already sized 45 x 175 for voVertical, and its Options omit toThumbOpaque.
    // Pad1 uses vsBankCode with 45-pixel keys.
    return "object SliderForm: TSliderForm\n"
           "  object List1: TVrBitmapList\n"
           "  end\n"
           "  object Bar1: TVrTrackBar\n"
           "    Left = 4\n"
           "    Top = 8\n"
           "    Width = 45\n"
           "    Height = 175\n"
           "    Color = clBtnFace\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    OnClick = Bar1Click\n"
           "    TabStop = True\n"
           "    TabOrder = 0\n"
           "    MinValue = -20\n"
           "    MaxValue = 200\n"
           "    Position = 150\n"
           "    Orientation = voVertical\n"
           "    Style = psTopRight\n"
           "    Options = [toActiveClick, toFixedPoints]\n"
           "    Frequency = 20\n"
           "    BorderWidth = 6\n"
           "    GutterWidth = 5\n"
           "    GutterColor = clNavy\n"
           "    GutterBevel.InnerStyle = bsNone\n"
           "    GutterBevel.InnerSpace = 0\n"
           "    GutterBevel.OuterStyle = bsLowered\n"
           "    GutterBevel.OuterOutline = osNone\n"
           "    GutterBevel.Visible = False\n"
           "    TickMarks = tmTopLeft\n"
           "    TickColor = clRed\n"
           "    ScaleOffset = 2\n"
           "    FocusColor = clLime\n"
           "    FocusOffset = -1\n"
           "    BitmapList = List1\n"
           "    BackImageIndex = 0\n"
           "    ThumbImageIndex = 1\n"
           "    ThumbStates = 4\n"
           "    OnChange = Bar1Change\n"
           "  end\n"
           "  object Edit1: TVrNumEdit\n"
           "    Left = 60\n"
           "    Top = 0\n"
           "    Width = 121\n"
           "    Height = 21\n"
           "    Color = clBlack\n"
           "    ParentColor = False\n"
           "    Font.Charset = 1\n"
           "    Font.Color = clLime\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    Font.Orientation = 0\n"
           "    Font.Pitch = fpDefault\n"
           "    Font.Style = []\n"
           "    ParentFont = False\n"
           "    TabStop = True\n"
           "    TabOrder = 1\n"
           "    Alignment = taRightJustify\n"
           "    MinValue = 1.5\n"
           "    MaxValue = 19999.0\n"
           "    Decimals = 1\n"
           "    RestoreOnEsc = True\n"
           "    Text = '12.5'\n"
           "    OnError = Edit1Error\n"
           "  end\n"
           "  object Pad1: TVrKeyPad\n"
           "    Left = 60\n"
           "    Top = 40\n"
           "    Width = 143\n"
           "    Height = 190\n"
           "    Color = clBtnFace\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    TabStop = False\n"
           "    TabOrder = 2\n"
           "    ExtraKey1.Caption = 'C'\n"
           "    ExtraKey2.Visible = False\n"
           "    ExtraKey4.Width = 40\n"
           "    Look.ButtonWidth = 45\n"
           "    Look.ButtonHeight = 45\n"
           "    Look.Font.Height = -11\n"
           "    Look.Font.Name = 'Tahoma'\n"
           "    Look.Flat = True\n"
           "    Look.Style = vsBankCode\n"
           "    Look.Color = clYellow\n"
           "    OnNumericKeyClick = Pad1NumericKeyClick\n"
           "    OnStarClick = Pad1StarClick\n"
           "  end\n"
           "  object Joy1: TVrJoypad\n"
           "    Left = 220\n"
           "    Top = 0\n"
           "    Width = 55\n"
           "    Height = 55\n"
           "    Color = clBlack\n"
           "    ParentColor = False\n"
           "    Font.Height = -11\n"
           "    Font.Name = 'Tahoma'\n"
           "    Directions = [jdUp, jdLeft]\n"
           "    VisibleArrows = [vaUp, vaDown, vaLeft]\n"
           "    Spacing = 20\n"
           "    Palette.Low = clMaroon\n"
           "    Transparent = True\n"
           "  end\n"
           "end\n";
}

TEST(VrForms, SlidersPadsAndIndicatorsReadAndWriteBackUnchanged) {
    auto form = std::make_unique<TSliderForm>(nullptr);
    ReadFormDescription(form.get(), FullSliderFormText(), "Sliders.form");
    ASSERT_NE(form->Bar1, nullptr);
    ASSERT_NE(form->Edit1, nullptr);
    ASSERT_NE(form->Pad1, nullptr);
    ASSERT_NE(form->Joy1, nullptr);
    TVrTrackBar* bar = form->Bar1;
    EXPECT_EQ(bar->GetPosition(), 150);
    EXPECT_EQ(bar->GetOrientation(), voVertical);
    // The swap on orientation change does not apply while the description is being read.
    EXPECT_EQ(bar->GetWidth(), 45); // read while loading: no swap
    EXPECT_EQ(bar->GetBitmapList(), form->List1);
    EXPECT_TRUE(bar->HasOption(TVrTrackBarOption::toFixedPoints));
    EXPECT_FALSE(bar->HasOption(TVrTrackBarOption::toThumbOpaque));
    EXPECT_EQ(bar->GetTickMarks(), TVrTickMarks::tmTopLeft);
    EXPECT_EQ(form->Edit1->GetText(), "12.5");
    EXPECT_EQ(form->Edit1->GetAlignment(), taRightJustify);
    EXPECT_EQ(form->Pad1->GetButton(5)->GetWidth(), 45);
    // The bank-code style hides Zero.
    EXPECT_FALSE(form->Pad1->GetButton(0)->GetVisible());
    EXPECT_EQ(form->Pad1->GetButton(12)->GetCaption(), "C");
    EXPECT_EQ(form->Joy1->GetSpacing(), 20);
    EXPECT_EQ(form->Joy1->GetDirections(), (1u << jdUp) | (1u << jdLeft));

    const int before = form->Events;
    // One event comes from each step: OnChange from 150 to 0, a numeric click on key 3, a star
    // click on key 10, and OnError for "0", which is below MinValue 1.5.
    bar->SetPosition(0);
    form->Pad1->GetButton(3)->Click();
    form->Pad1->GetButton(10)->Click();
    form->Edit1->SetText("0");
    form->Edit1->ValidateText();
    EXPECT_EQ(form->Events, before + 4);
    // Restores the read values so the written text must match the original exactly.
    bar->SetPosition(150);
    form->Edit1->SetText("12.5");

    const AnsiString written = WriteFormDescription(form.get());
    const AnsiString text = FullSliderFormText();
    // The comparison starts at the first child object, because the lines before it belong to the
    // form itself.
    const std::size_t at = written.find("  object List1");
    ASSERT_NE(at, AnsiString::npos) << written;
    EXPECT_EQ(written.substr(at), text.substr(text.find("  object List1"))) << written;
    auto again = std::make_unique<TSliderForm>(nullptr);
    // A second read and write cycle must reproduce the same control lines.
    ReadFormDescription(again.get(), written, "Written.form");
    // The form's own size lines are the form class's business; the controls must come back the same.
    const AnsiString rewritten = WriteFormDescription(again.get());
    EXPECT_EQ(rewritten.substr(rewritten.find("  object List1")), written.substr(at));
}

} // namespace

TEST(VrTrackBarExtremes, TrackSizesKeepToTheCoordinateRange) {
    TVrTrackBar bar(nullptr);
    // Values far outside the coordinate range are clamped to plus or minus CoordinateLimit, not
    // stored as given.
    bar.SetBorderWidth(INT_MAX);
    bar.SetGutterWidth(INT_MAX);
    bar.SetScaleOffset(INT_MIN);
    bar.SetFocusOffset(INT_MIN);
    EXPECT_EQ(bar.GetBorderWidth(), CoordinateLimit);
    EXPECT_EQ(bar.GetGutterWidth(), CoordinateLimit);
    EXPECT_EQ(bar.GetScaleOffset(), -CoordinateLimit);
    EXPECT_EQ(bar.GetFocusOffset(), -CoordinateLimit);
    // After the clamping, an ordinary value is accepted unchanged.
    bar.SetGutterWidth(9);
    EXPECT_EQ(bar.GetGutterWidth(), 9);
}
