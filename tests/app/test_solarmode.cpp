// The solar settings: defaults, limit and shade reaching the capture thread's marking, and the
// mode ending with the window.
#include "Solarmode.h"

#include "editing/AdvTrackBar.h"
#include "Globals.h"
#include "ImgCalc.h"
#include "office/AdvGlassButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The capture thread's step for one frame.
std::vector<BYTE> Mark(std::vector<BYTE> pixels) {
    if (SolarMode) MarkSaturation(pixels.data(), SaturationLimit, SaturationShade, pixels.size());
    return pixels;
}

struct SolarWindow : testing::Test {
    std::unique_ptr<TForm7> form{CreateForm<TForm7>(nullptr)};
    TAdvGlassButton button{nullptr};
    const std::vector<BYTE> frame{0, 100, 200, 201, 254, 255};
    SolarWindow() { SolarModeButton = &button; }
    ~SolarWindow() override { SolarModeButton = nullptr; }
};

TEST_F(SolarWindow, CreationSetsFullLimitAndShade) {
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(SaturationLimit, 255);
    EXPECT_EQ(SaturationShade, 255);
    EXPECT_EQ(form->Limit->GetPosition(), 255);
    EXPECT_EQ(form->Shade->GetPosition(), 255);
    EXPECT_EQ(form->Label1->GetCaption(), "Saturarion Limit:");
    EXPECT_EQ(form->Label3->GetCaption(), "Saturation Shade");
    EXPECT_EQ(form->Label2->GetCaption(), "255");
}

TEST_F(SolarWindow, DefaultsMarkNothing) {
    form->Show();
    EXPECT_EQ(SolarMode, 1);
    EXPECT_EQ(Mark(frame), frame);
}

TEST_F(SolarWindow, LimitAndShadeBlackenPixelsAboveTheLimit) {
    form->Show();
    form->Limit->SetPosition(200);
    form->Shade->SetPosition(0);
    EXPECT_EQ(form->Label2->GetCaption(), "200");
    EXPECT_EQ(form->Label4->GetCaption(), "0");
    const std::vector<BYTE> expected{0, 100, 200, 0, 0, 0};
    EXPECT_EQ(Mark(frame), expected);
    // Closed, the marking stops and the main window's button comes up.
    button.SetDown(true);
    form->Close();
    EXPECT_EQ(SolarMode, 0);
    EXPECT_FALSE(button.GetDown());
    EXPECT_EQ(Mark(frame), frame);
}

} // namespace
