// The main window's frame messages: mono and colour conversion of the newest frame, the raw frame
// copy, paint throttling while recording, an empty queue, and the frame-rate read-out.
#include "CMOSDLL.h"
#include "Globals.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "capture_test_support.h"
#include "preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

// A frame whose pixel (x, row) holds (x * 7 + row * 13) & 0xFF; row 0 is the bottom row.
ImageLst* PatternFrame(int width, int height) {
    // The frame's name is left empty, and each test hands the frame to PushFrame, which queues it
    // for the step under test.
    ImageLst* frame = AllocFrame(width, height, "");
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            frame->Data[row * width + x] = static_cast<BYTE>((x * 7 + row * 13) & 0xFF);
    return frame;
}

// Three bytes per pixel holds only because SetUp gives the preview bitmap the pf24bit format.
const BYTE* Pixel(const TBitmap& bitmap, int x, int y) {
    return static_cast<const BYTE*>(bitmap.ScanLine(y)) + 3 * x;
}

class FrameMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        // Failing to load the camera library stops the test here, before any frame is queued.
        ASSERT_TRUE(LoadCameraDll("qhy5tdll.DLL"));
        // The frame queue outlives each test, so it is emptied here and again in TearDown so that
        // no test sees another's leftover frames.
        FlushFrames();
        // PreviewBitmap is created once and reused by later tests; each step resizes it to the
        // frame it converts.
        if (!PreviewBitmap) {
            PreviewBitmap = new TBitmap();
            PreviewBitmap->SetPixelFormat(pf24bit);
        }
        // Clearing the pending paint, record step and paint tick means every test starts
        // unthrottled, with no message outstanding.
        PreviewPending = -1;
        RecordStepPending = false;
        NextPaintTick = 0;
        FocusWindowShown = 0;
        HistogramShown = 0;
        window = std::make_unique<TForm>(nullptr);
        // These handlers count the posted messages and reset the pending flags as the real
        // handlers would, so the next step can post again.
        window->OnMessage(WM_PAINTFRAME, [this](TMessage&) {
            ++paints;
            PreviewPending = -1; // what the painter does when it has painted
        });
        window->OnMessage(WM_RECORDFRAME, [this](TMessage&) {
            ++records;
            RecordStepPending = false; // what the record step does when it runs
        });
    }

    void TearDown() override {
        capture_test::UnloadCameraDll();
        FlushFrames();
        PreviewPending = -1;
        FocusWindowShown = 0;
        HistogramShown = 0;
    }

    // Delivers what the step posted.
    void Deliver() { Application->ProcessMessages(); }

    std::unique_ptr<TForm> window;
    int paints = 0;
    int records = 0;
};

TEST_F(FrameMessagesTest, AMonoFrameFillsAllThreeChannelsBottomRowFirst) {
    PushFrame(PatternFrame(640, 480));
    NewFrameStep(window->GetHandle(), false, false, 1000);
    ASSERT_EQ(PreviewBitmap->GetWidth(), 640);
    ASSERT_EQ(PreviewBitmap->GetHeight(), 480);
    for (const auto& [x, row] :
         std::vector<std::pair<int, int>>{{0, 0}, {639, 0}, {5, 1}, {321, 200}, {639, 479}}) {
        const BYTE expected = static_cast<BYTE>((x * 7 + row * 13) & 0xFF);
        const BYTE* p = Pixel(*PreviewBitmap, x, 479 - row); // frame row 0 is the bitmap's bottom row
        EXPECT_EQ(p[0], expected) << x << "," << row;
        EXPECT_EQ(p[1], expected);
        EXPECT_EQ(p[2], expected);
    }
}

TEST_F(FrameMessagesTest, EveryMonoPixelOfOddWidthsIsCopiedIntoAllThreeChannels) {
    // Widths that end in every kind of tail after whole blocks of sixteen and of four pixels.
    for (const int width : {4, 12, 16, 36, 52, 2044}) {
        PushFrame(PatternFrame(width, 3));
        NewFrameStep(window->GetHandle(), false, false, 1000);
        ASSERT_EQ(PreviewBitmap->GetWidth(), width);
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < width; ++x) {
                const BYTE expected = static_cast<BYTE>((x * 7 + row * 13) & 0xFF);
                const BYTE* p = Pixel(*PreviewBitmap, x, 2 - row);
                ASSERT_TRUE(p[0] == expected && p[1] == expected && p[2] == expected)
                    << "width " << width << " x " << x << " row " << row;
            }
        // The frame was converted, so a paint is pending; clearing it and draining the posted
        // message lets the next width be converted instead of only freed.
        PreviewPending = -1;
        Deliver();
    }
}

TEST_F(FrameMessagesTest, AColourFrameGoesThroughTheMosaicInterpolationOneRowShorter) {
    ImageLst* frame = PatternFrame(640, 480);
    std::vector<BYTE> direct(640 * 479 * 3);
    // The reference image is built by calling the library's interpolation directly with height
    // 479, which is the expected size of the converted preview.
    CameraEntries.debayerImage(frame->Data, direct.data(), 640, 479);
    PushFrame(frame);
    NewFrameStep(window->GetHandle(), true, false, 1000);
    ASSERT_EQ(PreviewBitmap->GetWidth(), 640);
    ASSERT_EQ(PreviewBitmap->GetHeight(), 479);
    for (int r = 0; r < 479; ++r)
        ASSERT_EQ(std::memcmp(PreviewBitmap->ScanLine(478 - r), direct.data() + r * 640 * 3, 640 * 3), 0)
            << "row " << r;
}

TEST_F(FrameMessagesTest, NotRecordingFreesTheFrameAndAsksForOnePaint) {
    PushFrame(PatternFrame(16, 8));
    NewFrameStep(window->GetHandle(), false, false, 1000);
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(PreviewPending, 1);
    // A frame arriving while the paint is pending is freed but not converted.
    PushFrame(PatternFrame(32, 8));
    // The pending paint from the first step is still outstanding, so the bitmap keeps its width of
    // 16 rather than taking the new frame's 32.
    NewFrameStep(window->GetHandle(), false, false, 1001);
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(PreviewBitmap->GetWidth(), 16);
    Deliver();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(records, 0);
}

TEST_F(FrameMessagesTest, AnEmptyQueueConvertsNothingButStillAsksForAPaint) {
    PushFrame(PatternFrame(16, 8));
    NewFrameStep(window->GetHandle(), false, false, 1000);
    Deliver();
    ASSERT_EQ(paints, 1);
    // The queue is empty at this point, so the bitmap keeps its old contents, yet a second paint
    // message is still posted.
    NewFrameStep(window->GetHandle(), false, false, 1001);
    EXPECT_EQ(PreviewBitmap->GetWidth(), 16);
    Deliver();
    EXPECT_EQ(paints, 2);
}

// 50 frames a second for ten seconds while recording: every frame is handed to the recorder, and
// the preview is painted once per 2000 ms.
TEST_F(FrameMessagesTest, RecordingPaintsAtMostOnceEveryTwoSeconds) {
    std::vector<std::uint64_t> paintTimes;
    // The handler cannot see the loop's clock, so it records a placeholder that the loop
    // overwrites with now once the message is delivered.
    window->OnMessage(WM_PAINTFRAME, [&](TMessage&) {
        paintTimes.push_back(0);
        PreviewPending = -1;
    });
    // One frame every 20 ms from 20 to 10000 makes 500 frames and 500 record steps.
    for (std::uint64_t now = 20; now <= 10000; now += 20) {
        PushFrame(PatternFrame(16, 8));
        const std::size_t before = paintTimes.size();
        NewFrameStep(window->GetHandle(), false, true, now);
        Deliver();
        if (paintTimes.size() > before) paintTimes.back() = now;
    }
    EXPECT_EQ(records, 500);
    EXPECT_EQ(QueuedFrameCount(), 500u) << "recorded frames stay queued for the recorder";
    ASSERT_GE(paintTimes.size(), 2u);
    for (std::size_t i = 1; i < paintTimes.size(); ++i) {
        // With 20 ms steps, a gap over 2000 and at most 2020 can only be 2020 ms, so five paints
        // fit in the ten seconds, for example at 20, 2040, 4060, 6080 and 8100.
        EXPECT_GT(paintTimes[i] - paintTimes[i - 1], 2000u);
        EXPECT_LE(paintTimes[i] - paintTimes[i - 1], 2020u);
    }
    EXPECT_EQ(paintTimes.size(), 5u);
}

TEST_F(FrameMessagesTest, TheRawCopyIsMadeOnlyWhileAToolWindowShows) {
    // The 0xEE fill is a marker; a byte that still reads 0xEE after the step shows that nothing
    // was copied over it.
    std::memset(FrameCopyBuffer, 0xEE, 64);
    PushFrame(PatternFrame(8, 4));
    NewFrameStep(window->GetHandle(), false, false, 1000);
    // The copy's size is updated even when no bytes are copied.
    EXPECT_EQ(FrameCopyWidth, 8);
    EXPECT_EQ(FrameCopyHeight, 4);
    EXPECT_EQ(FrameCopyBuffer[5], 0xEE) << "no copy while neither window shows";

    // Delivering the first paint clears PreviewPending, so the second frame is converted rather
    // than only freed.
    Deliver();
    HistogramShown = 1;
    ImageLst* frame = PatternFrame(12, 4);
    PushFrame(frame);
    // The expected bytes (12 × 4 = 48) are taken before the step, because a step that is not
    // recording frees the frame.
    std::vector<BYTE> expected(frame->Data, frame->Data + 48);
    NewFrameStep(window->GetHandle(), false, false, 1001);
    EXPECT_EQ(FrameCopyWidth, 12);
    EXPECT_EQ(std::memcmp(FrameCopyBuffer, expected.data(), 48), 0);
}

// ---- Frame-rate read-out

struct RateCase {
    const char* name;
    std::uint32_t times[5];
    const char* text;
};

class FrameRateTest : public testing::TestWithParam<RateCase> {};

TEST_P(FrameRateTest, AveragesTheRing) {
    for (int i = 0; i < 5; ++i)
        FrameTimes[i] = GetParam().times[i];
    EXPECT_EQ(FrameRateReadout(), GetParam().text);
    // The slots are zeroed again so that no other test sees these times.
    for (auto& t : FrameTimes)
        t = 0;
}

INSTANTIATE_TEST_SUITE_P(Rings, FrameRateTest,
                         testing::Values(RateCase{"all_zero", {0, 0, 0, 0, 0}, "Frame Rate: 1000.0"},
                                         RateCase{"forty_ms", {40, 40, 40, 40, 40}, "Frame Rate: 24.4"},
                                         RateCase{"mixed", {10, 20, 30, 40, 50}, "Frame Rate: 32.3"},
                                         RateCase{"slow", {5000, 5000, 5000, 5000, 5000}, "Frame Rate: 0.2"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
