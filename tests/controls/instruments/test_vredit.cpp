// Numeric edit: key filter, sign toggle, Esc, value, validation with OnError and refocus.
#include "common/PumpUntil.h"
#include "instruments/VrEdit.h"
#include "kernel/Kernel.h"
#include "user/User.h"
#include "testing/EditTesting.h"
#include "vcl/EditTools.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct TFilterCase {
    const char* Name;
    const char* Text;
    int Decimals;
    char Key;
    // The filter may change the text itself, as the minus does, and still return 0.
    char Passed;       // what the edit gets (0: dropped)
    const char* After; // the text after the filter
};

const TFilterCase FilterCases[] = {
    {"DigitPasses", "12", 0, '7', '7', "12"},
    {"BackspacePasses", "12", 0, '\b', '\b', "12"},
    {"LetterIsDropped", "12", 0, 'a', 0, "12"},
    {"PlusIsDropped", "12", 0, '+', 0, "12"},
    {"MinusAddsTheSign", "12", 0, '-', 0, "-12"},
    {"MinusAgainRemovesIt", "-12", 0, '-', 0, "12"},
    {"MinusOnEmptyText", "", 0, '-', 0, "-"},
    {"SeparatorWithoutDecimalsIsDropped", "12", 0, '.', 0, "12"},
    {"SeparatorWithDecimalsPasses", "12", 2, '.', '.', "12"},
    {"SecondSeparatorIsDropped", "1.5", 2, '.', 0, "1.5"},
    {"EscWithoutRestoreIsDropped", "12", 0, '\x1b', 0, "12"},
};

class VrNumEditFilter : public testing::TestWithParam<TFilterCase> {};

TEST_P(VrNumEditFilter, KeyFilter) {
    const TFilterCase& c = GetParam();
    TVrNumEdit edit(nullptr);
    edit.SetText(c.Text);
    edit.SetDecimals(c.Decimals);
    edit.SetText(c.Text); // a change of Decimals rewrites valid text; start again from the case's
    // FilterKey returns the character the edit should receive, or 0. A minus toggles a leading
    // sign in the text itself; a separator passes only when Decimals > 0 and the text has none
    // yet; Esc is dropped when RestoreOnEsc is off.
    EXPECT_EQ(edit.FilterKey(c.Key), c.Passed);
    EXPECT_EQ(edit.GetText(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Table, VrNumEditFilter, testing::ValuesIn(FilterCases),
                         [](const testing::TestParamInfo<TFilterCase>& i) {
                             return std::string(i.param.Name);
                         });

// An input method commit in place of characters around the caret passes the key filter; an
// empty one deletes them.
struct TReplaceCase {
    const char* Name;
    int Decimals;
    const char* Text;
    int Caret;
    const char* Commit;
    // From is an offset from the caret, so -1 with Length 1 is the character just before it.
    int From; // characters from the caret
    int Length;
    const char* After;
    int CaretAfter;
};

// In "1234" with the caret at 3, From -2 and Length 2 select "23", and the commit "9" makes "194"
// with the caret after the 9, at 2. A refused commit leaves the selected text in place.
const TReplaceCase ReplaceCases[] = {
    {"ReplacesTheDigitBeforeTheCaret", 0, "12", 2, "3", -1, 1, "13", 2},
    {"RefusedLetterKeepsTheDigit", 0, "12", 2, "x", -1, 1, "12", 2},
    {"DeletesTheDigitBeforeTheCaret", 0, "123", 3, "", -1, 1, "12", 2},
    {"ReplacesTwoDigitsWithOne", 0, "1234", 3, "9", -2, 2, "194", 2},
    {"ReplacesADecimal", 2, "1.25", 4, "7", -1, 1, "1.27", 4},
    {"DeletesAfterTheCaret", 0, "123", 0, "", 0, 2, "3", 0},
};

class VrNumEditInputMethod : public testing::TestWithParam<TReplaceCase> {};

TEST_P(VrNumEditInputMethod, ReplacesThroughTheFilter) {
    const TReplaceCase& c = GetParam();
    TVrNumEdit edit(nullptr);
    edit.SetDecimals(c.Decimals);
    edit.SetText(c.Text);
    edit.SetSelStart(c.Caret);
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit.GetHandle(), c.Commit, c.From, c.Length));
    EXPECT_EQ(edit.GetText(), c.After);
    EXPECT_EQ(edit.GetSelStart(), c.CaretAfter);
    EXPECT_EQ(edit.GetSelLength(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, VrNumEditInputMethod, testing::ValuesIn(ReplaceCases),
                         [](const testing::TestParamInfo<TReplaceCase>& i) {
                             return std::string(i.param.Name);
                         });

// Adding the sign shifts the caret one to the right so it stays between the same digits; removing
// it shifts it back.
TEST(VrNumEdit, TheSignToggleMovesTheCaretWithTheText) {
    TVrNumEdit edit(nullptr);
    edit.SetText("12");
    edit.SetSelStart(1);
    edit.FilterKey('-');
    EXPECT_EQ(edit.GetSelStart(), 2);
    edit.FilterKey('-');
    EXPECT_EQ(edit.GetSelStart(), 1);
}

TEST(VrNumEdit, EscRestoresTheTextOfEntry) {
    TVrNumEdit edit(nullptr);
    edit.SetRestoreOnEsc(true);
    edit.SetText("42");
    // Gaining focus records the text of entry, "42", which Esc then restores in place of "4217".
    edit.Perform(WM_SETFOCUS);
    edit.SetText("4217");
    EXPECT_EQ(edit.FilterKey('\x1b'), 0);
    EXPECT_EQ(edit.GetText(), "42");
}

TEST(VrNumEdit, DefaultsLookAndVersion) {
    TVrNumEdit edit(nullptr);
    EXPECT_EQ(edit.GetMinValue(), 0.0);
    EXPECT_EQ(edit.GetMaxValue(), 10000.0);
    EXPECT_EQ(edit.GetDecimals(), 0);
    EXPECT_FALSE(edit.GetRestoreOnEsc());
    EXPECT_EQ(edit.GetColor(), clBlack);
    EXPECT_EQ(edit.GetFont()->GetColor(), clLime);
    EXPECT_EQ(edit.GetAlignment(), taLeftJustify);
    EXPECT_EQ(edit.GetVersion(), "1.4.5");
}

// With no number in the text, whether empty or just "-", the value reads as MinValue. A change of
// Decimals rewrites the current number to the new count of places.
TEST(VrNumEdit, ValueReadsTheTextAndMinValueWhenThereIsNone) {
    TVrNumEdit edit(nullptr);
    edit.SetMinValue(5);
    EXPECT_EQ(edit.GetValue(), 5.0);
    edit.SetText("-");
    EXPECT_EQ(edit.GetValue(), 5.0);
    edit.SetText("12.25");
    EXPECT_EQ(edit.GetValue(), 12.25);
    edit.SetDecimals(1);
    edit.SetValue(7.5);
    EXPECT_EQ(edit.GetText(), "7.5");
    edit.SetDecimals(3);
    EXPECT_EQ(edit.GetText(), "7.500");
}

// A bound is refused when it would not keep MinValue below MaxValue: max -1 is under min 0, and
// min 10000 equals max 10000. Once min is -50, max -10 is accepted.
TEST(VrNumEdit, BoundsAreTakenOnlyWhenTheyKeepTheRangeOpen) {
    TVrNumEdit edit(nullptr);
    edit.SetMaxValue(-1);
    EXPECT_EQ(edit.GetMaxValue(), 10000.0);
    edit.SetMinValue(10000);
    EXPECT_EQ(edit.GetMinValue(), 0.0);
    edit.SetMinValue(-50);
    EXPECT_EQ(edit.GetMinValue(), -50.0);
    edit.SetMaxValue(-10);
    EXPECT_EQ(edit.GetMaxValue(), -10.0);
}

// Blank text is left as it is; only a number gets rewritten.
TEST(VrNumEdit, ValidTextIsRewrittenInFixedPoint) {
    TVrNumEdit edit(nullptr);
    edit.SetDecimals(2);
    edit.SetText("3");
    edit.ValidateText();
    EXPECT_EQ(edit.GetText(), "3.00");
    edit.SetText("  ");
    edit.ValidateText();
    EXPECT_EQ(edit.GetText(), "  ");
}

// Out-of-range text is kept and OnError is asked with canExit set to true.
TEST(VrNumEdit, OutOfRangeTextStaysAndAsksOnError) {
    TVrNumEdit edit(nullptr);
    int asked = 0;
    edit.OnError = [&](TObject* sender, bool& canExit) {
        EXPECT_EQ(sender, &edit);
        EXPECT_TRUE(canExit);
        ++asked;
    };
    edit.SetText("20000");
    edit.ValidateText();
    EXPECT_EQ(edit.GetText(), "20000");
    EXPECT_EQ(asked, 1);
    // Text that is no number is out of range, and reading it throws nothing.
    edit.SetText("-");
    EXPECT_NO_THROW(edit.ValidateText());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(edit.GetText(), "-");
    // A bound change validates at once.
    edit.SetText("150");
    // The text 150 is above the new maximum of 100, so OnError is asked right away.
    edit.SetMaxValue(100);
    EXPECT_EQ(asked, 3);
}

class VrNumEditOnForm : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientWidth(200);
        form->SetClientHeight(80);
        edit = new TVrNumEdit(form.get());
        edit->SetParent(form.get());
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetTop(40);
        form->Show();
        // Brings the form to the foreground so that SetFocus and focus changes take effect for the
        // pump loops.
        SetForegroundWindow(form->GetHandle());
    }
    std::unique_ptr<TForm> form;
    TVrNumEdit* edit = nullptr;
    TEdit* other = nullptr;
};

TEST_F(VrNumEditOnForm, LeavingWithAnErrorThatRefusesTakesTheFocusBack) {
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    int asked = 0;
    edit->OnError = [&](TObject*, bool& canExit) {
        ++asked;
        // The first call refuses, so leaving returns the focus to the edit; later calls let it go.
        canExit = asked > 1; // refuse once
    };
    edit->SetText("99999");
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return asked >= 1 && edit->Focused(); }));
    EXPECT_EQ(edit->GetText(), "99999");
    edit->OnError = nullptr; // the handler's counter ends with this test
}

TEST_F(VrNumEditOnForm, ARefocusAskedWhileTheFormClosesIsDropped) {
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    int asked = 0;
    edit->OnError = [&](TObject*, bool& canExit) {
        ++asked;
        canExit = false;
    };
    edit->SetText("-");
    const HWND handle = edit->GetHandle();
    edit->ValidateText(); // refused: the focus comes back on the next pass of the message loop
    EXPECT_EQ(asked, 1);
    form.reset(); // ... but the form closes first (leaving the edit asks once more)
    EXPECT_FALSE(IsWindow(handle));
    ProcessPendingMessages();
    // Asked at least once, and possibly again when the edit is left as the form closes, with no
    // error from the dropped refocus.
    EXPECT_GE(asked, 1);
}

TEST_F(VrNumEditOnForm, LeavingRewritesTheNumber) {
    edit->SetDecimals(2);
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    edit->SetText("3");
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return other->Focused(); }));
    // Leaving validates, and a valid number is rewritten with two decimals.
    EXPECT_EQ(edit->GetText(), "3.00");
}

TEST_F(VrNumEditOnForm, PostedCharactersPassTheKeyFilter) {
    for (char ch : {'1', 'x', '2', '.', '-'})
        Vcl::PostCharMessage(edit->GetHandle(), ch);
    // '1' and '2' pass, 'x' is dropped, '.' is dropped at zero decimals, and '-' adds the sign,
    // giving "-12".
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "-12"; })) << edit->GetText();
}

} // namespace

// A paste of 300,000 digits leaves the text and the caret after it, laid out only around the
// caret; leaving the edit finds the number out of range and asks OnError.
TEST(VrNumEdit, LargePasteLeavesTextAndCaretLaidOutAroundTheCaret) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 80);
    auto* edit = new TVrNumEdit(&form);
    edit->SetParent(&form);
    form.Show();
    edit->SetText("12");
    edit->SetSelStart(1);
    std::string digits(300000, '0');
    for (std::size_t i = 0; i < digits.size(); ++i)
        digits[i] = static_cast<char>('1' + i % 9);
    SetClipboardText(digits);
    edit->PasteFromClipboard();
    EXPECT_TRUE(edit->GetText() == "1" + digits + "2");
    // The caret ends right after the pasted block: 1 + 300000.
    EXPECT_EQ(edit->GetSelStart(), 1 + 300000);
    // Only the part around the caret is laid out, under 20000 of the 300002 characters.
    EXPECT_LT(EditTesting::LaidOutLength(edit->GetHandle()), 20000);
    int errors = 0;
    edit->OnError = [&](TObject*, bool&) { ++errors; };
    edit->ValidateText();
    EXPECT_EQ(errors, 1);
    // The out-of-range number stays in full, both digits from before plus the pasted block.
    EXPECT_EQ(edit->GetText().size(), digits.size() + 2);
}
