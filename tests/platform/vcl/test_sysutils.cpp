// Tests of the runtime helpers: Format, FormatDateTime, conversions, rounding and file names.
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {
// Settings of a decimal-comma country with the symbol after the amount, and of one whose money
// has no decimals and shows a negative amount in parentheses.
TFormatSettings DecimalComma() {
    // With these settings the money cases expect 1234.5 as "1.234,50" followed by a blank and
    // CurrencyString, and the negative with a leading minus.
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.CurrencyString = "\xE2\x82\xAC";
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    return fs;
}

// No currency decimals make 1234.5 come out as "Kr 1,235" and -2.5 as "(Kr 3)": money rounds ties
// away from zero here, unlike Round; the separators keep their defaults.
TFormatSettings WholeMoneyInParentheses() {
    TFormatSettings fs;
    fs.CurrencyString = "Kr";
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 14;
    fs.CurrencyDecimals = 0;
    return fs;
}

struct TFormatCase {
    const char* Name;
    AnsiString Format;
    std::vector<TVarRec> Args;
    AnsiString Expected;
    // Cases that give no settings run under a default-built TFormatSettings rather than the
    // process's settings, which is where "$1,234.50" in the Money case comes from.
    TFormatSettings Settings = {};
};

class FormatTable : public testing::TestWithParam<TFormatCase> {};

TEST_P(FormatTable, Formats) {
    const TFormatCase& c = GetParam();
    // The global settings are swapped for the case's and put back right after the call, so later
    // tests see the old values.
    const TFormatSettings saved = FormatSettings;
    FormatSettings = c.Settings;
    const AnsiString text = Format(c.Format, c.Args);
    FormatSettings = saved;
    EXPECT_EQ(text, c.Expected);
}

// The tail of the table shows that the first spec that cannot be formatted (no argument, wrong
// argument type, unknown letter, unfinished spec) leaves it and the rest of the text as written:
// "a %d b %d" with one argument gives "a 1 b %d".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTable,
    testing::Values(
        TFormatCase{"PlainInteger", "%d", {42}, "42"}, TFormatCase{"PrecisionZeroPads", "%0.3d", {7}, "007"},
        TFormatCase{"LeadingZeroWidthPads", "%03d", {25}, "025"},
        TFormatCase{"ZeroWidthNegative", "%04d", {-5}, "-005"},
        TFormatCase{"PrecisionAfterSign", "%.4d", {-42}, "-0042"},
        TFormatCase{"WidthPadsWithBlanks", "%5d", {42}, "   42"},
        TFormatCase{"NumberWiderThanWidth", "%03d", {1234}, "1234"},
        TFormatCase{"PercentAfterNumber", "%03d%%", {7}, "007%"},
        TFormatCase{"FixedWidthPrecision", "%2.1f", {12.34}, "12.3"},
        TFormatCase{"FixedDefaultPrecision", "%f", {1.5}, "1.50"},
        TFormatCase{"FixedFromInteger", "Rate: %2.1f", {1000 / 40}, "Rate: 25.0"},
        TFormatCase{"FixedTieRoundsAway", "%.1f", {0.25}, "0.3"},
        TFormatCase{"FixedTieRoundsAwayNegative", "%3.0f", {-2.5}, " -3"},
        TFormatCase{"LeftAlignedString", "[%-5s]", {"ab"}, "[ab   ]"},
        TFormatCase{"RightAlignedString", "[%5s]", {"ab"}, "[   ab]"},
        TFormatCase{"StringPrecisionCuts", "%.2s", {"abcdef"}, "ab"},
        TFormatCase{"CharAsString", "%s", {'x'}, "x"}, TFormatCase{"HexUpper", "%x", {255}, "FF"},
        TFormatCase{"HexCapital", "%X", {48879}, "BEEF"}, TFormatCase{"HexPrecision", "%.4x", {255}, "00FF"},
        TFormatCase{"HexNegative32", "%x", {-1}, "FFFFFFFF"},
        TFormatCase{"Unsigned", "%u", {-1}, "4294967295"},
        TFormatCase{"Int64", "%d", {static_cast<long long>(1) << 40}, "1099511627776"},
        TFormatCase{"Scientific", "%e", {1.5}, "1.50000000000000E+000"},
        TFormatCase{"ScientificPrecision", "%.3e", {-12345.0}, "-1.23E+004"},
        TFormatCase{"General", "%g", {1.5}, "1.5"}, TFormatCase{"GeneralLarge", "%g", {1e20}, "1E20"},
        TFormatCase{"GeneralPrecision", "%.3g", {3.14159}, "3.14"},
        TFormatCase{"ScientificDecimalComma", "%e", {1.5}, "1,50000000000000E+000", DecimalComma()},
        TFormatCase{"ScientificPrecisionDecimalComma", "%.3e", {-12345.0}, "-1,23E+004", DecimalComma()},
        TFormatCase{"Money", "%m", {1234.5}, "$1,234.50"},
        TFormatCase{"MoneyNegative", "%m", {-1234.5}, "-$1,234.50"},
        TFormatCase{"MoneyDecimalComma", "%m", {1234.5}, "1.234,50 \xE2\x82\xAC", DecimalComma()},
        TFormatCase{"MoneyNegativeDecimalComma", "%m", {-1234.5}, "-1.234,50 \xE2\x82\xAC", DecimalComma()},
        TFormatCase{"MoneyPrecisionDecimalComma", "%.1m", {0.25}, "0,3 \xE2\x82\xAC", DecimalComma()},
        TFormatCase{"MoneyWithoutDecimals", "%m", {1234.5}, "Kr 1,235", WholeMoneyInParentheses()},
        TFormatCase{"MoneyNegativeInParentheses", "%m", {-2.5}, "(Kr 3)", WholeMoneyInParentheses()},
        TFormatCase{"Number", "%n", {1234567.891}, "1,234,567.89"},
        TFormatCase{"NumberNegative", "%.0n", {-1234.0}, "-1,234"},
        TFormatCase{"StarWidth", "%*d", {4, 7}, "   7"},
        TFormatCase{"StarPrecision", "%.*f", {1, 2.24}, "2.2"},
        TFormatCase{"Index", "%1:s %0:s %s", {"a", "b"}, "b a b"},
        TFormatCase{
            "Several", "Subframe: (%d,%d) -> (%dx%d)", {0, 0, 640, 480}, "Subframe: (0,0) -> (640x480)"},
        TFormatCase{"Degrees", "%5.1f arc (%2d %2d %2.1f)", {12.25, 0, 0, 12.25}, " 12.3 arc ( 0  0 12.3)"},
        TFormatCase{"LiteralPercent", "100%%", {}, "100%"},
        TFormatCase{"MissingArgumentKeepsRest", "a %d b %d", {1}, "a 1 b %d"},
        TFormatCase{"MismatchKeepsRest", "n=%d s=%s", {"x", "y"}, "n=%d s=%s"},
        TFormatCase{"FloatForIntegerIsBad", "v=%d!", {1.5}, "v=%d!"},
        TFormatCase{"UnknownType", "x%qy", {1}, "x%qy"}, TFormatCase{"DanglingPercent", "50%", {}, "50%"},
        TFormatCase{"TruncatedSpec", "%5.", {1}, "%5."}),
    [](const testing::TestParamInfo<TFormatCase>& info) { return AnsiString(info.param.Name); });

TEST(Format, PointerPrintsAllHexDigits) {
    // 0xABC is printed with two hex digits for each pointer byte, zero-padded and in capitals, so
    // a 64-bit build gives 16 characters ending in "ABC".
    const AnsiString s = Format("%p", {reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0xABC))});
    EXPECT_EQ(s.size(), 2 * sizeof(void*));
    EXPECT_EQ(s.substr(s.size() - 3), "ABC");
}

struct TDateCase {
    const char* Name;
    AnsiString Format;
    AnsiString Expected;
};

class FormatDateTimeTable : public testing::TestWithParam<TDateCase> {};

// 2024-03-05 14:07:09.045, a Tuesday.
TDateTime Sample() {
    // A date is whole days and a time is the fraction of a day, so their sum holds both.
    return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
}

TEST_P(FormatDateTimeTable, Formats) {
    EXPECT_EQ(FormatDateTime(GetParam().Format, Sample()), GetParam().Expected);
}

// "mm" after an hour means minutes, but in "hh dd mm" the day comes between them, so mm is the
// month; am/pm switches h to a 12-hour clock, 14 giving 2 pm; quoted text is copied as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDateTimeTable,
    testing::Values(TDateCase{"DateTimeWithN", "dd/mm/yyyy hh:nn:ss.zzz", "05/03/2024 14:07:09.045"},
                    TDateCase{"MinutesAfterHour", "dd/mm/yyyy hh:mm:ss.zzz", "05/03/2024 14:07:09.045"},
                    TDateCase{"DateOnly", "dd/mm/yyyy", "05/03/2024"},
                    TDateCase{"TimeOnly", "hh:mm:ss.zzz", "14:07:09.045"},
                    TDateCase{"ShortParts", "d/m/yy h:n:s", "5/3/24 14:7:9"},
                    TDateCase{"MonthAfterDayNotMinutes", "hh dd mm", "14 05 03"},
                    TDateCase{"TwelveHour", "h:nn am/pm", "2:07 pm"},
                    TDateCase{"TwelveHourUpper", "hh AM/PM", "02 PM"},
                    TDateCase{"QuotedLiteral", "hh'h'nn \"at\" dd", "14h07 at 05"},
                    TDateCase{"Names", "ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
                    TDateCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<TDateCase>& info) { return AnsiString(info.param.Name); });

TEST(DateTime, EpochIsThirtiethOfDecember1899) {
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and noon is 0.5.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTime, DecodeInvertsEncode) {
    WORD y, m, d, h, n, s, z;
    DecodeDate(Sample(), y, m, d);
    DecodeTime(Sample(), h, n, s, z);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(z, 45);
    // The Tuesday gives 3, so the count starts at Sunday as 1.
    EXPECT_EQ(DayOfWeek(Sample()), 3);
}

TEST(DateTime, InvalidPartsThrow) {
    // 2023 is not a leap year, so February 29 throws, while 2024 allows it; hour 24 is out of
    // range.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, HourOffsetShiftsBack) {
    // -12 hours from 14:07 stays on the 5th at 02; -15 crosses midnight to 23 on the 4th.
    EXPECT_EQ(FormatDateTime("dd hh", IncHour(Sample(), -12)), "05 02");
    EXPECT_EQ(FormatDateTime("dd hh", IncHour(Sample(), -15)), "04 23");
}

TEST(DateTime, NowIsToday) {
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    // Date is the whole-day part of the current time, so it is never later than Now; Time is the
    // day fraction, in [0, 1).
    EXPECT_LE(Date(), now);
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
}

struct TRoundCase {
    const char* Name;
    double Value;
    int Expected;
};

class RoundTable : public testing::TestWithParam<TRoundCase> {};

TEST_P(RoundTable, TiesGoToEven) {
    EXPECT_EQ(Round(GetParam().Value), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTable,
    testing::Values(TRoundCase{"Half", 0.5, 0}, TRoundCase{"OneAndHalf", 1.5, 2},
                    TRoundCase{"TwoAndHalf", 2.5, 2}, TRoundCase{"MinusHalf", -0.5, 0},
                    TRoundCase{"MinusOneAndHalf", -1.5, -2}, TRoundCase{"MinusTwoAndHalf", -2.5, -2},
                    TRoundCase{"BelowHalf", 2.49, 2}, TRoundCase{"AboveHalf", 2.51, 3},
                    TRoundCase{"Huge", 1e30, INT_MAX}, TRoundCase{"NotANumber", std::nan(""), 0}),
    [](const testing::TestParamInfo<TRoundCase>& info) { return AnsiString(info.param.Name); });

TEST(Rounding, TruncDropsFraction) {
    // Trunc drops the fraction toward zero, so -2.9 gives -2.
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_DOUBLE_EQ(Frac(2.25), 0.25);
}

struct TIntCase {
    const char* Name;
    AnsiString Text;
    int Expected; // the default 999 when not a valid integer
};

class StrToIntDefTable : public testing::TestWithParam<TIntCase> {};

TEST_P(StrToIntDefTable, Converts) {
    EXPECT_EQ(StrToIntDef(GetParam().Text, 999), GetParam().Expected);
}

// Surrounding blanks are skipped, and "$" and "0x" both read hex ("$1F" is 31); "0250" reads as
// decimal 250; letters, a decimal point, an empty string or a value past the int range give the
// default 999.
INSTANTIATE_TEST_SUITE_P(Cases, StrToIntDefTable,
                         testing::Values(TIntCase{"Decimal", "250", 250}, TIntCase{"Negative", "-12", -12},
                                         TIntCase{"Blanks", "  7 ", 7}, TIntCase{"Dollar", "$1F", 31},
                                         TIntCase{"ZeroX", "0x10", 16}, TIntCase{"Empty", "", 999},
                                         TIntCase{"Letters", "12a", 999}, TIntCase{"Float", "1.5", 999},
                                         TIntCase{"Overflow", "99999999999", 999},
                                         TIntCase{"LeadingZeroOfSetting", "0", 0},
                                         TIntCase{"ZeroPrefixed", "0250", 250}),
                         [](const testing::TestParamInfo<TIntCase>& info) {
                             return AnsiString(info.param.Name);
                         });

TEST(Conversions, StrToIntThrowsNamingText) {
    try {
        StrToInt("x1");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the text that failed.
        EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
    }
}

TEST(Conversions, Floats) {
    // Blanks around the number are skipped and an exponent is read; under the default settings the
    // decimal point is '.', so "1,5" throws.
    EXPECT_DOUBLE_EQ(StrToFloat(" 1.5e3 "), 1500.0);
    EXPECT_DOUBLE_EQ(StrToFloatDef("abc", -1), -1.0);
    EXPECT_THROW(StrToFloat("1,5"), EConvertError);
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FloatToStr(100), "100");
    // 0.1 + 0.2 prints as "0.3", so fewer digits are printed than would tell it from 0.3; a small
    // value such as -1e-7 switches to exponent form.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(-1e-7), "-1E-7");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
}

struct TFloatFormatCase {
    const char* Name;
    AnsiString Format;
    double Value;
    AnsiString Expected;
};

class FormatFloatTable : public testing::TestWithParam<TFloatFormatCase> {};

TEST_P(FormatFloatTable, Formats) {
    EXPECT_EQ(FormatFloat(GetParam().Format, GetParam().Value), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatTable,
    testing::Values(TFloatFormatCase{"TwoDecimals", "0.00", 3.14159, "3.14"},
                    TFloatFormatCase{"PadsDecimals", "0.00", 2, "2.00"},
                    TFloatFormatCase{"OptionalDecimals", "0.##", 2.5, "2.5"},
                    TFloatFormatCase{"NoIntegerDigit", "#.##", 0.5, ".5"},
                    TFloatFormatCase{"Thousands", "#,##0.0", 1234567.25, "1,234,567.3"},
                    TFloatFormatCase{"Negative", "0.0", -1.25, "-1.3"},
                    TFloatFormatCase{"NegativeSection", "0.0;(0.0)", -1.5, "(1.5)"},
                    TFloatFormatCase{"Exponent", "0.00E+00", 12345, "1.23E+04"},
                    TFloatFormatCase{"Suffix", "0' ms'", 12.4, "12 ms"},
                    TFloatFormatCase{"NegativeZero", "0.00", -0.001, "0.00"},
                    TFloatFormatCase{"ExponentSubnormal", "0.####E+00", 4.9e-324, "4.9407E-324"},
                    TFloatFormatCase{"ExponentNegativeSubnormal", "0.00E+00", -4.9e-324, "-4.94E-324"},
                    TFloatFormatCase{"ExponentSmallestNormal", "0.0000E+00", 2.2250738585072014e-308,
                                     "2.2251E-308"},
                    TFloatFormatCase{"ExponentLargest", "0.0000E+00", 1.7976931348623157e308, "1.7977E+308"},
                    TFloatFormatCase{"ExponentCarriesIntoNewDigit", "0.00E+00", 9.999, "1.00E+01"},
                    TFloatFormatCase{"ExponentTieAwayFromZero", "0.0E+00", 0.125, "1.3E-01"},
                    TFloatFormatCase{"ExponentZero", "0.00E+00", 0, "0.00E+00"},
                    TFloatFormatCase{"ExponentTwoIntegerDigits", "00.0E+0", 12345, "12.3E+3"},
                    TFloatFormatCase{"Exponent310IntegerZeros", AnsiString(310, '0') + "E+0", 1.5,
                                     "15" + AnsiString(308, '0') + "E-309"}),
    [](const testing::TestParamInfo<TFloatFormatCase>& info) { return AnsiString(info.param.Name); });

// Every finite value gives finite text that reads back as the value, whatever the digit counts.
TEST(FormatFloatRange, FiniteValuesGiveFiniteText) {
    // Exponent forms, a 330-digit integer mantissa, 400 optional decimals, plain fixed, grouped
    // and 340 fixed decimals, each run on every value below.
    const AnsiString formats[] = {"0.####E+00",
                                  "0.0000E+00",
                                  "#.##E-0",
                                  AnsiString(330, '0') + "E+00",
                                  "0." + AnsiString(400, '#') + "E+00",
                                  "0.00",
                                  "#,##0.###",
                                  "0." + AnsiString(340, '0')};
    // Subnormals, the smallest normal, the largest finite value of both signs and both zeros, next
    // to ordinary numbers.
    const double values[] = {4.9e-324,
                             -4.9e-324,
                             1e-310,
                             2.2250738585072014e-308,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             0.0,
                             -0.0,
                             1.0,
                             9.99999,
                             0.5,
                             123456789.0};
    for (const AnsiString& format : formats) {
        for (double v : values) {
            // The format is cut to 20 characters in the trace because some are hundreds of
            // characters long.
            SCOPED_TRACE(format.substr(0, 20) + " " + std::to_string(v));
            AnsiString text;
            ASSERT_NO_THROW(text = FormatFloat(format, v));
            ASSERT_FALSE(text.empty());
            // Only digits, separators, E and signs are allowed, which rules out text such as INF
            // or NAN.
            EXPECT_EQ(text.find_first_not_of("0123456789.,E+-"), AnsiString::npos) << text;
            AnsiString plain;
            // Grouping commas are stripped because strtold stops reading at a comma.
            for (char c : text)
                if (c != ',') plain += c;
            // Long double: the largest double shown in a few digits rounds up past it.
            const long double back = std::strtold(plain.c_str(), nullptr);
            ASSERT_TRUE(std::isfinite(back)) << text;
            // Formats with few digits round; the rest keep the value to a relative 1e-3.
            const bool coarse = format == "0.00" || format == "#,##0.###" || format == "#.##E-0";
            if (!coarse) {
                // For a zero value the bound is 0, so zeros must read back exactly.
                EXPECT_LE(std::fabs(back - v), std::fabs(static_cast<long double>(v)) * 1e-3L) << text;
            }
        }
    }
}

TEST(Strings, Helpers) {
    EXPECT_EQ(Trim("  a b \t"), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(UpperCase("aBc1"), "ABC1");
    EXPECT_EQ(LowerCase("aBc1"), "abc1");
    // CompareText ignores case, and returns -1 because "abc" sorts before "abd".
    EXPECT_EQ(CompareText("abc", "ABD"), -1);
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    EXPECT_FALSE(SameText("Hello", "Hell"));
    // Pos is 1-based and gives 0 when the text is absent; Copy starts at a 1-based index, clips
    // the count at the end and gives "" when the start is past the end.
    EXPECT_EQ(Pos("lo", "Hello"), 4);
    EXPECT_EQ(Pos("x", "Hello"), 0);
    EXPECT_EQ(Copy("Hello", 2, 3), "ell");
    EXPECT_EQ(Copy("Hello", 4, 100), "lo");
    EXPECT_EQ(Copy("Hello", 9, 1), "");
    EXPECT_EQ(StringReplace("a.b.c", ".", "/", rfReplaceAll), "a/b/c");
    // With rfIgnoreCase both "X" and "x" are replaced.
    EXPECT_EQ(StringReplace("aXbx", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-");
}

TEST(FileNames, Parts) {
    // The path keeps its trailing delimiter.
    EXPECT_EQ(ExtractFilePath("/data/run/img.fit"), "/data/run/");
    EXPECT_EQ(ExtractFileName("/data/run/img.fit"), "img.fit");
    EXPECT_EQ(ExtractFileExt("/data/run/img.fit"), ".fit");
    // The extension comes only from the file name, so the dot in "run.d" is ignored and a name
    // without a dot gives "".
    EXPECT_EQ(ExtractFileExt("/data/run.d/img"), "");
    EXPECT_EQ(ChangeFileExt("/data/img.fit", ".bmp"), "/data/img.bmp");
    // A name without an extension has the new one appended.
    EXPECT_EQ(ChangeFileExt("/data/img", ".INI"), "/data/img.INI");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data"), "/data/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data/"), "/data/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/data/"), "/data");
}

TEST(FileNames, FileSystem) {
    // The process id in the name keeps parallel runs apart; remove_all at the end deletes the
    // whole tree.
    const auto base =
        std::filesystem::temp_directory_path() / ("skarvel_sysutils_" + std::to_string(::getpid()));
    const AnsiString dir = (base / "a" / "b").string();
    // ForceDirectories creates both missing levels; FileExists is false for a directory.
    EXPECT_TRUE(ForceDirectories(dir));
    EXPECT_TRUE(DirectoryExists(dir));
    EXPECT_FALSE(FileExists(dir));
    const AnsiString file = dir + "/f.txt";
    {
        // Creates an empty file for FileExists and DeleteFile to work on.
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    // Deleting a file that is already gone returns false.
    EXPECT_FALSE(DeleteFile(file));
    std::filesystem::remove_all(base);
}
} // namespace
