// A start click in the middle of an exposure, with the simulated camera at real speed: only frames
// whose exposure began after the click, with the recording's settings, reach the file.
#include "AVIExport.h"
#include "DarkFrame.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "SER.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "vcl/ComCtrls.h"

#include "common/TempFolder.h"

#include "common/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

// One start: the live exposure before the click, the recording's exposure and dark-frame count,
// the scene and the gain, and how bright a recorded frame may be at most, as a share of the mean
// level of the live frames.
struct StartCase {
    const char* Name;
    const char* Scene;
    int Gain;
    int LiveExposure;
    int Exposure;
    int DarkCount;
    double MaxShareOfLive;
};

double MeanLevel(const BYTE* pixels, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += pixels[i];
    return count ? sum / static_cast<double>(count) : 0;
}

class RecordingStartTest : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override {
        const StartCase& c = GetParam();
        capture_test::OpenSimulatedCamera("present", c.Scene);
        setenv("SKARVEL_SIM_SPEED", "real", 1);
        OpenUSBChecked();
        FlushFrames();
        Binning = 1;
        LastFileKey.clear();
        LastFileNumber = 0;
        TOverlaySettings overlay;
        overlay.Prefix = "BEFORE";
        SetOverlaySettings(overlay);
        SetDarkPrompt([](const std::string&) { DarkPromptAnswer(); });
        recorder_.Initialize();
        recorder_.CaptureThread = &capture_;
        for (int i = 0; i < 3; ++i)
            bar_->GetPanels()->Add();
        recorder_.StatusPanel = bar_->GetPanels()->GetItem(0);
        capture_.SetSubframe(Width, Height, 512, 512);
        capture_.RedGain = capture_.GreenGain = capture_.BlueGain = c.Gain;
        capture_.ExposureTime = c.LiveExposure;
    }
    void TearDown() override {
        EXPECT_TRUE(capture_.StopAndWait(3000));
        recorder_.StopCapture(reExit);
        FlushFrames();
        SetDarkPrompt(nullptr);
        SetOverlaySettings(TOverlaySettings{});
        setenv("SKARVEL_SIM_SPEED", "fast", 1);
        capture_test::RestoreSimulatedCamera();
    }

    static constexpr int Width = 256;
    static constexpr int Height = 192;
    TTempFolder temp_{"skarvel-start"};
    TVideoCapture capture_;
    TAVIExport recorder_;
    std::unique_ptr<TStatusBar> bar_ = std::make_unique<TStatusBar>(nullptr);
};

TEST_P(RecordingStartTest, EveryWrittenFrameBeganAfterTheClickWithTheRecordingsSettings) {
    const StartCase& c = GetParam();
    constexpr int Count = 3;
    capture_.Start();
    // A live frame gives the level of the old settings; the next exposure starts at once.
    ASSERT_TRUE(WaitUntil([] { return QueuedFrameCount() > 0; }));
    const ImageLst* live = NewestFrame();
    const double liveLevel = MeanLevel(live->Data, static_cast<std::size_t>(live->Width) * live->Height);
    ASSERT_TRUE(WaitUntil([&] { return capture_.ExposureSem.load() != nullptr; }));

    // The click, in the middle of that exposure, with a new prefix for the frames it records.
    TOverlaySettings overlay = GetOverlaySettings();
    overlay.Prefix = "AFTER";
    SetOverlaySettings(overlay);
    capture_.DarkCount = c.DarkCount;
    recorder_.FileFormat = ffSer;
    TRecordingRequest request;
    request.Down = true;
    request.CaptureDir = temp_.Path();
    request.BaseName = "CAPTURE";
    request.Exposure = c.Exposure;
    request.Count = Count;
    request.Width = Width;
    request.Height = Height;
    ASSERT_EQ(CaptureButtonClick(request, recorder_, capture_), roStarted);

    // The main window's steps; each frame's stamp and level is noted before the recorder takes it.
    struct Written {
        std::string Stamp;
        double Level;
    };
    std::vector<Written> written;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (const ImageLst* f = OldestFrame()) {
                const Written w{f->TimeStamp,
                                MeanLevel(f->Data, static_cast<std::size_t>(f->Width) * f->Height)};
                const int before = recorder_.FramesWritten;
                recorder_.ProcessFrame();
                if (recorder_.FramesWritten > before) written.push_back(w);
            }
            return recorder_.OutputState == osIdle;
        },
        30000));

    ASSERT_EQ(written.size(), static_cast<std::size_t>(Count));
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_NE(written[i].Stamp.find("AFTER"), std::string::npos)
            << "frame " << i << " began before the click: " << written[i].Stamp;
        EXPECT_LT(written[i].Level, c.MaxShareOfLive * liveLevel)
            << "frame " << i << " has the level of the old settings (live " << liveLevel << ")";
    }
    const std::vector<unsigned char> ser = ReadAll(temp_.Path() + "/CAPTURE_00000.SER");
    ASSERT_EQ(ser.size(), 178u + std::size_t{Count} * Width * Height);
}

INSTANTIATE_TEST_SUITE_P(Starts, RecordingStartTest,
                         testing::Values(StartCase{"new_exposure_time", "stars", 100, 600, 60, 0, 0.5},
                                         StartCase{"dark_count_2", "dark", 100, 300, 300, 2, 0.5}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
