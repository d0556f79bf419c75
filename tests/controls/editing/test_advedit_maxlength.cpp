// MaxLength counted in characters as the user sees them (a letter with its combining marks, an
// emoji with its skin tone, a flag), the same on every path: typing stops at the limit, a paste,
// an input method commit or a key carrying several characters that does not fit is refused whole,
// and case mapping never goes past the limit; text the program sets (SetText, FloatValue) is kept
// whole with its prefix and suffix.
#include "advedit_support.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "testing/EditTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

#define GRIN "\xF0\x9F\x98\x80" // U+1F600, two UTF-16 units
#define E_ACUTE "e\xCC\x81"     // e and a combining acute
#define THUMB "\xF0\x9F\x91\x8D"
#define TONE "\xF0\x9F\x8F\xBD"               // a skin-tone modifier
#define DE "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" // two regional indicators: one flag
#define FR "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"
#define CAPITAL_I_DOT "\xC4\xB0" // capital I with dot above
#define SMALL_I_DOT "i\xCC\x87"  // its lower case: i and a combining dot above

// Neither a question mark nor the replacement character: nothing was cut in half.
void ExpectWhole(const AnsiString& s) {
    EXPECT_EQ(s.find('?'), AnsiString::npos) << s;
    EXPECT_EQ(s.find("\xEF\xBF\xBD"), AnsiString::npos) << s;
}

// inKey: one key press with no key code carrying all of Given.
enum TInput { inPaste, inType, inCommit, inKey, inSetText };

struct TLimitRow {
    const char* Name;
    bool Typed; // TAdvEdit (etString, or etLowerCase when Lower), else the plain TEdit
    bool Lower; // lower case (CharCase or EditType)
    int MaxLength;
    const char* Before; // caret at its end
    TInput Input;
    const char* Given;
    const char* After;
};

const TLimitRow Rows[] = {
    // A paste that does not fit is refused whole, by the typed and the plain edit alike.
    {"PasteThreeEmojiIntoFive", true, false, 5, "", inPaste, GRIN GRIN GRIN, GRIN GRIN GRIN},
    {"PasteEmojiAfterFourLetters", true, false, 5, "abcd", inPaste, GRIN, "abcd" GRIN},
    {"PasteRefusedWhenTooLong", true, false, 5, "abcd", inPaste, GRIN GRIN, "abcd"},
    {"PasteSixEmojiIntoSix", true, false, 6, "", inPaste, GRIN GRIN GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN GRIN GRIN},
    {"PlainPasteRefusedWhenTooLong", false, false, 3, "", inPaste, GRIN GRIN GRIN GRIN, ""},
    {"PlainPasteRefusedAfterText", false, false, 5, "abcd", inPaste, GRIN GRIN, "abcd"},
    {"PlainPasteAfterText", false, false, 5, "abcd", inPaste, GRIN, "abcd" GRIN},
    {"TypeSixEmojiIntoFive", true, false, 5, "", inType, GRIN GRIN GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN GRIN},
    {"TypeEmojiAfterFourLetters", true, false, 5, "abcd", inType, GRIN "x", "abcd" GRIN},
    {"PlainTypeSixEmojiIntoFive", false, false, 5, "", inType, GRIN GRIN GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN GRIN},
    // A commit is taken whole or not at all, as a paste.
    {"CommitRefusedWhenTooLong", true, false, 4, "abc", inCommit, GRIN GRIN, "abc"},
    {"CommitThatFits", true, false, 4, "abc", inCommit, GRIN, "abc" GRIN},
    {"PlainCommitRefusedWhenTooLong", false, false, 2, "", inCommit, GRIN "äb", ""},
    {"PlainCommitThatFits", false, false, 2, "", inCommit, GRIN "ä", GRIN "ä"},
    // A letter with its combining mark is one character on every path.
    {"CombiningTyped", true, false, 1, "", inType, E_ACUTE, E_ACUTE},
    {"PlainCombiningTyped", false, false, 1, "", inType, E_ACUTE, E_ACUTE},
    {"CombiningCommitted", true, false, 1, "", inCommit, E_ACUTE, E_ACUTE},
    {"PlainCombiningCommitted", false, false, 1, "", inCommit, E_ACUTE, E_ACUTE},
    {"CombiningPasted", true, false, 1, "", inPaste, E_ACUTE, E_ACUTE},
    {"PlainCombiningPasted", false, false, 1, "", inPaste, E_ACUTE, E_ACUTE},
    {"PlainCombiningOneKey", false, false, 1, "", inKey, E_ACUTE, E_ACUTE},
    {"CombiningOneKey", true, false, 1, "", inKey, E_ACUTE, E_ACUTE},
    {"PlainTwoCharactersOneKey", false, false, 0, "", inKey, "ab", "ab"},
    {"PlainTwoCharactersOneKeyTooLong", false, false, 2, "x", inKey, "ab", "x"},
    {"CombiningThenLetterTyped", false, false, 1, "", inType, E_ACUTE "x", E_ACUTE},
    // An emoji with its skin tone.
    {"SkinToneTyped", true, false, 1, "", inType, THUMB TONE THUMB, THUMB TONE},
    {"PlainSkinToneTyped", false, false, 1, "", inType, THUMB TONE THUMB, THUMB TONE},
    {"SkinToneCommitted", true, false, 1, "", inCommit, THUMB TONE, THUMB TONE},
    {"PlainSkinToneCommitted", false, false, 1, "", inCommit, THUMB TONE, THUMB TONE},
    {"SkinTonePasted", true, false, 1, "", inPaste, THUMB TONE, THUMB TONE},
    {"PlainSkinTonePasted", false, false, 1, "", inPaste, THUMB TONE, THUMB TONE},
    {"PlainSkinTonePastedTooLong", false, false, 1, "", inPaste, THUMB TONE THUMB, ""},
    // Flags: two regional indicators each; never half of one.
    {"FlagsTyped", true, false, 1, "", inType, DE FR, DE},
    {"PlainFlagsTyped", false, false, 1, "", inType, DE FR, DE},
    {"FlagsCommitted", true, false, 2, "", inCommit, DE FR, DE FR},
    {"PlainFlagsCommittedTooLong", false, false, 1, "", inCommit, DE FR, ""},
    {"TwoFlagsPastedAtThree", true, false, 3, "", inPaste, DE FR, DE FR},
    {"PlainTwoFlagsPastedAtThree", false, false, 3, "", inPaste, DE FR, DE FR},
    {"TwoFlagsPastedAtOne", true, false, 1, "", inPaste, DE FR, ""},
    {"PlainTwoFlagsPastedAtOne", false, false, 1, "", inPaste, DE FR, ""},
    // Lower case: capital I with dot above becomes i and a combining dot, one character.
    {"LowerDottedITyped", true, true, 1, "", inType, CAPITAL_I_DOT "x", SMALL_I_DOT},
    {"PlainLowerDottedITyped", false, true, 1, "", inType, CAPITAL_I_DOT "x", SMALL_I_DOT},
    {"LowerDottedICommitted", true, true, 1, "", inCommit, CAPITAL_I_DOT, SMALL_I_DOT},
    {"PlainLowerDottedICommitted", false, true, 1, "", inCommit, CAPITAL_I_DOT, SMALL_I_DOT},
    {"LowerDottedIPasted", true, true, 1, "", inPaste, CAPITAL_I_DOT, SMALL_I_DOT},
    {"PlainLowerDottedIPasted", false, true, 1, "", inPaste, CAPITAL_I_DOT, SMALL_I_DOT},
    // In a full edit the mapping is refused whole: its dot never joins the letter before.
    {"LowerDottedIFull", true, true, 1, "a", inType, CAPITAL_I_DOT, "a"},
    {"PlainLowerDottedIFull", false, true, 1, "a", inType, CAPITAL_I_DOT, "a"},
    {"PlainLowerDottedIPastedFull", false, true, 1, "a", inPaste, CAPITAL_I_DOT, "a"},
    // The program's text is not cut.
    {"SetTextFourEmojiAtThree", true, false, 3, "", inSetText, GRIN GRIN GRIN GRIN, GRIN GRIN GRIN GRIN},
    {"PlainSetTextFourEmojiAtThree", false, false, 3, "", inSetText, GRIN GRIN GRIN GRIN,
     GRIN GRIN GRIN GRIN},
};

class EditMaxLength : public testing::TestWithParam<TLimitRow> {};

TEST_P(EditMaxLength, WholeCharacters) {
    const TLimitRow& r = GetParam();
    const AnsiString given = r.Given, after = r.After;
    std::unique_ptr<TCustomEdit> edit;
    if (r.Typed) {
        auto typed = std::make_unique<TAdvEdit>(nullptr);
        if (r.Lower) typed->SetEditType(etLowerCase);
        edit = std::move(typed);
    } else {
        edit = std::make_unique<TEdit>(nullptr);
        if (r.Lower) edit->SetCharCase(ecLowerCase);
    }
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
        ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit->GetHandle(), given));
        break;
    case inKey:
        ASSERT_TRUE(EditTesting::SendKeyText(edit->GetHandle(), given));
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

// A key with no key code that carries the backspace character deletes as Backspace does.
TEST(EditMaxLength, KeyCarryingBackspaceDeletes) {
    for (const bool typed : {false, true}) {
        std::unique_ptr<TCustomEdit> edit;
        if (typed)
            edit = std::make_unique<TAdvEdit>(nullptr);
        else
            edit = std::make_unique<TEdit>(nullptr);
        edit->SetMaxLength(2);
        edit->SetText("a" E_ACUTE);
        edit->SetSelStart(3);
        ASSERT_TRUE(EditTesting::SendKeyText(edit->GetHandle(), "\b"));
        EXPECT_EQ(edit->GetText(), "ae") << (typed ? "typed" : "plain");
        ASSERT_TRUE(EditTesting::SendKeyText(edit->GetHandle(), "\b"));
        EXPECT_EQ(edit->GetText(), "a") << (typed ? "typed" : "plain");
    }
}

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
