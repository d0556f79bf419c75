// Typed edit on a shown form with real key events: two key phases, clipboard keys and menu,
// the keypad decimal key, Enter as Tab, full length, and leaving an empty number.
#include "common/PumpUntil.h"
#include "advedit_support.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Synthesizes a system-wide key down and key up, which reach whichever window holds the focus.
void Press(WORD vk) {
    keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
    keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

// Holds the modifier down around a full press of vk, then releases it.
void PressWith(WORD modifier, WORD vk) {
    keybd_event(static_cast<BYTE>(modifier), 0, 0, 0);
    Press(vk);
    keybd_event(static_cast<BYTE>(modifier), 0, KEYEVENTF_KEYUP, 0);
}

// A shown form with two edits: keys go to edit_, and next_ is where focus moves end up.
class AdvEditUi : public testing::Test {
protected:
    void SetUp() override {
        // The edits get the form as owner and are freed with it, so the fixture keeps raw pointers
        // to them.
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 300, 140);
        edit_ = new TAdvEdit(form_.get());
        edit_->SetParent(form_.get());
        edit_->SetBounds(10, 10, 150, 24);
        next_ = new TAdvEdit(form_.get());
        next_->SetParent(form_.get());
        next_->SetBounds(10, 60, 150, 24);
        form_->Show();
        edit_->SetFocus();
        // Keys are synthesized system-wide, so no test may start before edit_ really holds the
        // focus.
        ASSERT_TRUE(PumpUntil([&] { return edit_->Focused(); }));
    }
    // Waits until the keys posted so far have been served.
    void Settle() {
        bool done = false;
        // Sets done when WM_NULL reaches the edit after the keys already posted; PumpUntil then
        // serves messages until then.
        edit_->OnMessage(WM_NULL, [&](TMessage&) { done = true; });
        PostMessage(edit_->GetHandle(), WM_NULL, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        // Clears the handler because its lambda holds a reference to done, a local that ends with
        // this call.
        edit_->OnMessage(WM_NULL, {});
    }
    std::unique_ptr<TForm> form_;
    TAdvEdit* edit_ = nullptr;
    TAdvEdit* next_ = nullptr;
};

// The caret at 2 stands after "$1". The first backspace removes '1' and leaves the caret right
// after the prefix, and the second must not remove the prefix.
TEST_F(AdvEditUi, BackspaceOneAfterThePrefixDeletes) {
    edit_->SetPrefix("$");
    edit_->SetText("12");
    edit_->SetSelStart(2);
    Press(VK_BACK);
    Settle();
    EXPECT_EQ(edit_->GetWindowText(), "$2");
    Press(VK_BACK);
    Settle();
    EXPECT_EQ(edit_->GetWindowText(), "$2");
}

TEST_F(AdvEditUi, ClipboardKeysAndMenuReachThePasteRules) {
    edit_->SetEditType(etNumeric);
    edit_->SetText("");
    SetClipboardText("3a");
    PressWith(VK_CONTROL, 'V');
    Settle();
    // Text is "0" after the refused paste into the empty number edit.
    EXPECT_EQ(edit_->GetText(), "0"); // refused: not an integer
    edit_->SelectAll();
    SetClipboardText("34");
    PressWith(VK_SHIFT, VK_INSERT);
    Settle();
    EXPECT_EQ(edit_->GetText(), "34");
    edit_->SelectAll();
    SetClipboardText("56");
    TPopupMenu* menu = edit_->GetStandardMenu();
    // Clicks the item captioned "&Paste" in the edit's own menu. The result is checked right after
    // Click, with no pumping.
    for (int i = 0; i < menu->GetItems()->Count(); ++i)
        if (menu->GetItems()->GetItem(i)->GetCaption() == "&Paste") menu->GetItems()->GetItem(i)->Click();
    EXPECT_EQ(edit_->GetText(), "56");
    edit_->SelectAll();
    SetClipboardText("-1");
    PressWith(VK_CONTROL, 'V');
    Settle();
    EXPECT_EQ(edit_->GetText(), "56"); // unsigned
}

TEST_F(AdvEditUi, KeypadPointTypesTheLocaleSeparator) {
    // Sets ',' as decimal and '.' as thousand separator for this test, so the keypad decimal key
    // must type a comma.
    TSeparators sep(',', '.');
    edit_->SetPrecision(2);
    edit_->SetEditType(etFloat);
    edit_->SetExcelStyleDecimalSeparator(true);
    edit_->SetWindowText("");
    Press('1');
    Press(VK_DECIMAL);
    Press('5');
    Settle();
    EXPECT_EQ(edit_->GetWindowText(), "1,5");
}

TEST_F(AdvEditUi, EnterAsTabMovesTheFocusOn) {
    edit_->SetReturnIsTab(true);
    Press(VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return next_->Focused(); }));
}

TEST_F(AdvEditUi, TheLastDigitOfTheLimitMovesTheFocusOn) {
    edit_->SetEditType(etNumeric);
    edit_->SetLengthLimit(3);
    // With length limit 3, the third digit both completes the text and moves the focus.
    edit_->SetTabOnFullLength(true);
    edit_->SetWindowText("");
    Press('1');
    Press('2');
    Settle();
    // After two of three digits the focus must not have moved yet.
    EXPECT_TRUE(edit_->Focused());
    Press('3');
    EXPECT_TRUE(PumpUntil([&] { return next_->Focused(); }));
    EXPECT_EQ(edit_->GetText(), "123");
}

TEST_F(AdvEditUi, EscapeRestoresInsteadOfReachingTheFormButEnterReachesIt) {
    std::vector<WPARAM> dialogKeys;
    form_->OnMessage(CM_DIALOGKEY, [&](TMessage& m) { dialogKeys.push_back(m.WParam); });
    edit_->SetText("42");
    // A round trip of the focus makes "42" the value the edit held when it was entered, which
    // Escape restores.
    next_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return next_->Focused(); }));
    edit_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit_->Focused(); }));
    edit_->SetText("4217");
    Press(VK_ESCAPE);
    Settle();
    EXPECT_EQ(edit_->GetText(), "42");
    // Escape must be handled in the edit, so the form's spy records no dialog key for it.
    EXPECT_TRUE(dialogKeys.empty());
    Press(VK_RETURN);
    Settle();
    ASSERT_EQ(dialogKeys.size(), 1u);
    EXPECT_EQ(dialogKeys[0], static_cast<WPARAM>(VK_RETURN));
    // Clears the handler because its lambda holds a reference to the local vector.
    form_->OnMessage(CM_DIALOGKEY, {});
}

TEST_F(AdvEditUi, LeavingAnEmptyNumberGivesZero) {
    edit_->SetEditType(etNumeric);
    edit_->SetWindowText("");
    // Leaving the empty number edit by moving the focus must fill in "0".
    next_->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return next_->Focused(); }));
    EXPECT_EQ(edit_->GetText(), "0");
}

TEST_F(AdvEditUi, DigitsOnlyInTheFocalLengthBox) {
    edit_->SetEditType(etNumeric);
    edit_->SetEditAlign(eaCenter);
    edit_->SetText("300");
    edit_->SelectAll();
    Press('1');
    // 'A' and the minus key leave no trace: of "1A-5", only "15" replaces the selected "300".
    Press('A');
    Press(VK_OEM_MINUS);
    Press('5');
    Settle();
    EXPECT_EQ(edit_->GetText(), "15");
    EXPECT_DOUBLE_EQ(edit_->GetFloatValue(), 15);
}

} // namespace
