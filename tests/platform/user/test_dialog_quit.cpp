// The program's orderly end (PostQuitMessage, as a signal brings it) ends a message box or the folder,
// font or colour chooser that waits for the user: none keeps the program waiting for an answer. A
// close that reaches a window under such a dialog is carried out, and a main window's close ends
// the dialog as the end does. The choosers still give the user's answer.
#include "common/PumpUntil.h"
#include "common/RealDialogs.h"
#include "gdi/Gdi.h"
#include "testing/UserTesting.h"
#include "user/User.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

struct QuitCase {
    const char* name;
    TDialogRequest::TKind kind;
    int expected;
};

class DialogQuitTest : public testing::TestWithParam<QuitCase>, protected TRealDialogs {};

class RealDialogTest : public testing::Test, protected TRealDialogs {};

// Runs work from inside the next dialog's own loop (a posted message is served there).
class TFromDialogLoop {
public:
    explicit TFromDialogLoop(std::function<void()> work) : work_(std::move(work)) {
        helper_ = AllocateHWnd([this](UINT msg, WPARAM, LPARAM) {
            if (msg == WM_USER) work_();
            return LRESULT{0};
        });
        PostMessageA(helper_, WM_USER, 0, 0);
    }
    ~TFromDialogLoop() { DeallocateHWnd(helper_); }

private:
    std::function<void()> work_;
    HWND helper_ = nullptr;
};

// A top-level window that counts its closes; closing it ends the program, as the main window's does.
class TMainWindow {
public:
    int Closes = 0;
    bool ModalUpAtClose = false;
    HWND Handle = UserTesting::CreateTopWindow([this] {
        ++Closes;
        ModalUpAtClose = UserTesting::ModalDialogUp();
        PostQuitMessage(0);
    });
    ~TMainWindow() { UserTesting::DestroyTopWindow(Handle); }
};

TEST_P(DialogQuitTest, TheEndClosesTheDialogWithoutAnAnswer) {
    // The end comes once the dialog's own loop runs, as a signal's handler brings it.
    HWND helper = AllocateHWnd([](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_USER) PostQuitMessage(0);
        return LRESULT{0};
    });
    PostMessageA(helper, WM_USER, 0, 0);
    TDialogRequest r;
    r.Kind = GetParam().kind;
    r.Caption = "Skarvel";
    r.Text = "The output file could not be opened.";
    r.Flags = MB_OKCANCEL;
    r.Folder = "/tmp";
    EXPECT_EQ(RunDialog(r), GetParam().expected);
    // The quit is still there for the main loop, which ends at once.
    RunMessageLoop();
    ProcessPendingMessages(); // calls from other threads are served again, as for the next test
    DeallocateHWnd(helper);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogQuitTest,
                         testing::Values(QuitCase{"message_box", TDialogRequest::dkMessageBox, IDCANCEL},
                                         QuitCase{"folder_chooser", TDialogRequest::dkSelectFolder, IDCANCEL},
                                         QuitCase{"font_chooser", TDialogRequest::dkFont, IDCANCEL},
                                         QuitCase{"colour_chooser", TDialogRequest::dkColor, IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealDialogTest, CloseOfAWindowUnderAMessageBoxEndsTheBox) {
    auto window = std::make_unique<TMainWindow>();
    ASSERT_NE(window->Handle, nullptr);
    // Outside any dialog the toolkit delivers closes itself: nothing is routed.
    EXPECT_FALSE(UserTesting::RouteBlockedCloseOf(window->Handle));
    bool routed = false;
    TFromDialogLoop close([&] {
        routed = UserTesting::RouteBlockedCloseOf(window->Handle);
        if (!routed) PostQuitMessage(0); // end the box rather than wait for an answer
    });
    TDialogRequest r;
    r.Kind = TDialogRequest::dkMessageBox;
    r.Caption = "Skarvel";
    r.Text = "Recording stopped.";
    r.Flags = MB_OKCANCEL;
    EXPECT_EQ(RunDialog(r), IDCANCEL);
    EXPECT_TRUE(routed);
    EXPECT_EQ(window->Closes, 1);
    EXPECT_TRUE(window->ModalUpAtClose);
    RunMessageLoop(); // the end the close brought is still there for the main loop
    ProcessPendingMessages();
    EXPECT_EQ(window->Closes, 1);
}

struct AnswerCase {
    const char* name;
    TDialogRequest::TKind kind;
};

class ChooserAnswerTest : public testing::TestWithParam<AnswerCase>, protected TRealDialogs {};

TEST_P(ChooserAnswerTest, AcceptGivesTheShownChoice) {
    // Accepting the chooser gives what it shows, which is what the request brought in.
    bool accepted = false;
    TFromDialogLoop answer([&] {
        accepted = UserTesting::AcceptModalDialog();
        if (!accepted) PostQuitMessage(0); // no chooser to answer: end it rather than wait
    });
    TDialogRequest r;
    r.Kind = GetParam().kind;
    r.Caption = "Choose";
    r.FontName = "DejaVu Sans";
    r.FontSize = 17;
    r.FontStyle = 1;
    r.Color = RGB(10, 200, 30);
    EXPECT_EQ(RunDialog(r), IDOK);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(r.FontName, "DejaVu Sans");
    EXPECT_EQ(r.FontSize, 17);
    EXPECT_EQ(r.FontStyle, 1);
    EXPECT_EQ(r.Color, RGB(10, 200, 30));
    if (!accepted) RunMessageLoop();
    ProcessPendingMessages();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChooserAnswerTest,
                         testing::Values(AnswerCase{"font_chooser", TDialogRequest::dkFont},
                                         AnswerCase{"colour_chooser", TDialogRequest::dkColor}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaceCase {
    const char* name;
    const char* face; // the name the caller keeps
    int size, style;
    const char* drawn; // the installed face that name is drawn in
};

class FontChooserStartTest : public testing::TestWithParam<FaceCase>, protected TRealDialogs {};

TEST_P(FontChooserStartTest, StartsOnTheFaceTheNameIsDrawnIn) {
    const FaceCase& c = GetParam();
    ASSERT_STREQ(SubstituteFontFamily(c.face, DEFAULT_PITCH), c.drawn);
    bool shown = false;
    AnsiString family;
    int points = 0;
    TFromDialogLoop look([&] {
        shown = UserTesting::ShownFontChoice(family, points);
        if (!shown || !UserTesting::AcceptModalDialog()) PostQuitMessage(0);
    });
    TDialogRequest r;
    r.Kind = TDialogRequest::dkFont;
    r.FontName = c.face;
    r.FontSize = c.size;
    r.FontStyle = c.style;
    r.Color = RGB(255, 255, 255);
    EXPECT_EQ(RunDialog(r), IDOK);
    ASSERT_TRUE(shown);
    EXPECT_EQ(family, c.drawn);
    EXPECT_EQ(points, c.size);
    // Confirmed unchanged, the face stays the one drawn (a size change alone keeps it as well).
    EXPECT_EQ(r.FontName, c.drawn);
    EXPECT_EQ(r.FontSize, c.size);
    EXPECT_EQ(r.FontStyle, c.style);
    EXPECT_EQ(r.Color, RGB(255, 255, 255));
    if (!shown) RunMessageLoop();
    ProcessPendingMessages();
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontChooserStartTest,
    testing::Values(FaceCase{"courier_new", "Courier New", 12, 0, "Liberation Mono"},
                    FaceCase{"arial_bold", "Arial", 20, 1, "Liberation Sans"},
                    FaceCase{"times_italic", "Times New Roman", 9, 2, "Liberation Serif"},
                    FaceCase{"tahoma", "Tahoma", 14, 0, "DejaVu Sans"},
                    FaceCase{"installed_mono", "DejaVu Sans Mono", 16, 0, "DejaVu Sans Mono"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
