// Graphics classes: bitmap memory and files, colours, fonts, text cells, pictures and JPEG decoding.
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "vcl/Resources.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Exercises the graphics classes against the platform drawing API and, where present, outside
// tools. It covers bitmap memory layout, resizing, transparency, file and stream round trips,
// colour names, font sizes and property writes, text drawing and measuring, pictures, JPEG
// decoding and canvas shapes. Many checks read pixels straight from bitmap memory with PixelOf and
// compare them by Near's summed channel distance, so they look at the stored bytes rather than
// reading back through the canvas. Cases that need python3 or ImageMagick's convert skip when
// HaveTool finds neither, and scratch paths come from TempPath inside a directory named per
// process.
std::string TempPath(const std::string& name) {
    // The process id in the directory name keeps concurrent test runs apart. create_directories
    // does nothing if the directory already exists, so every call may make it.
    auto dir = std::filesystem::temp_directory_path() / ("skarvel_graphics_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

bool HaveTool(const char* tool) {
    // Asks the shell with "command -v"; any output means the tool is on the path, and errors are
    // discarded.
    return !RunCommand(std::string("command -v ") + tool + " 2>/dev/null").empty();
}

TColor PixelOf(TBitmap& b, int x, int y) {
    // Steps 4 bytes per pixel for pf32bit and 3 otherwise, e.g. x = 2 in 24-bit starts at byte 6.
    // Each pixel is stored as blue, green, red, so p[2] is the red channel.
    const BYTE* p = static_cast<const BYTE*>(b.ScanLine(y)) + x * (b.GetPixelFormat() == pf32bit ? 4 : 3);
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

int Near(TColor a, TColor b) {
    // Sums the absolute channel differences, giving 0 to 765; e.g. (255,0,0) against (250,3,0)
    // gives 5+3+0 = 8.
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

TEST(TBitmapMemory, ScanLineZeroIsTopAndMemoryIsBottomUp) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(5, 4);
    bmp.GetCanvas()->SetPixel(0, 0, clRed);
    const BYTE* top = static_cast<const BYTE*>(bmp.ScanLine(0));
    // Memory order is blue, green, red, so a red pixel has 255 in byte 2 and 0 in byte 0.
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[0], 0);
    DIBSECTION ds{};
    // GetObjectA fills the DIBSECTION for the bitmap's handle; its bmBits is the start of the
    // pixel memory.
    ASSERT_GT(GetObjectA(bmp.GetHandle(), sizeof ds, &ds), 0);
    EXPECT_EQ(bmp.ScanLine(3), ds.dsBm.bmBits); // the lowest row is the lowest address
    // Going up one visible row raises the address by exactly one stride.
    EXPECT_EQ(static_cast<const BYTE*>(bmp.ScanLine(2)) - static_cast<const BYTE*>(bmp.ScanLine(3)),
              bmp.BytesPerRow());
    EXPECT_EQ(bmp.BytesPerRow(), 16); // 15 bytes rounded up to 4
    // Row 4 is past the last row of a bitmap 4 high, so ScanLine returns null.
    EXPECT_EQ(bmp.ScanLine(4), nullptr);
    EXPECT_EQ(bmp.GetCanvas()->GetPixel(0, 0), clRed);
}

TEST(TBitmapMemory, ResizeKeepsOverlapAndFormatChangeKeepsPixels) {
    TBitmap bmp;
    bmp.SetSize(3, 3);
    bmp.GetCanvas()->SetPixel(1, 1, clBlue);
    // Going from 3x3 to 6x2 keeps the overlapping 3x2 area, so (1,1) stays blue and the new column
    // at x = 5 is black.
    bmp.SetSize(6, 2);
    EXPECT_EQ(PixelOf(bmp, 1, 1), clBlue);
    EXPECT_EQ(PixelOf(bmp, 5, 1), clBlack);
    bmp.SetPixelFormat(pf32bit);
    EXPECT_EQ(bmp.GetPixelFormat(), pf32bit);
    EXPECT_EQ(PixelOf(bmp, 1, 1), clBlue);
    // pfDevice is reported back as pf24bit.
    bmp.SetPixelFormat(pfDevice);
    EXPECT_EQ(bmp.GetPixelFormat(), pf24bit);
}

TEST(TBitmapMemory, TransparentColourIsBottomLeftPixelUntilFixed) {
    TBitmap bmp;
    bmp.SetSize(4, 3);
    bmp.GetCanvas()->SetPixel(0, 2, clLime);
    // While no colour is fixed, the transparent colour follows the bottom-left pixel, here (0,2)
    // of a 4x3 bitmap.
    EXPECT_EQ(bmp.GetTransparentColor(), clLime);
    bmp.GetCanvas()->SetPixel(0, 2, clFuchsia);
    EXPECT_EQ(bmp.GetTransparentColor(), clFuchsia);
    // Setting the colour explicitly switches the mode to tmFixed, and later pixel changes no
    // longer move it.
    bmp.SetTransparentColor(clAqua);
    EXPECT_EQ(bmp.GetTransparentMode(), tmFixed);
    EXPECT_EQ(bmp.GetTransparentColor(), clAqua);
}

TEST(TBitmapMemory, TransparentDrawLeavesKeyColourOut) {
    TBitmap sprite;
    sprite.SetSize(3, 1);
    sprite.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    sprite.GetCanvas()->FillRect(Rect(0, 0, 3, 1));
    sprite.GetCanvas()->SetPixel(1, 0, clRed);
    // No key colour is set, so the key is the bottom-left pixel, which is fuchsia in this one-row
    // sprite; only the red middle pixel is drawn onto the white.
    sprite.SetTransparent(true);
    TBitmap back;
    back.SetSize(3, 1);
    back.GetCanvas()->GetBrush()->SetColor(clWhite);
    back.GetCanvas()->FillRect(Rect(0, 0, 3, 1));
    back.GetCanvas()->Draw(0, 0, &sprite);
    EXPECT_EQ(PixelOf(back, 0, 0), clWhite);
    EXPECT_EQ(PixelOf(back, 1, 0), clRed);
}

TEST(TBitmapFiles, SavedFileReadsBackByIndependentParser) {
    TBitmap bmp;
    bmp.SetSize(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bmp.GetCanvas()->SetPixel(x, y, static_cast<TColor>(RGB(10 * x + 1, 100 + y, 7)));
    std::string path = TempPath("plain.bmp");
    bmp.SaveToFile(path);
    if (!HaveTool("python3")) GTEST_SKIP() << "python3 not found";
    // Reads the headers and the top-left and bottom-right pixels of a BMP with its own parser.
    std::string script = "import struct,sys\n"
                         "d=open(sys.argv[1],'rb').read()\n"
                         "assert d[:2]==b'BM'\n"
                         "size,off=struct.unpack('<I',d[2:6])[0],struct.unpack('<I',d[10:14])[0]\n"
                         "hs,w,h,pl,bpp,comp=struct.unpack('<IiiHHI',d[14:34])\n"
                         "stride=(w*bpp+31)//32*4\n"
                         "def px(x,y):\n"
                         "  o=off+(h-1-y)*stride+x*bpp//8\n"
                         "  return '%d.%d.%d'%(d[o+2],d[o+1],d[o])\n"
                         "print(size==len(d),hs,w,h,bpp,comp,px(0,0),px(2,1))\n";
    // The script finds rows of width w with stride (w*bpp+31)//32*4, which is 12 bytes for 3
    // pixels of 24 bits, and counts rows from the bottom through h-1-y.
    std::string scriptPath = TempPath("readbmp.py");
    FILE* f = std::fopen(scriptPath.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string out = RunCommand("python3 " + scriptPath + " " + path);
    // The expected output says: the header size matches the file, a 40-byte info header, 3x2
    // pixels, 24 bits, compression 0 (uncompressed), then the two pixels.
    EXPECT_EQ(out, "True 40 3 2 24 0 1.100.7 21.101.7\n");

    TBitmap back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(back, x, y), PixelOf(bmp, x, y));
}

TEST(TBitmapFiles, ImageMagickReadsSavedFile) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick not found";
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(2, 2);
    bmp.GetCanvas()->SetPixel(1, 0, static_cast<TColor>(RGB(200, 10, 20)));
    std::string path = TempPath("m32.bmp");
    bmp.SaveToFile(path);
    // -alpha off makes ImageMagick report plain RGB for the 32-bit file, and the txt: output lists
    // each pixel as "x,y: (r,g,b)".
    std::string out = RunCommand("convert " + path + " -alpha off txt:- 2>/dev/null");
    EXPECT_NE(out.find("1,0: (200,10,20)"), std::string::npos) << out;
}

TEST(TBitmapFiles, ReadsPaletteFilesWrittenByImageMagick) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick not found";
    struct TCase {
        const char* Name;
        const char* Options;
    };
    // Three BMP3 encodings of one 4x2 white image with a single black pixel at (1,0): palette,
    // bilevel and truecolour.
    const TCase cases[] = {{"pal8.bmp", "-type palette BMP3:"},
                           {"bw1.bmp", "-type bilevel BMP3:"},
                           {"rgb24.bmp", "-type truecolor BMP3:"}};
    for (const TCase& c : cases) {
        std::string path = TempPath(c.Name);
        // The command's output is ignored; a file that was not written shows up as a failed load
        // below.
        RunCommand("convert -size 4x2 xc:white -fill black -draw 'point 1,0' " + std::string(c.Options) + path +
              " 2>/dev/null");
        TBitmap bmp;
        ASSERT_NO_THROW(bmp.LoadFromFile(path)) << c.Name;
        EXPECT_EQ(bmp.GetWidth(), 4) << c.Name;
        EXPECT_EQ(bmp.GetHeight(), 2) << c.Name;
        EXPECT_EQ(PixelOf(bmp, 1, 0), clBlack) << c.Name;
        EXPECT_EQ(PixelOf(bmp, 0, 0), clWhite) << c.Name;
        EXPECT_EQ(PixelOf(bmp, 3, 1), clWhite) << c.Name;
    }
}

TEST(TBitmapFiles, DamagedFilesAreRefused) {
    TBitmap good;
    good.SetSize(8, 8);
    std::vector<BYTE> bytes = good.SaveToBytes();
    TBitmap bmp;
    // The first 60 bytes hold the 14-byte file header and the 40-byte info header, but only 6 of
    // the 192 bytes of pixel data for 8x8 at 24 bits.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 60);
    EXPECT_THROW(bmp.LoadFromBytes(cut.data(), cut.size()), EInvalidGraphic);
    std::vector<BYTE> huge = bytes;
    // Bytes 18 to 21 hold the little-endian width (14 + 4). With byte 21 left at 0, the width
    // becomes 0x00FFFFFF = 16777215 pixels.
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF; // width far beyond the data
    EXPECT_THROW(bmp.LoadFromBytes(huge.data(), huge.size()), EInvalidGraphic);
    // A missing file is refused with the same EInvalidGraphic.
    EXPECT_THROW(bmp.LoadFromFile(TempPath("does-not-exist.bmp")), EInvalidGraphic);
}

TEST(TBitmapFiles, StreamReadsExactlyOneBitmap) {
    TBitmap a, b;
    a.SetSize(2, 1);
    a.GetCanvas()->SetPixel(0, 0, clRed);
    b.SetSize(1, 3);
    b.GetCanvas()->SetPixel(0, 2, clBlue);
    TMemoryStream ms;
    a.WriteData(ms);
    b.WriteData(ms);
    ms.SetPosition(0);
    TBitmap ra, rb;
    ra.ReadData(ms);
    rb.ReadData(ms);
    // The position ending exactly at the stream size shows that each ReadData took only its own
    // bitmap, so rb read the second one.
    EXPECT_EQ(ms.GetPosition(), ms.GetSize());
    EXPECT_EQ(PixelOf(ra, 0, 0), clRed);
    EXPECT_EQ(rb.GetHeight(), 3);
    EXPECT_EQ(PixelOf(rb, 0, 2), clBlue);
}

TEST(Colours, IdentifierRoundTrip) {
    // Mixes plain colours, the clNone and clDefault specials, and system colours.
    const TColor named[] = {clBlack,      clRed,     clNavy,    clWhite,    clMoneyGreen,
                            clCream,      clNone,    clDefault, clBtnFace,  clWindowText,
                            cl3DDkShadow, clMenuBar, clInfoBk,  clHighlight};
    for (TColor c : named) {
        AnsiString ident;
        ASSERT_TRUE(ColorToIdent(c, ident)) << c;
        std::int32_t back = 0;
        ASSERT_TRUE(IdentToColor(ident, back)) << ident;
        EXPECT_EQ(back, c) << ident;
        EXPECT_EQ(StringToColor(ColorToString(c)), c) << ident;
    }
    std::int32_t v = 0;
    // Identifier lookup ignores case.
    EXPECT_TRUE(IdentToColor("CLBTNFACE", v));
    EXPECT_EQ(v, clBtnFace);
    EXPECT_FALSE(IdentToColor("clNoSuchColour", v));
    AnsiString ident;
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    // A colour with no name is written as "$" followed by 8 hex digits, and StringToColor reads
    // that form back.
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    EXPECT_EQ(StringToColor("$00123456"), 0x123456);
    EXPECT_THROW(StringToColor("red-ish"), Exception);
}

TEST(Colours, SystemColoursResolveThroughPalette) {
    // System colours resolve to the current GetSysColor value, while plain RGB colours pass
    // through unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(ColorToRGB(clWindow), static_cast<TColor>(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_GE(ColorToRGB(clBtnShadow), 0);
}

TEST(Colours, FormValuesThroughPropertyConversions) {
    // PropToColor accepts either a colour identifier or an integer; an unknown identifier throws
    // EPropertyError.
    EXPECT_EQ(Vcl::PropToColor(TPropValue::Ident("clRed")), static_cast<std::uint32_t>(clRed));
    EXPECT_EQ(Vcl::PropToColor(TPropValue::Integer(0x00FF8000)), 0x00FF8000u);
    EXPECT_THROW(Vcl::PropToColor(TPropValue::Ident("clRedd")), EPropertyError);
    // ColorToProp gives an identifier for a named colour and an integer for any other.
    TPropValue p = Vcl::ColorToProp(static_cast<std::uint32_t>(clBtnFace));
    EXPECT_EQ(p.Kind, TPropValue::pvIdent);
    EXPECT_EQ(p.Str, "clBtnFace");
    EXPECT_EQ(Vcl::ColorToProp(0x00123456).Kind, TPropValue::pvInteger);
}

TEST(Fonts, SizeAndHeightAt96Dpi) {
    struct TCase {
        int Size;
        int Height;
    };
    // Each height is -(size*96/72) rounded: 8 gives -10.67, so -11; 10 gives -13.33, so -13; 24
    // gives exactly -32. The negative sign selects character height rather than cell height.
    const TCase cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {24, -32}};
    for (const TCase& c : cases) {
        TFont f;
        f.SetSize(c.Size);
        EXPECT_EQ(f.GetHeight(), c.Height) << c.Size;
        TFont g;
        g.SetHeight(c.Height);
        EXPECT_EQ(g.GetSize(), c.Size) << c.Height;
    }
}

TEST(Fonts, SettersFireOnChangeOnlyOnChange) {
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    f.SetColor(clRed);
    f.SetColor(clRed);
    f.SetStyle(TFontStyles() << fsBold);
    f.SetStyle(TFontStyles() << fsBold);
    f.SetName("Arial");
    f.SetName("Arial");
    // Each repeated set with an equal value is ignored, so only the first colour, style and name
    // sets count, giving 3.
    EXPECT_EQ(changes, 3);
    TFont copy;
    copy.Assign(&f);
    EXPECT_EQ(copy.GetName(), "Arial");
    EXPECT_TRUE(copy.GetStyle().Contains(fsBold));
    EXPECT_EQ(copy.GetColor(), clRed);
}

TEST(Fonts, PublishedPropertiesTakeFormValues) {
    TFont f;
    const TClassInfo* cls = f.ClassType();
    TPropValue style;
    style.Kind = TPropValue::pvSet;
    style.Names = {"fsBold", "fsItalic"};
    // The style arrives as a set of names, the way a form file stores it, and the missing
    // fsUnderline must stay off.
    cls->FindProp("Style")->Write(&f, style, nullptr);
    cls->FindProp("Name")->Write(&f, TPropValue::String("Tahoma"), nullptr);
    cls->FindProp("Color")->Write(&f, TPropValue::Ident("clRed"), nullptr);
    EXPECT_TRUE(f.GetStyle().Contains(fsBold));
    EXPECT_TRUE(f.GetStyle().Contains(fsItalic));
    EXPECT_FALSE(f.GetStyle().Contains(fsUnderline));
    EXPECT_EQ(f.GetColor(), clRed);
    TPen pen;
    pen.ClassType()->FindProp("Style")->Write(&pen, TPropValue::Ident("psDot"), nullptr);
    EXPECT_EQ(pen.GetStyle(), psDot);
    TBrush brush;
    brush.ClassType()->FindProp("Style")->Write(&brush, TPropValue::Ident("bsClear"), nullptr);
    EXPECT_EQ(brush.GetStyle(), bsClear);
}

TEST(Fonts, TextHeightFollowsFontHeight) {
    TBitmap bmp;
    bmp.SetSize(200, 60);
    TCanvas* c = bmp.GetCanvas();
    c->GetFont()->SetHeight(-20);
    int tall = c->TextHeight("Hg");
    c->GetFont()->SetHeight(-10);
    int small = c->TextHeight("Hg");
    // At height -20 the character height alone is 20, so the full text height is at least that.
    EXPECT_GE(tall, 20);
    EXPECT_LT(small, tall);
    EXPECT_GT(c->TextWidth("WWWW"), c->TextWidth("ii"));
    TEXTMETRICA tm{};
    c->GetFont()->SetHeight(-20);
    c->TextWidth("x"); // selects the font
    ASSERT_TRUE(GetTextMetricsA(c->GetHandle(), &tm));
    // In GDI tmHeight is ascent plus descent, and it must equal what TextHeight returned for the
    // same font.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, tall);
    EXPECT_GT(tm.tmAveCharWidth, 0);
}

// Counts pixels of a colour (within tolerance) in a rectangle.
int CountNear(TBitmap& b, const TRect& r, TColor colour, int tolerance) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += Near(PixelOf(b, x, y), colour) <= tolerance;
    return n;
}

TEST(CanvasText, OpaqueCellTakesBrushColourTransparentDoesNot) {
    for (bool opaque : {true, false}) {
        TBitmap bmp;
        bmp.SetSize(100, 40);
        TCanvas* c = bmp.GetCanvas();
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, 100, 40));
        c->GetFont()->SetColor(clBlack);
        c->GetFont()->SetHeight(-16);
        c->GetBrush()->SetColor(clYellow);
        // The second pass uses bsClear, so the text cell is not filled with the brush.
        if (!opaque) c->GetBrush()->SetStyle(bsClear);
        c->TextOut(10, 10, "Hi");
        TSize cell = c->TextExtent("Hi");
        TRect r = Bounds(10, 10, cell.cx, cell.cy);
        EXPECT_EQ(PixelOf(bmp, 10, 10), opaque ? clYellow : clWhite); // the cell's corner holds no ink
        EXPECT_GT(CountNear(bmp, r, clBlack, 60), 5);                 // the glyphs are there
        EXPECT_EQ(PixelOf(bmp, 9, 10), clWhite);                      // nothing outside the cell
        EXPECT_EQ(PixelOf(bmp, 10 + cell.cx, 10), clWhite);
        // Rows 0 to 8 above the text must show no dark pixel even at the loose tolerance of 200.
        EXPECT_EQ(CountNear(bmp, Rect(0, 0, 100, 9), clBlack, 200), 0);
        // TextOut leaves the pen at the right end of the cell, on the same baseline y.
        EXPECT_EQ(c->GetPenPos(), Point(10 + cell.cx, 10));
    }
}

TEST(CanvasText, TextLandsUprightInTheBitmap) {
    TBitmap bmp;
    bmp.SetSize(60, 40);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 60, 40));
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetHeight(-24);
    c->GetFont()->SetColor(clBlack);
    c->TextOut(5, 5, "T");
    // A capital T: its topmost row of ink (the bar) is wider than its lowest row (the stem).
    TSize cell = c->TextExtent("T");
    std::vector<int> widths;
    for (int y = 5; y < 5 + cell.cy; ++y) {
        int ink = 0;
        for (int x = 5; x < 5 + cell.cx; ++x)
            ink += Near(PixelOf(bmp, x, y), clBlack) < 200;
        if (ink) widths.push_back(ink);
    }
    ASSERT_GE(widths.size(), 3u);
    // The first inked row is the bar and the last is the stem; the bar must be more than twice as
    // wide.
    EXPECT_GT(widths.front(), 2 * widths.back());
}

TEST(CanvasText, RotatedTextRunsUpwards) {
    TBitmap bmp;
    bmp.SetSize(80, 120);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 80, 120));
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetHeight(-16);
    // Orientation is in tenths of a degree, so 900 turns the text by 90 degrees.
    c->GetFont()->SetOrientation(900);
    c->TextOut(30, 110, "WWWW");
    int minX = 80, maxX = -1, minY = 120, maxY = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 80; ++x)
            if (Near(PixelOf(bmp, x, y), clWhite) > 100) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxY - minY, 2 * (maxX - minX)); // taller than wide
    // Rotated text grows upward from the reference point (30,110), so no ink lies below row 110.
    EXPECT_LE(maxY, 110);                      // it runs up from the reference point
}

TEST(CanvasText, DrawTextCalcRectAndAlignment) {
    TBitmap bmp;
    bmp.SetSize(200, 100);
    HDC dc = bmp.GetCanvas()->GetHandle();
    bmp.GetCanvas()->TextWidth("x"); // selects the canvas font
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT only measures: it widens calc to the text and returns the height without
    // drawing.
    int h = DrawTextA(dc, "Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    SIZE s{};
    GetTextExtentPoint32A(dc, "Hello", 5, &s);
    EXPECT_EQ(calc.right, s.cx);
    EXPECT_EQ(calc.bottom, s.cy);
    EXPECT_EQ(h, s.cy);
    // The box is 2 pixels wider than one "Hello", so "Hello Hello" breaks into two lines.
    RECT wrap{0, 0, s.cx + 2, 0};
    int two = DrawTextA(dc, "Hello Hello", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(two, 2 * s.cy);
    RECT prefix{0, 0, 0, 0};
    // The '&' marks a prefix and takes no width, so the result matches plain "Hello"; with
    // DT_NOPREFIX the '&' is drawn and adds width.
    DrawTextA(dc, "&Hello", -1, &prefix, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefix.right, s.cx);
    RECT noPrefix{0, 0, 0, 0};
    DrawTextA(dc, "&Hello", -1, &noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(noPrefix.right, s.cx);
}

TEST(CanvasText, EllipsisShortensTooLongText) {
    TBitmap bmp;
    bmp.SetSize(200, 40);
    HDC dc = bmp.GetCanvas()->GetHandle();
    bmp.GetCanvas()->TextWidth("x");
    SIZE full{};
    GetTextExtentPoint32A(dc, "A rather long caption", 21, &full);
    RECT r{0, 0, full.cx / 2, 0};
    DrawTextA(dc, "A rather long caption", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(r.right, full.cx / 2);
    EXPECT_GT(r.right, 0);
}

// The ellipsis keeps the longest start of the text that fits with "..." after it, for every width
// from none to the whole text.
TEST(CanvasText, EllipsisKeepsTheLongestStartThatFits) {
    TBitmap bmp;
    bmp.SetSize(200, 40);
    HDC dc = bmp.GetCanvas()->GetHandle();
    bmp.GetCanvas()->TextWidth("x");
    const std::string text = "Exposure range: a rather long caption, iiii WWWW";
    auto extent = [&](const std::string& s) {
        SIZE size{};
        GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int whole = extent(text);
    for (int width = 0; width <= whole; width += 3) {
        SCOPED_TRACE(width);
        // Reference result: start from all but the last character and drop one at a time until the
        // prefix plus "..." fits the width, stopping at zero characters. At width 0 this leaves
        // keep = 0, and the expected result is the width of "..." alone.
        std::size_t keep = text.size() - 1;
        while (keep > 0 && extent(text.substr(0, keep) + "...") > width)
            --keep;
        // At the full width the text fits whole, so no ellipsis is added.
        const int expected = width == whole ? whole : extent(text.substr(0, keep) + "...");
        // A left edge of 10 checks that the result is measured as a width, not as a right edge
        // from zero.
        RECT r{10, 0, 10 + width, 0};
        DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        EXPECT_EQ(r.right - r.left, expected);
    }
}

TEST(CanvasText, ExtTextOutOpaqueFillsTheWholeRectangle) {
    TBitmap bmp;
    bmp.SetSize(60, 30);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 60, 30));
    c->GetBrush()->SetColor(clLime);
    // With the default solid brush, TextRect fills the whole clipping rectangle, columns 5 to 49
    // and rows 5 to 24, and draws the text at (8,6) inside it.
    c->TextRect(Rect(5, 5, 50, 25), 8, 6, "x");
    EXPECT_EQ(PixelOf(bmp, 5, 5), clLime);
    EXPECT_EQ(PixelOf(bmp, 49, 24), clLime);
    EXPECT_EQ(PixelOf(bmp, 50, 24), clWhite);
    EXPECT_EQ(PixelOf(bmp, 4, 5), clWhite);
}

TEST(TBitmapFiles, LoadsNamedResource) {
    TBitmap source;
    source.SetSize(2, 2);
    source.GetCanvas()->SetPixel(1, 1, clOlive);
    // static keeps the bytes registered under the name alive for the rest of the run, not only
    // during this test.
    static std::vector<BYTE> bytes = source.SaveToBytes();
    Vcl::RegisterResource("TEST_GRAPHICS_BMP", bytes.data(), bytes.size());
    TBitmap bmp;
    bmp.LoadFromResourceName(nullptr, "TEST_GRAPHICS_BMP");
    EXPECT_EQ(PixelOf(bmp, 1, 1), clOlive);
    // The same picture without its file header, as bitmap resources are often stored.
    static std::vector<BYTE> bare(bytes.begin() + 14, bytes.end());
    Vcl::RegisterResource("TEST_GRAPHICS_BARE", bare.data(), bare.size());
    TBitmap bmp2;
    bmp2.LoadFromResourceName(nullptr, "TEST_GRAPHICS_BARE");
    EXPECT_EQ(PixelOf(bmp2, 1, 1), clOlive);
    // An unregistered name throws Exception.
    EXPECT_THROW(bmp.LoadFromResourceName(nullptr, "NO_SUCH_RESOURCE_XYZ"), Exception);
}

TEST(Pictures, JpegDecodesAFileMadeByImageMagick) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick not found";
    std::string path = TempPath("red.jpg");
    RunCommand("convert -size 16x8 xc:red -quality 95 " + path + " 2>/dev/null");
    TJPEGImage jpeg;
    ASSERT_NO_THROW(jpeg.LoadFromFile(path));
    EXPECT_EQ(jpeg.GetWidth(), 16);
    EXPECT_EQ(jpeg.GetHeight(), 8);
    // JPEG is lossy, so the red pixel only has to come within a summed distance of 12.
    EXPECT_LE(Near(PixelOf(*jpeg.GetBitmap(), 3, 2), clRed), 12);
    TBitmap bmp;
    bmp.Assign(&jpeg);
    EXPECT_EQ(bmp.GetWidth(), 16);
    EXPECT_LE(Near(PixelOf(bmp, 15, 7), clRed), 12);

    TPicture picture;
    picture.LoadFromFile(path);
    // Loading the .jpg file must leave a TJPEGImage inside the picture.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.GetWidth(), 16);
}

TEST(Pictures, BrokenJpegIsRefused) {
    const BYTE junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3};
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromBytes(junk, sizeof junk), EInvalidGraphic);
    EXPECT_TRUE(jpeg.GetEmpty());
}

TEST(Pictures, DataPropertyRoundTrip) {
    TPicture picture;
    TBitmap* b = picture.GetBitmap();
    b->SetSize(3, 2);
    b->GetCanvas()->SetPixel(2, 1, clTeal);
    TMemoryStream ms;
    picture.WriteData(ms);
    ms.SetPosition(0);
    // The data begins with a length byte and the graphic's class name, here "TBitmap".
    BYTE len = 0;
    ms.ReadBuffer(&len, 1);
    AnsiString name(len, '\0');
    ms.ReadBuffer(name.data(), len);
    EXPECT_EQ(name, "TBitmap");
    // Rewinds so ReadData sees the whole record, class name included.
    ms.SetPosition(0);
    TPicture copy;
    int changes = 0;
    copy.OnChange = [&](TObject*) { ++changes; };
    copy.ReadData(ms);
    EXPECT_GT(changes, 0);
    auto* cb = dynamic_cast<TBitmap*>(copy.GetGraphic());
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(PixelOf(*cb, 2, 1), clTeal);
    TPicture assigned;
    assigned.Assign(&picture);
    // Assign gives the copy a graphic object of its own rather than sharing the source's.
    ASSERT_NE(assigned.GetGraphic(), picture.GetGraphic());
    EXPECT_EQ(assigned.GetWidth(), 3);
}

TEST(Pictures, UnknownExtensionIsRefused) {
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(TempPath("x.xyz")), EInvalidGraphic);
}

TEST(Pictures, IconFromPngDrawsBlended) {
    if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick not found";
    std::string path = TempPath("dot.png");
    // Makes a fully transparent 4x4 PNG with one blue pixel at (1,1); drawing it on white must
    // show the blue and leave every other pixel white.
    RunCommand("convert -size 4x4 xc:none -fill blue -draw 'point 1,1' " + path + " 2>/dev/null");
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(picture.GetGraphic(), nullptr);
    TBitmap bmp;
    bmp.SetSize(4, 4);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    bmp.GetCanvas()->Draw(0, 0, picture.GetGraphic());
    EXPECT_EQ(PixelOf(bmp, 1, 1), clBlue);
    EXPECT_EQ(PixelOf(bmp, 2, 2), clWhite);
}

TEST(CanvasShapes, PenAndBrushOnBitmapCanvas) {
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 10, 10));
    c->GetPen()->SetColor(clRed);
    c->GetBrush()->SetColor(clBlue);
    // The outline is drawn with the pen and the inside filled with the brush; the right and bottom
    // edges are excluded, so (5,5) is red and (6,6) stays white.
    c->Rectangle(1, 1, 6, 6);
    EXPECT_EQ(c->GetPixel(1, 1), clRed);
    EXPECT_EQ(c->GetPixel(5, 5), clRed);
    EXPECT_EQ(c->GetPixel(3, 3), clBlue);
    EXPECT_EQ(c->GetPixel(6, 6), clWhite);
    c->GetPen()->SetMode(pmXor);
    c->MoveTo(0, 8);
    c->LineTo(9, 8);
    c->MoveTo(0, 8);
    // In pmXor mode, drawing the same line twice restores the pixels beneath it, so (4,8) is white
    // again.
    c->LineTo(9, 8);
    EXPECT_EQ(c->GetPixel(4, 8), clWhite);
    TBitmap copy;
    copy.SetSize(10, 10);
    // Copies the whole canvas, so the blue fill appears in the copy.
    copy.GetCanvas()->CopyRect(Rect(0, 0, 10, 10), c, Rect(0, 0, 10, 10));
    EXPECT_EQ(copy.GetCanvas()->GetPixel(3, 3), clBlue);
}

} // namespace
