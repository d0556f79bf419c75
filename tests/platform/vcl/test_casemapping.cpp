// Unicode case mapping of the runtime helpers, case-insensitive string lists, the edit's
// CharCase and an edit without a length limit.
#include "user/User.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the input and its expected upper and lower forms; Name becomes the test's
// name.
struct TCaseRow {
    const char* Name;
    const char* Text;
    const char* Upper;
    const char* Lower;
};

// The expected values include letters without a single-letter capital, such as ß, which stay as
// they are; characters outside the basic plane that stay as they are; and bytes that are not valid
// UTF-8, which are copied unchanged while the ASCII letters around them are still mapped.
const TCaseRow CaseRows[] = {
    {"Ascii", "Capture 12", "CAPTURE 12", "capture 12"},
    {"German", "Über Ärger ß öl", "ÜBER ÄRGER ß ÖL", "über ärger ß öl"},
    {"French", "élan Çà", "ÉLAN ÇÀ", "élan çà"},
    {"Greek", "Σίριος", "ΣΊΡΙΟΣ", "σίριος"},
    {"Cyrillic", "Луна", "ЛУНА", "луна"},
    {"Chinese", "月亮 Mond", "月亮 MOND", "月亮 mond"},
    {"AstralKept", "a😀b", "A😀B", "a😀b"},
    {"BrokenBytesKept", "a\xff\xc3z\xe4", "A\xff\xc3Z\xe4", "a\xff\xc3z\xe4"},
};

class CaseMapping : public testing::TestWithParam<TCaseRow> {};

TEST_P(CaseMapping, UpperAndLower) {
    const TCaseRow& r = GetParam();
    EXPECT_EQ(AnsiUpperCase(r.Text), r.Upper);
    EXPECT_EQ(AnsiLowerCase(r.Text), r.Lower);
    // The upper and lower forms of every row must compare as equal when case is ignored.
    EXPECT_TRUE(AnsiSameText(r.Upper, r.Lower));
}

// The test's name comes from the row's Name, so each Name must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CaseMapping, testing::ValuesIn(CaseRows),
                         [](const testing::TestParamInfo<TCaseRow>& i) { return std::string(i.param.Name); });

TEST(CaseMapping, OneCharacterStaysOneCharacter) {
    // Dotless i and long s change their byte length, never their count of characters.
    auto characters = [](const AnsiString& s) {
        int n = 0;
        for (char c : s)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    const AnsiString text = "ıſßﬁ";
    EXPECT_EQ(characters(AnsiUpperCase(text)), 4);
    EXPECT_EQ(characters(AnsiLowerCase(text)), 4);
    EXPECT_EQ(AnsiUpperCase("ı"), "I");
    // ß is never expanded to two letters, so these two spellings are not equal.
    EXPECT_FALSE(AnsiSameText("Straße", "STRASSE"));
}

TEST(CaseMapping, DottedCapitalILowersToIAndCombiningDot) {
    // İ lowers to two code points, i followed by a combining dot; upper-casing that pair maps only
    // the i.
    EXPECT_EQ(AnsiLowerCase("İz"), "i\xCC\x87z");
    EXPECT_EQ(AnsiUpperCase("İz"), "İZ");
    EXPECT_EQ(AnsiUpperCase("i\xCC\x87z"), "I\xCC\x87Z");
}

TEST(CaseMapping, StringListsCompareWithoutCaseBeyondAscii) {
    TStringList list;
    list.SetCommaText("Über-Mond,Äpfel,éclair,Zebra");
    EXPECT_EQ(list.IndexOf("über-mond"), 0);
    EXPECT_EQ(list.IndexOf("ÄPFEL"), 1);
    EXPECT_EQ(list.IndexOf("ÉCLAIR"), 2);
    // Ignoring case does not strip accents, so u does not match ü.
    EXPECT_EQ(list.IndexOf("uber-mond"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("über-mond"), -1);
    list.SetCaseSensitive(false);
    // Sorted lists find their entries in any case as well.
    list.SetSorted(true);
    // A sorted list looks entries up by search, and that comparison must ignore case too, so both
    // spellings land on the same index.
    EXPECT_EQ(list.IndexOf("ZEBRA"), list.IndexOf("zebra"));
    EXPECT_GE(list.IndexOf("äpfel"), 0);
    EXPECT_GE(list.IndexOf("über-MOND"), 0);
}

TEST(CaseMapping, EditCharCaseKeepsTheCaret) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetCharCase(ecUpperCase);
    // Each code point goes in as one WM_CHAR, so characters beyond ASCII arrive whole.
    for (char32_t c : std::u32string(U"straße")) {
        edit->Perform(WM_CHAR, static_cast<WPARAM>(c));
    }
    EXPECT_EQ(edit->GetText(), "STRAßE");
    // The caret counts characters, not bytes: six after "STRAßE", although ß takes two bytes.
    EXPECT_EQ(edit->GetSelStart(), 6);
    edit->SetCharCase(ecLowerCase);
    edit->SetSelStart(0);
    edit->Perform(WM_CHAR, static_cast<WPARAM>(U'Ü'));
    EXPECT_EQ(edit->GetText(), "üstraße");
    EXPECT_EQ(edit->GetSelStart(), 1);
    // A mapping to two characters leaves the caret after both.
    edit->Perform(WM_CHAR, static_cast<WPARAM>(U'İ'));
    EXPECT_EQ(edit->GetText(), "üi\xCC\x87straße");
    // İ becomes two characters when lowered, so the caret moves from 1 to 3.
    EXPECT_EQ(edit->GetSelStart(), 3);
}

TEST(EditLength, NoMaxLengthKeepsAMegabyte) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    // One mebibyte of 'x', with a changing letter every 1000 bytes, so a copy that was cut short
    // or shifted would not compare equal.
    AnsiString big(1 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 1000)
        big[i] = static_cast<char>('a' + (i / 1000) % 26);
    edit->SetText(big);
    EXPECT_EQ(edit->GetText().size(), big.size());
    // Pasted, the same text is kept whole too.
    edit->SetText("");
    SetClipboardText(big);
    edit->Perform(WM_PASTE);
    EXPECT_EQ(edit->GetText(), big);
    // A limit holds for typing, in characters; the program's text is kept whole.
    edit->SetMaxLength(5);
    edit->SetText("äöüßéè");
    // The program's SetText ignores MaxLength: six characters are kept with a limit of five.
    EXPECT_EQ(edit->GetText(), "äöüßéè");
    edit->SetText("äöü");
    edit->SetSelStart(3);
    for (char32_t c : {U'ß', U'é', U'è'})
        edit->Perform(WM_CHAR, static_cast<WPARAM>(c));
    // The limit counts characters: three plus two typed reach five, so è is dropped, although the
    // text is already longer than five bytes.
    EXPECT_EQ(edit->GetText(), "äöüßé");
    // A MaxLength of 0 removes the limit, so the longer text is kept whole again.
    edit->SetMaxLength(0);
    edit->SetText(big + "y");
    EXPECT_EQ(edit->GetText().size(), big.size() + 1);
}

} // namespace
