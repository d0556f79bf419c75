// The main window's handlers on its real form: exposure coupling, gains, sub-frame, mini-map, mouse
// tools, levels, keypads, side panels, start-up state, the colour switch during a recording and the
// choices and status text while a stopped recording is written.
#include "AVIExport.h"
#include "charts/SDL_gradfl.h"
#include "office/AdvGlassButton.h"
#include "editing/AdvTrackBar.h"
#include "Globals.h"
#include "LangSupport.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "Recording.h"
#include "Settings.h"
#include "VideoCapture.h"
#include "instruments/VrCounter.h"
#include "instruments/VrEdit.h"
#include "instruments/VrKeyPad.h"
#include "instruments/VrTrackBar.h"
#include "common/EnvScope.h"
#include "common/FileBytes.h"
#include "common/RunCommand.h"
#include "common/TempFolder.h"
#include "main_window_fixture.h"
#include "preview.h"
#include "vcl/FormReader.h"
#include "vcl/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The main window read from its form description, with the start-up steps that need no camera.
class MainHandlersTest : public MainWindowTest {
protected:
    MainHandlersTest() : MainWindowTest("skarvel-main") {}

    // Every test starts from gain 10 and a typed exposure of 100 ms, whatever the form description
    // holds.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        form_->Gain->SetPosition(10);
        form_->expo->SetValue(100.0);
    }
    // Stopping the export thread and flushing the queue leave no recording or queued frame for the
    // next test. Binning is a global that the 2×2 test changes, so it goes back to 1.
    void TearDown() override {
        ExportThread->StopCapture(reExit);
        FlushFrames();
        window_.reset();
        Binning = 1;
    }
    // The remaining start-up steps: stored settings, sub-frame, setting strings, capture target.
    void ReadStartupSettings() {
        // Settings are read first, so the sub-frame, the setting strings and the capture target
        // are all built from what was read.
        form_->ReadSettings();
        form_->SetResolution();
        form_->RefreshSettingStrings();
        form_->PublishCaptureTarget();
    }
    // Looks a component up by its form name. A component that is not a menu item gives nullptr
    // through the dynamic_cast.
    TMenuItem* Item(const char* name) { return dynamic_cast<TMenuItem*>(form_->FindComponent(name)); }
};

// Typing 400 puts the slider at 400 × 2.5 = 1000, and the value reaches the capture thread, the
// setting string and the label. A slider move sets the exposure to its own position, 1500 ms,
// which is not mapped back. Typed 5000 maps to 50000, which the slider holds at its maximum of
// 5000.
TEST_F(MainHandlersTest, TypedExposureMovesTheSliderAndTheSliderSetsTheExposure) {
    form_->expo->SetValue(400);
    EXPECT_EQ(form_->_expot->GetPosition(), 1000);
    EXPECT_EQ(CaptureThread->ExposureTime, 400);
    EXPECT_EQ(SettingStrings.ExpoLength, "400");
    EXPECT_EQ(form_->Label5->GetCaption(), "400ms");

    form_->_expot->SetPosition(1500);
    EXPECT_EQ(CaptureThread->ExposureTime, 1500);
    EXPECT_EQ(form_->_expot->GetPosition(), 1500); // the number does not move the slider back

    form_->expo->SetValue(1000);
    EXPECT_EQ(form_->_expot->GetPosition(), 2500);
    form_->expo->SetValue(5000);
    EXPECT_EQ(form_->_expot->GetPosition(), 5000); // the slider's maximum
}

TEST_F(MainHandlersTest, AnUnchangedSliderLeavesNoFlagBehind) {
    // Range 100 ms with the slider at its end; typing 400 maps past that end, where it already is.
    Item("N100ms1")->Click();
    EXPECT_EQ(form_->_expot->GetMax(), 100);
    // With the 100 ms range the slider's tick marks show at every 10 steps.
    EXPECT_EQ(form_->_expot->GetTickMark()->GetShowImageAtSteps(), 10);
    form_->_expot->SetPosition(100);
    // 400 maps to 1000, past the 100 maximum, so the position stays where it is.
    form_->expo->SetValue(400);
    EXPECT_EQ(CaptureThread->ExposureTime, 400);
    // The next slider move still reaches the camera.
    form_->_expot->SetPosition(50);
    EXPECT_EQ(CaptureThread->ExposureTime, 50);
    EXPECT_EQ(form_->expo->GetValue(), 50);
}

// The 1000 ms range item lowers the maximum below the slider's 3000. The position is pulled to
// 1000 and the exposure follows it to 1000 ms.
TEST_F(MainHandlersTest, TheRangeMenuPullsTheSliderIntoTheNewRange) {
    form_->_expot->SetPosition(3000);
    Item("N1000ms1")->Click();
    EXPECT_EQ(form_->_expot->GetMax(), 1000);
    EXPECT_EQ(form_->_expot->GetPosition(), 1000);
    EXPECT_EQ(CaptureThread->ExposureTime, 1000);
}

struct GainRow {
    const char* name;
    bool colour;
    int red, green, blue, gain;
    std::array<int, 3> expected;
};

// Each row sets all three balances and the gain, then UpdateRectangle sends the gains to the
// capture thread. The values match the ChannelGains table: 100/50/25 at 80 gives 80, 40 and 20.
// The gain label is three digits and a percent sign, so 80 shows as 080%.
TEST_F(MainHandlersTest, GainsReachTheCaptureThread) {
    const GainRow rows[] = {
        {"colour 100/50/25 at 80", true, 100, 50, 25, 80, {80, 40, 20}},
        {"mono at 80", false, 100, 100, 100, 80, {80, 80, 80}},
        {"colour, all balances 1", true, 1, 1, 1, 80, {80, 80, 80}},
    };
    for (const auto& row : rows) {
        form_->ColorCamera1->SetChecked(row.colour);
        form_->RED->SetPosition(row.red);
        form_->GREEN->SetPosition(row.green);
        form_->BLUE->SetPosition(row.blue);
        form_->Gain->SetPosition(row.gain);
        form_->UpdateRectangle();
        EXPECT_EQ(CaptureThread->RedGain, row.expected[0]) << row.name;
        EXPECT_EQ(CaptureThread->GreenGain, row.expected[1]) << row.name;
        EXPECT_EQ(CaptureThread->BlueGain, row.expected[2]) << row.name;
        EXPECT_EQ(form_->Label6->GetCaption(), Format("%03d%%", {row.gain})) << row.name;
    }
}

// Blue's own change handler applies the gain without an UpdateRectangle call: 80 × 50 / 100 = 40.
// The setting string is updated as well.
TEST_F(MainHandlersTest, BlueAppliesItsGainOnChange) {
    form_->ColorCamera1->SetChecked(true);
    form_->RED->SetEnabled(true);
    form_->RED->SetPosition(100);
    form_->GREEN->SetPosition(100);
    form_->BLUE->SetPosition(100);
    form_->Gain->SetPosition(80);
    form_->BLUE->SetPosition(50);
    EXPECT_EQ(CaptureThread->BlueGain, 40);
    EXPECT_EQ(SettingStrings.BlueBalance, "50");
}

// In mono the three balance sliders move together, so moving green drags red and blue with it.
TEST_F(MainHandlersTest, MonoBalanceSlidersFollowEachOther) {
    form_->ColorCamera1->SetChecked(false);
    form_->GREEN->SetPosition(30);
    EXPECT_EQ(form_->RED->GetPosition(), 30);
    EXPECT_EQ(form_->BLUE->GetPosition(), 30);
}

// Positions 128 and 96 give a 512 × 384 sub-frame, drawn on the mini-map at 512 / 18 pixels wide.
// X 1900 would run past the 2048 edge, so SetResolution pulls it to 1536. The status bar then
// shows the corner and the far edge, 1536 + 512 = 2048.
TEST_F(MainHandlersTest, SetResolutionKeepsTheSubframeOnTheSensor) {
    form_->__width->SetPosition(128);
    form_->__height->SetPosition(96);
    EXPECT_EQ(form_->Sub.W, 512);
    EXPECT_EQ(form_->Sub.H, 384);
    EXPECT_EQ(form_->HRES->GetValue(), 512);
    EXPECT_EQ(form_->VRES->GetValue(), 384);
    EXPECT_EQ(form_->subframe->GetWidth(), 512 / 18);
    form_->Sub.X = 1900;
    form_->SetResolution();
    EXPECT_EQ(form_->Sub.X, 1536);
    EXPECT_EQ(form_->StatusBar->GetPanels()->GetItem(1)->GetText(),
              Format("Subframe: (%d,%d) -> (%dx%d)", {1536, form_->Sub.Y, 2048, form_->Sub.Y + 384}));
}

// At 2×2 the rows check the steps of the sensor width: position 130 gives 512, and positions 1 to
// 4 give 16, never 0. HRES shows the binned width, half of it.
TEST_F(MainHandlersTest, TwoByTwoBinningWidths) {
    Item("N2x2Binning1")->Click();
    EXPECT_EQ(Binning, 2);
    const std::pair<int, int> rows[] = {{130, 512}, {1, 16}, {3, 16}, {4, 16}};
    for (const auto& [position, width] : rows) {
        form_->__width->SetPosition(position);
        EXPECT_EQ(form_->Sub.W, width) << position;
        EXPECT_EQ(form_->HRES->GetValue(), width / 2) << position;
    }
}

// A press and release at (0, 0) and then at (113, 85) place the 512 × 384 sub-frame at the
// sensor's two corners, with 113 × 18 clamped to 2048 − 512. The release must also end the drag.
TEST_F(MainHandlersTest, MiniMapClicksAtTheCorners) {
    form_->__width->SetPosition(128);
    form_->__height->SetPosition(96);
    form_->fullMouseDown(form_->full, mbLeft, {}, 0, 0);
    form_->fullMouseUp(form_->full, mbLeft, {}, 0, 0);
    EXPECT_EQ(form_->Sub.X, 0);
    EXPECT_EQ(form_->Sub.Y, 0);
    EXPECT_EQ(form_->subframe->GetLeft(), 0);
    form_->fullMouseDown(form_->full, mbLeft, {}, 113, 85);
    form_->fullMouseUp(form_->full, mbLeft, {}, 113, 85);
    EXPECT_EQ(form_->Sub.X, 2048 - 512);
    EXPECT_EQ(form_->Sub.Y, 1536 - 384);
    EXPECT_EQ(form_->subframe->GetLeft(), (2048 - 512) / 18);
    EXPECT_FALSE(form_->MiniMapDragging);
}

// The focus point is kept 30 pixels inside the image, so (639, 479) gives (610, 450). A
// 40-pixel-wide image has no room for 30 on each side, so its X is the centre, 20, while Y 10
// rises to 30.
TEST_F(MainHandlersTest, AFocusClickSetsThePreviewFocusPoint) {
    form_->Image1->SetBounds(0, 0, 640, 480);
    form_->SyncMouseLayer();
    PreviewThread->Zoom = 100;
    form_->Image1MouseDown(form_->Image2, mbLeft, {}, 639, 479);
    EXPECT_EQ(PreviewThread->FocusX, 610);
    EXPECT_EQ(PreviewThread->FocusY, 450);
    form_->Image1->SetBounds(0, 0, 40, 480);
    form_->SyncMouseLayer();
    form_->Image1MouseDown(form_->Image2, mbLeft, {}, 39, 10);
    EXPECT_EQ(PreviewThread->FocusX, 20);
    EXPECT_EQ(PreviewThread->FocusY, 30);
}

// While a keypad is open, a left click on the image only closes it. FocusX stays at the −1 set
// first, so no focus point was taken.
TEST_F(MainHandlersTest, AClickWithAKeypadOpenClosesItInstead) {
    PreviewThread->FocusX = -1;
    form_->BitBtn2Click(nullptr);
    ASSERT_TRUE(form_->KEY3->GetVisible());
    form_->Image1MouseDown(form_->Image2, mbLeft, {}, 100, 100);
    EXPECT_FALSE(form_->KEY3->GetVisible());
    EXPECT_EQ(PreviewThread->FocusX, -1);
}

// Fills the display bitmap's patch around (x, y) with one colour.
void FillDisplay(TForm1* form, TColor colour) {
    // The whole display bitmap is filled, so any patch read from it has this one colour.
    TBitmap* display = form->Image1->GetPicture()->GetBitmap();
    display->GetCanvas()->GetBrush()->SetColor(colour);
    display->GetCanvas()->FillRect(TRect{0, 0, display->GetWidth(), display->GetHeight()});
}

struct BalanceRow {
    const char* name;
    TColor patch; // 0x00BBGGRR
    std::array<int, 3> before;
    std::array<int, 3> after;
};

// The rows pair with the WhiteBalance table: 0x0064C8C8 is red 200, green 200 and blue 100, so
// balances of 100 become 50, 50 and 100. The right click at the image centre reads the patch and
// writes the new balances to the sliders and the setting string.
TEST_F(MainHandlersTest, WhiteBalanceFromARightClick) {
    auto* display = new TBitmap();
    display->SetPixelFormat(pf24bit);
    display->SetSize(640, 480);
    form_->Image1->GetPicture()->SetGraphic(display);
    delete display;
    form_->Image1->SetBounds(0, 0, 640, 480);
    form_->SyncMouseLayer();
    form_->ColorCamera1->SetChecked(true);
    const BalanceRow rows[] = {
        {"neutral grey", 0x00808080, {100, 100, 100}, {100, 100, 100}},
        {"twice as red as blue", 0x0064C8C8, {100, 100, 100}, {50, 50, 100}},
        {"red equals green, less blue", 0x003C7878, {100, 100, 50}, {100, 100, 99}},
    };
    for (const auto& row : rows) {
        FillDisplay(form_, row.patch);
        form_->RED->SetPosition(row.before[0]);
        form_->GREEN->SetPosition(row.before[1]);
        form_->BLUE->SetPosition(row.before[2]);
        form_->Image1MouseDown(form_->Image2, mbRight, {}, 320, 240);
        EXPECT_EQ(form_->RED->GetPosition(), row.after[0]) << row.name;
        EXPECT_EQ(form_->GREEN->GetPosition(), row.after[1]) << row.name;
        EXPECT_EQ(form_->BLUE->GetPosition(), row.after[2]) << row.name;
        EXPECT_EQ(SettingStrings.BlueBalance, IntToStr(row.after[2])) << row.name;
    }
    // An image under 20 pixels wide has no patch: nothing changes.
    form_->Image1->SetBounds(0, 0, 19, 480);
    form_->SyncMouseLayer();
    FillDisplay(form_, 0x0064C8C8);
    form_->BLUE->SetPosition(70);
    form_->Image1MouseDown(form_->Image2, mbRight, {}, 5, 5);
    EXPECT_EQ(form_->BLUE->GetPosition(), 70);
}

// The black level stays below the white. Black asked for 200 under white 200 stops at 199, and
// white moved to 150 above black 199 is refused and stays at 200. The preview thread receives the
// same values.
TEST_F(MainHandlersTest, LevelSlidersNeverMeet) {
    form_->_WHITE->SetPosition(200);
    form_->_BLACK->SetPosition(200);
    EXPECT_EQ(form_->_BLACK->GetPosition(), 199);
    EXPECT_EQ(PreviewThread->BlackLevel, 199);
    form_->_WHITE->SetPosition(150);
    EXPECT_EQ(form_->_WHITE->GetPosition(), 200);
    EXPECT_EQ(PreviewThread->WhiteLevel, 200);
}

// The blanking label shows 25 plus the slider position in three digits: 10 shows 035 and 0 shows
// 025.
TEST_F(MainHandlersTest, BlankingReadOut) {
    form_->vblank->SetPosition(10);
    EXPECT_EQ(form_->Label10->GetCaption(), "035");
    form_->vblank->SetPosition(0);
    EXPECT_EQ(form_->Label10->GetCaption(), "025");
}

// KEY3 edits the exposure count. The first digit after opening replaces 25 with 7 and the next one
// appends to make 74, while 10005 would pass 9999, so 1000 stays. Star drops the last digit (30
// becomes 3, 7 becomes 0, 0 stays 0), and KEY2's sharp key clears the delay to 0.
TEST_F(MainHandlersTest, KeypadDigitsFollowTheirTables) {
    form_->expos->SetValue(25);
    form_->BitBtn2Click(nullptr); // KEY3 opens fresh
    form_->KEY3NumericKeyClick(nullptr, 7);
    EXPECT_EQ(form_->expos->GetValue(), 7);
    form_->KEY3NumericKeyClick(nullptr, 4);
    EXPECT_EQ(form_->expos->GetValue(), 74);
    EXPECT_EQ(SettingStrings.ExpoCount, "74");
    form_->expos->SetValue(1000);
    form_->KEY3NumericKeyClick(nullptr, 5);
    EXPECT_EQ(form_->expos->GetValue(), 1000);

    // KEY4 edits the gain, and appending 3 to 12 gives 123, past its limit of 100.
    form_->Gain->SetPosition(12);
    form_->KEY4NumericKeyClick(nullptr, 3);
    EXPECT_EQ(form_->Gain->GetPosition(), 12);

    for (const std::pair<int, int>& row : {std::pair{30, 3}, {7, 0}, {0, 0}}) {
        form_->expos->SetValue(row.first);
        form_->KEY3StarClick(nullptr);
        EXPECT_EQ(form_->expos->GetValue(), row.second) << row.first;
    }
    form_->delays->SetValue(250);
    form_->KEY2SharpClick(nullptr);
    EXPECT_EQ(form_->delays->GetValue(), 0);
    EXPECT_EQ(SettingStrings.ExpoDelay, "0");
}

TEST_F(MainHandlersTest, KeypadLimitsOfExposureAndDelay) {
    // Appending 0 to 2000 would give 20000, past 19999, so it is refused. Star drops a digit to
    // leave 200, and 9 then gives 2009, which reaches the capture thread. A delay of 10000 refuses
    // a 1, since 100001 is past 99999.
    form_->expo->SetValue(2000);
    form_->KEY1NumericKeyClick(nullptr, 0);
    EXPECT_EQ(form_->expo->GetValue(), 2000);
    form_->KEY1StarClick(nullptr);
    form_->KEY1NumericKeyClick(nullptr, 9);
    EXPECT_EQ(form_->expo->GetValue(), 2009);
    EXPECT_EQ(CaptureThread->ExposureTime, 2009);
    form_->delays->SetValue(10000);
    form_->KEY2NumericKeyClick(nullptr, 1);
    EXPECT_EQ(form_->delays->GetValue(), 10000);
}

// Opening KEY1 starts the pad timer, and opening KEY5 closes KEY1. Nine ticks leave KEY5 open, and
// the tenth closes it and stops the timer.
TEST_F(MainHandlersTest, OpeningAPadClosesTheOthersAndTenIdleTicksCloseAll) {
    form_->KEYBACKClick(nullptr);
    EXPECT_TRUE(form_->KEY1->GetVisible());
    EXPECT_TRUE(form_->_KEYTIMER->GetEnabled());
    form_->BitBtn3Click(nullptr);
    EXPECT_FALSE(form_->KEY1->GetVisible());
    EXPECT_TRUE(form_->KEY5->GetVisible());
    for (int tick = 1; tick < 10; ++tick)
        form_->_KEYTIMERTimer(nullptr);
    EXPECT_TRUE(form_->KEY5->GetVisible());
    form_->_KEYTIMERTimer(nullptr);
    EXPECT_FALSE(form_->KEY5->GetVisible());
    EXPECT_FALSE(form_->_KEYTIMER->GetEnabled());
}

struct ResizeRow {
    const char* name;
    int width, height;
    bool levels, balance;
    int boxWidth;
};

// The box width matches SidePanelLayout's image width, and its height is the window height less
// 81. The control column starts at the box's right edge and the white slider 38 from the window's
// right edge. The levels and balance panels start at least 185 into the column, and the gradient
// must be as tall as the balance panel.
TEST_F(MainHandlersTest, FormResizeInThreePanelStates) {
    const ResizeRow rows[] = {
        {"neither 800x570", 800, 570, false, false, 598}, {"levels 800x570", 800, 570, true, false, 556},
        {"balance 800x570", 800, 570, false, true, 538},  {"neither 1024x768", 1024, 768, false, false, 822},
        {"levels 1024x768", 1024, 768, true, false, 780}, {"balance 1024x768", 1024, 768, false, true, 762},
    };
    for (const auto& row : rows) {
        form_->SetBounds(0, 0, row.width, row.height);
        form_->LevelsPanelOpen = row.levels;
        form_->BalancePanelOpen = row.balance;
        form_->FormResize(form_);
        EXPECT_EQ(form_->ScrollBox1->GetWidth(), row.boxWidth) << row.name;
        EXPECT_EQ(form_->ScrollBox1->GetHeight(), row.height - 81) << row.name;
        EXPECT_EQ(form_->_WHITE->GetVisible(), row.levels) << row.name;
        EXPECT_EQ(form_->Panel1->GetVisible(), row.balance) << row.name;
        EXPECT_EQ(form_->ControlPanel->GetLeft(), row.boxWidth) << row.name;
        // Nothing leaves the client area: the column, the levels and the balance panel fit.
        EXPECT_LE(form_->ControlPanel->GetLeft() + form_->ControlPanel->GetWidth(), form_->GetClientWidth())
            << row.name;
        if (row.levels) {
            EXPECT_EQ(form_->_WHITE->GetLeft(), row.width - 38) << row.name;
            EXPECT_GE(form_->_BLACK->GetLeft(), form_->ControlPanel->GetLeft() + 185) << row.name;
        }
        if (row.balance) {
            EXPECT_GE(form_->Panel1->GetLeft(), form_->ControlPanel->GetLeft() + 185) << row.name;
            EXPECT_EQ(form_->GradFill5->GetHeight(), form_->Panel1->GetHeight()) << row.name;
        }
    }
}

// The two side-panel buttons exclude each other: opening balance closes levels, and pressing
// balance again closes it, leaving nothing open.
TEST_F(MainHandlersTest, SidePanelButtonsToggleOneAtATime) {
    form_->BWPButtonClick(nullptr);
    EXPECT_TRUE(form_->LevelsPanelOpen);
    form_->CBButtonClick(nullptr);
    EXPECT_TRUE(form_->BalancePanelOpen);
    EXPECT_FALSE(form_->LevelsPanelOpen);
    form_->CBButtonClick(nullptr);
    EXPECT_FALSE(form_->BalancePanelOpen);
    EXPECT_FALSE(form_->DUMMY->GetVisible());
}

// ImagePoint subtracts the image's offset from a point given in another control's coordinates. The
// mouse layer lies over the image, so its points pass through unchanged, and (143, 132) in the box
// less (43, 52) gives (100, 80).
TEST_F(MainHandlersTest, TheCoordinateRoutineOnACentredAndAScrolledImage) {
    // 25 %: a 512 x 384 image centred in the box.
    form_->Image1->SetBounds(43, 52, 512, 384);
    form_->SyncMouseLayer();
    TIntPoint p = form_->ImagePoint(form_->Image2, 100, 80);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Y, 80);
    // A point given in the box's coordinates by a control at the origin.
    p = form_->ImagePoint(form_->ScrollBox1, 143, 132);
    EXPECT_EQ(p.X, 100);
    EXPECT_EQ(p.Y, 80);
    // 400 %, scrolled: the image's origin is above and left of the viewport.
    form_->Image1->SetBounds(-3000, -2000, 8192, 6144);
    form_->SyncMouseLayer();
    p = form_->ImagePoint(form_->Image2, 3010, 2020);
    EXPECT_EQ(p.X, 3010);
    EXPECT_EQ(p.Y, 2020);
    // The mouse layer follows the image even to negative offsets.
    EXPECT_EQ(form_->Image2->GetLeft(), -3000);
}

// With nothing stored, the count is 1, the gain 10 and the balances 100, and the camera is mono:
// the solar button shows, the balance button is hidden and the balance sliders are disabled.
TEST_F(MainHandlersTest, StateAfterStartupWithAnEmptyStore) {
    ReadStartupSettings();
    EXPECT_EQ(form_->expos->GetValue(), 1);
    EXPECT_EQ(SettingStrings.ExpoCount, "1");
    EXPECT_FALSE(form_->butCapture->GetEnabled());
    EXPECT_EQ(form_->Gain->GetPosition(), 10);
    EXPECT_EQ(form_->RED->GetPosition(), 100);
    EXPECT_EQ(CaptureThread->GreenGain, 10);
    EXPECT_EQ(SettingStrings.Gain, "10");
    EXPECT_TRUE(form_->solar->GetVisible());
    EXPECT_FALSE(form_->CBButton->GetVisible());
    EXPECT_FALSE(form_->RED->GetEnabled());
}

TEST_F(MainHandlersTest, StateAfterStartupWithStoredValues) {
    {
        // The block ends the registry object's life before the settings are read.
        TRegistry registry;
        WriteRegString(&registry, "EXPOCOUNT", "");
        WriteRegString(&registry, "CAPFILE", "moon");
        WriteRegString(&registry, "COLORMODE", "T");
        WriteRegString(&registry, "REDBALANCE", "100");
        WriteRegString(&registry, "GREENBALANCE", "50");
        WriteRegString(&registry, "BLUEBALANCE", "25");
        WriteRegString(&registry, "GAIN", "80");
    }
    ReadStartupSettings();
    // An empty stored count reads as 0. COLORMODE T makes the camera colour, so the balance button
    // shows, MenuItem2 is disabled, and the stored balances at gain 80 give 80, 40 and 20.
    EXPECT_EQ(form_->expos->GetValue(), 0);
    EXPECT_FALSE(form_->butCapture->GetEnabled()); // no CAPDIR
    EXPECT_TRUE(form_->CBButton->GetVisible());
    EXPECT_FALSE(form_->MenuItem2->GetEnabled());
    EXPECT_EQ(CaptureThread->RedGain, 80);
    EXPECT_EQ(CaptureThread->GreenGain, 40);
    EXPECT_EQ(CaptureThread->BlueGain, 20);
    EXPECT_EQ(SettingStrings.GreenBalance, "50");
}

// MenuItem2 chooses SER and sets the button caption. While the capture button is down the FIT item
// is ignored, and once the button is up BMP is taken.
TEST_F(MainHandlersTest, TheCaptureTypeMenuOnlyWhileIdle) {
    Item("MenuItem2")->Click();
    EXPECT_EQ(ExportThread->FileFormat, ffSer);
    EXPECT_EQ(form_->butCapture->GetCaption(), "SER");
    form_->butCapture->SetDown(true);
    Item("FIT2")->Click();
    EXPECT_EQ(ExportThread->FileFormat, ffSer);
    form_->butCapture->SetDown(false);
    Item("BMP2")->Click();
    EXPECT_EQ(form_->butCapture->GetCaption(), "BMP");
}

// Each click switches the mode between 1 and 2 and the caption between the duration and count
// texts.
TEST_F(MainHandlersTest, CountTogglesBetweenDurationAndCount) {
    form_->CountClick(nullptr);
    EXPECT_EQ(form_->CountMode, 1);
    EXPECT_EQ(form_->Count->GetCaption(), InterfaceTexts.LblDuration);
    form_->CountClick(nullptr);
    EXPECT_EQ(form_->CountMode, 2);
    EXPECT_EQ(form_->Count->GetCaption(), InterfaceTexts.LblCount);
}

// Positions 32 and 24 give 128 × 96 frames. One frame is written and a second is left queued when
// the switch to colour stops the recording: the button lifts, the export goes idle in colour mode,
// and the one file in the folder is an AVI.
TEST_F(MainHandlersTest, SwitchingToColourEndsARunningRecordingAndSerBecomesAvi) {
    TTempFolder captures("skarvel-captures");
    CaptureDir = captures.Path();
    form_->BaseName = "switch";
    form_->__width->SetPosition(32);
    form_->__height->SetPosition(24);
    Item("MenuItem1")->Click();
    form_->butCapture->SetEnabled(true);
    form_->butCapture->SetDown(true);
    form_->butCaptureClick(form_->butCapture);
    ASSERT_EQ(CaptureThread->Recording, 1);
    PushFrame(AllocFrame(128, 96, ""));
    ExportThread->ProcessFrame();
    PushFrame(AllocFrame(128, 96, ""));

    form_->ColorCamera1->SetChecked(true);
    form_->ColorCamera1Click(nullptr);
    EXPECT_EQ(CaptureThread->Recording, 0);
    EXPECT_FALSE(form_->butCapture->GetDown());
    EXPECT_EQ(ExportThread->OutputState, osIdle);
    EXPECT_EQ(ExportThread->ColorMode, 1);

    fs::path avi;
    for (const auto& entry : fs::directory_iterator(captures.Path()))
        avi = entry.path();
    ASSERT_EQ(avi.extension(), ".AVI") << avi;
    // ffprobe is used only when it is installed, to read the AVI's frame size back as
    // width,height.
    if (!RunCommand("command -v ffprobe").empty()) {
        const std::string size =
            RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                       "-of csv=p=0 '" +
                       avi.string() + "'");
        EXPECT_EQ(size, "128,96\n");
    }

    // In colour, SER is refused: a SER choice becomes AVI.
    form_->ColorCamera1->SetChecked(false);
    form_->ColorCamera1Click(nullptr);
    Item("MenuItem2")->Click();
    EXPECT_EQ(ExportThread->FileFormat, ffSer);
    form_->ColorCamera1->SetChecked(true);
    form_->ColorCamera1Click(nullptr);
    EXPECT_EQ(ExportThread->FileFormat, ffAvi);
    EXPECT_EQ(form_->butCapture->GetCaption(), "AVI");
    Item("MenuItem2")->Click();
    EXPECT_EQ(ExportThread->FileFormat, ffAvi) << "SER chosen in colour";

    // A refused start leaves the button down: SER still becomes AVI with the switch to colour.
    form_->ColorCamera1->SetChecked(false);
    form_->ColorCamera1Click(nullptr);
    Item("MenuItem2")->Click();
    form_->butCapture->SetDown(true);
    form_->ColorCamera1->SetChecked(true);
    form_->ColorCamera1Click(nullptr);
    EXPECT_EQ(ExportThread->FileFormat, ffAvi);
    EXPECT_EQ(form_->butCapture->GetCaption(), "AVI");
}

// A SER recording of 128 × 96 frames stopped with frames still queued: its file is being written.
class WriteOutTest : public MainHandlersTest {
protected:
    // An exposure count of 0 records until stopped, and MenuItem2 picks SER. The frames are queued
    // after the start, and the stop then leaves the file open because they still wait to be
    // written.
    void StartWriteOut(int frames) {
        CaptureDir = captures_.Path();
        form_->BaseName = "out";
        form_->__width->SetPosition(32);
        form_->__height->SetPosition(24);
        form_->expos->SetValue(0); // until stopped
        Item("MenuItem2")->Click();
        form_->butCapture->SetEnabled(true);
        form_->butCapture->SetDown(true);
        form_->butCaptureClick(form_->butCapture);
        ASSERT_EQ(CaptureThread->Recording, 1);
        for (int i = 0; i < frames; ++i)
            QueueFrame();
        form_->butCapture->SetDown(false);
        form_->butCaptureClick(form_->butCapture);
        ASSERT_TRUE(ExportThread->RecordingOpen());
    }
    // A frame of the running recording, as the capture thread queues it.
    void QueueFrame() {
        ImageLst* frame = AllocFrame(128, 96, "");
        // The export thread's generation marks the frame as the running recording's, not a live
        // one.
        frame->Generation = ExportThread->Generation;
        PushFrame(frame);
    }
    // The record steps until the recording is closed.
    void WriteOut() {
        // Capped at 100 steps, so a write-out that never closes fails the assertion instead of
        // hanging.
        for (int i = 0; i < 100 && ExportThread->RecordingOpen(); ++i)
            ExportThread->ProcessFrame();
        ASSERT_FALSE(ExportThread->RecordingOpen());
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(captures_.Path()))
            files.push_back(entry.path());
        // Sorted so the file order does not depend on the order of the directory listing.
        std::sort(files.begin(), files.end());
        return files;
    }

    TTempFolder captures_{"skarvel-captures"};
};

// What is chosen while the file is being written is the next recording's at once, caption and all;
// the file keeps its own type and mono frames.
TEST_F(WriteOutTest, ChoicesDuringTheWriteOutAreTheNextRecordings) {
    struct TRow {
        const char* Name;
        const char* Item; // clicked while the file is written
        std::int32_t Format;
        const char* Caption;
        const char* Extension;
        int Rows; // of the next recording's frames
    };
    // Each row starts its own write-out, changes the choice in the middle of it, then checks the
    // stopped file and the next one.
    for (const TRow& row : {TRow{"fits_menu", "FIT2", ffFits, "FIT", ".FIT", 96},
                            TRow{"bmp_menu", "BMP2", ffBmp, "BMP", ".BMP", 96},
                            TRow{"colour_switch", "ColorCamera1", ffAvi, "AVI", ".AVI", 95}}) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(StartWriteOut(3));
        TMenuItem* item = Item(row.Item);
        // The colour item is ticked first and then its handler is called, as the other colour
        // switches here are made.
        if (item == form_->ColorCamera1) {
            item->SetChecked(true);
            form_->ColorCamera1Click(nullptr);
        } else {
            item->Click();
        }
        EXPECT_TRUE(ExportThread->RecordingOpen()) << "the write-out ended before the choice";
        EXPECT_EQ(ExportThread->FileFormat, row.Format);
        EXPECT_EQ(form_->butCapture->GetCaption(), row.Caption);
        ASSERT_NO_FATAL_FAILURE(WriteOut());

        // The stopped recording's file: whole, of the three mono frames it captured.
        std::vector<fs::path> files = Files();
        ASSERT_EQ(files.size(), 1u);
        // A SER header is 178 bytes, with a colour ID at offset 18 and the frame count at offset
        // 38, so three 128 × 96 mono frames make 178 + 3 × 12288 bytes.
        const std::vector<unsigned char> ser = ReadAll(files[0].string());
        ASSERT_EQ(files[0].extension(), ".SER");
        EXPECT_EQ(Le32(ser, 18), 0u) << "a mono header";
        EXPECT_EQ(Le32(ser, 38), 3u);
        EXPECT_EQ(ser.size(), 178u + 3u * 128u * 96u);

        // The next recording is of the type chosen.
        form_->butCapture->SetDown(true);
        form_->butCaptureClick(form_->butCapture);
        // One frame is written before the stop with reExit closes the next recording's file.
        QueueFrame();
        ExportThread->ProcessFrame();
        ExportThread->StopCapture(reExit);
        files = Files();
        ASSERT_EQ(files.size(), 2u);
        // The stopped recording's file is the SER one, so the other file is the next recording's.
        const fs::path next = files[0].extension() == ".SER" ? files[1] : files[0];
        EXPECT_EQ(next.extension(), row.Extension);
        if (row.Format == ffAvi) {
            EXPECT_EQ(Le32(ReadAll(next.string()), 68), static_cast<std::uint32_t>(row.Rows))
                << "the frame height of the header";
        }
        // The button, the colour mode and the files are reset, so the next row starts a fresh
        // write-out in mono on an empty folder.
        form_->butCapture->SetDown(false);
        form_->ColorCamera1->SetChecked(false);
        form_->ColorCamera1Click(nullptr);
        for (const fs::path& file : files)
            fs::remove(file);
    }
}

// The status bar says the recording is being written for the whole write-out: the frame-rate
// read-out comes back only once the file is closed.
TEST_F(WriteOutTest, TheWritingTextStaysUntilTheFileIsClosed) {
    // Two frames keep the file open across one step, so the frame-rate timer fires during the
    // write-out both before and after a frame is written.
    ASSERT_NO_FATAL_FAILURE(StartWriteOut(2));
    TStatusPanel* status = form_->StatusBar->GetPanels()->GetItem(0);
    EXPECT_EQ(status->GetText(), ExportThread->WritingText);
    form_->FPSTimerTimer(nullptr);
    EXPECT_EQ(status->GetText(), ExportThread->WritingText);
    ExportThread->ProcessFrame();
    ASSERT_TRUE(ExportThread->RecordingOpen());
    form_->FPSTimerTimer(nullptr);
    EXPECT_EQ(status->GetText(), ExportThread->WritingText);
    ASSERT_NO_FATAL_FAILURE(WriteOut());
    // Once the file is closed, the timer puts the frame-rate text back.
    form_->FPSTimerTimer(nullptr);
    EXPECT_EQ(status->GetText().rfind("Frame Rate: ", 0), 0u) << status->GetText();
    // The timer's record step is not served here.
    RecordStepPending = false;
}

} // namespace
