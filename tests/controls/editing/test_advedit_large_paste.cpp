// Large pastes into the typed edit and the lookup edit: what each edit type takes of 300,000
// characters leaves the text and the caret (or selection) the small paste would, is laid out only
// around the caret, and what a number type cannot hold is refused whole.
#include "editing/AdvEdit.h"
#include "editing/Lucombo.h"
#include "testing/EditTesting.h"
#include "vcl/Forms.h"

#include "advedit_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Every clipboard text below is 300,000 characters long, and every expected length follows from
// that.
constexpr int Count = 300000;

// count characters, the pattern repeated.
std::string Repeated(const std::string& pattern, std::size_t count) {
    // Appends whole copies until there are at least count characters, then resize cuts the last
    // copy short: Repeated("word ", 12) gives "word word wo".
    std::string s;
    s.reserve(count);
    while (s.size() < count)
        s += pattern;
    s.resize(count);
    return s;
}

struct TLargePaste {
    const char* Name;
    TAdvEditType Type;
    short Precision;
    const char* Window; // the window text before, with the selection below
    int SelStart, SelLength;
    // Built by a function, so the large strings are made when the case runs rather than when the
    // table is initialised.
    std::function<std::string()> Clip;
    std::function<std::string()> After; // the window text after ("" with Refused: unchanged)
    // When true, After is nullptr and is never called; the test only checks that the text and the
    // selection are unchanged.
    bool Refused;
};

// NumericTakesLeadingZeros passes 300,000 zeros followed by 7, and it is taken with every zero
// kept. The repeated "123" is refused as a number too large to hold.
const TLargePaste LargePastes[] = {
    {"StringInsertsAtTheCaret", etString, 0, "ab", 1, 0, [] { return Repeated("word ", Count); },
     [] { return "a" + Repeated("word ", Count) + "b"; }, false},
    {"StringReplacesTheSelection", etString, 0, "abcd", 1, 2, [] { return Repeated("word ", Count); },
     [] { return "a" + Repeated("word ", Count) + "d"; }, false},
    {"PasswordInserts", etPassword, 0, "", 0, 0, [] { return Repeated("secret", Count); },
     [] { return Repeated("secret", Count); }, false},
    {"UppercaseUppers", etUppercase, 0, "", 0, 0, [] { return Repeated("abc ", Count); },
     [] { return Repeated("ABC ", Count); }, false},
    {"LowercaseLowers", etLowerCase, 0, "", 0, 0, [] { return Repeated("ABC ", Count); },
     [] { return Repeated("abc ", Count); }, false},
    {"MixedCaseMixes", etMixedCase, 0, "", 0, 0, [] { return Repeated("jOHN smith ", Count); },
     [] { return Repeated("John Smith ", Count); }, false},
    {"AlphaNumericTakesLettersAndDigits", etAlphaNumeric, 0, "", 0, 0, [] { return Repeated("ab12", Count); },
     [] { return Repeated("ab12", Count); }, false},
    {"AlphaNumericRefusesOneSpace", etAlphaNumeric, 0, "x", 1, 0,
     [] { return Repeated("ab12", Count) + " "; }, nullptr, true},
    {"ValidCharsRefusesOneOther", etValidChars, 0, "a", 1, 0, [] { return Repeated("abc", Count) + "d"; },
     nullptr, true},
    {"NumericRefusesANumberBeyondTheLargest", etNumeric, 0, "12", 2, 0, [] { return Repeated("123", Count); },
     nullptr, true},
    {"NumericRefusesOneLetter", etNumeric, 0, "12", 2, 0, [] { return Repeated("123", Count) + "x"; },
     nullptr, true},
    {"NumericTakesLeadingZeros", etNumeric, 0, "", 0, 0, [] { return Repeated("0", Count) + "7"; },
     [] { return Repeated("0", Count) + "7"; }, false},
    {"FloatTakesALongFractionRounded", etFloat, 2, "", 0, 0, [] { return "0." + Repeated("123", Count); },
     [] { return std::string("0.12"); }, false},
    {"FloatRefusesANumberBeyondTheLargest", etFloat, 2, "1.00", 0, 0, [] { return Repeated("9", Count); },
     nullptr, true},
    {"MoneyRefusesANumberBeyondTheLargest", etMoney, 2, "1.00", 0, 0, [] { return Repeated("9", Count); },
     nullptr, true},
    {"HexNeverPastes", etHex, 0, "1", 1, 0, [] { return Repeated("F", Count); }, nullptr, true},
};

// Google Test prints a failing parameter through this function, so only the name appears, not the
// bytes of the function objects.
void PrintTo(const TLargePaste& c, std::ostream* os) {
    *os << c.Name;
}

class AdvEditLargePaste : public testing::TestWithParam<TLargePaste> {};

TEST_P(AdvEditLargePaste, LeavesTheTextAndCaretOfASmallPaste) {
    const TLargePaste& c = GetParam();
    TSeparators sep('.', ',');
    // A shown form gives the edit a real window, whose handle LaidOutLength reads.
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 100);
    auto* edit = new TAdvEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 300, 24);
    edit->SetEditType(c.Type);
    if (c.Type == etValidChars) edit->SetValidChars("abc");
    // A precision of zero keeps the edit's default precision.
    if (c.Precision) edit->SetPrecision(c.Precision);
    form.Show();
    edit->SetWindowText(c.Window);
    edit->SetSelStart(c.SelStart);
    edit->SetSelLength(c.SelLength);
    const std::string clip = c.Clip();
    SetClipboardText(clip);
    edit->Perform(WM_PASTE);
    if (c.Refused) {
        EXPECT_EQ(edit->GetWindowText(), c.Window);
        EXPECT_EQ(edit->GetSelStart(), c.SelStart);
        EXPECT_EQ(edit->GetSelLength(), c.SelLength);
        return;
    }
    const std::string after = c.After();
    // The sizes are compared first, and the texts are compared with EXPECT_TRUE, so a failure
    // prints no 300,000-character strings.
    ASSERT_EQ(edit->GetWindowText().size(), after.size());
    EXPECT_TRUE(edit->GetWindowText() == after);
    EXPECT_TRUE(edit->GetIsModified());
    if (c.Type == etFloat) return; // rewritten by its value
    // The pasted text selected in place of a selection, else the caret after it.
    const int pasted =
        static_cast<int>(after.size()) - (static_cast<int>(std::string(c.Window).size()) - c.SelLength);
    EXPECT_EQ(edit->GetSelStart(), c.SelStart + (c.SelLength > 0 ? 0 : pasted));
    EXPECT_EQ(edit->GetSelLength(), c.SelLength > 0 ? pasted : 0);
    // Fewer than 20,000 laid-out characters shows that only the text around the caret was laid
    // out, not all 300,000.
    EXPECT_LT(EditTesting::LaidOutLength(edit->GetHandle()), 20000);
    // The key after it goes in at the caret.
    edit->SetSelLength(0);
    const int caret = edit->GetSelStart();
    // A numeric edit would drop 'a', so it gets '5' instead.
    edit->Perform(WM_CHAR, c.Type == etNumeric ? '5' : 'a', 1);
    EXPECT_EQ(edit->GetWindowText().size(), after.size() + 1);
    EXPECT_EQ(edit->GetSelStart(), caret + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditLargePaste, testing::ValuesIn(LargePastes),
                         [](const testing::TestParamInfo<TLargePaste>& i) {
                             return std::string(i.param.Name);
                         });

} // namespace

// The lookup list holds only "zz", which the pasted text never matches, so completion leaves the
// text alone. The caret ends after the 300,000 pasted characters.
TEST(LUEditLargePaste, LeavesTheTextAndCaretLaidOutAroundTheCaret) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 100);
    auto* edit = new TLUEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 300, 24);
    edit->GetLookupItems()->Add("zz"); // a list to complete from, with nothing that matches
    form.Show();
    edit->SetText("ab");
    edit->SetSelStart(1);
    const std::string clip = Repeated("word ", Count);
    SetClipboardText(clip);
    edit->Perform(WM_PASTE);
    EXPECT_TRUE(edit->GetText() == "a" + clip + "b");
    EXPECT_EQ(edit->GetSelStart(), 1 + Count);
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_LT(EditTesting::LaidOutLength(edit->GetHandle()), 20000);
}
