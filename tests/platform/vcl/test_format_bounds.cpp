// Format, number and date formatting at the extremes: bounded text, the class library's result or
// a clear error, never undefined behaviour (this table also runs under the sanitizers).
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// One row of the Format table: the pattern, its arguments, the length the result must have, and
// the text it must end with.
struct TBoundCase {
    const char* Name;
    AnsiString Format;
    std::vector<TVarRec> Args;
    std::size_t Length; // length of the result
    AnsiString Ends;    // the result ends so
};

class FormatBounds : public testing::TestWithParam<TBoundCase> {};

// The check needs only the length and the tail, because a result can be MaxFormatWidth characters
// long. A failure prints just the first 80 characters.
TEST_P(FormatBounds, TextStaysBounded) {
    const TBoundCase& c = GetParam();
    const AnsiString text = Format(c.Format, c.Args);
    EXPECT_EQ(text.size(), c.Length) << text.substr(0, 80);
    // Guards the substr below against an Ends longer than the result.
    ASSERT_GE(text.size(), c.Ends.size());
    EXPECT_EQ(text.substr(text.size() - c.Ends.size()), c.Ends);
}

// The bound that every too-large width or precision is cut to.
const std::size_t W = MaxFormatWidth;

// Worked rows follow. "%1048575d" of 7 gives W characters ending " 7", and an added "|" makes W +
// 1. "%.1048575d" of -7 gives the minus sign plus W digits, so W + 1. A width of -100 given by *
// adds no padding at all, so the result is "7". The three 4096-wide fields also give W characters
// each. %.2f of DBL_MAX gives its 309 integer digits plus ".00", which is 312. %n of -DBL_MAX adds
// the sign and 102 separators between 103 groups of three, which is 415. A fixed precision stops
// at 18 decimals, so 1.5 comes out 20 characters long.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatBounds,
    testing::Values(TBoundCase{"HugeWidth", "%1048575d", {7}, W, " 7"},
                    TBoundCase{"WidthPastInt", "%99999999999999999999d", {7}, W, " 7"},
                    TBoundCase{"HugeZeroWidth", "%01048575d", {-7}, W, "007"},
                    TBoundCase{"HugeIndexedWidth", "%0:1048575d|", {7}, W + 1, "7|"},
                    TBoundCase{"StarWidth", "%*d", {INT_MAX, 7}, W, " 7"},
                    TBoundCase{"NegativeStarWidth", "%*d", {-100, 7}, 1, "7"},
                    TBoundCase{"StarWidthString", "%-*s|", {1 << 30, "ab"}, W + 1, " |"},
                    TBoundCase{"HugePrecisionInteger", "%.1048575d", {-7}, W + 1, "007"},
                    TBoundCase{"StarPrecisionHex", "%.*x", {INT_MAX, 255}, W, "0FF"},
                    TBoundCase{"HugePrecisionFixed", "%.1048575f", {1.5}, 20, "1.500000000000000000"},
                    TBoundCase{"HugePrecisionScientific", "%.*e", {1 << 30, 1.5}, 24, "E+000"},
                    TBoundCase{"HugePrecisionGeneral", "%.1048575g", {1.5}, 3, "1.5"},
                    TBoundCase{"HugeStringPrecisionOnlyCuts", "%.99999999999999999999s", {"abc"}, 3, "abc"},
                    TBoundCase{"RepeatedWideFields", "%0:4096d%0:4096d%0:4096d", {1}, 3 * W, "1"},
                    TBoundCase{"FixedOfLargestDouble", "%.2f", {DBL_MAX}, 312, ".00"},
                    TBoundCase{"NumberOfLargestDouble", "%n", {-DBL_MAX}, 415, ".00"},
                    // Rounded toward zero, and with more digits, where the nearest text would not
                    // read back.
                    TBoundCase{"ScientificOfLargestDouble", "%e", {DBL_MAX}, 21, "1.79769313486231E+308"},
                    TBoundCase{"GeneralOfLargestDouble", "%g", {DBL_MAX}, 22, "1.7976931348623157E308"},
                    TBoundCase{"MoneyOfSmallestDouble", "%m", {-4.9e-324}, 5, "$0.00"},
                    TBoundCase{"FixedOfInfinity", "%8.3f", {HUGE_VAL}, 8, "     INF"},
                    TBoundCase{"UnsignedOfLargest", "%u", {~0ULL}, 20, "18446744073709551615"},
                    TBoundCase{"IntegerOfSmallest", "%d", {LLONG_MIN}, 20, "-9223372036854775808"}),
    [](const testing::TestParamInfo<TBoundCase>& info) { return AnsiString(info.param.Name); });

// A format of a thousand wide fields is cut where asked, and no more is built.
TEST(FormatBounds, CutToAMaximumLength) {
    // The format repeats a field of the largest width a thousand times, so an uncut result would
    // be far longer than the cut asked for.
    AnsiString format;
    for (int i = 0; i < 1000; ++i)
        format += "%0:1048575d";
    EXPECT_EQ(Format(format, {7}, 256).size(), 256u);
    // The third argument is the maximum length: "ab1cd" is cut to its first three characters, and
    // a limit above the full length leaves the text whole.
    EXPECT_EQ(Format("ab%dcd", {1}, 3), "ab1");
    EXPECT_EQ(Format("ab%dcd", {1}, 100), "ab1cd");
    // An unknown field type such as %q is kept as written, and the text after it is cut to the
    // limit like any other.
    EXPECT_EQ(Format("ab%qcd", {1}, 4), "ab%q"); // a bad field keeps the rest, cut as well
}

// One value and the exact text FloatToStr must give for it.
struct TFloatTextCase {
    const char* Name;
    double Value;
    AnsiString Expected;
};

class FloatToStrExtremes : public testing::TestWithParam<TFloatTextCase> {};

// NaN and the infinities only compare text. Every finite value must also read back to within a
// relative 5e-15 of itself.
TEST_P(FloatToStrExtremes, GivesTheClassLibraryText) {
    const double v = GetParam().Value;
    const AnsiString text = FloatToStr(v);
    EXPECT_EQ(text, GetParam().Expected);
    // A finite value reads back finite, within its fifteen digits.
    if (std::isfinite(v)) {
        const double back = StrToFloat(text);
        EXPECT_TRUE(std::isfinite(back)) << text;
        // The tolerance scales with the value's size, so it is relative; for zero it asks for an
        // exact match.
        EXPECT_LE(std::fabs(back - v), 5e-15 * std::fabs(v)) << text;
    }
}

// DBL_MAX and its neighbour need seventeen digits, while 1.79769313486231e308 stays within range
// at fifteen. 999999999999999 still prints in full, but 1e15 has sixteen digits and switches to
// "1E15". Negative zero prints as "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrExtremes,
    // Fifteen digits of the largest doubles round past the range: these take seventeen.
    testing::Values(TFloatTextCase{"Largest", DBL_MAX, "1.7976931348623157E308"},
                    TFloatTextCase{"LargestNegative", -DBL_MAX, "-1.7976931348623157E308"},
                    TFloatTextCase{"BelowLargest", std::nextafter(DBL_MAX, 0.0), "1.7976931348623155E308"},
                    TFloatTextCase{"LargestThatRoundsInRange", 1.79769313486231e308, "1.79769313486231E308"},
                    TFloatTextCase{"SmallestNormal", DBL_MIN, "2.2250738585072E-308"},
                    TFloatTextCase{"SmallestSubnormal", 4.9406564584124654e-324, "4.94065645841247E-324"},
                    TFloatTextCase{"FifteenDigits", 999999999999999.0, "999999999999999"},
                    TFloatTextCase{"SixteenDigits", 1e15, "1E15"}, TFloatTextCase{"NegativeZero", -0.0, "0"},
                    TFloatTextCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "NAN"},
                    TFloatTextCase{"Infinity", HUGE_VAL, "INF"},
                    TFloatTextCase{"NegativeInfinity", -HUGE_VAL, "-INF"}),
    [](const testing::TestParamInfo<TFloatTextCase>& info) { return AnsiString(info.param.Name); });

// An empty Expected means FormatDateTime must throw EConvertError for that value.
struct TDateExtremeCase {
    const char* Name;
    double Value;
    AnsiString Expected; // empty: EConvertError
};

class FormatDateTimeExtremes : public testing::TestWithParam<TDateExtremeCase> {};

// One pattern covers every field, down to milliseconds and the weekday name.
TEST_P(FormatDateTimeExtremes, FormatsOrRefusesClearly) {
    const TDateExtremeCase& c = GetParam();
    if (c.Expected.empty()) {
        EXPECT_THROW(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz dddd", c.Value), EConvertError);
    } else {
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz dddd", c.Value), c.Expected);
    }
    // The decoding functions never fail: they take the nearest date of the range.
    WORD y, m, d, h, n, s, ms;
    // Decoding may not throw even where formatting does; its results must stay within the
    // calendar's ranges.
    DecodeDate(c.Value, y, m, d);
    DecodeTime(c.Value, h, n, s, ms);
    EXPECT_GE(y, 1);
    EXPECT_LE(y, 9999);
    if (!c.Expected.empty()) {
        // The decoded fields are rebuilt in the same layout without the weekday and compared with
        // the start of Expected. For Epoch that gives "1899-12-30 00:00:00.000".
        const AnsiString decoded = Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d", {y, m, d, h, n, s, ms});
        EXPECT_EQ(decoded, c.Expected.substr(0, decoded.size()));
    }
    EXPECT_GE(m, 1);
    EXPECT_LE(m, 12);
    EXPECT_GE(d, 1);
    EXPECT_LE(d, 31);
    EXPECT_LE(h, 23);
    EXPECT_GE(DayOfWeek(c.Value), 1);
    EXPECT_LE(DayOfWeek(c.Value), 7);
}

// Zero is 1899-12-30. A negative value takes its whole part as the day and the size of its
// fraction as the time, so -693593.25 is 0001-01-01 06:00. A fraction of 1 - 1e-11 rounds to 24:00
// and moves on to the next midnight, in both directions. -(2 - 1e-11) starts on 1899-12-29 and
// carries to the 30th. Past 693592 the 1e-11 is lost in the double, so the values are already
// whole days. With 3e-10 the negative value keeps its fraction, and day 0001-01-02 carries to
// 01-03. 9.3e18 lies beyond the range of a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDateTimeExtremes,
    testing::Values(
        TDateExtremeCase{"Epoch", 0.0, "1899-12-30 00:00:00.000 Saturday"},
        TDateExtremeCase{"LastDay", 2958465.5, "9999-12-31 12:00:00.000 Friday"},
        TDateExtremeCase{"FirstDay", -693593.25, "0001-01-01 06:00:00.000 Monday"},
        TDateExtremeCase{"PastLastDay", 2958466.0, ""}, TDateExtremeCase{"BeforeFirstDay", -693594.0, ""},
        TDateExtremeCase{"Huge", 1e300, ""}, TDateExtremeCase{"HugeNegative", -1e300, ""},
        TDateExtremeCase{"Largest", DBL_MAX, ""}, TDateExtremeCase{"IntegerEdge", 9.3e18, ""},
        // A time that rounds to 24:00 is the next midnight, whatever the date's sign.
        TDateExtremeCase{"BeforeSecondDay", 0 + 1 - 1e-11, "1899-12-31 00:00:00.000 Sunday"},
        TDateExtremeCase{"NegativeBeforeSecondDay", -(0 + 1 - 1e-11), "1899-12-31 00:00:00.000 Sunday"},
        TDateExtremeCase{"BeforeThirdDay", 1 + 1 - 1e-11, "1900-01-01 00:00:00.000 Monday"},
        TDateExtremeCase{"NegativeBeforeEpoch", -(1 + 1 - 1e-11), "1899-12-30 00:00:00.000 Saturday"},
        // Below the double's resolution there: the values are whole days already.
        TDateExtremeCase{"BeforeDay693593", 693592 + 1 - 1e-11, "3798-12-27 00:00:00.000 Thursday"},
        TDateExtremeCase{"NegativeBeforeDay693593", -(693592 + 1 - 1e-11), "0001-01-01 00:00:00.000 Monday"},
        TDateExtremeCase{"NegativeNearFirstDayCarries", -(693592 + 1 - 3e-10),
                         "0001-01-03 00:00:00.000 Wednesday"},
        TDateExtremeCase{"LastDayLateMillisecond", 2958465.99999998, "9999-12-31 23:59:59.998 Friday"},
        TDateExtremeCase{"LastMillisecondRoundsPastLastDay", 2958465.9999999995, ""},
        TDateExtremeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), ""},
        TDateExtremeCase{"Infinity", HUGE_VAL, ""}),
    [](const testing::TestParamInfo<TDateExtremeCase>& info) { return AnsiString(info.param.Name); });

// The pattern's "." and "," stand for the separators of the settings, in every section; quoted
// text stays as written.
class FormatFloatSeparators : public testing::Test {
protected:
    // FormatSettings is global, so it is saved before the separators are swapped. TearDown puts it
    // back for the tests that follow.
    void SetUp() override {
        saved_ = FormatSettings;
        FormatSettings.DecimalSeparator = ',';
        FormatSettings.ThousandSeparator = '.';
    }
    void TearDown() override { FormatSettings = saved_; }
    TFormatSettings saved_;
};

TEST_F(FormatFloatSeparators, EverySectionUsesTheSettings) {
    // The pattern's "," and "." come out as "." and ",": 1234567.5 gives "1.234.567,50".
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5), "1.234.567,50");
    // The second section is used for negatives without a sign: 2.25 rounds up to "2,3" inside the
    // parentheses.
    EXPECT_EQ(FormatFloat("0.0;(0.0)", -2.25), "(2,3)");
    EXPECT_EQ(FormatFloat("0.0;(0.0);'zero'", 0), "zero");
    // The quoted " m." keeps its dot, while the pattern's own dot becomes the decimal comma.
    EXPECT_EQ(FormatFloat("0.00' m.'", 1.5), "1,50 m.");
    EXPECT_EQ(FormatFloat("0.00E+00", 12345), "1,23E+04");
    EXPECT_EQ(FormatFloat("", 1.5), "1,5");
    // The sign, 309 digits and 102 thousand separators, with no decimals.
    EXPECT_EQ(FormatFloat("#,##0", -DBL_MAX).size(), 1u + 309u + 102u);
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    // Format's %f and %n follow the same settings as FormatFloat.
    EXPECT_EQ(Format("%.1f %n", {1.25, 1234.5}), "1,3 1.234,50");
}

// What Format and FloatToStr show under the settings, StrToFloat reads back.
TEST_F(FormatFloatSeparators, ShownNumbersReadBack) {
    // Dividing by v makes the tolerance relative, which works across DBL_MIN to DBL_MAX. None of
    // the values is zero.
    for (const double v : {1.5, -0.001, 123456.789, DBL_MAX, -DBL_MAX, DBL_MIN}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(StrToFloat(Format("%e", {v})) / v, 1.0, 1e-14);
        EXPECT_NEAR(StrToFloat(Format("%g", {v})) / v, 1.0, 1e-14);
        EXPECT_NEAR(StrToFloat(FloatToStr(v)) / v, 1.0, 1e-14);
    }
    // Seventeen digits of DBL_MAX read back exactly, not merely within the tolerance.
    EXPECT_EQ(StrToFloat(FloatToStr(DBL_MAX)), DBL_MAX);
}

} // namespace
