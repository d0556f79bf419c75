// Typed edit input filter driven without a window: characters, key-down fences, paste rules and
// the clipboard events.
#include "advedit_support.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the keys the edit posts to itself instead of posting them; Ctrl can be held.
class TKeyEdit : public TAdvEdit {
public:
    using TAdvEdit::TAdvEdit;
    // Every key the edit would post to itself lands here in order, so a test reads the last entry
    // to see whether a Tab was sent.
    std::vector<WORD> Posted;
    // KeyShift reads this flag. Setting it true makes every later character arrive as if Ctrl were
    // held.
    bool Ctrl = false;

protected:
    // Records the key instead of posting it, so a Tab sent by a full field or by Return shows up
    // without a message queue or a window.
    void PostKeyDown(WORD key) override { Posted.push_back(key); }
    // Reports either Ctrl alone or no shift key at all; no other shift key is ever reported.
    TShiftState KeyShift() const override { return Ctrl ? TShiftState() << ssCtrl : TShiftState(); }
};

// Holds one test's edit settings. The defaults give a plain string edit with no prefix, suffix,
// length limit or valid-character list, so each helper below changes only the fields its cases
// need.
struct TSetup {
    TAdvEditType Type = etString;
    short Precision = 0;
    bool Signed = false;
    const char* Prefix = "";
    const char* Suffix = "";
    short LengthLimit = 0;
    bool TabOnFull = false;
    const char* ValidChars = "";
};

// Applies every setting, then the window text, then the selection. The selection goes last because
// its offsets index the text just set, and those offsets count prefix and suffix characters: in
// "$12", selStart 2 puts the caret between '1' and '2'. Precision is set before the edit type, the
// same order the other tests here use.
void Prepare(TKeyEdit& e, const TSetup& s, const char* window, int selStart, int selLength) {
    e.SetPrecision(s.Precision);
    e.SetEditType(s.Type);
    e.SetSigned(s.Signed);
    e.SetPrefix(s.Prefix);
    e.SetSuffix(s.Suffix);
    e.SetLengthLimit(s.LengthLimit);
    e.SetTabOnFullLength(s.TabOnFull);
    e.SetValidChars(s.ValidChars);
    e.SetWindowText(window);
    e.SetSelStart(selStart);
    e.SetSelLength(selLength);
}

// One typed-character case. The edit is prepared from Setup, Window and the selection, and Key
// arrives as WM_CHAR. After, Caret and Tab are then what the window text, the caret and the last
// posted key must be.
struct TCharCase {
    const char* Name;
    TSetup Setup;
    const char* Window;
    int SelStart, SelLength;
    char Key;
    const char* After;
    int Caret; // -1: not checked
    // True when the last posted key must be VK_TAB, as when a character fills a length limit with
    // TabOnFull set.
    bool Tab;
};

// Builds a whole-number edit; the cases expect a minus to be accepted only when isSigned is true.
TSetup Numeric(bool isSigned = false) {
    TSetup s;
    s.Type = etNumeric;
    s.Signed = isSigned;
    return s;
}
// Builds a float edit that keeps precision decimals. With precision 0 the cases expect the decimal
// separator to be refused, both typed and pasted.
TSetup Float(short precision, bool isSigned = false) {
    TSetup s;
    s.Type = etFloat;
    s.Precision = precision;
    s.Signed = isSigned;
    return s;
}
TSetup Typed(TAdvEditType t) {
    TSetup s;
    s.Type = t;
    return s;
}
// Builds a numeric edit that holds at most limit characters. With tab true, the character that
// reaches the limit also posts a Tab.
TSetup Limited(short limit, bool tab) {
    TSetup s = Numeric();
    s.LengthLimit = limit;
    s.TabOnFull = tab;
    return s;
}
TSetup Prefixed() {
    TSetup s;
    s.Prefix = "$";
    return s;
}
// Builds an edit that accepts only the characters x, y and z.
TSetup Valid() {
    TSetup s;
    s.Type = etValidChars;
    s.ValidChars = "xyz";
    return s;
}
// Builds a money edit with two decimals; its cases expect thousand grouping while the user types.
TSetup Money() {
    TSetup s;
    s.Type = etMoney;
    s.Precision = 2;
    return s;
}

// Builds the same money edit with a four-character prefix. Caret offsets in its cases count that
// prefix, so offset 4 is the first value character.
TSetup MoneyPrefixed(short precision) {
    TSetup s = Money();
    s.Precision = precision;
    s.Prefix = "EUR ";
    return s;
}
// Takes the setup by value, so it returns a copy with the suffix added and leaves the argument
// unchanged.
TSetup Suffixed(TSetup s) {
    s.Suffix = " EUR";
    return s;
}

// Three rows traced: In FloatOverwritesTheNextDecimal the caret sits at 2 in "1.25", right after
// the point, so '7' replaces the '2', giving "1.75" with caret 3. In
// FloatSpacingAcceptsThreeDigits, '.' after "1,234" passes because three digits follow the comma;
// with the caret at 4 only two digits precede it, so the comma is dropped. In
// MoneyGroupsAsYouType, "1234" plus '5' becomes "12,345" with the caret at 6, past the inserted
// comma.
const TCharCase CharCases[] = {
    {"NumericMinusDroppedUnsigned", Numeric(), "12", 2, 0, '-', "12", 2, false},
    {"NumericSignOn", Numeric(true), "12", 1, 0, '-', "-12", 2, false},
    {"NumericSignOff", Numeric(true), "-12", 2, 0, '-', "12", 1, false},
    {"NumericWholeSelectionBecomesMinus", Numeric(true), "12", 0, 2, '-', "-", 1, false},
    {"NumericLetterDropped", Numeric(), "12", 2, 0, 'a', "12", 2, false},
    {"NumericDigitPasses", Numeric(), "12", 2, 0, '3', "123", 3, false},
    {"FloatOverwritesTheNextDecimal", Float(2), "1.25", 2, 0, '7', "1.75", 3, false},
    {"FloatFullFractionAtEndDropped", Float(2), "1.25", 4, 0, '7', "1.25", 4, false},
    {"FloatPrecisionZeroRefusesSeparator", Float(0), "12", 2, 0, '.', "12", 2, false},
    {"FloatSeparatorOnEmptyGivesZero", Float(2), "", 0, 0, '.', "0.", 2, false},
    {"FloatSecondSeparatorJumpsAfterTheFirst", Float(2), "1.5", 0, 0, '.', "1.5", 2, false},
    {"FloatOtherCommaDropped", Float(2), "12", 2, 0, ';', "12", 2, false},
    {"FloatSpacingAcceptsThreeDigits", Float(2), "1,234", 5, 0, '.', "1,234.", 6, false},
    {"FloatSpacingRefusesTwoDigits", Float(2), "1,234", 4, 0, ',', "1,234", 4, false},
    {"FloatSpacingRefusesFourDigits", Float(2), "1,2345", 6, 0, ',', "1,2345", 6, false},
    {"FloatThousandWithoutOthers", Float(2), "1234", 1, 0, ',', "1,234", 2, false},
    {"FloatMinusToggles", Float(2, true), "1.5", 3, 0, '-', "-1.5", 4, false},
    {"RangeSeparatorAfterMinusDropped", Typed(etRange), "1-", 2, 0, ';', "1-", 2, false},
    {"RangeSeparatorAtStartDropped", Typed(etRange), "12", 0, 0, ';', "12", 0, false},
    {"RangeSeparatorPasses", Typed(etRange), "12", 2, 0, ';', "12;", 3, false},
    {"RangeLetterDropped", Typed(etRange), "12", 2, 0, 'x', "12", 2, false},
    {"AlphaNumericSpaceDropped", Typed(etAlphaNumeric), "ab", 2, 0, ' ', "ab", 2, false},
    {"AlphaNumericLetterPasses", Typed(etAlphaNumeric), "ab", 2, 0, 'c', "abc", 3, false},
    {"ValidCharsPasses", Valid(), "x", 1, 0, 'y', "xy", 2, false},
    {"ValidCharsOtherDropped", Valid(), "x", 1, 0, 'a', "x", 1, false},
    {"HexDropsG", Typed(etHex), "1F", 2, 0, 'g', "1F", 2, false},
    {"HexTakesLowerDigit", Typed(etHex), "1F", 2, 0, 'a', "1Fa", 3, false},
    {"UppercaseUppers", Typed(etUppercase), "A", 1, 0, 'b', "AB", 2, false},
    {"LowercaseLowers", Typed(etLowerCase), "a", 1, 0, 'B', "ab", 2, false},
    {"LengthLimitDropsTheFourth", Limited(3, false), "123", 3, 0, '4', "123", 3, false},
    {"LengthLimitFillTabsOn", Limited(3, true), "12", 2, 0, '3', "123", 3, true},
    {"LengthLimitNotFullNoTab", Limited(3, true), "1", 1, 0, '2', "12", 2, false},
    {"BackspaceInPrefixDropped", Prefixed(), "$12", 1, 0, '\b', "$12", 1, false},
    {"BackspaceAfterPrefixDeletes", Prefixed(), "$12", 2, 0, '\b', "$2", 1, false},
    {"MoneyGroupsAsYouType", Money(), "1234", 4, 0, '5', "12,345", 6, false},
    {"MoneySeparatorOnWholeSelectionClears", Money(), "12", 0, 2, '.', "0.", 2, false},
    {"EnterIsDropped", TSetup(), "ab", 2, 0, '\r', "ab", 2, false},
    // Inputs the random key and paste check found.
    {"MoneyRegroupKeepsTheCaretOutOfThePrefix", MoneyPrefixed(4), "EUR 0.0000", 5, 2, '0', "EUR 0", 5, false},
    {"MoneyBackspaceRegroups", Money(), "1,234.00", 1, 0, '\b', "234.00", 0, false},
    {"SignedNumericDigitBeforeTheMinusDropped", Numeric(true), "-12", 0, 0, '5', "-12", 0, false},
    {"NumericReplacingAcrossSeparatorsRegroups", Numeric(), "4,294,967,296", 2, 7, '2', "42,296", 2, false},
    {"FloatSeparatorBeforeTooManyDigitsDropped", Float(2), "12345", 1, 0, '.', "12345", 1, false},
    {"FloatSeparatorBeforePrecisionDigitsPasses", Float(2), "12345", 3, 0, '.', "123.45", 4, false},
    {"FloatThousandInTheFractionDropped", Float(2), "1.5", 3, 0, ',', "1.5", 3, false},
    {"FloatThousandFirstDropped", Float(2), "1234", 0, 0, ',', "1234", 0, false},
    {"FloatMinusOnAnInnerSelectionToggles", Float(2, true), "12.5", 1, 1, '-', "-12.5", 2, false},
    {"HexSecondMinusDropped", Typed(etHex), "-1F", 3, 0, '-', "-1F", 3, false},
    {"HexSeventeenthDigitDropped", Typed(etHex), "FFFFFFFFFFFFFFFF", 16, 0, 'A', "FFFFFFFFFFFFFFFF", 16,
     false},
    {"TypingOverTheSuffixStaysInTheValue", Suffixed(TSetup()), "ab EUR", 3, 3, 'c', "abc EUR", 3, false},
    {"DeletingIntoThePrefixKeepsIt", MoneyPrefixed(2), "EUR 12.00", 0, 6, '\b', "EUR 0.00", 4, false},
};

class AdvEditChar : public testing::TestWithParam<TCharCase> {};

TEST_P(AdvEditChar, Filter) {
    const TCharCase& c = GetParam();
    // Lives for the whole test, with '.' as the decimal separator and ',' as the thousand
    // separator, so the table's expected strings read as written.
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    Prepare(edit, c.Setup, c.Window, c.SelStart, c.SelLength);
    // The cast stops a character above 127 from sign-extending to a negative WPARAM. The lParam of
    // 1 is a repeat count of one.
    edit.Perform(WM_CHAR, static_cast<unsigned char>(c.Key), 1);
    EXPECT_EQ(edit.GetWindowText(), c.After);
    if (c.Caret >= 0) {
        EXPECT_EQ(edit.GetSelStart(), c.Caret);
    }
    // Posted is empty unless the edit asked to post a key. A case expecting no Tab therefore
    // passes when nothing was posted, or when the last posted key was not a Tab.
    EXPECT_EQ(!edit.Posted.empty() && edit.Posted.back() == VK_TAB, c.Tab);
}

// Each row's Name becomes its test name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AdvEditChar, testing::ValuesIn(CharCases),
                         [](const testing::TestParamInfo<TCharCase>& i) {
                             return std::string(i.param.Name);
                         });

// Characters are typed one at a time. The first letter and the letter after "Mc" come out
// capitalised, and the caret ends after all 8 characters.
TEST(AdvEditKeys, MixedCaseWhileTyping) {
    TKeyEdit edit(nullptr);
    edit.SetEditType(etMixedCase);
    for (const char* p = "mcdonald"; *p; ++p)
        edit.Perform(WM_CHAR, static_cast<unsigned char>(*p), 1);
    EXPECT_EQ(edit.GetText(), "McDonald");
    EXPECT_EQ(edit.GetSelStart(), 8);
}

// Without Ctrl the 'x' would be dropped, as the NumericLetterDropped row shows for 'a'. With Ctrl
// held, the character passes the numeric filter.
TEST(AdvEditKeys, CtrlLetsOtherCharactersIntoNumeric) {
    TKeyEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetWindowText("1");
    edit.SetSelStart(1);
    edit.Ctrl = true;
    edit.Perform(WM_CHAR, 'x', 1);
    EXPECT_EQ(edit.GetWindowText(), "1x");
}

// Here the separators are swapped: ',' is the decimal separator and '.' the thousand separator, so
// a plain '.' would not start the fraction.
TEST(AdvEditKeys, KeypadPointWithExcelStyleTypesTheDecimalSeparator) {
    TSeparators sep(',', '.');
    TKeyEdit edit(nullptr);
    edit.SetPrecision(2);
    edit.SetEditType(etFloat);
    edit.SetExcelStyleDecimalSeparator(true);
    edit.SetWindowText("1");
    edit.SetSelStart(1);
    // A WM_CHAR lParam carries the repeat count in its low word and the scan code in bits 16 to
    // 23. This test puts 0x53 there and expects the edit to type the decimal separator ',' for the
    // '.'.
    const LPARAM keypad = 1 | (0x53 << 16);
    edit.Perform(WM_CHAR, '.', keypad);
    EXPECT_EQ(edit.GetWindowText(), "1,");
}

// One key-down case: the caret position in "$12mm", the virtual key, whether the edit must consume
// the key, and where the caret must end.
struct TKeyDownCase {
    const char* Name;
    int SelStart;
    WORD Key;
    // Consumed means the edit cleared the message's WParam, leaving nothing for the default
    // handling to act on.
    bool Consumed;
    int Caret;
};

// Window text "$12mm": prefix "$", value "12", suffix "mm".
const TKeyDownCase KeyDownCases[] = {
    {"LeftAtPrefixEnd", 1, VK_LEFT, true, 1},     {"LeftInsideValue", 2, VK_LEFT, false, 1},
    {"RightAtValueEnd", 3, VK_RIGHT, true, 3},    {"RightInsideValue", 2, VK_RIGHT, false, 3},
    {"EndStopsBeforeSuffix", 1, VK_END, true, 3}, {"HomeStopsAfterPrefix", 3, VK_HOME, true, 1},
    {"DeleteAtSuffix", 3, VK_DELETE, true, 3},    {"BackspaceNextToPrefix", 2, VK_BACK, true, 2},
};

class AdvEditKeyDown : public testing::TestWithParam<TKeyDownCase> {};

// Rows traced: At caret 1, just after "$", Left is consumed and the caret stays put. At caret 2,
// Left passes through and the caret moves to 1. End from 1 goes to 3, just before "mm", and Home
// from 3 goes to 1. Backspace at caret 2 is consumed at key-down and the text is unchanged.
TEST_P(AdvEditKeyDown, Fences) {
    const TKeyDownCase& c = GetParam();
    TKeyEdit edit(nullptr);
    TSetup s;
    s.Prefix = "$";
    s.Suffix = "mm";
    Prepare(edit, s, "$12mm", c.SelStart, 0);
    // Sending the message straight to WndProc keeps it in a local variable, so the test can then
    // read whether WParam was cleared.
    TMessage m{WM_KEYDOWN, c.Key, 1, 0};
    edit.WndProc(m);
    EXPECT_EQ(m.WParam == 0, c.Consumed);
    EXPECT_EQ(edit.GetSelStart(), c.Caret);
    // No key-down case edits the text; deletion happens in the character phase, as the next test
    // shows.
    EXPECT_EQ(edit.GetWindowText(), "$12mm");
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditKeyDown, testing::ValuesIn(KeyDownCases),
                         [](const testing::TestParamInfo<TKeyDownCase>& i) {
                             return std::string(i.param.Name);
                         });

// Sends the key-down and the character in the order a keyboard gives them. The key-down at caret 2
// is consumed, yet the backspace character still removes the '1'.
TEST(AdvEditKeys, BackspaceOneAfterThePrefixStillDeletesInTwoPhases) {
    TKeyEdit edit(nullptr);
    Prepare(edit, Prefixed(), "$12", 2, 0);
    edit.Perform(WM_KEYDOWN, VK_BACK, 1); // consumed: the key-down alone
    edit.Perform(WM_CHAR, 8, 1);          // the character still comes and deletes
    EXPECT_EQ(edit.GetWindowText(), "$2");
}

// Deleting the '1' at caret 0 leaves ",234"; regrouping then drops the leading comma, giving
// "234".
TEST(AdvEditKeys, DeleteOnMoneyRegroups) {
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    Prepare(edit, Money(), "1,234", 0, 0);
    edit.Perform(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(edit.GetWindowText(), "234");
}

// Needs no text and no form: with ReturnIsTab on, Return posts exactly one key, and that key is
// Tab.
TEST(AdvEditKeys, ReturnIsTabPostsATab) {
    TKeyEdit edit(nullptr);
    edit.SetReturnIsTab(true);
    TMessage m{WM_KEYDOWN, VK_RETURN, 1, 0};
    edit.WndProc(m);
    ASSERT_EQ(edit.Posted.size(), 1u);
    EXPECT_EQ(edit.Posted[0], VK_TAB);
}

// WM_SETFOCUS records "42" as the text on entry. The Escape key-down is consumed, and the Escape
// character (27) that follows brings back "42", clears the modified flag and selects both
// characters.
TEST(AdvEditKeys, EscapeRestoresTheTextOfEntry) {
    TForm form(nullptr);
    auto* edit = new TKeyEdit(&form);
    edit->SetParent(&form);
    edit->SetText("42");
    edit->Perform(WM_SETFOCUS);
    edit->SetWindowText("4217");
    TMessage m{WM_KEYDOWN, VK_ESCAPE, 1, 0};
    edit->WndProc(m);
    EXPECT_EQ(m.WParam, 0u);
    edit->Perform(WM_CHAR, 27, 1);
    EXPECT_EQ(edit->GetText(), "42");
    EXPECT_FALSE(edit->GetIsModified());
    EXPECT_EQ(edit->GetSelLength(), 2);
    // With the form's key preview on, the form gets it instead.
    form.SetKeyPreview(true);
    edit->SetWindowText("4217");
    TMessage again{WM_KEYDOWN, VK_ESCAPE, 1, 0};
    edit->WndProc(again);
    // Only the key-down is sent in this phase, and the edit keeps the text as typed.
    EXPECT_EQ(edit->GetText(), "4217");
}

// ---------------------------------------------------------------------------------------------
// Clipboard

struct TPasteCase {
    const char* Name;
    TSetup Setup;
    const char* Window;
    int SelStart, SelLength;
    // The text put on the clipboard before WM_PASTE is sent.
    const char* Clip;
    // The expected window text after the paste; for a refused paste this equals the text before.
    const char* After;
};

// A paste is refused whole, not filtered: "3a" leaves "12" rather than giving "123".
// FloatReformats turns "1.5" into "1.50" at precision 2. FloatPasteKeepsTheSuffix replaces the
// selected "0.50" of "0.50 EUR" with "0.123", rounds it to "0.12" and keeps " EUR".
// MoneyLongNumberKeepsItsDigits expects the nearest double to the 23-digit number, written in
// full, so from the eighteenth digit on the text differs from what was pasted.
const TPasteCase PasteCases[] = {
    {"StringInserts", TSetup(), "12", 1, 0, "ab", "1ab2"},
    {"StringReplacesSelection", TSetup(), "1234", 1, 2, "x", "1x4"},
    {"NumericTakesDigits", Numeric(), "12", 2, 0, "34", "1234"},
    {"NumericRefusesLetters", Numeric(), "12", 2, 0, "3a", "12"},
    {"NumericRefusesMinusUnsigned", Numeric(), "12", 0, 0, "-", "12"},
    {"NumericTakesMinusSigned", Numeric(true), "12", 0, 0, "-", "-12"},
    {"FloatPrecisionZeroRefusesSeparator", Float(0), "", 0, 0, "1.5", ""},
    {"FloatReformats", Float(2), "", 0, 0, "1.5", "1.50"},
    {"MoneyRegroups", Money(), "", 0, 0, "1234", "1,234.00"},
    {"AlphaNumericTakes", Typed(etAlphaNumeric), "", 0, 0, "a1", "a1"},
    {"AlphaNumericRefusesSpace", Typed(etAlphaNumeric), "", 0, 0, "a b", ""},
    {"ValidCharsRefusesOthers", Valid(), "", 0, 0, "xa", ""},
    {"HexNeverPastes", Typed(etHex), "1", 1, 0, "F", "1"},
    {"RangeNeverPastes", Typed(etRange), "1", 1, 0, "2", "1"},
    {"UppercaseUppers", Typed(etUppercase), "", 0, 0, "ab", "AB"},
    {"MixedCaseMixes", Typed(etMixedCase), "", 0, 0, "mcdonald", "McDonald"},
    // Inputs the random key and paste check found.
    {"FloatPasteKeepsTheSuffix", Suffixed(Float(2)), "0.50 EUR", 0, 4, "0.123", "0.12 EUR"},
    {"SignedNumericRefusesAnInnerMinus", Numeric(true), "12", 1, 0, "-3", "12"},
    {"SignedFloatRefusesAnInnerMinus", Float(2, true), "12", 1, 0, "-3", "12"},
    {"FloatRefusesThousandInTheFraction", Float(2), "", 0, 0, "1.5,000", ""},
    {"FloatRefusesAnExponent", Float(2), "", 0, 0, "9.6e24", ""},
    {"MoneyLongNumberKeepsItsDigits", Money(), "", 0, 0, "12345678901234567890123",
     "12,345,678,901,234,567,741,440.00"},
    {"StringStopsAtALineBreak", TSetup(), "", 0, 0, "1\n2", "1"},
};

class AdvEditPaste : public testing::TestWithParam<TPasteCase> {};

TEST_P(AdvEditPaste, Rules) {
    const TPasteCase& c = GetParam();
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    Prepare(edit, c.Setup, c.Window, c.SelStart, c.SelLength);
    SetClipboardText(c.Clip);
    // The clipboard was filled just before, and Perform delivers WM_PASTE at once.
    edit.Perform(WM_PASTE);
    EXPECT_EQ(edit.GetWindowText(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditPaste, testing::ValuesIn(PasteCases),
                         [](const testing::TestParamInfo<TPasteCase>& i) {
                             return std::string(i.param.Name);
                         });

// "12" plus "34" would be 4 characters against a MaxLength of 3, so the whole paste is refused
// rather than cut to fit.
TEST(AdvEditClipboard, MaxLengthRefusesAPasteThatDoesNotFit) {
    TKeyEdit edit(nullptr);
    edit.SetMaxLength(3);
    edit.SetText("12");
    edit.SetSelStart(2);
    SetClipboardText("34");
    edit.Perform(WM_PASTE);
    EXPECT_EQ(edit.GetText(), "12");
}

// Each handler receives the text involved and can veto the operation by setting allow to false.
TEST(AdvEditClipboard, EventsMayRefuse) {
    TKeyEdit edit(nullptr);
    edit.SetText("hello");
    edit.SelectAll();
    SetClipboardText("before");
    AnsiString seen;
    edit.OnClipboardPaste = [&](TObject*, const AnsiString& v, bool& allow) {
        seen = v;
        allow = false;
    };
    edit.Perform(WM_PASTE);
    EXPECT_EQ(seen, "before");
    EXPECT_EQ(edit.GetText(), "hello");

    // The cut handler receives the selected "hello". Refusing the cut leaves both the edit's text
    // and the clipboard unchanged.
    edit.OnClipboardCut = [&](TObject*, const AnsiString& v, bool& allow) {
        seen = v;
        allow = false;
    };
    edit.Perform(WM_CUT);
    EXPECT_EQ(seen, "hello");
    EXPECT_EQ(edit.GetText(), "hello");
    EXPECT_EQ(GetClipboardText(), "before");

    // The clipboard still holds "before" here because the cut was refused. A refused copy also
    // leaves it alone, while clearing the handler lets the copy write "hello".
    edit.OnClipboardCopy = [&](TObject*, const AnsiString&, bool& allow) { allow = false; };
    edit.Perform(WM_COPY);
    EXPECT_EQ(GetClipboardText(), "before");
    edit.OnClipboardCopy = nullptr;
    edit.Perform(WM_COPY);
    EXPECT_EQ(GetClipboardText(), "hello");
}

// With the prefix in front, the window text reads "$1234", so offset 2 with length 2 covers "23",
// and that is what the copy event receives.
TEST(AdvEditClipboard, CopyEventGetsTheSelectedValueOnly) {
    TKeyEdit edit(nullptr);
    edit.SetPrefix("$");
    edit.SetText("1234");
    edit.SetSelStart(2);
    edit.SetSelLength(2);
    AnsiString seen;
    edit.OnClipboardCopy = [&](TObject*, const AnsiString& v, bool&) { seen = v; };
    edit.Perform(WM_COPY);
    EXPECT_EQ(seen, "23");
}

// The four pasted digits reach the length limit of 4, so the paste posts one Tab, just as typing
// the fourth digit would.
TEST(AdvEditClipboard, APasteThatFillsTheLimitMovesOn) {
    TKeyEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetLengthLimit(4);
    edit.SetTabOnFullLength(true);
    edit.SetWindowText("");
    SetClipboardText("1234");
    edit.Perform(WM_PASTE);
    EXPECT_EQ(edit.GetText(), "1234");
    ASSERT_EQ(edit.Posted.size(), 1u);
    EXPECT_EQ(edit.Posted[0], VK_TAB);
}

// After the paste, "0.12" is left selected, so the '9' replaces it. The text becomes "9 EUR", and
// the float value reads 9 despite the suffix.
TEST(AdvEditClipboard, PasteThenTypeKeepsTheSuffix) {
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    Prepare(edit, Suffixed(Float(2)), "0.50 EUR", 0, 4);
    SetClipboardText("0.123");
    edit.Perform(WM_PASTE);
    edit.Perform(WM_CHAR, '9', 1);
    EXPECT_EQ(edit.GetWindowText(), "9 EUR");
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), 9);
}

// The selection 5..7 covers ".0" of "EUR 0.0000". The first '0' regroups the text to "EUR 0", as
// in the CharCases row, and the typed ".5" lands in the value, not in the prefix.
TEST(AdvEditKeys, MoneyRegroupThenDecimalsStayInTheValue) {
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    Prepare(edit, MoneyPrefixed(4), "EUR 0.0000", 5, 2);
    for (char c : std::string("0.5"))
        edit.Perform(WM_CHAR, static_cast<unsigned char>(c), 1);
    EXPECT_EQ(edit.GetWindowText(), "EUR 0.5");
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), 0.5);
}

// Written values read back as written, in every number format.
struct TRoundTrip {
    const char* Name;
    TAdvEditType Type;
    short Precision;
    TPrecisionDisplay Display;
    double Value;
};

// Values sit at the extremes: 9.6e24 and 1e-7 with shortest display or precision -1, 1e30 beyond
// the 64-bit integer range, 4294967296 one past the 32-bit unsigned range, and a negative hex
// value.
const TRoundTrip RoundTrips[] = {
    {"MoneyShortestHuge", etMoney, 2, pdShortest, 9.6e24},
    {"MoneyShortestTiny", etMoney, 2, pdShortest, 1e-7},
    {"MoneyNegativePrecisionHuge", etMoney, -1, pdNormal, -9.6e24},
    {"MoneyNegativePrecisionTiny", etMoney, -1, pdNormal, 1e-7},
    {"FloatShortestHuge", etFloat, 2, pdShortest, 9.6e24},
    {"MoneyBeyondInt64", etMoney, 2, pdNormal, 1e30},
    {"HexTwoToThe32", etHex, 0, pdNormal, 4294967296.0},
    {"HexNegative", etHex, 0, pdNormal, -31},
};

class AdvEditRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(AdvEditRoundTrip, FloatValue) {
    const TRoundTrip& r = GetParam();
    TSeparators sep('.', ',');
    TKeyEdit edit(nullptr);
    edit.SetPrecision(r.Precision);
    edit.SetEditType(r.Type);
    edit.SetPrecisionDisplay(r.Display);
    // Precision, type and display are set before the value, so the value is written in its final
    // format.
    edit.SetFloatValue(r.Value);
    if (r.Type != etHex) {
        // Hex is skipped because 'E' is a hex digit. Every other type must write its value with no
        // exponent letter.
        EXPECT_EQ(edit.GetWindowText().find_first_of("eE"), AnsiString::npos) << edit.GetWindowText();
    }
    // EXPECT_DOUBLE_EQ allows four units in the last place, so text that parses back to a
    // neighbouring double still passes.
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), r.Value) << edit.GetWindowText();
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditRoundTrip, testing::ValuesIn(RoundTrips),
                         [](const testing::TestParamInfo<TRoundTrip>& i) {
                             return std::string(i.param.Name);
                         });

} // namespace
