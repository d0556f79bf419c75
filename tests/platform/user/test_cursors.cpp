// Cursors loaded by name from compiled-in cursor files: bitmap depths, hot spots, bad files.
#include "kernel/KernelResources.h"
#include "user/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Appends value little-endian in the given number of bytes: Put(v, 0x1234, 2) appends 0x34 then
// 0x12.
void Put(std::vector<unsigned char>& v, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        v.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// A cursor file with one bitmap image of the given depth: a diagonal of set pixels, the rest
// masked out.
std::vector<unsigned char> CursorFile(int size, int bits, unsigned hotX, unsigned hotY) {
    // A palette exists only for depths up to 8: 2, 16 or 256 entries. Depths 24 and 32 have none.
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are padded to 4 bytes. For size 32 at 4 bits, (128 + 31) / 32 * 4 = 16 bytes; a
    // 24-pixel mask row needs 3 bytes and gets 4.
    const int xorStride = ((size * bits + 31) / 32) * 4;
    const int andStride = ((size + 31) / 32) * 4;
    std::vector<unsigned char> image;
    // A 40-byte bitmap header whose height is doubled, because the colour rows and the mask rows
    // are stacked. It has one plane, the depth, then six zero 4-byte fields, so compression is
    // none.
    Put(image, 40, 4);
    Put(image, static_cast<unsigned>(size), 4);
    Put(image, static_cast<unsigned>(2 * size), 4);
    Put(image, 1, 2);
    Put(image, static_cast<unsigned>(bits), 2);
    for (int i = 0; i < 6; ++i)
        Put(image, 0, 4);
    for (int c = 0; c < colours; ++c)
        Put(image, c == 0 ? 0 : 0xFFFFFF, 4);
    for (int y = size - 1; y >= 0; --y) { // bottom-up rows
        std::vector<unsigned char> row(static_cast<std::size_t>(xorStride), 0);
        const int x = y;
        if (bits == 32) {
            for (int k = 0; k < 4; ++k)
                row[static_cast<std::size_t>(4 * x + k)] = 0xFF;
        } else if (bits == 24) {
            for (int k = 0; k < 3; ++k)
                row[static_cast<std::size_t>(3 * x + k)] = 0xFF;
        } else {
            // Packed pixels fill each byte from the high bits. At 1 bit, x = 3 gives byte 0 with
            // mask 0x10; at 4 bits, x = 5 gives the low nibble of byte 2.
            const int perByte = 8 / bits;
            row[static_cast<std::size_t>(x / perByte)] |=
                static_cast<unsigned char>(1 << (8 - bits * (x % perByte + 1)));
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(andStride), 0xFF);
        // The mask is all ones except the diagonal bit. For y = 10 that clears 0x20 in byte 1.
        row[static_cast<std::size_t>(y / 8)] &= static_cast<unsigned char>(~(0x80 >> (y % 8)));
        image.insert(image.end(), row.begin(), row.end());
    }
    std::vector<unsigned char> file;
    // A 6-byte header: reserved 0, type 2 and one image. A 16-byte entry follows with the width
    // and height as single bytes (so sizes stay below 256), the hot spot in the two 2-byte fields,
    // the image length and offset 22 (6 + 16).
    Put(file, 0, 2);
    Put(file, 2, 2);
    Put(file, 1, 2);
    file.push_back(static_cast<unsigned char>(size));
    file.push_back(static_cast<unsigned char>(size));
    file.push_back(0);
    file.push_back(0);
    Put(file, hotX, 2);
    Put(file, hotY, 2);
    Put(file, static_cast<unsigned>(image.size()), 4);
    Put(file, 22, 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// Registered resources must outlive the table: the files are kept here.
const unsigned char* Keep(std::vector<unsigned char> bytes) {
    // Moving each buffer into the static list keeps its heap block, so returned pointers stay
    // valid as the list grows; nothing is ever freed.
    static std::vector<std::vector<unsigned char>> kept;
    kept.push_back(std::move(bytes));
    return kept.back().data();
}

void Register(const std::string& name, std::vector<unsigned char> bytes) {
    // The size is taken before the move, since the moved-from vector no longer holds the bytes.
    const std::size_t size = bytes.size();
    RegisterResourceBytes(name.c_str(), Keep(std::move(bytes)), size);
}

struct TCursorCase {
    const char* Name;
    int Size;
    int Bits;
    unsigned HotX, HotY;
};

class CursorFromResource : public ::testing::TestWithParam<TCursorCase> {};

TEST_P(CursorFromResource, LoadsWithItsHotSpot) {
    const TCursorCase& c = GetParam();
    // A name per case keeps the registrations of different cases apart.
    const std::string name = std::string("TESTCURSOR_") + c.Name;
    Register(name, CursorFile(c.Size, c.Bits, c.HotX, c.HotY));
    HCURSOR cursor = LoadCursorA(nullptr, name.c_str());
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, c.HotX);
    EXPECT_EQ(info.yHotspot, c.HotY);
    // Every depth, including 24 and 32 bits, is expected to load with no colour bitmap.
    EXPECT_EQ(info.hbmColor, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, CursorFromResource,
                         ::testing::Values(TCursorCase{"Mono", 32, 1, 3, 4},
                                           TCursorCase{"Colours16", 32, 4, 0, 0},
                                           TCursorCase{"Colours256", 16, 8, 15, 1},
                                           TCursorCase{"True", 24, 24, 12, 20},
                                           TCursorCase{"Alpha", 32, 32, 6, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TBadCase {
    const char* Name;
    std::size_t At; // byte to change, or the length to cut to when Value is negative
    int Value;
};

class BadCursorFile : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadCursorFile, GivesNoHandle) {
    const TBadCase& c = GetParam();
    // Each case damages an otherwise valid 32x32, 32-bit file, so the single change alone must
    // cause the refusal.
    std::vector<unsigned char> file = CursorFile(32, 32, 1, 1);
    if (c.Value < 0)
        file.resize(c.At);
    else
        file[c.At] = static_cast<unsigned char>(c.Value);
    const std::string name = std::string("BADCURSOR_") + c.Name;
    Register(name, std::move(file));
    EXPECT_EQ(LoadCursorA(nullptr, name.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, BadCursorFile,
                         ::testing::Values(TBadCase{"IconNotCursor", 2, 1}, TBadCase{"NoImages", 4, 0},
                                           TBadCase{"OffsetPastEnd", 21, 0x7F},
                                           TBadCase{"Truncated", 100, -1}, TBadCase{"HeaderOnly", 10, -1},
                                           TBadCase{"Compressed", 22 + 16, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CursorFromResourceName, UnknownNameGivesNoHandle) {
    EXPECT_EQ(LoadCursorA(nullptr, "NO_SUCH_CURSOR_RESOURCE"), nullptr);
}

TEST(CursorFromResourceName, SystemShapesStillLoadByNumber) {
    HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    EXPECT_NE(hand, nullptr);
    // A second load by number returns the same handle, so system shapes are shared.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), hand);
}

TEST(CursorInfo, NullHandleFails) {
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(nullptr, &info));
}

} // namespace
