// The frames' way from the capture thread to the screen and the file under load: one pending
// new-frame message for many frames, conversion only for a paint while recording, the memory budget
// where frames are made, memory returned when a recording ends, the ends of a recording (frame delay,
// a stop through the camera controls, a stop during dark-frame prompts), time stamps after the
// prompts, and an error in a tool window during a paint.
#include "AVIExport.h"
#include "DarkFrame.h"
#include "Globals.h"
#include "Histogram.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "counting_capture.h"
#include "editing/AdvTrackBar.h"
#include "main_window_support.h"
#include "office/AdvGlassButton.h"
#include "preview.h"
#include "user/User.h"
#include "vcl/ComCtrls.h"

#include "common/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using capture_test::WaitUntil;

ImageLst* FrameOfWidth(int width, int height = 8) {
    ImageLst* frame = AllocFrame(width, height, "");
    std::memset(frame->Data, width & 0xFF, static_cast<std::size_t>(width) * height);
    return frame;
}

// Pushes a frame as the capture thread does; true when its notice is the one to post.
bool PushAsCaptureThread(ImageLst* frame) {
    PushFrame(frame);
    return ClaimNewFrameNotice();
}

std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::string TempFolder() {
    char name[] = "/tmp/skarvel_flow_XXXXXX";
    const char* made = mkdtemp(name);
    return made ? made : "/tmp";
}

// ---- One pending new-frame message

class NewFrameNoticeTest : public testing::Test {
protected:
    void SetUp() override {
        FlushFrames();
        TakeNewFrames();
        if (!PreviewBitmap) {
            PreviewBitmap = new TBitmap();
            PreviewBitmap->SetPixelFormat(pf24bit);
        }
        PreviewBitmap->SetSize(1, 1);
        PreviewPending = -1;
        RecordStepPending = false;
        NextPaintTick = 0;
        window = std::make_unique<TForm>(nullptr);
        window->OnMessage(WM_PAINTFRAME, [this](TMessage&) {
            ++paints;
            PreviewPending = -1;
        });
        window->OnMessage(WM_RECORDFRAME, [this](TMessage&) {
            ++records;
            RecordStepPending = false;
        });
    }
    void TearDown() override {
        FlushFrames();
        TakeNewFrames();
        PreviewPending = -1;
        RecordStepPending = false;
    }

    std::unique_ptr<TForm> window;
    int paints = 0;
    int records = 0;
};

TEST_F(NewFrameNoticeTest, OnlyTheFirstFrameSinceAStepPostsANotice) {
    EXPECT_TRUE(PushAsCaptureThread(FrameOfWidth(4)));
    EXPECT_FALSE(PushAsCaptureThread(FrameOfWidth(4)));
    EXPECT_FALSE(PushAsCaptureThread(FrameOfWidth(4)));
    EXPECT_EQ(TakeNewFrames(), 3u);
    EXPECT_EQ(TakeNewFrames(), 0u);
    EXPECT_TRUE(PushAsCaptureThread(FrameOfWidth(4))) << "after a step the next frame posts again";
    WithdrawNewFrameNotice();
    EXPECT_TRUE(ClaimNewFrameNotice()) << "a notice whose post failed is withdrawn";
}

TEST_F(NewFrameNoticeTest, LiveViewPopsEveryFrameOfTheNoticeAndConvertsOnlyTheNewest) {
    for (const int width : {16, 20, 24, 28, 32})
        PushAsCaptureThread(FrameOfWidth(width));
    NewFrameStep(window->GetHandle(), false, false, 1000, TakeNewFrames());
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(PreviewBitmap->GetWidth(), 32);
    EXPECT_EQ(static_cast<const BYTE*>(PreviewBitmap->ScanLine(0))[0], 32);
    Application->ProcessMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(records, 0);
}

// A conversion that fails (a frame whose size no bitmap can take) still frees the frames of the
// notice: left queued, they would count against the memory budget for good.
TEST_F(NewFrameNoticeTest, AFailedConversionStillPopsTheFramesOfTheNotice) {
    for (int i = 0; i < 3; ++i)
        PushAsCaptureThread(FrameOfWidth(16));
    NewestFrame()->Width = 1 << 30;
    NewestFrame()->Height = 1 << 30;
    EXPECT_ANY_THROW(NewFrameStep(window->GetHandle(), false, false, 1000, TakeNewFrames()));
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(FrameBytesInUse(), 0u);
    Application->ProcessMessages();
    EXPECT_EQ(paints, 0) << "no paint of a frame that was not converted";
}

TEST_F(NewFrameNoticeTest, RecordingKeepsEveryFrameForTheRecorderAndConvertsOnlyForAPaint) {
    // A paint is not due yet: nothing is converted, the recorder is asked once.
    NextPaintTick = 5000;
    for (const int width : {16, 20, 24})
        PushAsCaptureThread(FrameOfWidth(width));
    NewFrameStep(window->GetHandle(), false, true, 1000, TakeNewFrames());
    EXPECT_EQ(QueuedFrameCount(), 3u);
    EXPECT_EQ(PreviewBitmap->GetWidth(), 1) << "no conversion without a paint";
    Application->ProcessMessages();
    EXPECT_EQ(records, 1);
    EXPECT_EQ(paints, 0);

    // The paint is due: the newest frame, and only that one, is converted for it.
    for (const int width : {28, 32})
        PushAsCaptureThread(FrameOfWidth(width));
    NewFrameStep(window->GetHandle(), false, true, 6000, TakeNewFrames());
    EXPECT_EQ(PreviewBitmap->GetWidth(), 32);
    EXPECT_EQ(QueuedFrameCount(), 5u);
    // While that paint is pending the next frames are not converted.
    PushAsCaptureThread(FrameOfWidth(36));
    NewFrameStep(window->GetHandle(), false, true, 9000, TakeNewFrames());
    EXPECT_EQ(PreviewBitmap->GetWidth(), 32);
    Application->ProcessMessages();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(records, 2);
}

TEST_F(NewFrameNoticeTest, FramesQueuedBeforeOneStepAreAllRecorded) {
    const std::string folder = TempFolder();
    TAVIExport recorder;
    recorder.Initialize();
    recorder.FileFormat = ffSer;
    recorder.BasePath = folder + "/flow";
    ASSERT_FALSE(recorder.StartCapture(64, 48));
    recorder.FramesToGo = UntilStopped;
    recorder.FramesWritten = 0;
    constexpr int N = 7;
    for (int i = 0; i < N; ++i)
        PushAsCaptureThread(FrameOfWidth(64, 48));
    NextPaintTick = 5000;
    NewFrameStep(window->GetHandle(), false, true, 1000, TakeNewFrames());
    ASSERT_TRUE(RecordStepPending);
    RecordStep(window->GetHandle(), &recorder, 10000);
    EXPECT_EQ(recorder.FramesWritten, N);
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_EQ(PreviewBitmap->GetWidth(), 1) << "no conversion without a paint";
    recorder.StopCapture(reExit);
    const std::vector<unsigned char> file = ReadAll(folder + "/flow_00000.SER");
    ASSERT_GE(file.size(), 178u);
    EXPECT_EQ(Le32(file, 38), static_cast<std::uint32_t>(N));
    EXPECT_EQ(file.size(), 178u + N * 64u * 48u);
    std::filesystem::remove_all(folder);
}

// ---- Memory budget

struct BudgetCase {
    const char* name;
    std::uint64_t physical, cgroup, available, inUse, cap, expected;
};

constexpr std::uint64_t MB = std::uint64_t{1} << 20;

class FrameBudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(FrameBudgetTest, SmallestOfCapQuarterAndFreeLessReserve) {
    const BudgetCase& c = GetParam();
    EXPECT_EQ(FrameBudgetFor(c.physical, c.cgroup, c.available, c.inUse, c.cap), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBudgetTest,
    testing::Values(
        BudgetCase{"cap", 24576 * MB, 0, 20000 * MB, 0, 1536 * MB, 1536 * MB},
        BudgetCase{"quarter_of_physical", 4096 * MB, 0, 3000 * MB, 0, 1536 * MB, 1024 * MB},
        BudgetCase{"quarter_of_cgroup_limit", 24576 * MB, 1024 * MB, 20000 * MB, 0, 1536 * MB, 256 * MB},
        BudgetCase{"cgroup_above_physical", 4096 * MB, 8192 * MB, 3000 * MB, 0, 1536 * MB, 1024 * MB},
        BudgetCase{"free_less_reserve", 24576 * MB, 0, 600 * MB, 0, 1536 * MB, 344 * MB},
        BudgetCase{"frames_count_as_free", 24576 * MB, 0, 600 * MB, 400 * MB, 1536 * MB, 744 * MB},
        BudgetCase{"below_reserve", 24576 * MB, 0, 100 * MB, 0, 1536 * MB, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The control group's memory limit, from a made-up hierarchy of both kinds.
struct CgroupCase {
    const char* name;
    const char* groups;
    std::vector<std::pair<const char*, const char*>> files; // path under the root, content
    std::uint64_t expected;
};

class ControlGroupLimitTest : public testing::TestWithParam<CgroupCase> {};

// A made-up hierarchy with the case's files, in a fresh folder.
std::string WriteHierarchy(const CgroupCase& c) {
    const std::string root = TempFolder();
    for (const auto& [path, content] : c.files) {
        const std::filesystem::path file = root + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << content << "\n";
    }
    return root;
}

TEST_P(ControlGroupLimitTest, SmallestLimitOfTheGroupAndItsAncestors) {
    const std::string root = WriteHierarchy(GetParam());
    EXPECT_EQ(ControlGroupMemoryLimitIn(root, GetParam().groups), GetParam().expected);
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Hierarchies, ControlGroupLimitTest,
    testing::Values(CgroupCase{"unified_parent_limit",
                               "0::/user.slice/app.scope\n",
                               {{"/user.slice/memory.max", "1073741824"},
                                {"/user.slice/app.scope/memory.max", "max"}},
                               1024 * MB},
                    CgroupCase{"unified_own_limit_smaller",
                               "0::/a/b\n",
                               {{"/a/memory.max", "4294967296"}, {"/a/b/memory.max", "536870912"}},
                               512 * MB},
                    CgroupCase{"memory_hierarchy",
                               "4:memory:/process_api/x\n0::/\n",
                               {{"/memory/process_api/x/memory.limit_in_bytes", "9223372036854771712"},
                                {"/memory/process_api/memory.limit_in_bytes", "2147483648"}},
                               2048 * MB},
                    CgroupCase{"no_limit", "0::/\n", {{"/memory.max", "max"}}, 0},
                    CgroupCase{"malformed", "0::/../etc\ngarbage\n", {{"/memory.max", "12abc"}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The room under the limits: a group's usage less the file cache it may drop, against its limit.
class ControlGroupRoomTest : public testing::TestWithParam<CgroupCase> {};

TEST_P(ControlGroupRoomTest, SmallestRoomOfTheGroupAndItsAncestors) {
    const std::string root = WriteHierarchy(GetParam());
    EXPECT_EQ(ControlGroupMemoryRoomIn(root, GetParam().groups), GetParam().expected);
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Hierarchies, ControlGroupRoomTest,
    testing::Values(
        CgroupCase{"unified_usage_against_limit",
                   "0::/app.scope\n",
                   {{"/app.scope/memory.max", "1073741824"},
                    {"/app.scope/memory.current", "805306368"},
                    {"/app.scope/memory.stat", "anon 700000000\ninactive_file 268435456\n"}},
                   512 * MB},
        CgroupCase{"parent_fuller_than_own",
                   "0::/a/b\n",
                   {{"/a/memory.max", "2147483648"},
                    {"/a/memory.current", "2080374784"},
                    {"/a/b/memory.max", "1073741824"},
                    {"/a/b/memory.current", "104857600"}},
                   64 * MB},
        CgroupCase{"memory_hierarchy",
                   "4:memory:/x\n",
                   {{"/memory/x/memory.limit_in_bytes", "1073741824"},
                    {"/memory/x/memory.usage_in_bytes", "1048576000"},
                    {"/memory/x/memory.stat", "cache 5\ntotal_inactive_file 524288000\n"}},
                   524 * MB},
        CgroupCase{
            "over_the_limit", "0::/a\n", {{"/a/memory.max", "1048576"}, {"/a/memory.current", "2097152"}}, 0},
        CgroupCase{
            "no_limit", "0::/\n", {{"/memory.max", "max"}, {"/memory.current", "5"}}, NoControlGroupLimit}),
    [](const auto& info) { return std::string(info.param.name); });

class FrameMemoryTest : public testing::Test {
protected:
    void SetUp() override {
        FlushFrames();
        DrainFramePool();
        savedCap = FrameBudgetCap.load();
    }
    void TearDown() override {
        FlushFrames();
        DrainFramePool();
        FrameBudgetCap = savedCap;
    }
    std::uint64_t savedCap = 0;
};

TEST_F(FrameMemoryTest, AFrameThatWouldPassTheBudgetDoesNotFit) {
    constexpr std::size_t bytes = 2048 * 1536;
    FrameBudgetCap = 10 * MB;
    ASSERT_EQ(FrameBytesInUse(), 0u);
    std::vector<ImageLst*> frames;
    while (FrameWithinBudget(bytes) && frames.size() < 10)
        frames.push_back(AllocFrame(2048, 1536, ""));
    EXPECT_EQ(frames.size(), 3u) << "three frames of 3 MB fit 10 MB, a fourth does not";
    FreeFrame(frames.back());
    frames.pop_back();
    EXPECT_TRUE(FrameWithinBudget(bytes));
    for (ImageLst* f : frames)
        FreeFrame(f);
    EXPECT_EQ(FrameBytesInUse(), 0u);
}

TEST_F(FrameMemoryTest, FreedFramesGoBackToTheSystemBeyondASmallPool) {
    constexpr int Count = 60; // 180 MB of full frames
    const std::uint64_t before = ResidentBytes();
    for (int i = 0; i < Count; ++i) {
        ImageLst* frame = AllocFrame(2048, 1536, "");
        ASSERT_NE(frame, nullptr);
        std::memset(frame->Data, i, 2048 * 1536);
        PushFrame(frame);
    }
    const std::uint64_t full = ResidentBytes();
    EXPECT_GT(full, before + 150 * MB);
    FlushFrames();
    EXPECT_EQ(FrameBytesInUse(), 0u);
    EXPECT_LE(FramePoolBytes(), FramePoolMaxBytes);
    EXPECT_LT(ResidentBytes(), before + FramePoolMaxBytes + 8 * MB) << "freed frames stay with the process";
    // A buffer of the pool is used again for the next frame of the same size.
    const std::size_t pooled = FramePoolBytes();
    ASSERT_GT(pooled, 0u);
    ImageLst* again = AllocFrame(2048, 1536, "");
    EXPECT_LT(FramePoolBytes(), pooled);
    FreeFrame(again);
}

// ---- Ends of a recording: frames freed, frame delay cleared, the budget's end

class RecordingEndTest : public testing::Test, protected TRecorderRig {
protected:
    void SetUp() override {
        OpenRecorder();
        folder = TempFolder();
        savedFloor = FreeMemoryFloor;
    }
    void TearDown() override {
        CloseRecorder();
        recorder.StopCapture(reExit);
        FlushFrames();
        FreeMemoryFloor = savedFloor;
        std::filesystem::remove_all(folder);
    }

    TRecordingOutcome Start(std::int32_t format, int count, bool duration = false, int delay = 500,
                            const std::string& where = "") {
        recorder.FileFormat = format;
        TRecordingRequest request;
        request.Down = true;
        request.CaptureDir = where.empty() ? folder : where;
        request.BaseName = "end";
        request.DurationMode = duration;
        request.Exposure = 10;
        request.Delay = delay;
        request.Count = count;
        request.Width = 64;
        request.Height = 48;
        return CaptureButtonClick(request, recorder, capture);
    }
    void Queue(int n) {
        for (int i = 0; i < n; ++i) {
            ImageLst* frame = FrameOfWidth(64, 48);
            frame->Generation = recorder.Generation;
            PushFrame(frame);
        }
    }

    std::string folder;
    std::uint64_t savedFloor = 0;
};

struct EndCase {
    const char* name;
    void (*end)(TAVIExport&, std::uint64_t& floor, std::string& folder); // brings the end about
    int format;
    bool duration;
    bool badFolder;
    bool message;
};

class RecorderOwnEndTest : public RecordingEndTest, public testing::WithParamInterface<EndCase> {};

TEST_P(RecorderOwnEndTest, ClearsTheFrameDelayAndFreesWhatIsQueued) {
    const EndCase& c = GetParam();
    ASSERT_EQ(Start(c.format, c.duration ? 30 : 2, c.duration, 500, c.badFolder ? folder + "/missing" : ""),
              roStarted);
    ASSERT_EQ(capture.FrameDelay, 500);
    Queue(6);
    std::uint64_t floor = FreeMemoryFloor;
    c.end(recorder, floor, folder);
    FreeMemoryFloor = floor;
    // No capture thread runs here: it is as if it had taken its last frame for the recording.
    capture.CaptureDone = recorder.Generation;
    for (int i = 0; i < 8 && recorder.OutputState != osIdle; ++i)
        recorder.ProcessFrame();
    EXPECT_EQ(recorder.OutputState, osIdle);
    EXPECT_EQ(capture.Recording, 0);
    EXPECT_EQ(capture.FrameDelay, 0) << "the live view runs without the recording's delay";
    EXPECT_EQ(QueuedFrameCount(), 0u) << "frames never to be written are freed";
    EXPECT_EQ(messages.size(), c.message ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RecorderOwnEndTest,
    testing::Values(
        EndCase{"count_reached", [](TAVIExport&, std::uint64_t&, std::string&) {}, ffSer, false, false,
                false},
        EndCase{"end_time", [](TAVIExport& r, std::uint64_t&, std::string&) { r.EndTick = 1; }, ffSer, true,
                false, false},
        EndCase{"write_failure", [](TAVIExport&, std::uint64_t&, std::string&) {}, ffBmp, false, true, true},
        EndCase{"low_memory",
                [](TAVIExport&, std::uint64_t& floor, std::string&) { floor = ~std::uint64_t{0}; }, ffSer,
                true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The capture thread itself, with the simulated camera: the budget holds it back while nothing
// frees frames, and the recording goes on; once the writer runs again every frame is written.
TEST_F(RecordingEndTest, WithAStalledWriterTheCaptureWaitsAtTheBudgetAndLosesNoFrame) {
    capture_test::OpenSimulatedCamera("present", "test");
    const std::uint64_t savedCap = FrameBudgetCap.load();
    FrameBudgetCap = 2 * MB; // six frames of 300 KB
    capture.SetSubframe(640, 480, 0, 0);
    capture.ExposureTime = 1;
    capture.Start();
    // Live view first: nothing frees the frames, and the queue stops at the budget too.
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() >= 6; }));
    EXPECT_LE(FrameBytesInUse(), 2 * MB);
    FlushFrames();
    recorder.FileFormat = ffSer;
    recorder.BasePath = folder + "/budget";
    ASSERT_FALSE(recorder.StartCapture(640, 480));
    recorder.FramesToGo = UntilStopped;
    recorder.Generation = capture.BeginRecording();
    // Live frames queued before the start are the writer's to drop; here nothing writes yet.
    FlushFrames();
    // The queue reaches the budget, every frame made so far queued (none on its way).
    constexpr std::size_t frameBytes = 640 * 480;
    ASSERT_TRUE(WaitUntil([&] {
        return capture.RecordingFramesQueued >= 4 && FrameBytesInUse() + frameBytes > 2 * MB &&
               FrameBytesInUse() == QueuedFrameCount() * frameBytes;
    }));
    // The writer stalls a while: the capture waits at the budget, it does not end the recording.
    const std::int32_t held = capture.RecordingFramesQueued;
    EXPECT_FALSE(WaitUntil([&] { return capture.RecordingFramesQueued > held; }, 200));
    EXPECT_LE(FrameBytesInUse(), 2 * MB);
    EXPECT_EQ(capture.Recording, 1);
    ASSERT_TRUE(WaitUntil([&] {
        recorder.ProcessFrame();
        return recorder.FramesWritten >= 50;
    }));
    TRecordingRequest stop;
    stop.Down = false;
    CaptureButtonClick(stop, recorder, capture);
    // Every frame captured before the stop is written, then the file is closed.
    ASSERT_TRUE(WaitUntil([&] {
        recorder.ProcessFrame();
        return recorder.OutputState == osIdle;
    }));
    const std::int32_t written = recorder.FramesWritten;
    EXPECT_EQ(written, capture.RecordingFramesQueued);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(capture.StopAndWait(2000));
    const std::vector<unsigned char> file = ReadAll(folder + "/budget_00000.SER");
    ASSERT_GE(file.size(), 178u);
    EXPECT_EQ(Le32(file, 38), static_cast<std::uint32_t>(written));
    EXPECT_EQ(file.size(), 178u + static_cast<std::size_t>(written) * 640 * 480);
    FlushFrames();
    FrameBudgetCap = savedCap;
    capture_test::RestoreSimulatedCamera();
}

// A pass held back at the budget takes its frame's time stamp once room is freed, just before its
// exposure, not when it began to wait.
TEST_F(RecordingEndTest, APassHeldAtTheBudgetIsStampedNoEarlierThanRoomWasFreed) {
    const TOverlaySettings savedOverlay = GetOverlaySettings();
    const std::uint8_t savedVisible = OverlayVisible;
    const std::uint64_t savedCap = FrameBudgetCap.load();
    struct TRestore {
        TVideoCapture& Capture;
        TOverlaySettings Overlay;
        std::uint8_t Visible;
        std::uint64_t Cap;
        ~TRestore() {
            EXPECT_TRUE(Capture.StopAndWait(2000));
            FlushFrames();
            SetOverlaySettings(Overlay);
            OverlayVisible = Visible;
            FrameBudgetCap = Cap;
            capture_test::RestoreSimulatedCamera();
        }
    };
    // Fixed width, so the texts order as the times do, at the stamp's own resolution.
    TOverlaySettings settings = savedOverlay;
    settings.DateFormat = "yyyy-mm-dd hh:nn:ss.zzz";
    settings.Prefix.clear();
    settings.HourOffset = 0;
    SetOverlaySettings(settings);
    OverlayVisible = 1;
    capture_test::OpenSimulatedCamera("present", "test");
    const TRestore restore{capture, savedOverlay, savedVisible, savedCap};
    FrameBudgetCap = 2 * MB; // six frames of 300 KB
    capture.SetSubframe(640, 480, 0, 0);
    capture.ExposureTime = 1;
    capture.Start();
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    FlushFrames();
    recorder.FileFormat = ffSer;
    recorder.BasePath = folder + "/stamp";
    ASSERT_FALSE(recorder.StartCapture(640, 480));
    recorder.FramesToGo = UntilStopped;
    recorder.Generation = capture.BeginRecording();
    // Live frames queued before the start are the writer's to drop.
    FlushFrames();
    // The queue stands at the budget with every frame made so far in it (none on its way).
    constexpr std::size_t frameBytes = 640 * 480;
    ASSERT_TRUE(WaitUntil([&] {
        return FrameBytesInUse() + frameBytes > 2 * MB &&
               FrameBytesInUse() == QueuedFrameCount() * frameBytes;
    }));
    const std::int32_t held = capture.RecordingFramesQueued;
    ASSERT_GE(held, 4);
    EXPECT_FALSE(WaitUntil([&] { return capture.RecordingFramesQueued > held; }, 1500))
        << "the capture waits at the budget while the writer stalls";
    // At most one live frame, of a pass begun before the recording, is queued ahead of them.
    const std::size_t queued = QueuedFrameCount();
    ASSERT_LE(queued, static_cast<std::size_t>(held) + 1);
    const std::string freed = FormatDateTime(settings.DateFormat, Now());
    // The writer frees the held frames, one a step (a live frame is dropped); the next frame queued
    // is the held pass's.
    for (std::size_t i = 0; i < queued; ++i)
        recorder.ProcessFrame();
    ASSERT_EQ(recorder.FramesWritten, held);
    ImageLst* next = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (next = OldestFrame()) != nullptr; }));
    EXPECT_EQ(next->Generation, recorder.Generation);
    ASSERT_EQ(next->TimeStamp.size(), freed.size()) << next->TimeStamp;
    EXPECT_GE(next->TimeStamp, freed) << "stamped before the room it waited for was freed";
}

// A budget smaller than one frame (free memory nearly gone): the live view still gets its frames,
// one at a time.
TEST_F(RecordingEndTest, ALiveViewWithABudgetBelowOneFrameKeepsGettingFrames) {
    capture_test::OpenSimulatedCamera("present", "test");
    const std::uint64_t savedCap = FrameBudgetCap.load();
    FrameBudgetCap = 64 * 1024;
    capture.SetSubframe(640, 480, 0, 0);
    capture.ExposureTime = 1;
    capture.Start();
    int arrived = 0;
    const bool flowing = WaitUntil([&] {
        if (TakeNewFrames() == 0) return false;
        // The live view frees each frame at once.
        while (OldestFrame())
            PopFrame();
        return ++arrived >= 20;
    });
    EXPECT_TRUE(flowing) << arrived << " frames arrived";
    EXPECT_TRUE(capture.StopAndWait(2000));
    FlushFrames();
    FrameBudgetCap = savedCap;
    capture_test::RestoreSimulatedCamera();
}

// ---- A stop through the camera controls

TEST(CameraControlStop, AGainChangeWithNothingQueuedClosesTheOutput) {
    FlushFrames();
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    objects.Wire();
    const std::string folder = TempFolder();
    ExportThread->FileFormat = ffSer;
    ExportThread->BasePath = folder + "/gain";
    ASSERT_FALSE(ExportThread->StartCapture(64, 48));
    ExportThread->FramesToGo = UntilStopped;
    ExportThread->Generation = CaptureThread->BeginRecording();
    objects.Form->butCapture->SetDown(true);
    objects.Form->Gain->SetPosition(objects.Form->Gain->GetPosition() + 5);
    EXPECT_EQ(ExportThread->OutputState, osIdle) << "no step may come to close it";
    EXPECT_EQ(CaptureThread->Recording, 0);
    EXPECT_FALSE(objects.Form->butCapture->GetDown());
    const std::vector<unsigned char> file = ReadAll(folder + "/gain_00000.SER");
    ASSERT_EQ(file.size(), 178u);
    EXPECT_EQ(Le32(file, 38), 0u);
    std::filesystem::remove_all(folder);
}

// Frames still queued when a camera control changes: the capture for the recording ends there and
// then, with the capture thread's flag cleared, so a dark-frame key the change alters brings no
// prompt; the frames captured before are written, then the output is closed.
TEST(CameraControlStop, AGainChangeWithFramesQueuedEndsTheCaptureAtOnceAndWritesThem) {
    FlushFrames();
    TMainWindowObjects objects;
    ASSERT_TRUE(objects.Loaded);
    objects.Wire();
    const std::string folder = TempFolder();
    ExportThread->FileFormat = ffSer;
    ExportThread->BasePath = folder + "/queued";
    ASSERT_FALSE(ExportThread->StartCapture(64, 48));
    ExportThread->FramesToGo = UntilStopped;
    ExportThread->Generation = CaptureThread->BeginRecording();
    CaptureThread->FrameDelay = 200;
    for (int i = 0; i < 3; ++i) {
        ImageLst* frame = FrameOfWidth(64, 48);
        frame->Generation = ExportThread->Generation;
        PushFrame(frame);
    }
    objects.Form->butCapture->SetDown(true);
    objects.Form->Gain->SetPosition(objects.Form->Gain->GetPosition() + 5);
    EXPECT_EQ(CaptureThread->Recording, 0) << "a recording pass would prompt for a dark frame";
    EXPECT_EQ(CaptureThread->FrameDelay, 0);
    for (int i = 0; i < 4 && ExportThread->OutputState != osIdle; ++i)
        ExportThread->ProcessFrame();
    EXPECT_EQ(ExportThread->OutputState, osIdle);
    EXPECT_EQ(ExportThread->FramesWritten, 3);
    EXPECT_EQ(QueuedFrameCount(), 0u);
    EXPECT_FALSE(objects.Form->butCapture->GetDown());
    EXPECT_EQ(Le32(ReadAll(folder + "/queued_00000.SER"), 38), 3u);
    std::filesystem::remove_all(folder);
}

// ---- Dark-frame prompts: a stop leaves none behind; the time stamp is the frame's own

class DarkStopTest : public RecordingEndTest {
protected:
    void SetUp() override {
        RecordingEndTest::SetUp();
        capture_test::OpenSimulatedCamera("present", "test");
        SetDarkPrompt([this](const std::string& text) { prompts.push_back(text); },
                      [this] { ++promptsEnded; });
        capture.SetSubframe(64, 48, 0, 0);
        capture.ExposureTime = 1;
        capture.Start();
        ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    }
    void TearDown() override {
        EXPECT_TRUE(capture.StopAndWait(2000));
        SetDarkPrompt(nullptr);
        capture_test::RestoreSimulatedCamera();
        RecordingEndTest::TearDown();
    }
    // Live frames (of no recording) arrive while nothing frees them.
    bool LiveFramesArrive() {
        FlushFrames();
        return WaitUntil([] {
            const ImageLst* f = NewestFrame();
            return QueuedFrameCount() >= 3 && f && f->Generation == 0;
        });
    }
    TRecordingOutcome Stop() {
        TRecordingRequest request;
        request.Down = false;
        return CaptureButtonClick(request, recorder, capture);
    }
    std::vector<std::string> prompts;
    int promptsEnded = 0;
};

struct DarkStopCase {
    const char* name;
    int answers; // OKs given before the stop: 0 the cover prompt waits, 1 the uncover prompt waits
    TRecordingEnd end;
    bool button; // the capture button (which cuts the exposure short), else the end routine alone
};

class DarkStopWhilePromptTest : public DarkStopTest, public testing::WithParamInterface<DarkStopCase> {};

TEST_P(DarkStopWhilePromptTest, LeavesNoPromptAndTheLiveViewResumes) {
    capture.DarkCount = 2;
    ASSERT_EQ(Start(ffSer, 0, false, 0), roStarted);
    for (int i = 0; i <= GetParam().answers; ++i) {
        ASSERT_TRUE(WaitUntil([&] { return prompts.size() == static_cast<std::size_t>(i + 1); }));
        if (i < GetParam().answers) DarkPromptAnswer();
    }
    if (GetParam().button)
        EXPECT_EQ(Stop(), roStopped);
    else
        recorder.StopCapture(GetParam().end);
    // The prompt goes away however the recording ended.
    EXPECT_TRUE(WaitUntil([&] { return promptsEnded == 1; }, 1000));
    // Nothing was captured: the steps close the output once the capture has let go of it.
    EXPECT_TRUE(WaitUntil(
        [&] {
            recorder.ProcessFrame();
            return recorder.OutputState == osIdle;
        },
        1000));
    EXPECT_TRUE(LiveFramesArrive());
    EXPECT_EQ(prompts.size(), static_cast<std::size_t>(GetParam().answers + 1)) << "no prompt after the stop";
    EXPECT_EQ(capture.Recording, 0);
}

INSTANTIATE_TEST_SUITE_P(Prompts, DarkStopWhilePromptTest,
                         testing::Values(DarkStopCase{"cover", 0, reStopped, true},
                                         DarkStopCase{"uncover", 1, reStopped, true},
                                         DarkStopCase{"cover_camera_control", 0, reStopped, false},
                                         DarkStopCase{"cover_write_failure", 0, reWriteFailed, false},
                                         DarkStopCase{"uncover_low_memory", 1, reLowMemory, false},
                                         DarkStopCase{"uncover_file_removed", 1, reFileRemoved, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Milliseconds of the day in an "hh:nn:ss.zzz" stamp.
int StampMs(const std::string& stamp) {
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(stamp.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

TEST_F(DarkStopTest, TheFirstFrameAfterThePromptsIsStampedWhenItsExposureStarts) {
    const TOverlaySettings saved = GetOverlaySettings();
    TOverlaySettings settings = saved;
    settings.DateFormat = "hh:nn:ss.zzz";
    settings.Prefix.clear();
    SetOverlaySettings(settings);
    capture.DarkCount = 1;
    ASSERT_EQ(Start(ffSer, 0, false, 0), roStarted);
    ASSERT_TRUE(WaitUntil([&] { return prompts.size() == 1; }));
    DarkPromptAnswer();
    ASSERT_TRUE(WaitUntil([&] { return prompts.size() == 2; }));
    // The user answers the second prompt a while later.
    const int shown = StampMs(FormatDateTime("hh:nn:ss.zzz", Now()));
    ASSERT_TRUE(WaitUntil([&] { return StampMs(FormatDateTime("hh:nn:ss.zzz", Now())) >= shown + 50; }));
    const int answered = StampMs(FormatDateTime("hh:nn:ss.zzz", Now()));
    DarkPromptAnswer();
    // The capture thread goes on pushing: the queue is read through its locked copy.
    std::string first;
    ASSERT_TRUE(WaitUntil([&] {
        for (const TQueuedFrame& f : QueuedFrames())
            if (f.Generation == recorder.Generation) {
                first = f.TimeStamp;
                return true;
            }
        return false;
    }));
    EXPECT_GE(StampMs(first), answered) << first;
    SetOverlaySettings(saved);
    Stop();
}

// ---- An error in a tool window during a paint

TEST(PaintError, AnErrorInTheHistogramLeavesNoPaintPending) {
    if (!PreviewBitmap) {
        PreviewBitmap = new TBitmap();
        PreviewBitmap->SetPixelFormat(pf24bit);
    }
    PreviewBitmap->SetSize(16, 8);
    THistogramForm* saved = HistogramForm;
    std::unique_ptr<THistogramForm> histogram(CreateForm<THistogramForm>(nullptr));
    HistogramForm = histogram.get();
    histogram->Show();
    // The switch to colour lays the window out anew, which resizes it: the handler fails there.
    histogram->OnResize = [](TObject*) { throw std::runtime_error("tool window failed"); };
    TPREVIEW preview;
    preview.ColorMode = 1;
    PreviewPending = 1;
    EXPECT_THROW(preview.PaintFrame(), std::runtime_error) << "the error goes on to be shown";
    EXPECT_EQ(PreviewPending, -1) << "the next frame may ask for a paint";
    histogram->OnResize = nullptr;
    HistogramForm = saved;
}

} // namespace
