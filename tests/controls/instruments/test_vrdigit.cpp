// Seven-segment display: text layout, cell and segment mapping, and the segments it paints.
#include "instruments/VrDigit.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TColor Pixel(TBitmap* bmp, int x, int y) {
    return ColorToRGB(bmp->GetCanvas()->GetPixel(x, y));
}

TEST(VrDigit, SegmentCodesOfTheDigits) {
    const int expected[10] = {0x7D, 0x50, 0x37, 0x57, 0x5A, 0x4F, 0x6F, 0x51, 0x7F, 0x5F};
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(VrDigitSegments(d), expected[d]) << d;
    // Digit 1 lights only the two right-hand segments.
    EXPECT_EQ(VrDigitSegments(1), VrSegUpperRight | VrSegLowerRight);
    EXPECT_EQ(VrDigitSegments(8), 0x7F);
}

TEST(VrDigit, TextIsPaddedToDigitsPlusThePoint) {
    struct Case {
        const char* name;
        double value;
        int digits, decimals;
        bool leadingZero;
        const char* text;
    };
    // The text is Digits cells wide, plus the point when Decimals > 0: "1.500" is four cells and a
    // point. A minus takes a cell, so -1.5 with one decimal is "-01.5". Rounding goes to Decimals,
    // so 2.345 gives "02.3", and wide values are never cut.
    const Case cases[] = {
        {"1.5, four digits, three decimals", 1.5, 4, 3, true, "1.500"},
        {"7 without decimals, blanks", 7, 4, 0, false, "   7"},
        {"7 without decimals, zeros", 7, 4, 0, true, "0007"},
        {"one decimal, zeros", 1.5, 4, 1, true, "001.5"},
        {"rounded", 2.345, 3, 1, true, "02.3"},
        {"negative with zeros after the sign", -1.5, 4, 1, true, "-01.5"},
        {"negative with blanks before the sign", -1.5, 4, 1, false, " -1.5"},
        {"wider than the cells", 123456, 4, 0, true, "123456"},
        {"zero", 0, 4, 3, true, "0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VrDigitText(c.value, c.digits, c.decimals, c.leadingZero), c.text) << c.name;
}

// The point takes no cell of its own: its segment is ORed into the cell before it. Cell x is index
// * 30, a blank gets code 0 with the blank flag set, and a minus lights only the middle segment.
TEST(VrDigit, CellsTakeNoneForThePointAndLightIt) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<TVrDigitCell> cells;
    };
    const int one = 0x50, five = 0x4F, zero = 0x7D, seven = 0x51;
    const Case cases[] = {
        {"1.500",
         "1.500",
         {{0, one | VrSegPoint, false}, {30, five, false}, {60, zero, false}, {90, zero, false}}},
        {"blanks then 7", "   7", {{0, 0, true}, {30, 0, true}, {60, 0, true}, {90, seven, false}}},
        {"negative",
         "-01.5",
         {{0, VrSegMiddle, false}, {30, zero, false}, {60, one | VrSegPoint, false}, {90, five, false}}},
        {"blank before the sign",
         " -1.5",
         {{0, 0, true}, {30, VrSegMiddle, false}, {60, one | VrSegPoint, false}, {90, five, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VrDigitCells(c.text, 30), c.cells) << c.name;
}

TEST(VrDigit, Defaults) {
    TVrDigitGroup group(nullptr);
    EXPECT_EQ(group.GetWidth(), 120);
    EXPECT_EQ(group.GetHeight(), 35);
    EXPECT_EQ(group.GetColor(), clBlack);
    EXPECT_FALSE(group.GetParentColor());
    EXPECT_EQ(group.GetValue(), 0);
    EXPECT_EQ(group.GetDigits(), 4);
    EXPECT_EQ(group.GetDecimals(), 3);
    EXPECT_EQ(group.GetPalette()->GetLow(), clGreen);
    EXPECT_EQ(group.GetPalette()->GetHigh(), clLime);
    EXPECT_FALSE(group.GetActiveOnly());
    EXPECT_TRUE(group.GetLeadingZero());
    EXPECT_EQ(group.GetOutlineColor(), clBlack);
    EXPECT_EQ(group.GetVersion(), "1.4.5");
    // Value 0 with four digits, three decimals and LeadingZero gives "0.000".
    EXPECT_EQ(group.DisplayText(), "0.000");
}

TEST(VrDigit, ValueChangeFiresOnceAndBadSettingsAreHeld) {
    TVrDigitGroup group(nullptr);
    int changes = 0;
    group.OnChange = [&](TObject*) { ++changes; };
    group.SetValue(2.5);
    group.SetValue(2.5);
    EXPECT_EQ(changes, 1);
    group.SetDigits(0);
    EXPECT_EQ(group.GetDigits(), 1);
    // Digits is raised to at least 1 and Decimals to at least 0.
    group.SetDecimals(-2);
    EXPECT_EQ(group.GetDecimals(), 0);
}

// Cell geometry at 120 x 35 with four digits: W = 30, H = 34, w = 25, u = 2, m = 17.
struct TProbe {
    const char* name;
    int x, y;
};
const TProbe TopSegment{"top", 12, 2};          // inside the top bar
const TProbe UpperRight{"upper right", 23, 10}; // inside the upper right bar
const TProbe LowerRight{"lower right", 23, 25};
const TProbe UpperLeft{"upper left", 2, 10};
const TProbe Middle{"middle", 12, 17};
const TProbe Point{"point", 26, 32};

// With LeadingZero off the value 1 is "   1": the three blank cells draw nothing, not even the red
// outline, and the last cell draws only its two lit segments.
TEST(VrDigit, ActiveOnlyDrawsOnlyTheLitSegmentsOfTheLastCell) {
    TVrDigitGroup group(nullptr);
    group.SetActiveOnly(true);
    group.SetDecimals(0);
    group.SetLeadingZero(false);
    group.SetValue(1);
    group.SetOutlineColor(clRed);
    TBitmap* image = group.GetImage();
    // The first three cells are blank.
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 35; ++y)
            ASSERT_EQ(Pixel(image, x, y), clBlack) << x << "," << y;
    EXPECT_EQ(Pixel(image, 90 + UpperRight.x, UpperRight.y), clLime);
    EXPECT_EQ(Pixel(image, 90 + LowerRight.x, LowerRight.y), clLime);
    for (const TProbe& p : {TopSegment, UpperLeft, Middle, Point})
        EXPECT_EQ(Pixel(image, 90 + p.x, p.y), clBlack) << p.name;
}

// At the default three decimals, 1.5 is "1.500": the first cell shows 1 with its point lit, and
// unlit segments are drawn in the palette's low colour.
TEST(VrDigit, UnlitSegmentsInLowAndThePointInTheFirstCell) {
    TVrDigitGroup group(nullptr);
    group.SetValue(1.5); // "1.500"
    TBitmap* image = group.GetImage();
    EXPECT_EQ(Pixel(image, UpperRight.x, UpperRight.y), clLime);
    EXPECT_EQ(Pixel(image, TopSegment.x, TopSegment.y), clGreen);
    EXPECT_EQ(Pixel(image, Point.x, Point.y), clLime);
    // The second cell shows 5: top lit, upper right unlit, point unlit.
    EXPECT_EQ(Pixel(image, 30 + TopSegment.x, TopSegment.y), clLime);
    EXPECT_EQ(Pixel(image, 30 + UpperRight.x, UpperRight.y), clGreen);
    EXPECT_EQ(Pixel(image, 30 + Point.x, Point.y), clGreen);
    // A palette change repaints.
    group.GetPalette()->SetHigh(clYellow);
    // Changing the palette marks the image stale, so the next GetImage paints it again in the new
    // high colour.
    EXPECT_TRUE(group.ImageStale());
    image = group.GetImage();
    EXPECT_EQ(Pixel(image, UpperRight.x, UpperRight.y), clYellow);
}

TEST(VrDigit, NegativeShowsTheMiddleSegment) {
    TVrDigitGroup group(nullptr);
    group.SetDecimals(1);
    group.SetValue(-1.5); // "-01.5"
    TBitmap* image = group.GetImage();
    // "-01.5" lights the middle of the first cell and leaves its top unlit; the point belongs to
    // the third cell, at x 60.
    EXPECT_EQ(Pixel(image, Middle.x, Middle.y), clLime);
    EXPECT_EQ(Pixel(image, TopSegment.x, TopSegment.y), clGreen);
    EXPECT_EQ(Pixel(image, 60 + Point.x, Point.y), clLime);
}

// Transparent: the display starts from the parent's picture, so its black outlines stay black over
// a red form and the form shows between the segments.
TEST(VrDigit, TransparentOverRedKeepsItsOutlines) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetColor(clRed);
    form->SetClientWidth(140);
    form->SetClientHeight(55);
    auto* group = new TVrDigitGroup(form.get());
    group->SetParent(form.get());
    group->SetBounds(10, 10, 120, 35);
    // 8.888 lights every segment and point in all four cells, giving the most drawn pixels to
    // compare.
    group->SetValue(8.888);
    form->Show();
    std::unique_ptr<TBitmap> opaque(group->GrabImage());
    group->SetTransparent(true);
    std::unique_ptr<TBitmap> clear(group->GrabImage());
    int outline = 0, red = 0;
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 120; ++x) {
            const TColor was = Pixel(opaque.get(), x, y), now = Pixel(clear.get(), x, y);
            // Segments keep their colours; the black background becomes the form's red, the
            // black outlines stay.
            if (was != clBlack)
                ASSERT_EQ(now, was) << x << "," << y;
            else
                ASSERT_TRUE(now == clBlack || now == clRed) << x << "," << y;
            outline += was == clBlack && now == clBlack;
            red += now == clRed;
        }
    // At least 100 outline pixels stay black, and more than a quarter of the 4200 pixels become
    // red.
    EXPECT_GT(outline, 100);
    EXPECT_GT(red, 120 * 35 / 4);
    EXPECT_EQ(Pixel(clear.get(), 0, 0), clRed);
}

} // namespace
