// Bitmap-digit counter: text, natural size, change events and the cells it paints.
#include "instruments/VrCounter.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Borderless form sized by its client area, used where the counter needs a parent: for alignment
// against a 150 x 25 client, or for screen grabs in client coordinates.
std::unique_ptr<TForm> MakeForm(int clientWidth, int clientHeight, TColor color) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
    form->SetColor(color);
    return form;
}

// A strip of ten 2 x 3 cells, each digit in its own colour.
TColor DigitColor(int digit) {
    // Digit d gets low byte d * 20 + 10, from 10 for 0 up to 190 for 9; all stay below 256, so the
    // ten colours differ and the OR never reaches the next byte.
    return static_cast<TColor>(0x00C86400 | (digit * 20 + 10));
}

// Cell d covers columns 2d and 2d + 1 of the 20 x 3 strip, so the counter sees cells 2 wide and 3
// tall, one tenth of the strip's width each.
std::unique_ptr<TBitmap> KnownStrip() {
    auto strip = std::make_unique<TBitmap>();
    strip->SetSize(20, 3);
    TCanvas* c = strip->GetCanvas();
    for (int d = 0; d < 10; ++d) {
        c->GetBrush()->SetColor(DigitColor(d));
        c->FillRect(TRect(d * 2, 0, d * 2 + 2, 3));
    }
    return strip;
}

// Reads a pixel through ColorToRGB so it compares directly with the colour constants the tests
// expect.
TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

// Zero-fills to Digits and never truncates: 1234567 keeps all seven figures in six. A negative
// value gets a blank in front, then its magnitude padded as usual, so -42 in six is " 000042".
TEST(VrCounter, TextIsZeroFilledToDigits) {
    struct Case {
        const char* name;
        int value, digits;
        const char* text;
    };
    const Case cases[] = {
        {"zero", 0, 6, "000000"},
        {"42 in six", 42, 6, "000042"},
        {"exactly wide", 999, 3, "999"},
        {"longer than digits", 1234567, 6, "1234567"},
        {"one digit", 5, 1, "5"},
        {"negative after a blank", -42, 6, " 000042"},
        {"negative one digit", -7, 1, " 7"},
        {"unset read-out", 999, 3, "999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VrCounterText(c.value, c.digits), c.text) << c.name;
}

// The row is Digits cells side by side: 6 x 9 = 54 wide, as tall as one 13-pixel cell, each cell
// one tenth of the 90 x 13 built-in strip.
TEST(VrCounter, Defaults) {
    TVrCounter counter(nullptr);
    EXPECT_EQ(counter.GetWidth(), 150);
    EXPECT_EQ(counter.GetHeight(), 25);
    EXPECT_EQ(counter.GetColor(), clBtnFace);
    EXPECT_FALSE(counter.GetParentColor());
    EXPECT_FALSE(counter.GetTransparent());
    EXPECT_FALSE(counter.GetAutoSize());
    EXPECT_FALSE(counter.GetStretch());
    EXPECT_EQ(counter.GetValue(), 0);
    EXPECT_EQ(counter.GetDigits(), 6);
    EXPECT_EQ(counter.GetSpacing(), 0);
    EXPECT_EQ(counter.GetVersion(), "1.4.5");
    EXPECT_TRUE(counter.HasDefaultBitmap());
    EXPECT_EQ(counter.GetBitmap()->GetWidth(), 90);
    EXPECT_EQ(counter.GetBitmap()->GetHeight(), 13);
    EXPECT_EQ(counter.CellWidth(), 9);
    EXPECT_EQ(counter.CellHeight(), 13);
    EXPECT_EQ(counter.RowSize(), TSize(54, 13));
}

TEST(VrCounter, NaturalSizeFollowsDigitsSpacingAndAlign) {
    struct Case {
        const char* name;
        int digits, spacing;
        TAlign align;
        int width, height;
    };
    // Width is digits * 9 + (digits - 1) * spacing, so 4 with spacing 2 gives 36 + 6 = 42 and one
    // digit ignores spacing. An alignment keeps the side it fixes: alTop keeps 150, alLeft keeps
    // 25, alClient keeps both.
    const Case cases[] = {
        {"six digits", 6, 0, alNone, 54, 13},        {"four with spacing", 4, 2, alNone, 42, 13},
        {"one digit", 1, 5, alNone, 9, 13},          {"top keeps width", 6, 0, alTop, 150, 13},
        {"left keeps height", 6, 0, alLeft, 54, 25}, {"client keeps both", 6, 0, alClient, 150, 25},
    };
    for (const Case& c : cases) {
        auto form = MakeForm(150, 25, clBtnFace);
        // The form is passed as owner and the test never deletes the counter.
        auto* counter = new TVrCounter(form.get());
        counter->SetDigits(c.digits);
        counter->SetSpacing(c.spacing);
        counter->SetAlign(c.align);
        // Bounds go to 150 x 25 before AutoSize is turned on, so each case shows which side
        // AutoSize replaces and which it leaves alone.
        counter->SetBounds(0, 0, 150, 25);
        counter->SetAutoSize(true);
        EXPECT_EQ(counter->GetWidth(), c.width) << c.name;
        EXPECT_EQ(counter->GetHeight(), c.height) << c.name;
    }
}

TEST(VrCounter, AutoSizeFollowsLaterChanges) {
    TVrCounter counter(nullptr);
    counter.SetAutoSize(true);
    EXPECT_EQ(counter.GetWidth(), 54);
    counter.SetDigits(2);
    EXPECT_EQ(counter.GetWidth(), 18);
    counter.SetSpacing(3);
    EXPECT_EQ(counter.GetWidth(), 21);
    // Two 2-wide cells plus one gap of 3 give 7; height is the strip's 3.
    counter.SetBitmap(KnownStrip().get());
    EXPECT_EQ(counter.GetWidth(), 7);
    EXPECT_EQ(counter.GetHeight(), 3);
    // An empty strip brings the built-in one back.
    TBitmap empty;
    counter.SetBitmap(&empty);
    EXPECT_TRUE(counter.HasDefaultBitmap());
    // Spacing 3 persists, so the built-in cells give 2 x 9 + 3 = 21 again.
    EXPECT_EQ(counter.GetWidth(), 21);
    EXPECT_EQ(counter.GetHeight(), 13);
}

// Digits is clamped to 1..255 and a negative spacing becomes 0, rather than the setter refusing
// the value.
TEST(VrCounter, BadDigitsAndSpacingAreHeld) {
    TVrCounter counter(nullptr);
    counter.SetDigits(0);
    EXPECT_EQ(counter.GetDigits(), 1);
    counter.SetDigits(400);
    EXPECT_EQ(counter.GetDigits(), 255);
    counter.SetSpacing(-4);
    EXPECT_EQ(counter.GetSpacing(), 0);
}

// OnChange fires only when the value actually differs, and passes the counter as sender.
TEST(VrCounter, SameValueTwiceFiresOnce) {
    TVrCounter counter(nullptr);
    int changes = 0;
    counter.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &counter);
        ++changes;
    };
    counter.SetValue(7);
    counter.SetValue(7);
    EXPECT_EQ(changes, 1);
    counter.SetValue(0);
    EXPECT_EQ(changes, 2);
}

TEST(VrCounter, CellsComeFromTheStripCentred) {
    TVrCounter counter(nullptr);
    counter.SetBitmap(KnownStrip().get());
    counter.SetColor(clBlack);
    counter.SetBounds(0, 0, 20, 9);
    counter.SetDigits(3);
    counter.SetValue(42);
    // Row "042": 6 x 3 at ((20 - 6) / 2, (9 - 3) / 2) = (7, 3).
    TBitmap* image = counter.GetImage();
    struct Case {
        const char* name;
        int x, y;
        TColor expected;
    };
    // The cells are "0" at x 7-8, "4" at 9-10 and "2" at 11-12, rows 3 to 5; x 13 and rows 2 and 6
    // fall outside the row.
    const Case cases[] = {
        {"left of the row", 6, 3, clBlack},
        {"first cell 0", 7, 3, DigitColor(0)},
        {"first cell 0 right", 8, 5, DigitColor(0)},
        {"second cell 4", 9, 3, DigitColor(4)},
        {"third cell 2", 12, 4, DigitColor(2)},
        {"right of the row", 13, 4, clBlack},
        {"above the row", 9, 2, clBlack},
        {"below the row", 9, 6, clBlack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(image, c.x, c.y), c.expected) << c.name;

    // Spacing 1: "042" is 8 wide, from x = 6; the gaps keep the background.
    counter.SetSpacing(1);
    image = counter.GetImage();
    EXPECT_EQ(Pixel(image, 6, 3), DigitColor(0));
    EXPECT_EQ(Pixel(image, 8, 3), clBlack);
    EXPECT_EQ(Pixel(image, 9, 3), DigitColor(4));
    // "2" is the third cell: 6 + 2 + 1 + 2 + 1 = 12.
    EXPECT_EQ(Pixel(image, 12, 3), DigitColor(2));

    // A negative value: a blank cell, then the digits.
    counter.SetSpacing(0);
    counter.SetDigits(2);
    // -7 in two digits is " 07", three cells; the blank cell at x 7-8 shows only the background,
    // "0" sits at 9-10 and "7" at 11-12.
    counter.SetValue(-7);
    image = counter.GetImage();
    // " 07" is 6 wide, from x = 7.
    EXPECT_EQ(Pixel(image, 7, 3), clBlack);
    EXPECT_EQ(Pixel(image, 8, 4), clBlack);
    EXPECT_EQ(Pixel(image, 9, 3), DigitColor(0));
    EXPECT_EQ(Pixel(image, 11, 3), DigitColor(7));
}

// Stretch scales the 6 x 3 row to the full 30 x 9, so each cell becomes 10 x 3 and each strip row
// 3 rows: "1" covers x 0-9, "5" 10-19, "9" 20-29.
TEST(VrCounter, StretchSpreadsTheRowUnlessAutoSize) {
    TVrCounter counter(nullptr);
    counter.SetBitmap(KnownStrip().get());
    counter.SetBounds(0, 0, 30, 9);
    counter.SetDigits(3);
    counter.SetValue(159);
    counter.SetStretch(true);
    TBitmap* image = counter.GetImage();
    EXPECT_EQ(Pixel(image, 0, 0), DigitColor(1));
    EXPECT_EQ(Pixel(image, 15, 4), DigitColor(5));
    EXPECT_EQ(Pixel(image, 29, 8), DigitColor(9));
    // With AutoSize the control is the row, drawn one to one.
    counter.SetAutoSize(true);
    // AutoSize shrinks the control to the 6-pixel row, so there is nothing left to stretch into;
    // pixel (2, 1) lands in the second cell, "5".
    EXPECT_EQ(counter.GetWidth(), 6);
    image = counter.GetImage();
    EXPECT_EQ(Pixel(image, 2, 1), DigitColor(5));
}

TEST(VrCounter, ScreenShowsTheImageAndTransparencyShowsTheParent) {
    auto form = MakeForm(60, 30, clRed);
    auto* counter = new TVrCounter(form.get());
    counter->SetParent(form.get());
    counter->SetBitmap(KnownStrip().get());
    counter->SetColor(clBlack);
    counter->SetBounds(10, 10, 20, 9);
    counter->SetDigits(3);
    counter->SetValue(42);
    form->Show();
    std::unique_ptr<TBitmap> shot(form->GrabImage());
    // The control sits at (10, 10), so this is image pixel (9, 3), the "4" cell; (11, 11) is
    // inside the control but outside the row, and (5, 5) is outside the control.
    EXPECT_EQ(Pixel(shot.get(), 10 + 9, 10 + 3), DigitColor(4));
    EXPECT_EQ(Pixel(shot.get(), 10 + 1, 10 + 1), clBlack);
    EXPECT_EQ(Pixel(shot.get(), 5, 5), clRed);

    counter->SetTransparent(true);
    std::unique_ptr<TBitmap> clear(form->GrabImage());
    EXPECT_EQ(Pixel(clear.get(), 10 + 9, 10 + 3), DigitColor(4));
    // With Transparent the cells are still drawn, but the background around the row shows the
    // parent's red instead of the counter's black.
    EXPECT_EQ(Pixel(clear.get(), 10 + 1, 10 + 1), clRed);
}

// Builds each 9 x 13 cell of the 90-pixel built-in strip as a pixel list and compares all 45
// pairs.
TEST(VrCounter, BuiltInStripHasTenDistinctCells) {
    TVrCounter counter(nullptr);
    TBitmap* strip = counter.GetBitmap();
    // Each cell differs from every other one somewhere.
    auto cell = [&](int d) {
        std::vector<TColor> px;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 9; ++x)
                px.push_back(Pixel(strip, d * 9 + x, y));
        return px;
    };
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b)
            EXPECT_NE(cell(a), cell(b)) << a << " vs " << b;
}

} // namespace
