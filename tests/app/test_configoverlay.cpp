// The overlay settings window: creation captions, format choice, prefix, hour offset, background,
// font, and settings changed while another thread builds texts from them.
#include "ConfigOverlay.h"

#include "Globals.h"
#include "VKEY.h"
#include "VideoCapture.h"
#include "office/AdvGlassButton.h"
#include "user/User.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct OverlayWindow : testing::Test {
    TOverlaySettings saved = GetOverlaySettings();
    std::unique_ptr<TConfText> form;
    TDateTime before = Now();
    OverlayWindow() {
        SetOverlaySettings(TOverlaySettings{});
        form.reset(CreateForm<TConfText>(nullptr));
    }
    ~OverlayWindow() override { SetOverlaySettings(saved); }
};

TEST_F(OverlayWindow, CreationCaptionsCarryTheTimeInTheirFormat) {
    const TDateTime after = Now();
    EXPECT_FALSE(form->GetVisible());
    TStrings* items = form->RadioGroup1->GetItems();
    ASSERT_EQ(items->Count(), 5);
    EXPECT_EQ(items->Get(0), "No Data");
    // The time was taken between before and after; on a second boundary either second is right.
    for (int i = 1; i < 5; ++i) {
        const AnsiString a = OverlayFormatCaption(OverlayFormats[i], before);
        const AnsiString b = OverlayFormatCaption(OverlayFormats[i], after);
        if (i == 1 || i == 2) {
            EXPECT_TRUE(items->Get(i) == a || items->Get(i) == b) << items->Get(i);
        }
    }
    const AnsiString second = items->Get(2);
    EXPECT_EQ(second.rfind("Date/Time (s) (", 0), 0u) << second;
    EXPECT_EQ(second.back(), ')');
    EXPECT_EQ(second.size(), AnsiString("Date/Time (s) (dd/mm/yyyy hh:mm:ss)").size());
    EXPECT_EQ(items->Get(3).rfind("Date/Time(ms) (", 0), 0u);
    EXPECT_EQ(items->Get(4).rfind("Time(ms) (", 0), 0u);
    EXPECT_EQ(form->RadioGroup1->GetItemIndex(), 3);
    EXPECT_EQ(GetOverlaySettings().DateFormat, "dd/mm/yyyy hh:mm:ss.zzz");
    // Black is the first of the standard colours.
    EXPECT_EQ(form->BGC->GetItemIndex(), 0);
    EXPECT_EQ(GetOverlaySettings().BackColor, 0);
    EXPECT_EQ(form->FontDialog->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(form->FontDialog->GetFont()->GetSize(), 12);
    EXPECT_EQ(form->FontDialog->GetFont()->GetColor(), clWhite);
}

TEST_F(OverlayWindow, NoDataBuildsNoText) {
    form->RadioGroup1->SetItemIndex(0);
    EXPECT_EQ(GetOverlaySettings().DateFormat, "");
    EXPECT_EQ(BuildOverlayText(GetOverlaySettings(), before), "");
    form->RadioGroup1->SetItemIndex(4);
    EXPECT_EQ(GetOverlaySettings().DateFormat, "hh:mm:ss.zzz");
}

TEST_F(OverlayWindow, PrefixOffsetAndBackgroundReachTheSettings) {
    form->fixed->SetText("M42");
    form->SpinEdit1->SetValue(-12);
    form->BGC->SetSelected(clNavy);
    const TOverlaySettings s = GetOverlaySettings();
    EXPECT_EQ(s.Prefix, "M42");
    EXPECT_EQ(s.HourOffset, -12);
    EXPECT_EQ(s.BackColor, static_cast<std::int32_t>(clNavy));
    // Twelve hours back from the clock.
    const TDateTime noon = EncodeDate(2026, 12, 12) + EncodeTime(12, 0, 0, 0);
    form->RadioGroup1->SetItemIndex(2);
    EXPECT_EQ(BuildOverlayText(GetOverlaySettings(), noon), "12/12/2026 00:00:00 M42");
}

TEST_F(OverlayWindow, ConfirmedFontBecomesTheOverlayFont) {
    SetDialogHook([](TDialogRequest& r) {
        if (r.Kind != TDialogRequest::dkFont) return IDCANCEL;
        EXPECT_EQ(r.Color, static_cast<DWORD>(clWhite));
        r.FontName = "DejaVu Sans";
        r.FontSize = 20;
        r.FontStyle = 1;
        r.Color = 0x0000FFFF;
        return IDOK;
    });
    form->Button3->Click();
    SetDialogHook(nullptr);
    const TOverlaySettings s = GetOverlaySettings();
    EXPECT_EQ(s.FontName, "DejaVu Sans");
    EXPECT_EQ(s.FontSize, 20);
    EXPECT_EQ(s.FontStyle, 1 << fsBold);
    EXPECT_EQ(s.FontColor, 0x0000FFFF);
}

TEST_F(OverlayWindow, OkHidesAndTakesTheKeyboardAlong) {
    std::unique_ptr<TForm4> keyboard(CreateForm<TForm4>(nullptr));
    Form4 = keyboard.get();
    form->Show();
    form->AdvGlassButton1->Click();
    EXPECT_TRUE(keyboard->GetVisible());
    form->Button1->Click();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(keyboard->GetVisible());
    Form4 = nullptr;
}

// The capture thread builds a text per exposure from a copy of the settings while the window's
// handlers change them; every text is whole (run under the thread sanitizer as well).
TEST_F(OverlayWindow, SettingsChangeWhileAnotherThreadBuildsTexts) {
    form->RadioGroup1->SetItemIndex(0);
    form->fixed->SetText("");
    std::atomic<bool> stop{false};
    std::atomic<int> built{0}, torn{0};
    std::thread reader([&] {
        const TDateTime t = EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 6);
        while (!stop) {
            const std::string text = BuildOverlayText(GetOverlaySettings(), t);
            if (!(text.empty() || text == "02/01/2026" || text == "02/01/2026 AAAAAAAAAAAAAAAA" ||
                  text == " AAAAAAAAAAAAAAAA" || text == "02/01/2026 BBBBBBBB" || text == " BBBBBBBB"))
                ++torn;
            ++built;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        form->RadioGroup1->SetItemIndex(i % 2 == 0 ? 0 : 1);
        form->fixed->SetText(i % 3 == 0 ? "AAAAAAAAAAAAAAAA" : (i % 3 == 1 ? "BBBBBBBB" : ""));
    }
    while (built < 10)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
