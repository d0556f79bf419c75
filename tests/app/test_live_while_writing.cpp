// The live view while a stopped recording is written, with the capture thread on the simulated camera
// and a writer that stalls: live frames keep reaching the view while the recording's frames wait for
// the file, at the default budget and at a budget those frames fill; the live view holds at most two
// frames of its own beside them, and once the writer runs again the file gets every frame captured.
#include "AVIExport.h"
#include "Globals.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "counting_capture.h"
#include "preview.h"
#include "user/User.h"

#include "common/FileBytes.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

constexpr int FrameW = 640, FrameH = 480;
constexpr std::size_t FrameBytes = 307200; // FrameW × FrameH, whole pages
// Frames of the recording queued before its stop.
constexpr int Held = 8;
// Live pictures to see while the writer stalls.
constexpr int Pictures = 20;

struct TBudgetCase {
    const char* Name;
    bool Filled; // the budget is what the recording's frames take
};

class LiveWhileWritingTest : public testing::TestWithParam<TBudgetCase>, protected TRecorderRig {
protected:
    void SetUp() override {
        OpenRecorder();
        savedCap = FrameBudgetCap.load();
        if (!PreviewBitmap) {
            PreviewBitmap = new TBitmap();
            PreviewBitmap->SetPixelFormat(pf24bit);
        }
        PreviewPending = -1;
        RecordStepPending = false;
        TakeNewFrames();
        window = std::make_unique<TForm>(nullptr);
        // The painter shows the converted frame. The writer stalls until the test lets it run; then
        // it writes a frame only after a live picture newer than its last frame's.
        window->OnMessage(WM_PAINTFRAME, [this](TMessage&) {
            shown.push_back(ShownNumber());
            PreviewPending = -1;
        });
        window->OnMessage(WM_RECORDFRAME, [this](TMessage&) {
            RecordStepPending = false;
            if (!writing || shown.size() == shownAtWrite) return;
            shownAtWrite = shown.size();
            recorder.ProcessFrame();
        });
        capture_test::OpenSimulatedCamera("present", "test");
    }
    void TearDown() override {
        EndRecorder();
        FrameBudgetCap = savedCap;
        PreviewPending = -1;
        RecordStepPending = false;
        capture_test::RestoreSimulatedCamera();
    }

    // The frame number the test scene stamps into a frame's first pixels, as the preview shows it:
    // the first row of the frame is the bitmap's bottom row, each byte a grey pixel.
    static std::uint32_t ShownNumber() {
        const auto* row = static_cast<const BYTE*>(PreviewBitmap->ScanLine(PreviewBitmap->GetHeight() - 1));
        return row[0] | row[3] << 8 | row[6] << 16 | static_cast<std::uint32_t>(row[9]) << 24;
    }
    // What the main window does with a new-frame notice, then its posted messages.
    void Serve() {
        NewFrameNotice(window->GetHandle(), capture, &recorder, GetTickCount64());
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> window;
    TTempFolder folder{"skarvel-live-writing"};
    std::uint64_t savedCap = 0;
    std::vector<std::uint32_t> shown; // the frame numbers painted
    bool writing = false;
    std::size_t shownAtWrite = 0; // pictures shown when the writer last wrote
};

TEST_P(LiveWhileWritingTest, LiveFramesReachTheViewWhileTheRecordingWaitsForItsFile) {
    capture.SetSubframe(FrameW, FrameH, 0, 0);
    capture.ExposureTime = 1;
    // Room for one live frame more, of a pass begun before the recording.
    if (GetParam().Filled) FrameBudgetCap = (Held + 1) * FrameBytes;
    capture.Start();
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    FlushFrames();
    recorder.FileFormat = ffSer;
    recorder.BasePath = folder.Path() + "/live";
    ASSERT_FALSE(recorder.StartCapture(FrameW, FrameH));
    recorder.FramesToGo = UntilStopped;
    recorder.FramesWritten = 0;
    recorder.Generation = capture.BeginRecording();
    // Live frames queued before the recording are the writer's to drop: here the test drops them.
    ASSERT_TRUE(WaitUntil([&] {
        while (OldestFrame() && OldestFrame()->Generation == 0)
            PopFrame();
        return RecordingBytesQueued() >= Held * FrameBytes;
    }));
    TRecordingRequest stop;
    stop.Down = false;
    CaptureButtonClick(stop, recorder, capture);
    // A pass under way at the stop may still queue its frame; then the capture has ended.
    ASSERT_TRUE(WaitUntil([&] { return capture.CaptureDone == recorder.Generation; }));
    const std::size_t recordingBytes = RecordingBytesQueued();
    TakeNewFrames();

    // The writer stalls: the recording's frames stay queued, and the live view goes on beside them.
    std::size_t mostLive = 0;
    const bool seen = WaitUntil([&] {
        Serve();
        mostLive = std::max(mostLive, FrameBytesInUse() - RecordingBytesQueued());
        return shown.size() >= Pictures;
    });
    EXPECT_TRUE(seen) << shown.size() << " live pictures while the writer stalled";
    EXPECT_EQ(RecordingBytesQueued(), recordingBytes) << "the recording's frames are the writer's";
    EXPECT_EQ(recorder.FramesWritten, 0);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i], shown[i - 1]) << "picture " << i << " is no newer frame";
    if (GetParam().Filled) {
        EXPECT_LE(mostLive, LiveFramesBesideRecording * FrameBytes)
            << "live frames held beside the recording's";
    }

    // The writer runs again, a frame after each live picture: the live view goes on while the queue
    // drains, and the file gets every frame the recording captured.
    writing = true;
    shownAtWrite = shown.size() - 1;
    ASSERT_TRUE(WaitUntil([&] {
        Serve();
        return !recorder.RecordingOpen();
    })) << recorder.FramesWritten
        << " frames written, " << RecordingBytesQueued() / FrameBytes << " left";
    const std::int32_t captured = capture.RecordingFramesQueued;
    EXPECT_EQ(recorder.FramesWritten, captured);
    const std::vector<unsigned char> ser = ReadAll(folder.Path() + "/live_00000.SER");
    ASSERT_EQ(ser.size(), 178u + static_cast<std::size_t>(captured) * FrameW * FrameH);
    EXPECT_EQ(Le32(ser, 38), static_cast<std::uint32_t>(captured));
    for (int i = 1; i < captured; ++i)
        EXPECT_EQ(Le32(ser, 178 + static_cast<std::size_t>(i) * FrameW * FrameH),
                  Le32(ser, 178 + static_cast<std::size_t>(i - 1) * FrameW * FrameH) + 1)
            << "frame " << i << " of the file";
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Budgets, LiveWhileWritingTest,
                         testing::Values(TBudgetCase{"DefaultBudget", false},
                                         TBudgetCase{"FilledByTheRecording", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
