// The program's orderly end (PostQuitMessage, as a signal brings it) ends a message box or the folder
// chooser that waits for the user: neither keeps the program waiting for an answer.
#include "user/User.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct QuitCase {
    const char* name;
    TDialogRequest::TKind kind;
    int expected;
};

class DialogQuitTest : public testing::TestWithParam<QuitCase> {
protected:
    void SetUp() override {
        previous_ = SetDialogHook(TDialogHook{});
        if (const char* a = std::getenv("SKARVEL_AUTO_ANSWER")) savedAnswer_ = a;
        unsetenv("SKARVEL_AUTO_ANSWER");
    }
    void TearDown() override {
        SetDialogHook(previous_);
        if (!savedAnswer_.empty()) setenv("SKARVEL_AUTO_ANSWER", savedAnswer_.c_str(), 1);
    }

private:
    TDialogHook previous_;
    std::string savedAnswer_;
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
    DeallocateHWnd(helper);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialogQuitTest,
                         testing::Values(QuitCase{"message_box", TDialogRequest::dkMessageBox, IDCANCEL},
                                         QuitCase{"folder_chooser", TDialogRequest::dkSelectFolder,
                                                  IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
