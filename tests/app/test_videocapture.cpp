// Capture thread against the simulated camera in fast mode: binned frame sizes, the sub-frame held
// while recording, the interval ring, overlay texts, solar marking, a failed allocation, and stops
// that end every blocking state at once.
#include "Globals.h"
#include "MemoryCapture.h"
#include "testing/base/AllocationTesting.h"
#include "VideoCapture.h"
#include "capture_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using capture_test::WaitUntil;

class CaptureThreadTest : public testing::Test {
protected:
    // Every global the capture thread reads is reset before any thread starts. A value left by an
    // earlier test therefore cannot change binning, solar marking, focus-aid pausing or allocation
    // faults.
    void SetUp() override {
        capture_test::OpenSimulatedCamera();
        FlushFrames();
        Binning = 1;
        SolarMode = 0;
        FocusWindowShown = 0;
        AllocationTesting::FrameAllocFaults = 0;
        SetOverlaySettings(TOverlaySettings{});
    }

    // The thread is stopped and deleted before the queue is flushed and the camera restored, so no
    // late pass can queue a frame after cleanup. SaturationLimit and SaturationShade are put back
    // to 255 only here, not in SetUp.
    void TearDown() override {
        if (capture) {
            EXPECT_TRUE(capture->StopAndWait(1000));
            delete capture;
        }
        FlushFrames();
        capture_test::RestoreSimulatedCamera();
        Binning = 1;
        SolarMode = 0;
        SaturationLimit = 255;
        SaturationShade = 255;
        FocusWindowShown = 0;
        AllocationTesting::FrameAllocFaults = 0;
        SetOverlaySettings(TOverlaySettings{});
    }

    // Starts a capture thread on a sub-frame; a short delay keeps the queue small in fast mode.
    TVideoCapture* Start(int width, int height, int delayMs = 2) {
        // The fields are set before Start, so the first pass already uses this sub-frame, a
        // one-unit exposure and the given delay.
        capture = new TVideoCapture();
        capture->SetSubframe(width, height, 0, 0);
        capture->ExposureTime = 1;
        capture->FrameDelay = delayMs;
        capture->Start();
        return capture;
    }

    // WaitUntil polls the shared queue count. It returns false if the count never reaches the
    // target, and the callers turn that into a failed assertion.
    static bool FramesQueued(std::size_t count) {
        return WaitUntil([count] { return QueuedFrameCount() >= count; });
    }

    TVideoCapture* capture = nullptr;
};

// Binning 2 halves each side of the sub-frame: 1024 x 768 becomes 512 x 384.
TEST_F(CaptureThreadTest, BinningTwoQueuesFramesOfHalfTheSubframe) {
    Binning = 2;
    Start(1024, 768);
    ASSERT_TRUE(FramesQueued(2));
    const ImageLst* frame = NewestFrame();
    EXPECT_EQ(frame->Width, 512);
    EXPECT_EQ(frame->Height, 384);
}

TEST_F(CaptureThreadTest, BinningOneQueuesTheSubframeSize) {
    Start(640, 480);
    ASSERT_TRUE(FramesQueued(1));
    EXPECT_EQ(NewestFrame()->Width, 640);
    EXPECT_EQ(NewestFrame()->Height, 480);
}

TEST_F(CaptureThreadTest, RunsAtTheHighestPriority) {
    Start(64, 32);
    ASSERT_TRUE(FramesQueued(1));
    EXPECT_EQ(capture->GetPriority(), tpHighest);
    EXPECT_EQ(capture->Running, 1);
}

TEST_F(CaptureThreadTest, TheSubframeStaysFixedWhileRecording) {
    Start(640, 480);
    ASSERT_TRUE(FramesQueued(1));
    // The flag is raised only after a first frame exists, so the thread is already inside its
    // loop.
    capture->Recording = 1;
    // Two whole passes begin after the flag is up, so no pass still takes the pending sub-frame.
    FlushFrames();
    ASSERT_TRUE(FramesQueued(2));
    // The request arrives while recording. The next four queued frames must all still be 640 x
    // 480.
    capture->SetSubframe(320, 240, 0, 0);
    FlushFrames();
    ASSERT_TRUE(FramesQueued(4));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(OldestFrame()->Width, 640);
        EXPECT_EQ(OldestFrame()->Height, 480);
        PopFrame();
    }
    // Once recording drops, a later pass takes the pending 320 x 240 sub-frame, so the newest
    // frame eventually shows it.
    capture->Recording = 0;
    EXPECT_TRUE(WaitUntil([] {
        const ImageLst* f = NewestFrame();
        return f && f->Width == 320 && f->Height == 240;
    }));
}

TEST_F(CaptureThreadTest, FramesCarryTheOverlayTextOfTheirExposure) {
    TOverlaySettings settings;
    // An empty format with the prefix "M42" gives " M42", a blank and then the prefix. Both the
    // frame's TimeStamp and the global overlay text must carry it.
    settings.DateFormat = "";
    settings.Prefix = "M42";
    SetOverlaySettings(settings);
    Start(64, 32);
    ASSERT_TRUE(FramesQueued(1));
    EXPECT_EQ(NewestFrame()->TimeStamp, " M42");
    EXPECT_EQ(GetOverlayText(), " M42");
}

TEST_F(CaptureThreadTest, SolarModeMarksPixelsAboveTheLimit) {
    // With the limit at 0, every non-zero pixel counts as above the limit and becomes the shade 7.
    // Zero pixels stay 0, so only the values 0 and 7 may appear.
    SolarMode = 1;
    SaturationLimit = 0;
    SaturationShade = 7;
    Start(64, 32);
    ASSERT_TRUE(FramesQueued(1));
    const ImageLst* frame = NewestFrame();
    int marked = 0;
    for (int i = 0; i < frame->Width * frame->Height; ++i) {
        ASSERT_TRUE(frame->Data[i] == 0 || frame->Data[i] == 7) << "pixel " << i;
        marked += frame->Data[i] == 7;
    }
    EXPECT_GT(marked, 0);
}

TEST_F(CaptureThreadTest, AFailedAllocationDropsOnePassAndCaptureGoesOn) {
    // One injected fault is consumed, which takes the counter to 0. The thread still queues two
    // frames and keeps Running at 1.
    AllocationTesting::FrameAllocFaults = 1;
    Start(64, 32);
    ASSERT_TRUE(FramesQueued(2));
    EXPECT_EQ(AllocationTesting::FrameAllocFaults, 0);
    EXPECT_EQ(capture->Running, 1);
}

// ---- Stops: each blocking state ends within the bounded wait.

TEST_F(CaptureThreadTest, StopEndsAnExposureThatNeverFinishes) {
    // In the "stuck" mode the simulated exposure never completes. A non-null ExposureSem shows the
    // thread is blocked waiting on it.
    capture_test::OpenSimulatedCamera("stuck");
    Start(64, 32);
    ASSERT_TRUE(WaitUntil([this] { return capture->ExposureSem.load() != nullptr; }));
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_TRUE(capture->StopAndWait(1000));
    // The stop releases the wait, but the interrupted pass must not queue a partial frame.
    EXPECT_EQ(QueuedFrameCount(), 0u) << "the cut-short exposure is not queued";
}

TEST_F(CaptureThreadTest, StopEndsTheFocusAidPause) {
    FocusWindowShown = 1;
    // With the focus aid shown and no frame delay, the thread pauses after its frame. The stop
    // must end that pause too.
    Start(64, 32, 0);
    ASSERT_TRUE(FramesQueued(1));
    EXPECT_TRUE(capture->StopAndWait(1000));
}

TEST_F(CaptureThreadTest, StopEndsALongFrameDelay) {
    // The delay is 600000 ms, yet the stop must end it within 1000 ms, leaving exactly the one
    // frame queued before the wait.
    Start(64, 32, 600000);
    ASSERT_TRUE(FramesQueued(1));
    EXPECT_TRUE(capture->StopAndWait(1000));
    EXPECT_EQ(QueuedFrameCount(), 1u);
}

TEST_F(CaptureThreadTest, StopRightAfterTheStartEndsTheThread) {
    // Ten rounds vary the timing between Start and the stop. Each thread object is destroyed on
    // the stack only after its stop succeeded.
    for (int i = 0; i < 10; ++i) {
        TVideoCapture thread;
        thread.SetSubframe(64, 32, 0, 0);
        thread.Start();
        EXPECT_TRUE(thread.StopAndWait(1000)) << "round " << i;
    }
}

TEST_F(CaptureThreadTest, AThreadStoppedBeforeItsStartNeverRuns) {
    TVideoCapture thread;
    // The thread was never started, yet the stop still reports success within the wait.
    EXPECT_TRUE(thread.StopAndWait(1000));
}

// ---- Frame-interval ring

TEST(FrameIntervalRing, TheFirstPassRecordsNoIntervalAndTheSixthOverwritesTheFirstSlot) {
    // The ring is global state shared with other tests, so it is zeroed first.
    for (auto& t : FrameTimes)
        t = 0;
    FrameTimeIndex = 0;
    std::uint64_t last = 0;
    // The first call only sets last. No slot is written and the index stays 0.
    RecordFrameInterval(1000, last);
    for (const auto& t : FrameTimes)
        EXPECT_EQ(t, 0u);
    EXPECT_EQ(FrameTimeIndex, 0);
    // Intervals 10, 20, 30, 40, 50, 60.
    std::uint64_t now = 1000;
    for (int k = 1; k <= 6; ++k)
        RecordFrameInterval(now += 10 * k, last);
    EXPECT_EQ(FrameTimes[0], 60u);
    EXPECT_EQ(FrameTimes[1], 20u);
    EXPECT_EQ(FrameTimes[2], 30u);
    EXPECT_EQ(FrameTimes[3], 40u);
    EXPECT_EQ(FrameTimes[4], 50u);
    EXPECT_EQ(FrameTimeIndex, 1);
    EXPECT_EQ(last, now);
}

TEST(FrameIntervalRing, IntervalsAreTakenFromTheSixtyFourBitClock) {
    for (auto& t : FrameTimes)
        t = 0;
    FrameTimeIndex = 0;
    std::uint64_t last = 0xFFFFFFF0ull; // the 32-bit clock would wrap here
    // The interval is 0x100000010 - 0xFFFFFFF0 = 0x20, which shows the full 64-bit difference is
    // kept.
    RecordFrameInterval(0x100000010ull, last);
    EXPECT_EQ(FrameTimes[0], 0x20u);
}

// ---- Overlay text

struct OverlayCase {
    // The name becomes the suffix of the generated test name.
    const char* name;
    const char* format;
    const char* prefix;
    int hourOffset;
    const char* text;
};

class OverlayTextTest : public testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayTextTest, BuildsTheTextOfTheExposure) {
    const OverlayCase& c = GetParam();
    TOverlaySettings settings;
    settings.DateFormat = c.format;
    settings.Prefix = c.prefix;
    settings.HourOffset = c.hourOffset;
    // A fixed exposure time of 12/03/2024 21:05:07.089 is used in every case.
    const TDateTime at = EncodeDate(2024, 3, 12) + EncodeTime(21, 5, 7, 89);
    EXPECT_EQ(BuildOverlayText(settings, at), c.text);
}

// Worked cases: 21:05 plus 3 hours is 00:05 on 13/03, and minus 12 hours is 09:05. An offset of 20
// is clamped to 12, so 21 + 12 gives hour 09 on day 13. A blank-only prefix is dropped, while a
// non-blank one is kept untouched after one separating blank.
INSTANTIATE_TEST_SUITE_P(
    Settings, OverlayTextTest,
    testing::Values(OverlayCase{"default_format", "dd/mm/yyyy hh:mm:ss.zzz", "", 0,
                                "12/03/2024 21:05:07.089"},
                    OverlayCase{"format_and_prefix", "hh:mm:ss", "M42", 0, "21:05:07 M42"},
                    OverlayCase{"empty_format_gives_blank_and_prefix", "", "M42", 0, " M42"},
                    OverlayCase{"prefix_kept_as_typed", "", "  M 42 ", 0, "   M 42 "},
                    OverlayCase{"blank_prefix_adds_nothing", "dd/mm/yyyy", "   ", 0, "12/03/2024"},
                    OverlayCase{"nothing_at_all", "", "", 0, ""},
                    OverlayCase{"offset_crosses_midnight", "dd/mm/yyyy hh:mm", "", 3, "13/03/2024 00:05"},
                    OverlayCase{"negative_offset", "hh:mm", "", -12, "09:05"},
                    OverlayCase{"offset_clamped_to_twelve", "dd hh", "", 20, "13 09"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayTextCache, GivesTheTextOfEveryExposureWhateverChanges) {
    // Each step changes one thing (or nothing) from the one before; the text must always be the one
    // made afresh for that step.
    struct TStep {
        const char* What;
        const char* Format;
        const char* Prefix;
        int HourOffset;
        int Millisecond;
    };
    // The last step returns to the first settings, so a stale text from an earlier step would show
    // up as a mismatch.
    const TStep steps[] = {
        {"first", "dd/mm/yyyy hh:mm:ss.zzz", "", 0, 89},
        {"same millisecond", "dd/mm/yyyy hh:mm:ss.zzz", "", 0, 89},
        {"next millisecond", "dd/mm/yyyy hh:mm:ss.zzz", "", 0, 90},
        {"prefix added", "dd/mm/yyyy hh:mm:ss.zzz", "M42", 0, 90},
        {"format changed", "hh:mm:ss", "M42", 0, 90},
        {"hour offset", "hh:mm:ss", "M42", 3, 90},
        {"format emptied", "", "M42", 3, 90},
        {"prefix emptied", "", "", 3, 90},
        {"back to the first", "dd/mm/yyyy hh:mm:ss.zzz", "", 0, 89},
    };
    // A single cache is shared by all steps, so each step runs against whatever the previous one
    // left.
    TOverlayTextCache cache;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        TOverlaySettings settings;
        settings.DateFormat = step.Format;
        settings.Prefix = step.Prefix;
        settings.HourOffset = step.HourOffset;
        const TDateTime at =
            EncodeDate(2024, 3, 12) + EncodeTime(21, 5, 7, static_cast<WORD>(step.Millisecond));
        EXPECT_EQ(cache.TextFor(settings, at), BuildOverlayText(settings, at));
    }
}

} // namespace
