// Where a message box or chooser goes: over the window it names, else over the active window, and
// over the window a popup menu was opened on when the menu's window is the active one. No window
// owns it: a menu that closes and goes, or a window destroyed, while the dialog is up leaves the
// dialog, which still gives its answer.
#include "kernel/Kernel.h"
#include "testing/UserTesting.h"
#include "testing/MenuTesting.h"
#include "user/User.h"
#include "vcl/Menus.h"

#include "common/PostedSteps.h"
#include "common/PumpUntil.h"
#include "common/RealDialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum TScene {
    scPlain,       // no menu
    scMenuOpen,    // asked from the loop of an open menu (a recording's end); the menu closes under it
    scMenuCommand, // asked by a menu command, once the closed menu's window has become active
    scOwnerGoes,   // the window it belongs to is destroyed while it is up
};

struct TOwnerCase {
    const char* Name;
    TDialogRequest::TKind Kind;
    bool NamesTheWindow; // else no window: the active one
    TScene Scene;
    UINT Flags = MB_OK | MB_ICONINFORMATION; // of a message box
};

void PrintTo(const TOwnerCase& c, std::ostream* os) {
    *os << c.Name;
}

// Real dialogs, not the hook's or the automatic answers, over a window of the toolkit's own that
// stands away from the middle of the screen (800 x 600 offscreen), where a dialog with no owner goes.
class DialogOwnerTest : public testing::TestWithParam<TOwnerCase> {
protected:
    void SetUp() override {
        window_ = UserTesting::CreateTopWindow([] {});
        SetWindowPos(window_, nullptr, 0, 0, 700, 580, SWP_NOZORDER);
        SetForegroundWindow(window_);
        ASSERT_TRUE(PumpUntil([&] { return UserTesting::ActiveWindow() == window_; }));
        menu_->SetOwnerDraw(true);
        auto* item = new TMenuItem(nullptr);
        item->SetCaption("&Stop recording");
        menu_->GetItems()->Add(item);
    }
    void TearDown() override {
        MenuTesting::SetMenuWindowHook(previousMenuHook_);
        menu_.reset();
        if (window_) UserTesting::DestroyTopWindow(window_);
        ProcessPendingMessages();
    }

    HWND window_ = nullptr;
    std::unique_ptr<TPopupMenu> menu_ = std::make_unique<TPopupMenu>(nullptr);
    MenuTesting::TMenuWindowHook previousMenuHook_;

private:
    TRealDialogs real_;
};

TEST_P(DialogOwnerTest, GoesOverItsWindowAndOutlivesWhatCloses) {
    const TOwnerCase& c = GetParam();
    TDialogRequest r = SampleDialogRequest(c.Kind, c.Flags, "Recording stopped.");
    r.Window = c.NamesTheWindow ? window_ : nullptr;
    RECT w{};
    ASSERT_TRUE(GetWindowRect(window_, &w));
    // Without the menu's windows: those closed by earlier tests are gone, and the popup menu keeps one
    // of the toolkit's at hand.
    UserTesting::DeleteClosedWindows();
    const int popupsBefore = UserTesting::PopupWindowCount();

    TPostedSteps steps;
    int answer = 0;
    RECT shown{};
    steps.Add(
        "ask",
        [&] {
            switch (c.Scene) {
            case scMenuOpen:
                return OpenMenuWindow(1) != nullptr;
            case scMenuCommand:
                return UserTesting::PopupWindowActive();
            default:
                return true;
            }
        },
        [&] { answer = RunDialog(r); });
    if (c.Scene == scMenuOpen)
        steps.Add(
            "close the menu", [&] { return UserTesting::ModalDialogRect(shown); },
            [&] { menu_->CloseMenu(); });
    if (c.Scene == scOwnerGoes) {
        steps.Add(
            "destroy the window", [&] { return UserTesting::ModalDialogRect(shown); },
            [&] {
                UserTesting::DestroyTopWindow(window_);
                window_ = nullptr;
            });
    }
    // The closed menu's windows are deleted once the dialog's loop runs again.
    steps.Add(
        "answer",
        [&] {
            return UserTesting::ModalDialogRect(shown) && UserTesting::PopupWindowCount() == popupsBefore;
        },
        [] { EXPECT_TRUE(UserTesting::AcceptModalDialog()); });

    switch (c.Scene) {
    case scPlain:
    case scOwnerGoes:
        steps.Start();
        break;
    case scMenuOpen:
        previousMenuHook_ = MenuTesting::SetMenuWindowHook([&steps](HWND) { steps.Start(); });
        menu_->Popup(600, 450);
        break;
    case scMenuCommand:
        menu_->GetItems()->GetItem(0)->OnClick = [&steps](TObject*) { steps.Start(); };
        previousMenuHook_ = MenuTesting::SetMenuWindowHook([](HWND w) { SendMessageA(w, WM_CHAR, 's', 0); });
        menu_->Popup(600, 450);
        break;
    }
    PumpUntil([&] { return steps.Finished() || !steps.Failed().empty(); });
    if (!steps.Failed().empty()) RunMessageLoop(); // the quit ended what was up; take it here
    ASSERT_TRUE(steps.Finished()) << "not ready: " << steps.Failed();
    EXPECT_EQ(answer, IDOK);
    EXPECT_FALSE(menu_->IsOpen());
    EXPECT_NEAR((shown.left + shown.right) / 2, (w.left + w.right) / 2, 2);
    EXPECT_NEAR((shown.top + shown.bottom) / 2, (w.top + w.bottom) / 2, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogOwnerTest,
    testing::Values(
        TOwnerCase{"named_window", TDialogRequest::dkMessageBox, true, scPlain},
        TOwnerCase{"active_window", TDialogRequest::dkMessageBox, false, scPlain},
        TOwnerCase{"topmost", TDialogRequest::dkMessageBox, true, scPlain, MB_OK | MB_TOPMOST},
        TOwnerCase{"open_menu", TDialogRequest::dkMessageBox, false, scMenuOpen},
        TOwnerCase{"menu_command", TDialogRequest::dkMessageBox, false, scMenuCommand},
        TOwnerCase{"menu_command_named_window", TDialogRequest::dkMessageBox, true, scMenuCommand},
        TOwnerCase{"font_chooser_open_menu", TDialogRequest::dkFont, false, scMenuOpen},
        TOwnerCase{"font_chooser_menu_command", TDialogRequest::dkFont, false, scMenuCommand},
        TOwnerCase{"colour_chooser_menu_command", TDialogRequest::dkColor, false, scMenuCommand},
        TOwnerCase{"window_destroyed", TDialogRequest::dkMessageBox, true, scOwnerGoes},
        TOwnerCase{"folder_chooser_window_destroyed", TDialogRequest::dkSelectFolder, true, scOwnerGoes}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
