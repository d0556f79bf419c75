// SER writer: header, frame count, start times and frames, read back by our own reader and ffprobe.
#include "SER.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::int64_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return static_cast<std::int64_t>(v);
}

// A SER file as an independent reader sees it.
struct SerRead {
    std::string FileId;
    std::int64_t CameraSeries = -1, ColourId = -1, LittleEndian = -1, Width = -1, Height = -1, Depth = -1,
                 FrameCount = -1;
    std::string Observer, Instrument, Telescope;
    std::int64_t LocalTicks = 0, UtcTicks = 0;
    std::vector<std::vector<unsigned char>> Frames;
    std::size_t FileBytes = 0;
};

SerRead ReadSer(const std::string& path) {
    const std::vector<unsigned char> b = ReadAll(path);
    SerRead r;
    r.FileBytes = b.size();
    if (b.size() < 178) return r;
    r.FileId.assign(b.begin(), b.begin() + 14);
    r.CameraSeries = Le(b, 14, 4);
    r.ColourId = Le(b, 18, 4);
    r.LittleEndian = Le(b, 22, 4);
    r.Width = Le(b, 26, 4);
    r.Height = Le(b, 30, 4);
    r.Depth = Le(b, 34, 4);
    r.FrameCount = Le(b, 38, 4);
    r.Observer.assign(b.begin() + 42, b.begin() + 82);
    r.Instrument.assign(b.begin() + 82, b.begin() + 122);
    r.Telescope.assign(b.begin() + 122, b.begin() + 162);
    r.LocalTicks = Le(b, 162, 8);
    r.UtcTicks = Le(b, 170, 8);
    const std::size_t frameBytes = static_cast<std::size_t>(r.Width * r.Height);
    for (std::size_t at = 178; frameBytes > 0 && at + frameBytes <= b.size(); at += frameBytes)
        r.Frames.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return r;
}

// A frame whose every row differs from the others and from its neighbours in other frames.
std::vector<unsigned char> Frame(int width, int height, int index) {
    std::vector<unsigned char> f(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f[static_cast<std::size_t>(y) * width + x] = static_cast<unsigned char>(x + 7 * y + 31 * index);
    return f;
}

class SerWriterTest : public testing::Test {
protected:
    void SetUp() override { folder_ = temp_.Path(); }
    void TearDown() override { CloseSer(); }
    TTempFolder temp_{"skarvel-ser"};
    std::string folder_;
};

TEST_F(SerWriterTest, ZeroFramesLeaveTheBareHeaderWithCountZero) {
    const std::string path = folder_ + "/empty.SER";
    ASSERT_EQ(CreateSer(path, 640, 480, 8), -3);
    CloseSer();
    const SerRead r = ReadSer(path);
    EXPECT_EQ(r.FileBytes, 178u);
    EXPECT_EQ(r.FrameCount, 0);
    EXPECT_EQ(r.FileId, "LUCAM-RECORDER");
    EXPECT_EQ(r.CameraSeries, 0);
    EXPECT_EQ(r.ColourId, 0);
    EXPECT_EQ(r.LittleEndian, 0);
    EXPECT_EQ(r.Width, 640);
    EXPECT_EQ(r.Height, 480);
    EXPECT_EQ(r.Depth, 8);
}

TEST_F(SerWriterTest, TenFramesAreStoredRowForRowAndCounted) {
    const std::string path = folder_ + "/ten.SER";
    ASSERT_EQ(CreateSer(path, 640, 480, 8), -3);
    std::vector<std::vector<unsigned char>> frames;
    for (int i = 0; i < 10; ++i) {
        frames.push_back(Frame(640, 480, i));
        AddSerFrame(frames.back().data(), 640 * 480);
    }
    EXPECT_EQ(SerFrameCount, 10);
    CloseSer();

    const SerRead r = ReadSer(path);
    EXPECT_EQ(r.FileBytes, 178u + 10u * 640u * 480u);
    EXPECT_EQ(r.FrameCount, 10);
    ASSERT_EQ(r.Frames.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.Frames[i], frames[i]) << "frame " << i;

    // The count sits at byte 38, little-endian.
    const std::vector<unsigned char> b = ReadAll(path);
    EXPECT_EQ(b[38], 10);
    EXPECT_EQ(b[39], 0);
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(b[41], 0);
}

TEST_F(SerWriterTest, TheThreeTextFieldsHoldUnderscoresOnly) {
    const std::string path = folder_ + "/text.SER";
    ASSERT_EQ(CreateSer(path, 64, 48, 8), -3);
    CloseSer();
    const SerRead r = ReadSer(path);
    const std::string underscores(40, '_');
    EXPECT_EQ(r.Observer, underscores);
    EXPECT_EQ(r.Instrument, underscores);
    EXPECT_EQ(r.Telescope, underscores);
}

TEST_F(SerWriterTest, TheStartTimesDecodeToTheMomentOfCreation) {
    const std::string path = folder_ + "/time.SER";
    const auto before = std::chrono::system_clock::now();
    ASSERT_EQ(CreateSer(path, 64, 48, 8), -3);
    const auto after = std::chrono::system_clock::now();
    CloseSer();
    const SerRead r = ReadSer(path);

    // Ticks of 100 ns since 0001-01-01; 1970-01-01 is 719162 days later.
    const std::int64_t epoch = 719162LL * 86400LL * 10000000LL;
    const auto ticksOf = [&](std::chrono::system_clock::time_point t) {
        return epoch +
               std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() * 10;
    };
    EXPECT_GE(r.UtcTicks, ticksOf(before) - 10);
    EXPECT_LE(r.UtcTicks, ticksOf(after) + 10);

    // The local time is the same reading shifted by the zone's offset at that moment.
    const std::time_t t = static_cast<std::time_t>((r.UtcTicks - epoch) / 10000000LL);
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    EXPECT_EQ(r.LocalTicks - r.UtcTicks, static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL);
}

struct TimesCase {
    const char* name;
    std::int64_t unixMicros;
    std::int64_t offsetSeconds;
    std::int64_t utc;
    std::int64_t local;
};

class SerStartTimesTest : public testing::TestWithParam<TimesCase> {};

TEST_P(SerStartTimesTest, CountsHundredNanosecondTicksFromYearOne) {
    const TSerStartTimes t = SerStartTimes(GetParam().unixMicros, GetParam().offsetSeconds);
    EXPECT_EQ(t.Utc, GetParam().utc);
    EXPECT_EQ(t.Local, GetParam().local);
}

// 1970-01-01 is day 719162 after 0001-01-01; 2000-01-01 is day 730119.
INSTANTIATE_TEST_SUITE_P(
    Moments, SerStartTimesTest,
    testing::Values(TimesCase{"unix_epoch_utc", 0, 0, 719162LL * 864000000000LL, 719162LL * 864000000000LL},
                    TimesCase{"year_2000_plus_one_hour", 946684800000000LL, 3600, 730119LL * 864000000000LL,
                              730119LL * 864000000000LL + 36000000000LL},
                    TimesCase{"microseconds_and_west_zone", 1500000, -18000,
                              719162LL * 864000000000LL + 15000000,
                              719162LL * 864000000000LL + 15000000 - 180000000000LL}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame written slice by slice, paused after some slices: resumed, it lands whole where it belongs;
// closed while paused, the file keeps exactly the frames before it.
struct TSerPauseCase {
    const char* Name;
    int PauseAfter; // slices of the second frame written before the pause
    bool Resume;
};

class SerSliceTest : public SerWriterTest, public testing::WithParamInterface<TSerPauseCase> {};

TEST_P(SerSliceTest, APausedFrameGoesOnWhereItStoppedOrIsCutOffAtTheClose) {
    // Two slices and a bit: the last slice is short.
    constexpr int width = 1024, height = 520;
    static_assert(width * height > 2 * SerSliceBytes && width * height < 3 * SerSliceBytes);
    const std::string path = folder_ + "/sliced.SER";
    ASSERT_EQ(CreateSer(path, width, height, 8), -3);
    const std::vector<unsigned char> f0 = Frame(width, height, 0), f1 = Frame(width, height, 1),
                                     f2 = Frame(width, height, 2);
    int asked = 0;
    const auto never = [&] {
        ++asked;
        return false;
    };
    ASSERT_EQ(AddSerFrameSlices(f0.data(), width * height, never), swDone);
    EXPECT_EQ(asked, 2) << "asked between slices, not after the last";
    int slices = 0;
    ASSERT_EQ(AddSerFrameSlices(f1.data(), width * height, [&] { return ++slices == GetParam().PauseAfter; }),
              swPaused);
    EXPECT_EQ(SerFrameCount, 1);
    if (GetParam().Resume) {
        ASSERT_EQ(AddSerFrameSlices(f1.data(), width * height, never), swDone);
        ASSERT_TRUE(AddSerFrame(f2.data(), width * height));
    }
    CloseSer();
    const SerRead r = ReadSer(path);
    const std::size_t frames = GetParam().Resume ? 3 : 1;
    EXPECT_EQ(r.FrameCount, static_cast<std::int64_t>(frames));
    EXPECT_EQ(r.FileBytes, 178u + frames * width * height);
    ASSERT_EQ(r.Frames.size(), frames);
    EXPECT_EQ(r.Frames[0], f0);
    if (GetParam().Resume) {
        EXPECT_EQ(r.Frames[1], f1);
        EXPECT_EQ(r.Frames[2], f2);
    }
}

INSTANTIATE_TEST_SUITE_P(Pauses, SerSliceTest,
                         testing::Values(TSerPauseCase{"AfterOneSliceResumed", 1, true},
                                         TSerPauseCase{"AfterTwoSlicesResumed", 2, true},
                                         TSerPauseCase{"AfterOneSliceClosed", 1, false},
                                         TSerPauseCase{"AfterTwoSlicesClosed", 2, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SerWriterTest, AFileThatCannotBeCreatedGivesMinusOne) {
    EXPECT_EQ(CreateSer(folder_ + "/no/such/folder.SER", 64, 48, 8), -1);
    EXPECT_EQ(SerFile, -1);
}

// Runs in a child process: writes four 64 × 48 frames under a file-size limit that stops the third
// half-way, and exits 0 when two frames were counted.
void WriteFourFramesWithRoomForTwoAndAHalf(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = 178 + 5 * 64 * 48 / 2;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (CreateSer(path, 64, 48, 8) != -3) _exit(2);
    for (int i = 0; i < 4; ++i) {
        const std::vector<unsigned char> f = Frame(64, 48, i);
        AddSerFrame(f.data(), 64 * 48);
    }
    const int count = SerFrameCount;
    CloseSer();
    // _exit: no exit-time work of the rest of the program (leak checks of sanitizer builds) may change
    // the answer.
    _exit(count == 2 ? 0 : 3);
}

TEST_F(SerWriterTest, AFrameThatDoesNotFitOnTheDiskIsCutOffAndNotCounted) {
    // A file-size limit stands in for a full disk; it applies only in the child that writes.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    // The child runs this test again from the start, so the file needs a name that does not depend on
    // the fixture's folder.
    const std::string path = testing::TempDir() + "skarvel-ser-disk-full.SER";
    EXPECT_EXIT(WriteFourFramesWithRoomForTwoAndAHalf(path), testing::ExitedWithCode(0), "");
    const SerRead r = ReadSer(path);
    EXPECT_EQ(r.FrameCount, 2);
    EXPECT_EQ(r.FileBytes, 178u + 2u * 64u * 48u);
    ASSERT_EQ(r.Frames.size(), 2u);
    EXPECT_EQ(r.Frames[1], Frame(64, 48, 1));
    std::remove(path.c_str());
}

TEST_F(SerWriterTest, FfprobeReadsTheFramesAndTheirSize) {
    if (RunCommand("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    const std::string path = folder_ + "/probe.SER";
    ASSERT_EQ(CreateSer(path, 640, 480, 8), -3);
    for (int i = 0; i < 10; ++i) {
        const std::vector<unsigned char> f = Frame(640, 480, i);
        AddSerFrame(f.data(), 640 * 480);
    }
    CloseSer();
    const std::string out =
        RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=width,height,pix_fmt,nb_read_frames -of default=noprint_wrappers=1 '" +
                   path + "'");
    EXPECT_NE(out.find("width=640"), std::string::npos) << out;
    EXPECT_NE(out.find("height=480"), std::string::npos) << out;
    EXPECT_NE(out.find("pix_fmt=gray"), std::string::npos) << out;
    EXPECT_NE(out.find("nb_read_frames=10"), std::string::npos) << out;

    // The decoded pixels of the third frame are the bytes written, row for row.
    const std::string raw = folder_ + "/frame.gray";
    RunCommand("ffmpeg -v error -i '" + path +
               "' -vf 'select=eq(n\\,2)' -vframes 1 -f rawvideo -pix_fmt gray '" + raw + "'");
    EXPECT_EQ(ReadAll(raw), Frame(640, 480, 2));
}

} // namespace
