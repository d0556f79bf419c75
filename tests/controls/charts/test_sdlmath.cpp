// Chart math: tick raster rows, number texts, automatic decimal places and integer rounding.
#include "charts/SDL_math.h"
#include "common/Separators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(SDLMath, ExtendedIsEightyBits) {
    // A 64-bit mantissa means the 80-bit extended format, whose range the 1e4000L value in
    // SwapsExchange needs.
    EXPECT_EQ(std::numeric_limits<Extended>::digits, 64);
}

TEST(SDLMath, CalcScaleTicksRows) {
    struct Case {
        const char* name;
        int nTicks;
        Extended low, high;
        Extended step, first;
        WORD minor;
    };
    // Each expected step is 1, 2 or 5 times a power of ten and never above the span divided by
    // nTicks. A step led by 2 gets 4 minor ticks; 1 and 5 get 5. The first tick is the first
    // multiple of the step at or past low in the direction of travel, for example -0.4 for low
    // -0.5, or 5 for low 3.
    const Case cases[] = {
        {"raw 33.3 gives 20", 3, 0, 100, 20, 0, 4},
        {"raw 5 falls to 2", 2, 0, 10, 2, 0, 4},
        {"raw 2 falls to 1", 5, 0, 10, 1, 0, 5},
        {"raw 10 keeps 10", 10, 0, 100, 10, 0, 5},
        {"downwards", 3, 100, 0, -20, 100, 4},
        {"raw 0.24 across zero", 5, -0.5L, 0.7L, 0.2L, -0.4L, 4},
        {"raw 5e-3 gives 2e-3", 2, 0, 0.01L, 0.002L, 0, 4},
        {"raw 1e-2 keeps 1e-2", 3, 0, 0.03L, 0.01L, 0, 5},
        {"raw 1000 keeps 1000", 4, 0, 4000, 1000, 0, 5},
        {"raw 7 gives 5", 2, 3, 17, 5, 5, 5},
        {"first tick within a thousandth of a step", 3, 20.00001L, 120, 20, 20, 4},
    };
    for (const Case& c : cases) {
        // Outputs start at -1, so a call that failed to write them would not pass by chance.
        Extended first = -1, step = -1;
        WORD minor = 0;
        CalcScaleTicks(c.nTicks, first, step, c.low, c.high, minor);
        // Step is checked to a relative tolerance, because the rows range from 0.002 to 1000; the
        // first tick is checked to an absolute one.
        EXPECT_NEAR(static_cast<double>(step), static_cast<double>(c.step),
                    1e-12 * std::fabs(static_cast<double>(c.step)))
            << c.name;
        EXPECT_NEAR(static_cast<double>(first), static_cast<double>(c.first), 1e-9) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST(SDLMath, CalcScaleTicksEqualEnds) {
    Extended first = 0, step = 1;
    WORD minor = 0;
    // Equal ends give step 0, the first tick at the common value, and 1 for minor.
    CalcScaleTicks(3, first, step, 7, 7, minor);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(minor, 1);
}

TEST(SDLMath, CalcScaleTicksEndsWhenTheStepIsBelowThePrecisionOfLow) {
    Extended first = 0, step = 0;
    WORD minor = 0;
    const Extended low = 1e25L;
    // The span is one unit in the last place at 1e25, below any step that changes low. The call
    // must still end, and only a positive step with a first tick near low is checked.
    CalcScaleTicks(20, first, step, low, std::nextafter(low, Extended(2e25L)), minor);
    EXPECT_GT(step, 0);
    EXPECT_LE(first, low + 2 * step);
}

TEST(SDLMath, FormatScaleNumberRows) {
    struct Case {
        const char* name;
        int width, decimals;
        double value;
        const char* text;
    };
    // Decimals of 0 or more give fixed notation, right-aligned in width and never cut. Decimals of
    // -1 give a two-digit exponent and -3 a four-digit one, with a blank in place of a plus sign.
    // An exponent too large for two digits gives eight asterisks.
    const Case cases[] = {
        {"fixed, width 1", 1, 2, 3.14159, "3.14"},
        {"fixed, right-aligned", 8, 1, -2.25, "    -2.2"},
        {"fixed, never cut", 2, 3, 1234.5, "1234.500"},
        {"two-digit exponent", 1, -1, 1.5e12, " 1.5E+12"},
        {"negative small", 1, -1, -2.5e-7, "-2.5E-07"},
        {"exponent too large", 1, -1, 1.5e120, "********"},
        {"four exponent digits", 1, -3, 1.5e12, " 1.5E+0012"},
        {"field of width + 2", 10, -1, 1.5e12, "   1.5E+12"},
    };
    for (const Case& c : cases) {
        AnsiString text;
        FormatScaleNumber(c.width, c.decimals, text, c.value);
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(SDLMath, FormatFloatFieldRows) {
    struct Case {
        const char* name;
        int width, decimals;
        Extended value;
        const char* text;
    };
    // A negative width pads with zeros after the sign up to its absolute value. Decimals of -2
    // trim the exponent to two digits and overflow to asterisks, while -1 keeps four digits even
    // for 1e120.
    const Case cases[] = {
        {"leading zeros, negative", -6, 1, -3.5L, "-003.5"},
        {"leading zeros, positive", -6, 1, 3.5L, "0003.5"},
        {"leading zeros of -12.5", -7, 1, -12.5L, "-0012.5"},
        {"blanks", 6, 1, -3.5L, "  -3.5"},
        {"trimmed by -2", 1, -2, 1.5e12L, " 1.5E+12"},
        {"trimmed overflow", 1, -2, -1.5e120L, "********"},
        {"-1 keeps four digits", 1, -1, 1.5e12L, " 1.5E+0012"},
        {"-1 keeps four digits of 1e120", 1, -1, 1.5e120L, " 1.5E+0120"},
    };
    for (const Case& c : cases) {
        AnsiString text;
        FormatFloatField(c.width, c.decimals, text, c.value);
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// Labels are texts on screen: under a decimal-comma locale both routines write the comma, and
// nothing else of the text changes.
TEST(SDLMath, LabelsUseTheUsersDecimalSeparator) {
    struct Case {
        const char* name;
        bool field; // FormatFloatField rather than FormatScaleNumber
        int width, decimals;
        Extended value;
        const char* text;
    };
    const Case cases[] = {
        {"fixed", false, 1, 1, 20.0L, "20,0"},
        {"fixed, two places", true, 1, 2, 250.0L, "250,00"},
        {"fixed, right-aligned", false, 8, 1, -2.25L, "    -2,2"},
        {"leading zeros", true, -6, 1, -3.5L, "-003,5"},
        {"no places", false, 1, 0, 1234.0L, "1234"},
        {"scientific", false, 1, -1, 1.5e12L, " 1,5E+12"},
        {"scientific, four digits", true, 1, -1, -2e6L, "-2,0E+0006"},
        {"exponent too large", false, 1, -1, 1.5e120L, "********"},
    };
    // The comma serves as the decimal separator while this object lives, which covers the whole
    // loop.
    const TSeparatorScope comma(',', '.');
    for (const Case& c : cases) {
        AnsiString text;
        if (c.field)
            FormatFloatField(c.width, c.decimals, text, c.value);
        else
            FormatScaleNumber(c.width, c.decimals, text, static_cast<double>(c.value));
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(SDLMath, AutoDecPlacesRows) {
    struct Case {
        const char* name;
        int dec;
        Extended a, b;
        int result;
    };
    // -2 and -3 ask for automatic places, and other values come back unchanged. Only the span
    // between a and b counts, whichever is larger: 100 gives 0, 1 gives 2, 0.01 gives 4, and 1e6
    // or 1e-4 give -1 for scientific notation.
    const Case cases[] = {
        {"range 100", -2, 0, 100, 0},     {"range 1e6", -2, 0, 1e6L, -1},
        {"range 1e-4", -2, 0, 1e-4L, -1}, {"range 0.01", -2, 0, 0.01L, 4},
        {"range 0.05", -3, 0.05L, 0, 3},  {"range 0.1", -2, 0, 0.1L, 3},
        {"range 1", -2, 0, 1, 2},         {"range 10", -2, 5, 15, 1},
        {"range 50", -2, 0, 50, 0},       {"fixed places are kept", 3, 0, 1e9L, 3},
        {"-1 is kept", -1, 0, 0.01L, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoDecPlaces(c.dec, c.a, c.b), c.result) << c.name;
}

TEST(SDLMath, AutoDecPlacesLogRows) {
    struct Case {
        const char* name;
        int dec;
        Extended a, b;
        int result;
    };
    // The places follow the smaller end: 0.01 gives 3, 0.5 gives 1, and 1 gives 0. A huge or tiny
    // ratio of the ends gives -1. Here -3 is returned unchanged.
    const Case cases[] = {
        {"smallest end 0.01", -2, 0.01L, 10, 3}, {"smallest end 0.5", -2, 100, 0.5L, 1},
        {"from 1 up", -2, 1, 1000, 0},           {"huge", -2, 1, 2e6L, -1},
        {"tiny", -2, 1, 1.00001L, -1},           {"-3 is not automatic here", -3, 0.01L, 10, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoDecPlacesLog(c.dec, c.a, c.b), c.result) << c.name;
}

TEST(SDLMath, SignCountsZeroPositive) {
    // Zero and negative zero both count as positive.
    EXPECT_EQ(Sign(0.0), 1);
    EXPECT_EQ(Sign(-0.0), 1);
    EXPECT_EQ(Sign(3), 1);
    EXPECT_EQ(Sign(-1e-300), -1);
}

TEST(SDLMath, FloorAndCeilRows) {
    struct Case {
        const char* name;
        double x;
        int floor, ceil;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"2.5", 2.5, 2, 3},
        {"-2.5", -2.5, -3, -2},
        {"-0.5", -0.5, -1, 0},
        {"3.5", 3.5, 3, 4},
        {"whole 4", 4.0, 4, 4},
        {"whole -7", -7.0, -7, -7},
        {"zero", 0.0, 0, 0},
        {"just below the top", 2147483647.25, 2147483647, INT_MAX},
        {"beyond the top", 3e9, INT_MAX, INT_MAX},
        {"beyond the bottom", -3e9, INT_MIN, INT_MIN},
        {"infinity", inf, INT_MAX, INT_MAX},
        {"minus infinity", -inf, INT_MIN, INT_MIN},
        {"NaN", std::nan(""), INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorInt(c.x), c.floor) << c.name;
        EXPECT_EQ(CeilInt(c.x), c.ceil) << c.name;
    }
}

TEST(SDLMath, SwapsExchange) {
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    double x = 1.5, y = -2.5;
    SwapDouble(x, y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);
    // 1e4000L only fits in the extended format, so the swap must keep the full value.
    Extended p = 1e4000L, q = 3;
    SwapExtended(p, q);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(q, 1e4000L);
}

} // namespace
