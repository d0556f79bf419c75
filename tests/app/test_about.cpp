// The splash window and the about box: texts, centring, pictures, status line and closing.
#include "About.h"
#include "DarkFrame.h"
#include "LangSupport.h"
#include "Recording.h"
#include "SplashScreen.h"
#include "appinfo.h"
#include "office/AdvGlassButton.h"
#include "user/User.h"
#include "vcl/Timer.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The product name keeps its trailing blank, so the caption is name plus version with no space
// added. Centring allows one pixel of difference between the left and right margins, since odd
// spare width cannot split evenly.
TEST(Splash, ProductLineIsNameWithItsBlankThenVersionCentred) {
    std::unique_ptr<TSplash> splash(CreateForm<TSplash>(nullptr));
    const AnsiString name = ProductName;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.back(), ' ');
    EXPECT_EQ(splash->Label1->GetCaption(), name + SplashVersion);
    const int left = splash->Label1->GetLeft();
    const int right = splash->GetWidth() - (left + splash->Label1->GetWidth());
    EXPECT_GT(left, 0);
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(Splash, ShowsItsPictureAndFrame) {
    std::unique_ptr<TSplash> splash(CreateForm<TSplash>(nullptr));
    ASSERT_NE(splash->Image1->GetPicture()->GetGraphic(), nullptr);
    EXPECT_GT(splash->Image1->GetPicture()->GetWidth(), 0);
    // Shape1 is the frame, so it must cover the whole form.
    EXPECT_EQ(splash->Shape1->GetWidth(), splash->GetWidth());
    EXPECT_EQ(splash->Shape1->GetHeight(), splash->GetHeight());
}

TEST(Splash, StatusLineTakesTextAndColour) {
    std::unique_ptr<TSplash> splash(CreateForm<TSplash>(nullptr));
    // Any colour passed goes to the status label's font unchanged.
    splash->SetStatus("Camera connected", static_cast<TColor>(0x8000));
    EXPECT_EQ(splash->Label2->GetCaption(), "Camera connected");
    EXPECT_EQ(splash->Label2->GetFont()->GetColor(), static_cast<TColor>(0x8000));
}

TEST(AboutBox, StartsHiddenWithProductNameVersionAndPicture) {
    std::unique_ptr<TAboutBox> box(CreateForm<TAboutBox>(nullptr));
    EXPECT_FALSE(box->GetVisible());
    EXPECT_EQ(box->GetBorderStyle(), bsNone);
    EXPECT_EQ(box->GetPosition(), poScreenCenter);
    EXPECT_EQ(box->productname->GetCaption(), ProductName);
    // The word and the number are joined without a blank.
    EXPECT_EQ(box->Version->GetCaption(), AnsiString("Version") + AboutVersion);
    ASSERT_NE(box->Image4->GetPicture()->GetGraphic(), nullptr);
    EXPECT_GT(box->Image4->GetPicture()->GetWidth(), 0);
    EXPECT_EQ(box->AdvGlassButton1->GetCaption(), "OK");
}

TEST(AboutBox, OkHidesTheBoxAndEndsTheWait) {
    std::unique_ptr<TAboutBox> box(CreateForm<TAboutBox>(nullptr));
    ASSERT_TRUE(static_cast<bool>(box->AdvGlassButton1->OnClick));
    // The OK click arrives while the box waits, as the user's would.
    TTimer timer(nullptr);
    timer.SetInterval(50);
    int clicks = 0;
    timer.OnTimer = [&](TObject*) {
        ++clicks;
        box->AdvGlassButton1->OnClick(box->AdvGlassButton1);
    };
    timer.SetEnabled(true);
    // ShowAndWait serves the event loop while it waits, which lets the timer fire; if no click
    // reached the box, this call would not return.
    box->ShowAndWait();
    // Stopped before the checks so no later tick clicks the box again.
    timer.SetEnabled(false);
    EXPECT_FALSE(box->GetVisible());
    EXPECT_GE(clicks, 1);
}

TEST(AboutBox, CaptionIsTheLanguageText) {
    std::unique_ptr<TAboutBox> box(CreateForm<TAboutBox>(nullptr));
    EXPECT_EQ(box->GetCaption(), "About Skarvo...");
    // The process id in the name keeps parallel test runs from sharing one file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("skarvel-about-" + std::to_string(getpid()) + ".LNG"))
            .string();
    std::ofstream(file) << "ABOUT = \xC3\x9C"
                           "ber Skarvel\nEND\n";
    ASSERT_TRUE(LoadLanguageFile(file));
    // Removing the file right away is possible because the loaded texts are held in memory.
    std::filesystem::remove(file);

    // Every other key is missing here: their messages are answered, their texts put back after.
    const TInterfaceTexts savedTexts = InterfaceTexts;
    const TRecordingTexts savedRecording = RecordingTexts;
    const std::string savedCover = CoverCameraText;
    const std::string savedUncover = UncoverCameraText;
    // The missing keys raise messages; answering each with OK keeps ApplyInterfaceTexts from
    // blocking. The previous hook is put back straight after.
    UserTesting::TDialogHook previous = UserTesting::SetDialogHook([](TDialogRequest&) { return IDOK; });
    ApplyInterfaceTexts(nullptr);
    UserTesting::SetDialogHook(previous);
    // Restoring the saved texts keeps the loaded language from leaking into later tests.
    InterfaceTexts = savedTexts;
    RecordingTexts = savedRecording;
    CoverCameraText = savedCover;
    UncoverCameraText = savedUncover;

    // The existing box must show the bytes the file gave the ABOUT key.
    EXPECT_EQ(box->GetCaption(), "\xC3\x9C"
                                 "ber Skarvel");
}

} // namespace
