// TAdvTrackBar at the ends of the integer range: ticks placed per pixel, rating items only where
// they fit, step buttons clamped, sizes kept to the coordinate range; paints and position changes
// finish whatever the range, and a bar far wider than its form paints what the form shows.
#include "advtrackbar_support.h"
#include "common/ExtremeProps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Advtrackbar;
using tbtest::Pixel;

namespace {
// A named integer range; the "full" entry spans more than an int can hold, so the tests widen Max
// - Min to 64 bits before using it.
struct TRange {
    const char* Name;
    int Min, Max;
};
const TRange kRanges[] = {
    {"ten", 0, 10},
    {"million", 0, 1000000},
    {"int-max", 0, INT_MAX},
    {"full", INT_MIN, INT_MAX},
};

// The offsets every value of the range would take, computed value by value.
std::set<int> AllOffsets(int min, int max, int span, int step) {
    std::set<int> out;
    // Max is turned into a double before min is subtracted, so the full range gives 4294967295
    // rather than overflowing int. Max must exceed min, or this divides by zero. For example,
    // 0..134 on a span of 134 gives a scale of 1.0, so each value gets its own pixel.
    const double scale = static_cast<double>(span) / (static_cast<double>(max) - min);
    // The counter is 64-bit so that v <= max still ends when max is INT_MAX. The loop walks every
    // value, which is why it is only used for ranges of up to a million.
    for (std::int64_t v = min; v <= max; ++v)
        if (step <= 1 || v % step == 0)
            out.insert(static_cast<int>(std::nearbyint(scale * static_cast<double>(v - min))));
    return out;
}

// An opaque white bar 300 pixels wide with ticks at the bottom.
struct TWideBar {
    TAdvTrackBar Bar{nullptr};
    TBitmap Out;
    explicit TWideBar(const TRange& r) {
        Bar.SetBounds(0, 0, 300, 30);
        Bar.SetTransparent(false);
        Bar.SetColor(clWhite);
        Bar.SetMin(r.Min);
        Bar.SetMax(r.Max);
    }
    // Renders into the member bitmap and returns it, so each call overwrites the picture an
    // earlier call returned.
    TBitmap& Paint() {
        tbtest::Render(Bar, Out);
        return Out;
    }
};

// Loading both 16x16 pictures is what turns the bar into rating mode, as the assertion after the
// call to this function checks. The active picture reads back as clRed.
void LoadStars(TCustomTrackBar& bar) {
    tbtest::LoadPicture(bar.GetRateActive(), tbtest::SolidPng(16, 16, 0xFFFF0000u));
    tbtest::LoadPicture(bar.GetRateInActive(), tbtest::SolidPng(16, 16, 0xFF808080u));
}
} // namespace

TEST(AdvTrackBarExtremes, TickPlacesMatchEveryValueWhereTheyFitAndOnePerPixelBeyond) {
    struct Case {
        const char* Name;
        int Min, Max, Length, Step;
    };
    const Case cases[] = {
        {"fits exactly", 0, 134, 144, 1},
        {"fits, negative", -50, 50, 144, 1},
        {"fits, steps", 0, 5000, 300, 500},
        {"dense", 0, 100000, 300, 1},
        {"dense, steps of 7", -3, 100003, 300, 7},
        {"dense, huge step", 0, 1000000, 300, 99991},
        {"short bar", 0, 1000, 6, 1},
    };
    for (const Case& c : cases) {
        // The span is the bar length less the 10 also passed to TrackBarTicks. The "short bar"
        // case gives -4, so its offsets run below zero.
        const int span = c.Length - 10;
        const auto ticks = TrackBarTicks(c.Min, c.Max, c.Min, c.Length, 10, c.Step, false);
        const std::set<int> expected = AllOffsets(c.Min, c.Max, span, c.Step);
        std::set<int> got;
        int last = INT_MIN;
        for (const TTickPlace& t : ticks) {
            EXPECT_GT(t.Value, last) << c.Name << ": values ascend";
            last = t.Value;
            // Offsets collected in a set expose two ticks that land on the same pixel.
            EXPECT_TRUE(got.insert(t.Offset).second) << c.Name << ": one tick per pixel, " << t.Offset;
            if (c.Step > 1) {
                EXPECT_EQ(t.Value % c.Step, 0) << c.Name;
            }
            // The first value that lands on the pixel stands for it.
            const int before = t.Value - std::max(c.Step, 1);
            if (before >= c.Min) {
                const double scale = static_cast<double>(span) / (static_cast<double>(c.Max) - c.Min);
                // The earlier value must round strictly nearer zero than this tick. For example,
                // in "dense" the scale is 0.0029: value 172 gives 0.4988 and rounds to 0, while
                // 173 gives 0.5017 and rounds to 1. So the tick at offset 1 must carry 173. fabs
                // and abs cover the negative offsets of the short bar.
                EXPECT_LT(std::fabs(std::nearbyint(scale * (static_cast<double>(before) - c.Min))),
                          std::abs(t.Offset))
                    << c.Name << ": " << t.Value;
            }
        }
        // The ticks must cover exactly the pixels that all values reach: no pixel may be missing
        // and none may be extra.
        EXPECT_EQ(got, expected) << c.Name << ": the same pixels as every value";
    }
}

TEST(AdvTrackBarExtremes, TicksOfHugeRangesAreBoundedByTheBar) {
    for (const TRange& r : kRanges) {
        for (int step : {1, 3, 1 << 20}) {
            // With length 300 and 10 taken off, the span is 290, so offsets can fall only on the
            // 291 pixels from 0 to 290.
            const auto ticks = TrackBarTicks(r.Min, r.Max, 0, 300, 10, step, false);
            ASSERT_FALSE(ticks.empty()) << r.Name;
            EXPECT_LE(ticks.size(), 291u) << r.Name << " step " << step;
            EXPECT_GE(ticks.front().Offset, 0);
            EXPECT_LE(ticks.back().Offset, 290);
            // Every pixel gets a tick only when the range spans at least 290 steps. With "million"
            // and 1 << 20, only the value 0 qualifies, and it still gives one tick.
            if (static_cast<std::int64_t>(r.Max) - r.Min >= 290LL * step) {
                EXPECT_EQ(ticks.size(), 291u) << r.Name << " step " << step << ": every pixel has a tick";
            }
        }
    }
    // The span here is 4 - 10 = -6, so the offsets are 0 down to -6, seven pixels. The value first
    // reaching -6 is about INT_MIN + 3937053354, roughly 1.79 billion.
    const auto shorter = TrackBarTicks(INT_MIN, INT_MAX, 0, 4, 10, 1, false);
    ASSERT_EQ(shorter.size(), 7u) << "a bar shorter than its thumb: offsets 0 down to -6";
    EXPECT_EQ(shorter.back().Offset, -6);
    EXPECT_GT(shorter.back().Value, 0) << "the first value that lands there";
}

TEST(AdvTrackBarExtremes, RangesTimesModesPaintAndMoveToTheEnds) {
    for (const TRange& r : kRanges) {
        // Computed in 64 bits because INT_MAX - INT_MIN overflows int.
        const std::int64_t range = static_cast<std::int64_t>(r.Max) - r.Min;
        for (bool rating : {false, true}) {
            SCOPED_TRACE(std::string(r.Name) + (rating ? " rating" : " ticks"));
            TWideBar t(r);
            if (rating) LoadStars(t.Bar);
            ASSERT_EQ(t.Bar.RatingMode(), rating);
            int changes = 0;
            t.Bar.OnChange = [&](TObject*) { ++changes; };
            t.Bar.SetPosition(r.Max);
            EXPECT_EQ(t.Bar.GetPosition(), r.Max);
            TBitmap& out = t.Paint();
            const TTrackBarLayout l = t.Bar.Layout();
            // This is how many 16-pixel stars fit across one row of the content.
            const int fit = l.Content.Width() / 16;
            if (rating) {
                // The stars that fit in the row, all of them active (red).
                for (int i = 0; i < std::min<std::int64_t>(range, fit); ++i)
                    EXPECT_EQ(Pixel(out, l.Content.Left + 16 * i + 8, l.Content.Top + 4), clRed) << i;
            } else {
                // The ticks' far edge: a line wherever a tick lands, nothing between.
                const int span = l.Content.Width() - 10;
                // Above a million values, AllOffsets would be too slow. Every pixel is then
                // expected to carry a tick, since 290 pixels take far fewer than a million values.
                const std::set<int> on =
                    range <= 1000000 ? AllOffsets(r.Min, r.Max, span, 1) : std::set<int>();
                const int y = l.TickBottomRight.Bottom - 1;
                for (int off = 0; off <= span; ++off) {
                    const bool tick = range > 1000000 || on.count(off) > 0;
                    // Offsets are counted from 5 pixels into the content. A pixel is expected to
                    // be non-white exactly where a tick lands.
                    EXPECT_EQ(Pixel(out, l.Content.Left + 5 + off, y) != clWhite, tick) << off;
                }
            }
            t.Bar.SetPosition(r.Min);
            EXPECT_EQ(t.Bar.GetPosition(), r.Min);
            // Half the range is added in 64 bits before narrowing. For the full range this gives
            // INT_MIN + 2147483647 = -1.
            const int middle = static_cast<int>(r.Min + range / 2);
            t.Bar.SetPosition(middle);
            EXPECT_EQ(t.Bar.GetPosition(), middle);
            // t.Out is the same bitmap that Paint refills, so the check below reads the new
            // picture. The layout l is the one taken before the move.
            t.Paint();
            if (rating) {
                EXPECT_EQ(Pixel(t.Out, l.Content.Left + 8, l.Content.Top + 4), clRed) << "the first star";
                // Items exist only for as many values as fit * 2. Of these ranges, only "ten"
                // stays within that.
                EXPECT_EQ(RatingItemRect(l.Content, r.Min, r.Max, 16, 16) == NoRect, range > fit * 2)
                    << "values past the rows that fit have no place";
            }
            // Each of the three moves lands on a value different from the one before, so OnChange
            // fires three times.
            EXPECT_EQ(changes, 3);
        }
    }
}

TEST(AdvTrackBarExtremes, DrawTickHandlerSeesTheTicksThatAreDrawn) {
    for (const TRange& r : kRanges) {
        TWideBar t(r);
        std::int64_t calls = 0;
        t.Bar.OnDrawTick = [&](TObject*, TCanvas*, const TPoint&, int, TTickMark, int&, TColor&, TColor&,
                               AnsiString&, bool&) { ++calls; };
        t.Paint();
        const std::int64_t values = static_cast<std::int64_t>(r.Max) - r.Min + 1;
        const std::int64_t pixels = t.Bar.Layout().Content.Width() - 10 + 1;
        // The handler runs once per drawn tick. That is once per value when the values fit, and
        // otherwise once per pixel of the span.
        EXPECT_EQ(calls, std::min<std::int64_t>(values, pixels)) << r.Name;
    }
}

TEST(AdvTrackBarExtremes, RatingPositionMarksOnlyItemsThatExist) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 40);
    bar.SetMin(INT_MIN);
    bar.SetMax(INT_MAX);
    LoadStars(bar);
    const TRect c = bar.Layout().Content;
    const std::int64_t fit = RatingItemCount(c, 16, 16);
    // This counts the columns across the content, times one more than the number of whole 16-pixel
    // rows.
    EXPECT_EQ(fit, (c.Width() / 16) * ((c.Height()) / 16 + 1));
    // With the two int arguments fit apart, a rectangle comes back; with them fit + 1 apart,
    // NoRect comes back.
    EXPECT_EQ(RatingItemRect(c, INT_MIN, static_cast<int>(INT_MIN + fit), 16, 16) == NoRect, false);
    EXPECT_EQ(RatingItemRect(c, INT_MIN, static_cast<int>(INT_MIN + fit + 1), 16, 16), NoRect);
    EXPECT_EQ(RatingItemRect(c, INT_MIN, INT_MAX, 16, 16), NoRect);
    // Items of zero width give a count of 0, and the rectangle lookup below returns NoRect.
    EXPECT_EQ(RatingItemCount(c, 0, 16), 0) << "items without width have no place";
    EXPECT_EQ(RatingItemRect(c, 0, 3, 16, 0), NoRect);
    // x = Left + 17 falls in column 1 of row 0. Item i stands for Min + i + 1, so the result is
    // INT_MIN + 2.
    EXPECT_EQ(RatingHitTest(c, INT_MIN, INT_MAX, 16, 16, c.Left + 17, c.Top + 1), INT_MIN + 2);
    // Over the range 0..1, column 1 would stand for 2, which is past Max, so the hit test gives
    // -1.
    EXPECT_EQ(RatingHitTest(c, 0, 1, 16, 16, c.Left + 17, c.Top + 1), -1) << "beyond Max";
    // The position still reaches both ends of int, even where no item shows it.
    bar.SetPosition(INT_MAX);
    EXPECT_EQ(bar.GetPosition(), INT_MAX);
    bar.SetPosition(INT_MIN + 1);
    EXPECT_EQ(bar.GetPosition(), INT_MIN + 1);
}

TEST(AdvTrackBarExtremes, StepValueClampsAtTheLimits) {
    struct Case {
        const char* Name;
        int Min, Max, Position, Step;
        bool Up;
        int Expected;
    };
    const Case cases[] = {
        {"up by INT_MAX", 0, 10, 5, INT_MAX, true, 10},
        {"down by INT_MAX", -10, 10, -5, INT_MAX, false, -10},
        {"up at the top of int", INT_MIN, INT_MAX, INT_MAX - 1, INT_MAX, true, INT_MAX},
        {"down at the bottom of int", INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX, false, INT_MIN},
        {"down by INT_MIN", 0, 10, 5, INT_MIN, false, 10},
        {"up by INT_MIN", INT_MIN, INT_MAX, 0, INT_MIN, true, INT_MIN},
        {"plain step", 0, 10, 5, 2, true, 7},
        {"plain step down", 0, 10, 5, 2, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackBarStepValue(c.Min, c.Max, c.Position, c.Step, c.Up), c.Expected) << c.Name;
}

TEST(AdvTrackBarExtremes, StepButtonsWithTheLargestStepStopAtTheEnds) {
    auto press = [](TAdvTrackBar& bar, const TRect& button) {
        const LPARAM at = MAKELPARAM((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2);
        bar.Perform(WM_MOUSEMOVE, 0, at);
        bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bar.Perform(WM_LBUTTONUP, 0, at);
    };
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 30);
    bar.GetButtons()->SetVisible(true);
    // The largest step makes each press overshoot. The position at 10 shows that Max is 10 at this
    // point.
    bar.GetButtons()->SetStep(INT_MAX);
    bar.SetPosition(5);
    // The button rectangles are read afresh before each press, after any change to the range.
    press(bar, bar.Layout().MaxButton);
    EXPECT_EQ(bar.GetPosition(), 10);
    bar.SetMin(-10);
    bar.SetPosition(-5);
    press(bar, bar.Layout().MinButton);
    EXPECT_EQ(bar.GetPosition(), -10);
    bar.SetMin(INT_MIN);
    bar.SetMax(INT_MAX);
    // Starting 3 below INT_MAX, adding INT_MAX would overflow without the clamp.
    bar.SetPosition(INT_MAX - 3);
    press(bar, bar.Layout().MaxButton);
    EXPECT_EQ(bar.GetPosition(), INT_MAX);
    bar.SetPosition(INT_MIN + 3);
    press(bar, bar.Layout().MinButton);
    EXPECT_EQ(bar.GetPosition(), INT_MIN);
}

// Every integer of the bar and of its appearance objects at the ends of int and of the coordinate
// bound lays out and paints, plain and with buttons, label and tick texts shown.
TEST(AdvTrackBarExtremes, EveryIntegerPropertyAtItsExtremesPaints) {
    ExtremeProps::Sweep("TAdvTrackBar");
    ExtremeProps::Sweep("TAdvTrackBar", [](TControl* control) {
        auto* bar = static_cast<TAdvTrackBar*>(control);
        bar->GetButtons()->SetVisible(true);
        bar->GetTrackLabel()->SetVisible(true);
        bar->GetTickMark()->SetShowText(true);
        bar->GetTickMark()->SetPosition(tmBoth);
        // A maximum of 1 << 30 gives the swept bar a large range while the texts and buttons are
        // shown.
        bar->SetMax(1 << 30);
    });
}

TEST(AdvTrackBarExtremes, SizeSettersKeepToTheCoordinateRange) {
    TAdvTrackBar bar(nullptr);
    struct TSetter {
        const char* Name;
        std::function<void(int)> Set;
        std::function<int()> Get;
    };
    const TSetter setters[] = {
        {"Thumb.Size", [&](int v) { bar.GetThumb()->SetSize(v); }, [&] { return bar.GetThumb()->GetSize(); }},
        {"Thumb.Width", [&](int v) { bar.GetThumb()->SetWidth(v); },
         [&] { return bar.GetThumb()->GetWidth(); }},
        {"Slider.Size", [&](int v) { bar.GetSlider()->SetSize(v); },
         [&] { return bar.GetSlider()->GetSize(); }},
        {"Slider.Offset", [&](int v) { bar.GetSlider()->SetOffset(v); },
         [&] { return bar.GetSlider()->GetOffset(); }},
        {"TickMark.Size", [&](int v) { bar.GetTickMark()->SetSize(v); },
         [&] { return bar.GetTickMark()->GetSize(); }},
        {"TickMark.Spacing", [&](int v) { bar.GetTickMark()->SetSpacing(v); },
         [&] { return bar.GetTickMark()->GetSpacing(); }},
        {"Buttons.Size", [&](int v) { bar.GetButtons()->SetSize(v); },
         [&] { return bar.GetButtons()->GetSize(); }},
        {"Buttons.Spacing", [&](int v) { bar.GetButtons()->SetSpacing(v); },
         [&] { return bar.GetButtons()->GetSpacing(); }},
        {"TrackLabel.Spacing", [&](int v) { bar.GetTrackLabel()->SetSpacing(v); },
         [&] { return bar.GetTrackLabel()->GetSpacing(); }},
    };
    for (const TSetter& s : setters) {
        s.Set(INT_MAX);
        EXPECT_EQ(s.Get(), CoordinateLimit) << s.Name;
        s.Set(INT_MIN);
        EXPECT_EQ(s.Get(), -CoordinateLimit) << s.Name;
        // Leaving each setter at 7 keeps later setters from running on a bar that still carries
        // clamped limit sizes.
        s.Set(7);
        EXPECT_EQ(s.Get(), 7) << s.Name << ": values within the range are kept";
    }
}

namespace {
// A track bar on a shown-size form, 16,777,215 pixels wide or as wide as asked.
struct THugeBar {
    TForm Form{nullptr};
    TAdvTrackBar* Bar;
    explicit THugeBar(int width, int left = 0) {
        Form.SetClientWidth(1200);
        Form.SetClientHeight(60);
        Form.SetColor(clWhite);
        // The form is passed as owner and also becomes the parent, so the bar paints inside the
        // form's grab.
        Bar = new TAdvTrackBar(&Form);
        Bar->SetParent(&Form);
        Bar->SetTransparent(false);
        Bar->SetColor(clWhite);
        Bar->SetBounds(left, 10, width, 40);
    }
    // Takes ownership of the bitmap that GrabImage returns.
    std::unique_ptr<TBitmap> Grab() { return std::unique_ptr<TBitmap>(Form.GrabImage()); }
};
} // namespace

TEST(AdvTrackBarExtremes, WidestThumbAtTheLargestRangePaints) {
    THugeBar h(300);
    h.Bar->SetMax(1 << 30);
    h.Bar->GetThumb()->SetWidth(INT_MAX);
    EXPECT_EQ(h.Bar->GetThumb()->GetWidth(), CoordinateLimit);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot = h.Grab());
    // The bar is far shorter than its thumb: every offset runs below 0, one tick per pixel at most.
    const TTrackBarLayout l = h.Bar->Layout();
    const auto ticks =
        TrackBarTicks(0, 1 << 30, 0, l.Content.Width(), CoordinateLimit, 1, false, -1000, 1000);
    EXPECT_LE(ticks.size(), 1001u);
    h.Bar->GetThumb()->SetWidth(INT_MIN);
    EXPECT_EQ(h.Bar->GetThumb()->GetWidth(), -CoordinateLimit);
    ASSERT_NO_THROW(shot = h.Grab());
}

TEST(AdvTrackBarExtremes, TheWidestBarPaintsItsShownTicks) {
    // A left edge of 1200 - CoordinateLimit lines the bar's right end up with the form's
    // 1200-pixel client edge.
    for (int left : {0, 1200 - CoordinateLimit}) {
        SCOPED_TRACE(left);
        THugeBar h(CoordinateLimit, left);
        h.Bar->SetMax(1000000);
        h.Bar->GetTickMark()->SetPosition(tmBoth);
        int calls = 0;
        h.Bar->OnDrawTick = [&](TObject*, TCanvas*, const TPoint&, int, TTickMark, int&, TColor&, TColor&,
                                AnsiString&, bool&) { ++calls; };
        std::unique_ptr<TBitmap> shot;
        ASSERT_NO_THROW(shot = h.Grab());
        EXPECT_GT(calls, 0);
        if (const char* dir = std::getenv("SKARVEL_TRACKBAR_SHOTS"))
            shot->SaveToFile(AnsiString(dir) + "/widest-" + std::to_string(left != 0) + ".bmp");
        // Only a few hundred pixels' worth of values are shown, so the handler must not run for
        // all million ticks.
        EXPECT_LT(calls, 2 * 4000) << "the handler sees the shown ticks only";
        // About 16 pixels per value: the ticks of the shown values, and nothing between them.
        const TTrackBarLayout l = h.Bar->Layout();
        const double scale = (l.Content.Width() - 10.0) / 1000000.0;
        // The top ticks: the form's scroll bar may cover the bottom ones.
        const int y = 10 + l.TickTopLeft.Top + 1;
        int ticks = 0;
        for (int x = 40; x < 1150; ++x) { // clear of the scroll bars
            // This converts a form column into an offset along the tick span, allowing for the
            // bar's left edge, the content margin and the 5-pixel start.
            const double off = (x - left) - l.Content.Left - 5;
            const double v = off / scale;
            // A column should be drawn if some value's exact position lies within half a pixel of
            // it.
            const bool on = std::fabs(std::nearbyint(v) * scale - off) < 0.5;
            const bool drawn = Pixel(*shot, x, y) != clWhite;
            if (drawn) ++ticks;
            EXPECT_EQ(drawn, on) << x;
        }
        // At about 16.8 pixels per value, the 1110 checked columns hold roughly 66 ticks.
        EXPECT_GT(ticks, 60);
    }
}

TEST(AdvTrackBarExtremes, TheWidestBarInRatingModePaintsItsShownItems) {
    THugeBar h(CoordinateLimit);
    h.Bar->SetMax(INT_MAX);
    LoadStars(*h.Bar);
    h.Bar->SetPosition(40);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot = h.Grab());
    const TRect c = h.Bar->Layout().Content;
    for (int i = 0; i < 60; ++i) {
        // At position 40 with Min 0, stars 0 to 39 are active. From star 40 on, the grey inactive
        // picture shows.
        const TColor expected = i < 40 ? clRed : TColor(0x808080);
        EXPECT_EQ(Pixel(*shot, c.Left + 16 * i + 8, 10 + c.Top + 4), expected) << i;
    }
}

TEST(AdvTrackBarExtremes, RatingClickWithTheLargestMinimum) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 40);
    bar.SetMax(INT_MAX);
    // Both ends are INT_MAX, so the range holds a single value and a click can choose nothing
    // else.
    bar.SetMin(INT_MAX);
    LoadStars(bar);
    const TRect c = bar.Layout().Content;
    // The clicks land left of the content, inside the first item and further along; none of them
    // may move the position.
    for (int x : {c.Left - 2, c.Left + 3, c.Left + 40}) {
        const LPARAM at = MAKELPARAM(x, c.Top + 4);
        bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
        bar.Perform(WM_LBUTTONUP, 0, at);
        EXPECT_EQ(bar.GetPosition(), INT_MAX);
    }
}
