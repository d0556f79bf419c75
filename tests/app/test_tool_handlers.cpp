// The main window's handlers as the user reaches them: the colour switch from its menu item with
// the solar and file-name windows open, the base name typed into the file-name window opened from
// its menu item, and the status bar's sub-frame text while the mini-map rectangle is dragged.
#include "AVIExport.h"
#include "About.h"
#include "DarkFrame.h"
#include "FileName.h"
#include "FocusWindow.h"
#include "Globals.h"
#include "Histogram.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "Measure.h"
#include "Settings.h"
#include "Solarmode.h"
#include "VideoCapture.h"
#include "common/EnvScope.h"
#include "editing/AdvTrackBar.h"
#include "common/TempFolder.h"
#include "main_window_fixture.h"
#include "office/AdvGlassButton.h"
#include "preview.h"
#include "vcl/SysUtils.h"
#include "vcl/Timer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainHandlerDrive : public MainWindowTest {
protected:
    MainHandlerDrive() : MainWindowTest("skarvel-handlers") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        OpenToolWindows();
    }
    void TearDown() override {
        CloseToolWindowsAndMainWindow();
        Binning = 1;
        CaptureDir.clear();
    }
    AnsiString SubframeText() const { return form_->StatusBar->GetPanels()->GetItem(1)->GetText(); }
    AnsiString Expected() const {
        const TSubframeRect& s = form_->Sub;
        return Format("Subframe: (%d,%d) -> (%dx%d)", {s.X, s.Y, s.X + s.W, s.Y + s.H});
    }
};

TEST_F(MainHandlerDrive, ColourMenuItemClosesTheSolarWindowAndResetsTheVideoType) {
    form_->solar->SetDown(true);
    form_->solar->Click();
    ASSERT_TRUE(Form7->GetVisible());
    ASSERT_EQ(SolarMode, 1);
    Form5->Vtype->SetItemIndex(1);
    ASSERT_FALSE(form_->ColorCamera1->GetChecked());
    form_->ColorCamera1->Click(); // ticks itself, then its handler runs
    EXPECT_TRUE(form_->ColorCamera1->GetChecked());
    EXPECT_FALSE(Form7->GetVisible());
    EXPECT_EQ(SolarMode, 0);
    EXPECT_FALSE(form_->solar->GetDown());
    EXPECT_EQ(Form5->Vtype->GetItemIndex(), 0);
    EXPECT_EQ(CaptureThread->ColorMode, 1);
    EXPECT_EQ(PreviewThread->ColorMode, 1);
    // And back: mono again, the solar window may open.
    form_->ColorCamera1->Click();
    EXPECT_FALSE(form_->ColorCamera1->GetChecked());
    EXPECT_EQ(SettingStrings.ColorMode, "F");
    form_->solar->SetDown(true);
    form_->solar->Click();
    EXPECT_TRUE(Form7->GetVisible());
}

TEST_F(MainHandlerDrive, BaseNameTypedIntoTheWindowOpenedFromTheMenu) {
    CaptureDir = store_.Path();
    form_->BaseName = "M42";
    // The user, once the window is up: types a name and presses OK.
    TTimer user(nullptr);
    user.SetInterval(1);
    bool typed = false;
    user.OnTimer = [&](TObject*) {
        if (!Form5->GetVisible() || typed) return;
        typed = true;
        EXPECT_EQ(Form5->Edit1->GetText(), "M42");
        Form5->Edit1->SetText("m31");
        EXPECT_EQ(Form5->Label2->GetCaption(), "m31_n.[BMP/FIT/AVI/SER]");
        Form5->Button1->Click();
    };
    user.SetEnabled(true);
    form_->ShowCaptureFileName();
    form_->SetCaptureFilename1Click(form_->FindComponent("SetCaptureFilename1"));
    user.SetEnabled(false);
    EXPECT_TRUE(typed);
    EXPECT_FALSE(Form5->GetVisible());
    EXPECT_EQ(form_->BaseName, "m31");
    EXPECT_EQ(SettingStrings.CapFile, "m31");
}

TEST_F(MainHandlerDrive, SubframeTextFollowsTheMiniMapDrag) {
    form_->__width->SetPosition(128);
    form_->__height->SetPosition(96);
    ASSERT_EQ(SubframeText(), Expected());
    form_->fullMouseDown(form_->full, mbLeft, {}, 40, 30);
    EXPECT_EQ(SubframeText(), Expected());
    const AnsiString atDown = SubframeText();
    form_->fullMouseMove(form_->full, {}, 80, 60);
    EXPECT_EQ(SubframeText(), Expected());
    EXPECT_NE(SubframeText(), atDown);
    form_->fullMouseUp(form_->full, mbLeft, {}, 90, 70);
    EXPECT_EQ(SubframeText(), Expected());
    EXPECT_GT(form_->Sub.X, 0);
    // Through the rectangle itself, as a drag that starts on it.
    form_->subframeMouseDown(form_->subframe, mbLeft, {}, 2, 2);
    form_->subframeMouseUp(form_->subframe, mbLeft, {}, 2, 2);
    EXPECT_EQ(SubframeText(), Expected());
}

} // namespace
