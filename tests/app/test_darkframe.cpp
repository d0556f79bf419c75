// Dark frames: the settings key, the prompt hook and its OK, the prompt window, and acquisition by
// the capture thread with a stand-in prompt and with the window: taken once for unchanged settings,
// again after a change, subtracted from the frames, and ended at once by a stop in the prompt or in a
// dark exposure.
#include "DarkFrame.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "VideoCapture.h"
#include "capture_test_support.h"
#include "office/AdvGlassButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using capture_test::WaitUntil;

// ---- Settings key

struct KeyCase {
    const char* name;
    void (*change)(TDarkFrameKey&);
};

TDarkFrameKey SomeKey() {
    return TDarkFrameKey{100, 40, 60, 50, 1024, 768, 16, 32, 2, 5};
}

class DarkFrameKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(DarkFrameKeyTest, ADifferentSettingNeedsANewDarkFrame) {
    TDarkFrameKey changed = SomeKey();
    GetParam().change(changed);
    EXPECT_FALSE(SomeKey().Matches(changed));
    EXPECT_FALSE(changed.Matches(SomeKey()));
}

INSTANTIATE_TEST_SUITE_P(Fields, DarkFrameKeyTest,
                         testing::Values(KeyCase{"exposure", [](TDarkFrameKey& k) { k.Exposure = 101; }},
                                         KeyCase{"red_gain", [](TDarkFrameKey& k) { k.RedGain = 41; }},
                                         KeyCase{"blue_gain", [](TDarkFrameKey& k) { k.BlueGain = 61; }},
                                         KeyCase{"green_gain", [](TDarkFrameKey& k) { k.GreenGain = 51; }},
                                         KeyCase{"width", [](TDarkFrameKey& k) { k.Width = 1020; }},
                                         KeyCase{"height", [](TDarkFrameKey& k) { k.Height = 760; }},
                                         KeyCase{"left", [](TDarkFrameKey& k) { k.Left = 0; }},
                                         KeyCase{"start_row", [](TDarkFrameKey& k) { k.StartRow = 0; }},
                                         KeyCase{"binning", [](TDarkFrameKey& k) { k.Binning = 1; }},
                                         KeyCase{"count", [](TDarkFrameKey& k) { k.Count = 6; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DarkFrameKey, EqualSettingsMatchAndACountOfZeroMatchesNothing) {
    EXPECT_TRUE(SomeKey().Matches(SomeKey()));
    TDarkFrameKey empty;
    EXPECT_FALSE(empty.Matches(empty));
}

// ---- Prompt hook and OK

class DarkPromptTest : public testing::Test {
protected:
    void TearDown() override {
        SetDarkPrompt(nullptr);
        if (HANDLE s = DarkFrameSemaphore.exchange(nullptr)) CloseHandle(s);
    }
};

TEST_F(DarkPromptTest, ThePromptGetsTheTextOfItsStep) {
    std::vector<std::string> shown;
    SetDarkPrompt([&](const std::string& text) { shown.push_back(text); });
    ShowDarkPrompt(dpCover);
    ShowDarkPrompt(dpUncover);
    EXPECT_EQ(shown, (std::vector<std::string>{CoverCameraText, UncoverCameraText}));
    EXPECT_NE(CoverCameraText, UncoverCameraText);
    EXPECT_FALSE(CoverCameraText.empty());
}

TEST_F(DarkPromptTest, OkReleasesThePromptSemaphoreOnce) {
    DarkFrameSemaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    DarkPromptAnswer();
    DarkPromptAnswer(); // a second click while the first is not yet taken adds nothing
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_TIMEOUT);
}

// ---- Prompt window

class DarkPromptWindowTest : public testing::Test {
protected:
    void SetUp() override {
        DarkFrameSemaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
        savedCover = CoverCameraText;
        savedUncover = UncoverCameraText;
        window.reset(CreateForm<TForm3>(nullptr));
    }
    void TearDown() override {
        window.reset();
        SetDarkPrompt(nullptr);
        if (HANDLE s = DarkFrameSemaphore.exchange(nullptr)) CloseHandle(s);
        CoverCameraText = savedCover;
        UncoverCameraText = savedUncover;
    }

    std::unique_ptr<TForm3> window;
    std::string savedCover, savedUncover;
};

TEST_F(DarkPromptWindowTest, StartsHiddenBorderlessOnTopAndCentred) {
    EXPECT_FALSE(window->GetVisible());
    EXPECT_EQ(window->GetBorderStyle(), bsNone);
    EXPECT_EQ(window->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(window->GetPosition(), poScreenCenter);
    EXPECT_EQ(window->GetClientWidth(), 439);
    EXPECT_EQ(window->GetClientHeight(), 130);
    EXPECT_EQ(window->MSG->GetTop(), 28);
    EXPECT_EQ(window->MSG->GetFont()->GetName(), "Tahoma");
    EXPECT_EQ(window->MSG->GetFont()->GetHeight(), -13);
    EXPECT_TRUE(window->MSG->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(window->Button1->GetCaption(), "OK");
    EXPECT_EQ(window->Button1->GetLeft(), 172);
    EXPECT_EQ(window->Button1->GetTop(), 64);
    EXPECT_EQ(window->Button1->GetWidth(), 109);
    EXPECT_EQ(window->Button1->GetHeight(), 49);
}

TEST_F(DarkPromptWindowTest, ShowingThePromptPutsTheStepsCurrentTextInTheMessage) {
    // Texts as a language switch leaves them.
    CoverCameraText = "Objektiv abdecken";
    UncoverCameraText = "Objektiv freigeben";
    ShowDarkPrompt(dpCover);
    EXPECT_TRUE(window->GetVisible());
    EXPECT_EQ(window->MSG->GetCaption(), "Objektiv abdecken");
    ShowDarkPrompt(dpUncover);
    EXPECT_EQ(window->MSG->GetCaption(), "Objektiv freigeben");
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_TIMEOUT) << "showing answers nothing";
}

TEST_F(DarkPromptWindowTest, OkHidesTheWindowAndReleasesTheAnswerOnce) {
    ShowDarkPrompt(dpCover);
    ASSERT_TRUE(window->GetVisible());
    window->Button1->Click();
    EXPECT_FALSE(window->GetVisible());
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_TIMEOUT);
}

TEST_F(DarkPromptWindowTest, TheEndOfAPromptWithoutItsOkHidesTheWindow) {
    ShowDarkPrompt(dpCover);
    ASSERT_TRUE(window->GetVisible());
    EndDarkPrompt();
    EXPECT_FALSE(window->GetVisible());
    EXPECT_EQ(WaitForSingleObject(DarkFrameSemaphore, 0), WAIT_TIMEOUT);
}

TEST_F(DarkPromptWindowTest, AStandInInstalledLaterReplacesTheWindow) {
    std::vector<std::string> shown;
    SetDarkPrompt([&](const std::string& text) { shown.push_back(text); });
    ShowDarkPrompt(dpCover);
    EXPECT_FALSE(window->GetVisible());
    EXPECT_EQ(shown, std::vector<std::string>{CoverCameraText});
    // Destroying the window leaves the stand-in in place.
    window.reset();
    ShowDarkPrompt(dpUncover);
    EXPECT_EQ(shown.size(), 2u);
}

// ---- Acquisition by the capture thread

class DarkAcquisitionTest : public testing::Test {
protected:
    void SetUp() override {
        capture_test::OpenSimulatedCamera("present", "test");
        FlushFrames();
        Binning = 1;
        SetDarkPrompt([this](const std::string& text) {
            prompts.push_back(text);
            if (onPrompt) onPrompt();
            if (answer) DarkPromptAnswer();
        });
        capture = new TVideoCapture();
        capture->SetSubframe(64, 32, 0, 0);
        capture->ExposureTime = 1;
        capture->FrameDelay = 2;
        capture->Start();
        ASSERT_TRUE(FramesQueued(1));
    }

    void TearDown() override {
        EXPECT_TRUE(capture->StopAndWait(1000));
        delete capture;
        SetDarkPrompt(nullptr);
        FlushFrames();
        capture_test::RestoreSimulatedCamera();
        Binning = 1;
    }

    static bool FramesQueued(std::size_t count) {
        return WaitUntil([count] { return QueuedFrameCount() >= count; });
    }

    // Starts a recording with dark frames of count exposures.
    void Record(int count) {
        capture->DarkCount = count;
        capture->Recording = 1;
    }

    TVideoCapture* capture = nullptr;
    std::vector<std::string> prompts;
    bool answer = true;
    std::function<void()> onPrompt;
};

TEST_F(DarkAcquisitionTest, TakenOnceForUnchangedSettingsAndAgainAfterAChange) {
    Record(3);
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() >= 2; }));
    EXPECT_EQ(prompts, (std::vector<std::string>{CoverCameraText, UncoverCameraText}));

    // More frames of the same recording, then a second recording with the same settings: no prompt.
    FlushFrames();
    ASSERT_TRUE(FramesQueued(3));
    capture->Recording = 0;
    FlushFrames();
    ASSERT_TRUE(FramesQueued(2));
    capture->Recording = 1;
    FlushFrames();
    ASSERT_TRUE(FramesQueued(3));
    EXPECT_EQ(prompts.size(), 2u);

    // Binning changed between recordings: a new dark frame.
    capture->Recording = 0;
    Binning = 2;
    capture->BeginRecording();
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() >= 4; }));
    EXPECT_EQ(prompts[2], CoverCameraText);
    EXPECT_EQ(prompts[3], UncoverCameraText);
}

TEST_F(DarkAcquisitionTest, TheDarkFrameIsSubtractedFromEveryRecordedFrame) {
    // The test scene does not change between exposures, so frame minus dark leaves only the
    // saturated pixels, which stay saturated.
    Record(2);
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() >= 2; }));
    FlushFrames();
    ASSERT_TRUE(FramesQueued(2));
    const ImageLst* frame = OldestFrame();
    // The scene's pixel (x, y) from the sensor's bottom left is (x + 3y) & 0xFF; the first four
    // bytes carry the camera's frame number.
    for (int i = 4; i < frame->Width * frame->Height; ++i) {
        const int scene = (i % frame->Width + 3 * (i / frame->Width)) & 0xFF;
        ASSERT_EQ(frame->Data[i], scene == 255 ? 255 : 0) << "pixel " << i << " of scene value " << scene;
    }
}

TEST_F(DarkAcquisitionTest, StopWhileThePromptWaitsForItsOk) {
    answer = false;
    Record(2);
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() == 1; }));
    FlushFrames();
    EXPECT_TRUE(capture->StopAndWait(1000));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(QueuedFrameCount(), 0u) << "an interrupted dark frame gives no frame";
}

TEST_F(DarkAcquisitionTest, StopWhileThePromptCallWaitsForTheUserInterfaceThread) {
    answer = false;
    Record(2);
    // This thread serves nothing until the stop: the prompt call waits for it, and the stop's
    // wait serves it without showing the prompt.
    EXPECT_TRUE(capture->StopAndWait(1000));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(DarkAcquisitionTest, ThePromptWindowAsksAndItsOkGoesOn) {
    std::unique_ptr<TForm3> window(CreateForm<TForm3>(nullptr)); // installs itself over the stand-in
    Record(2);
    ASSERT_TRUE(
        WaitUntil([&] { return window->GetVisible() && window->MSG->GetCaption() == CoverCameraText; }));
    window->Button1->Click();
    ASSERT_TRUE(
        WaitUntil([&] { return window->GetVisible() && window->MSG->GetCaption() == UncoverCameraText; }));
    window->Button1->Click();
    EXPECT_FALSE(window->GetVisible());
    FlushFrames();
    EXPECT_TRUE(FramesQueued(2)) << "recording goes on with the dark frame";
    EXPECT_TRUE(prompts.empty()) << "the stand-in was not asked";
}

TEST_F(DarkAcquisitionTest, StopWhileThePromptWindowIsShownEndsTheWaitAndHidesIt) {
    std::unique_ptr<TForm3> window(CreateForm<TForm3>(nullptr));
    Record(2);
    ASSERT_TRUE(WaitUntil([&] { return window->GetVisible(); }));
    FlushFrames();
    EXPECT_TRUE(capture->StopAndWait(1000));
    EXPECT_TRUE(WaitUntil([&] { return !window->GetVisible(); }, 1000));
    EXPECT_EQ(QueuedFrameCount(), 0u) << "an interrupted dark frame gives no frame";
}

TEST_F(DarkAcquisitionTest, StopWhileADarkExposureNeverFinishes) {
    onPrompt = [] {
        setenv("SKARVEL_SIM_CAMERA", "stuck", 1);
        OpenUSBChecked();
    };
    Record(3);
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() == 1 && capture->ExposureSem.load() != nullptr; }));
    EXPECT_TRUE(capture->StopAndWait(1000));
    EXPECT_EQ(prompts.size(), 1u) << "no uncover prompt after an interrupted acquisition";
}

// A stop click during the acquisition cancels: while the cover prompt waits for its OK, or in the
// middle of a dark exposure. Either way no dark frame is kept, so the next recording with the same
// settings asks again.
struct DarkCancelCase {
    const char* name;
    bool inExposure; // cancel a dark exposure that runs until cancelled; else the cover prompt
};

class DarkCancelTest : public DarkAcquisitionTest, public testing::WithParamInterface<DarkCancelCase> {};

TEST_P(DarkCancelTest, ACancelledAcquisitionIsNotKeptAndTheNextRecordingAsksAgain) {
    const bool inExposure = GetParam().inExposure;
    answer = inExposure;
    if (inExposure)
        onPrompt = [] {
            setenv("SKARVEL_SIM_CAMERA", "stuck", 1);
            OpenUSBChecked();
        };
    Record(1);
    ASSERT_TRUE(WaitUntil(
        [&] { return prompts.size() == 1 && (!inExposure || capture->ExposureSem.load() != nullptr); }));
    onPrompt = nullptr;
    setenv("SKARVEL_SIM_CAMERA", "present", 1);
    OpenUSBChecked();
    // The stop click: the recording ends and the exposure is cancelled.
    capture->Recording = 0;
    capture->CancelExposure();
    FlushFrames();
    ASSERT_TRUE(FramesQueued(2)) << "the live view goes on";
    EXPECT_EQ(prompts.size(), 1u) << "no uncover prompt after a cancelled acquisition";

    answer = true;
    capture->Recording = 1;
    ASSERT_TRUE(WaitUntil([this] { return prompts.size() >= 3; }));
    EXPECT_EQ(prompts[1], CoverCameraText);
    EXPECT_EQ(prompts[2], UncoverCameraText);
}

INSTANTIATE_TEST_SUITE_P(Cancels, DarkCancelTest,
                         testing::Values(DarkCancelCase{"in_the_cover_prompt", false},
                                         DarkCancelCase{"in_a_dark_exposure", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
