// Input method commits that replace text around the caret: the range is replaced through the
// same rules as typed keys, an empty commit deletes it, and a prefix or suffix is never touched.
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

struct TReplaceRow {
    const char* Name;
    bool Typed; // a TAdvEdit of Type, else the plain TEdit
    TAdvEditType Type;
    const char* Prefix;
    const char* Suffix;
    int MaxLength;
    const char* Before; // Text
    int Caret;          // in the window text
    const char* Commit;
    int From; // characters from the caret
    int Length;
    const char* After; // the window text
    int CaretAfter;
};

const TReplaceRow Rows[] = {
    {"ReplacesTheCharacterBeforeTheCaret", false, etString, "", "", 0, "ab", 2, "X", -1, 1, "aX", 2},
    {"InsertsBeforeTheCaret", false, etString, "", "", 0, "ab", 2, "X", -1, 0, "aXb", 2},
    {"DeletesBeforeTheCaret", false, etString, "", "", 0, "abc", 3, "", -2, 2, "a", 1},
    {"DeletesAfterTheCaret", false, etString, "", "", 0, "abc", 0, "", 0, 2, "c", 0},
    {"ReplacesAWord", false, etString, "", "", 0, "hello wrld", 10, "world", -4, 4, "hello world", 11},
    {"RangeBeyondTheTextIsCut", false, etString, "", "", 0, "ab", 1, "", -5, 20, "", 0},
    {"ReplacesAWholeEmoji", false, etString, "", "", 0, "a" GRIN "b", 2, "X", -1, 1, "aXb", 2},
    {"ReplacementFitsMaxLength", false, etString, "", "", 2, "ab", 2, "X", -1, 1, "aX", 2},
    {"ReplacementTooLongIsRefused", false, etString, "", "", 2, "ab", 2, "XY", -1, 0, "ab", 2},
    {"TypedReplacesTheCharacterBeforeTheCaret", true, etString, "", "", 0, "ab", 2, "X", -1, 1, "aX", 2},
    {"TypedDeletesBeforeTheCaret", true, etString, "", "", 0, "abc", 3, "", -2, 2, "a", 1},
    {"NumericReplacesADigit", true, etNumeric, "", "", 0, "12", 2, "3", -1, 1, "13", 2},
    {"NumericRefusedLetterKeepsTheDigit", true, etNumeric, "", "", 0, "12", 2, "x", -1, 1, "12", 2},
    {"NumericDeletesADigit", true, etNumeric, "", "", 0, "123", 3, "", -1, 1, "12", 2},
    {"NumericAtMaxLength", true, etNumeric, "", "", 2, "12", 2, "3", -1, 1, "13", 2},
    {"PrefixStaysWhenAllIsDeleted", true, etNumeric, "$", "", 0, "12", 3, "", -3, 3, "$", 1},
    {"PrefixAloneIsNotDeleted", true, etNumeric, "$", "", 0, "12", 1, "", -1, 1, "$12", 1},
    {"PrefixStaysWhenReplacedAcross", true, etNumeric, "$", "", 0, "12", 2, "9", -2, 2, "$92", 2},
    {"PrefixCommitIntoThePrefixGoesAfterIt", true, etString, "$", "", 0, "ab", 1, "X", -1, 1, "$Xab", 2},
    {"SuffixIsNotDeleted", true, etNumeric, "", " EUR", 0, "12", 2, "", 0, 2, "12 EUR", 2},
    {"SuffixStaysWhenDeletedAcross", true, etNumeric, "", " EUR", 0, "12", 2, "", -1, 3, "1 EUR", 1},
    {"SuffixStaysWhenReplacedAcross", true, etNumeric, "", " EUR", 0, "12", 2, "5", -1, 4, "15 EUR", 2},
    {"PrefixAndSuffixStayWhenAllIsDeleted", true, etString, "$", " EUR", 0, "ab", 3, "", -3, 9, "$ EUR", 1},
};

class EditInputMethodRange : public testing::TestWithParam<TReplaceRow> {};

TEST_P(EditInputMethodRange, ReplacesThroughTheRules) {
    const TReplaceRow& r = GetParam();
    std::unique_ptr<TCustomEdit> edit;
    TAdvEdit* typed = nullptr;
    if (!r.Typed) {
        edit = std::make_unique<TEdit>(nullptr);
    } else {
        auto e = std::make_unique<TAdvEdit>(nullptr);
        typed = e.get();
        e->SetEditType(r.Type);
        e->SetPrefix(r.Prefix);
        e->SetSuffix(r.Suffix);
        edit = std::move(e);
    }
    edit->SetMaxLength(r.MaxLength);
    edit->SetText(r.Before);
    edit->SetSelStart(r.Caret);
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit->GetHandle(), r.Commit, r.From, r.Length));
    const AnsiString window = typed ? typed->GetWindowText() : edit->GetText();
    EXPECT_EQ(window, r.After);
    EXPECT_EQ(edit->GetSelStart(), r.CaretAfter);
    EXPECT_EQ(edit->GetSelLength(), 0);
    if (typed) {
        // Text is the value between prefix and suffix, whatever the range held.
        const AnsiString after = r.After;
        const std::size_t pl = std::string(r.Prefix).size(), sl = std::string(r.Suffix).size();
        ASSERT_GE(after.size(), pl + sl);
        EXPECT_EQ(typed->GetText(), after.substr(pl, after.size() - pl - sl));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EditInputMethodRange, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<TReplaceRow>& i) {
                             return std::string(i.param.Name);
                         });

// A read-only edit keeps its text: neither the commit nor the deletion reaches it.
TEST(EditInputMethodRange, ReadOnlyKeepsItsText) {
    for (const char* commit : {"", "X"}) {
        TEdit edit(nullptr);
        edit.SetText("ab");
        edit.SetReadOnly(true);
        edit.SetSelStart(2);
        ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit.GetHandle(), commit, -1, 1));
        EXPECT_EQ(edit.GetText(), "ab") << commit;
        EXPECT_EQ(edit.GetSelStart(), 2) << commit;
        EXPECT_EQ(edit.GetSelLength(), 0) << commit;
    }
}

// As the toolkit's line edit has it, a selection goes first and the range counts from where it
// was (an input method's word replacing what a lookup completed); the prefix still stays.
TEST(EditInputMethodRange, SelectionGoesFirst) {
    TEdit plain(nullptr);
    plain.SetText("abcd");
    plain.SetSelStart(2);
    plain.SetSelLength(2);
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(plain.GetHandle(), "X", -1, 1));
    EXPECT_EQ(plain.GetText(), "aX");
    EXPECT_EQ(plain.GetSelStart(), 2);

    TAdvEdit typed(nullptr);
    typed.SetPrefix("$");
    typed.SetText("ab");
    typed.SelectAll();
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(typed.GetHandle(), "", -1, 1));
    EXPECT_EQ(typed.GetWindowText(), "$");
    EXPECT_EQ(typed.GetText(), "");
}

// A selection made before the commit comes back when the control takes nothing of it.
TEST(EditInputMethodRange, RefusedCommitKeepsTheSelection) {
    TAdvEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetText("1234");
    edit.SetSelStart(1);
    edit.SetSelLength(2);
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit.GetHandle(), "x", -1, 1));
    EXPECT_EQ(edit.GetText(), "1234");
    EXPECT_EQ(edit.GetSelStart(), 1);
    EXPECT_EQ(edit.GetSelLength(), 2);
}

} // namespace
