// TAdvTrackBar logic without painting: layout, tick lists, gradient bands, colour blends, the
// drag and paging formulas, keys, wheel, hint placement, rating items, state and shape choices,
// and the areas a position change invalidates.
#include "advtrackbar_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Advtrackbar;

// TrackBarLayout works on geometry values alone, so these cases need no control or painting.
TEST(AdvTrackBarLayout, DefaultBar) {
    TTrackBarGeometry g; // 150 x 26 with every default
    const TTrackBarLayout l = TrackBarLayout(g);
    // Inner is the control inset by 3 on each side.
    EXPECT_EQ(l.Inner, TRect(3, 3, 147, 23));
    EXPECT_EQ(l.Content, TRect(3, 13, 147, 23));
    EXPECT_EQ(l.Slider, TRect(3, 13, 147, 15));
    EXPECT_EQ(l.TickBottomRight, TRect(8, 22, 142, 26));
    EXPECT_EQ(l.TickTopLeft, NoRect);
    EXPECT_EQ(l.MinButton, NoRect);
    EXPECT_EQ(l.Label, NoRect);
    // The thumb's left edge is 3 + 134*p/10 in integer maths; for example p = 3 gives 43..53. At p
    // = 10 the right edge reaches 147, the content edge.
    for (int p = 0; p <= 10; ++p) {
        g.Position = p;
        const TRect t = TrackBarLayout(g).Thumb;
        EXPECT_EQ(t, TRect(3 + 134 * p / 10, 7, 3 + 134 * p / 10 + 10, 22)) << "position " << p;
    }
}

// The vertical case puts Max at the top and Min at the bottom. Each button is 20 pixels tall, and
// the content keeps a 2-pixel gap from each button (23 to 25, 175 to 177).
TEST(AdvTrackBarLayout, VerticalBarButtonsLabelAndTicks) {
    TTrackBarGeometry g;
    g.Width = 40;
    g.Height = 200;
    g.Vertical = true;
    g.ButtonsVisible = true;
    g.TickPosition = tmBoth;
    g.Position = 10;
    const TTrackBarLayout l = TrackBarLayout(g);
    EXPECT_EQ(l.Inner, TRect(3, 3, 37, 197));
    EXPECT_EQ(l.MaxButton, TRect(3, 3, 37, 23)) << "max at the top";
    EXPECT_EQ(l.MinButton, TRect(3, 177, 37, 197)) << "min at the bottom";
    EXPECT_EQ(l.Content, TRect(13, 25, 37, 175));
    EXPECT_EQ(l.TickTopLeft, TRect(13, 30, 17, 170));
    EXPECT_EQ(l.Slider, TRect(25, 25, 27, 175));
    EXPECT_EQ(l.TickBottomRight, TRect(34, 30, 38, 170));
    // The thumb's 10-pixel length runs along the bar, and its 15-pixel size runs across it
    // (19..34).
    EXPECT_EQ(l.Thumb, TRect(19, 25, 34, 35)) << "Max sits at the top";
    g.Position = 0;
    EXPECT_EQ(TrackBarLayout(g).Thumb, TRect(19, 165, 34, 175));

    // A bottom label on a horizontal bar: one pixel below the bottom ticks, narrowed to the text.
    TTrackBarGeometry h;
    h.LabelVisible = true;
    h.LabelPosition = lpBottomCenter;
    h.LabelTextWidth = 30;
    h.LabelTextHeight = 13;
    h.Height = 50;
    const TTrackBarLayout hl = TrackBarLayout(h);
    EXPECT_EQ(hl.Label, TRect(3, 27, 147, 44));
    // The text box is the text width plus 5 (35), centred in the 144-wide label: (144-30)/2 = 57,
    // so it runs 60..95.
    EXPECT_EQ(hl.LabelText, TRect(3 + (144 - 30) / 2, 27, 3 + (144 - 30) / 2 + 35, 44));
    // A top label pushes the content down by its height + 1.
    h.LabelPosition = lpTopRight;
    const TTrackBarLayout top = TrackBarLayout(h);
    // The default content top is 3+10. The label adds 14, its 13-pixel text height plus 1.
    EXPECT_EQ(top.Content.Top, 3 + 10 + 14);
    EXPECT_EQ(top.LabelText, TRect(147 - 35, 13, 147, 30));
    // A vertical label is stored upside down: Top is the text origin below Bottom.
    TTrackBarGeometry v = g;
    v.ButtonsVisible = false;
    v.LabelVisible = true;
    v.LabelPosition = lpBottomCenter;
    v.LabelTextWidth = 30;
    v.LabelTextHeight = 13;
    const TTrackBarLayout vl = TrackBarLayout(v);
    // The text is centred along the 194-pixel inner height, and Top lies 35 pixels below Bottom.
    EXPECT_EQ(vl.LabelText.Bottom, 3 + (194 - 30) / 2);
    EXPECT_EQ(vl.LabelText.Top, vl.LabelText.Bottom + 35);
}

TEST(AdvTrackBarLayout, ThumbAcrossWithoutSliderAndLineThumb) {
    struct TCase {
        const char* name;
        bool slider;
        TTickStyle style;
        TTickMark side;
        bool line;
        int top, bottom;
    };
    // Each case changes only the slider, tick style, tick side or line-thumb flag of the default
    // 150×26 bar and checks where the thumb sits across the bar.
    const TCase cases[] = {
        {"centred on the slider", true, tsAuto, tmBottomRight, false, 7, 22},
        {"no slider, no ticks: at the content edge", false, tsNone, tmBottomRight, false, 13, 28},
        {"no slider, top ticks", false, tsAuto, tmBoth, false, 8 + 13 - 7, 8 + 13 - 7 + 15},
        {"no slider, bottom ticks only", false, tsAuto, tmBottomRight, false, 13, 28},
        {"line thumb spans the control", true, tsAuto, tmBottomRight, true, 3, 25},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTrackBarGeometry g;
        g.SliderVisible = c.slider;
        g.TickStyle = c.style;
        g.TickPosition = c.side;
        g.ThumbLine = c.line;
        const TRect t = TrackBarLayout(g).Thumb;
        EXPECT_EQ(t.Top, c.top);
        EXPECT_EQ(t.Bottom, c.bottom);
    }
}

TEST(AdvTrackBarLayout, LargeRangesAndEmptyRanges) {
    TTrackBarGeometry g;
    g.Width = 300;
    g.Min = 0;
    g.Max = 2147483647;
    g.Position = 2147483647;
    const TTrackBarLayout l = TrackBarLayout(g);
    EXPECT_EQ(l.Thumb.Right, l.Content.Right) << "the end of a full 32-bit range is the end";
    g.Position = 20000000;
    // 284 is the 300-wide bar less 6 of inset and 10 of thumb. The product 284*20000000 is above
    // the 32-bit range, so it is computed in 64 bits: 5.68e9/2147483647 gives 2, a left edge of 5.
    EXPECT_EQ(TrackBarLayout(g).Thumb.Left, 3 + static_cast<int>(284LL * 20000000 / 2147483647));
    // A range with Max equal to Min, or below it, puts the thumb at the content's left edge.
    for (int max : {5, 3}) {
        TTrackBarGeometry e;
        e.Min = 5;
        e.Max = max;
        e.Position = 5;
        EXPECT_EQ(TrackBarLayout(e).Thumb.Left, 3) << "Max " << max;
    }
    // With Max below Min there are no ticks; with Max equal to Min there is one.
    EXPECT_TRUE(TrackBarTicks(5, 3, 5, 144, 10, 1, false).empty());
    EXPECT_EQ(TrackBarTicks(5, 5, 5, 144, 10, 1, false).size(), 1u);
}

TEST(AdvTrackBarTicks, DefaultOffsetsAndStepFilters) {
    // Parameters run min, max, position, length, thumb size, step and thumb-only, as the cases
    // below vary them.
    const auto all = TrackBarTicks(0, 10, 0, 144, 10, 1, false);
    ASSERT_EQ(all.size(), 11u);
    for (const TTickPlace& t : all)
        EXPECT_EQ(t.Offset, static_cast<int>(std::nearbyint(13.4 * t.Value))) << t.Value;

    // Every 500 from 0 to 5000 gives 11 ticks. The last offset is 290, the length less the thumb.
    const auto steps = TrackBarTicks(0, 5000, 0, 300, 10, 500, false);
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps.front().Value, 0);
    EXPECT_EQ(steps.back().Value, 5000);
    EXPECT_EQ(steps.back().Offset, 290);
    // Only multiples of the step are kept, so a range that starts at 1 drops 0 and begins at 500.
    const auto fromOne = TrackBarTicks(1, 5000, 1, 300, 10, 500, false);
    ASSERT_EQ(fromOne.size(), 10u);
    EXPECT_EQ(fromOne.front().Value, 500);
    // -1000, -500, 0, 500 and 1000 give five ticks.
    const auto negative = TrackBarTicks(-1000, 1000, 0, 300, 10, 500, false);
    ASSERT_EQ(negative.size(), 5u);
    EXPECT_EQ(negative.front().Value, -1000);
    // With the thumb-only flag, the single tick is the position itself, and only if the position
    // is a multiple of the step.
    const auto thumbOnly = TrackBarTicks(0, 10, 7, 144, 10, 1, true);
    ASSERT_EQ(thumbOnly.size(), 1u);
    EXPECT_EQ(thumbOnly[0].Value, 7);
    EXPECT_TRUE(TrackBarTicks(0, 10, 7, 144, 10, 2, true).empty()) << "7 is no multiple of 2";
    // 0 and 2^30 are kept; the next step, 2^31, would go past the top of the int range.
    const auto huge = TrackBarTicks(0, 2147483647, 0, 300, 10, 1 << 30, false);
    EXPECT_EQ(huge.size(), 2u) << "the loop ends at the top of the range";
}

TEST(AdvTrackBarDrawing, GradientBandsAndBlends) {
    // 81 pixels in 4 bands: bands start 20 apart and each is 21 long. Each colour component steps
    // by a quarter of its total change, so 200,100,40 steps by 50,25,10.
    const auto bands = GradientBands(RGB(0, 0, 0), RGB(200, 100, 40), 81, 4);
    ASSERT_EQ(bands.size(), 4u);
    const int starts[] = {0, 20, 40, 60};
    const TColor colours[] = {RGB(0, 0, 0), RGB(50, 25, 10), RGB(100, 50, 20), RGB(150, 75, 30)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[static_cast<std::size_t>(i)].Start, starts[i]);
        EXPECT_EQ(bands[static_cast<std::size_t>(i)].Length, 21);
        EXPECT_EQ(bands[static_cast<std::size_t>(i)].Color, colours[i]);
    }
    // GradientBands resolves system colours through ColorToRGB, so the last band of a clBtnFace
    // gradient equals the resolved RGB.
    EXPECT_EQ(GradientBands(clRed, clBlue, 10, 0).size(), 1u) << "steps below 1 count as 1";
    EXPECT_EQ(GradientBands(clBtnFace, clBtnFace, 10, 2)[1].Color, ColorToRGB(clBtnFace));

    struct TBlend {
        const char* name;
        TColor a, b;
        int percent;
        TColor expected;
    };
    // The percent is the share of the first colour, with the result rounded half to even. For
    // example, 10% of (100,0,200) and 90% of white give 239.5, 229.5 and 249.5, which become 240,
    // 230 and 250.
    const TBlend blends[] = {
        {"100 gives the first", clRed, clBlue, 100, clRed},
        {"above 100 gives the first", clRed, clBlue, 150, clRed},
        {"0 gives the second", clRed, clBlue, 0, clBlue},
        {"10 percent toward white", RGB(100, 0, 200), clWhite, 10, RGB(240, 230, 250)},
        {"half, ties to even", RGB(1, 3, 5), RGB(0, 0, 0), 50, RGB(0, 2, 2)},
        {"system colours resolve", clBtnFace, clBtnFace, 40, ColorToRGB(clBtnFace)},
    };
    for (const TBlend& b : blends)
        EXPECT_EQ(BlendColor(b.a, b.b, b.percent), b.expected) << b.name;
    // Full alpha in the top byte, then red, green and blue.
    EXPECT_EQ(ColorToGDIP(RGB(1, 2, 3)), 0xFF010203u);
}

TEST(AdvTrackBarInput, DragFormulaBothOrientations) {
    const TRect c(3, 13, 147, 23);
    struct TCase {
        const char* name;
        bool vertical;
        TRect content;
        int x, y;
        int expected;
    };
    // The thumb is 10 on content 3..147 (span 134). x 78 is 70 pixels past 8, and 70/13.4 is about
    // 5.2, which gives 5. Outside points clamp to Min or Max.
    const TCase cases[] = {
        {"left end", false, c, 8, 0, 0},
        {"middle", false, c, 8 + 70, 0, 5},
        {"right end", false, c, 147, 0, 10},
        {"past the right end", false, c, 900, 0, 10},
        {"past the left end", false, c, -400, 0, 0},
        {"vertical bottom is Min", true, TRect(13, 3, 23, 147), 0, 147, 0},
        {"vertical top is Max", true, TRect(13, 3, 23, 147), 0, 3, 10},
        {"vertical middle", true, TRect(13, 3, 23, 147), 0, 3 + 70, 5},
        {"too short for the thumb", false, TRect(3, 13, 7, 23), 6, 0, 4},
    };
    // Arguments are orientation, content, thumb size, Min, Max, the current position, then the
    // point. Content shorter than the thumb returns the current position, 4, unchanged.
    for (const TCase& k : cases)
        EXPECT_EQ(TrackBarDragValue(k.vertical, k.content, 10, 0, 10, 4, k.x, k.y), k.expected) << k.name;
}

TEST(AdvTrackBarInput, PagingTowardThePointer) {
    const TRect c(3, 13, 147, 23); // scale 13.4
    // The arguments are as for the drag formula plus the page size. Each call moves one page
    // toward the pointer. For example, position 5 with page 3 and the pointer at x 10 (left) gives
    // 2.
    EXPECT_EQ(TrackBarPageValue(false, c, 10, 0, 10, 0, 1, 100, 18), 1);
    EXPECT_EQ(TrackBarPageValue(false, c, 10, 0, 10, 5, 3, 10, 18), 2);
    // x 102 lies inside the thumb at 7 (96..106), so the value does not move.
    EXPECT_EQ(TrackBarPageValue(false, c, 10, 0, 10, 7, 1, 3 + 94 + 5, 18), 7) << "thumb at the pointer";
    EXPECT_EQ(TrackBarPageValue(true, TRect(13, 3, 23, 147), 10, 0, 10, 0, 1, 18, 20), 1)
        << "up is toward Max";
    // On a vertical bar, the pointer at y 140 lies below the thumb at 8, so the page goes toward
    // Min: 8 minus 2 gives 6.
    EXPECT_EQ(TrackBarPageValue(true, TRect(13, 3, 23, 147), 10, 0, 10, 8, 2, 18, 140), 6);
    // Reached: the thumb stands at or beyond the pointer in the paging direction.
    EXPECT_FALSE(TrackBarPageReached(false, c, 10, 0, 10, 2, true, 100, 18));
    EXPECT_TRUE(TrackBarPageReached(false, c, 10, 0, 10, 7, true, 100, 18));
    EXPECT_TRUE(TrackBarPageReached(false, c, 10, 0, 10, 9, true, 100, 18)) << "passed";
    // In the backward direction the thumb at 1 (16..26) is already left of the pointer at 30, so
    // the pointer counts as reached.
    EXPECT_TRUE(TrackBarPageReached(false, c, 10, 0, 10, 1, false, 30, 18));
}

TEST(AdvTrackBarInput, KeysAndWheel) {
    struct TKey {
        const char* name;
        WORD key;
        bool shift;
        bool vertical;
        int expected;
    };
    // Each key starts from position 4 with a page of 3, so Page Up gives 7 and Page Down gives 1.
    const TKey keys[] = {
        {"Page Up", VK_PRIOR, false, false, 7},
        {"Page Down", VK_NEXT, false, false, 1},
        {"End horizontal", VK_END, false, false, 10},
        {"End vertical", VK_END, false, true, 0},
        {"Home horizontal", VK_HOME, false, false, 0},
        {"Home vertical", VK_HOME, false, true, 10},
        {"Left", VK_LEFT, false, false, 3},
        {"Down", VK_DOWN, false, true, 3},
        {"Up", VK_UP, false, true, 5},
        {"Right", VK_RIGHT, false, false, 5},
        {"Shift blocks", VK_RIGHT, true, false, 4},
        {"Shift blocks End", VK_END, true, false, 4},
        {"other key", 'A', false, false, 4},
    };
    for (const TKey& k : keys)
        EXPECT_EQ(
            TrackBarKeyValue(k.key, k.shift ? TShiftState(ssShift) : TShiftState(), k.vertical, 0, 10, 4, 3),
            k.expected)
            << k.name;
    // Arrow steps clamp at Max and at Min.
    EXPECT_EQ(TrackBarKeyValue(VK_RIGHT, TShiftState(), false, 0, 10, 10, 3), 10);
    EXPECT_EQ(TrackBarKeyValue(VK_LEFT, TShiftState(), false, 0, 10, 0, 3), 0);

    struct TWheel {
        const char* name;
        int delta;
        bool vertical;
        int position, expected;
    };
    // Each event moves one step whatever the delta's size (-240 still moves by 1). Up raises a
    // vertical bar and lowers a horizontal one, and a delta of 0 counts as up.
    const TWheel wheels[] = {
        {"up on a vertical bar", 120, true, 4, 5},    {"down on a vertical bar", -120, true, 4, 3},
        {"up on a horizontal bar", 120, false, 4, 3}, {"down on a horizontal bar", -240, false, 4, 5},
        {"zero counts as up", 0, true, 4, 5},         {"stops at Max", 120, true, 10, 10},
        {"stops at Min", 120, false, 0, 0},
    };
    for (const TWheel& w : wheels)
        EXPECT_EQ(TrackBarWheelValue(w.delta, w.vertical, 0, 10, w.position), w.expected) << w.name;
}

TEST(AdvTrackBarInput, HintRectangleStaysInsideTheWorkArea) {
    const TRect work(0, 0, 800, 600);
    // Text 20×13 gives a 36×17 box (text plus 16 and plus 4), placed 10 pixels right of the point
    // at the point's height.
    EXPECT_EQ(TrackHintRect(20, 13, TPoint(100, 50), work), TRect(110, 50, 146, 67));
    // Near the right edge, the box moves left so that its right side lands 2 inside the work area
    // (798).
    EXPECT_EQ(TrackHintRect(20, 13, TPoint(790, 50), work), TRect(762, 50, 798, 67));
    // Near the bottom, the bottom edge lands at 598, 2 inside the work area.
    EXPECT_EQ(TrackHintRect(20, 13, TPoint(100, 595), work), TRect(110, 581, 146, 598));
}

TEST(AdvTrackBarRating, ItemRectanglesWrapAndHitTests) {
    const TRect c(3, 13, 50, 60); // 47 wide: two 16-pixel items per row
    // Items are numbered from 1; item 0 has no rectangle.
    EXPECT_EQ(RatingItemRect(c, 0, 0, 16, 16), NoRect);
    EXPECT_EQ(RatingItemRect(c, 0, 1, 16, 16), TRect(3, 13, 19, 29));
    EXPECT_EQ(RatingItemRect(c, 0, 2, 16, 16), TRect(19, 13, 35, 29));
    EXPECT_EQ(RatingItemRect(c, 0, 3, 16, 16), TRect(3, 29, 19, 45)) << "wraps";
    // Item 6 starts at 45 in the third row, above the content bottom of 60, so it is placed even
    // though it ends at 61.
    EXPECT_EQ(RatingItemRect(c, 0, 6, 16, 16), TRect(19, 45, 35, 61)) << "a row starting inside the content";
    EXPECT_EQ(RatingItemRect(c, 0, 7, 16, 16), NoRect) << "a row top below the content";
    EXPECT_EQ(RatingItemRect(TRect(3, 13, 50, 40), 0, 7, 16, 16), NoRect);
    // Arguments are content, Min, Max, item size and the point; the result is Min plus the item
    // number, or -1. x 40 falls where a third item would be, but at 47 wide it wraps to the next
    // row.
    EXPECT_EQ(RatingHitTest(c, 0, 5, 16, 16, 20, 14), 2);
    EXPECT_EQ(RatingHitTest(c, 0, 5, 16, 16, 4, 30), 3);
    EXPECT_EQ(RatingHitTest(c, 0, 5, 16, 16, 40, 14), -1);
    EXPECT_EQ(RatingHitTest(c, 0, 2, 16, 16, 4, 30), -1) << "beyond Max";
    EXPECT_EQ(RatingHitTest(TRect(3, 13, 50, 40), 0, 9, 16, 16, 4, 62), -1) << "below the content";
    // Min 10 with the second item hit gives 12.
    EXPECT_EQ(RatingHitTest(c, 10, 12, 16, 16, 20, 14), 12) << "values from Min + 1";
}

// Thumb state: 0 normal, 1 hot, 2 down, 3 disabled.
TEST(AdvTrackBarDrawing, StateFillAndPolygonChoices) {
    EXPECT_EQ(TrackBarThumbState(true, false, false), 0);
    EXPECT_EQ(TrackBarThumbState(true, true, false), 1);
    EXPECT_EQ(TrackBarThumbState(true, true, true), 2);
    EXPECT_EQ(TrackBarThumbState(false, true, true), 3) << "disabled wins";

    // The glow fill needs all four colours. clNone in the third or fourth gives bands, in the
    // second a flat fill, and in the first no face.
    EXPECT_EQ(TrackBarFaceFill(clRed, clBlue, clGreen, clLime), ffGlow);
    EXPECT_EQ(TrackBarFaceFill(clRed, clBlue, clNone, clLime), ffBanded);
    EXPECT_EQ(TrackBarFaceFill(clRed, clBlue, clGreen, clNone), ffBanded);
    EXPECT_EQ(TrackBarFaceFill(clRed, clNone, clGreen, clLime), ffFlat);
    EXPECT_EQ(TrackBarFaceFill(clNone, clBlue, clGreen, clLime), ffNone);

    struct TRow {
        TThumbShape shape;
        TThumbPolygon h[3], v[3]; // tmTopLeft, tmBottomRight, tmBoth
    };
    // For each shape, the polygon chosen for each tick side, horizontal and vertical.
    const TRow rows[] = {
        {tsTriangle, {tpApexUp, tpApexDown, tpDiamond}, {tpApexRight, tpApexLeft, tpDiamond}},
        {tsTriangleLeft, {tpApexRight, tpApexRight, tpApexRight}, {tpApexUp, tpApexUp, tpApexUp}},
        {tsTriangleRight, {tpApexLeft, tpApexLeft, tpApexLeft}, {tpApexDown, tpApexDown, tpApexDown}},
        {tsPointerRightUp, {tpP2, tpP3, tpP5}, {tpP0, tpP1, tpP4}},
        {tsPointerLeftUp, {tpQ2, tpQ3, tpQ5}, {tpP1, tpP0, tpP4}},
    };
    const TTickMark sides[3] = {tmTopLeft, tmBottomRight, tmBoth};
    for (const TRow& r : rows)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(TrackBarThumbPolygon(r.shape, false, sides[s]), r.h[s]) << r.shape << " side " << s;
            EXPECT_EQ(TrackBarThumbPolygon(r.shape, true, sides[s]), r.v[s]) << r.shape << " side " << s;
        }
}

namespace {
// Records the areas invalidated on one control while alive.
struct TInvalidations {
    // Only regions for the watched control are kept. Each is copied into a region this recorder
    // owns, and the copies are deleted in the destructor.
    explicit TInvalidations(TControl* control) {
        ControlsTesting::SetInvalidateHook([this, control](TControl* c, HRGN area) {
            if (c != control) return;
            HRGN copy = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(copy, area, nullptr, RGN_COPY);
            Areas.push_back(copy);
        });
    }
    // The hook is cleared before the copies are freed.
    ~TInvalidations() {
        ControlsTesting::SetInvalidateHook({});
        for (HRGN r : Areas)
            DeleteObject(r);
    }
    // True if any recorded area contains the point.
    bool Covers(int x, int y) const {
        for (HRGN r : Areas)
            if (PtInRegion(r, x, y)) return true;
        return false;
    }
    std::vector<HRGN> Areas;
};
} // namespace

TEST(AdvTrackBarInvalidation, SetPositionMarksOnlyTheThumbsAndWhatDependsOnThem) {
    TAdvTrackBar bar(nullptr);
    bar.SetPosition(2); // thumb 29..39
    TInvalidations seen(&bar);
    bar.SetPosition(7); // thumb 96..106
    ASSERT_FALSE(seen.Areas.empty());
    // Each thumb area is grown by one pixel: the old thumb 29..39 is covered from 28.
    EXPECT_TRUE(seen.Covers(28, 10)) << "old thumb grown by 1";
    EXPECT_TRUE(seen.Covers(106, 22)) << "new thumb grown by 1";
    EXPECT_FALSE(seen.Covers(70, 14)) << "the slider between them stays";
    EXPECT_FALSE(seen.Covers(140, 24)) << "far ticks stay";
    RECT box{};
    GetRgnBox(seen.Areas.front(), &box);
    // The first area's bounding box spans both grown thumbs (28..107 and 6..23), yet the point at
    // 70 is not covered, so the area is made of the two thumb rectangles, not one box.
    EXPECT_EQ(TRect(box), TRect(28, 6, 107, 23));
}

TEST(AdvTrackBarInvalidation, CompletedSliderAndLabelAreasFollowThePosition) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 150, 50);
    bar.GetSlider()->SetColorCompleted(clRed);
    bar.GetTrackLabel()->SetVisible(true);
    bar.GetTrackLabel()->SetPosition(lpBottomLeft);
    bar.GetTrackLabel()->SetFormat("%d");
    bar.SetPosition(10);
    const TRect before = bar.Layout().LabelText; // "10"
    TInvalidations seen(&bar);
    bar.SetPosition(3); // "3": a shorter text
    EXPECT_TRUE(seen.Covers(70, 14)) << "the slider with a completed part";
    // The old text area is marked at least 5 pixels beyond each side.
    EXPECT_TRUE(seen.Covers(before.Right - 1 + 5, before.Top)) << "the old, wider text";
    EXPECT_TRUE(seen.Covers(before.Left - 5, before.Top));

    TAdvTrackBar upright(nullptr);
    upright.SetOrientation(trVertical);
    upright.SetBounds(0, 0, 60, 150);
    upright.GetTrackLabel()->SetVisible(true);
    upright.GetTrackLabel()->SetPosition(lpBottomCenter);
    const TRect text = upright.Layout().LabelText; // Top below Bottom
    ASSERT_GT(text.Top, text.Bottom);
    TInvalidations vertical(&upright);
    upright.SetPosition(4);
    EXPECT_TRUE(vertical.Covers(text.Left + 1, (text.Top + text.Bottom) / 2)) << "the vertical label updates";
    // Nine pixels past Top, beyond the span between Bottom and Top, is also covered.
    EXPECT_TRUE(vertical.Covers(text.Left + 1, text.Top + 9));
}

TEST(AdvTrackBarInvalidation, RatingModeMarksTheItemsBetweenOldAndNew) {
    TAdvTrackBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 40);
    bar.SetMax(5);
    tbtest::LoadPicture(bar.GetRateActive(), tbtest::SolidPng(16, 16, 0xFFFF0000u));
    tbtest::LoadPicture(bar.GetRateInActive(), tbtest::SolidPng(16, 16, 0xFF808080u));
    // Both pictures loaded turn on rating mode.
    ASSERT_TRUE(bar.RatingMode());
    TInvalidations seen(&bar);
    bar.SetPosition(3);
    const TRect c = bar.Layout().Content;
    EXPECT_TRUE(seen.Covers(c.Left + 16 * 2 + 1, c.Top + 1)) << "item 3";
    EXPECT_TRUE(seen.Covers(c.Left + 1, c.Top + 1)) << "item 1";
    // Going from 0 to 3 marks items 1 through 3; item 5 lies beyond both values and is left alone.
    EXPECT_FALSE(seen.Covers(c.Left + 16 * 4 + 1, c.Top + 1)) << "item 5";
}
