// TVrTrackBar at the ends of the integer range: every integer property paints, bevel sizes keep to
// the coordinate range, the ticks of a shown part are those of the whole bar, and a bar millions of
// pixels long paints what its form shows with a picture of the form's size.
#include "common/ExtremeProps.h"
#include "instruments/VrTrackBar.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int ThumbW = 9; // the built-in horizontal thumb is 9 x 17
constexpr int ThumbH = 17;

TColor Pixel(TBitmap& bmp, int x, int y) {
    return ColorToRGB(bmp.GetCanvas()->GetPixel(x, y));
}
} // namespace

// Every integer of the bar and of its gutter bevel at the ends of int and of the coordinate bound
// lays out and paints: plain, and vertical with the largest range, step 1 and a focus frame.
TEST(VrTrackBarExtremes, EveryIntegerPropertyAtItsExtremesPaints) {
    ExtremeProps::Sweep("TVrTrackBar");
    ExtremeProps::Sweep("TVrTrackBar", [](TControl* control) {
        auto* bar = static_cast<TVrTrackBar*>(control);
        bar->SetOrientation(voVertical);
        bar->SetStyle(psTopRight);
        bar->SetMinValue(INT_MIN);
        bar->SetMaxValue(INT_MAX);
        bar->SetFrequency(1);
        bar->SetFocusOffset(2);
        bar->GetGutterBevel()->SetOuterOutline(osOuter);
        bar->GetGutterBevel()->SetInnerStyle(TVrBevelStyle::bsRaised);
    });
}

TEST(VrTrackBarExtremes, BevelSizesKeepToTheCoordinateRange) {
    TVrBevel bevel;
    struct TSetter {
        const char* Name;
        std::function<void(int)> Set;
        std::function<int()> Get;
    };
    const TSetter setters[] = {
        {"BorderWidth", [&](int v) { bevel.SetBorderWidth(v); }, [&] { return bevel.GetBorderWidth(); }},
        {"InnerWidth", [&](int v) { bevel.SetInnerWidth(v); }, [&] { return bevel.GetInnerWidth(); }},
        {"InnerSpace", [&](int v) { bevel.SetInnerSpace(v); }, [&] { return bevel.GetInnerSpace(); }},
        {"OuterWidth", [&](int v) { bevel.SetOuterWidth(v); }, [&] { return bevel.GetOuterWidth(); }},
        {"OuterSpace", [&](int v) { bevel.SetOuterSpace(v); }, [&] { return bevel.GetOuterSpace(); }},
    };
    for (const TSetter& s : setters) {
        s.Set(INT_MAX);
        EXPECT_EQ(s.Get(), CoordinateLimit) << s.Name;
        s.Set(INT_MIN);
        EXPECT_EQ(s.Get(), 0) << s.Name;
        s.Set(7);
        EXPECT_EQ(s.Get(), 7) << s.Name << ": values within the range are kept";
    }
}

// A wide bevel shrinks the rectangle by its whole width and draws the frames that show: a frame of
// a bevel wider than the gutter fills it, the one outside is the outer colour.
TEST(VrTrackBarExtremes, AWideGutterBevelPaintsTheFramesThatShow) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetClientWidth(200);
    form.SetClientHeight(60);
    auto* bar = new TVrTrackBar(&form);
    bar->SetParent(&form);
    bar->SetColor(clWhite);
    bar->SetTickMarks(TVrTickMarks::tmNone);
    bar->SetBounds(0, 0, 200, 45);
    bar->SetPosition(100); // the thumb at the right end
    bar->GetGutterBevel()->SetOuterStyle(TVrBevelStyle::bsRaised);
    bar->GetGutterBevel()->SetOuterHighlight(clLime);
    bar->GetGutterBevel()->SetOuterShadow(clBlue);
    bar->GetGutterBevel()->SetOuterWidth(INT_MAX);
    const TRect g = bar->GutterRect();
    std::unique_ptr<TBitmap> shot(bar->GrabImage());
    EXPECT_EQ(Pixel(*shot, 100, g.Top), clLime) << "the outermost frame's top edge";
    EXPECT_EQ(Pixel(*shot, 100, g.Bottom - 1), clBlue) << "its bottom edge";
    EXPECT_EQ(Pixel(*shot, g.Left, (g.Top + g.Bottom) / 2), clLime) << "its left edge";
    EXPECT_EQ(Pixel(*shot, 100, g.Top - 1), clWhite) << "nothing outside the gutter";
    TRect r = g;
    TBitmap scratch;
    scratch.SetSize(4, 4);
    bar->GetGutterBevel()->Paint(scratch.GetCanvas(), r);
    EXPECT_EQ(r, TRect(g.Left + CoordinateLimit, g.Top + CoordinateLimit, g.Right - CoordinateLimit,
                       g.Bottom - CoordinateLimit));
}

// The ticks asked for by a pixel span are the whole bar's ticks that stand in it, in the same
// order, for every orientation and style.
TEST(VrTrackBarExtremes, TicksOfASpanAreTheBarsTicksInIt) {
    struct TCase {
        const char* Name;
        int Min, Max, Frequency, Length;
    };
    const TCase cases[] = {
        {"hundred", 0, 100, 10, 300}, {"dense", 0, 1000000, 1, 1000}, {"full int", INT_MIN, INT_MAX, 1, 700},
        {"empty", 5, 5, 1, 300},      {"odd step", -7, 1003, 7, 500}, {"short", 0, 1000, 1, 12},
    };
    for (const TCase& c : cases)
        for (TVrOrientation o : {voHorizontal, voVertical})
            for (TVrProgressStyle s : {psBottomLeft, psTopRight}) {
                SCOPED_TRACE(std::string(c.Name) + (o == voHorizontal ? " horizontal" : " vertical") +
                             (s == psTopRight ? " top-right" : " bottom-left"));
                TVrTrackBar bar(nullptr);
                bar.SetOrientation(o);
                bar.SetStyle(s);
                bar.SetMaxValue(c.Max);
                bar.SetMinValue(c.Min);
                bar.SetFrequency(c.Frequency);
                if (o == voHorizontal)
                    bar.SetBounds(0, 0, c.Length, 45);
                else
                    bar.SetBounds(0, 0, 45, c.Length);
                const std::vector<TVrTrackTick> all = bar.Ticks();
                ASSERT_FALSE(all.empty());
                for (int from : {INT_MIN, -5, 0, 13, c.Length / 3, c.Length - 20})
                    for (int span : {0, 1, 4, 57, c.Length}) {
                        const int to = from == INT_MIN ? INT_MAX : from + span;
                        std::vector<TVrTrackTick> expected;
                        for (const TVrTrackTick& t : all)
                            if (t.Pixel >= from && t.Pixel <= to) expected.push_back(t);
                        EXPECT_EQ(bar.Ticks(from, to), expected) << from << ".." << to;
                    }
            }
}

namespace {
// A white track bar on a white form 1200 pixels wide, red ticks on the near side.
struct TShownBar {
    TForm Form{nullptr};
    TVrTrackBar* Bar;
    TShownBar(int left, int width, int position) {
        Form.SetBorderStyle(bsNone);
        Form.SetClientWidth(1200);
        Form.SetClientHeight(60);
        Form.SetColor(clWhite);
        Bar = new TVrTrackBar(&Form);
        Bar->SetParent(&Form);
        Bar->SetColor(clWhite);
        Bar->SetTickColor(clRed);
        Bar->SetTickMarks(TVrTickMarks::tmTopLeft);
        Bar->SetBounds(left, 5, width, 45);
        Bar->SetMaxValue(1000000);
        Bar->SetFrequency(1);
        Bar->SetPosition(position);
    }
    std::unique_ptr<TBitmap> Grab() { return std::unique_ptr<TBitmap>(Form.GrabImage()); }
};

[[maybe_unused]] long PeakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
} // namespace

// A bar 16,777,215 pixels wide in a 1200-pixel form, seen at its left end (thumb at the minimum)
// and at its right end (thumb at the maximum): the thumb, the gutter and the end tick stand where a
// short bar shows them, the shown ticks stand one per value, and the bar's picture is no
// larger than the form.
TEST(VrTrackBarExtremes, TheWidestBarPaintsBothEnds) {
    struct TEnd {
        const char* Name;
        int Left, Position;
        int ReferenceLeft; // where a 300-pixel bar shows the same end
        int EndTick;       // form column of the end tick
    };
    const TEnd ends[] = {
        {"left end", 0, 0, 0, 10 + ThumbW / 2},
        {"right end", 1200 - CoordinateLimit, 1000000, 900, 1200 - 10 - ThumbW + ThumbW / 2},
    };
    for (const TEnd& e : ends) {
        SCOPED_TRACE(e.Name);
        TShownBar huge(e.Left, CoordinateLimit, e.Position);
        TShownBar reference(e.ReferenceLeft, 300, e.Position);
        std::unique_ptr<TBitmap> shot, expected;
        ASSERT_NO_THROW(shot = huge.Grab());
        expected = reference.Grab();
        EXPECT_LE(huge.Bar->BitmapImage()->GetWidth(), 1200);
        EXPECT_LE(huge.Bar->BitmapImage()->GetHeight(), 60);
        // Thumb and gutter rows, over the 40 columns at the end.
        const int x0 = e.Left == 0 ? 0 : 1160;
        const int thumbTop = 5 + (45 - ThumbH) / 2;
        for (int y = thumbTop; y < thumbTop + ThumbH; ++y)
            for (int x = x0; x < x0 + 40; ++x)
                ASSERT_EQ(Pixel(*shot, x, y), Pixel(*expected, x, y)) << x << ", " << y;
        int thumbPixels = 0;
        for (int x = e.EndTick - ThumbW / 2; x <= e.EndTick + ThumbW / 2; ++x)
            thumbPixels += Pixel(*shot, x, thumbTop + 2) != clWhite;
        EXPECT_GE(thumbPixels, ThumbW - 2) << "the thumb's top row";
        // The end tick is one pixel longer than the others: its top row holds it alone.
        const int tickTop = 5 + (45 - 9) / 2 - 5 - 4;
        for (int x = 2; x < 1198; ++x)
            EXPECT_EQ(Pixel(*shot, x, tickTop) == clRed, x == e.EndTick) << x;
        // The shown ticks: one per value, 16 or 17 pixels apart.
        int last = -1, count = 0;
        for (int x = 2; x < 1198; ++x) {
            if (Pixel(*shot, x, tickTop + 2) != clRed) continue;
            if (last >= 0) {
                EXPECT_GE(x - last, 16) << x;
                EXPECT_LE(x - last, 17) << x;
            }
            last = x;
            ++count;
        }
        EXPECT_GT(count, 65);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(PeakResidentKb(), 100 * 1024) << "peak resident, KiB";
#endif
}

// The same bar with Transparent starts from the form's picture beneath it: only the part that
// shows is taken from the form, so the picture stays small and the form's colour shows through.
TEST(VrTrackBarExtremes, TheWidestTransparentBarTakesOnlyTheShownBackground) {
    for (const int left : {0, 1200 - CoordinateLimit}) {
        SCOPED_TRACE(left);
        TShownBar huge(left, CoordinateLimit, left == 0 ? 0 : 1000000);
        huge.Form.SetColor(clBlue);
        huge.Bar->SetTransparent(true);
        std::unique_ptr<TBitmap> shot;
        ASSERT_NO_THROW(shot = huge.Grab());
        EXPECT_LE(huge.Bar->BitmapImage()->GetWidth(), 1200);
        // Above the ticks, inside the bar: the form's blue, on both sides of the form.
        EXPECT_EQ(Pixel(*shot, 300, 6), clBlue);
        EXPECT_EQ(Pixel(*shot, 900, 6), clBlue);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(PeakResidentKb(), 100 * 1024) << "peak resident, KiB";
#endif
}
