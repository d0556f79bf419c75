// TGDIPPicture: stored bytes, events, cached sizes, form data, format by content, drawing.
#include "office/GDIPicture.h"

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

#include "../../common/SmallPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// TColor keeps red in its low byte, so 0xFF0000 is blue; the PNG colour 0xFF0000FF (ARGB) used
// below is that same blue.
constexpr TColor kMagenta = 0xFF00FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;

// A 24-bit BMP file: blue everywhere, magenta at the bottom-left corner and at (3, 1).
std::vector<BYTE> MakeBmp(int w, int h) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.GetCanvas()->SetPixel(x, y, kBlue);
    // Row h - 1 is the bottom row, so (0, h - 1) is the bottom-left pixel, whose colour a drawn
    // BMP is expected to leave out.
    bmp.GetCanvas()->SetPixel(0, h - 1, kMagenta);
    // A second magenta pixel away from the corner lets a test see that every pixel of that colour
    // is left out, not only the corner.
    bmp.GetCanvas()->SetPixel(3, 1, kMagenta);
    return bmp.SaveToBytes();
}

// Writes the most significant byte first, as PNG lengths, sizes and CRCs are stored: 13 gives 00
// 00 00 0D.
void Put32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<BYTE>(v >> s));
}

// The reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the end,
// which PNG requires over each chunk's type and data.
std::uint32_t Crc(const BYTE* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The length counts only the data, while the CRC covers the four type bytes plus the data, so the
// body is built first; IEND with no data gives length 0 and a CRC over its four letters.
void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<BYTE> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(body.data(), body.size()));
}

// A PNG file (8-bit RGBA, stored deflate blocks) of one colour 0xAARRGGBB.
std::vector<BYTE> MakePng(int w, int h, std::uint32_t argb) {
    // Each row starts with filter byte 0 (no filter), then four bytes per pixel reordered from
    // 0xAARRGGBB to R, G, B, A: 0xFF00FF00 gives 00 FF 00 FF.
    std::vector<BYTE> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            raw.push_back(static_cast<BYTE>(argb >> 16));
            raw.push_back(static_cast<BYTE>(argb >> 8));
            raw.push_back(static_cast<BYTE>(argb));
            raw.push_back(static_cast<BYTE>(argb >> 24));
        }
    }
    // A zlib header: 0x78 0x01 names deflate with a 32K window, and 0x7801 is a multiple of 31 as
    // the header check requires.
    std::vector<BYTE> z = {0x78, 0x01};
    std::size_t pos = 0;
    // Stored deflate blocks hold at most 65535 bytes: a header byte (1 on the last block), LEN
    // little-endian, then its one's complement; the do-while emits one final empty block even when
    // raw is empty.
    do {
        // For a 9x4 picture raw has 4 * (1 + 36) = 148 bytes, so a single final block carries them
        // all.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<BYTE>(n));
        z.push_back(static_cast<BYTE>(n >> 8));
        z.push_back(static_cast<BYTE>(~n));
        z.push_back(static_cast<BYTE>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 of the uncompressed bytes, modulus 65521, appended big-endian as the zlib
    // trailer.
    std::uint32_t a = 1, b = 0;
    for (BYTE v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<BYTE> ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(w));
    Put32(ihdr, static_cast<std::uint32_t>(h));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// Goes through LoadFromStream, the path the tests expect to measure the picture and fire OnChange,
// unlike ReadData.
void LoadBytes(TGDIPPicture& p, const std::vector<BYTE>& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    p.LoadFromStream(s);
}

std::string TempFile(const char* name, const std::vector<BYTE>& bytes) {
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // EXPECT rather than ASSERT so the path is still returned; a failed open is recorded and the
    // later load finds no file.
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Filled white so any pixel a draw leaves untouched reads back as kWhite.
std::unique_ptr<TBitmap> WhiteCanvas(int w, int h) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(w, h);
    bmp->GetCanvas()->GetBrush()->SetColor(kWhite);
    bmp->GetCanvas()->FillRect(TRect(0, 0, w, h));
    return bmp;
}

struct TEventCounter {
    int count = 0;
    void Attach(TGraphic& g) {
        // Assigning replaces any handler already set, and the lambda captures this, so the counter
        // must still exist whenever the graphic fires.
        g.OnChange = [this](TObject*) { ++count; };
    }
};

} // namespace

TEST(GDIPPicture, NewPictureIsEmptyWithZeroSize) {
    TGDIPPicture p;
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_EQ(p.GetWidth(), 0);
    EXPECT_EQ(p.GetHeight(), 0);
    // On an empty picture GetImageSizes reports false, with both sizes still 0.
    EXPECT_FALSE(p.GetImageSizes());
}

TEST(GDIPPicture, LoadFromStreamKeepsBytesMeasuresAndFiresOnce) {
    const auto bytes = MakeBmp(7, 5);
    TGDIPPicture p;
    TEventCounter ev;
    ev.Attach(p);
    LoadBytes(p, bytes);
    EXPECT_FALSE(p.GetEmpty());
    EXPECT_EQ(p.Bytes(), bytes);
    EXPECT_EQ(p.GetWidth(), 7);
    EXPECT_EQ(p.GetHeight(), 5);
    // One load is expected to fire exactly one change, keep the bytes unchanged and measure 7x5 at
    // once.
    EXPECT_EQ(ev.count, 1);
}

TEST(GDIPPicture, NilStreamIsIgnored) {
    TGDIPPicture p;
    TEventCounter ev;
    ev.Attach(p);
    // The cast gives LoadFromStream a null stream pointer; the picture must stay empty and fire
    // nothing.
    p.LoadFromStream(static_cast<TStream*>(nullptr));
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_EQ(ev.count, 0);
}

TEST(GDIPPicture, ReadDataNeitherMeasuresNorFires) {
    const auto bytes = MakePng(9, 4, 0xFF00FF00u);
    TGDIPPicture p;
    TEventCounter ev;
    ev.Attach(p);
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    p.ReadData(s);
    EXPECT_FALSE(p.GetEmpty());
    // ReadData only stores the bytes: the size stays 0 until GetImageSizes decodes the picture,
    // and it fires no event.
    EXPECT_EQ(p.GetWidth(), 0);
    EXPECT_EQ(p.GetHeight(), 0);
    EXPECT_EQ(ev.count, 0);
    EXPECT_TRUE(p.GetImageSizes());
    EXPECT_EQ(p.GetWidth(), 9);
    EXPECT_EQ(p.GetHeight(), 4);
}

TEST(GDIPPicture, DataPropertyHoldsTheFileBytesExactly) {
    const auto bytes = MakeBmp(4, 3);
    TGDIPPicture p;
    LoadBytes(p, bytes);
    TMemoryStream out;
    p.WriteData(out);
    // WriteData must write the stored file bytes and nothing else, so the sizes match exactly.
    ASSERT_EQ(out.GetSize(), static_cast<std::int64_t>(bytes.size()));
    const auto* mem = static_cast<const BYTE*>(out.Memory());
    EXPECT_EQ(std::vector<BYTE>(mem, mem + bytes.size()), bytes);
    // Through the property table as a form description stores it.
    TGDIPPicture q;
    const TPropInfo* data = TGDIPPicture::StaticClass().FindProp("Data");
    ASSERT_NE(data, nullptr);
    // Data counts as stored only when the picture holds bytes, so an empty picture writes no Data
    // entry to a form.
    EXPECT_TRUE(data->IsStored(&p));
    EXPECT_FALSE(data->IsStored(&q));
    data->Write(&q, data->Read(&p), nullptr);
    EXPECT_EQ(q.Bytes(), bytes);
    // Copying the property value carries the bytes but not a size.
    EXPECT_EQ(q.GetWidth(), 0); // read from a form: size unknown until measured
}

TEST(GDIPPicture, AssignNilFiresOnceReportsEmptyKeepsCachedSize) {
    TGDIPPicture p;
    LoadBytes(p, MakeBmp(6, 2));
    TEventCounter ev;
    ev.Attach(p);
    p.Assign(nullptr);
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_EQ(ev.count, 1);
    // The cleared picture still reports its old 6x2 size: Assign(nullptr) drops the bytes without
    // resetting the cached size.
    EXPECT_EQ(p.GetWidth(), 6);
    EXPECT_EQ(p.GetHeight(), 2);
    EXPECT_TRUE(p.Bytes().empty());
}

TEST(GDIPPicture, AssignUnrelatedObjectReportsEmptyWithoutEvent) {
    TGDIPPicture p;
    LoadBytes(p, MakeBmp(6, 2));
    TEventCounter ev;
    ev.Attach(p);
    TFont font;
    // A font is not a picture source: the earlier bitmap is dropped and no change fires.
    p.Assign(&font);
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_EQ(ev.count, 0);
}

TEST(GDIPPicture, AssignEmptyPictureGivesEmptyAndFires) {
    TGDIPPicture p, empty;
    LoadBytes(p, MakeBmp(6, 2));
    TEventCounter ev;
    ev.Attach(p);
    p.Assign(&empty);
    EXPECT_TRUE(p.GetEmpty());
    EXPECT_EQ(ev.count, 1);
}

TEST(GDIPPicture, AssignCopiesPictureBitmapAndPictureHolder) {
    TGDIPPicture source;
    const auto png = MakePng(5, 8, 0xFFFF0000u);
    LoadBytes(source, png);
    TGDIPPicture p;
    p.Assign(&source);
    EXPECT_EQ(p.Bytes(), png);
    EXPECT_EQ(p.GetWidth(), 5);
    EXPECT_EQ(p.GetHeight(), 8);

    TBitmap bmp;
    // A bitmap with no pixel data set beyond its size; assigning it must still produce BMP file
    // bytes.
    bmp.SetSize(11, 3);
    TGDIPPicture fromBitmap;
    TEventCounter ev;
    ev.Attach(fromBitmap);
    fromBitmap.Assign(&bmp);
    // ASSERT guards the two index reads below; 'B' 'M' opens every BMP file.
    ASSERT_GE(fromBitmap.Bytes().size(), 2u);
    EXPECT_EQ(fromBitmap.Bytes()[0], 'B');
    EXPECT_EQ(fromBitmap.Bytes()[1], 'M');
    EXPECT_EQ(fromBitmap.GetWidth(), 11);
    EXPECT_EQ(ev.count, 1);

    TPicture holder;
    // A TPicture holding the bitmap is unwrapped to it, giving the bitmap's height 3.
    holder.SetBitmap(&bmp);
    TGDIPPicture fromHolder;
    fromHolder.Assign(&holder);
    EXPECT_FALSE(fromHolder.GetEmpty());
    EXPECT_EQ(fromHolder.GetHeight(), 3);

    TPicture none;
    TGDIPPicture fromNone;
    // A TPicture holding nothing gives an empty picture.
    fromNone.Assign(&none);
    EXPECT_TRUE(fromNone.GetEmpty());
}

TEST(GDIPPicture, MissingFileLeavesPictureEmptyWithoutRaising) {
    TGDIPPicture p;
    LoadBytes(p, MakeBmp(3, 3));
    // The earlier bytes are expected to be gone after a failed load, with no exception escaping.
    EXPECT_NO_THROW(p.LoadFromFile(::testing::TempDir() + "no-such-picture.png"));
    EXPECT_TRUE(p.GetEmpty());
}

TEST(GDIPPicture, UndecodableBytesMeasureZeroAndDrawNothing) {
    TGDIPPicture p;
    // Twelve ASCII bytes in no image format: GetImageSizes still reports true but measures width
    // 0, and Draw must leave the canvas white.
    LoadBytes(p, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    EXPECT_TRUE(p.GetImageSizes());
    EXPECT_EQ(p.GetWidth(), 0);
    auto canvas = WhiteCanvas(10, 10);
    p.Draw(canvas->GetCanvas(), TRect(0, 0, 10, 10));
    EXPECT_EQ(canvas->GetCanvas()->GetPixel(5, 5), kWhite);
}

// The file name says PNG, the bytes are a BMP: the BMP rules apply (own size, key colour out).
TEST(GDIPPicture, BmpDrawsAtOwnSizeWithBottomLeftColourLeftOut) {
    const std::string path = TempFile("really-a-bitmap.png", MakeBmp(6, 4));
    TGDIPPicture p;
    p.LoadFromFile(path);
    ASSERT_FALSE(p.GetEmpty());
    auto canvas = WhiteCanvas(24, 24);
    TCanvas* c = canvas->GetCanvas();
    // The 6x4 picture is placed at the rectangle's top-left (2, 3) and not stretched to its 20x20,
    // so image pixel (x, y) lands on canvas (2 + x, 3 + y).
    p.Draw(c, TRect(2, 3, 22, 23));
    EXPECT_EQ(c->GetPixel(2 + 1, 3 + 1), kBlue);
    EXPECT_EQ(c->GetPixel(2 + 5, 3 + 3), kBlue);
    EXPECT_EQ(c->GetPixel(2 + 0, 3 + 3), kWhite); // the bottom-left key pixel
    EXPECT_EQ(c->GetPixel(2 + 3, 3 + 1), kWhite); // every magenta pixel is left out
    // Column 6 and row 4 lie just past the picture's last column 5 and last row 3.
    EXPECT_EQ(c->GetPixel(2 + 6, 3 + 1), kWhite); // nothing beyond its own width ...
    EXPECT_EQ(c->GetPixel(2 + 1, 3 + 4), kWhite); // ... or height
    EXPECT_EQ(c->GetPixel(15, 15), kWhite);
    std::remove(path.c_str());
}

// The file name says BMP, the bytes are a PNG: drawn scaled into the rectangle.
TEST(GDIPPicture, NonBmpContentDrawsScaledAndRefreshesSize) {
    const std::string path = TempFile("really-a-png.bmp", MakePng(4, 4, 0xFF0000FFu));
    TGDIPPicture p;
    p.LoadFromFile(path);
    ASSERT_FALSE(p.GetEmpty());
    auto canvas = WhiteCanvas(24, 24);
    TCanvas* c = canvas->GetCanvas();
    // The 4x4 blue picture is scaled over the whole 20x20 rectangle from (2, 2) to (22, 22), so
    // (20, 20) is blue while (23, 23), outside the rectangle, stays white.
    p.Draw(c, TRect(2, 2, 22, 22));
    EXPECT_EQ(c->GetPixel(12, 12), kBlue);
    EXPECT_EQ(c->GetPixel(20, 20), kBlue);
    EXPECT_EQ(c->GetPixel(23, 23), kWhite);
    // Loading by content measures the picture: the width is 4, not the 20 it was drawn at.
    EXPECT_EQ(p.GetWidth(), 4);
    std::remove(path.c_str());
}

TEST(GDIPPicture, SystemReportsTheNewerFontChoice) {
    // The test expects the system check to report Vista or later.
    EXPECT_TRUE(IsVistaOrLater());
}

namespace {

// One test run per case of SmallPictures::Cases(), each with its bytes, expected size and whether
// GDI+ reads its format.
class GDIPPictureSmallFiles : public testing::TestWithParam<SmallPictures::TCase> {};

// Read as form data, measured and drawn: a few bytes declaring a huge picture measure 0 and
// draw nothing, and no step costs more than a few megabytes.
TEST_P(GDIPPictureSmallFiles, RefusedOrDrawnWithinAFewMegabytes) {
    const SmallPictures::TCase& c = GetParam();
    auto canvas = WhiteCanvas(40, 40);
    SmallPictures::TPeakMemory peak;
    // Reset reports whether peak memory can be read here; the memory limit below is checked only
    // when it can.
    const bool measured = peak.Reset();
    TGDIPPicture p;
    TMemoryStream data;
    data.WriteBuffer(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
    p.ReadData(data);
    EXPECT_TRUE(p.GetImageSizes());
    // Only a case with a positive width in a GDI+ format is expected to decode; every other case
    // measures 0x0 and draws nothing.
    const bool decodes = c.Width > 0 && c.GdiPlusFormat;
    EXPECT_EQ(p.GetWidth(), decodes ? c.Width : 0);
    EXPECT_EQ(p.GetHeight(), decodes ? c.Height : 0);
    // Three draws, so memory kept or regrown by repeated draws shows in the peak too.
    for (int i = 0; i < 3; ++i)
        p.Draw(canvas->GetCanvas(), TRect(0, 0, 40, 40));
    // The pixel at (1, 1) changes from white exactly when the picture decodes.
    EXPECT_EQ(canvas->GetCanvas()->GetPixel(1, 1) != kWhite, decodes);
    if (measured) {
        // 6 * 1024 KiB, so the whole read, measure and draw may grow the peak by under 6 MiB.
        EXPECT_LT(peak.GrowthKiB(), 6 * 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GDIPPictureSmallFiles, testing::ValuesIn(SmallPictures::Cases()),
                         [](const testing::TestParamInfo<SmallPictures::TCase>& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, and they must differ, so each case's Name must meet both.
                             return std::string(info.param.Name);
                         });

} // namespace
