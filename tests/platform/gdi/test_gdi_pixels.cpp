// GDI pixel rules on memory bitmaps: row order, lines, shapes, raster operations, stretching, clipping.
#include "dib_section.h"
#include "gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const COLORREF white = RGB(255, 255, 255);
const COLORREF red = RGB(255, 0, 0);
const COLORREF blue = RGB(0, 0, 255);

// Reads back a pixel through the DC, through the DIB's own memory and through GetObjectA, so all
// three must agree on one layout: rows stored bottom-up, three bytes per pixel in blue, green, red
// order.
TEST(GdiDib, RowsAreBottomUpAndBgrInMemory) {
    TDib dib(4, 3);
    ASSERT_NE(dib.Bitmap, nullptr);
    ASSERT_NE(dib.Bits, nullptr);
    // SetPixel returns the colour it actually set, so an exact match shows that a 24-bit pixel
    // keeps the colour without rounding it.
    EXPECT_EQ(SetPixel(dib.Dc, 1, 0, RGB(10, 20, 30)), RGB(10, 20, 30));
    // The top row of the picture is the last row in memory.
    const BYTE* topRow = dib.Bits + 2 * dib.Stride;
    // Pixel x = 1 starts at byte 1 * 3 = 3 of its row, so bytes 3, 4 and 5 hold blue 30, green 20
    // and red 10.
    EXPECT_EQ(topRow[3], 30);
    EXPECT_EQ(topRow[4], 20);
    EXPECT_EQ(topRow[5], 10);
    EXPECT_EQ(GetPixel(dib.Dc, 1, 0), RGB(10, 20, 30));
    // Four pixels of three bytes make 12 bytes, already a multiple of four, so this row needs no
    // padding.
    EXPECT_EQ(dib.Stride, 12);

    DIBSECTION ds{};
    // GetObjectA on a DIB section fills the whole DIBSECTION and returns its size; bmBits must
    // point at the same memory the test wrote through.
    ASSERT_EQ(GetObjectA(dib.Bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 4);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    EXPECT_EQ(ds.dsBm.bmBits, dib.Bits);
}

TEST(GdiDib, ThirtyTwoBitPixelsAreBgra) {
    TDib dib(3, 2, 32);
    SetPixel(dib.Dc, 2, 1, RGB(1, 2, 3));
    // For y = 1 in a bitmap two rows high, the bottom-up row index is 2 - 1 - 1 = 0; pixel 2 then
    // sits at byte 2 * 4 = 8, with the fourth byte left unchecked.
    const BYTE* p = dib.Bits + 0 * dib.Stride + 2 * 4; // bottom row first in memory
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(GetPixel(dib.Dc, 2, 1), RGB(1, 2, 3));
}

// One parameterised shape case: Draw runs on a DC that already has the red pen and blue brush
// selected, and Expected lists the pixels left non-white as "x,y" strings, ordered by row and then
// by column as Marked returns them.
struct TShapeCase {
    const char* Name;
    std::function<void(HDC)> Draw;
    std::vector<std::string> Expected;
};

class GdiShapes : public testing::TestWithParam<TShapeCase> {};

// Every case starts from a white 8x8 bitmap, so any non-white pixel came from Draw; the pen and
// brush are deselected before they are deleted.
TEST_P(GdiShapes, CoverExactlyTheirPixels) {
    TDib dib(8, 8);
    dib.Fill(white);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH brush = CreateSolidBrush(blue);
    HGDIOBJ oldPen = SelectObject(dib.Dc, pen);
    HGDIOBJ oldBrush = SelectObject(dib.Dc, brush);
    GetParam().Draw(dib.Dc);
    SelectObject(dib.Dc, oldPen);
    SelectObject(dib.Dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    // Colour is ignored here: only which pixels changed is compared, so the cases that select
    // black brushes or pens still match.
    EXPECT_EQ(dib.Marked(white), GetParam().Expected);
}

// The name generator uses each case's Name, so every Name must be unique and usable as a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Rules, GdiShapes,
    testing::Values(TShapeCase{"HorizontalLineExcludesEnd",
                               [](HDC dc) {
                                   MoveToEx(dc, 0, 0, nullptr);
                                   // The pen covers 0 to 4 and leaves out the end point x = 5.
                                   LineTo(dc, 5, 0);
                               },
                               {"0,0", "1,0", "2,0", "3,0", "4,0"}},
                    TShapeCase{"VerticalLineExcludesEnd",
                               [](HDC dc) {
                                   MoveToEx(dc, 2, 1, nullptr);
                                   LineTo(dc, 2, 4);
                               },
                               {"2,1", "2,2", "2,3"}},
                    TShapeCase{"BackwardLineExcludesEnd",
                               [](HDC dc) {
                                   MoveToEx(dc, 4, 0, nullptr);
                                   // A line drawn right to left still leaves out its end point, so
                                   // x = 1 stays white and 4, 3, 2 are set.
                                   LineTo(dc, 1, 0);
                               },
                               {"2,0", "3,0", "4,0"}},
                    TShapeCase{"DiagonalLineExcludesEnd",
                               [](HDC dc) {
                                   MoveToEx(dc, 0, 0, nullptr);
                                   // With equal steps on both axes the walk moves diagonally by
                                   // one each time: (0,0), (1,1), (2,2), stopping before (3,3).
                                   LineTo(dc, 3, 3);
                               },
                               {"0,0", "1,1", "2,2"}},
                    TShapeCase{"PolylineDrawsEachJointOnce",
                               [](HDC dc) {
                                   POINT pts[] = {{0, 0}, {2, 0}, {2, 2}};
                                   // Each segment leaves out its own end, so the joint (2,0) is
                                   // drawn once, as the start of the second segment, and the last
                                   // point (2,2) is not drawn.
                                   Polyline(dc, pts, 3);
                               },
                               {"0,0", "1,0", "2,0", "2,1"}},
                    TShapeCase{"RectangleCoversLeftToRightMinusOne",
                               [](HDC dc) { Rectangle(dc, 0, 0, 3, 3); },
                               {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1", "0,2", "1,2", "2,2"}},
                    TShapeCase{"RectangleWithNullPenIsOnePixelSmaller",
                               [](HDC dc) {
                                   SelectObject(dc, GetStockObject(NULL_PEN));
                                   // Without a pen the fill alone covers left to right - 1 and top
                                   // to bottom - 1, which is x and y from 1 to 2.
                                   Rectangle(dc, 1, 1, 4, 4);
                               },
                               {"1,1", "2,1", "1,2", "2,2"}},
                    TShapeCase{"FillRectCoversLeftToRightMinusOne",
                               [](HDC dc) {
                                   RECT r{2, 3, 4, 5};
                                   // The rectangle {2,3,4,5} covers columns 2 and 3 and rows 3 and
                                   // 4: the right and bottom edges are left out.
                                   FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                               },
                               {"2,3", "3,3", "2,4", "3,4"}},
                    TShapeCase{"FrameRectIsOnePixelRing",
                               [](HDC dc) {
                                   RECT r{0, 0, 3, 3};
                                   // The ring is one pixel wide along every inside edge of
                                   // {0,0,3,3}, so only the centre pixel (1,1) stays white.
                                   FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                               },
                               {"0,0", "1,0", "2,0", "0,1", "2,1", "0,2", "1,2", "2,2"}},
                    TShapeCase{"EmptyRectangleDrawsNothing", [](HDC dc) { Rectangle(dc, 3, 3, 3, 6); }, {}},
                    TShapeCase{"AlternatePenSetsEveryOtherPixel",
                               [](HDC dc) {
                                   LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
                                   HPEN alt = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
                                   HGDIOBJ old = SelectObject(dc, alt);
                                   // Transparent mode leaves the off pixels alone; opaque mode
                                   // would paint them in the background colour, which is white
                                   // here.
                                   SetBkMode(dc, TRANSPARENT);
                                   MoveToEx(dc, 0, 0, nullptr);
                                   // Pixels 0 to 5 are walked, and alternation turns on 0, 2 and
                                   // 4.
                                   LineTo(dc, 6, 0);
                                   SelectObject(dc, old);
                                   DeleteObject(alt);
                               },
                               {"0,0", "2,0", "4,0"}},
                    TShapeCase{"DotPenThreeOnThreeOff",
                               [](HDC dc) {
                                   HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
                                   HGDIOBJ old = SelectObject(dc, dot);
                                   SetBkMode(dc, TRANSPARENT);
                                   MoveToEx(dc, 0, 0, nullptr);
                                   // Pixels 0 to 7 are walked: 0 to 2 are on, 3 to 5 are off, and
                                   // 6 to 7 begin the next dash.
                                   LineTo(dc, 8, 0);
                                   SelectObject(dc, old);
                                   DeleteObject(dot);
                               },
                               {"0,0", "1,0", "2,0", "6,0", "7,0"}}),
    [](const testing::TestParamInfo<TShapeCase>& info) { return std::string(info.param.Name); });

// Rectangle(0,0,5,5) outlines columns and rows 0 and 4 with the pen and fills 1 to 3 with the
// brush; column and row 5 lie outside it.
TEST(GdiShapes, RectangleOutlineAndFillColours) {
    TDib dib(6, 6);
    dib.Fill(white);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH brush = CreateSolidBrush(blue);
    SelectObject(dib.Dc, pen);
    SelectObject(dib.Dc, brush);
    Rectangle(dib.Dc, 0, 0, 5, 5);
    EXPECT_EQ(dib.At(0, 0), red);
    EXPECT_EQ(dib.At(4, 4), red);
    EXPECT_EQ(dib.At(4, 2), red);
    EXPECT_EQ(dib.At(2, 2), blue);
    EXPECT_EQ(dib.At(5, 5), white);
    EXPECT_EQ(dib.At(5, 2), white);
    // Stock objects are selected before the delete so that the pen and brush are no longer
    // selected in the DC when they are deleted.
    SelectObject(dib.Dc, GetStockObject(BLACK_PEN));
    SelectObject(dib.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

// The black brush fills the inside, and Marked picks up every pixel touched, outline included, so
// the test checks the bounding box and a few known points.
TEST(GdiShapes, EllipseStaysInsideItsBounds) {
    TDib dib(12, 12);
    dib.Fill(white);
    SelectObject(dib.Dc, GetStockObject(BLACK_BRUSH));
    Ellipse(dib.Dc, 1, 1, 11, 11);
    for (const std::string& p : dib.Marked(white)) {
        // Splits each "x,y" string at the comma into its two coordinates.
        int x = std::stoi(p.substr(0, p.find(','))), y = std::stoi(p.substr(p.find(',') + 1));
        // The right and bottom edges of the box (11) are outside, so every marked pixel must lie
        // between 1 and 10.
        EXPECT_TRUE(x >= 1 && x <= 10 && y >= 1 && y <= 10) << p;
    }
    EXPECT_EQ(dib.At(6, 6), RGB(0, 0, 0));
    EXPECT_EQ(dib.At(1, 1), white); // the corner of the box is outside the ellipse
    EXPECT_EQ(dib.At(1, 6), RGB(0, 0, 0));
    EXPECT_EQ(dib.At(10, 6), RGB(0, 0, 0));
}

// XOR is its own inverse: pixel ^ pen ^ pen == pixel, so drawing the same pixels twice must
// restore every byte.
TEST(GdiRop2, XorLineDrawnTwiceLeavesBitmapUnchanged) {
    TDib dib(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            dib.Put(x, y, RGB(x * 16, y * 16, 77));
    std::vector<BYTE> before = dib.Copy();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 100, 50));
    SelectObject(dib.Dc, pen);
    SetROP2(dib.Dc, R2_XORPEN);
    MoveToEx(dib.Dc, 1, 2, nullptr);
    LineTo(dib.Dc, 14, 11);
    EXPECT_NE(dib.Copy(), before);
    // Pixel (1,2) held RGB(1*16, 2*16, 77), and XOR with the pen (200, 100, 50) gives the three
    // channels shown.
    EXPECT_EQ(dib.At(1, 2), RGB((16 ^ 200), (32 ^ 100), (77 ^ 50)));
    // LineTo leaves the current position at (14,11), so the start is set again for the second pass
    // to walk the same pixels.
    MoveToEx(dib.Dc, 1, 2, nullptr);
    LineTo(dib.Dc, 14, 11);
    EXPECT_EQ(dib.Copy(), before);
    SelectObject(dib.Dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiRop2, MixModesAreBitwise) {
    struct TCase {
        int Mode;
        // Expect gives the result for one colour channel, worked out from the pen byte and the
        // destination byte.
        BYTE (*Expect)(BYTE pen, BYTE dst);
    };
    const TCase cases[] = {
        {R2_COPYPEN, [](BYTE p, BYTE) { return p; }},
        {R2_XORPEN, [](BYTE p, BYTE d) { return static_cast<BYTE>(p ^ d); }},
        {R2_NOTXORPEN, [](BYTE p, BYTE d) { return static_cast<BYTE>(~(p ^ d)); }},
        {R2_NOT, [](BYTE, BYTE d) { return static_cast<BYTE>(~d); }},
        {R2_MASKPEN, [](BYTE p, BYTE d) { return static_cast<BYTE>(p & d); }},
        {R2_MERGEPEN, [](BYTE p, BYTE d) { return static_cast<BYTE>(p | d); }},
    };
    for (const TCase& c : cases) {
        TDib dib(4, 1);
        // The fill and pen bytes mix set and clear bits, so each mode gives a result that differs
        // from the pen, from the destination and from the other modes.
        dib.Fill(RGB(0x5A, 0x0F, 0xC3));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x3C, 0xF0, 0x99));
        SelectObject(dib.Dc, pen);
        SetROP2(dib.Dc, c.Mode);
        MoveToEx(dib.Dc, 0, 0, nullptr);
        LineTo(dib.Dc, 3, 0);
        // The line walks pixels 0 to 2, so pixel 1 shows the mix, worked out one channel at a time
        // from the pen byte and the destination byte.
        EXPECT_EQ(dib.At(1, 0), RGB(c.Expect(0x3C, 0x5A), c.Expect(0xF0, 0x0F), c.Expect(0x99, 0xC3)))
            << c.Mode;
        // Pixel 3 is the end point, which the line leaves out, so it keeps the fill colour in
        // every mode.
        EXPECT_EQ(dib.At(3, 0), RGB(0x5A, 0x0F, 0xC3)) << c.Mode;
        SelectObject(dib.Dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

// Drawing the focus rectangle a second time must undo the first, so every byte is compared with
// the copy taken before.
TEST(GdiRop2, FocusRectDrawnTwiceIsRemoved) {
    TDib dib(10, 10);
    dib.Fill(RGB(30, 60, 90));
    std::vector<BYTE> before = dib.Copy();
    RECT r{1, 1, 9, 8};
    DrawFocusRect(dib.Dc, &r);
    EXPECT_NE(dib.Copy(), before);
    // (5,5) lies inside the rectangle and is not on its outline, so only the outline is drawn.
    EXPECT_EQ(dib.At(5, 5), RGB(30, 60, 90));
    DrawFocusRect(dib.Dc, &r);
    EXPECT_EQ(dib.Copy(), before);
}

struct TRopCase {
    const char* Name;
    DWORD Rop;
    // Expect gives one channel of the result from the brush (pattern), source and destination
    // bytes.
    BYTE (*Expect)(BYTE pattern, BYTE source, BYTE dest);
};

class GdiBitBlt : public testing::TestWithParam<TRopCase> {};

// The same table is checked for 24- and 32-bit bitmaps, so the raster operation must work the same
// at both pixel sizes.
TEST_P(GdiBitBlt, RasterOperationIsBitwise) {
    const COLORREF srcColor = RGB(0xF0, 0x33, 0x0F), dstColor = RGB(0xAA, 0x55, 0xCC),
                   brushColor = RGB(0x81, 0x18, 0xE7);
    for (int bpp : {24, 32}) {
        TDib src(5, 4, bpp), dst(5, 4, bpp);
        src.Fill(srcColor);
        dst.Fill(dstColor);
        HBRUSH brush = CreateSolidBrush(brushColor);
        HGDIOBJ old = SelectObject(dst.Dc, brush);
        // The 3x2 block at (1,1) covers columns 1 to 3 and rows 1 to 2; (1,1) and (3,2) are its
        // corners, while (0,0) and (4,3) lie just outside it.
        ASSERT_TRUE(BitBlt(dst.Dc, 1, 1, 3, 2, src.Dc, 0, 0, GetParam().Rop));
        auto e = GetParam().Expect;
        // The expected colour is worked out one channel at a time with the brush as the pattern,
        // because the brush is selected in the destination DC.
        COLORREF want = RGB(e(GetRValue(brushColor), GetRValue(srcColor), GetRValue(dstColor)),
                            e(GetGValue(brushColor), GetGValue(srcColor), GetGValue(dstColor)),
                            e(GetBValue(brushColor), GetBValue(srcColor), GetBValue(dstColor)));
        EXPECT_EQ(dst.At(1, 1), want) << bpp;
        EXPECT_EQ(dst.At(3, 2), want) << bpp;
        EXPECT_EQ(dst.At(0, 0), dstColor) << bpp;
        EXPECT_EQ(dst.At(4, 3), dstColor) << bpp;
        SelectObject(dst.Dc, old);
        DeleteObject(brush);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GdiBitBlt,
    testing::Values(
        TRopCase{"SRCCOPY", SRCCOPY, [](BYTE, BYTE s, BYTE) { return s; }},
        TRopCase{"SRCAND", SRCAND, [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(s & d); }},
        TRopCase{"SRCPAINT", SRCPAINT, [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(s | d); }},
        TRopCase{"SRCINVERT", SRCINVERT, [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(s ^ d); }},
        TRopCase{"NOTSRCCOPY", NOTSRCCOPY, [](BYTE, BYTE s, BYTE) { return static_cast<BYTE>(~s); }},
        TRopCase{"SRCERASE", SRCERASE, [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(s & ~d); }},
        TRopCase{"DSTINVERT", DSTINVERT, [](BYTE, BYTE, BYTE d) { return static_cast<BYTE>(~d); }},
        TRopCase{"MERGECOPY", MERGECOPY, [](BYTE p, BYTE s, BYTE) { return static_cast<BYTE>(p & s); }},
        TRopCase{"MERGEPAINT", MERGEPAINT, [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(~s | d); }},
        TRopCase{"PATCOPY", PATCOPY, [](BYTE p, BYTE, BYTE) { return p; }},
        TRopCase{"PATINVERT", PATINVERT, [](BYTE p, BYTE, BYTE d) { return static_cast<BYTE>(p ^ d); }},
        TRopCase{"BLACKNESS", BLACKNESS, [](BYTE, BYTE, BYTE) { return BYTE(0); }},
        TRopCase{"WHITENESS", WHITENESS, [](BYTE, BYTE, BYTE) { return BYTE(255); }},
        TRopCase{"NOTSRCERASE", NOTSRCERASE,
                 [](BYTE, BYTE s, BYTE d) { return static_cast<BYTE>(~(s | d)); }}),
    [](const testing::TestParamInfo<TRopCase>& info) { return std::string(info.param.Name); });

TEST(GdiBitBltExtra, TwoPassMaskTrickDrawsTransparently) {
    // Sprite: red on black; mask: white where transparent, black where the sprite is.
    TDib sprite(2, 1), mask(2, 1), dst(2, 1);
    // Pixel 0 is sprite (red, mask black), and pixel 1 is transparent (sprite black, mask white).
    sprite.Put(0, 0, red);
    sprite.Put(1, 0, RGB(0, 0, 0));
    mask.Put(0, 0, RGB(0, 0, 0));
    mask.Put(1, 0, white);
    dst.Fill(RGB(0, 200, 0));
    // AND with the mask clears pixel 0 to black and keeps pixel 1 green; OR with the sprite then
    // adds red to pixel 0 and adds nothing to pixel 1.
    BitBlt(dst.Dc, 0, 0, 2, 1, mask.Dc, 0, 0, SRCAND);
    BitBlt(dst.Dc, 0, 0, 2, 1, sprite.Dc, 0, 0, SRCPAINT);
    EXPECT_EQ(dst.At(0, 0), red);
    EXPECT_EQ(dst.At(1, 0), RGB(0, 200, 0));
}

TEST(GdiBitBltExtra, MaskBltChoosesOperationByMask) {
    TDib src(3, 1), dst(3, 1);
    src.Fill(blue);
    dst.Fill(RGB(9, 9, 9));
    // A one-bit-per-pixel mask, three pixels wide; SetPixel with white sets the bit for x = 1.
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    SetPixel(monoDc, 1, 0, white);
    // The original bitmap is selected back and the DC is deleted, so only the mask handle is
    // passed to MaskBlt.
    SelectObject(monoDc, oldMono);
    DeleteDC(monoDc);
    // Foreground (mask white): copy the source; background (mask black): keep the destination.
    ASSERT_TRUE(MaskBlt(dst.Dc, 0, 0, 3, 1, src.Dc, 0, 0, mono, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(dst.At(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(dst.At(1, 0), blue);
    EXPECT_EQ(dst.At(2, 0), RGB(9, 9, 9));
    DeleteObject(mono);
}

TEST(GdiBitBltExtra, ColourToMaskUsesSourceBackgroundColour) {
    TDib src(3, 1);
    src.Fill(red);
    src.Put(1, 0, blue);
    HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    // When a colour bitmap is copied to a monochrome one, the source pixels equal to the source
    // DC's background colour turn white and all others turn black; here that colour is blue, at x
    // = 1.
    SetBkColor(src.Dc, blue);
    BitBlt(monoDc, 0, 0, 3, 1, src.Dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(monoDc, 1, 0), white);
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBitBltExtra, TransparentBltLeavesKeyColourOut) {
    TDib src(3, 1), dst(3, 1);
    // The magenta fill is the key colour passed below, so only the red pixel at x = 1 is copied.
    src.Fill(RGB(255, 0, 255));
    src.Put(1, 0, red);
    dst.Fill(white);
    ASSERT_TRUE(TransparentBlt(dst.Dc, 0, 0, 3, 1, src.Dc, 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.At(0, 0), white);
    EXPECT_EQ(dst.At(1, 0), red);
    EXPECT_EQ(dst.At(2, 0), white);
}

TEST(GdiStretchBlt, NearestNeighbourDoublesPixels) {
    TDib src(2, 2), dst(4, 4);
    src.Put(0, 0, RGB(1, 0, 0));
    src.Put(1, 0, RGB(2, 0, 0));
    src.Put(0, 1, RGB(3, 0, 0));
    src.Put(1, 1, RGB(4, 0, 0));
    // COLORONCOLOR drops pixels instead of blending them, so each source pixel is copied into a
    // whole 2x2 block.
    SetStretchBltMode(dst.Dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.Dc, 0, 0, 4, 4, src.Dc, 0, 0, 2, 2, SRCCOPY));
    // The table is indexed [y][x]; for example, destination (3,1) comes from source (1,0), whose
    // red value is 2.
    const int expect[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.At(x, y), RGB(expect[y][x], 0, 0)) << x << "," << y;
}

TEST(GdiStretchBlt, ShrinkPicksNearestSourcePixel) {
    TDib src(4, 1), dst(2, 1);
    for (int x = 0; x < 4; ++x)
        src.Put(x, 0, RGB(10 * (x + 1), 0, 0));
    StretchBlt(dst.Dc, 0, 0, 2, 1, src.Dc, 0, 0, 4, 1, SRCCOPY);
    // Destination pixel centres 0.5 and 1.5 map to source 1.0 and 3.0: pixels 1 and 3.
    EXPECT_EQ(dst.At(0, 0), RGB(20, 0, 0));
    EXPECT_EQ(dst.At(1, 0), RGB(40, 0, 0));
}

TEST(GdiStretchBlt, NegativeWidthMirrors) {
    TDib src(3, 2), dst(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.Put(x, y, RGB(x + 1, y + 1, 0));
    // A destination origin of 2 with width -3 covers x = 2, 1, 0 mirrored, so destination x gets
    // source 2 - x, whose red value is 3 - x.
    ASSERT_TRUE(StretchBlt(dst.Dc, 2, 0, -3, 2, src.Dc, 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.At(x, y), RGB(3 - x, y + 1, 0)) << x << "," << y;
    // Origin y = 1 with height -2 flips the rows: destination y gets source row 1 - y, whose green
    // value is 2 - y.
    ASSERT_TRUE(StretchBlt(dst.Dc, 0, 1, 3, -2, src.Dc, 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.At(x, y), RGB(x + 1, 2 - y, 0)) << x << "," << y;
}

TEST(GdiBitBltExtra, LargeCopyIsExact) {
    TDib src(640, 480), dst(640, 480);
    // Each byte gets i * 7 cut to eight bits, so neighbouring bytes differ and a copy that is
    // shifted by one byte or row fails the memcmp.
    for (int i = 0; i < src.Stride * src.H; ++i)
        src.Bits[i] = static_cast<BYTE>(i * 7);
    ASSERT_TRUE(BitBlt(dst.Dc, 0, 0, 640, 480, src.Dc, 0, 0, SRCCOPY));
    // The rows are 640 * 3 = 1920 bytes, a multiple of four, so Stride * H covers every byte of
    // the bitmap with no padding.
    EXPECT_EQ(0, std::memcmp(src.Bits, dst.Bits, static_cast<std::size_t>(src.Stride) * src.H));
}

TEST(GdiRegions, ClipLimitsDrawing) {
    TDib dib(8, 8);
    dib.Fill(white);
    // Region (2,2)-(5,4) holds columns 2 to 4 and rows 2 to 3: the six pixels expected below.
    HRGN clip = CreateRectRgn(2, 2, 5, 4);
    EXPECT_EQ(SelectClipRgn(dib.Dc, clip), SIMPLEREGION);
    RECT all{0, 0, 8, 8};
    FillRect(dib.Dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::vector<std::string> expected = {"2,2", "3,2", "4,2", "2,3", "3,3", "4,3"};
    EXPECT_EQ(dib.Marked(white), expected);
    RECT box{};
    // GetClipBox returns the bounds in the same exclusive right and bottom form the region was
    // created with.
    EXPECT_EQ(GetClipBox(dib.Dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 4);
    // Selecting null removes the clip region from the DC before the region is deleted.
    SelectClipRgn(dib.Dc, nullptr);
    DeleteObject(clip);
}

TEST(GdiRegions, ExcludeAndIntersectClipRect) {
    TDib dib(6, 1);
    dib.Fill(white);
    // The intersect leaves columns 1 to 4; the exclude then takes out 2 to 3, which leaves 1 and
    // 4.
    IntersectClipRect(dib.Dc, 1, 0, 5, 1);
    ExcludeClipRect(dib.Dc, 2, 0, 4, 1);
    RECT all{0, 0, 6, 1};
    FillRect(dib.Dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::vector<std::string> expected = {"1,0", "4,0"};
    EXPECT_EQ(dib.Marked(white), expected);
    EXPECT_TRUE(PtVisible(dib.Dc, 1, 0));
    EXPECT_FALSE(PtVisible(dib.Dc, 2, 0));
}

TEST(GdiRegions, ClipAlsoLimitsBitBlt) {
    TDib src(4, 1), dst(4, 1);
    src.Fill(red);
    dst.Fill(white);
    // Only columns 1 and 2 are visible, so the copy that spans all four columns changes just those
    // two.
    IntersectClipRect(dst.Dc, 1, 0, 3, 1);
    BitBlt(dst.Dc, 0, 0, 4, 1, src.Dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), white);
    EXPECT_EQ(dst.At(1, 0), red);
    EXPECT_EQ(dst.At(2, 0), red);
    EXPECT_EQ(dst.At(3, 0), white);
}

TEST(GdiRegions, CombineTable) {
    struct TCase {
        int Mode;
        bool In1, In3, In5; // points (1,1) only in a, (3,3) in both, (5,5) only in b
    };
    const TCase cases[] = {
        {RGN_AND, false, true, false},  {RGN_OR, true, true, true},    {RGN_XOR, true, false, true},
        {RGN_DIFF, true, false, false}, {RGN_COPY, true, true, false},
    };
    for (const TCase& c : cases) {
        // RGN_COPY copies a and ignores b; r starts as an empty region because CombineRgn writes
        // into an existing region.
        HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), r = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(CombineRgn(r, a, b, c.Mode), ERROR) << c.Mode;
        EXPECT_EQ(PtInRegion(r, 1, 1) != 0, c.In1) << c.Mode;
        EXPECT_EQ(PtInRegion(r, 3, 3) != 0, c.In3) << c.Mode;
        EXPECT_EQ(PtInRegion(r, 5, 5) != 0, c.In5) << c.Mode;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(r);
    }
}

TEST(GdiRegions, RectRegionExcludesRightAndBottomEdges) {
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 4, 4));
    EXPECT_FALSE(PtInRegion(r, 5, 4));
    EXPECT_FALSE(PtInRegion(r, 4, 5));
    DeleteObject(r);
    HRGN e = CreateEllipticRgn(0, 0, 10, 10);
    EXPECT_TRUE(PtInRegion(e, 5, 5));
    // The corner of the bounding box lies outside the ellipse, and the right edge x = 10 is
    // excluded, as for rectangles.
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_FALSE(PtInRegion(e, 10, 5));
    DeleteObject(e);
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    // (8,8) lies beyond the hypotenuse, since 8 + 8 = 16 > 10.
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    DeleteObject(t);
}

TEST(GdiDc, SaveAndRestoreBringBackState) {
    TDib dib(4, 4);
    SetTextColor(dib.Dc, red);
    // SaveDC returns the new positive save level; RestoreDC(-1) below goes back to the most recent
    // one.
    int level = SaveDC(dib.Dc);
    EXPECT_GT(level, 0);
    SetTextColor(dib.Dc, blue);
    SetBkMode(dib.Dc, TRANSPARENT);
    IntersectClipRect(dib.Dc, 0, 0, 1, 1);
    SetViewportOrgEx(dib.Dc, 2, 2, nullptr);
    ASSERT_TRUE(RestoreDC(dib.Dc, -1));
    EXPECT_EQ(GetTextColor(dib.Dc), red);
    EXPECT_EQ(GetBkMode(dib.Dc), OPAQUE);
    // (3,3) is outside the 1x1 clip set after the save, so it is visible again only if the clip
    // was restored.
    EXPECT_TRUE(PtVisible(dib.Dc, 3, 3));
    POINT org{};
    GetViewportOrgEx(dib.Dc, &org);
    EXPECT_EQ(org.x, 0);
    // Only one state was saved and it has already been restored, so a second restore fails.
    EXPECT_FALSE(RestoreDC(dib.Dc, -1)); // nothing left to restore
}

TEST(GdiDc, ViewportOriginMovesDrawing) {
    TDib dib(6, 6);
    dib.Fill(white);
    SetViewportOrgEx(dib.Dc, 2, 3, nullptr);
    // Logical (1,1) plus the origin (2,3) lands on device pixel (3,4); GetPixel takes logical
    // coordinates too.
    SetPixel(dib.Dc, 1, 1, red);
    EXPECT_EQ(dib.At(3, 4), red);
    EXPECT_EQ(GetPixel(dib.Dc, 1, 1), red);
    // The offset returns the origin to (0,0), so logical and device coordinates are the same
    // again.
    OffsetViewportOrgEx(dib.Dc, -2, -3, nullptr);
    EXPECT_EQ(GetPixel(dib.Dc, 3, 4), red);
}

TEST(GdiDc, DeviceCaps) {
    TDib dib(30, 20);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, ASPECTX), 36);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, ASPECTY), 36);
    // For a memory bitmap the resolution is the bitmap's own size, and BITSPIXEL is the 24 bits
    // that TDib uses by default.
    EXPECT_EQ(GetDeviceCaps(dib.Dc, HORZRES), 30);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, VERTRES), 20);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(dib.Dc, TECHNOLOGY), DT_RASDISPLAY);
}

TEST(GdiObjects, DeletedPenStaysUsableWhileSelected) {
    TDib dib(4, 1);
    dib.Fill(white);
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HGDIOBJ old = SelectObject(dib.Dc, pen);
    // Deleting a pen that is still selected succeeds here and ends the handle, yet the DC keeps
    // drawing with it, as the red pixel below shows.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)); // the handle is gone
    MoveToEx(dib.Dc, 0, 0, nullptr);
    LineTo(dib.Dc, 2, 0);
    EXPECT_EQ(dib.At(0, 0), red);
    SelectObject(dib.Dc, old);
}

TEST(GdiObjects, GetObjectDescribesPensBrushesFonts) {
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObjectA(pen, sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<std::uintptr_t>(HS_CROSS));
    // Escapement and orientation are given in tenths of a degree, so 900 stands for 90 degrees;
    // the 1 after FW_BOLD is the italic flag.
    HFONT font = CreateFontA(-13, 0, 900, 900, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    // Once deleted, the font handle no longer has an object type, so GetObjectType returns 0.
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(GdiObjects, FontFamilySubstitution) {
    struct TCase {
        const char* Face;
        BYTE Pitch;
        const char* Family;
    };
    const TCase cases[] = {
        {"Tahoma", 0, "DejaVu Sans"},
        {"MS Sans Serif", 0, "DejaVu Sans"},
        {"Segoe UI", 0, "DejaVu Sans"},
        {"Arial", 0, "Liberation Sans"},
        {"courier new", 0, "Liberation Mono"},
        {"Symbol", 0, "DejaVu Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"Unknown Face", FIXED_PITCH, "Liberation Mono"},
        {"", 0, "DejaVu Sans"},
    };
    for (const TCase& c : cases)
        EXPECT_STREQ(SubstituteFontFamily(c.Face, c.Pitch), c.Family) << c.Face;
}

TEST(GdiObjects, StockObjectsSurviveDelete) {
    HGDIOBJ b = GetStockObject(WHITE_BRUSH);
    // Deleting a stock object reports success, but the brush still exists afterwards.
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

TEST(GdiObjects, HatchBrushPatternWithPatBlt) {
    TDib dib(8, 8);
    dib.Fill(white);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    SelectObject(dib.Dc, hatch);
    // The background colour fills the spaces between the hatch lines, so every pixel is either
    // black or yellow.
    SetBkColor(dib.Dc, RGB(255, 255, 0));
    PatBlt(dib.Dc, 0, 0, 8, 8, PATCOPY);
    int lines = 0;
    for (int y = 0; y < 8; ++y)
        lines += dib.At(0, y) == RGB(0, 0, 0);
    // Column 0 is sampled over the 8 rows, and a horizontal hatch crosses it exactly once; row 0
    // is yellow, so the line is not on the top row.
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(dib.At(0, 0), RGB(255, 255, 0));
    SelectObject(dib.Dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

TEST(GdiDib, GetDIBitsReadsBottomUpRows) {
    TDib dib(2, 2);
    dib.Put(0, 0, red); // top-left
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    // A positive height asks for rows bottom-up; 32 bits gives 2 * 4 = 8 bytes per row, so the top
    // row starts at byte 8.
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 32;
    std::vector<BYTE> bits(16);
    EXPECT_EQ(GetDIBits(dib.Dc, dib.Bitmap, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
    // Second row in the buffer is the top row.
    EXPECT_EQ(bits[8 + 2], 255);
    // Byte 2 is the red channel of the bottom-left pixel, which was never set.
    EXPECT_EQ(bits[2], 0);
}

TEST(GdiDib, StretchDIBitsDrawsCallerBits) {
    TDib dib(2, 2);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    // A 24-bit row of 2 * 3 = 6 bytes is padded to 8, so two rows take 16 bytes and the second row
    // starts at byte 8.
    std::vector<BYTE> bits(16, 0);
    bits[8 + 2] = 200; // second row in memory = top row, first pixel: red 200
    // StretchDIBits returns the number of scan lines copied, which is both rows here.
    EXPECT_EQ(StretchDIBits(dib.Dc, 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dib.At(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(dib.At(0, 1), RGB(0, 0, 0));
}

} // namespace
