// Pictures from outside: headers that claim impossible or huge sizes give EInvalidGraphic.
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"

#include "common/SmallPictures.h"
#include "gdi/PictureBounds.h"
#include "testing/ReaderTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

AnsiString FixturePath(const char* name) {
    return std::string(SKARVEL_PLATFORM_FIXTURES) + "/" + name;
}

AnsiString FixtureBytes(const char* name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The JPEG's frame header says width x height instead.
AnsiString WithDeclaredSize(AnsiString jpeg, int width, int height) {
    const std::size_t sof = jpeg.find("\xFF\xC0");
    if (sof == AnsiString::npos || sof + 9 > jpeg.size()) return {};
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

bool RowIsGrey(TBitmap* bitmap, int y) {
    const auto* p = static_cast<const BYTE*>(bitmap->ScanLine(y));
    for (int i = 0; i < bitmap->GetWidth() * 3; ++i)
        if (p[i] != 0x80) return false;
    return true;
}

} // namespace

TEST(PictureInput, HostileHeadersGiveInvalidGraphic) {
    struct TCase {
        const char* name;
        const char* file;
        std::function<TGraphic*()> make;
    };
    const TCase cases[] = {
        {"54-byte BMP claiming 2^31 x 2^31 pixels of 32 bits", "bmp-huge-header.bmp",
         [] { return new TBitmap(); }},
        {"159-byte JPEG claiming 16000 x 16000 pixels", "jpeg-16000-square.jpg",
         [] { return new TJPEGImage(); }},
        {"BMP whose length field says 0 and whose info header is cut", "bmp-shorter-than-header.bmp",
         [] { return new TBitmap(); }},
        {"687-byte JPEG cut short, claiming 8192 x 8191 pixels (a 200 MB bitmap)",
         "jpeg-8192x8191-truncated.jpg", [] { return new TJPEGImage(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ifstream in(FixturePath(c.file), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const AnsiString data = bytes.str();
        ASSERT_FALSE(data.empty());
        TMemoryStream stream;
        stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
        stream.SetPosition(0);
        std::unique_ptr<TGraphic> picture(c.make());
        EXPECT_THROW(picture->LoadFromStream(stream), EInvalidGraphic);
        EXPECT_TRUE(picture->GetEmpty());
        std::unique_ptr<TGraphic> fromFile(c.make());
        EXPECT_THROW(fromFile->LoadFromFile(FixturePath(c.file)), EInvalidGraphic);
    }
}

TEST(PictureInput, JpegCutShortKeepsTheRowsItsDataHolds) {
    const AnsiString whole = FixtureBytes("jpeg-64-whole.jpg");
    ASSERT_FALSE(whole.empty());
    TJPEGImage reference;
    reference.LoadFromBytes(reinterpret_cast<const BYTE*>(whole.data()), whole.size());
    ASSERT_EQ(reference.GetWidth(), 64);
    struct TCase {
        const char* name;
        AnsiString bytes;
        int width, height;
        int sameRows; // top rows that must match the whole picture
    };
    const TCase cases[] = {
        {"64 x 64 file cut in the middle of its data", FixtureBytes("jpeg-64-cut.jpg"), 64, 64, 16},
        {"64 x 64 data under a header claiming 1024 x 1024", WithDeclaredSize(whole, 1024, 1024), 1024, 1024,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        TJPEGImage picture;
        ASSERT_NO_THROW(picture.LoadFromBytes(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()));
        TBitmap* bitmap = picture.GetBitmap();
        ASSERT_EQ(bitmap->GetWidth(), c.width);
        ASSERT_EQ(bitmap->GetHeight(), c.height);
        for (int y = 0; y < c.sameRows; ++y)
            ASSERT_EQ(std::memcmp(bitmap->ScanLine(y), reference.GetBitmap()->ScanLine(y), 64 * 3), 0)
                << "row " << y;
        // The data shows in the top rows; where it ended, the rest is mid-grey.
        EXPECT_FALSE(RowIsGrey(bitmap, 0));
        EXPECT_TRUE(RowIsGrey(bitmap, c.height - 1));
        // Kept as read: saving writes the same bytes back.
        TMemoryStream saved;
        picture.SaveToStream(saved);
        EXPECT_EQ(saved.GetSize(), static_cast<std::int64_t>(c.bytes.size()));
    }
}

namespace {

class SmallPictureFiles : public testing::TestWithParam<SmallPictures::TCase> {};

// A picture is decoded only when its bytes can hold its declared size: a few bytes never cost
// more than a few megabytes, through the icon class or a picture's Data alike.
TEST_P(SmallPictureFiles, IconAndPictureDataRefuseOrDecodeSmall) {
    const SmallPictures::TCase& c = GetParam();
    SmallPictures::TPeakMemory peak;
    const bool measured = peak.Reset();

    TIcon icon;
    TMemoryStream file;
    file.WriteBuffer(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
    file.SetPosition(0);
    if (c.Width == 0) {
        EXPECT_THROW(icon.LoadFromStream(file), EInvalidGraphic);
        EXPECT_TRUE(icon.GetEmpty());
    } else {
        ASSERT_NO_THROW(icon.LoadFromStream(file));
        EXPECT_EQ(icon.GetWidth(), c.Width);
        EXPECT_EQ(icon.GetHeight(), c.Height);
    }

    // The same bytes as a picture's Data: the class name, then the file.
    TMemoryStream data;
    const BYTE nameLength = 5;
    data.WriteBuffer(&nameLength, 1);
    data.WriteBuffer("TIcon", 5);
    data.WriteBuffer(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
    data.SetPosition(0);
    TPicture picture;
    if (c.Width == 0) {
        EXPECT_THROW(picture.ReadData(data), EInvalidGraphic);
        EXPECT_TRUE(!picture.GetGraphic() || picture.GetGraphic()->GetEmpty());
    } else {
        ASSERT_NO_THROW(picture.ReadData(data));
        ASSERT_NE(picture.GetGraphic(), nullptr);
        EXPECT_EQ(picture.GetGraphic()->GetWidth(), c.Width);
    }
    if (measured) {
        EXPECT_LT(peak.GrowthKiB(), 6 * 1024);
    }
}

// An icon (or cursor) whose image declares more than its bytes allow is refused from the headers,
// through the icon's byte loader and a picture's Data as "TIcon": no decoder ever sees it.
TEST(PictureInput, IconsAreCheckedBeforeAnyDecode) {
    using namespace SmallPictures;
    struct TCase {
        const char* Name;
        TBytes Bytes;
        bool Decoded;
    };
    TBytes cursor = IcoHolding(PngDeclaring(5000, 5000));
    cursor[2] = 2;
    const TCase cases[] = {
        {"IcoPng5000Square", IcoHolding(PngDeclaring(5000, 5000)), false},
        {"CurPng5000Square", cursor, false},
        {"IcoPng70000Wide", IcoHolding(PngDeclaring(70000, 1)), false},
        {"IcoSmallPng", IcoHolding(SmallPng()), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const unsigned long before = ReaderTesting::PictureDecodes();
        TIcon icon;
        if (c.Decoded) {
            ASSERT_NO_THROW(icon.LoadFromBytes(c.Bytes.data(), c.Bytes.size()));
            EXPECT_EQ(icon.GetWidth(), 4);
        } else {
            EXPECT_THROW(icon.LoadFromBytes(c.Bytes.data(), c.Bytes.size()), EInvalidGraphic);
        }
        TMemoryStream data;
        const BYTE nameLength = 5;
        data.WriteBuffer(&nameLength, 1);
        data.WriteBuffer("TIcon", 5);
        data.WriteBuffer(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        data.SetPosition(0);
        TPicture picture;
        if (c.Decoded)
            EXPECT_NO_THROW(picture.ReadData(data));
        else
            EXPECT_THROW(picture.ReadData(data), EInvalidGraphic);
        EXPECT_EQ(ReaderTesting::PictureDecodes() - before, c.Decoded ? 2u : 0u);
    }
}

// A file's decode is bounded by its size: a progressive JPEG's scans times its pixels, so
// thousands of scans over a large picture are refused from the bytes, while the same scans over a
// small picture, or a few over the large one, decode; a PNG's text chunks are not inflated.
TEST(PictureInput, DecodeWorkIsBoundedByTheFileSize) {
    using namespace SmallPictures;
    struct TCase {
        const char* Name;
        TBytes Bytes;
        int Width; // 0: refused
        bool Jpeg;
    };
    const TCase cases[] = {
        {"Jpeg1448SquareOf10000Scans", ProgressiveJpeg(1448, 1448, 10000), 0, true},
        {"Jpeg4000x3000Of300Scans", ProgressiveJpeg(4000, 3000, 300), 0, true},
        {"Jpeg64SquareOf10000Scans", ProgressiveJpeg(64, 64, 10000), 64, true},
        {"Jpeg1448SquareOf9Scans", ProgressiveJpeg(1448, 1448, 9), 1448, true},
        {"PngOf200Texts", PngWithTexts(200), 1, false},
        {"PngOf1Text", PngWithTexts(1), 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Jpeg) {
            TJPEGImage jpeg;
            if (c.Width == 0) {
                EXPECT_THROW(jpeg.LoadFromBytes(c.Bytes.data(), c.Bytes.size()), EInvalidGraphic);
            } else {
                ASSERT_NO_THROW(jpeg.LoadFromBytes(c.Bytes.data(), c.Bytes.size()));
                EXPECT_EQ(jpeg.GetWidth(), c.Width);
            }
        }
        // The toolkit's reader, through the icon class's byte loader.
        TIcon icon;
        if (c.Width == 0) {
            EXPECT_THROW(icon.LoadFromBytes(c.Bytes.data(), c.Bytes.size()), EInvalidGraphic);
        } else {
            ASSERT_NO_THROW(icon.LoadFromBytes(c.Bytes.data(), c.Bytes.size()));
            EXPECT_EQ(icon.GetWidth(), c.Width);
        }
    }
}

// An icon or cursor holding a PNG with large compressed text chunks decodes to the PNG's pixels
// without inflating its texts: the texts alone would take over 100 MB.
TEST(PictureInput, IconsAndCursorsDropTheTextsOfTheirPng) {
    using namespace SmallPictures;
    const std::uint32_t width = 4, height = 3;
    TBytes rgba;
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        const std::uint8_t r = static_cast<std::uint8_t>(20 * i), g = static_cast<std::uint8_t>(255 - 9 * i),
                           b = static_cast<std::uint8_t>(i % 2 ? 200 : 40),
                           a = static_cast<std::uint8_t>(255 - i);
        rgba.insert(rgba.end(), {r, g, b, a});
        expected.push_back((std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b);
    }
    struct TCase {
        const char* Name;
        unsigned Type;
        int Texts;
    };
    const TCase cases[] = {{"IconOf100Texts", 1, 100}, {"CursorOf100Texts", 2, 100}, {"IconOfNoText", 1, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBytes file = IcoHolding(PngOfPixels(width, height, rgba, c.Texts), c.Type);
        TPeakMemory peak;
        const bool measured = peak.Reset();
        TIcon icon;
        ASSERT_NO_THROW(icon.LoadFromBytes(file.data(), file.size()));
        ASSERT_EQ(icon.GetWidth(), static_cast<int>(width));
        ASSERT_EQ(icon.GetHeight(), static_cast<int>(height));
        EXPECT_EQ(icon.Pixels(), expected);
        if (measured) {
            EXPECT_LT(peak.GrowthKiB(), 16 * 1024);
        }
    }
}

TEST(PictureInput, JpegScansAreCountedFromTheSegments) {
    using namespace SmallPictures;
    struct TCase {
        const char* Name;
        TBytes Bytes;
        std::uint64_t Scans;
    };
    TBytes cut = ProgressiveJpeg(64, 64, 5);
    cut.resize(cut.size() - 30);
    TBytes stuffed = ProgressiveJpeg(64, 64, 0); // coded data holding 0xFF 0x00 and fill bytes
    stuffed.insert(stuffed.end() - 2,
                   {0xFF, 0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 63, 0, 0xFF, 0x00, 0x12, 0xFF, 0xD0, 7});
    const TCase cases[] = {
        {"NoScan", {0xFF, 0xD8, 0xFF, 0xD9}, 0},
        {"Whole", ProgressiveJpeg(64, 64, 5), 6},
        {"CutInTheLastScans", cut, 4},
        {"StuffedAndRestarted", stuffed, 2},
        {"LengthPastTheEnd", {0xFF, 0xD8, 0xFF, 0xDA, 0xFF, 0xFF}, 1},
        {"OnlyTheStart", {0xFF, 0xD8}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PictureBounds::JpegScans(c.Bytes.data(), c.Bytes.size()), c.Scans);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallPictureFiles, testing::ValuesIn(SmallPictures::Cases()),
                         [](const testing::TestParamInfo<SmallPictures::TCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
