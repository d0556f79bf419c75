// A key whose release never reached the program (Alt of the window manager's Alt+F4, released while
// the closed window was gone) is forgotten when the keyboard moves to another window, so synthetic
// key strokes (the on-screen keyboard's) type text again.
#include "common/PumpUntil.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TEditWindow {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TEdit* Edit = new TEdit(Form.get());
    explicit TEditWindow(int left) {
        Form->SetBounds(left, 0, 200, 100);
        Edit->SetParent(Form.get());
        Form->Show();
        Edit->SetFocus();
    }
    // Waits until the key events posted so far have reached the edit.
    bool Settle() {
        bool done = false;
        Edit->OnMessage(WM_NULL, [&](TMessage&) { done = true; });
        PostMessage(Edit->GetHandle(), WM_NULL, 0, 0);
        const bool ok = PumpUntil([&] { return done; });
        Edit->OnMessage(WM_NULL, {});
        return ok;
    }
};

TEST(LostKeyRelease, AltLostWithAClosedWindowDoesNotSpoilLaterKeyStrokes) {
    TEditWindow first(0);
    ASSERT_TRUE(PumpUntil([&] { return first.Edit->Focused(); }));
    // Alt goes down in the first window, which then goes away; the release reaches no window of ours.
    keybd_event(VK_MENU, 0, 0, 0);
    ASSERT_TRUE(first.Settle());
    first.Form->Hide();
    TEditWindow second(300);
    ASSERT_TRUE(PumpUntil([&] { return second.Edit->Focused(); }));
    for (BYTE vk : {BYTE('A'), BYTE('Z')}) {
        keybd_event(vk, 0, 0, 0);
        keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    }
    ASSERT_TRUE(second.Settle());
    EXPECT_EQ(second.Edit->GetText(), "az");
}

TEST(LostKeyRelease, AKeyStillHeldInTheSameWindowStaysDown) {
    TEditWindow only(0);
    ASSERT_TRUE(PumpUntil([&] { return only.Edit->Focused(); }));
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(only.Settle());
    EXPECT_EQ(only.Edit->GetText(), "A");
}

} // namespace
