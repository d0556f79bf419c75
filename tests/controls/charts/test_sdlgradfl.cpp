// Gradient fill: property rules, band geometry and colours of the shapes, raster and the control's
// own paint.
#include "charts/SDL_gradfl.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Red runs from 0 to 255 so that band colours are easy to name.
constexpr TColor First = 0x000000, Last = 0x0000FF, Grid = 0x00AA00;

// First and Last differ only in the low byte, so each band colour of these tests is this value
// with that byte set.
TColor Red(int red) {
    return static_cast<TColor>(red);
}

// Owns the bitmap so that At can read pixels after Render has returned.
struct TRendered {
    TBitmap bmp;
    TColor At(int x, int y) { return bmp.GetCanvas()->GetPixel(x, y); }
};

std::unique_ptr<TRendered> Render(TGradFill& fill, int w, int h) {
    auto out = std::make_unique<TRendered>();
    out->bmp.SetSize(w, h);
    TCanvas* c = out->bmp.GetCanvas();
    // An odd background fill, so any pixel the gradient skips shows up as a wrong colour.
    c->GetBrush()->SetColor(0x123456);
    c->FillRect(TRect(0, 0, w, h));
    fill.DrawGradient(c, w, h);
    return out;
}

// Sets NrColors after the colours and type. A count of 0 is stored as 1 (see DefaultsAndClamps).
std::unique_ptr<TGradFill> Fill(TGradType type, int n) {
    auto fill = std::make_unique<TGradFill>(nullptr);
    fill->SetColorFirst(First);
    fill->SetColorLast(Last);
    fill->SetFillType(type);
    fill->SetNrColors(n);
    return fill;
}

TEST(SDLGradFill, MulDivRoundsTiesToEven) {
    struct Case {
        const char* name;
        int a, b, c, result;
    };
    const Case cases[] = {
        {"40.33", 1, 121, 3, 40},           {"80.67", 2, 121, 3, 81},     {"2.5 to 2", 1, 5, 2, 2},
        {"3.5 to 4", 7, 1, 2, 4},           {"-2.5 to -2", 1, -5, 2, -2}, {"-3.5 to -4", -7, 1, 2, -4},
        {"negative divisor", 7, 1, -2, -4}, {"exact", 6, 10, 3, 20},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SDL::MulDivRounded(k.a, k.b, k.c), k.result) << k.name;
}

TEST(SDLGradFill, DefaultsAndClamps) {
    TGradFill fill(nullptr);
    EXPECT_EQ(fill.GetWidth(), 121);
    EXPECT_EQ(fill.GetHeight(), 121);
    EXPECT_EQ(fill.GetColorFirst(), 0x000080);
    EXPECT_EQ(fill.GetColorLast(), 0x00FFFF);
    EXPECT_EQ(fill.GetFillType(), gtHoriz);
    EXPECT_EQ(fill.GetFrameStyle(), fsNone);
    EXPECT_EQ(fill.GetGridColor(), 0x800000);
    EXPECT_EQ(fill.GetGridMode(), gmNone);
    EXPECT_EQ(fill.GetNrColors(), 16);
    // NrColors is clamped to 1..255: 0 becomes 1 and 1000 becomes 255.
    fill.SetNrColors(0);
    EXPECT_EQ(fill.GetNrColors(), 1);
    fill.SetNrColors(1000);
    EXPECT_EQ(fill.GetNrColors(), 255);
}

TEST(SDLGradFill, OneBandIsTheFirstColourEverywhere) {
    for (TGradType type : {gtHoriz, gtVert, gtMidBandHoriz, gtMidBandVert, gtEllipticFull, gtRect}) {
        // With one band, every listed type must cover the whole 12 x 9 picture in ColorFirst.
        auto fill = Fill(type, 0);
        fill->SetColorFirst(0x3070B0);
        auto r = Render(*fill, 12, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(r->At(x, y), 0x3070B0) << "type " << type << " at " << x << "," << y;
    }
}

TEST(SDLGradFill, FlippingTwiceRestoresColoursAndPicture) {
    auto fill = Fill(gtVert, 4);
    auto before = Render(*fill, 10, 4);
    fill->SetColorFlipped(true);
    EXPECT_EQ(fill->GetColorFirst(), Last);
    EXPECT_EQ(fill->GetColorLast(), First);
    auto flipped = Render(*fill, 10, 4);
    EXPECT_EQ(flipped->At(0, 0), Last);
    // A colour set while flipped replaces the remembered colour it stands for.
    fill->SetColorFirst(0x00FF00);
    fill->SetColorFlipped(false);
    EXPECT_EQ(fill->GetColorFirst(), First);
    EXPECT_EQ(fill->GetColorLast(), 0x00FF00);
    fill->SetColorLast(Last);
    // Two flips must give back the stored pair unchanged, and row 2 must match the picture drawn
    // before any flip.
    fill->SetColorFlipped(true);
    fill->SetColorFlipped(false);
    EXPECT_EQ(fill->GetColorFirst(), First);
    EXPECT_EQ(fill->GetColorLast(), Last);
    auto after = Render(*fill, 10, 4);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(after->At(x, 2), before->At(x, 2)) << x;
}

// The band borders are MulDivRounded(1, 121, 3) = 40 and MulDivRounded(2, 121, 3) = 81, the first
// two rows of the MulDivRounded test.
TEST(SDLGradFill, ThreeHorizontalBandsOnA121PixelControl) {
    auto fill = Fill(gtHoriz, 3);
    auto r = Render(*fill, 5, 121);
    struct Band {
        int from, to;
        TColor color;
    };
    // Colours first, first + delta/3, first + 2 delta/3 (255/3 = 85).
    for (const Band& b : {Band{0, 40, Red(0)}, Band{40, 81, Red(85)}, Band{81, 121, Red(170)}})
        for (int y = b.from; y < b.to; ++y)
            ASSERT_EQ(r->At(2, y), b.color) << y;
}

TEST(SDLGradFill, StripesOnTenByTen) {
    struct Case {
        const char* name;
        TGradType type;
    };
    for (const Case& k : {Case{"horizontal", gtHoriz}, Case{"vertical", gtVert}}) {
        auto r = Render(*Fill(k.type, 3), 10, 10);
        // Borders at 10/3 -> 3 and 20/3 -> 7.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const int along = k.type == gtHoriz ? y : x;
                const TColor expected = along < 3 ? Red(0) : along < 7 ? Red(85) : Red(170);
                ASSERT_EQ(r->At(x, y), expected) << k.name << " at " << x << "," << y;
            }
    }
}

TEST(SDLGradFill, MidBandRunsToTheLastColourInTheMiddle) {
    // Colour i/2 of the way is MulDivRounded(i, 255, 2). For i = 1, 127.5 ties to the even 128.
    auto r = Render(*Fill(gtMidBandVert, 5), 5, 2);
    // N div 2 = 2: bands 0..4 at 0, 1/2, 2/2, then 1/2 and 0 again.
    const TColor expected[5] = {Red(0), Red(128), Red(255), Red(128), Red(0)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(r->At(x, 1), expected[x]) << x;
}

TEST(SDLGradFill, ConcentricRectanglesOnTenByTen) {
    auto r = Render(*Fill(gtRect, 3), 10, 10);
    // Band 2 covers everything, band 1 is (3, 3)-(7, 7) (inset 5 x 1/2 rounds to 2), band 0 the centre.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            TColor expected = Red(170);
            if (x >= 3 && x <= 7 && y >= 3 && y <= 7) expected = Red(85);
            if (x == 5 && y == 5) expected = Red(0);
            ASSERT_EQ(r->At(x, y), expected) << x << "," << y;
        }
}

TEST(SDLGradFill, DiagonalGridOnTenByTen) {
    auto r = Render(*Fill(gtDiagGrid, 16), 10, 10);
    // Halves in the end colours; lines at y 0, 2, 4 and 3, 5, 7 in 0, 1/2, 2/2; columns 0, 2 ... 8 in i/5.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            TColor expected = y < 5 ? Red(0) : Red(255);
            // Line y = 2 gets MulDivRounded(1, 255, 2) = 128, and y = 4 gets 255. The even columns
            // tested next override the rows.
            if (y == 0 || y == 2 || y == 4) expected = Red(SDL::MulDivRounded(y / 2, 255, 2));
            if (y == 3 || y == 5 || y == 7) expected = Red(SDL::MulDivRounded((y - 3) / 2, 255, 2));
            // Column x gets 255 * (x/2) / 5 = 51 * (x/2), which is exact.
            if (x % 2 == 0) expected = Red(51 * (x / 2));
            ASSERT_EQ(r->At(x, y), expected) << x << "," << y;
        }
}

TEST(SDLGradFill, RasterInBothDirectionsOnTenByTen) {
    auto fill = Fill(gtHoriz, 3);
    // Grid lines fall on every even row and column and are painted over the bands.
    fill->SetGridMode(gmBoth);
    fill->SetGridColor(Grid);
    auto r = Render(*fill, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool line = x % 2 == 0 || y % 2 == 0;
            const TColor band = y < 3 ? Red(0) : y < 7 ? Red(85) : Red(170);
            ASSERT_EQ(r->At(x, y), line ? Grid : band) << x << "," << y;
        }
}

TEST(SDLGradFill, EllipsesPutTheFirstColourAtTheCentreAndFitLeavesTheLastInTheCorners) {
    // Bands at 0, 64, 128 and 191 of red; band 0 has an empty box.
    auto fit = Render(*Fill(gtEllipticFit, 4), 40, 30);
    // Band 0 draws nothing, so the centre may show band 0 or band 1, but never more than Red(64).
    EXPECT_LE(fit->At(20, 15), Red(64));
    EXPECT_EQ(fit->At(0, 0), Red(255)); // ColorLast itself, outside the outermost ellipse
    EXPECT_EQ(fit->At(39, 29), Red(255));
    EXPECT_EQ(fit->At(2, 15), Red(191)); // outermost band
    EXPECT_EQ(fit->At(20, 5), Red(128));
    auto full = Render(*Fill(gtEllipticFull, 4), 40, 30);
    EXPECT_LE(full->At(20, 15), Red(64));
    EXPECT_EQ(full->At(0, 0), Red(191)); // the outermost ellipse covers the corners
}

TEST(SDLGradFill, RadialStartsAtTheBottomAndMeetsAtTheTop) {
    auto r = Render(*Fill(gtRadial, 8), 40, 40);
    EXPECT_EQ(r->At(20, 38), Red(0));
    // The top is band 7 of 8: 7 * 255 / 8 = 223.125, which rounds to 223.
    EXPECT_EQ(r->At(20, 2), Red(SDL::MulDivRounded(7, 255, 8)));
    EXPECT_EQ(r->At(2, 20), r->At(38, 20));
    EXPECT_EQ(r->At(2, 20), Red(128)); // mirrored left to right
}

TEST(SDLGradFill, FrameIsDrawnRoundThePicture) {
    auto fill = Fill(gtHoriz, 3);
    // The frame uses fixed system colours (white, silver, gray, black), not the gradient's, and is
    // drawn over the gradient; the centre keeps band 1.
    fill->SetFrameStyle(fsRaised);
    auto r = Render(*fill, 10, 10);
    EXPECT_EQ(r->At(0, 0), clWhite);
    EXPECT_EQ(r->At(9, 9), clBlack);
    EXPECT_EQ(r->At(1, 1), clSilver);
    EXPECT_EQ(r->At(8, 8), clGray);
    EXPECT_EQ(r->At(5, 5), Red(85));
}

TEST(SDLGradFill, ControlPaintsItsPictureAndFiresOnPaint) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 500);
    auto* fill = new TGradFill(&form);
    fill->SetParent(&form);
    fill->SetBounds(5, 5, 20, 442);
    fill->SetColorFirst(clRed);
    fill->SetColorLast(0x000020);
    fill->SetNrColors(255);
    int paints = 0;
    fill->OnPaint = [&](TObject*) { ++paints; };
    form.Show();
    // GrabImage returns a new bitmap, which unique_ptr frees.
    std::unique_ptr<TBitmap> shot(fill->GrabImage());
    ASSERT_EQ(shot->GetHeight(), 442);
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(10, 0)), clRed);
    // The bottom row is band 254 of 255: 254 * (32 - 255) / 255 = -222.125, which rounds to -222,
    // giving red 33.
    const int lastRed = 255 + SDL::MulDivRounded(254, 0x20 - 255, 255);
    EXPECT_EQ(ColorToRGB(shot->GetCanvas()->GetPixel(10, 441)), Red(lastRed));
    EXPECT_GE(paints, 1);
}

} // namespace
