// A recording started right after a sub-frame change, with the capture thread on the simulated camera.
#include "AVIExport.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "counting_capture.h"
#include "user/User.h"
#include "vcl/SysUtils.h"

#include "common/FileBytes.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

// The recording is 4 pixels narrower than the live sub-frame before it. Both share FrameH, so
// every size check below uses NewW × FrameH.
constexpr int OldW = 320, NewW = 316, FrameH = 240;

// How Click shapes the request: mdCount asks for a fixed number of frames, mdDuration sets
// DurationMode, and mdUntilStopped sends a count of 0 and needs a second, released click to end.
enum TMode { mdCount, mdDuration, mdUntilStopped };

struct TSubframeStartCase {
    int Exposure;
    int GapMs; // between the sub-frame change and the start
    TMode Mode;
};

// Builds 2 exposures × 4 gaps × 3 modes = 24 cases, with exposure as the outermost loop.
std::vector<TSubframeStartCase> SubframeStartCases() {
    std::vector<TSubframeStartCase> cases;
    for (const int exposure : {100, 400})
        for (const int gap : {0, 50, 150, 300})
            for (const TMode mode : {mdCount, mdDuration, mdUntilStopped})
                cases.push_back({exposure, gap, mode});
    return cases;
}

class CaptureFixture : protected TRecorderRig {
protected:
    // Open brings up the recorder before the simulated camera, and Close takes them down in the
    // reverse order.
    void Open() {
        OpenRecorder();
        capture_test::OpenSimulatedCamera("present", "test");
    }
    void Close() {
        EndRecorder();
        capture_test::RestoreSimulatedCamera();
    }
    // The exposure is read from capture.ExposureTime, so it must be set before clicking. With down
    // false, the same call is the click that ends an until-stopped recording.
    TRecordingOutcome Click(bool down, TMode mode, int width, int count) {
        TRecordingRequest request;
        request.Down = down;
        request.CaptureDir = folder.Path();
        request.BaseName = "sub";
        request.DurationMode = mode == mdDuration;
        request.Exposure = capture.ExposureTime;
        request.Count = mode == mdUntilStopped ? 0 : count;
        request.Width = width;
        request.Height = FrameH;
        return CaptureButtonClick(request, recorder, capture);
    }

    TTempFolder folder{"skarvel-sub"};
};

class SubframeStartTest : public CaptureFixture, public testing::TestWithParam<TSubframeStartCase> {
protected:
    void SetUp() override {
        Open();
        // The cap is saved here and put back in TearDown so later tests see the original value. 32
        // << 20 is 33,554,432 bytes, which holds about 442 frames of 316 × 240 = 75,840 bytes.
        savedCap = FrameBudgetCap.load();
        // Room for a few hundred frames: nothing here frees the live frames queued while writing.
        FrameBudgetCap = std::uint64_t{32} << 20;
    }
    void TearDown() override {
        Close();
        FrameBudgetCap = savedCap;
    }
    std::uint64_t savedCap = 0;
};

TEST_P(SubframeStartTest, EveryFrameHasTheRecordingsSizeAndACountEnds) {
    const TSubframeStartCase& c = GetParam();
    capture.SetSubframe(OldW, FrameH, 0, 0);
    capture.ExposureTime = c.Exposure;
    capture.Start();
    // At least one frame at the old width is queued before the change.
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    recorder.FileFormat = ffSer;

    // What a width change does (the recording's end, then the new sub-frame), then the start.
    recorder.StopCapture(reStopped);
    capture.SetSubframe(NewW, FrameH, 0, 0);
    const std::uint64_t changed = GetTickCount64();
    // The result is not checked. With a gap of 0 the condition holds at once.
    WaitUntil([&] { return GetTickCount64() >= changed + static_cast<std::uint64_t>(c.GapMs); }, 1000);
    constexpr int Count = 5;
    // Duration mode passes a count of 1. Until-stopped passes 5, but Click replaces it with 0.
    ASSERT_EQ(Click(true, c.Mode, NewW, c.Mode == mdDuration ? 1 : Count), roStarted);

    ASSERT_TRUE(WaitUntil(
        [&] {
            // Each poll writes a frame the way the main window's steps would. The Recording check
            // sends the stop click only once, even though FramesWritten stays at 3 or more on
            // later polls.
            recorder.ProcessFrame();
            if (c.Mode == mdUntilStopped && recorder.FramesWritten >= 3 && capture.Recording)
                Click(false, c.Mode, NewW, 0);
            return recorder.OutputState == osIdle;
        },
        5000))
        << "the recording never ended";
    const std::vector<unsigned char> ser = ReadAll(folder.Path() + "/sub_00000.SER");
    ASSERT_GE(ser.size(), 178u);
    // Offset 26 holds the width and offset 38 the frame count, both as 4-byte little-endian
    // values. These offsets match ReadSer in the SER tests.
    EXPECT_EQ(Le32(ser, 26), static_cast<std::uint32_t>(NewW)) << "the recording's width";
    const std::uint32_t frames = Le32(ser, 38);
    // For example, 5 frames give 178 + 5 × 316 × 240 = 379,378 bytes.
    EXPECT_EQ(ser.size(), 178u + static_cast<std::size_t>(frames) * NewW * FrameH);
    EXPECT_EQ(static_cast<std::int32_t>(frames), capture.RecordingFramesQueued.load())
        << "no frame was dropped for its size";
    // Only count mode knows the exact total in advance. The other modes end after however many
    // frames were written.
    if (c.Mode == mdCount) {
        EXPECT_EQ(frames, static_cast<std::uint32_t>(Count));
    } else {
        EXPECT_GE(frames, 1u);
    }
    // The recording raised no message.
    EXPECT_TRUE(messages.empty());
}

std::string SubframeStartName(const testing::TestParamInfo<TSubframeStartCase>& info) {
    // These entries are indexed by the TMode value, so their order must follow the enum. A name
    // looks like "exposure_400_gap_150_until_stopped".
    static const char* const modes[] = {"count", "duration", "until_stopped"};
    return "exposure_" + std::to_string(info.param.Exposure) + "_gap_" + std::to_string(info.param.GapMs) +
           "_" + modes[info.param.Mode];
}

INSTANTIATE_TEST_SUITE_P(Starts, SubframeStartTest, testing::ValuesIn(SubframeStartCases()),
                         SubframeStartName);

} // namespace
