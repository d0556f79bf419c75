// Date/time axes: the calendar and pattern formatter, time ticks in seconds and calendar ticks.
#include "charts/SDL_Scale.h"
#include "charts/SDL_ScaleDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TSize Measure(const AnsiString& s) {
    return TSize(static_cast<int>(s.size()) * 6, 13);
}

// The label type is set before the range, so the range setters already act under the date or time
// rules.
std::unique_ptr<TScale> MakeScale(TFigType type, double low, double high, int minTicks,
                                  TScaleType orient = sctXT) {
    auto s = std::make_unique<TScale>(nullptr);
    s->SetBounds(0, 0, 600, 600);
    s->SetScaleType(orient);
    s->SetLabelType(type);
    s->SetRangeLow(low);
    s->SetRangeHigh(high);
    s->SetMinTicks(minTicks);
    return s;
}

std::vector<AnsiString> Labels(const TScalePlan& p) {
    std::vector<AnsiString> v;
    for (const TScaleMark& m : p.Marks)
        if (m.HasLabel) v.push_back(m.Label.Text);
    return v;
}

// Only marks that carry a separate date line, in plan order.
std::vector<AnsiString> Dates(const TScalePlan& p) {
    std::vector<AnsiString> v;
    for (const TScaleMark& m : p.Marks)
        if (m.HasDate) v.push_back(m.Date.Text);
    return v;
}

std::vector<double> Majors(const TScalePlan& p) {
    std::vector<double> v;
    for (const TScaleMark& m : p.Marks)
        if (m.Major) v.push_back(m.Value);
    return v;
}

// Counts the marks of one kind, major or minor.
int Count(const TScalePlan& p, bool major) {
    return static_cast<int>(
        std::count_if(p.Marks.begin(), p.Marks.end(), [&](const TScaleMark& m) { return m.Major == major; }));
}

const double kDay = SdlDate::EncodeDay(2023, 3, 15); // a Wednesday at midnight

TEST(ScaleCalendar, DayNumbersAndDecoding) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and the day before the epoch is -1.
    EXPECT_EQ(SdlDate::DayNumber(1899, 12, 30), 0);
    EXPECT_EQ(SdlDate::DayNumber(1900, 1, 1), 2);
    EXPECT_EQ(SdlDate::DayNumber(2000, 1, 1), 36526);
    EXPECT_EQ(SdlDate::DayNumber(1899, 12, 29), -1);
    struct Case {
        const char* name;
        double value;
        std::int64_t year;
        int month, day, hour, minute, second, msec;
    };
    // A negative value counts whole days back and keeps a positive time of day: -0.75 is day -1
    // plus 0.25, which is 29 December at 06:00. A value within one millisecond below 1 rounds up
    // into 31 December at 00:00.
    const Case cases[] = {
        {"epoch", 0, 1899, 12, 30, 0, 0, 0, 0},
        {"noise around 0 counts as 0", -1e-9, 1899, 12, 30, 0, 0, 0, 0},
        {"negative date keeps a positive time of day", -0.75, 1899, 12, 29, 6, 0, 0, 0},
        {"two days before at 18:00", -1.25, 1899, 12, 28, 18, 0, 0, 0},
        {"millisecond carry into the next day", 1 - 1e-11, 1899, 12, 31, 0, 0, 0, 0},
        {"leap day", SdlDate::EncodeDay(2024, 2, 29) + 0.5, 2024, 2, 29, 12, 0, 0, 0},
        {"milliseconds", 0.5 + 0.789 / 86400, 1899, 12, 30, 12, 0, 0, 789},
    };
    for (const Case& c : cases) {
        const SdlDate::TDateParts p = SdlDate::Decode(c.value);
        EXPECT_EQ(p.Year, c.year) << c.name;
        EXPECT_EQ(p.Month, c.month) << c.name;
        EXPECT_EQ(p.Day, c.day) << c.name;
        EXPECT_EQ(p.Hour, c.hour) << c.name;
        EXPECT_EQ(p.Minute, c.minute) << c.name;
        EXPECT_EQ(p.Second, c.second) << c.name;
        EXPECT_EQ(p.MSec, c.msec) << c.name;
    }
}

TEST(ScaleCalendar, Patterns) {
    const double t = kDay + (13 * 3600 + 5 * 60 + 9.25) / 86400; // 13:05:09.250
    struct Case {
        const char* pattern;
        AnsiString text;
    };
    // Quoted text is copied as it stands. "h" drops the leading zero, "am/pm" switches to a
    // 12-hour clock, "zz" gives milliseconds and "mmm" the short month name.
    const Case cases[] = {
        {"hh\":\"nn", "13:05"},
        {"h\"h\"nn", "13h05"},
        {"h am/pm", "1 pm"},
        {"h\":\"nn\".\"ss.zz am/pm", "1:05.09.250 pm"},
        {"hh:nn:ss.zz", "13:05:09.250"},
        {"dd\"-\"mmm\"-\"yyyy", "15-" + SdlDate::ShortMonthName(3) + "-2023"},
        {"yy\"/\"mm\"/\"dd", "23/03/15"},
        {"mm\".\"dd", "03.15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlDate::FormatCalendar(c.pattern, t), c.text) << c.pattern;
    // Negative days still show a positive time of day, and midnight on a 12-hour clock reads "12
    // am".
    EXPECT_EQ(SdlDate::FormatCalendar("hh:nn", -0.75), "06:00");
    EXPECT_EQ(SdlDate::FormatCalendar("h am/pm", kDay), "12 am");
}

TEST(ScaleTime, HourWithTwentyMinuteSteps) {
    auto s = MakeScale(ftTime, 0, 3600, 3);
    const TScalePlan p = s->Plan(Measure);
    // One hour with MinTicks 3 is split into 1200-second steps. Each time label carries a leading
    // space in the sign position.
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{" 00:00:00", " 00:20:00", " 00:40:00", " 01:00:00"}));
    // Six minor intervals per step: minor ticks every 200 s.
    EXPECT_EQ(Count(p, false), 19);
    EXPECT_NEAR(p.Marks[1].Value - p.Marks[0].Value, 200, 1e-9);
}

TEST(ScaleTime, MillisecondLabelsAndTheCarry) {
    auto s = MakeScale(ftTime, 0, 0.01, 3);
    const std::vector<AnsiString> labels = Labels(s->Plan(Measure));
    // 0..0.01 seconds gives six labels 0.002 apart, with milliseconds shown.
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[1], " 00:00:00.002");
    EXPECT_EQ(labels[5], " 00:00:00.010");
    // A tick just below a whole second reads as that second, never as 1000 ms.
    auto t = MakeScale(ftTime, 0.99, 1.01, 2);
    for (const AnsiString& l : Labels(t->Plan(Measure)))
        EXPECT_EQ(l.find("1000"), AnsiString::npos) << l;
    EXPECT_EQ(Labels(t->Plan(Measure))[1], " 00:00:01.000");
    auto n = MakeScale(ftTime, -2, 0, 2);
    // A negative time shows '-' in the sign position instead of the space.
    EXPECT_EQ(Labels(n->Plan(Measure)).front(), "-00:00:02");
}

TEST(ScaleTime, MoreThanThreeDaysFallsBackToNumbers) {
    // 300000 seconds is more than three days (259200 s), so the labels fall back to plain numbers
    // without ':'.
    auto s = MakeScale(ftTime, 0, 300000, 3);
    for (const AnsiString& l : Labels(s->Plan(Measure)))
        EXPECT_EQ(l.find(':'), AnsiString::npos) << l;
}

TEST(ScaleDateTime, Refusals) {
    // A date-time range with low above high gives no marks and a single message.
    auto s = MakeScale(ftDateTime, kDay + 1, kDay, 3);
    TScalePlan p = s->Plan(Measure);
    EXPECT_TRUE(p.Marks.empty());
    ASSERT_EQ(p.Message.size(), 1u);
    EXPECT_EQ(p.Message[0].Text, "invalid DateTime scale");

    // On a vertical axis the message is split over three lines. The first, 7 characters wide, ends
    // 2 pixels left of the axis, and the lines are 13 pixels apart.
    auto v = MakeScale(ftDateTime, kDay + 1, kDay, 3, sctYR);
    p = v->Plan(Measure);
    ASSERT_EQ(p.Message.size(), 3u);
    EXPECT_EQ(p.Message[1].Text, "DateTime");
    EXPECT_EQ(p.Message[0].At.x, p.AxisX - 2 - 7 * 6);
    EXPECT_EQ(p.Message[1].At.y - p.Message[0].At.y, 13);

    // On this horizontal axis a two-second range is refused with the below-one-second message.
    auto h = MakeScale(ftDateTime, kDay, kDay + 2.0 / 86400, 3);
    p = h->Plan(Measure);
    EXPECT_TRUE(p.Marks.empty());
    ASSERT_EQ(p.Message.size(), 1u);
    EXPECT_EQ(p.Message[0].Text, "DateTime range is below 1 second");
}

TEST(ScaleDateTime, TenMinutesInTwoMinuteSteps) {
    // Ten minutes are labelled in two-minute steps as hours and minutes.
    auto s = MakeScale(ftDateTime, kDay, kDay + 10.0 / 1440, 3);
    const TScalePlan p = s->Plan(Measure);
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"00:00", "00:02", "00:04", "00:06", "00:08", "00:10"}));
}

TEST(ScaleDateTime, TwoSecondsOnAVerticalAxisInHundredths) {
    auto s = MakeScale(ftDateTime, kDay, kDay + 2.0 / 86400, 3, sctYL);
    // With dtNone no date line is shown. The vertical two-second axis takes half-second labels
    // with milliseconds.
    s->GetDateFormat()->SetDateForTime(dtNone);
    const TScalePlan p = s->Plan(Measure);
    EXPECT_TRUE(p.Message.empty());
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"00:00:00.000", "00:00:00.500", "00:00:01.000",
                                                  "00:00:01.500", "00:00:02.000"}));
    EXPECT_EQ(Count(p, false), 16); // minor ticks every 0.1 s
}

TEST(ScaleDateTime, OneDatePerDayOverThirtySixHours) {
    // 12:00 on the 15th to 00:00 on the 17th, in 12-hour steps, gives four majors. With the
    // default one date per day, three of them carry a date line.
    auto s = MakeScale(ftDateTime, kDay + 0.5, kDay + 2, 3);
    const TScalePlan p = s->Plan(Measure);
    const std::vector<double> majors = Majors(p);
    ASSERT_EQ(majors.size(), 4u);
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"12:00", "00:00", "12:00", "00:00"}));
    const AnsiString mar = SdlDate::ShortMonthName(3);
    EXPECT_EQ(Dates(p),
              (std::vector<AnsiString>{"15-" + mar + "-2023", "16-" + mar + "-2023", "17-" + mar + "-2023"}));
    // The date line sits one text height further from the axis than the label.
    for (const TScaleMark& m : p.Marks) {
        if (m.HasDate) {
            EXPECT_EQ(m.Date.At.y, m.Label.At.y + 13);
        }
    }
}

TEST(ScaleDateTime, TimeFormatsPerUnit) {
    struct Case {
        const char* name;
        TTimeFormat format;
        double span; // days
        AnsiString second;
    };
    // The second label shows each time format for hours, minutes and seconds. A span of 31 seconds
    // gives 10-second steps.
    const Case cases[] = {
        {"hours, HHhMM", tfHHhMM, 1, "8h"},
        {"hours, AMPM", tfAMPM, 1, "8 am"},
        {"minutes, HHhMM", tfHHhMM, 10.0 / 1440, "0h02"},
        {"minutes, AMPM", tfAMPM, 10.0 / 1440, "12:02 am"},
        {"seconds, HHMMSS", tfHHMMSS, 31.0 / 86400, "00:00:10"},
        {"seconds, AMPM", tfAMPM, 31.0 / 86400, "12:00.10 am"},
    };
    for (const Case& c : cases) {
        auto s = MakeScale(ftDateTime, kDay, kDay + c.span, 3);
        s->GetDateFormat()->SetTimeFormat(c.format);
        const std::vector<AnsiString> labels = Labels(s->Plan(Measure));
        ASSERT_GE(labels.size(), 2u) << c.name;
        EXPECT_EQ(labels[1], c.second) << c.name;
    }
}

TEST(ScaleDateTime, DayTicksAndDatePatterns) {
    struct Case {
        const char* name;
        TDateOrder order;
        TYearLength year;
        bool monthName;
        char sep;
        AnsiString first;
    };
    const AnsiString mar = SdlDate::ShortMonthName(3);
    const Case cases[] = {
        {"day month year", doDDMMYY, ylYYYY, true, '-', "14-" + mar + "-2023"},
        {"month day two-digit year", doMMDDYY, ylYY, false, '/', "03/14/23"},
        {"year month day", doYYMMDD, ylYYYY, false, '.', "2023.03.14"},
        {"year month day without a year", doYYMMDD, ylNone, false, '.', "03.14"},
        {"day month without a year", doDDMMYY, ylNone, true, ' ', "14 " + mar},
    };
    for (const Case& c : cases) {
        // Two-day steps counted from 1 January: 14 March is day 72, a multiple of 2.
        auto s = MakeScale(ftDateTime, kDay - 1, kDay + 5, 3);
        TDTLabel* f = s->GetDateFormat();
        f->SetDateOrder(c.order);
        f->SetYearLength(c.year);
        f->SetMonthName(c.monthName);
        f->SetDateSeparator(c.sep);
        const TScalePlan p = s->Plan(Measure);
        ASSERT_FALSE(Labels(p).empty()) << c.name;
        EXPECT_EQ(Labels(p)[0], c.first) << c.name;
        EXPECT_EQ(Majors(p).size(), 4u) << c.name; // step 2 days
    }
}

TEST(ScaleDateTime, MonthAndYearTicks) {
    // January 10 to December 31 gives three-month steps: only April, July and October fall inside
    // the range with labels, and the test expects 8 short month ticks.
    auto m = MakeScale(ftDateTime, SdlDate::EncodeDay(2023, 1, 10), SdlDate::EncodeDay(2023, 12, 31), 3);
    m->GetDateFormat()->SetMonthName(false);
    TScalePlan p = m->Plan(Measure);
    // Three-month steps from January: April, July, October labelled; the other months short.
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"04-2023", "07-2023", "10-2023"}));
    EXPECT_EQ(Count(p, false), 8);

    // 1990..2030 is labelled in ten-year steps from 2000.
    auto y = MakeScale(ftDateTime, SdlDate::EncodeDay(1990, 6, 1), SdlDate::EncodeDay(2030, 1, 1), 3);
    p = y->Plan(Measure);
    EXPECT_EQ(Labels(p), (std::vector<AnsiString>{"2000", "2010", "2020", "2030"}));
}

} // namespace
