// BMP frame writer: numbered 24-bit files read back pixel for pixel by our own parser and ImageMagick.
#include "AVIExport.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Pixels top row first as R, G, B triples.
struct Rgb {
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;
};

// An uncompressed 24-bit BMP file, read by the book: file header, info header, bottom-up padded rows.
Rgb ParseBmp(const std::vector<unsigned char>& b) {
    Rgb out;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return out;
    const std::uint32_t offset = Le(b, 10, 4);
    const auto width = static_cast<std::int32_t>(Le(b, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(b, 22, 4));
    if (Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0 || width <= 0 || height == 0) return out;
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset + stride * rows > b.size()) return out;
    out.Width = width;
    out.Height = rows;
    for (int y = 0; y < rows; ++y) {
        const std::size_t fileRow =
            bottomUp ? static_cast<std::size_t>(rows - 1 - y) : static_cast<std::size_t>(y);
        const unsigned char* p = &b[offset + fileRow * stride];
        for (int x = 0; x < width; ++x) {
            out.Pixels.push_back(p[3 * x + 2]);
            out.Pixels.push_back(p[3 * x + 1]);
            out.Pixels.push_back(p[3 * x]);
        }
    }
    return out;
}

// A bitmap whose pixel (x, y) (y = 0 top) is R = x, G = y, B = x ^ y; and the same as top-down RGB.
Rgb FillPattern(TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    Rgb expected{width, height, {}};
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<unsigned char*>(bitmap.ScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto r = static_cast<unsigned char>(x), g = static_cast<unsigned char>(y * 3),
                       bl = static_cast<unsigned char>(x ^ y);
            row[3 * x] = bl;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
            expected.Pixels.insert(expected.Pixels.end(), {r, g, bl});
        }
    }
    return expected;
}

class BmpWriterTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_.Path();
        LastFileKey.clear();
        LastFileNumber = 0;
    }
    TTempFolder temp_{"skarvel-bmp"};
    std::string folder_;
};

TEST_F(BmpWriterTest, WritesNumbered24BitFilesThatReadBackPixelForPixel) {
    TBitmap bitmap;
    const Rgb expected = FillPattern(bitmap, 640, 480);
    const std::string base = folder_ + "/CAPTURE";
    WriteBmpFrame(base, bitmap);
    WriteBmpFrame(base, bitmap);

    const std::vector<unsigned char> file = ReadAll(base + "_00000.BMP");
    const Rgb read = ParseBmp(file);
    EXPECT_EQ(read.Width, 640);
    EXPECT_EQ(read.Height, 480);
    EXPECT_EQ(read.Pixels, expected.Pixels);
    EXPECT_EQ(file.size(), 54u + 640u * 3u * 480u);
    EXPECT_EQ(ReadAll(base + "_00001.BMP"), file);
}

TEST_F(BmpWriterTest, ImageMagickReadsTheSamePixels) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    TBitmap bitmap;
    // A width whose rows need padding in the file.
    const Rgb expected = FillPattern(bitmap, 98, 37);
    const std::string base = folder_ + "/CAPTURE";
    WriteBmpFrame(base, bitmap);
    const std::string raw = folder_ + "/out.rgb";
    const std::string command = "/usr/bin/convert '" + base + "_00000.BMP' -depth 8 'rgb:" + raw + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadAll(raw), expected.Pixels);
}

TEST_F(BmpWriterTest, AFileThatCannotBeCreatedIsReportedAndLeavesNoFile) {
    TBitmap bitmap;
    FillPattern(bitmap, 16, 8);
    EXPECT_FALSE(WriteBmpFrame(folder_ + "/missing/CAPTURE", bitmap));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing"));
}

} // namespace
