// FITS writer: card layout, header and data sizes, plane order, and read back by fitsverify and astropy.
#include "AVIExport.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The temporary stream is flushed and closed when the statement ends, so the file is complete
// before a later shell command reads it.
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 24-bit rows, bottom row first, every channel of every pixel distinct enough to catch a swapped
// channel, a flipped image or a shifted row.
struct Bgr {
    // Width is in pixels. Rows are packed with no padding, so a row is Width * 3 bytes, which is
    // the stride Write passes on.
    int Width, Rows;
    std::vector<unsigned char> Bytes;
    // Byte offset of one channel, where channel 0 is blue, 1 green and 2 red. For Width 640, x 2,
    // row 1, red: (1 * 640 + 2) * 3 + 2 = 1928.
    unsigned char At(int x, int yFromBottom, int channel) const {
        return Bytes[(static_cast<std::size_t>(yFromBottom) * Width + x) * 3 + channel];
    }
};

// Each channel mixes x and y with different weights, and the cast wraps values past 255. At x 0, y
// 0 the pixel is blue 0, green 17, red 255; at x 1 it is 3, 18, 254.
Bgr Pattern(int width, int rows) {
    Bgr b{width, rows, std::vector<unsigned char>(static_cast<std::size_t>(width) * rows * 3)};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &b.Bytes[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(x * 3 + y);       // blue
            p[1] = static_cast<unsigned char>(x + y * 5 + 17);  // green
            p[2] = static_cast<unsigned char>(255 - x - 2 * y); // red
        }
    return b;
}

// The planes a FITS reader should find, first row = bottom row: red, green, blue or only blue (mono).
std::vector<unsigned char> ExpectedPlanes(const Bgr& b, bool colour) {
    std::vector<unsigned char> out;
    // Plane p reads channel order[p], so the first plane is red (channel 2) and the last is blue.
    // Mono uses channel 0 alone.
    const int order[3] = {2, 1, 0};
    // Rows run from the bottom because Bytes already starts with the bottom row, so the result
    // matches the file's data section byte for byte. A 640 x 480 mono frame gives 307,200 bytes.
    for (int p = 0; p < (colour ? 3 : 1); ++p)
        for (int y = 0; y < b.Rows; ++y)
            for (int x = 0; x < b.Width; ++x)
                out.push_back(b.At(x, y, colour ? order[p] : 0));
    return out;
}

class FitsWriterTest : public testing::Test {
protected:
    // The frame-numbering globals are cleared so WriteFitsFrame names its first file _00000 in
    // each test, whatever ran before.
    void SetUp() override {
        folder_ = temp_.Path();
        LastFileKey.clear();
        LastFileNumber = 0;
    }
    // Uses EXPECT_TRUE because gtest's fatal assertions work only in functions returning void, and
    // this one returns the path.
    std::string Write(const Bgr& b, bool colour, const std::string& name) {
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(WriteFitsImage(path, b.Bytes.data(), static_cast<std::ptrdiff_t>(b.Width) * 3, b.Width,
                                   b.Rows, colour));
        return path;
    }
    // Header cards of a file, 80 characters each, up to and including END.
    static std::vector<std::string> Cards(const std::vector<unsigned char>& file) {
        std::vector<std::string> cards;
        // Only the first 2880-byte block is scanned, and a partial card at the end of a short file
        // is not taken.
        for (std::size_t at = 0; at + 80 <= file.size() && at < 2880; at += 80) {
            cards.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 80));
            // A prefix match, so the END card is kept as the last element. Without END, the
            // block's 36 cards all come back.
            if (cards.back().rfind("END", 0) == 0) break;
        }
        return cards;
    }
    // Declared before folder_, which SetUp fills from its path.
    TTempFolder temp_{"skarvel-fits"};
    std::string folder_;
};

TEST_F(FitsWriterTest, AMonoFrameFillsWholeBlocks) {
    const Bgr b = Pattern(640, 480);
    const std::vector<unsigned char> file = ReadAll(Write(b, false, "mono.FIT"));
    // 640 x 480 = 307,200 data bytes, and 307,200 mod 2880 is 1920. So 960 zero bytes pad the data
    // to 107 blocks, and with the header block that makes 108 x 2880 = 311,040.
    ASSERT_EQ(file.size(), 311040u); // 2880 + 307,200 + 960
    EXPECT_EQ(file.size() % 2880, 0u);
    const std::vector<unsigned char> data(file.begin() + 2880, file.begin() + 2880 + 307200);
    EXPECT_EQ(data, ExpectedPlanes(b, false));
    // Padding after the data must be zero bytes; the header's padding is spaces instead.
    for (std::size_t i = 2880 + 307200; i < file.size(); ++i)
        ASSERT_EQ(file[i], 0) << "padding byte " << i;
}

TEST_F(FitsWriterTest, AColourFrameHasThreePlanesRedGreenBlue) {
    // With 479 rows each plane is 640 x 479 = 306,560 bytes, and three planes make 919,680. That
    // is 960 past a block boundary, so 1920 bytes of padding give 320 data blocks after the
    // header.
    const Bgr b = Pattern(640, 479);
    const std::vector<unsigned char> file = ReadAll(Write(b, true, "colour.FIT"));
    ASSERT_EQ(file.size(), 321u * 2880u); // 2880 + 3 × 306,560 + 1920
    const std::vector<unsigned char> data(file.begin() + 2880, file.begin() + 2880 + 3 * 306560);
    EXPECT_EQ(data, ExpectedPlanes(b, true));
    for (std::size_t i = 2880 + 3 * 306560; i < file.size(); ++i)
        ASSERT_EQ(file[i], 0) << "padding byte " << i;
}

TEST_F(FitsWriterTest, WidthsThatAreNoMultipleOfEightKeepEveryPixel) {
    for (const bool colour : {false, true}) {
        const Bgr b = Pattern(101, 7);
        const std::vector<unsigned char> file = ReadAll(Write(b, colour, colour ? "odd-c.FIT" : "odd-m.FIT"));
        const std::vector<unsigned char> expected = ExpectedPlanes(b, colour);
        // Guards the iterator range below, so a short file fails here instead of reading past its
        // end.
        ASSERT_GE(file.size(), 2880 + expected.size());
        EXPECT_EQ(
            std::vector<unsigned char>(file.begin() + 2880,
                                       file.begin() + 2880 + static_cast<std::ptrdiff_t>(expected.size())),
            expected)
            << (colour ? "colour" : "mono");
    }
}

TEST_F(FitsWriterTest, DataEndingOnABlockGetsNoPadding) {
    // 2880 × 1 mono pixels end exactly on a block.
    const Bgr b = Pattern(2880, 1);
    // A 2880-byte data section ends exactly on a boundary, so the file is one header block plus
    // one data block and gets no extra block of zeros.
    EXPECT_EQ(ReadAll(Write(b, false, "exact.FIT")).size(), 2u * 2880u);
}

// keys[i] and values[i] describe card i. The values are shown as they should read before
// right-justification.
struct HeaderCase {
    const char* name;
    bool colour;
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

class FitsHeaderTest : public FitsWriterTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(FitsHeaderTest, WritesTheCardsInOrderThenEndAndBlanks) {
    const HeaderCase& c = GetParam();
    const Bgr b = Pattern(640, c.colour ? 479 : 480);
    const std::vector<unsigned char> file = ReadAll(Write(b, c.colour, "header.FIT"));
    const std::vector<std::string> cards = Cards(file);
    // One card per key plus END; a missing or extra card fails here before the cards are indexed.
    ASSERT_EQ(cards.size(), c.keys.size() + 1);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        std::string key = c.keys[i];
        // Keywords fill columns 1 to 8, left-justified and padded with spaces.
        key.resize(8, ' ');
        EXPECT_EQ(cards[i].substr(0, 8), key) << "card " << i;
        EXPECT_EQ(cards[i].substr(8, 2), "= ") << "card " << i;
        const std::string value = cards[i].substr(10, 20);
        // The value is right-justified in columns 11 to 30, so "640" becomes 17 spaces followed by
        // the digits.
        EXPECT_EQ(value, std::string(20 - c.values[i].size(), ' ') + c.values[i]) << "card " << i;
        EXPECT_EQ(cards[i].substr(30), std::string(50, ' ')) << "card " << i;
    }
    EXPECT_EQ(cards.back(), "END" + std::string(77, ' '));
    // Everything after END up to the data is blank.
    const std::size_t endAt = 80 * c.keys.size() + 80;
    EXPECT_EQ(std::string(file.begin() + static_cast<std::ptrdiff_t>(endAt), file.begin() + 2880),
              std::string(2880 - endAt, ' '));
}

// The colour case sets NAXIS to 3 and adds NAXIS3 = 3. The lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Types, FitsHeaderTest,
    testing::Values(HeaderCase{"mono",
                               false,
                               {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "BZERO", "BSCALE"},
                               {"T", "8", "2", "640", "480", "0", "1"}},
                    HeaderCase{"colour",
                               true,
                               {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "NAXIS3", "BZERO", "BSCALE"},
                               {"T", "8", "3", "640", "479", "3", "0", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitsWriterTest, TheNaxis1CardColumnByColumn) {
    AnsiString header;
    WriteFitsCard(header, "NAXIS1", "640");
    ASSERT_EQ(header.size(), 80u);
    // Columns are counted from 1.
    const auto column = [&](int c) { return header[static_cast<std::size_t>(c - 1)]; };
    EXPECT_EQ(header.substr(0, 6), "NAXIS1");
    EXPECT_EQ(column(7), ' ');
    EXPECT_EQ(column(8), ' ');
    EXPECT_EQ(column(9), '=');
    // Columns 10 to 27 are blank because "640" ends the fixed value field at column 30.
    for (int c = 10; c <= 27; ++c)
        EXPECT_EQ(column(c), ' ') << "column " << c;
    EXPECT_EQ(column(28), '6');
    EXPECT_EQ(column(29), '4');
    EXPECT_EQ(column(30), '0');
    for (int c = 31; c <= 80; ++c)
        EXPECT_EQ(column(c), ' ') << "column " << c;
}

TEST_F(FitsWriterTest, ADecimalCommaBecomesAPoint) {
    AnsiString header;
    WriteFitsCard(header, "BSCALE", "1,5");
    // The comma becomes a point, and the value stays right-justified behind 17 spaces.
    EXPECT_EQ(header.substr(10, 20), std::string(17, ' ') + "1.5");
}

TEST_F(FitsWriterTest, EndAndBlankCards) {
    AnsiString header;
    WriteFitsEnd(header);
    WriteFitsBlanks(header, 2);
    // END with 77 spaces makes one card, and the two blank cards add 160 more.
    EXPECT_EQ(header, "END" + std::string(77 + 160, ' '));
}

TEST_F(FitsWriterTest, AFileThatCannotBeCreatedReportsFalse) {
    const Bgr b = Pattern(8, 4);
    // The subfolder was never created, so opening the file fails and the writer returns false.
    EXPECT_FALSE(WriteFitsImage(folder_ + "/missing/x.FIT", b.Bytes.data(), 24, 8, 4, false));
}

TEST_F(FitsWriterTest, FitsverifyFindsNoErrorsInMonoAndColourFiles) {
    // command -v prints nothing when the program is absent; in that case the test is skipped, not
    // failed.
    if (RunCommand("command -v fitsverify").empty()) GTEST_SKIP() << "fitsverify is not installed";
    for (const bool colour : {false, true}) {
        const std::string path = Write(Pattern(640, colour ? 479 : 480), colour, colour ? "c.FIT" : "m.FIT");
        // The path is single-quoted for the shell. Both fitsverify's exit status and its summary
        // line are checked.
        const auto [status, out] = RunCommandStatus("fitsverify '" + path + "'");
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("Verification found 0 warning(s) and 0 error(s)"), std::string::npos) << out;
    }
}

TEST_F(FitsWriterTest, AstropyReadsTheSamePixelsBottomRowFirst) {
    // echo runs only if both imports succeeded, so empty output means astropy or numpy is missing.
    if (RunCommand("/usr/bin/python3 -c 'import astropy.io.fits, numpy' 2>/dev/null && echo yes").empty())
        GTEST_SKIP() << "astropy is not installed";
    for (const bool colour : {false, true}) {
        const Bgr b = Pattern(640, colour ? 479 : 480);
        const std::string path = Write(b, colour, colour ? "c.FIT" : "m.FIT");
        const std::string expected = path + ".expected";
        // The raw plane bytes, which numpy reads back flat.
        WriteAll(expected, ExpectedPlanes(b, colour));
        // The reader's data[p][y][x] is plane p, row y counted from the bottom, column x.
        const std::string script = "import sys, numpy\n"
                                   "from astropy.io import fits\n"
                                   "d = fits.getdata(sys.argv[1])\n"
                                   "e = numpy.fromfile(sys.argv[2], dtype=numpy.uint8).reshape(d.shape)\n"
                                   "print('shape', 'x'.join(str(s) for s in d.shape), 'dtype', d.dtype, "
                                   "'equal', bool((d == e).all()))\n";
        const std::string scriptPath = folder_ + "/read.py";
        // Rewritten on each pass. The temporary stream closes at the end of the statement, before
        // python runs.
        std::ofstream(scriptPath) << script;
        const auto [status, out] =
            RunCommandStatus("/usr/bin/python3 '" + scriptPath + "' '" + path + "' '" + expected + "'");
        EXPECT_EQ(status, 0) << out;
        // The shape is planes x rows x columns, and mono has no plane axis.
        EXPECT_NE(out.find(colour ? "shape 3x479x640" : "shape 480x640"), std::string::npos) << out;
        EXPECT_NE(out.find("dtype uint8"), std::string::npos) << out;
        EXPECT_NE(out.find("equal True"), std::string::npos) << out;
    }
}

TEST_F(FitsWriterTest, AFrameBitmapIsWrittenBottomRowFirstUnderTheNextNumber) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    // A 64 x 48 bitmap at 24 bits, where ScanLine(0) is the top row.
    bitmap.SetSize(64, 48);
    // Row y of the picture (0 = top) holds the value y in every channel.
    for (int y = 0; y < 48; ++y) {
        auto* row = static_cast<unsigned char*>(bitmap.ScanLine(y));
        for (int i = 0; i < 64 * 3; ++i)
            row[i] = static_cast<unsigned char>(y);
    }
    const std::string base = folder_ + "/CAPTURE";
    WriteFitsFrame(base, bitmap, false);
    // The second call with the same base writes the next number, _00001.
    WriteFitsFrame(base, bitmap, false);
    const std::vector<unsigned char> first = ReadAll(base + "_00000.FIT");
    // 64 x 48 = 3072 data bytes, which is more than one 2880-byte block. So the data takes 5760
    // bytes after the header, 3 blocks in all.
    ASSERT_EQ(first.size(), 3u * 2880u); // 2880 + 3072 data bytes, padded to a block
    EXPECT_EQ(first[2880], 47);          // the bottom row comes first
    // 47 x 64 is the start of the last row in file order, which is the picture's top row with
    // value 0.
    EXPECT_EQ(first[2880 + 47 * 64], 0); // the top row last
    EXPECT_EQ(ReadAll(base + "_00001.FIT"), first);
}

} // namespace
