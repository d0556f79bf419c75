// Tests of the dialog hook, message boxes, automatic answers and modal waits.
#include "user/User.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

// Installs a hook for one test and restores the previous one.
class THookScope {
public:
    explicit THookScope(UserTesting::TDialogHook hook)
        : previous_(UserTesting::SetDialogHook(std::move(hook))) {}
    ~THookScope() { UserTesting::SetDialogHook(previous_); }

private:
    UserTesting::TDialogHook previous_;
};

// Sets an environment variable for one test and removes it afterwards.
class TEnvScope {
public:
    // The name pointer is kept, not copied, and the tests pass string literals. Overwrite 1
    // replaces any value already set.
    TEnvScope(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~TEnvScope() { unsetenv(name_); }

private:
    const char* name_;
};

TEST(DialogHook, ReceivesMessageBoxTextAndAnswers) {
    std::vector<TDialogRequest> seen;
    THookScope scope([&](TDialogRequest& r) {
        // The request is copied, so its text stays checkable after the call. The hook's IDNO is
        // what MessageBoxA must return.
        seen.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Cover the camera", "Dark frame", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Kind, TDialogRequest::dkMessageBox);
    EXPECT_EQ(seen[0].Text, "Cover the camera");
    EXPECT_EQ(seen[0].Caption, "Dark frame");
    EXPECT_EQ(seen[0].Flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(DialogHook, SetReturnsThePreviousHook) {
    UserTesting::TDialogHook first = [](TDialogRequest&) { return 11; };
    UserTesting::TDialogHook outer = UserTesting::SetDialogHook(first);
    UserTesting::TDialogHook back = UserTesting::SetDialogHook([](TDialogRequest&) { return 12; });
    ASSERT_TRUE(static_cast<bool>(back));
    TDialogRequest r;
    // back holds the first hook, so calling it gives 11, not 12.
    EXPECT_EQ(back(r), 11);
    UserTesting::SetDialogHook(outer);
}

TEST(DialogHook, AnswersFromAWorkerThreadWithoutTheLoop) {
    THookScope scope([](TDialogRequest& r) { return r.Text == "worker" ? IDOK : IDCANCEL; });
    // The call runs on a worker thread, where no message loop serves it, so only the hook can
    // answer. The 10-second bound turns a hang into a failure.
    auto answer =
        std::async(std::launch::async, [] { return MessageBoxA(nullptr, "worker", "t", MB_OKCANCEL); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), IDOK);
}

TEST(DialogHook, FillsChooserResults) {
    THookScope scope([](TDialogRequest& r) {
        // The hook edits the request in place, and RunDialog hands those edits back: "/tmp"
        // becomes "/tmp/captures" and size 8 becomes 10.
        if (r.Kind == TDialogRequest::dkSelectFolder) r.Folder = r.Folder + "/captures";
        if (r.Kind == TDialogRequest::dkFont) {
            r.FontName = "Mono";
            r.FontSize = r.FontSize + 2;
        }
        return IDOK;
    });
    TDialogRequest folder;
    folder.Kind = TDialogRequest::dkSelectFolder;
    folder.Folder = "/tmp";
    EXPECT_EQ(RunDialog(folder), IDOK);
    EXPECT_EQ(folder.Folder, "/tmp/captures");

    TDialogRequest font;
    font.Kind = TDialogRequest::dkFont;
    font.FontSize = 8;
    EXPECT_EQ(RunDialog(font), IDOK);
    EXPECT_EQ(font.FontName, "Mono");
    EXPECT_EQ(font.FontSize, 10);
}

struct TAutoAnswerCase {
    const char* Name;
    TDialogRequest::TKind Kind;
    UINT Flags;
    int Expected;
};

class AutoAnswerTable : public testing::TestWithParam<TAutoAnswerCase> {};

TEST_P(AutoAnswerTable, GivesTheSafeAnswer) {
    TDialogRequest r;
    r.Kind = GetParam().Kind;
    r.Flags = GetParam().Flags;
    EXPECT_EQ(AutoAnswer(r), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AutoAnswerTable,
    testing::Values(TAutoAnswerCase{"Ok", TDialogRequest::dkMessageBox, MB_OK | MB_ICONERROR, IDOK},
                    TAutoAnswerCase{"OkCancel", TDialogRequest::dkMessageBox, MB_OKCANCEL, IDOK},
                    TAutoAnswerCase{"YesNo", TDialogRequest::dkMessageBox, MB_YESNO | MB_ICONQUESTION, IDYES},
                    TAutoAnswerCase{"YesNoCancel", TDialogRequest::dkMessageBox, MB_YESNOCANCEL, IDYES},
                    TAutoAnswerCase{"RetryCancel", TDialogRequest::dkMessageBox, MB_RETRYCANCEL, IDCANCEL},
                    TAutoAnswerCase{"AbortRetryIgnore", TDialogRequest::dkMessageBox, MB_ABORTRETRYIGNORE,
                                    IDABORT},
                    TAutoAnswerCase{"ModalWait", TDialogRequest::dkModalWait, 0, IDOK},
                    TAutoAnswerCase{"SelectFolder", TDialogRequest::dkSelectFolder, 0, IDCANCEL},
                    TAutoAnswerCase{"Font", TDialogRequest::dkFont, 0, IDCANCEL},
                    TAutoAnswerCase{"Color", TDialogRequest::dkColor, 0, IDCANCEL}),
    [](const testing::TestParamInfo<TAutoAnswerCase>& info) { return std::string(info.param.Name); });

TEST(AutoAnswer, WritesTheMessageToStandardError) {
    // An empty hook leaves the environment variable as the only source of answers.
    THookScope noHook{UserTesting::TDialogHook{}};
    TEnvScope env("SKARVEL_AUTO_ANSWER", "1");
    testing::internal::CaptureStderr();
    const int answer = MessageBoxA(nullptr, "No camera found", "Skarvel", MB_YESNO);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDYES);
    // The line names the kind, the caption and the text, each separated by ": ".
    EXPECT_NE(err.find("MessageBox: Skarvel: No camera found\n"), std::string::npos) << err;
}

TEST(AutoAnswer, LeavesChooserValuesUnchanged) {
    THookScope noHook{UserTesting::TDialogHook{}};
    // "yes" enables automatic answers as well as "1".
    TEnvScope env("SKARVEL_AUTO_ANSWER", "yes");
    TDialogRequest r;
    r.Kind = TDialogRequest::dkSelectFolder;
    r.Caption = "Output folder";
    r.Folder = "/data";
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunDialog(r), IDCANCEL);
    // With no text, the line still keeps the separator and ends after it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SelectFolder: Output folder: \n");
    // A cancelled chooser leaves the caller's starting value as it was.
    EXPECT_EQ(r.Folder, "/data");
}

TEST(AutoAnswerText, NamesKindCaptionAndText) {
    TDialogRequest r;
    r.Kind = TDialogRequest::dkModalWait;
    r.Caption = "Dark";
    r.Text = "Uncover";
    // The same format as on standard error, without the newline.
    EXPECT_EQ(AutoAnswerText(r), "ModalWait: Dark: Uncover");
}

TEST(ModalWait, WithoutHookShowsTheWindowUntilItIsHidden) {
    THookScope noHook{UserTesting::TDialogHook{}};
    HWND window = nullptr;
    bool sawVisible = false;
    // The posted WM_USER is served inside the modal wait. It records that the window was shown,
    // then hides it, which ends the wait with IDOK.
    window = AllocateHWnd([&](UINT msg, WPARAM, LPARAM) {
        if (msg == WM_USER) {
            sawVisible = IsWindowVisible(window) != FALSE;
            ShowWindow(window, SW_HIDE);
        }
        return LRESULT{0};
    });
    PostMessageA(window, WM_USER, 0, 0);
    TDialogRequest r;
    r.Kind = TDialogRequest::dkModalWait;
    r.Window = window;
    EXPECT_EQ(RunDialog(r), IDOK);
    EXPECT_TRUE(sawVisible);
    EXPECT_FALSE(IsWindowVisible(window));
    DeallocateHWnd(window);
}

TEST(ModalWait, ForAnUnknownWindowReturnsAtOnce) {
    THookScope noHook{UserTesting::TDialogHook{}};
    TDialogRequest r;
    r.Kind = TDialogRequest::dkModalWait;
    r.Window = nullptr;
    // With no window to wait for, the call returns IDCANCEL without waiting.
    EXPECT_EQ(RunDialog(r), IDCANCEL);
}

} // namespace
