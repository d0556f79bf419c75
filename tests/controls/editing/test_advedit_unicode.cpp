// Typed edit and lookup edit with non-English text: case types, valid characters, lookup match
// and completion, carets counted in characters, and a megabyte paste.
#include "editing/AdvEdit.h"
#include "editing/Lucombo.h"
#include "user/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Sends each character of UTF-8 text as the keyboard does: one WM_CHAR with its code point.
void TypeText(TWinControl& edit, const char* utf8, bool keyDown = false) {
    // Splits UTF-8 into code points: each step reads one point and advances by the byte length of
    // that point encoded again.
    const std::u32string points = [&] {
        std::u32string r;
        const AnsiString s = utf8;
        for (std::size_t i = 0; i < s.size();) {
            const AnsiString rest = s.substr(i);
            const char32_t c = AdvEditText::FirstCodePoint(rest);
            r += c;
            i += AdvEditText::Utf8(c).size();
        }
        return r;
    }();
    for (char32_t c : points) {
        // Set by the lookup edit test, so that each character is preceded by a key-down, as a real
        // keystroke would be.
        if (keyDown) edit.Perform(WM_KEYDOWN, 'A', 1);
        edit.Perform(WM_CHAR, static_cast<WPARAM>(c), 1);
    }
}

// A type, its valid characters, the text typed one character at a time, and the Text expected
// afterwards.
struct TTypeRow {
    const char* Name;
    TAdvEditType Type;
    const char* ValidChars;
    const char* Typed;
    const char* After;
};

// Typing drops the characters that are not allowed, e.g. "ä1xöé€ü" against "äöü0123" keeps "ä1öü".
// Upper case keeps ß.
const TTypeRow TypeRows[] = {
    {"UpperGerman", etUppercase, "", "äüöß", "ÄÜÖß"},
    {"UpperFrench", etUppercase, "", "élan", "ÉLAN"},
    {"UpperChinese", etUppercase, "", "月亮a", "月亮A"},
    {"LowerGerman", etLowerCase, "", "ÜBERÄ", "überä"},
    {"LowerFrench", etLowerCase, "", "ÉTÉ", "été"},
    {"LowerDottedCapitalI", etLowerCase, "", "İZ", "i\xCC\x87z"},
    {"MixedGerman", etMixedCase, "", "über ärger", "Über Ärger"},
    {"MixedFrench", etMixedCase, "", "ÉCOLE élan", "École Élan"},
    {"ValidUmlauts", etValidChars, "äöü0123", "ä1xöé€ü", "ä1öü"},
    {"ValidChinese", etValidChars, "中文字", "中x文字幕", "中文字"},
    {"ValidEuroSign", etValidChars, "€0123456789", "12€ä", "12€"},
};

class AdvEditUnicodeType : public testing::TestWithParam<TTypeRow> {};

TEST_P(AdvEditUnicodeType, Typed) {
    const TTypeRow& r = GetParam();
    TAdvEdit edit(nullptr);
    edit.SetEditType(r.Type);
    edit.SetValidChars(r.ValidChars);
    TypeText(edit, r.Typed);
    EXPECT_EQ(edit.GetText(), r.After);
    // The caret stands after the last character, counted in characters.
    EXPECT_EQ(edit.GetSelStart(), AdvEditText::Length(r.After));
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditUnicodeType, testing::ValuesIn(TypeRows),
                         [](const testing::TestParamInfo<TTypeRow>& i) { return std::string(i.param.Name); });

// Window is the starting text, SelStart is the caret before the paste, and Caret is the caret
// expected after it, both counted in characters.
struct TPasteRow {
    const char* Name;
    TAdvEditType Type;
    const char* ValidChars;
    const char* Window;
    int SelStart;
    const char* Clip;
    const char* After;
    int Caret;
};

// Unlike typing, a paste is refused whole when any character is not allowed. "è" shares its first
// UTF-8 byte with "é", so it must not pass by that byte.
const TPasteRow PasteRows[] = {
    {"LowerGerman", etLowerCase, "", "", 0, "ÜBER ÄRGER", "über ärger", 10},
    {"UpperKeepsSharpS", etUppercase, "", "", 0, "straße é", "STRAßE É", 8},
    {"UpperIntoTheMiddle", etUppercase, "", "ÄB", 1, "ßü", "ÄßÜB", 3},
    {"MixedGerman", etMixedCase, "", "", 0, "ÜBER ÄRGER", "Über Ärger", 10},
    {"ValidCharsTakes", etValidChars, "äöü0123", "1", 1, "äö2", "1äö2", 4},
    {"ValidCharsRefuses", etValidChars, "äöü0123", "1", 1, "äé", "1", 1},
    {"ValidCharsRefusesAPartOfACharacter", etValidChars, "é", "", 0, "è", "", 0},
    {"StringChinese", etString, "", "月", 1, "亮中文", "月亮中文", 4},
};

class AdvEditUnicodePaste : public testing::TestWithParam<TPasteRow> {};

TEST_P(AdvEditUnicodePaste, Pasted) {
    const TPasteRow& r = GetParam();
    TAdvEdit edit(nullptr);
    edit.SetEditType(r.Type);
    edit.SetValidChars(r.ValidChars);
    edit.SetWindowText(r.Window);
    edit.SetSelStart(r.SelStart);
    SetClipboardText(r.Clip);
    edit.Perform(WM_PASTE);
    EXPECT_EQ(edit.GetText(), r.After);
    EXPECT_EQ(edit.GetSelStart(), r.Caret);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditUnicodePaste, testing::ValuesIn(PasteRows),
                         [](const testing::TestParamInfo<TPasteRow>& i) {
                             return std::string(i.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// Lookup list of the typed edit and completion of the lookup edit

struct TLookupRow {
    // Rows is the expected comma text of the lookup list; empty Rows means the list must stay
    // hidden.
    const char* Name;
    const char* Typed;
    const char* Rows;
};

// Matching ignores case across accents but keeps marked and plain letters apart, so "ub" lists
// "ubuntu" and not "Über-Mond".
const TLookupRow LookupRows[] = {
    {"LowerUmlautFindsUpper", "üb", "Über-Mond"},
    {"UpperUmlautFindsLower", "ÄP", "äpfel"},
    {"AccentInAnyCase", "ÉC", "éclair"},
    {"SharpS", "STRAß", "Straße"},
    {"Chinese", "月亮", "月亮湾"},
    {"UmlautIsNoPlainVowel", "ub", "ubuntu"},
};

class AdvEditUnicodeLookup : public testing::TestWithParam<TLookupRow> {};

TEST_P(AdvEditUnicodeLookup, Matches) {
    const TLookupRow& r = GetParam();
    TAdvEdit edit(nullptr);
    edit.SetBounds(10, 10, 120, 21);
    TLookupSettings* l = edit.GetLookup();
    l->SetEnabled(true);
    l->GetDisplayList()->SetCommaText("Über-Mond,äpfel,éclair,Straße,月亮湾,ubuntu");
    TypeText(edit, r.Typed);
    if (*r.Rows == 0) {
        EXPECT_FALSE(edit.LookupVisible());
        return;
    }
    ASSERT_TRUE(edit.LookupVisible());
    EXPECT_EQ(edit.GetLookupWindow()->GetListBox()->GetItems()->GetCommaText(), r.Rows);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditUnicodeLookup, testing::ValuesIn(LookupRows),
                         [](const testing::TestParamInfo<TLookupRow>& i) {
                             return std::string(i.param.Name);
                         });

// The typed part keeps its typed case, and the completed tail is selected: "ÜB" gives "ÜBer-Mond"
// with 2 typed and 7 selected characters.
struct TCompleteRow {
    const char* Name;
    const char* Typed;
    const char* Text;
    int SelStart, SelLength;
};

const TCompleteRow CompleteRows[] = {
    {"LowerUmlaut", "ä", "äpfel", 1, 4}, {"UpperUmlaut", "ÜB", "ÜBer-Mond", 2, 7},
    {"Accent", "É", "Éclair", 1, 5},     {"SharpS", "STRAß", "STRAße", 5, 1},
    {"Chinese", "月", "月亮湾", 1, 2},
};

class LUEditUnicode : public testing::TestWithParam<TCompleteRow> {};

TEST_P(LUEditUnicode, Completes) {
    const TCompleteRow& r = GetParam();
    TLUEdit edit(nullptr);
    edit.GetLookupItems()->SetCommaText("Äpfel,Über-Mond,éclair,Straße,月亮湾");
    // The lookup edit gets a key-down before each character, which a real keystroke also sends.
    TypeText(edit, r.Typed, true);
    EXPECT_EQ(edit.GetText(), r.Text);
    EXPECT_EQ(edit.GetSelStart(), r.SelStart);
    EXPECT_EQ(edit.GetSelLength(), r.SelLength);
}

INSTANTIATE_TEST_SUITE_P(Table, LUEditUnicode, testing::ValuesIn(CompleteRows),
                         [](const testing::TestParamInfo<TCompleteRow>& i) {
                             return std::string(i.param.Name);
                         });

TEST(LUEditUnicode, EnterTakesTheStoredSpellingInAnyCase) {
    TLUEdit edit(nullptr);
    edit.GetLookupItems()->SetCommaText("Äpfel,Über-Mond");
    // The caret at 9 is after the last of the 9 characters of "über-mond".
    edit.SetText("über-mond");
    edit.SetSelStart(9);
    edit.Perform(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(edit.GetText(), "Über-Mond");
}

// ---------------------------------------------------------------------------------------------
// Length

TEST(AdvEditUnicode, AMegabytePasteIsKeptWhole) {
    TAdvEdit edit(nullptr);
    AnsiString big;
    big.reserve(1 << 20);
    // Each 7-byte block holds 4 characters. 149796 blocks fit into 2^20 bytes, giving 1048572
    // bytes and 599184 characters.
    while (big.size() + 7 <= (1u << 20))
        big += "äb月c"; // 2 + 1 + 3 + 1 bytes
    SetClipboardText(big);
    edit.Perform(WM_PASTE);
    EXPECT_EQ(edit.GetText(), big);
    // The caret ends after the last character, counted in characters rather than bytes.
    EXPECT_EQ(edit.GetSelStart(), AdvEditText::Length(big));
    // Typing at the end after it still works.
    TypeText(edit, "ß");
    // The typed "ß" must land at the end, after the whole pasted text.
    EXPECT_EQ(edit.GetText(), big + "ß");
}

} // namespace
