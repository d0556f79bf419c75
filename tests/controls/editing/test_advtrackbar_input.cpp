// TAdvTrackBar interaction through its messages: hot and pressed thumb, dragging with the hint,
// channel paging and step buttons with their repeat sequence (the timer's ticks driven by the
// test), keys, wheel, leaving, and the rating clicks.
#include "advtrackbar_support.h"

#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Advtrackbar;

namespace {
// Packs client coordinates into the lParam of a mouse message.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}
void Press(TControl& c, int x, int y) {
    c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
}
// held adds MK_LBUTTON, which tells a drag move apart from a plain hover.
void Move(TControl& c, int x, int y, bool held = true) {
    c.Perform(WM_MOUSEMOVE, held ? MK_LBUTTON : 0, At(x, y));
}
void Release(TControl& c, int x, int y) {
    c.Perform(WM_LBUTTONUP, 0, At(x, y));
}
TPoint Middle(const TRect& r) {
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Accepts only even positions.
class TEvenTrackBar : public TCustomTrackBar {
public:
    explicit TEvenTrackBar(TComponent* owner) : TCustomTrackBar(owner) {}
    // Odd values are refused before the base check runs, so a drag or key can land only on even
    // positions inside the range.
    bool IsValidPosition(int value) override {
        return value % 2 == 0 && TCustomTrackBar::IsValidPosition(value);
    }
};
} // namespace

TEST(AdvTrackBarInteraction, ThumbHotDownAndDrag) {
    TAdvTrackBar bar(nullptr);
    std::vector<int> order;
    // Records whether a drag was already under way when each handler ran; the order check below
    // relies on this.
    bar.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        order.push_back(bar.GetDragging() ? 1 : 0);
    };
    bar.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
        order.push_back(bar.GetDragging() ? 1 : 0);
    };
    const TPoint t = Middle(bar.Layout().Thumb);
    Move(bar, t.x, t.y, false);
    EXPECT_TRUE(bar.GetThumbHot());
    Press(bar, t.x, t.y);
    EXPECT_TRUE(bar.GetDragging());
    EXPECT_TRUE(bar.GetThumbDown());
    // On the default 150-wide bar the thumb centre travels from 8 to 142, a span of 134 for 0..10.
    // At 67 pixels in, 67/13.4 gives 5.
    Move(bar, 8 + 67, t.y); // half way along the drag span
    EXPECT_EQ(bar.GetPosition(), 5);
    Move(bar, 900, t.y);
    EXPECT_EQ(bar.GetPosition(), 10) << "past the end gives Max";
    Release(bar, 900, t.y);
    EXPECT_FALSE(bar.GetDragging());
    EXPECT_FALSE(bar.GetThumbDown());
    EXPECT_FALSE(bar.GetThumbHot()) << "released away from the thumb";
    // Both entries are 0: the down event fires before dragging starts, and the up event after it
    // has ended.
    EXPECT_EQ(order, (std::vector<int>{0, 0}))
        << "OnMouseDown before the press acts, OnMouseUp after release";
    Move(bar, 900, t.y, false);
    EXPECT_FALSE(bar.GetThumbHot());
}

TEST(AdvTrackBarInteraction, DragRespectsIsValidPosition) {
    TEvenTrackBar bar(nullptr);
    const TPoint t = Middle(bar.Layout().Thumb);
    Press(bar, t.x, t.y);
    // 27/13.4 is about 2.01, which gives 2. At 40 pixels in, 40/13.4 is about 2.99, which rounds
    // to 3 and is odd.
    Move(bar, 8 + 27, t.y); // value 2
    EXPECT_EQ(bar.GetPosition(), 2);
    Move(bar, 8 + 40, t.y); // value 3: refused
    EXPECT_EQ(bar.GetPosition(), 2);
    Release(bar, 8 + 40, t.y);
}

TEST(AdvTrackBarInteraction, TrackHintShowsTheValueWhileDragging) {
    TAdvTrackBar bar(nullptr);
    bar.SetTrackHint(true);
    const TPoint t = Middle(bar.Layout().Thumb);
    Press(bar, t.x, t.y);
    Move(bar, 8 + 67, t.y);
    ASSERT_TRUE(bar.GetHintShown());
    EXPECT_TRUE(bar.GetHintWindow()->Showing());
    EXPECT_EQ(bar.GetHintWindow()->GetCaption(), "5");
    // The hint window is 16 pixels wider than its text.
    EXPECT_EQ(bar.GetHintWindow()->GetWidth(), bar.GetHintWindow()->GetTextWidth() + 16);
    EXPECT_EQ(bar.GetHintWindow()->GetCreateParams().Style & WS_BORDER, 0u);
    EXPECT_TRUE(bar.GetHintWindow()->GetCreateParams().WindowClass.style & CS_DROPSHADOW);
    // Set in mid-drag; the next move already uses it, so the caption comes from the handler.
    bar.OnGetTrackHint = [](TObject*, int position, AnsiString& hint) {
        hint = IntToStr(position * 10) + " ms";
    };
    Move(bar, 8 + 94, t.y);
    EXPECT_EQ(bar.GetHintWindow()->GetCaption(), "70 ms");
    Release(bar, 8 + 94, t.y);
    EXPECT_FALSE(bar.GetHintShown());
    EXPECT_FALSE(bar.GetHintWindow()->Showing());

    // TrackHint is not set here, and the same thumb point t is valid because the bar uses the same
    // default geometry.
    TAdvTrackBar quiet(nullptr);
    Press(quiet, t.x, t.y);
    Move(quiet, 8 + 67, t.y);
    EXPECT_FALSE(quiet.GetHintShown());
    EXPECT_FALSE(quiet.GetHintWindow()->Showing());
    Release(quiet, 8 + 67, t.y);
}

TEST(AdvTrackBarInteraction, ChannelPagingRepeatsUntilTheThumbArrives) {
    TAdvTrackBar bar(nullptr);
    // The press pages one step at once and starts the repeat timer.
    Press(bar, 100, 18); // right of the thumb at 0
    EXPECT_TRUE(bar.GetPaging());
    EXPECT_EQ(bar.GetPosition(), 1) << "at once";
    TTimer* timer = bar.GetRepeatTimerObject();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->GetEnabled());
    EXPECT_EQ(timer->GetInterval(), 400u);
    // The timer tick is called directly, so the test sets the pace instead of waiting.
    bar.RepeatTimer(timer); // the 400 ms tick
    EXPECT_EQ(bar.GetPosition(), 2);
    EXPECT_EQ(timer->GetInterval(), 100u) << "then every 100 ms";
    for (int i = 0; i < 20; ++i)
        bar.RepeatTimer(timer);
    // The pointer at x 100 lies inside the thumb at 7 (96..106), so paging stops there. The extra
    // ticks change nothing.
    EXPECT_EQ(bar.GetPosition(), 7) << "stops with the thumb at the pointer";
    Release(bar, 100, 18);
    EXPECT_FALSE(timer->GetEnabled());
    EXPECT_FALSE(bar.GetPaging());
}

TEST(AdvTrackBarInteraction, WidePagesStopOnceThePointerIsPassed) {
    TAdvTrackBar bar(nullptr);
    bar.SetPageSize(4);
    // With a page of 4, the thumb jumps from 3..13 to 56..66, already past the pointer at 40.
    Press(bar, 40, 18); // pointer a little right of the thumb at 0
    EXPECT_EQ(bar.GetPosition(), 4) << "one page, past the pointer";
    TTimer* timer = bar.GetRepeatTimerObject();
    for (int i = 0; i < 6; ++i)
        bar.RepeatTimer(timer);
    EXPECT_EQ(bar.GetPosition(), 4) << "no paging back and forth";
    Release(bar, 40, 18);
    // The pointer at 8 is left of the thumb at 4, so one page down reaches 0 at once.
    Press(bar, 8, 18); // a new press pages again
    EXPECT_EQ(bar.GetPosition(), 0);
    Release(bar, 8, 18);
}

TEST(AdvTrackBarInteraction, StepButtonsStepOnReleaseAndRepeat) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 30);
    bar.GetButtons()->SetVisible(true);
    bar.SetPosition(5);
    const TTrackBarLayout l = bar.Layout();
    const TPoint minButton = Middle(l.MinButton), maxButton = Middle(l.MaxButton);
    Move(bar, maxButton.x, maxButton.y, false);
    EXPECT_TRUE(bar.GetMaxButtonHot());
    Press(bar, maxButton.x, maxButton.y);
    EXPECT_TRUE(bar.GetMaxButtonDown());
    // Step buttons act on release, not on press.
    EXPECT_EQ(bar.GetPosition(), 5) << "the press itself does not step";
    Release(bar, maxButton.x, maxButton.y);
    EXPECT_EQ(bar.GetPosition(), 6);
    EXPECT_FALSE(bar.GetMaxButtonDown());

    Move(bar, minButton.x, minButton.y, false);
    Press(bar, minButton.x, minButton.y);
    TTimer* timer = bar.GetRepeatTimerObject();
    ASSERT_NE(timer, nullptr);
    // Here the step comes only from the ticks; the press itself changed nothing. Two ticks take 6
    // down to 4.
    EXPECT_EQ(timer->GetInterval(), 400u);
    bar.RepeatTimer(timer);
    bar.RepeatTimer(timer);
    EXPECT_EQ(bar.GetPosition(), 4);
    // Leaving the button while it is held clears its look and ends the repetition.
    Move(bar, 100, 2);
    EXPECT_FALSE(bar.GetMinButtonDown());
    EXPECT_FALSE(bar.GetMinButtonHot());
    bar.RepeatTimer(timer);
    EXPECT_EQ(bar.GetPosition(), 4);
    EXPECT_FALSE(timer->GetEnabled());
    Release(bar, 100, 2);
    EXPECT_EQ(bar.GetPosition(), 4) << "released away from the button";

    // Without the press capture the timer does nothing.
    Press(bar, minButton.x, minButton.y);
    // The position stays at 4 even though the press landed on the min button.
    bar.SetMouseCapture(false);
    bar.RepeatTimer(timer);
    EXPECT_EQ(bar.GetPosition(), 4);
    Release(bar, minButton.x, minButton.y);
}

TEST(AdvTrackBarInteraction, MouseLeaveClearsHotAndPressedLooks) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 30);
    bar.GetButtons()->SetVisible(true);
    const TPoint minButton = Middle(bar.Layout().MinButton);
    Move(bar, minButton.x, minButton.y, false);
    Press(bar, minButton.x, minButton.y);
    // Leaving clears both the hot and the pressed look of a held step button.
    bar.Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(bar.GetMinButtonHot());
    EXPECT_FALSE(bar.GetMinButtonDown());
    Release(bar, minButton.x, minButton.y);
    const TPoint t = Middle(bar.Layout().Thumb);
    Move(bar, t.x, t.y, false);
    ASSERT_TRUE(bar.GetThumbHot());
    bar.Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(bar.GetThumbHot());
    // In contrast to a step button, a thumb held in a drag keeps its pressed look when the mouse
    // leaves.
    Press(bar, t.x, t.y);
    bar.Perform(CM_MOUSELEAVE);
    EXPECT_TRUE(bar.GetThumbDown()) << "a dragged thumb stays pressed";
    Release(bar, t.x, t.y);
}

TEST(AdvTrackBarInteraction, KeysWheelAndDialogCode) {
    TAdvTrackBar bar(nullptr);
    // The bar asks the dialog for the arrow keys.
    EXPECT_EQ(bar.Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
    bar.Perform(WM_KEYDOWN, VK_END);
    EXPECT_EQ(bar.GetPosition(), 10);
    bar.Perform(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(bar.GetPosition(), 9);
    // The wheel delta sits in the high word of wParam. -120 goes through uint16 so that its
    // two's-complement bits end up there.
    bar.Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16);
    EXPECT_EQ(bar.GetPosition(), 10) << "wheel down moves a horizontal bar right";
    bar.Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16);
    EXPECT_EQ(bar.GetPosition(), 9);
    bar.SetOrientation(trVertical);
    bar.Perform(WM_KEYDOWN, VK_END);
    // On a vertical bar End and Home are reversed: End goes to Min.
    EXPECT_EQ(bar.GetPosition(), 0) << "End on a vertical bar goes to Min";
    bar.Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16);
    EXPECT_EQ(bar.GetPosition(), 1);
}

TEST(AdvTrackBarInteraction, RatingClicks) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 40);
    bar.SetMax(5);
    bar.SetPosition(4);
    // Loading both pictures turns the bar into a rating strip of Max items.
    tbtest::LoadPicture(bar.GetRateActive(), tbtest::SolidPng(16, 16, 0xFFFF0000u));
    tbtest::LoadPicture(bar.GetRateInActive(), tbtest::SolidPng(16, 16, 0xFF808080u));
    const TRect c = bar.Layout().Content;
    // x = Left+24 falls inside the second 16-pixel item; the value is set on release, not on
    // press.
    Press(bar, c.Left + 16 + 8, c.Top + 8);
    EXPECT_EQ(bar.GetPosition(), 4) << "the press does nothing";
    EXPECT_FALSE(bar.GetDragging());
    Release(bar, c.Left + 16 + 8, c.Top + 8);
    EXPECT_EQ(bar.GetPosition(), 2) << "the second picture";
    // Two pixels left of the first item still counts as a click on the strip and sets the rating
    // to 0.
    Press(bar, c.Left - 2, c.Top + 16);
    Release(bar, c.Left - 2, c.Top + 16);
    EXPECT_EQ(bar.GetPosition(), 0) << "just left of the first clears the rating";
    bar.SetPosition(3);
    Press(bar, c.Left - 5, c.Top + 4);
    Release(bar, c.Left - 5, c.Top + 4);
    EXPECT_EQ(bar.GetPosition(), 3) << "five pixels left is outside the strip";
}
