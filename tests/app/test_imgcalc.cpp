// Image arithmetic: level mapping table, dark subtraction, dark averaging and saturation marking.
#include "ImgCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Each value 0..255 appears once at its own index. After mapping, pixels[v] is therefore the
// table's entry for v.
std::vector<BYTE> AllValues() {
    std::vector<BYTE> v(256);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// ---- StretchContrast: each row probes some values and what they must map to.

struct StretchCase {
    const char* name;
    int black;
    int white;
    // Each pair is probed both in the mapped buffer and in ContrastTable.
    std::vector<std::pair<int, int>> probes; // value in, value out
};

class StretchContrastTest : public testing::TestWithParam<StretchCase> {};

// StretchContrast leaves its level table in the global ContrastTable. The test checks that the
// table and the mapped bytes agree.
TEST_P(StretchContrastTest, MapsThroughTheLevelTable) {
    const StretchCase& c = GetParam();
    std::vector<BYTE> pixels = AllValues();
    StretchContrast(pixels.data(), c.black, c.white, pixels.size());
    for (const auto& [in, out] : c.probes) {
        EXPECT_EQ(pixels[in], out) << c.name << ": value " << in;
        EXPECT_EQ(ContrastTable[in], out) << c.name << ": table entry " << in;
    }
}

std::vector<std::pair<int, int>> Identity() {
    std::vector<std::pair<int, int>> p;
    for (int v = 0; v < 256; ++v)
        p.emplace_back(v, v);
    return p;
}

// The equal and reversed level cases pin the degenerate steps. With 100 and 100, values up to 99
// give 0 and from 100 up give 255. With 200 and 50, the step sits at 50. With 50 and 100, the
// value 60 maps to 255 / 50 · 10 = 51. Levels of -20 and 400 clamp to 0 and 255, which gives the
// identity.
INSTANTIATE_TEST_SUITE_P(
    Levels, StretchContrastTest,
    testing::Values(
        StretchCase{"full_range_is_identity", 0, 255, Identity()},
        StretchCase{
            "equal_levels_100_act_as_99_100", 100, 100, {{0, 0}, {98, 0}, {99, 0}, {100, 255}, {255, 255}}},
        StretchCase{"equal_levels_0_act_as_0_1", 0, 0, {{0, 0}, {1, 255}, {2, 255}, {255, 255}}},
        StretchCase{"white_below_black_is_a_step_at_white",
                    200,
                    50,
                    {{0, 0}, {49, 0}, {50, 255}, {199, 255}, {255, 255}}},
        // 255 / 10 = 25.5 per step: 1 gives 25.5 -> 26, 3 gives 76.5 -> 76 (ties to even).
        StretchCase{
            "ties_round_to_even", 0, 10, {{0, 0}, {1, 26}, {2, 51}, {3, 76}, {5, 128}, {10, 255}, {11, 255}}},
        StretchCase{"below_black_is_black_above_white_is_white",
                    50,
                    100,
                    {{0, 0}, {50, 0}, {60, 51}, {100, 255}, {200, 255}}},
        StretchCase{"levels_outside_0_255_are_clamped", -20, 400, Identity()}),
    [](const auto& info) { return std::string(info.param.name); });

// Count is 11 of 13 bytes. The value 120 lies above white (110), so the first 11 bytes become 255
// and the last two keep 120.
TEST(StretchContrast, MapsOnlyTheFirstCountBytes) {
    std::vector<BYTE> pixels(13, 120);
    StretchContrast(pixels.data(), 100, 110, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(pixels[i], 255) << i;
    EXPECT_EQ(pixels[11], 120);
    EXPECT_EQ(pixels[12], 120);
}

// Every entry is the nearest whole number to the exact ramp. For example, v = 38 gives 255 / 164 ≈
// 1.55, and only 2 lies within 0.5 of that.
TEST(StretchContrast, EveryTableEntryIsTheNearestOfTheLinearRamp) {
    const int black = 37, white = 201;
    std::vector<BYTE> pixels = AllValues();
    StretchContrast(pixels.data(), black, white, pixels.size());
    for (int v = black; v <= white; ++v) {
        const double exact = 255.0 / (white - black) * (v - black);
        EXPECT_LE(std::abs(pixels[v] - exact), 0.5) << v;
        if (v > black) {
            EXPECT_GE(pixels[v], pixels[v - 1]) << "the ramp never falls";
        }
    }
}

// Long, unaligned buffers go through the wide paths; every byte must still be its table entry.
struct LongMapCase {
    const char* name;
    int black;
    int white;
    // A non-zero offset starts the mapped run off any alignment of the vector's storage.
    std::size_t offset; // start of the mapped bytes in the buffer
    std::size_t count;
};

class ContrastLongBufferTest : public testing::TestWithParam<LongMapCase> {};

// Since 7 is odd, i · 7 runs through all 256 byte values every 256 bytes. The added i / 256 shifts
// each later run by one, so values meet the wide paths in changing positions.
std::vector<BYTE> Pattern(std::size_t n) {
    std::vector<BYTE> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<BYTE>(i * 7 + i / 256);
    return v;
}

// Five untouched bytes follow the run, and offset bytes precede it. Any write outside the run
// shows as a changed original. ASSERT stops at the first wrong byte.
TEST_P(ContrastLongBufferTest, InPlaceEveryByteBecomesItsTableEntry) {
    const LongMapCase& c = GetParam();
    const std::vector<BYTE> original = Pattern(c.offset + c.count + 5);
    std::vector<BYTE> pixels = original;
    StretchContrast(pixels.data() + c.offset, c.black, c.white, c.count);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool mapped = i >= c.offset && i < c.offset + c.count;
        ASSERT_EQ(pixels[i], mapped ? ContrastTable[original[i]] : original[i]) << c.name << ": byte " << i;
    }
}

// Here the table is built separately and applied from one buffer into another. The destination
// starts one byte in, with 0xAB guards on both sides, so a write past either end of the count is
// caught. The source is compared to a fresh Pattern to prove it was only read.
TEST_P(ContrastLongBufferTest, IntoAnotherBufferLeavesTheSourceAlone) {
    const LongMapCase& c = GetParam();
    const std::vector<BYTE> source = Pattern(c.offset + c.count);
    std::vector<BYTE> destination(c.count + 3, 0xAB);
    BuildContrastTable(c.black, c.white);
    ApplyContrastTable(source.data() + c.offset, destination.data() + 1, c.count);
    EXPECT_EQ(source, Pattern(c.offset + c.count));
    EXPECT_EQ(destination[0], 0xAB);
    for (std::size_t i = 0; i < c.count; ++i)
        ASSERT_EQ(destination[i + 1], ContrastTable[source[c.offset + i]]) << c.name << ": byte " << i;
    EXPECT_EQ(destination[c.count + 1], 0xAB);
    EXPECT_EQ(destination[c.count + 2], 0xAB);
}

TEST_P(ContrastLongBufferTest, ThePortablePathGivesTheSameBytes) {
    // Processors without 64-byte permutes take this path; run it here whatever this one has.
    const LongMapCase& c = GetParam();
    const std::vector<BYTE> source = Pattern(c.offset + c.count);
    std::vector<BYTE> destination(c.count, 0);
    // ContrastVectorLookupAllowed is a global flag. No ASSERT sits between clearing it and setting
    // it back, so the following tests always see it true again.
    ContrastVectorLookupAllowed = false;
    BuildContrastTable(c.black, c.white);
    ApplyContrastTable(source.data() + c.offset, destination.data(), c.count);
    ContrastVectorLookupAllowed = true;
    for (std::size_t i = 0; i < c.count; ++i)
        ASSERT_EQ(destination[i], ContrastTable[source[c.offset + i]]) << c.name << ": byte " << i;
}

// The cases cover a run of 4096 bytes at offset 0, 4099 bytes at offset 3 (which leaves a tail),
// and 63 bytes, which is shorter than a block. They also cover the ties-to-even and step level
// tables.
INSTANTIATE_TEST_SUITE_P(Buffers, ContrastLongBufferTest,
                         testing::Values(LongMapCase{"aligned_whole_blocks", 20, 200, 0, 4096},
                                         LongMapCase{"unaligned_with_tail", 37, 201, 3, 4099},
                                         LongMapCase{"ties_to_even", 0, 10, 1, 1000},
                                         LongMapCase{"step", 200, 50, 5, 777},
                                         LongMapCase{"shorter_than_a_block", 50, 100, 2, 63}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- SubtractDark

struct DarkCase {
    const char* name;
    int pixel;
    int dark;
    int result;
};

class SubtractDarkTest : public testing::TestWithParam<DarkCase> {};

// The second pixel (7 against a dark of 200) would drop to 0 if it were touched. Its staying at 7
// shows that count limits the work to one pixel.
TEST_P(SubtractDarkTest, SubtractsClampingAtZeroAndKeepsSaturation) {
    const DarkCase& c = GetParam();
    std::vector<BYTE> frame{static_cast<BYTE>(c.pixel), 7};
    const std::vector<BYTE> dark{static_cast<BYTE>(c.dark), 200};
    SubtractDark(frame.data(), dark.data(), 1);
    EXPECT_EQ(frame[0], c.result);
    EXPECT_EQ(frame[1], 7) << "only count pixels are touched";
}

// A pixel at 255 keeps 255 whatever the dark value is. A dark value at or above the pixel gives 0.
INSTANTIATE_TEST_SUITE_P(Pixels, SubtractDarkTest,
                         testing::Values(DarkCase{"saturated_stays", 255, 30, 255},
                                         DarkCase{"plain", 254, 30, 224},
                                         DarkCase{"darker_than_dark_is_zero", 20, 30, 0},
                                         DarkCase{"equal_is_zero", 30, 30, 0},
                                         DarkCase{"one_above", 31, 30, 1}, DarkCase{"no_dark", 90, 0, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AccumulateFrame and AverageFrames

struct AverageCase {
    const char* name;
    std::vector<int> exposures; // one pixel's value in each exposure
    int average;
};

class AverageFramesTest : public testing::TestWithParam<AverageCase> {};

TEST_P(AverageFramesTest, AveragesTheExposuresTruncating) {
    const AverageCase& c = GetParam();
    // The accumulator is pre-filled with 9999, so a first exposure that added instead of replacing
    // would show in the result.
    std::vector<std::uint16_t> accumulator(2, 9999); // stale content from an earlier dark frame
    for (std::size_t k = 0; k < c.exposures.size(); ++k) {
        const std::vector<BYTE> frame{static_cast<BYTE>(c.exposures[k]), 255};
        // k == 0 marks only the first exposure as the one that replaces.
        AccumulateFrame(accumulator.data(), frame.data(), 2, k == 0);
    }
    std::vector<BYTE> dark(2);
    // AverageFrames divides each pixel's sum by the exposure count and drops the remainder. For
    // example, 10 + 10 + 12 = 32 and 32 / 3 gives 10.
    AverageFrames(accumulator.data(), dark.data(), 2, static_cast<int>(c.exposures.size()));
    EXPECT_EQ(dark[0], c.average);
    EXPECT_EQ(dark[1], 255) << "a saturated pixel averages to saturated";
}

// The sum 0 + 255 over two exposures gives 127. 255 exposures of 255 sum to 65025, which still
// fits in the 16-bit accumulator.
INSTANTIATE_TEST_SUITE_P(
    Exposures, AverageFramesTest,
    testing::Values(AverageCase{"three_rising", {10, 11, 12}, 11},
                    AverageCase{"three_truncated", {10, 10, 12}, 10}, AverageCase{"one", {77}, 77},
                    AverageCase{"two_truncated", {0, 255}, 127},
                    AverageCase{"largest_count_of_saturated", std::vector<int>(255, 255), 255}),
    [](const auto& info) { return std::string(info.param.name); });

// The stale 500s vanish on the first call. The second call adds: 3 + 4 = 7 and 200 + 100 = 300.
TEST(AccumulateFrame, TheFirstExposureReplacesAndLaterOnesAdd) {
    std::vector<std::uint16_t> accumulator{500, 500};
    const std::vector<BYTE> a{3, 200};
    const std::vector<BYTE> b{4, 100};
    AccumulateFrame(accumulator.data(), a.data(), 2, true);
    EXPECT_EQ(accumulator, (std::vector<std::uint16_t>{3, 200}));
    AccumulateFrame(accumulator.data(), b.data(), 2, false);
    EXPECT_EQ(accumulator, (std::vector<std::uint16_t>{7, 300}));
}

// ---- MarkSaturation

struct SaturationCase {
    const char* name;
    int limit;
    int shade;
    int pixel;
    int result;
};

class MarkSaturationTest : public testing::TestWithParam<SaturationCase> {};

TEST_P(MarkSaturationTest, PixelsAboveTheLimitTakeTheShade) {
    const SaturationCase& c = GetParam();
    // The second pixel stays outside the count of 1, so it must keep 255.
    std::vector<BYTE> pixels{static_cast<BYTE>(c.pixel), 255};
    MarkSaturation(pixels.data(), c.limit, c.shade, 1);
    EXPECT_EQ(pixels[0], c.result);
    EXPECT_EQ(pixels[1], 255) << "only count pixels are touched";
}

// Only values strictly above the limit take the shade, so 200 stays at a limit of 200. With a
// limit of 255, no byte can exceed it, so nothing changes.
INSTANTIATE_TEST_SUITE_P(Pixels, MarkSaturationTest,
                         testing::Values(SaturationCase{"just_above_limit", 200, 0, 201, 0},
                                         SaturationCase{"saturated", 200, 0, 255, 0},
                                         SaturationCase{"at_limit_stays", 200, 0, 200, 200},
                                         SaturationCase{"below_limit_stays", 200, 0, 17, 17},
                                         SaturationCase{"other_shade", 100, 128, 150, 128},
                                         SaturationCase{"default_limit_changes_nothing", 255, 255, 255, 255},
                                         SaturationCase{"default_limit_keeps_dark", 255, 0, 254, 254}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over all 256 values, the cut falls between 200, which is kept, and 201, which becomes 0.
TEST(MarkSaturation, LimitTwoHundredShadeZeroOverAllValues) {
    std::vector<BYTE> pixels = AllValues();
    MarkSaturation(pixels.data(), 200, 0, pixels.size());
    for (int v = 0; v <= 200; ++v)
        EXPECT_EQ(pixels[v], v);
    for (int v = 201; v <= 255; ++v)
        EXPECT_EQ(pixels[v], 0);
}

} // namespace
