// Tests of the GDI+ object layer: colour routines, the sticky status, surround colours, the
// start-up through the allocation retry, and pictures decoded from bytes and drawn scaled.
#include "office/AdvGDIP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Encoded pictures made in the test: PNG (stored deflate blocks), BMP, GIF and icon bytes.

std::uint32_t Crc32(const std::vector<BYTE>& data, std::size_t from) {
    // Computes the standard CRC-32 that PNG chunks carry, over the bytes from index from to the
    // end. The reflected polynomial is applied one bit at a time: 0u - (crc & 1u) is all ones when
    // the low bit is set and zero otherwise, so the polynomial is XORed in only for set bits.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the value most significant byte first, the byte order PNG uses for lengths, header fields
// and checksums.
void PutBig32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<BYTE>(v >> shift));
}

void Chunk(std::vector<BYTE>& png, const char* type, const std::vector<BYTE>& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data but not the length, so the checksum starts
    // here, just after the length.
    std::size_t start = png.size();
    for (int i = 0; i < 4; ++i)
        png.push_back(static_cast<BYTE>(type[i]));
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, Crc32(png, start));
}

// An RGBA PNG; pixels are 0xAARRGGBB, top row first.
std::vector<BYTE> MakePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // Each row is a filter-type byte followed by its pixels, so a 3 x 2 picture gives 2 * (1 + 3 *
    // 4) = 26 raw bytes.
    std::vector<BYTE> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            // Reorders 0xAARRGGBB into PNG's R, G, B, A byte order; for example 0x80FFFFFF becomes
            // FF FF FF 80.
            raw.insert(raw.end(), {static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8),
                                   static_cast<BYTE>(p), static_cast<BYTE>(p >> 24)});
        }
    }
    // A zlib header followed by a single final stored deflate block: its 16-bit length, then that
    // length's ones' complement, both low byte first. Because only one block is written, the raw
    // data must stay within 65535 bytes.
    std::vector<BYTE> z = {0x78,
                           0x01,
                           0x01,
                           static_cast<BYTE>(raw.size()),
                           static_cast<BYTE>(raw.size() >> 8),
                           static_cast<BYTE>(~raw.size()),
                           static_cast<BYTE>(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed data, which closes the zlib stream after the stored bytes.
    std::uint32_t a = 1, b = 0;
    for (BYTE v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8 and colour type 6 (RGBA), then zero compression, filter and interlace methods.
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// Lets the bitmap class write its own BMP bytes, so the format test needs no hand-built header;
// the detected size must come out as 3 x 2.
std::vector<BYTE> MakeBmp() {
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    return bitmap.SaveToBytes();
}

// A 1 x 1 GIF.
const std::vector<BYTE> gifBytes = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                    0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                    0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// A 2 x 2 icon with a 32-bit picture.
std::vector<BYTE> MakeIcon() {
    std::vector<BYTE> ico = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0};
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            ico.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        ico.push_back(static_cast<BYTE>(v));
        ico.push_back(static_cast<BYTE>(v >> 8));
    };
    // The picture's size in bytes: a 40-byte info header, 2 * 2 pixels of 4 bytes, and 2 mask rows
    // each padded to 4 bytes, so 64 in all.
    const std::uint32_t imageSize = 40 + 2 * 2 * 4 + 2 * 4;
    put32(imageSize);
    // The picture's offset: the 14 header bytes above plus these two 32-bit fields give 22, so it
    // begins right after them.
    put32(22);
    put32(40);
    put32(2);
    put32(4); // height of picture and mask
    put16(1);
    put16(32);
    // The six zero fields fill the 40-byte info header: 4 + 4 + 4 + 2 + 2 written above plus 6 * 4
    // here.
    for (int i = 0; i < 6; ++i)
        put32(0);
    for (int i = 0; i < 4; ++i)
        put32(0xFF00FF00u); // opaque green
    for (int i = 0; i < 2; ++i)
        put32(0); // mask rows
    return ico;
}

// A stream holding the bytes as the picture class makes it: a movable block, written, not rewound.
IStream* StreamOf(const std::vector<BYTE>& bytes) {
    // With TRUE, the stream frees the block when it is released. The caller owns the returned
    // stream and hands it to TStreamPtr.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    ULONG written = 0;
    // The stream's position is left at the end of the written bytes, so an image built on it must
    // seek back to the start itself.
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    return stream;
}

struct TReleaser {
    void operator()(IStream* s) const { s->Release(); }
};
using TStreamPtr = std::unique_ptr<IStream, TReleaser>;

// ---------------------------------------------------------------------------------------------
// Colours and records

TEST(AdvGdipColours, ColorToArgbSwapsRedAndBlueWithFullAlpha) {
    struct TCase {
        const char* Name;
        TColor Color;
        ARGB Expected;
    };
    const auto face = static_cast<DWORD>(GetSysColor(COLOR_BTNFACE));
    const TCase cases[] = {
        {"pure red", clRed, 0xFFFF0000u},
        {"pure green", clLime, 0xFF00FF00u},
        {"pure blue", clBlue, 0xFF0000FFu},
        {"mixed bytes", static_cast<TColor>(0x00332211), 0xFF112233u},
        {"black", clBlack, 0xFF000000u},
        {"button face (system colour)", clBtnFace,
         0xFF000000u | (DWORD(GetRValue(face)) << 16) | (DWORD(GetGValue(face)) << 8) | GetBValue(face)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToARGB(c.Color), c.Expected) << c.Name;
}

TEST(AdvGdipColours, MakeColorPacksBytesFromTheTop) {
    struct TCase {
        BYTE A, R, G, B;
        ARGB Expected;
    };
    const TCase cases[] = {
        {128, 1, 2, 3, 0x80010203u}, {255, 0, 0, 0, 0xFF000000u}, {0, 255, 255, 255, 0x00FFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeColor(c.A, c.R, c.G, c.B), c.Expected);
    TGPPoint p = MakePoint(-3, 7);
    EXPECT_EQ(p.X, -3);
    EXPECT_EQ(p.Y, 7);
    TGPRectF r = MakeRect(1.5f, 2.5f, 3.5f, 4.5f);
    EXPECT_FLOAT_EQ(r.X, 1.5f);
    EXPECT_FLOAT_EQ(r.Height, 4.5f);
}

TEST(AdvGdipColours, WideTextFromUtf8) {
    EXPECT_EQ(ToWideString("Abc"), u"Abc");
    EXPECT_EQ(ToWideString("\xC3\xA9t\xC3\xA9"), u"\u00E9t\u00E9");
    EXPECT_EQ(ToWideString("\xF0\x9F\x98\x80"), u"\U0001F600");
    // The invalid 0xFF byte is replaced by U+FFFD, and the text around it is kept.
    EXPECT_EQ(ToWideString("a\xFF"
                           "b"),
              u"a\uFFFDb")
        << "a bad byte";
    // The length argument counts bytes, so only the first 3 of "abcdef" are converted.
    EXPECT_EQ(ToWideString("abcdef", 3), u"abc");
}

// ---------------------------------------------------------------------------------------------
// Status rule

TEST(AdvGdipStatus, FirstFailureSticksAndLaterFailuresReplaceIt) {
    // A failed creation keeps its status.
    TGPFontFamily family(u"No Such Family 42");
    EXPECT_EQ(family.GetLastStatus(), FontFamilyNotFound);

    // A later Ok leaves a failure alone.
    TGPStringFormat format;
    EXPECT_EQ(format.GetLastStatus(), Ok);
    // Alignment 7 lies outside the enumeration, so the call fails and that failure is recorded.
    EXPECT_EQ(format.SetAlignment(static_cast<StringAlignment>(7)), InvalidParameter);
    EXPECT_EQ(format.SetAlignment(StringAlignmentCenter), Ok);
    // The successful call returned Ok but left the recorded failure in place.
    EXPECT_EQ(format.GetLastStatus(), InvalidParameter);

    // A later failure replaces the creation's failure.
    TStreamPtr stream(StreamOf({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    TGPImage image(stream.get());
    EXPECT_EQ(image.GetLastStatus(), UnknownImageFormat);
    // A width asked of an image that failed to load is 0, and the query itself replaces
    // UnknownImageFormat with InvalidParameter.
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(image.GetFormat(), ifUndefined);
}

TEST(AdvGdipStatus, SetSurroundColorsChecksTheCount) {
    struct TCase {
        const char* Name;
        bool WithColors;
        INT Count;
        Status Expected;
        INT CountAfter;
    };
    // A count is accepted from 1 up to the path's point count; zero, a count above it, or no
    // colour array are all refused. The count is passed by reference and comes back unchanged in
    // each case here.
    const TCase cases[] = {
        {"missing colours", false, 1, InvalidParameter, 1},
        {"more than the points", true, 14, InvalidParameter, 14},
        {"zero", true, 0, InvalidParameter, 0},
        {"one", true, 1, Ok, 1},
        {"every point", true, 13, Ok, 13},
    };
    const std::array<ARGB, 14> colors{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGPGraphicsPath path;
        path.AddEllipse(0, 0, 10, 10);
        TGPPathGradientBrush brush(&path);
        // An ellipse is flattened into 13 points; the cases above are tied to that number.
        ASSERT_EQ(brush.GetPointCount(), 13);
        INT count = c.Count;
        EXPECT_EQ(brush.SetSurroundColors(c.WithColors ? colors.data() : nullptr, count), c.Expected);
        EXPECT_EQ(brush.GetLastStatus(), c.Expected);
        EXPECT_EQ(count, c.CountAfter);
    }
    // A brush on an empty path fails at creation and has no points.
    TGPGraphicsPath empty;
    TGPPathGradientBrush none(&empty);
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(none.GetPointCount(), 0);
    INT count = 1;
    EXPECT_EQ(none.SetSurroundColors(colors.data(), count), InvalidParameter);
}

TEST(AdvGdipStatus, CreatingAWrapperBeforeStartUpStartsGdiplus) {
    // Stops GDI+ through the global token, so the next allocation fails and proves it is down.
    GdiplusShutdown(gdiplusToken);
    ASSERT_EQ(GdipAlloc(16), nullptr) << "GDI+ is down";
    // Creating a wrapper while GDI+ is down must start it again, and afterwards the allocation
    // succeeds.
    auto* brush = new TGPSolidBrush(MakeColor(255, 1, 2, 3));
    EXPECT_EQ(brush->GetLastStatus(), Ok);
    void* memory = GdipAlloc(16);
    EXPECT_NE(memory, nullptr) << "the allocation retry started GDI+";
    GdipFree(memory);
    // The brush is deleted while GDI+ is running again, after the retry has started it.
    delete brush;
}

// ---------------------------------------------------------------------------------------------
// Images

TEST(AdvGdipImage, FormatsAreDetectedFromTheBytes) {
    struct TCase {
        const char* Name;
        std::vector<BYTE> Bytes;
        int Format;
        UINT Width, Height;
    };
    const TCase cases[] = {
        {"PNG", MakePng(3, 2, std::vector<std::uint32_t>(6, 0xFF112233u)), ifPNG, 3, 2},
        {"BMP", MakeBmp(), ifBMP, 3, 2},
        {"GIF", gifBytes, ifGIF, 1, 1},
        {"icon", MakeIcon(), ifIcon, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStreamPtr stream(StreamOf(c.Bytes));
        TGPImage image(stream.get());
        EXPECT_EQ(image.GetLastStatus(), Ok);
        EXPECT_EQ(image.GetFormat(), c.Format);
        EXPECT_EQ(image.GetWidth(), c.Width);
        EXPECT_EQ(image.GetHeight(), c.Height);
    }
}

TEST(AdvGdipImage, PngIsDrawnScaledWithItsAlpha) {
    // Left column opaque red; right column: transparent on top, half-transparent white below.
    const std::vector<std::uint32_t> pixels = {0xFFFF0000u, 0x0000FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    TStreamPtr stream(StreamOf(MakePng(2, 2, pixels)));
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(30, 30);
    bitmap.GetCanvas()->GetBrush()->SetColor(clBlue);
    bitmap.GetCanvas()->FillRect(TRect(0, 0, 30, 30));
    {
        TGPGraphics graphics(bitmap.GetCanvas()->GetHandle());
        TGPImage image(stream.get());
        ASSERT_EQ(image.GetLastStatus(), Ok);
        // The 2 x 2 picture fills columns and rows 4 to 23, so each source pixel covers about 10 x
        // 10; the sample points below stay away from the seams, where scaling blends neighbours.
        EXPECT_EQ(graphics.DrawImage(&image, 4, 4, 20, 20), Ok);
        EXPECT_EQ(graphics.GetLastStatus(), Ok);
    }
    auto rgb = [&](int x, int y) {
        // A 32-bit scan line holds B, G, R, A per pixel; the lambda returns them as R, G, B.
        const auto* row = static_cast<const BYTE*>(bitmap.ScanLine(y));
        return std::array<int, 3>{row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    };
    EXPECT_EQ(rgb(6, 6), (std::array<int, 3>{255, 0, 0})) << "opaque part, scaled";
    EXPECT_EQ(rgb(6, 21), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(21, 6), (std::array<int, 3>{0, 0, 255})) << "transparent part leaves the background";
    auto half = rgb(21, 21);
    // Alpha 0x80 mixes white and blue about half and half: red and green come near 128 and blue
    // stays 255.
    EXPECT_NEAR(half[0], 128, 3) << "half-transparent white over blue";
    EXPECT_NEAR(half[1], 128, 3);
    EXPECT_EQ(half[2], 255);
    // Points (2, 2) and (25, 25) lie outside 4..23 and must keep the blue fill.
    EXPECT_EQ(rgb(2, 2), (std::array<int, 3>{0, 0, 255})) << "outside the target rectangle";
    EXPECT_EQ(rgb(25, 25), (std::array<int, 3>{0, 0, 255}));
}

TEST(AdvGdipImage, MissingObjectsFailQuietly) {
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    TGPGraphics graphics(bitmap.GetCanvas()->GetHandle());
    EXPECT_EQ(graphics.DrawImage(nullptr, 0, 0, 4, 4), InvalidParameter);
    EXPECT_EQ(graphics.DrawPath(nullptr, nullptr), InvalidParameter);
    // The setting succeeds, yet the recorded status stays the earlier InvalidParameter.
    EXPECT_EQ(graphics.SetSmoothingMode(SmoothingModeAntiAlias), Ok);
    EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
    TGPImage image(nullptr);
    EXPECT_EQ(image.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(image.GetHeight(), 0u);
}

TEST(AdvGdipText, EightBitDrawStringMatchesTheWideOne) {
    auto draw = [](bool wide) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(120, 30);
        bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
        bitmap.GetCanvas()->FillRect(TRect(0, 0, 120, 30));
        {
            TGPGraphics graphics(bitmap.GetCanvas()->GetHandle());
            graphics.SetTextRenderingHint(TextRenderingHintAntiAlias);
            TGPFontFamily family(u"Tahoma");
            TGPFont font(&family, 10, FontStyleBold);
            TGPStringFormat format;
            format.SetAlignment(StringAlignmentCenter);
            format.SetHotkeyPrefix(HotkeyPrefixShow);
            TGPSolidBrush brush(ColorToARGB(clBlack));
            TGPRectF layout = MakeRect(0, 0, 120, 30);
            // The narrow text is the same string encoded as UTF-8; -1 means it runs to its
            // terminating null. The ampersand marks 'a' as a hotkey, drawn underlined.
            Status s = wide ? graphics.DrawStringW(u"\u00C9t&at", -1, &font, layout, &format, &brush)
                            : graphics.DrawString("\xC3\x89t&at", -1, &font, layout, &format, &brush);
            EXPECT_EQ(s, Ok);
            EXPECT_EQ(graphics.GetLastStatus(), Ok);
        }
        std::vector<BYTE> pixels;
        for (int y = 0; y < 30; ++y) {
            const auto* row = static_cast<const BYTE*>(bitmap.ScanLine(y));
            pixels.insert(pixels.end(), row, row + 120 * 4);
        }
        return pixels;
    };
    // Both draws start from a fresh white bitmap, so any difference between the pixel sets comes
    // from the text conversion alone.
    std::vector<BYTE> narrow = draw(false), wide = draw(true);
    EXPECT_EQ(narrow, wide);
    // Black text on white gives zero bytes, which a blank picture would lack, so this catches a
    // draw that produced nothing.
    EXPECT_NE(std::count(narrow.begin(), narrow.end(), BYTE(0)), 0) << "something was drawn";
}

} // namespace
