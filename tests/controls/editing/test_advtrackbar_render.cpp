// TAdvTrackBar painted offscreen: background, slider parts and frame, focus lines, ticks, the
// pointer outline, a polygon thumb without border, rating pictures and a partial repaint.
#include "advtrackbar_support.h"

#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Advtrackbar;
using tbtest::Pixel;

namespace {
// An opaque white bar without its own border, ready to paint.
struct TBar {
    // The bar has no owner and is a member, so it is destroyed with the struct. Out is reused by
    // every Paint call.
    TAdvTrackBar Bar{nullptr};
    TBitmap Out;
    // A white, non-transparent background makes every pixel the bar leaves alone read clWhite,
    // which many checks below rely on.
    TBar() {
        Bar.SetTransparent(false);
        Bar.SetColor(clWhite);
    }
    // Each call renders into the same Out bitmap and returns it, so a reference from an earlier
    // Paint sees the new pixels afterwards.
    TBitmap& Paint() {
        tbtest::Render(Bar, Out);
        return Out;
    }
};
} // namespace

TEST(AdvTrackBarRender, BackgroundFlatGradientAndBorder) {
    TBar t;
    t.Bar.SetColor(clRed);
    EXPECT_EQ(Pixel(t.Paint(), 1, 1), clRed);
    t.Bar.SetColorTo(clBlue);
    // With a border, column 0 holds the border colour, so the gradient is sampled from column 1
    // onward.
    t.Bar.SetBorderColor(clLime);
    t.Paint();
    EXPECT_EQ(Pixel(t.Out, 0, 5), clLime) << "border";
    EXPECT_EQ(Pixel(t.Out, 1, 1), clRed) << "gradient start";
    EXPECT_EQ(Pixel(t.Out, 148, 1), RGB(3, 0, 252)) << "the last of 80 bands, 79/80 of the way";
    TBar clear;
    clear.Bar.SetColor(clNone);
    clear.Bar.SetColorTo(clBlue);
    // Out is sized and filled with yellow by hand, because this bar is drawn with DrawTo and not
    // with Paint.
    clear.Out.SetSize(150, 26);
    clear.Out.GetCanvas()->GetBrush()->SetColor(clYellow);
    clear.Out.GetCanvas()->FillRect(TRect(0, 0, 150, 26));
    // DrawTo paints onto the prepared yellow canvas, so any pixel the bar does not fill stays
    // yellow.
    clear.Bar.DrawTo(clear.Out.GetCanvas());
    EXPECT_EQ(Pixel(clear.Out, 1, 1), clYellow) << "a first colour of clNone fills nothing";
}

TEST(AdvTrackBarRender, SliderFrameEdgesAndTicks) {
    TBar t;
    t.Bar.SetPosition(10); // thumb out of the way at the right end
    TBitmap& out = t.Paint();
    // A fixed frame colour, compared as it stands.
    const TColor border = 12752500;
    EXPECT_EQ(Pixel(out, 40, 13), border) << "dark edge";
    // The row just below the dark edge holds the frame colour blended with white.
    EXPECT_EQ(Pixel(out, 40, 14), BlendColor(border, clWhite, 10)) << "light edge";
    // Tick v sits at x = 8 + round(13.4 * v). For v = 5 that is 8 + 67 = 75; for v = 9 it is 8 +
    // round(120.6) = 129. Value 10 is left out because the thumb sits there.
    for (int v = 0; v < 10; ++v) {
        const int x = 8 + static_cast<int>(std::nearbyint(13.4 * v));
        for (int y = 22; y <= 25; ++y)
            EXPECT_EQ(Pixel(out, x, y), clBlack) << "tick " << v << " row " << y;
        EXPECT_EQ(Pixel(out, x, 21), clWhite) << "tick " << v << " is 4 pixels long";
        EXPECT_EQ(Pixel(out, x + 1, 23), clWhite) << "tick " << v << " is one pixel wide";
    }
}

// Each case samples one pixel on each side of the thumb: left of it must be the completed colour
// and right of it the rest colour.
TEST(AdvTrackBarRender, CompletedAndRestColoursFollowTheThumb) {
    struct TCase {
        const char* name;
        int position;
        TColor left, right;
    };
    const TCase cases[] = {{"at Min all rest", 0, clLime, clLime},
                           {"in the middle", 5, clRed, clLime},
                           {"at Max all completed", 10, clRed, clRed}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBar t;
        TTrackBarSlider* s = t.Bar.GetSlider();
        s->SetSize(6);
        // No slider border, and clNone as each second colour, so the sampled pixels show the plain
        // first colours.
        s->SetBorderColor(clNone);
        s->SetColor(clLime);
        s->SetColorTo(clNone);
        s->SetColorCompleted(clRed);
        s->SetColorCompletedTo(clNone);
        t.Bar.SetPosition(c.position);
        TBitmap& out = t.Paint();
        const TRect sl = t.Bar.Layout().Slider;
        const TRect th = t.Bar.Layout().Thumb;
        const int y = sl.Top + 1;
        // At position 0 the thumb covers the slider's left end, so the left sample is taken 3
        // pixels right of the thumb instead.
        EXPECT_EQ(Pixel(out, c.position == 0 ? th.Right + 3 : sl.Left + 2, y), c.left);
        // Likewise, at 10 the right sample moves to 3 pixels left of the thumb.
        EXPECT_EQ(Pixel(out, c.position == 10 ? th.Left - 3 : sl.Right - 3, y), c.right);
    }
}

TEST(AdvTrackBarRender, FocusLinesAlternate) {
    TBar t;
    t.Bar.SetShowFocus(true);
    // WM_SETFOCUS is sent straight to the bar, so no form or window focus is needed. WM_KILLFOCUS
    // below undoes it the same way.
    t.Bar.Perform(WM_SETFOCUS);
    TBitmap& out = t.Paint();
    EXPECT_EQ(Pixel(out, 40, 0), clBlack);
    EXPECT_EQ(Pixel(out, 41, 0), clWhite);
    EXPECT_EQ(Pixel(out, 42, 0), clBlack);
    // Adjacent pixels on the right column must differ, exactly one of them black.
    EXPECT_EQ(Pixel(out, 149, 12) == clBlack, Pixel(out, 149, 13) != clBlack) << "right edge alternates";
    t.Bar.Perform(WM_KILLFOCUS);
    EXPECT_EQ(Pixel(t.Paint(), 40, 0), clWhite) << "no focus, no lines";
}

TEST(AdvTrackBarRender, PointerOutlinePasses) {
    TBar t;
    // The checks below walk across the left side of the thumb: white at column 3, border colour at
    // 4, white again at 5.
    TBitmap& out = t.Paint(); // thumb (3, 7, 13, 22), point at the bottom, body down to 17
    const TColor border = t.Bar.GetThumb()->GetBorderColor();
    EXPECT_EQ(Pixel(out, 3, 10), clWhite) << "pass 1";
    EXPECT_EQ(Pixel(out, 4, 10), border) << "pass 2";
    EXPECT_EQ(Pixel(out, 5, 10), clWhite) << "pass 3";
    EXPECT_EQ(Pixel(out, 13, 10), clWhite) << "right side, pass 1";
    EXPECT_EQ(Pixel(out, 8, 13), border) << "grip: 5 pixels from row 12";
    EXPECT_NE(Pixel(out, 8, 11), border);
    EXPECT_EQ(Pixel(out, 3, 7), clWhite) << "top edge, pass 1";
    t.Bar.GetThumb()->SetBorderColor(clNone);
    // With clNone as the border colour, column 4 no longer takes the old border colour.
    EXPECT_NE(Pixel(t.Paint(), 4, 10), border) << "no outline without a border colour";
}

TEST(AdvTrackBarRender, PolygonThumbWithoutBorderKeepsItsWhiteLines) {
    TBar t;
    t.Bar.SetBounds(0, 0, 150, 40);
    t.Bar.GetThumb()->SetShape(tsTriangle); // bottom ticks: apex down
    t.Bar.GetThumb()->SetWidth(16);
    t.Bar.GetThumb()->SetSize(20);
    t.Bar.GetThumb()->SetColor(clNavy);
    t.Bar.GetThumb()->SetColorTo(clNavy);
    t.Bar.GetThumb()->SetBorderColor(clNone);
    t.Bar.SetPosition(5);
    TBitmap& out = t.Paint();
    const TRect r = t.Bar.Layout().Thumb;
    // The grip point comes from the thumb rectangle. For a 16 by 20 rectangle, hw = 8, hh = 10 and
    // h2 = 5, so the grip row is r.Top + 6.
    const int hw = r.Width() / 2, hh = r.Height() / 2, h2 = hh / 2;
    EXPECT_EQ(Pixel(out, r.Left + 4, r.Top), clWhite) << "outer line";
    EXPECT_EQ(Pixel(out, r.Left + 5, r.Top + 2), clWhite) << "inner line";
    EXPECT_EQ(Pixel(out, r.Left + hw + 1, r.Top + hh - h2 + 1), clWhite) << "white grip";
    // The column just left of the white grip keeps the navy fill, because there is no border
    // colour to draw the dark half of the grip.
    EXPECT_EQ(Pixel(out, r.Left + hw, r.Top + hh - h2 + 1), clNavy) << "no border grip";
    EXPECT_EQ(Pixel(out, r.Left + 1, r.Bottom - 2), clWhite) << "outside the triangle nothing is drawn";
}

// Position 3 out of Max 5 shows three active pictures and two inactive ones, each 16 pixels wide
// from the content's left edge. For example, item 3 is sampled at c.Left + 40.
TEST(AdvTrackBarRender, RatingPicturesFromSolidColours) {
    TBar t;
    t.Bar.SetBounds(0, 0, 200, 40);
    t.Bar.SetMax(5);
    t.Bar.SetPosition(3);
    tbtest::LoadPicture(t.Bar.GetRateActive(), tbtest::SolidPng(16, 16, 0xFFFF0000u));
    tbtest::LoadPicture(t.Bar.GetRateInActive(), tbtest::SolidPng(16, 16, 0xFF0000FFu));
    TBitmap& out = t.Paint();
    const TRect c = t.Bar.Layout().Content;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Pixel(out, c.Left + 16 * i + 8, c.Top + 8), i < 3 ? clRed : clBlue) << "item " << i + 1;
    EXPECT_EQ(Pixel(out, c.Left + 16 * 5 + 8, c.Top + 8), clWhite) << "nothing past Max";
    // Emptying only the inactive picture is enough: RatingMode then reports false, and the bar
    // paints as usual.
    tbtest::LoadPicture(t.Bar.GetRateInActive(), {});
    t.Bar.GetRateInActive()->Assign(nullptr);
    EXPECT_FALSE(t.Bar.RatingMode());
    EXPECT_EQ(Pixel(t.Paint(), c.Left + 8, c.Top + 8), clWhite) << "back to the ordinary look";
}

TEST(AdvTrackBarRender, PartialRepaintMatchesAFullPaint) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 60);
    panel.SetColor(clWhite);
    // The bar is owned by the stack panel and is freed with it.
    auto* bar = new TAdvTrackBar(&panel);
    bar->SetParent(&panel);
    bar->SetBounds(10, 10, 150, 26);
    bar->Repaint();
    // A mark on the picture far from both thumbs: only a paint that ignores the clip removes it.
    const int markX = 120, markY = 13;
    // The mark is drawn on the bar's canvas after a full repaint, so only a later paint can cover
    // it.
    bar->GetCanvas()->SetPixel(markX, markY, clFuchsia);
    bar->SetPosition(6); // invalidates the old and new thumb only
    std::unique_ptr<TBitmap> partial(bar->GrabImage());
    EXPECT_EQ(Pixel(*partial, markX, markY), clFuchsia) << "the repaint stayed inside the invalid area";
    bar->Repaint();
    std::unique_ptr<TBitmap> full(bar->GrabImage());
    EXPECT_NE(Pixel(*full, markX, markY), clFuchsia);
    // Every pixel except the mark must match between the partial and the full image.
    int differing = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 150; ++x)
            if ((x != markX || y != markY) && Pixel(*partial, x, y) != Pixel(*full, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // The bar keeps its default transparency here, so the white panel shows at a background pixel.
    EXPECT_EQ(Pixel(*full, 80, 1), clWhite) << "the parent shows through";
}

TEST(AdvTrackBarRender, TickImagesByValueWithImageZeroOutsideTheList) {
    TBar t;
    t.Bar.SetBounds(0, 0, 150, 40);
    TImageList images(nullptr);
    // Two 3 by 4 images: red at index 0 and blue at index 1.
    images.SetWidth(3);
    images.SetHeight(4);
    for (TColor colour : {clRed, clBlue}) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(3, 4);
        b.GetCanvas()->GetBrush()->SetColor(colour);
        b.GetCanvas()->FillRect(TRect(0, 0, 3, 4));
        images.Add(&b, nullptr);
    }
    t.Bar.SetTickImages(&images);
    t.Bar.SetMin(-2);
    t.Bar.SetMax(2);
    // Values run from -2 to 2, and only -2 to 1 are sampled. Values -2 and -1 fall outside the
    // list and are drawn with image 0 (red), like value 0; value 1 uses blue.
    t.Bar.SetPosition(2); // thumb away from the left ticks
    TBitmap& out = t.Paint();
    const TTrackBarLayout l = t.Bar.Layout();
    // Five values span four gaps, with 5 pixels kept at each end. A content width of 150 would
    // give 35 pixels per step.
    const double scale = (l.Content.Width() - 10) / 4.0;
    const TColor expected[] = {clRed, clRed, clRed, clBlue};
    for (int i = 0; i < 4; ++i) {
        const int x = l.Content.Left + 5 + static_cast<int>(std::nearbyint(scale * i));
        EXPECT_EQ(Pixel(out, x, l.TickBottomRight.Top + 1), expected[i]) << "value " << i - 2;
    }
    // images is declared after t and is destroyed first, so it is detached here and the bar is not
    // left holding the destroyed list.
    t.Bar.SetTickImages(nullptr);
}

TEST(AdvTrackBarRender, DrawTickHandlerChangesOrSkipsTicks) {
    TBar t;
    // The thumb sits at Max, so the ticks for values 1 to 3 are not covered.
    t.Bar.SetPosition(10);
    std::vector<int> seen;
    t.Bar.OnDrawTick = [&](TObject*, TCanvas*, const TPoint& at, int position, TTickMark side, int& length,
                           TColor& colour, TColor&, AnsiString&, bool& defaultDraw) {
        EXPECT_EQ(side, tmBottomRight);
        EXPECT_EQ(at.y, 22);
        seen.push_back(position);
        if (position == 1) colour = clRed;
        if (position == 2) length = 2;
        if (position == 3) defaultDraw = false;
    };
    TBitmap& out = t.Paint();
    EXPECT_EQ(seen.size(), 11u) << "every value reaches the handler";
    // The same position formula as in SliderFrameEdgesAndTicks.
    const auto x = [](int v) { return 8 + static_cast<int>(std::nearbyint(13.4 * v)); };
    EXPECT_EQ(Pixel(out, x(1), 23), clRed);
    EXPECT_EQ(Pixel(out, x(2), 25), clBlack) << "a shorter tick starts at the far edge";
    EXPECT_EQ(Pixel(out, x(2), 23), clWhite);
    EXPECT_EQ(Pixel(out, x(3), 24), clWhite) << "skipped";
}
