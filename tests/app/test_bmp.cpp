// BMP frame writer: numbered 24-bit files read back pixel for pixel by our own parser and ImageMagick,
// written in bands that stop at a pending end, and never left cut off on a full disk.
#include "AVIExport.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
// A 32-bit bitmap's fourth byte is 255 - x - y.
Rgb FillPattern(TBitmap& bitmap, int width, int height, TPixelFormat format = pf24bit) {
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(width, height);
    const int step = format == pf32bit ? 4 : 3;
    Rgb expected{width, height, {}};
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<unsigned char*>(bitmap.ScanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto r = static_cast<unsigned char>(x), g = static_cast<unsigned char>(y * 3),
                       bl = static_cast<unsigned char>(x ^ y);
            row[step * x] = bl;
            row[step * x + 1] = g;
            row[step * x + 2] = r;
            if (step == 4) row[step * x + 3] = static_cast<unsigned char>(255 - x - y);
            expected.Pixels.insert(expected.Pixels.end(), {r, g, bl});
        }
    }
    return expected;
}

std::size_t PixelBytes(const TBitmap& bitmap) {
    return static_cast<std::size_t>(bitmap.BytesPerRow()) * static_cast<std::size_t>(bitmap.GetHeight());
}

std::size_t Bands(const TBitmap& bitmap) {
    return (PixelBytes(bitmap) + BmpBandBytes - 1) / BmpBandBytes;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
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

// Sizes around the band: less than one, exactly one or two, bands that cut padded rows, 32-bit rows,
// and a full camera frame.
struct TBandCase {
    const char* Name;
    int Width, Height;
    TPixelFormat Format;
};

class BmpBandTest : public BmpWriterTest, public testing::WithParamInterface<TBandCase> {};

TEST_P(BmpBandTest, WritesTheBytesOfSaveToFileBandByBand) {
    const TBandCase& c = GetParam();
    TBitmap bitmap;
    FillPattern(bitmap, c.Width, c.Height, c.Format);
    const std::string base = folder_ + "/CAPTURE", name = base + "_00000.BMP";
    std::vector<std::uintmax_t> sizes; // of the file at each ask
    ASSERT_TRUE(WriteBmpFrame(base, bitmap, [&] {
        sizes.push_back(fs::file_size(name));
        return false;
    }));
    const std::string saved = folder_ + "/saved.bmp";
    bitmap.SaveToFile(saved);
    const std::vector<unsigned char> file = ReadAll(name);
    ASSERT_EQ(file.size(), 54u + PixelBytes(bitmap));
    EXPECT_TRUE(file == ReadAll(saved)) << "the bytes differ from SaveToFile's";
    // Asked between bands, each time with every band before it on disk.
    ASSERT_EQ(sizes.size(), Bands(bitmap) - 1);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 54u + (i + 1) * BmpBandBytes) << "ask " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpBandTest,
                         testing::Values(TBandCase{"LessThanABand", 64, 48, pf24bit},
                                         TBandCase{"ExactlyOneBand", 5, 16384, pf24bit},
                                         TBandCase{"ExactlyTwoBands", 5, 32768, pf24bit},
                                         TBandCase{"BandsCutPaddedRows", 998, 300, pf24bit},
                                         TBandCase{"ThirtyTwoBitRows", 300, 500, pf32bit},
                                         TBandCase{"FullFrame", 2048, 1536, pf24bit}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A frame of many bands (padded rows, split by bands) read by ImageMagick as the 24-bit picture it is.
TEST_F(BmpWriterTest, ImageMagickReadsABandedFrameAsWritten) {
    if (!fs::exists("/usr/bin/identify") || !fs::exists("/usr/bin/compare"))
        GTEST_SKIP() << "ImageMagick is not installed";
    TBitmap bitmap;
    const Rgb expected = FillPattern(bitmap, 998, 700);
    ASSERT_GT(Bands(bitmap), 5u);
    const std::string base = folder_ + "/CAPTURE", name = base + "_00000.BMP";
    ASSERT_TRUE(WriteBmpFrame(base, bitmap, [] { return false; }));
    const std::string command = "/usr/bin/identify -format '%m %w %h %z %[channels]' '" + name + "' 2>&1";
    const std::string out = RunCommand(command);
    // BMP3: the 40-byte info header.
    EXPECT_EQ(out, "BMP3 998 700 8 srgb") << out;
    // The same pixels as a picture ImageMagick makes from the raw values: no pixel differs.
    const std::string raw = folder_ + "/expected.rgb", reference = folder_ + "/expected.png";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(expected.Pixels.data()),
               static_cast<std::streamsize>(expected.Pixels.size()));
    ASSERT_EQ(std::system(
                  ("/usr/bin/convert -size 998x700 -depth 8 'rgb:" + raw + "' '" + reference + "'").c_str()),
              0);
    EXPECT_EQ(
        std::system(
            ("/usr/bin/compare -metric AE '" + name + "' '" + reference + "' null: 2>/dev/null").c_str()),
        0)
        << "compare found differing pixels";
}

// The end comes after the first band, in the middle, and before the last band of nine.
class BmpEndTest : public BmpWriterTest, public testing::WithParamInterface<int> {};

TEST_P(BmpEndTest, APendingEndStopsAtTheNextBandAndLeavesNoFile) {
    const int endAt = GetParam();
    TBitmap bitmap;
    FillPattern(bitmap, 1024, 768);
    ASSERT_EQ(Bands(bitmap), 9u);
    const std::string base = folder_ + "/CAPTURE";
    int asked = 0;
    EXPECT_FALSE(WriteBmpFrame(base, bitmap, [&] { return ++asked == endAt; }));
    EXPECT_EQ(asked, endAt) << "the write went on after the end";
    EXPECT_TRUE(FilesIn(folder_).empty());
    // The number of the removed file is free for the next frame.
    ASSERT_TRUE(WriteBmpFrame(base, bitmap));
    bitmap.SaveToFile(folder_ + "/saved.bmp");
    EXPECT_TRUE(ReadAll(base + "_00000.BMP") == ReadAll(folder_ + "/saved.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Asks, BmpEndTest, testing::Values(1, 4, 8), [](const auto& info) {
    return info.param == 1   ? std::string("AfterTheFirstBand")
           : info.param == 8 ? std::string("BeforeTheLastBand")
                             : std::string("InTheMiddle");
});

// A disk that fills up while a frame is written: a file size limit (writes past it fail with EFBIG)
// or a small tmpfs of its own (ENOSPC), where the process may mount one.
enum TFullDisk { fdFileSizeLimit, fdSmallTmpfs };
struct TFullDiskCase {
    const char* Name;
    TFullDisk Disk;
    std::uint64_t Room; // bytes
};

constexpr int NoFullDisk = 77;

// Writes a 640 × 480 frame (900 KB) onto the full disk, in a folder below folder: 0 when the write
// reported failure and left no file, 1 when it reported success, 2 when a file was left, NoFullDisk
// when no full disk can be made here. Runs in a child: the limit and the mount go with it.
int WriteOntoAFullDisk(const TFullDiskCase& c, const std::string& folder) {
    const std::string disk = folder + "/disk";
    fs::create_directory(disk);
    if (c.Disk == fdFileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{c.Room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return NoFullDisk;
    } else {
        const std::string size = "size=" + std::to_string(c.Room);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return NoFullDisk;
    }
    TBitmap bitmap;
    FillPattern(bitmap, 640, 480);
    const bool written = WriteBmpFrame(disk + "/CAPTURE", bitmap);
    const bool left = !FilesIn(disk).empty();
    if (c.Disk == fdSmallTmpfs) umount2(disk.c_str(), MNT_DETACH);
    return written ? 1 : left ? 2 : 0;
}

const TFullDiskCase FullDiskCases[] = {
    {"LimitInTheHeader", fdFileSizeLimit, 30},
    {"LimitAtTheEndOfTheFirstBand", fdFileSizeLimit, 54 + BmpBandBytes},
    {"LimitInTheSecondBand", fdFileSizeLimit, 54 + BmpBandBytes + 1000},
    {"SmallTmpfs", fdSmallTmpfs, 512 * 1024},
};

class BmpFullDiskTest : public BmpWriterTest, public testing::WithParamInterface<TFullDiskCase> {};

TEST_P(BmpFullDiskTest, AFrameThatDoesNotFitIsReportedAndLeavesNoFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TFullDiskCase& c = GetParam();
    int code = -1;
    const auto exitCode = [&code](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    };
    // The child runs this test again from the start, in a folder of its own that it removes.
    EXPECT_EXIT(
        {
            const int result = WriteOntoAFullDisk(c, folder_);
            std::error_code ec;
            fs::remove_all(folder_, ec);
            _exit(result);
        },
        exitCode, "");
    if (code == NoFullDisk) GTEST_SKIP() << "no full disk can be made here";
    EXPECT_EQ(code, 0) << "1: the write reported success; 2: a file was left";
}

INSTANTIATE_TEST_SUITE_P(Disks, BmpFullDiskTest, testing::ValuesIn(FullDiskCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
