// Recorder and capture-button start and stop, down to a recording from the simulated camera.
//
// Sections: helpers and the RecorderTest fixture - counts, durations, stops and status texts -
// overlay and pixel layout - failures and closing at exit - the main window's record step
// (RecordStepTest) - AVI split (AviSplitTest) - a recording from the simulated camera.
#include "AVIExport.h"
#include "CMOSDLL.h"
#include "Globals.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "SER.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "testing/UserTesting.h"

#include "common/PumpUntil.h"
#include "common/TempFolder.h"

#include "common/FileBytes.h"
#include "common/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// text is prefix, one or more digits, suffix.
bool IsNumberBetween(const std::string& text, const std::string& prefix, const std::string& suffix) {
    if (text.size() <= prefix.size() + suffix.size() || text.rfind(prefix, 0) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

bool HaveFfprobe() {
    return !RunCommand("command -v ffprobe").empty();
}

std::string FfprobeFrames(const std::string& path) {
    return RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
                      path + "'");
}

// Waits for a condition, polling, at most the time-out; the condition's last value.
template <class F> bool WaitFor(F condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The pixel bytes of each output type, as the file stores them (BMP and AVI rows bottom-up, B G R).
std::vector<unsigned char> BmpPixels(const std::vector<unsigned char>& b) {
    if (b.size() < 54) return {};
    return {b.begin() + Le32(b, 10), b.end()};
}
std::vector<unsigned char> FitsPixels(const std::vector<unsigned char>& b, std::size_t count) {
    if (b.size() < 2880 + count) return {};
    return {b.begin() + 2880, b.begin() + 2880 + static_cast<std::ptrdiff_t>(count)};
}
// The first '00db' chunk after the 'movi' list.
std::vector<unsigned char> AviFirstFrame(const std::vector<unsigned char>& b) {
    const std::string s(b.begin(), b.end());
    const auto movi = s.find("movi");
    if (movi == std::string::npos) return {};
    const auto chunk = s.find("00db", movi);
    if (chunk == std::string::npos || chunk + 8 > b.size()) return {};
    const std::size_t size = Le32(b, chunk + 4);
    if (chunk + 8 + size > b.size()) return {};
    return {b.begin() + static_cast<std::ptrdiff_t>(chunk + 8),
            b.begin() + static_cast<std::ptrdiff_t>(chunk + 8 + size)};
}

class RecorderTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_.Path();
        FlushFrames();
        // A language test run before may have left its texts behind.
        RecordingTexts = TRecordingTexts{};
        Binning = 1;
        OverlayVisible = 0;
        LastFileKey.clear();
        LastFileNumber = 0;
        recorder_.Initialize();
        recorder_.CaptureThread = &capture_;
        recorder_.CaptureButton.Release = [this] { ++released_; };
        recorder_.CaptureButton.ShowPictureDisabled = [this] { ++pictureDisabled_; };
        TStatusPanels* panels = bar_->GetPanels();
        for (int i = 0; i < 3; ++i)
            panels->Add();
        recorder_.StatusPanel = panels->GetItem(0);
        recorder_.MemoryPanel = panels->GetItem(2);
        oldHook_ = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            messages_.push_back(r.Text);
            return IDOK;
        });
    }
    void TearDown() override {
        UserTesting::SetDialogHook(oldHook_);
        recorder_.StopCapture(reExit);
        FlushFrames();
        OverlayVisible = 0;
    }

    // Starts through the capture button's routine.
    TRecordingOutcome Start(std::int32_t format, int count, bool duration = false, int width = 640,
                            int height = 480, const std::string& dir = "") {
        recorder_.FileFormat = format;
        TRecordingRequest r;
        r.Down = true;
        r.CaptureDir = dir.empty() ? folder_ : dir;
        r.BaseName = "CAPTURE";
        r.DurationMode = duration;
        r.Exposure = -250;
        r.Delay = -20;
        r.Count = count;
        r.Width = width;
        r.Height = height;
        r.ShowPictureDown = [this] { ++pictureDown_; };
        return CaptureButtonClick(r, recorder_, capture_);
    }
    TRecordingOutcome Stop() {
        TRecordingRequest r;
        r.Down = false;
        return CaptureButtonClick(r, recorder_, capture_);
    }
    // Queues a frame of the running recording whose pixel (x, y) is value + x + 3 y, or value
    // everywhere when flat.
    void Queue(int width, int height, int value, bool flat = false, const std::string& stamp = "12:34:56") {
        ImageLst* f = AllocFrame(width, height, stamp);
        ASSERT_NE(f, nullptr);
        f->Generation = recorder_.Generation;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f->Data[static_cast<std::size_t>(y) * width + x] =
                    static_cast<unsigned char>(flat ? value : value + x + 3 * y);
        PushFrame(f);
    }
    static std::vector<unsigned char> Expected(int width, int height, int value) {
        std::vector<unsigned char> v(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                v[static_cast<std::size_t>(y) * width + x] = static_cast<unsigned char>(value + x + 3 * y);
        return v;
    }
    std::string Name(const char* number, const char* extension) const {
        return folder_ + "/CAPTURE_" + number + extension;
    }
    AnsiString Status() const { return recorder_.StatusPanel->GetText(); }

    TTempFolder temp_{"skarvel-rec"};
    std::string folder_;
    TVideoCapture capture_;
    TAVIExport recorder_;
    std::unique_ptr<TStatusBar> bar_ = std::make_unique<TStatusBar>(nullptr);
    int released_ = 0;
    int pictureDisabled_ = 0;
    int pictureDown_ = 0;
    std::vector<std::string> messages_;
    UserTesting::TDialogHook oldHook_;
};

TEST_F(RecorderTest, CountThreeWritesThreeFramesWithTheStatusTexts) {
    ASSERT_EQ(Start(ffSer, 3), roStarted);
    EXPECT_EQ(recorder_.FramesToGo, 3);
    EXPECT_EQ(capture_.Recording, 1);
    EXPECT_EQ(capture_.ExposureTime, 250);
    EXPECT_EQ(capture_.FrameDelay, 20);
    EXPECT_EQ(pictureDown_, 1);
    for (int i = 0; i < 4; ++i)
        Queue(640, 480, i * 10);

    recorder_.ProcessFrame();
    EXPECT_EQ(Status(), "Frames left: 2");
    recorder_.ProcessFrame();
    EXPECT_EQ(Status(), "Frames left: 1");
    EXPECT_EQ(recorder_.OutputState, osSerOpen);
    EXPECT_EQ(released_, 0);

    // The third frame completes the count: the recording ends with it, since the capture takes no
    // frame beyond the count to bring a fourth step. A frame queued beyond it is freed.
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(recorder_.FramesWritten, 3);
    EXPECT_EQ(capture_.Recording, 0);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(pictureDisabled_, 1);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(QueuedFrameCount(), 0u);
    const AnsiString memory = recorder_.MemoryPanel->GetText();
    EXPECT_TRUE(IsNumberBetween(memory, "Free memory: ", " MB")) << memory;

    const std::vector<unsigned char> file = ReadAll(Name("00000", ".SER"));
    ASSERT_EQ(file.size(), 178u + 3u * 640u * 480u);
    EXPECT_EQ(Le32(file, 38), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::vector<unsigned char> frame(file.begin() + 178 + i * 640 * 480,
                                               file.begin() + 178 + (i + 1) * 640 * 480);
        EXPECT_EQ(frame, Expected(640, 480, i * 10)) << "frame " << i;
    }
}

TEST_F(RecorderTest, AStepThatFindsTheQueueEmptyWritesAndCountsNothing) {
    ASSERT_EQ(Start(ffSer, 2, false, 64, 48), roStarted);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 0);
    EXPECT_EQ(recorder_.FramesToGo, 2);
    EXPECT_EQ(recorder_.OutputState, osSerOpen);
    Queue(64, 48, 1);
    Queue(64, 48, 2);
    recorder_.ProcessFrame();
    recorder_.ProcessFrame(); // the count is written: the recording ends with its last frame
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(recorder_.FramesWritten, 2);
    const std::vector<unsigned char> file = ReadAll(Name("00000", ".SER"));
    EXPECT_EQ(Le32(file, 38), 2u);
    EXPECT_EQ(file.size(), 178u + 2u * 64u * 48u);
}

TEST_F(RecorderTest, ATimedRecordingPastItsEndWritesWhatWasCapturedThenStops) {
    ASSERT_EQ(Start(ffSer, 30, true, 64, 48), roStarted);
    EXPECT_EQ(recorder_.FramesToGo, UntilEndTick);
    const std::uint64_t now = GetTickCount64();
    EXPECT_GT(recorder_.EndTick, now + 29000);
    EXPECT_LE(recorder_.EndTick, now + 30000);
    Queue(64, 48, 5);
    Queue(64, 48, 6);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 1);
    EXPECT_TRUE(IsNumberBetween(Status(), "Seconds left: ", "  Frames: 1")) << Status();

    // The time is up with a frame captured before it still queued: it is written, and the
    // recording ends at the step that finds the queue empty once the capture has taken its last.
    recorder_.EndTick = GetTickCount64();
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 2);
    EXPECT_EQ(recorder_.OutputState, osSerOpen);
    capture_.CaptureDone = recorder_.Generation;
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(Le32(ReadAll(Name("00000", ".SER")), 38), 2u);
}

TEST_F(RecorderTest, CountZeroRecordsUntilTheButtonIsReleased) {
    ASSERT_EQ(Start(ffSer, 0, false, 64, 48), roStarted);
    EXPECT_EQ(recorder_.FramesToGo, UntilStopped);
    for (int i = 0; i < 3; ++i)
        Queue(64, 48, i);
    for (int i = 0; i < 3; ++i)
        recorder_.ProcessFrame();
    EXPECT_EQ(Status(), "Capturing");
    EXPECT_EQ(recorder_.FramesWritten, 3);

    // A frame still queued: the stop ends the capture at once; the frame captured before it is
    // written, then the output is closed. Meanwhile the status says the recording is being written.
    Queue(64, 48, 3);
    EXPECT_EQ(Stop(), roStopped);
    EXPECT_EQ(capture_.Recording, 0);
    EXPECT_EQ(capture_.FrameDelay, 0);
    EXPECT_EQ(recorder_.OutputState, osSerOpen);
    EXPECT_EQ(Status(), recorder_.WritingText);
    EXPECT_EQ(pictureDisabled_, 0);
    // The capture button cannot start another recording into the file meanwhile.
    EXPECT_EQ(Start(ffSer, 0, false, 64, 48), roStillWriting);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 4);
    capture_.CaptureDone = recorder_.Generation;
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesToGo, 0);
    EXPECT_EQ(pictureDisabled_, 1);
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(Le32(ReadAll(Name("00000", ".SER")), 38), 4u);
}

// A stalled or unplugged camera sends no more frames: a stop with nothing queued closes the output
// itself instead of waiting for a step that never comes.
TEST_F(RecorderTest, AStopWithNothingQueuedClosesTheOutputAtOnce) {
    for (const std::int32_t format : {ffSer, ffAvi}) {
        ASSERT_EQ(Start(format, 0, false, 64, 48), roStarted);
        Queue(64, 48, 1);
        Queue(64, 48, 2);
        recorder_.ProcessFrame();
        recorder_.ProcessFrame();
        ASSERT_EQ(QueuedFrameCount(), 0u);
        EXPECT_EQ(Stop(), roStopped);
        EXPECT_EQ(recorder_.OutputState, osIdle);
        EXPECT_EQ(capture_.Recording, 0);
        EXPECT_EQ(Status(), "");
    }
    EXPECT_EQ(released_, 2);
    const std::vector<unsigned char> ser = ReadAll(Name("00000", ".SER"));
    EXPECT_EQ(Le32(ser, 38), 2u);
    EXPECT_EQ(ser.size(), 178u + 2u * 64u * 48u);
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_NE(FfprobeFrames(Name("00000", ".AVI")).find("nb_read_frames=2"), std::string::npos);
}

// Frames whose exposure began before the start click (their generation is another) are not the
// recording's: they are dropped uncounted, whatever their size.
TEST_F(RecorderTest, FramesFromBeforeTheStartAreDroppedUncounted) {
    ASSERT_EQ(Start(ffSer, 2, false, 64, 48), roStarted);
    ImageLst* stale = AllocFrame(64, 48, "");
    ASSERT_NE(stale, nullptr);
    stale->Generation = recorder_.Generation - 1;
    std::fill(stale->Data, stale->Data + 64 * 48, static_cast<BYTE>(200));
    PushFrame(stale);
    Queue(64, 48, 1);
    Queue(64, 48, 2);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 0);
    EXPECT_EQ(QueuedFrameCount(), 2u);
    recorder_.ProcessFrame();
    recorder_.ProcessFrame();
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.OutputState, osIdle);
    const std::vector<unsigned char> file = ReadAll(Name("00000", ".SER"));
    ASSERT_EQ(file.size(), 178u + 2u * 64u * 48u);
    EXPECT_EQ(std::vector<unsigned char>(file.begin() + 178, file.begin() + 178 + 64 * 48),
              Expected(64, 48, 1));
}

TEST_F(RecorderTest, AFrameOfAnotherSizeIsDroppedUncountedFromSerAndAviFiles) {
    for (const std::int32_t format : {ffSer, ffAvi}) {
        ASSERT_EQ(Start(format, 2), roStarted);
        Queue(64, 48, 9); // exposed before the recording's size took effect
        Queue(640, 480, 1);
        Queue(640, 480, 2);
        recorder_.ProcessFrame();
        EXPECT_EQ(recorder_.FramesWritten, 0);
        EXPECT_EQ(recorder_.FramesToGo, 2);
        EXPECT_EQ(QueuedFrameCount(), 2u);
        recorder_.ProcessFrame();
        recorder_.ProcessFrame();
        recorder_.ProcessFrame();
        EXPECT_EQ(recorder_.OutputState, osIdle);
        EXPECT_EQ(recorder_.FramesWritten, 2);
    }
    const std::vector<unsigned char> ser = ReadAll(Name("00000", ".SER"));
    EXPECT_EQ(ser.size(), 178u + 2u * 640u * 480u);
    EXPECT_EQ(Le32(ser, 38), 2u);
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_NE(FfprobeFrames(Name("00000", ".AVI")).find("nb_read_frames=2"), std::string::npos);
}

TEST_F(RecorderTest, StartsAreRefusedWithoutATargetOrWhenTheOutputCannotBeOpened) {
    recorder_.FileFormat = ffSer;
    TRecordingRequest r;
    r.Down = true;
    r.CaptureDir = folder_;
    EXPECT_EQ(CaptureButtonClick(r, recorder_, capture_), roNoTarget);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], RecordingTexts.SetAviFile);

    for (const std::int32_t format : {ffSer, ffAvi}) {
        Queue(64, 48, 1);
        EXPECT_EQ(Start(format, 3, false, 640, 480, folder_ + "/missing"), roOpenFailed);
        EXPECT_EQ(messages_.back(), RecordingTexts.AviError);
        EXPECT_EQ(recorder_.OutputState, osIdle);
        EXPECT_EQ(capture_.Recording, 0);
        EXPECT_EQ(QueuedFrameCount(), 0u); // flushed before the output was tried
    }
    EXPECT_EQ(messages_.size(), 3u);
}

TEST_F(RecorderTest, BinningDividesTheFrameSizeAndAZeroTypeBecomesAvi) {
    Binning = 2;
    ASSERT_EQ(Start(ffSer, 1, false, 1024, 768), roStarted);
    Binning = 1;
    const std::vector<unsigned char> header = ReadAll(Name("00000", ".SER"));
    ASSERT_GE(header.size(), 178u);
    EXPECT_EQ(Le32(header, 26), 512u);
    EXPECT_EQ(Le32(header, 30), 384u);
    recorder_.StopCapture(reExit);

    ASSERT_EQ(Start(0, 1), roStarted);
    EXPECT_EQ(recorder_.FileFormat, ffAvi);
    EXPECT_TRUE(fs::exists(Name("00000", ".AVI")));
}

// One output type with the overlay on or off: whether the written frame differs from the plain frame.
struct OverlayCase {
    const char* name;
    std::int32_t format;
    bool visible;
    bool marked;
};

class RecorderOverlayTest : public RecorderTest, public testing::WithParamInterface<OverlayCase> {};

TEST_P(RecorderOverlayTest, StampsTheOverlayOnConvertedFramesOnly) {
    const OverlayCase& c = GetParam();
    OverlayVisible = c.visible ? 1 : 0;
    ASSERT_EQ(Start(c.format, 1), roStarted);
    Queue(640, 480, 100, true, "OVERLAY 12:34:56");
    recorder_.ProcessFrame();
    recorder_.ProcessFrame();
    ASSERT_EQ(recorder_.OutputState, osIdle);
    ASSERT_EQ(recorder_.FramesWritten, 1);

    std::vector<unsigned char> pixels;
    switch (c.format) {
    case ffSer: {
        const std::vector<unsigned char> file = ReadAll(Name("00000", ".SER"));
        if (file.size() == 178u + 640u * 480u) pixels.assign(file.begin() + 178, file.end());
        break;
    }
    case ffBmp:
        pixels = BmpPixels(ReadAll(Name("00000", ".BMP")));
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u);
        break;
    case ffFits:
        pixels = FitsPixels(ReadAll(Name("00000", ".FIT")), 640u * 480u);
        break;
    default:
        pixels = AviFirstFrame(ReadAll(Name("00000", ".AVI")));
        ASSERT_EQ(pixels.size(), 640u * 480u * 3u);
        break;
    }
    ASSERT_FALSE(pixels.empty());
    std::size_t changed = 0;
    for (const unsigned char p : pixels)
        changed += p != 100;
    if (c.marked)
        EXPECT_GT(changed, 0u);
    else
        EXPECT_EQ(changed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, RecorderOverlayTest,
                         testing::Values(OverlayCase{"ser_visible", ffSer, true, false},
                                         OverlayCase{"bmp_visible", ffBmp, true, true},
                                         OverlayCase{"bmp_hidden", ffBmp, false, false},
                                         OverlayCase{"fits_visible", ffFits, true, true},
                                         OverlayCase{"fits_hidden", ffFits, false, false},
                                         OverlayCase{"avi_visible", ffAvi, true, true},
                                         OverlayCase{"avi_hidden", ffAvi, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, MonoFramesBecomeGreyBitmapsWithTheFirstRowAtTheBottom) {
    ASSERT_EQ(Start(ffBmp, 1), roStarted);
    Queue(64, 48, 0);
    recorder_.ProcessFrame();
    const std::vector<unsigned char> pixels = BmpPixels(ReadAll(Name("00000", ".BMP")));
    ASSERT_EQ(pixels.size(), 64u * 48u * 3u);
    // The file's first row is the bottom row, the frame's first row.
    const std::vector<unsigned char> frame = Expected(64, 48, 0);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        ASSERT_EQ(pixels[3 * i], frame[i]) << "pixel " << i;
        ASSERT_EQ(pixels[3 * i + 1], frame[i]) << "pixel " << i;
        ASSERT_EQ(pixels[3 * i + 2], frame[i]) << "pixel " << i;
    }
}

TEST_F(RecorderTest, ColourFramesGiveOneRowFewer) {
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
    recorder_.ColorMode = 1;
    // A recording keeps its output type: one recording of each.
    for (const std::int32_t format : {ffBmp, ffFits}) {
        ASSERT_EQ(Start(format, 1), roStarted);
        Queue(640, 480, 0);
        recorder_.ProcessFrame();
        ASSERT_FALSE(recorder_.RecordingOpen());
    }
    recorder_.ColorMode = 0;
    capture_test::UnloadCameraDll();

    const std::vector<unsigned char> bmp = ReadAll(Name("00000", ".BMP"));
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(Le32(bmp, 18), 640u);
    EXPECT_EQ(Le32(bmp, 22), 479u);
    const std::vector<unsigned char> fits = ReadAll(Name("00000", ".FIT"));
    EXPECT_EQ(fits.size(), 321u * 2880u);
    EXPECT_NE(std::string(fits.begin(), fits.begin() + 2880).find("NAXIS2  =                  479"),
              std::string::npos);
}

TEST_F(RecorderTest, ABmpFileThatCannotBeCreatedEndsTheRecordingOnceAndDropsTheFrame) {
    ASSERT_EQ(Start(ffBmp, 5, false, 640, 480, folder_ + "/missing"), roStarted);
    Queue(64, 48, 1);
    Queue(64, 48, 2);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(recorder_.FramesWritten, 0);
    EXPECT_EQ(recorder_.FramesToGo, 0);
    EXPECT_EQ(capture_.Recording, 0);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(QueuedFrameCount(), 0u) << "the frame left over is freed when the recording ends";
    // Later steps find the recorder idle and leave the queue alone.
    Queue(64, 48, 3);
    recorder_.ProcessFrame();
    EXPECT_EQ(Status(), "Idle");
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(QueuedFrameCount(), 1u);
}

TEST_F(RecorderTest, EndingTheProgramDuringARecordingLeavesValidSerAndAviFiles) {
    // The program's exit routine, with this recorder as the program's and no capture thread; the
    // settings it writes go to a folder of this test.
    const std::string registry = folder_ + "/registry";
    fs::create_directory(registry);
    const char* oldRegistry = std::getenv("SKARVEL_REGISTRY_DIR");
    const std::string savedRegistry = oldRegistry ? oldRegistry : "";
    setenv("SKARVEL_REGISTRY_DIR", registry.c_str(), 1);
    TAVIExport* const savedExport = ExportThread;
    TVideoCapture* const savedCapture = CaptureThread;
    ExportThread = &recorder_;
    CaptureThread = nullptr;

    for (const std::int32_t format : {ffSer, ffAvi}) {
        ASSERT_EQ(Start(format, 10), roStarted);
        for (int i = 0; i < 3; ++i)
            Queue(640, 480, i);
        for (int i = 0; i < 3; ++i)
            recorder_.ProcessFrame();
        SaveSettingsOnExit();
        EXPECT_EQ(recorder_.OutputState, osIdle);
        EXPECT_EQ(recorder_.Running, 0);
    }

    ExportThread = savedExport;
    CaptureThread = savedCapture;
    if (oldRegistry)
        setenv("SKARVEL_REGISTRY_DIR", savedRegistry.c_str(), 1);
    else
        unsetenv("SKARVEL_REGISTRY_DIR");

    const std::vector<unsigned char> ser = ReadAll(Name("00000", ".SER"));
    EXPECT_EQ(ser.size(), 178u + 3u * 640u * 480u);
    EXPECT_EQ(Le32(ser, 38), 3u);
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    for (const char* ext : {".SER", ".AVI"}) {
        const std::string out = FfprobeFrames(Name("00000", ext));
        EXPECT_NE(out.find("width=640"), std::string::npos) << ext << ": " << out;
        EXPECT_NE(out.find("height=480"), std::string::npos) << ext << ": " << out;
        EXPECT_NE(out.find("nb_read_frames=3"), std::string::npos) << ext << ": " << out;
    }
}

TEST_F(RecorderTest, AStartWhileTheLastOutputIsStillOpenClosesItFirst) {
    ASSERT_EQ(Start(ffSer, 0, false, 64, 48), roStarted);
    Queue(64, 48, 1);
    recorder_.ProcessFrame();
    Stop();
    ASSERT_EQ(Start(ffSer, 0), roStarted); // before the step that would have closed it
    recorder_.StopCapture(reExit);
    EXPECT_EQ(Le32(ReadAll(Name("00000", ".SER")), 38), 1u);
    EXPECT_EQ(Le32(ReadAll(Name("00001", ".SER")), 38), 0u);
}

// ---------------------------------------------------------------------------------------------
// The main window's record step over this recorder

class RecordStepTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        RecordStepPending = false;
        window_ = std::make_unique<TForm>(nullptr);
        window_->OnMessage(WM_RECORDFRAME, [this](TMessage&) {
            ++steps_;
            RecordStep(window_->GetHandle(), &recorder_, budgetMs_);
        });
    }
    void TearDown() override {
        FreeMemoryFloor = DefaultFreeMemoryFloor;
        window_.reset();
        RecordStepPending = false;
        RecorderTest::TearDown();
    }
    // What the capture thread and WMNewFrame do for one frame while recording.
    void Arrive(int width, int height, int value) {
        Queue(width, height, value);
        NewFrameStep(window_->GetHandle(), false, capture_.Recording != 0 || recorder_.RecordingOpen(), 0);
    }

    std::unique_ptr<TForm> window_;
    std::uint32_t budgetMs_ = 0; // one frame a step
    int steps_ = 0;
};

// A writer slower than the camera: frames pile up, but only one record step waits in the queue of
// messages, so the end of the program comes right after it instead of after every frame.
TEST_F(RecordStepTest, TheEndComesBeforeABacklogOfRecordSteps) {
    constexpr int N = 12;
    ASSERT_EQ(Start(ffAvi, 0, false, 640, 480), roStarted);
    for (int i = 0; i < N; ++i)
        Arrive(640, 480, i);
    PostQuitMessage(0);
    RunMessageLoop();
    EXPECT_EQ(steps_, 1) << "one record step ran before the end";
    EXPECT_EQ(recorder_.FramesWritten, 1);
    EXPECT_EQ(QueuedFrameCount(), static_cast<std::size_t>(N - 1));
    const int written = recorder_.FramesWritten;
    recorder_.StopCapture(reExit); // the exit routine's last step
    ProcessPendingMessages();
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_NE(FfprobeFrames(Name("00000", ".AVI")).find("nb_read_frames=" + std::to_string(written)),
              std::string::npos);
}

// Once the program is ending, a record step still in the queue of messages writes nothing: the exit
// routine closes the output. Ending the application cannot be undone, so this runs in a child.
TEST_F(RecordStepTest, AStepOnceTheProgramIsEndingWritesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (Start(ffSer, 0, false, 64, 48) != roStarted) std::_Exit(2);
            Arrive(64, 48, 1);
            Application->Terminate();
            ProcessPendingMessages();
            std::_Exit(steps_ == 1 && recorder_.FramesWritten == 0 && QueuedFrameCount() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(RecordStepTest, StepsGoOnUntilTheQueueIsEmpty) {
    ASSERT_EQ(Start(ffSer, 0, false, 64, 48), roStarted);
    for (int i = 0; i < 5; ++i)
        Arrive(64, 48, i);
    ASSERT_TRUE(PumpUntil([&] { return QueuedFrameCount() == 0 && !RecordStepPending; }));
    EXPECT_EQ(recorder_.FramesWritten, 5);
    EXPECT_EQ(steps_, 5);
    budgetMs_ = 60000; // a budget that never runs out: one step writes them all
    for (int i = 0; i < 5; ++i)
        Arrive(64, 48, i);
    ASSERT_TRUE(PumpUntil([&] { return QueuedFrameCount() == 0 && !RecordStepPending; }));
    EXPECT_EQ(recorder_.FramesWritten, 10);
    EXPECT_EQ(steps_, 6);
}

TEST_F(RecordStepTest, LowFreeMemoryEndsTheRecordingInOrderWithItsMessage) {
    ASSERT_EQ(Start(ffSer, 0, false, 64, 48), roStarted);
    Arrive(64, 48, 1);
    ASSERT_TRUE(PumpUntil([&] { return recorder_.FramesWritten == 1 && !RecordStepPending; }));
    FreeMemoryFloor = ~std::uint64_t{0};
    for (int i = 0; i < 3; ++i)
        Arrive(64, 48, i);
    // Below the floor the capture takes no more frames for the recording; what it has captured is
    // written all the same.
    ASSERT_TRUE(PumpUntil([&] { return recorder_.FramesWritten == 4 && !RecordStepPending; }));
    EXPECT_EQ(capture_.FramesToCapture, 0);
    EXPECT_TRUE(messages_.empty());
    // The capture thread's word that it took its last frame ends the recording.
    capture_.CaptureDone = recorder_.Generation;
    NewFrameStep(window_->GetHandle(), false, capture_.Recording != 0 || recorder_.RecordingOpen(), 0);
    ASSERT_TRUE(PumpUntil([&] { return recorder_.OutputState == osIdle && !RecordStepPending; }));
    Arrive(64, 48, 9); // a frame still on its way finds the recording ended
    ProcessPendingMessages();
    const AnsiString text = Format(RecordingTexts.LowMemory, {4});
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], text);
    EXPECT_NE(text.find("4 frames"), AnsiString::npos) << text;
    EXPECT_EQ(Status(), text);
    EXPECT_EQ(capture_.Recording, 0);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(recorder_.FramesWritten, 4);
    EXPECT_EQ(Le32(ReadAll(Name("00000", ".SER")), 38), 4u);
}

// A pending end of the program stops a frame's write at its next slice: the frame stays queued and
// uncounted, and the file the exit routine closes holds exactly the frames written before it (a FITS
// or BMP frame cut off goes with its file). While no end is pending, a paused frame goes on where it
// stopped (a FITS or BMP frame in the file it began, which stays meanwhile).
struct TPendingEndCase {
    const char* Name;
    std::int32_t Format;
    bool EndStays; // false: the pause is lifted and the frame written on
};

class PendingEndTest : public RecorderTest, public testing::WithParamInterface<TPendingEndCase> {};

TEST_P(PendingEndTest, AFrameStopsAtTheNextSliceAndTheFileHoldsTheFramesBefore) {
    // Three SER slices, nine AVI slices, nine BMP bands, six FITS bands.
    constexpr int width = 1024, height = 768;
    // A mono FITS file: the header block and one plane in whole blocks.
    constexpr std::size_t fitsBytes = 2880u + (width * height + 2879u) / 2880u * 2880u;
    const TPendingEndCase& c = GetParam();
    ASSERT_EQ(Start(c.Format, 0, false, width, height), roStarted);
    Queue(width, height, 1);
    Queue(width, height, 2);
    int asked = 0;
    bool ending = false;
    recorder_.EndPending = [&] {
        ++asked;
        return ending;
    };
    recorder_.ProcessFrame();
    ASSERT_EQ(recorder_.FramesWritten, 1);
    ASSERT_GT(asked, 0) << "a pending end is looked for between slices";
    asked = 0;
    recorder_.EndPending = [&] { return ending = ending || ++asked == 2; };
    recorder_.ProcessFrame();
    EXPECT_EQ(asked, 2) << "the write stopped at the slice after the end came";
    EXPECT_EQ(recorder_.FramesWritten, 1);
    EXPECT_EQ(QueuedFrameCount(), 1u);
    const char* extension = c.Format == ffFits ? ".FIT" : ".BMP";
    if (c.Format == ffFits || c.Format == ffBmp) {
        // The paused frame's file stays, with the bands written so far.
        std::error_code ec;
        const std::uintmax_t part = fs::file_size(Name("00001", extension), ec);
        EXPECT_FALSE(ec) << "the paused frame's file is gone";
        EXPECT_GT(part, 2880u);
        EXPECT_LT(part, c.Format == ffFits ? fitsBytes : 54u + 3u * width * height);
    }
    if (!c.EndStays) {
        ending = false;
        recorder_.EndPending = [] { return false; };
        recorder_.ProcessFrame();
        EXPECT_EQ(recorder_.FramesWritten, 2);
        EXPECT_EQ(QueuedFrameCount(), 0u);
    }
    const std::uint32_t frames = c.EndStays ? 1 : 2;
    recorder_.StopCapture(reExit);
    if (c.Format == ffFits || c.Format == ffBmp) {
        // A file per frame: the cut-off one went, and a resumed frame is whole under its number.
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder_))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            EXPECT_EQ(files[i], Name(i == 0 ? "00000" : "00001", extension));
            const std::vector<unsigned char> file = ReadAll(files[i]);
            if (c.Format == ffFits) {
                // One plane of the frame's rows, bottom row first.
                EXPECT_EQ(file.size(), fitsBytes) << files[i];
                EXPECT_TRUE(FitsPixels(file, width * height) ==
                            Expected(width, height, static_cast<int>(i) + 1))
                    << files[i];
                continue;
            }
            const std::vector<unsigned char> pixels = BmpPixels(file);
            ASSERT_EQ(pixels.size(), 3u * width * height);
            // The frame's bottom-up rows, each grey pixel as three equal bytes.
            std::vector<unsigned char> grey;
            for (const unsigned char v : Expected(width, height, static_cast<int>(i) + 1))
                grey.insert(grey.end(), 3, v);
            EXPECT_TRUE(pixels == grey) << files[i];
        }
    } else if (c.Format == ffSer) {
        const std::vector<unsigned char> ser = ReadAll(Name("00000", ".SER"));
        ASSERT_EQ(ser.size(), 178u + frames * width * height);
        EXPECT_EQ(Le32(ser, 38), frames);
        const auto frame = [&](std::uint32_t i) {
            return std::vector<unsigned char>(ser.begin() + 178 + i * width * height,
                                              ser.begin() + 178 + (i + 1) * width * height);
        };
        EXPECT_EQ(frame(0), Expected(width, height, 1));
        if (frames == 2) {
            EXPECT_EQ(frame(1), Expected(width, height, 2));
        }
    } else {
        const std::vector<unsigned char> avi = ReadAll(Name("00000", ".AVI"));
        const std::size_t frameBytes = static_cast<std::size_t>(width) * 3 * height;
        ASSERT_EQ(avi.size(), 224u + frames * (8 + frameBytes) + 8 + 16 * frames);
        EXPECT_EQ(Le32(avi, 4), avi.size() - 8);
        EXPECT_EQ(Le32(avi, 48), frames) << "the header's frame count";
        if (HaveFfprobe()) {
            const std::string out = FfprobeFrames(Name("00000", ".AVI"));
            EXPECT_NE(out.find("nb_read_frames=" + std::to_string(frames)), std::string::npos) << out;
        }
    }
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PendingEndTest,
    testing::Values(TPendingEndCase{"SerEnding", ffSer, true}, TPendingEndCase{"SerResumed", ffSer, false},
                    TPendingEndCase{"AviEnding", ffAvi, true}, TPendingEndCase{"AviResumed", ffAvi, false},
                    TPendingEndCase{"BmpEnding", ffBmp, true}, TPendingEndCase{"BmpResumed", ffBmp, false},
                    TPendingEndCase{"FitsEnding", ffFits, true},
                    TPendingEndCase{"FitsResumed", ffFits, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// An end signal that comes while a frame is written stops the write at its next slice, and the
// record step serves it before it could post another step, whatever the loop would serve first.
// The signal's route stays in the process, so this runs in a child.
TEST_F(RecordStepTest, ASignalDuringAWriteEndsTheProgramBeforeTheNextSlice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int served = 0;
            RouteEndSignals([&] {
                ++served;
                Application->Terminate();
            });
            if (Start(ffSer, 0, false, 2048, 1536) != roStarted) std::_Exit(2);
            Arrive(2048, 1536, 1);
            Arrive(2048, 1536, 2);
            int asked = 0;
            // The signal comes during the second frame's third slice.
            recorder_.EndPending = [&] {
                if (++asked == 14) raise(SIGTERM);
                return ProgramEndPending();
            };
            budgetMs_ = 60000;
            ProcessPendingMessages();
            const bool stopped = steps_ == 1 && served == 1 && asked >= 14 && recorder_.FramesWritten == 1 &&
                                 QueuedFrameCount() == 1 && !RecordStepPending;
            recorder_.StopCapture(reExit);
            const std::vector<unsigned char> ser = ReadAll(Name("00000", ".SER"));
            const bool whole = ser.size() == 178u + 2048u * 1536u && Le32(ser, 38) == 1u;
            std::_Exit(stopped ? (whole ? 0 : 4) : 3);
        },
        testing::ExitedWithCode(0), "");
}

// A stand-in for the AVI library that counts frames per file and creates the files by name.
struct AviStandIn {
    static inline std::vector<std::string> names;
    static inline std::map<std::intptr_t, int> frames;
    static inline std::vector<std::intptr_t> closed;
    static inline int failCreateAt = 0; // the n-th create fails (0: none)

    static std::intptr_t Create(const char* name, HBITMAP) {
        names.emplace_back(name);
        if (failCreateAt == static_cast<int>(names.size())) return -1;
        std::ofstream(name) << "avi";
        return static_cast<std::intptr_t>(100 + names.size());
    }
    static int Add(std::intptr_t avi, HBITMAP) {
        ++frames[avi];
        return 1;
    }
    static int Close(std::intptr_t avi) {
        closed.push_back(avi);
        return frames[avi];
    }
};

class AviSplitTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        saved_ = AviEntries;
        AviEntries = {&AviStandIn::Create, &AviStandIn::Add, &AviStandIn::Close};
        AviStandIn::names.clear();
        AviStandIn::frames.clear();
        AviStandIn::closed.clear();
        AviStandIn::failCreateAt = 0;
    }
    void TearDown() override {
        RecorderTest::TearDown();
        AviEntries = saved_;
    }
    TAviEntries saved_;
};

TEST_F(AviSplitTest, The224thFrameOf9437184BytesStartsTheSecondFile) {
    recorder_.BasePath = folder_ + "/CAPTURE";
    recorder_.OutputState = recorder_.OpenAviOutput(nullptr);
    ASSERT_EQ(recorder_.OutputState, 101);
    for (int i = 0; i < 223; ++i)
        ASSERT_TRUE(recorder_.AddAviOutputFrame(nullptr, 9437184));
    EXPECT_EQ(AviStandIn::frames[101], 223);
    EXPECT_EQ(AviStandIn::names.size(), 1u);
    EXPECT_GT(AviBytes, AviSplitLimit);

    ASSERT_TRUE(recorder_.AddAviOutputFrame(nullptr, 9437184));
    EXPECT_EQ(AviStandIn::frames[101], 223);
    EXPECT_EQ(AviStandIn::frames[102], 1);
    ASSERT_EQ(AviStandIn::closed.size(), 1u);
    EXPECT_EQ(AviStandIn::closed[0], 101);
    ASSERT_EQ(AviStandIn::names.size(), 2u);
    EXPECT_EQ(AviStandIn::names[0], Name("00000", ".AVI"));
    EXPECT_EQ(AviStandIn::names[1], Name("00001", ".AVI"));
    EXPECT_EQ(recorder_.OutputState, 102);
    EXPECT_EQ(AviBytes, 9437184);

    recorder_.CloseAviOutput();
    EXPECT_EQ(AviStandIn::closed.back(), 102);
    EXPECT_EQ(recorder_.OutputState, osIdle);
}

TEST_F(AviSplitTest, ANewFileThatCannotBeCreatedAtASplitEndsTheRecording) {
    AviStandIn::failCreateAt = 2;
    ASSERT_EQ(Start(ffAvi, 0, false, 64, 48), roStarted);
    Queue(64, 48, 1);
    Queue(64, 48, 2);
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.FramesWritten, 1);
    AviBytes = AviSplitLimit + 1;
    recorder_.ProcessFrame();
    EXPECT_EQ(recorder_.OutputState, osIdle);
    EXPECT_EQ(recorder_.FramesWritten, 1);
    EXPECT_EQ(capture_.Recording, 0);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(AviStandIn::closed.size(), 1u); // the first file, closed once
    EXPECT_EQ(QueuedFrameCount(), 0u);
}

// The whole road with the simulated camera: the capture thread queues frames of the test scene, whose
// first four bytes carry the camera's frame number, and the recorder writes them as the main window
// would, one step per queued frame.
TEST_F(RecorderTest, ACountRecordingFromTheSimulatedCameraWritesExactlyNFramesInOrder) {
    setenv("SKARVEL_SIM_SCENE", "test", 1);
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    setenv("SKARVEL_SIM_SENSOR", "mono", 1);
    ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
    StaticCallChecked();
    ASSERT_TRUE(capture_.ConnectCamera());
    constexpr int Left = 704, StartRow = 528, N = 40;
    capture_.SetSubframe(640, 480, Left, StartRow);
    capture_.ExposureTime = 1;
    capture_.Start();
    ASSERT_TRUE(
        WaitFor([&] { return capture_.Running != 0 && QueuedFrameCount() > 0; }, std::chrono::seconds(10)));

    ASSERT_EQ(Start(ffSer, N), roStarted);
    capture_.ExposureTime = 1;
    const bool done = WaitFor(
        [&] {
            if (OldestFrame()) recorder_.ProcessFrame();
            return recorder_.OutputState == osIdle;
        },
        std::chrono::seconds(30));
    capture_.StopAndWait(3000);
    FlushFrames();
    capture_test::UnloadCameraDll();
    unsetenv("SKARVEL_SIM_SCENE");
    ASSERT_TRUE(done);

    EXPECT_EQ(recorder_.FramesWritten, N);
    const std::vector<unsigned char> file = ReadAll(Name("00000", ".SER"));
    constexpr std::size_t FrameBytes = 640u * 480u;
    ASSERT_EQ(file.size(), 178u + N * FrameBytes);
    EXPECT_EQ(Le32(file, 38), static_cast<std::uint32_t>(N));
    std::uint32_t previous = 0;
    for (int i = 0; i < N; ++i) {
        const std::size_t at = 178 + i * FrameBytes;
        const std::uint32_t number = Le32(file, at);
        if (i > 0) {
            EXPECT_EQ(number, previous + 1) << "frame " << i;
        }
        previous = number;
        // Rows as captured: the bottom row first, the scene's value at each pixel.
        for (const auto& [x, y] :
             {std::pair{10, 0}, std::pair{639, 0}, std::pair{0, 1}, std::pair{321, 479}}) {
            const auto expected = static_cast<unsigned char>((Left + x + 3 * (StartRow + y)) & 0xFF);
            EXPECT_EQ(file[at + static_cast<std::size_t>(y) * 640 + x], expected)
                << "frame " << i << " pixel " << x << "," << y;
        }
    }
}

} // namespace
