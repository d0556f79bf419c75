// MaxLength counted in whole characters: typing, pasting and input method commits stop at the
// limit without splitting a character outside the Basic Multilingual Plane; text the program
// sets (SetText, FloatValue) is kept whole with its prefix and suffix.
#include "advedit_support.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/EditTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

#define GRIN "\xF0\x9F\x98\x80" // U+1F600, two UTF-16 units

// Neither a question mark nor the replacement character: nothing was cut in half.
void ExpectWhole(const AnsiString& s) {
    EXPECT_EQ(s.find('?'), AnsiString::npos) << s;
    EXPECT_EQ(s.find("\xEF\xBF\xBD"), AnsiString::npos) << s;
}

enum TInput { inPaste, inType, inCommit, inSetText };

struct TLimitRow {
    const char* Name;
    bool Typed; // TAdvEdit (etString), else the plain TEdit
    int MaxLength;
    const char* Before; // caret at its end
    TInput Input;
    const char* Given;
    const char* After;
};

const TLimitRow Rows[] = {
    // The typed edit refuses a paste that does not fit, as a whole.
    {"PasteThreeEmojiIntoFive", true, 5, "", inPaste, GRIN GRIN GRIN, GRIN GRIN GRIN},
    {"PasteEmojiAfterFourLetters", true, 5, "abcd", inPaste, GRIN, "abcd" GRIN},
    {"PasteRefusedWhenTooLong", true, 5, "abcd", inPaste, GRIN GRIN, "abcd"},
    {"PasteSixEmojiIntoSix", true, 6, "", inPaste, GRIN GRIN GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN GRIN GRIN},
    // The plain edit takes as many whole characters as fit.
    {"PlainPasteCutToWholeCharacters", false, 3, "", inPaste, GRIN GRIN GRIN GRIN, GRIN GRIN GRIN},
    {"PlainPasteAfterText", false, 5, "abcd", inPaste, GRIN GRIN, "abcd" GRIN},
    {"TypeSixEmojiIntoFive", true, 5, "", inType, GRIN GRIN GRIN GRIN GRIN GRIN, GRIN GRIN GRIN GRIN GRIN},
    {"TypeEmojiAfterFourLetters", true, 5, "abcd", inType, GRIN "x", "abcd" GRIN},
    {"PlainTypeSixEmojiIntoFive", false, 5, "", inType, GRIN GRIN GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN GRIN},
    {"CommitStopsAtTheLimit", true, 4, "abc", inCommit, GRIN GRIN, "abc" GRIN},
    {"PlainCommitStopsAtTheLimit", false, 2, "", inCommit, GRIN "äb", GRIN "ä"},
    // The program's text is not cut.
    {"SetTextFourEmojiAtThree", true, 3, "", inSetText, GRIN GRIN GRIN GRIN, GRIN GRIN GRIN GRIN},
    {"PlainSetTextFourEmojiAtThree", false, 3, "", inSetText, GRIN GRIN GRIN GRIN, GRIN GRIN GRIN GRIN},
};

class EditMaxLength : public testing::TestWithParam<TLimitRow> {};

TEST_P(EditMaxLength, WholeCharacters) {
    const TLimitRow& r = GetParam();
    const AnsiString given = r.Given, after = r.After;
    std::unique_ptr<TCustomEdit> edit;
    if (r.Typed)
        edit = std::make_unique<TAdvEdit>(nullptr);
    else
        edit = std::make_unique<TEdit>(nullptr);
    edit->SetMaxLength(r.MaxLength);
    edit->SetText(r.Before);
    edit->SetSelStart(AdvEditText::Length(r.Before));
    switch (r.Input) {
    case inPaste:
        SetClipboardText(given);
        edit->Perform(WM_PASTE);
        break;
    case inType:
        for (int i = 1; i <= AdvEditText::Length(given); ++i)
            edit->Perform(
                WM_CHAR, static_cast<WPARAM>(AdvEditText::FirstCodePoint(AdvEditText::Copy(given, i, 1))), 1);
        break;
    case inCommit:
        ASSERT_TRUE(Vcl::SendInputMethodCommit(edit->GetHandle(), given));
        break;
    case inSetText:
        edit->SetText(given);
        break;
    }
    EXPECT_EQ(edit->GetText(), after);
    ExpectWhole(edit->GetText());
    if (r.Input != inSetText) {
        EXPECT_EQ(edit->GetSelStart(), AdvEditText::Length(after));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EditMaxLength, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<TLimitRow>& i) {
                             return std::string(i.param.Name);
                         });

// The value the program writes keeps its decimals, prefix and suffix whatever MaxLength says.
TEST(EditMaxLength, FloatValueKeepsItsSuffix) {
    TSeparators separators('.', ',');
    TAdvEdit edit(nullptr);
    edit.SetPrecision(2);
    edit.SetEditType(etFloat);
    edit.SetSuffix(" EUR");
    edit.SetMaxLength(8);
    edit.SetFloatValue(1234.5);
    EXPECT_EQ(edit.GetWindowText(), "1234.50 EUR");
    EXPECT_EQ(edit.GetText(), "1234.50");
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), 1234.5);
    // Typing into the full edit adds nothing.
    edit.SetSelStart(0);
    edit.Perform(WM_CHAR, '7', 1);
    EXPECT_EQ(edit.GetWindowText(), "1234.50 EUR");
}

} // namespace
