// Every way a recording ends, with the capture thread on the simulated camera, a writer the test
// paces and a lowered memory budget: each captured frame of the recording is in the file, the header
// counts what is on disk, the output is closed once, the capture's flag and delay are cleared, and the
// message (if any) names the true cause.
#include "AVIExport.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "counting_capture.h"
#include "user/User.h"
#include "vcl/SysUtils.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

constexpr int FrameW = 320, FrameH = 240;
constexpr std::uint64_t FrameBytes = 77824; // FrameW × FrameH rounded up to whole pages
constexpr std::uint64_t SmallBudget = 6 * FrameBytes;
// Room for a few hundred frames: the live view that goes on while a recording is written queues its
// frames too, and nothing here frees them.
constexpr std::uint64_t LargeBudget = std::uint64_t{32} << 20;
constexpr int CountFrames = 40;
// Frames written before an end that is brought about from outside.
constexpr int Before = 10;

enum TMode { mdCount, mdDuration, mdUntilStopped };
enum TEnd {
    enButton,
    enCameraControl,
    enNatural,
    enWriteFailure,
    enMemoryFloor,
    enFileRemoved,   // the SER file
    enFolderRemoved, // the folder of a BMP recording
    enBinning,       // a binning change, which ends the recording as a camera control does
    enExit           // the program's own end (a close or a signal): the capture stops, then the output
};

struct TEndCase {
    std::string Name;
    TMode Mode;
    bool BudgetReached; // a small budget and a writer that waits for the capture to reach it
    TEnd End;
};

void PrintTo(const TEndCase& c, std::ostream* out) {
    *out << c.Name;
}

std::vector<TEndCase> EndCases() {
    const char* modes[] = {"count", "duration", "until_stopped"};
    const char* ends[] = {"button",       "camera_control", "natural", "write_failure", "memory_floor",
                          "file_removed", "folder_removed", "binning", "exit"};
    std::vector<TEndCase> cases;
    for (int m = mdCount; m <= mdUntilStopped; ++m)
        for (const bool budget : {false, true})
            for (int e = enButton; e <= enExit; ++e) {
                if (e == enNatural && m == mdUntilStopped) continue;
                cases.push_back({std::string(modes[m]) + (budget ? "_at_budget_" : "_") + ends[e],
                                 static_cast<TMode>(m), budget, static_cast<TEnd>(e)});
            }
    return cases;
}

// The number the simulated camera's test scene writes into a frame's first four pixels.
std::uint32_t FrameNumber(const unsigned char* pixels) {
    return pixels[0] | pixels[1] << 8 | pixels[2] << 16 | static_cast<std::uint32_t>(pixels[3]) << 24;
}

// A stand-in for the AVI library whose writes fail from the frame after Before on.
struct FailingAvi {
    static inline int added = 0;
    static inline int closes = 0;
    static std::intptr_t Create(const char*, HBITMAP) { return 100; }
    static int Add(std::intptr_t, HBITMAP) { return ++added <= Before ? 1 : 0; }
    static int Close(std::intptr_t) {
        ++closes;
        return std::min(added, Before);
    }
};

class RecordingEndTable : public testing::TestWithParam<TEndCase>, protected TRecorderRig {
protected:
    void SetUp() override {
        OpenRecorder();
        savedFloor = FreeMemoryFloor;
        savedCap = FrameBudgetCap.load();
        savedAvi = AviEntries;
        savedBinning = Binning;
        FrameBudgetCap = GetParam().BudgetReached ? SmallBudget : LargeBudget;
        capture_test::OpenSimulatedCamera("present", "test");
        capture.SetSubframe(FrameW, FrameH, 0, 0);
        capture.ExposureTime = 1;
        capture.Start();
    }
    void TearDown() override {
        EndRecorder();
        FreeMemoryFloor = savedFloor;
        FrameBudgetCap = savedCap;
        AviEntries = savedAvi;
        Binning = savedBinning;
        capture_test::RestoreSimulatedCamera();
    }

    TRecordingOutcome Click(bool down, TMode mode) {
        TRecordingRequest request;
        request.Down = down;
        request.CaptureDir = folder.Path();
        request.BaseName = "end";
        request.DurationMode = mode == mdDuration;
        request.Exposure = 1;
        request.Delay = 1;
        request.Count = mode == mdCount ? CountFrames : mode == mdDuration ? 1 : 0;
        request.Width = FrameW;
        request.Height = FrameH;
        return CaptureButtonClick(request, recorder, capture);
    }

    // One record step as the main window makes it; a paced writer first waits until the capture
    // has filled the budget (or takes no more frames for the recording).
    void Step(bool paced) {
        if (paced)
            WaitUntil(
                [&] {
                    return FrameBytesInUse() + FrameBytes > SmallBudget ||
                           capture.CaptureDone == recorder.Generation;
                },
                2000);
        // Once the recording's capture has ended, the live view may hold a few frames of its own
        // beside the recording's.
        const std::uint64_t beside = recorder.WritingOut() ? LiveFramesBesideRecording * FrameBytes : 0;
        const std::uint64_t inUse = FrameBytesInUse();
        peak = std::max<std::uint64_t>(peak, inUse > beside ? inUse - beside : 0);
        // Every frame the step may write is the oldest one before it.
        if (const ImageLst* f = OldestFrame()) NoteNumber(*f);
        recorder.ProcessFrame();
    }

    void NoteNumber(const ImageLst& f) {
        if (f.Width * f.Height >= 4) newestNumber = std::max(newestNumber, FrameNumber(f.Data));
    }

    TTempFolder folder{"skarvel-ends"};
    std::uint64_t savedFloor = 0, savedCap = 0, peak = 0;
    TAviEntries savedAvi;
    std::int32_t savedBinning = 1;
    std::uint32_t newestNumber = 0; // of the frames seen queued
};

TEST_P(RecordingEndTable, EveryCapturedFrameIsWrittenAndTheEndIsOrderly) {
    const TEndCase& c = GetParam();
    const bool avi = c.End == enWriteFailure;
    if (avi) {
        FailingAvi::added = FailingAvi::closes = 0;
        AviEntries = {&FailingAvi::Create, &FailingAvi::Add, &FailingAvi::Close};
    }
    recorder.FileFormat = avi ? ffAvi : c.End == enFolderRemoved ? ffBmp : ffSer;
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    ASSERT_EQ(Click(true, c.Mode), roStarted);
    ASSERT_EQ(capture.FrameDelay, 1);
    const std::string file = folder.Path() + "/end_00000.SER";
    // The newest frame number exposed before an end brought about from outside; the pass under way
    // then may still give the recording one more.
    std::uint32_t endNumber = 0;
    std::int32_t capturedAtEnd = 0;

    // Up to the end brought about from outside (a natural end runs its course).
    if (c.End != enNatural) {
        ASSERT_TRUE(WaitUntil([&] {
            Step(c.BudgetReached);
            return recorder.FramesWritten >= Before || recorder.OutputState == osIdle;
        }));
        ASSERT_NE(recorder.OutputState, osIdle) << "ended before " << Before << " frames";
        switch (c.End) {
        case enButton:
            EXPECT_EQ(Click(false, c.Mode), roStopped);
            break;
        case enCameraControl:
            recorder.StopCapture(reStopped); // what a gain, balance or sub-frame change calls
            break;
        case enMemoryFloor:
            FreeMemoryFloor = ~std::uint64_t{0};
            break;
        case enFileRemoved:
            std::filesystem::remove(file);
            break;
        case enFolderRemoved:
            std::filesystem::remove_all(folder.Path());
            break;
        case enBinning:
            Binning = 2; // what the binning menu sets before the sub-frame's change
            recorder.StopCapture(reStopped);
            break;
        case enExit:
            EXPECT_TRUE(capture.StopAndWait(2000));
            recorder.StopCapture(reExit);
            break;
        default:
            break;
        }
        if (const ImageLst* f = NewestFrame()) NoteNumber(*f);
        endNumber = newestNumber;
        capturedAtEnd = capture.RecordingFramesQueued;
    }
    ASSERT_TRUE(WaitUntil([&] {
        Step(c.BudgetReached);
        return recorder.OutputState == osIdle;
    })) << "the recording never ended";

    EXPECT_EQ(capture.Recording, 0);
    EXPECT_EQ(capture.FrameDelay, 0);
    EXPECT_EQ(recorder.FramesToGo, 0);
    const int written = recorder.FramesWritten;
    const int captured = capture.RecordingFramesQueued;
    switch (c.End) {
    case enButton:
    case enCameraControl:
    case enBinning:
        // A stop by the user writes what was captured before it.
        EXPECT_GE(written, Before);
        EXPECT_EQ(written, captured) << "every frame captured before the stop is written";
        EXPECT_TRUE(messages.empty());
        break;
    case enExit:
        // The program's end leaves out what was still queued.
        EXPECT_GE(written, Before);
        EXPECT_LE(written, captured);
        EXPECT_TRUE(messages.empty());
        break;
    case enNatural:
        EXPECT_EQ(written, captured) << "every frame captured for the recording is written";
        if (c.Mode == mdCount) {
            EXPECT_EQ(captured, CountFrames) << "no frame is captured beyond the count";
        }
        EXPECT_TRUE(messages.empty());
        break;
    case enWriteFailure:
        EXPECT_EQ(written, Before);
        EXPECT_EQ(FailingAvi::closes, 1) << "the output is closed once";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Format(RecordingTexts.WriteError, {Before}));
        break;
    case enMemoryFloor:
        EXPECT_EQ(written, captured) << "what was captured before the floor is written";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], Format(RecordingTexts.LowMemory, {written}));
        break;
    case enFileRemoved:
    case enFolderRemoved:
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], RecordingTexts.FileRemoved);
        EXPECT_FALSE(std::filesystem::exists(file));
        break;
    }
    if (recorder.FileFormat == ffSer && c.End != enFileRemoved) {
        const std::vector<unsigned char> ser = ReadAll(file);
        ASSERT_GE(ser.size(), 178u);
        EXPECT_EQ(Le32(ser, 38), static_cast<std::uint32_t>(written)) << "the header counts the frames";
        ASSERT_EQ(ser.size(), 178u + static_cast<std::size_t>(written) * FrameW * FrameH);
        // The frames in the file are consecutive exposures, none of them begun after the end.
        std::vector<std::uint32_t> numbers;
        for (int i = 0; i < written; ++i)
            numbers.push_back(FrameNumber(ser.data() + 178 + static_cast<std::size_t>(i) * FrameW * FrameH));
        for (std::size_t i = 1; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << "frame " << i << " of the file";
        if (c.End == enButton || c.End == enCameraControl || c.End == enBinning || c.End == enExit) {
            ASSERT_FALSE(numbers.empty());
            EXPECT_LE(numbers.back(), endNumber + 1) << "a frame exposed after the end is in the file";
            EXPECT_LE(captured, capturedAtEnd + 1)
                << "the capture took frames for the recording after its end";
        }
    }
    if (c.BudgetReached) {
        EXPECT_LE(peak, SmallBudget) << "the capture waited at the budget";
        EXPECT_GT(peak + FrameBytes, SmallBudget) << "the budget was reached";
    }
    // Another recording starts cleanly after any end but the program's own.
    if (c.End == enExit) return;
    Binning = savedBinning;
    messages.clear();
    FailingAvi::added = 0;
    FreeMemoryFloor = savedFloor;
    std::filesystem::create_directories(folder.Path());
    ASSERT_EQ(Click(true, mdUntilStopped), roStarted);
    EXPECT_TRUE(WaitUntil([&] {
        Step(false);
        return recorder.FramesWritten >= 2;
    }));
    EXPECT_EQ(Click(false, mdUntilStopped), roStopped);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordingEndTable, testing::ValuesIn(EndCases()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
