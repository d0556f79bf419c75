// The overlay settings window: creation captions, format choice, prefix, hour offset, background,
// font, and settings changed while another thread builds texts from them.
#include "ConfigOverlay.h"

#include "Globals.h"
#include "VKEY.h"
#include "VideoCapture.h"
#include "office/AdvGlassButton.h"
#include "gdi/Gdi.h"
#include "user/User.h"
#include "testing/UserTesting.h"
#include "common/RealDialogs.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

// Members initialise in declaration order, so the old settings are saved and before is read ahead
// of the constructor body. The form is therefore built after before, which lets the caption check
// bracket its creation time.
struct OverlayWindow : testing::Test {
    TOverlaySettings saved = GetOverlaySettings();
    std::unique_ptr<TConfText> form;
    TDateTime before = Now();
    OverlayWindow() {
        // The form is created on default settings, so the creation defaults checked below come
        // from the form itself.
        SetOverlaySettings(TOverlaySettings{});
        form.reset(CreateForm<TConfText>(nullptr));
    }
    // Puts back the settings saved at construction for whatever runs next.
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
    // Same length as the caption with the pattern itself in the brackets, so the rendered time has
    // the pattern's fixed width.
    EXPECT_EQ(second.size(), AnsiString("Date/Time (s) (dd/mm/yyyy hh:mm:ss)").size());
    EXPECT_EQ(items->Get(3).rfind("Date/Time(ms) (", 0), 0u);
    EXPECT_EQ(items->Get(4).rfind("Time(ms) (", 0), 0u);
    EXPECT_EQ(form->RadioGroup1->GetItemIndex(), 3);
    // Selecting item 3 at creation has already written its millisecond format into the global
    // settings.
    EXPECT_EQ(GetOverlaySettings().DateFormat, "dd/mm/yyyy hh:mm:ss.zzz");
    // Black is the first of the standard colours.
    EXPECT_EQ(form->BGC->GetItemIndex(), 0);
    EXPECT_EQ(GetOverlaySettings().BackColor, 0);
    EXPECT_EQ(form->FontDialog->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(form->FontDialog->GetFont()->GetSize(), 12);
    EXPECT_EQ(form->FontDialog->GetFont()->GetColor(), clWhite);
}

TEST_F(OverlayWindow, NoDataBuildsNoText) {
    // Item 0 empties the format, and with an empty prefix the built text is empty too.
    form->RadioGroup1->SetItemIndex(0);
    EXPECT_EQ(GetOverlaySettings().DateFormat, "");
    EXPECT_EQ(BuildOverlayText(GetOverlaySettings(), before), "");
    form->RadioGroup1->SetItemIndex(4);
    EXPECT_EQ(GetOverlaySettings().DateFormat, "hh:mm:ss.zzz");
}

TEST_F(OverlayWindow, PrefixOffsetAndBackgroundReachTheSettings) {
    form->fixed->SetText("M42");
    // Each control writes into the global settings as soon as it changes, with no OK needed.
    form->SpinEdit1->SetValue(-12);
    form->BGC->SetSelected(clNavy);
    const TOverlaySettings s = GetOverlaySettings();
    EXPECT_EQ(s.Prefix, "M42");
    EXPECT_EQ(s.HourOffset, -12);
    EXPECT_EQ(s.BackColor, static_cast<std::int32_t>(clNavy));
    // Twelve hours back from the clock.
    const TDateTime noon = EncodeDate(2026, 12, 12) + EncodeTime(12, 0, 0, 0);
    form->RadioGroup1->SetItemIndex(2);
    // 12:00 with an offset of -12 hours gives 00:00 on the same day, and the prefix follows the
    // date after one space.
    EXPECT_EQ(BuildOverlayText(GetOverlaySettings(), noon), "12/12/2026 00:00:00 M42");
}

TEST_F(OverlayWindow, ConfirmedFontBecomesTheOverlayFont) {
    // The hook answers only font requests and cancels any other dialog. It also checks that the
    // request starts on the stamp's white.
    UserTesting::SetDialogHook([](TDialogRequest& r) {
        if (r.Kind != TDialogRequest::dkFont) return IDCANCEL;
        EXPECT_EQ(r.Color, static_cast<DWORD>(clWhite));
        r.FontName = "DejaVu Sans";
        r.FontSize = 20;
        r.FontStyle = 1;
        r.Color = 0x0000FFFF;
        return IDOK;
    });
    form->Button3->Click();
    // Clearing the hook leaves later dialogs to the normal path.
    UserTesting::SetDialogHook(nullptr);
    const TOverlaySettings s = GetOverlaySettings();
    EXPECT_EQ(s.FontName, "DejaVu Sans");
    EXPECT_EQ(s.FontSize, 20);
    // Style 1 in the request comes back as the bold bit of the overlay's style set.
    EXPECT_EQ(s.FontStyle, 1 << fsBold);
    EXPECT_EQ(s.FontColor, 0x0000FFFF);
}

// The chooser starts on the font the stamp is drawn with: the name, size, style and colour go in,
// and the real chooser shows the installed face that name is drawn in, so confirming a new size
// alone keeps the face.
TEST_F(OverlayWindow, FontChooserStartsOnTheStampsFont) {
    struct Case {
        const char* name;
        const char* face;
        int size, style;
        TColor colour;
    };
    const Case cases[] = {
        {"the stamp's start font", "Courier New", 12, 0, clWhite},
        {"a font chosen before", "Liberation Serif", 20, 1 << fsBold, clYellow},
        {"a face drawn in another", "Arial", 9, 1 << fsItalic, clAqua},
    };
    // Each case writes its font into the settings, clicks the font button, records the request and
    // cancels it.
    for (const Case& c : cases) {
        TOverlaySettings stamp = GetOverlaySettings();
        stamp.FontName = c.face;
        stamp.FontSize = c.size;
        stamp.FontStyle = c.style;
        stamp.FontColor = static_cast<std::int32_t>(c.colour);
        SetOverlaySettings(stamp);
        TDialogRequest asked;
        UserTesting::SetDialogHook([&asked](TDialogRequest& r) {
            asked = r;
            return IDCANCEL;
        });
        form->Button3->Click();
        UserTesting::SetDialogHook(nullptr);
        EXPECT_EQ(asked.Kind, TDialogRequest::dkFont) << c.name;
        EXPECT_EQ(asked.FontName, c.face) << c.name;
        EXPECT_EQ(asked.FontSize, c.size) << c.name;
        // The style set is folded into request bits, bold to 1 and italic to 2; the italic-only
        // case expects 2.
        EXPECT_EQ(asked.FontStyle, (c.style & (1 << fsBold) ? 1 : 0) | (c.style & (1 << fsItalic) ? 2 : 0))
            << c.name;
        EXPECT_EQ(asked.Color, static_cast<DWORD>(c.colour)) << c.name;
    }

    // The real chooser, started from the stamp's first font.
    SetOverlaySettings(TOverlaySettings{});
    auto real = std::make_unique<TRealDialogs>();
    bool shown = false;
    AnsiString family;
    int points = 0;
    // The posted WM_USER is handled while the chooser's modal loop runs. The handler reads the
    // family and size on show and accepts the dialog. If nothing is shown or accepting fails, it
    // posts a quit, so the test cannot block.
    HWND helper = AllocateHWnd([&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_USER) {
            shown = UserTesting::ShownFontChoice(family, points);
            if (!shown || !UserTesting::AcceptModalDialog()) PostQuitMessage(0);
        }
        return LRESULT{0};
    });
    PostMessageA(helper, WM_USER, 0, 0);
    form->Button3->Click();
    // When the click returned before the helper ran, the loop is run until the helper posts its
    // quit.
    if (!shown) RunMessageLoop();
    // Pending messages are handled before the helper window is destroyed.
    ProcessPendingMessages();
    DeallocateHWnd(helper);
    real.reset();
    ASSERT_TRUE(shown);
    const TOverlaySettings drawn = TOverlaySettings{};
    // The chooser shows the family that the default font name is drawn in, not the name as stored.
    EXPECT_EQ(family, SubstituteFontFamily(drawn.FontName.c_str(), DEFAULT_PITCH));
    EXPECT_EQ(points, drawn.FontSize);
    const TOverlaySettings confirmed = GetOverlaySettings();
    // Accepting without a change stores that drawn family as the overlay font name.
    EXPECT_EQ(confirmed.FontName, SubstituteFontFamily(drawn.FontName.c_str(), DEFAULT_PITCH));
    EXPECT_EQ(confirmed.FontSize, drawn.FontSize);
    EXPECT_EQ(confirmed.FontColor, drawn.FontColor);
}

TEST_F(OverlayWindow, OkHidesAndTakesTheKeyboardAlong) {
    std::unique_ptr<TForm4> keyboard(CreateForm<TForm4>(nullptr));
    // The global Form4 is pointed at this keyboard and reset before it is destroyed at the end of
    // the test.
    Form4 = keyboard.get();
    form->Show();
    form->AdvGlassButton1->Click();
    EXPECT_TRUE(keyboard->GetVisible());
    form->Button1->Click();
    EXPECT_FALSE(form->GetVisible());
    // OK hides the keyboard along with the window.
    EXPECT_FALSE(keyboard->GetVisible());
    Form4 = nullptr;
}

// The capture thread builds a text per exposure from a copy of the settings while the window's
// handlers change them; every text is whole (run under the thread sanitizer as well).
TEST_F(OverlayWindow, SettingsChangeWhileAnotherThreadBuildsTexts) {
    form->RadioGroup1->SetItemIndex(0);
    // No Data and an empty prefix, so the reader's first texts are empty.
    form->fixed->SetText("");
    std::atomic<bool> stop{false};
    std::atomic<int> built{0}, torn{0};
    std::thread reader([&] {
        const TDateTime t = EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 6);
        while (!stop) {
            const std::string text = BuildOverlayText(GetOverlaySettings(), t);
            // The accepted texts are every pairing of no format or a date-only format with each of
            // the three prefixes; any other string is counted as torn.
            if (!(text.empty() || text == "02/01/2026" || text == "02/01/2026 AAAAAAAAAAAAAAAA" ||
                  text == " AAAAAAAAAAAAAAAA" || text == "02/01/2026 BBBBBBBB" || text == " BBBBBBBB"))
                ++torn;
            ++built;
        }
    });
    // The format alternates between items 0 and 1 while the prefix cycles through its three
    // values.
    for (int i = 0; i < 2000; ++i) {
        form->RadioGroup1->SetItemIndex(i % 2 == 0 ? 0 : 1);
        form->fixed->SetText(i % 3 == 0 ? "AAAAAAAAAAAAAAAA" : (i % 3 == 1 ? "BBBBBBBB" : ""));
    }
    // Waits until at least ten texts are built, so a torn count of zero is not just the result of
    // an idle reader.
    while (built < 10)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
