// The main window's tool-window steps on its real form: the colour switch and the solar window, the
// measuring line from clicks on a centred image, the histogram item, and the base name.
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
#include "common/TempFolder.h"
#include "main_window_fixture.h"
#include "office/AdvGlassButton.h"
#include "preview.h"
#include "vcl/FormReader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test opens the real main window with its tool windows and closes them again afterwards.
class MainToolsTest : public MainWindowTest {
protected:
    MainToolsTest() : MainWindowTest("skarvel-tools") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
        OpenToolWindows();
    }
    void TearDown() override {
        CloseToolWindowsAndMainWindow();
        // The measuring line is kept in globals that outlive the form, so they are reset here.
        // Otherwise the next test would start in the middle of a line.
        MeasureStartX = -1;
        MeasureActive = MeasureDragging = 0;
    }
};

// Pressing the solar button shows its window and sets SolarMode to 1. The colour switch must then
// hide that window, clear the mode and lift the button.
TEST_F(MainToolsTest, ColourSwitchHidesTheSolarWindowAndReleasesItsButton) {
    form_->solar->SetDown(true);
    form_->solarClick(form_->solar);
    ASSERT_TRUE(Form7->GetVisible());
    EXPECT_EQ(SolarMode, 1);
    form_->SyncSolarWindow(true);
    EXPECT_FALSE(Form7->GetVisible());
    EXPECT_EQ(SolarMode, 0);
    EXPECT_FALSE(form_->solar->GetDown());
}

TEST_F(MainToolsTest, LineOnACentredImageEndsWhereTheClicksWere) {
    form_->Measure->SetDown(true);
    form_->MeasureClick(form_->Measure);
    ASSERT_TRUE(Form8->GetVisible());
    EXPECT_FALSE(FocusForm->GetVisible());
    // The image centred in its scroll box, the mouse layer over it.
    form_->Image1->SetBounds(100, 50, 200, 100);
    // SyncMouseLayer lays the mouse layer over the moved image, so clicks on it arrive in image
    // coordinates. From (30, 40) to (130, 40) is then 100 pixels, as the status bar reports.
    form_->SyncMouseLayer();
    form_->Image1MouseDown(form_->Image2, mbLeft, TShiftState(), 30, 40);
    EXPECT_EQ(MeasureStartX, 30);
    EXPECT_EQ(MeasureStartY, 40);
    form_->Image2MouseMove(form_->Image2, TShiftState(), 130, 40);
    EXPECT_EQ(MeasureEndX, 130);
    EXPECT_EQ(MeasureEndY, 40);
    EXPECT_EQ(form_->StatusBar->GetPanels()->GetItem(0)->GetText(), "Distance 100.0 pixels");
    form_->Image2MouseUp(form_->Image2, mbLeft, TShiftState(), 130, 40);
    EXPECT_EQ(MeasureDragging, 0);
    // The close box releases the button.
    Form8->Close();
    EXPECT_FALSE(form_->Measure->GetDown());
}

TEST_F(MainToolsTest, HistogramItemShowsAndHidingUnticksIt) {
    form_->Histogram1->SetChecked(true);
    form_->Histogram1Click(form_->Histogram1);
    EXPECT_TRUE(HistogramForm->GetVisible());
    HistogramForm->Close();
    EXPECT_FALSE(form_->Histogram1->GetChecked());
}

// The label shows the base name followed by _n and the four file types. The text typed into the
// window's edit is what CaptureFileNameText returns, and ResetVideoTypeChoice puts the type list
// back to its first entry.
TEST_F(MainToolsTest, BaseNameGoesThroughTheFileNameWindow) {
    form_->BaseName = "M42";
    form_->ShowCaptureFileName();
    EXPECT_EQ(Form5->Edit1->GetText(), "M42");
    EXPECT_EQ(Form5->Label2->GetCaption(), "M42_n.[BMP/FIT/AVI/SER]");
    Form5->Edit1->SetText("m31");
    EXPECT_EQ(form_->CaptureFileNameText(), "m31");
    Form5->Vtype->SetItemIndex(1);
    form_->ResetVideoTypeChoice();
    EXPECT_EQ(Form5->Vtype->GetItemIndex(), 0);
}

} // namespace
