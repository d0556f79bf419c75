// Typed edit model: text kinds, Text and FloatValue per type, coercions, precision, validation.
#include "advedit_support.h"
#include "editing/AdvEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Uses each row's Name as the instance name. gtest allows only letters, digits and underscores
// there, which every Name in these tables keeps.
template <class T> std::string RowName(const testing::TestParamInfo<T>& i) {
    return i.param.Name;
}

struct TKindCase {
    const char* Name;
    char Decimal, Thousand;
    const char* Text;
    TAdvTextKind Kind;
};

// "1,5" is a float only when ',' is the decimal separator. A leading separator or one-digit groups
// such as "1,2,3" make text, while "12,345" is a grouped float. Digits with an A are hex, and the
// empty string is text.
const TKindCase KindCases[] = {
    {"Empty", '.', ',', "", tkText},
    {"PlainDigits", '.', ',', "12345", tkInteger},
    {"Negative", '.', ',', "-12", tkInteger},
    {"StartsWithComma", '.', ',', ",123", tkText},
    {"CommasTwoApart", '.', ',', "1,2,3", tkText},
    {"GroupedIsFloat", '.', ',', "12,345", tkFloat},
    {"Decimal", '.', ',', "1.5", tkFloat},
    {"TwoMinus", '.', ',', "-1-", tkText},
    {"TwoPoints", '.', ',', "1.2.3", tkText},
    {"DigitsWithA", '.', ',', "12A", tkHex},
    {"Letters", '.', ',', "xyz", tkText},
    {"CommaLocaleDecimal", ',', '.', "1,5", tkFloat},
    {"CommaLocaleGrouped", ',', '.', "1.234,5", tkFloat},
    {"CommaLocaleTwoDecimals", ',', '.', "1,2,3", tkText},
    {"CommaLocaleStartsWithPoint", ',', '.', ".5", tkText},
};

class AdvEditKind : public testing::TestWithParam<TKindCase> {};

TEST_P(AdvEditKind, Classifies) {
    const TKindCase& c = GetParam();
    // Kept in scope across the Kind call, whose result depends on the separators it sets.
    TSeparators sep(c.Decimal, c.Thousand);
    EXPECT_EQ(AdvEditText::Kind(c.Text), c.Kind);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditKind, testing::ValuesIn(KindCases), RowName<TKindCase>);

struct TReadCase {
    const char* Name;
    TAdvEditType Type;
    const char* Window; // the window text as it stands
    double Value;
};

// A lone "-" and unparseable text read as 0, "12." reads as 12, and grouping separators are
// skipped. Hex reads eight F digits as unsigned and keeps counting past eight digits. Sixteen F
// digits wrap to -1 as 64-bit two's complement, and a leading minus negates. etUppercase reads 0
// even for digits.
const TReadCase ReadCases[] = {
    {"NumericPlain", etNumeric, "300", 300},
    {"NumericGrouped", etNumeric, "1,234", 1234},
    {"NumericMinusOnly", etNumeric, "-", 0},
    {"FloatMinusOnly", etFloat, "-", 0},
    {"MoneyMinusOnly", etMoney, "-", 0},
    {"FloatNotANumber", etFloat, "1.2.3", 0},
    {"MoneyGrouped", etMoney, "1,234.50", 1234.5},
    {"MoneyTrailingSeparator", etMoney, "12.", 12},
    {"HexLower", etHex, "1f", 31},
    {"HexBeyondF", etHex, "GZ", 0},
    {"HexEightDigitsStayPositive", etHex, "FFFFFFFF", 4294967295.0},
    {"HexNinthDigitCounts", etHex, "100000000", 4294967296.0},
    {"HexSixteenDigitsAreTwosComplement", etHex, "FFFFFFFFFFFFFFFF", -1},
    {"HexLeadingMinusNegates", etHex, "-1F", -31},
    {"StringPointDecimal", etString, "2.5", 2.5},
    {"StringNotANumber", etString, "abc", 0},
    {"UppercaseIsZero", etUppercase, "12", 0},
};

class AdvEditRead : public testing::TestWithParam<TReadCase> {};

TEST_P(AdvEditRead, FloatValue) {
    const TReadCase& c = GetParam();
    TSeparators sep('.', ',');
    TAdvEdit edit(nullptr);
    edit.SetAllowNumericNullValue(true);
    edit.SetEditType(c.Type);
    edit.SetWindowText(c.Window);
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), c.Value);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditRead, testing::ValuesIn(ReadCases), RowName<TReadCase>);

struct TWriteCase {
    const char* Name;
    TAdvEditType Type;
    short Precision;
    double Value;
    AnsiString Window;
    // Only the largest-double row sets this; for the other rows FloatValue is not compared.
    bool ReadsBack = false; // FloatValue then gives Value exactly
};

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Precision -1 writes the shortest digits with no exponent: 9.6e24 is spelled out and 1e-7 becomes
// 0.0000001. At precision 0, 1e30 shows the exact value of its nearest double, hence the trailing
// digits. Hex truncates 255.6 to FF, maps NaN to 0 and saturates infinity at the largest signed
// 64-bit value. etString rounds 2.5 to "3".
const TWriteCase WriteCases[] = {
    {"NumericKeeps300", etNumeric, 0, 300, "300"},
    {"NumericGroups", etNumeric, 0, 1234, "1,234"},
    {"FloatTwoDecimals", etFloat, 2, 1.5, "1.50"},
    {"FloatShortest", etFloat, -1, 1.5, "1.5"},
    {"MoneyGroupsAndDecimals", etMoney, 2, 1234.5, "1,234.50"},
    {"MoneyHugeKeepsItsDigits", etMoney, 0, 1e30, "1,000,000,000,000,000,019,884,624,838,656"},
    {"MoneyShortestHugeHasNoExponent", etMoney, -1, 9.6e24, "9,600,000,000,000,000,000,000,000"},
    {"MoneyShortestTinyHasNoExponent", etMoney, -1, 1e-7, "0.0000001"},
    {"FloatShortestHugeHasNoExponent", etFloat, -1, -9.6e24, "-9600000000000000000000000"},
    {"FloatShortestLargestReadsBack", etFloat, -1, std::numeric_limits<double>::max(),
     "17976931348623157" + AnsiString(292, '0'), true},
    {"NumericShortestTinyHasNoExponent", etNumeric, -1, 2.5e-5, "0.000025"},
    {"HexTruncates", etHex, 0, 255.6, "FF"},
    {"HexNaNIsZero", etHex, 0, NaN, "0"},
    {"HexInfinitySaturates", etHex, 0, Inf, "7FFFFFFFFFFFFFFF"},
    {"StringFixed", etString, 0, 2.5, "3"},
    {"AlphaNumericUnchanged", etAlphaNumeric, 0, 7, "x"},
};

class AdvEditWrite : public testing::TestWithParam<TWriteCase> {};

TEST_P(AdvEditWrite, FloatValue) {
    const TWriteCase& c = GetParam();
    TSeparators sep('.', ',');
    TAdvEdit edit(nullptr);
    edit.SetText("x");
    // Setting the precision first lets the numeric row keep -1, because under etNumeric
    // SetPrecision leaves 0, as PrecisionIsIgnoredForNumeric shows.
    edit.SetPrecision(c.Precision); // taken while etString
    edit.SetEditType(c.Type);
    // Sets "x" again after the type change, so the row checks that SetFloatValue leaves
    // alphanumeric text as it stands.
    if (c.Type == etAlphaNumeric) edit.SetText("x");
    edit.SetFloatValue(c.Value);
    EXPECT_EQ(edit.GetWindowText(), c.Window);
    // Every row expects the modified flag, including the alphanumeric one whose text does not
    // change.
    EXPECT_TRUE(edit.GetIsModified());
    if (c.ReadsBack) {
        // Exact equality, not DOUBLE_EQ: the shortest digits must give back the very same double.
        EXPECT_EQ(edit.GetFloatValue(), c.Value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditWrite, testing::ValuesIn(WriteCases), RowName<TWriteCase>);

TEST(AdvEdit, NumericGroupedValueReadsBack) {
    TSeparators sep('.', ',');
    TAdvEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetFloatValue(1234);
    // The grouping separator written in "1,234" is skipped when the value is read back.
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), 1234);
}

TEST(AdvEdit, CommaLocaleFormatsWithItsSeparators) {
    TSeparators sep(',', '.');
    TAdvEdit edit(nullptr);
    edit.SetPrecision(2);
    edit.SetEditType(etMoney);
    edit.SetFloatValue(1234.5);
    // The swapped separators apply both when formatting and when reading the value back.
    EXPECT_EQ(edit.GetWindowText(), "1.234,50");
    EXPECT_DOUBLE_EQ(edit.GetFloatValue(), 1234.5);
}

TEST(AdvEdit, EmptyNumericTextBecomesZeroUnlessNullAllowed) {
    TAdvEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetText("");
    // An empty etNumeric text is stored as "0". With null allowed it stays empty and still reads
    // as 0.
    EXPECT_EQ(edit.GetText(), "0");
    edit.SetAllowNumericNullValue(true);
    edit.SetText("");
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_EQ(edit.GetFloatValue(), 0);
}

TEST(AdvEdit, PrefixAndSuffixFrameTheValue) {
    TAdvEdit edit(nullptr);
    edit.SetText("5");
    edit.SetPrefix("$ ");
    edit.SetSuffix("mm");
    EXPECT_EQ(edit.GetWindowText(), "$ 5mm");
    EXPECT_EQ(edit.GetText(), "5");
    // The suffix is cut by length whatever stands there; the prefix only when it is there.
    edit.SetWindowText("1234");
    // "1234" loses its last two characters, the length of "mm". Its start stays, since it does not
    // begin with "$ ".
    EXPECT_EQ(edit.GetText(), "12");
}

TEST(AdvEdit, HexTextIsUpperCased) {
    TAdvEdit edit(nullptr);
    edit.SetEditType(etHex);
    edit.SetText("1f");
    EXPECT_EQ(edit.GetText(), "1F");
    // Hex text is upper-cased on the way in; 1F is 16 + 15 = 31.
    EXPECT_EQ(edit.GetFloatValue(), 31);
}

struct TCoerceCase {
    const char* Name;
    const char* Text;
    short Precision;
    TAdvEditType Type;
    const char* After;
};

// A type change replaces text that does not fit the new kind with zero, formatted at the precision
// ("0.00" at 2). Text that fits stays as it is, so "1.5" is not reformatted under etMoney.
// etUppercase leaves lower-case letters in place.
const TCoerceCase CoerceCases[] = {
    {"LettersToNumeric", "abc", 0, etNumeric, "0"},
    {"DigitsStayNumeric", "42", 0, etNumeric, "42"},
    {"LettersToFloatWithPrecision", "abc", 2, etFloat, "0.00"},
    {"FloatTextStaysMoney", "1.5", 0, etMoney, "1.5"},
    {"HexTextStaysHex", "1F", 0, etHex, "1F"},
    {"LettersToHex", "xyz", 0, etHex, "0"},
    {"LettersStayUppercase", "abc", 0, etUppercase, "abc"},
};

class AdvEditCoerce : public testing::TestWithParam<TCoerceCase> {};

TEST_P(AdvEditCoerce, EditTypeChange) {
    const TCoerceCase& c = GetParam();
    TSeparators sep('.', ',');
    TAdvEdit edit(nullptr);
    edit.SetText(c.Text);
    // Only the "0.00" row takes this branch; its text is set again after the precision.
    if (c.Precision) {
        edit.SetPrecision(c.Precision);
        edit.SetText(c.Text);
    }
    edit.SetEditType(c.Type);
    EXPECT_EQ(edit.GetText(), c.After);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditCoerce, testing::ValuesIn(CoerceCases), RowName<TCoerceCase>);

TEST(AdvEdit, PrecisionIsIgnoredForNumeric) {
    TAdvEdit edit(nullptr);
    edit.SetEditType(etNumeric);
    edit.SetPrecision(3);
    EXPECT_EQ(edit.GetPrecision(), 0);
    edit.SetEditType(etFloat);
    edit.SetPrecision(3);
    EXPECT_EQ(edit.GetPrecision(), 3);
}

// etPassword shows '*' and keeps undo off even when undo is asked for. Going back to etString
// clears the password character.
TEST(AdvEdit, PasswordForcesStarsAndNoUndo) {
    TAdvEdit edit(nullptr);
    edit.SetEditType(etPassword);
    EXPECT_EQ(edit.GetPasswordChar(), '*');
    EXPECT_FALSE(edit.GetCanUndo());
    edit.SetCanUndo(true);
    EXPECT_FALSE(edit.GetCanUndo());
    edit.SetEditType(etString);
    EXPECT_EQ(edit.GetPasswordChar(), '\0');
}

// A ValidateValue call made inside OnValueValidate returns true at once without running the
// handler again, so the handler runs once per outer call.
TEST(AdvEdit, ValidationFromInsideTheEventReturnsTrueAtOnce) {
    TAdvEdit edit(nullptr);
    int calls = 0;
    bool inner = false;
    edit.OnValueValidate = [&](TObject*, const AnsiString& v, bool& valid) {
        ++calls;
        inner = edit.ValidateValue("nested");
        valid = v == "ok";
    };
    EXPECT_FALSE(edit.ValidateValue("bad"));
    EXPECT_TRUE(inner);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(edit.ValidateValue("ok"));
}

TEST(AdvEdit, ShowErrorColoursAnInvalidValue) {
    TAdvEdit edit(nullptr);
    edit.SetShowError(true);
    // Text is valid while under three characters. Invalid text turns the background red and the
    // font white; valid text brings clWindow back.
    edit.OnValueValidate = [](TObject*, const AnsiString& v, bool& valid) { valid = v.size() < 3; };
    edit.SetText("12");
    EXPECT_FALSE(edit.GetError());
    edit.SetText("1234");
    EXPECT_TRUE(edit.GetError());
    EXPECT_EQ(edit.GetColor(), clRed);
    EXPECT_EQ(edit.GetFont()->GetColor(), clWhite);
    edit.SetText("1");
    EXPECT_FALSE(edit.GetError());
    EXPECT_EQ(edit.GetColor(), clWindow);
}

// Losing focus fills an empty numeric with "0" and reformats money with grouping and two decimals.
TEST(AdvEdit, LeavingReformatsAndFillsEmptyNumbers) {
    TSeparators sep('.', ',');
    TAdvEdit numeric(nullptr);
    numeric.SetEditType(etNumeric);
    numeric.SetWindowText("");
    numeric.Perform(WM_KILLFOCUS);
    EXPECT_EQ(numeric.GetText(), "0");

    TAdvEdit money(nullptr);
    money.SetPrecision(2);
    money.SetEditType(etMoney);
    money.SetWindowText("1234.5");
    money.Perform(WM_KILLFOCUS);
    EXPECT_EQ(money.GetText(), "1,234.50");
}

// The version is read-only: SetVersion is ignored, and GetVersionNr gives a fixed packed number.
TEST(AdvEdit, VersionIsFixed) {
    TAdvEdit edit(nullptr);
    EXPECT_EQ(edit.GetVersion(), "2.8.1.14");
    edit.SetVersion("9");
    EXPECT_EQ(edit.GetVersion(), "2.8.1.14");
    EXPECT_EQ(edit.GetVersionNr(), 0x0208010Eu);
}

struct TMixedCase {
    const char* Name;
    const char* Text;
    const char* Mixed;
};

// Each word after a space, '-', '.' or '/' starts upper case and the rest goes lower. "mc" and
// "mac" also raise the next letter, and whole-word "ii" and "iii" go fully upper. Non-ASCII words
// follow the same rules. Letters right after a stray leading byte stay lower case.
const TMixedCase MixedCases[] = {
    {"Mc", "mcdonald", "McDonald"},
    {"Mac", "macleod", "MacLeod"},
    {"InnerMc", "ronald mcdonald", "Ronald McDonald"},
    {"Words", "jOHN smith", "John Smith"},
    {"Separators", "a-b.c/d", "A-B.C/D"},
    {"RomanTwo", "henry ii", "Henry II"},
    {"RomanThree", "henry iii", "Henry III"},
    {"Empty", "", ""},
    {"NonAsciiWords",
     "\xC3\x9C"
     "BER \xC3\xA9lan mcdonald",
     "\xC3\x9C"
     "ber \xC3\x89lan McDonald"},
    {"NonAsciiRomanTwo", "\xC3\xA9mile ii", "\xC3\x89mile II"},
    {"StrayByteInFront",
     "\x80"
     "abc dEF",
     "\x80"
     "abc Def"},
};

class AdvEditMixed : public testing::TestWithParam<TMixedCase> {};

TEST_P(AdvEditMixed, Rule) {
    EXPECT_EQ(AdvEditText::MixedCase(GetParam().Text), GetParam().Mixed);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditMixed, testing::ValuesIn(MixedCases), RowName<TMixedCase>);

} // namespace
