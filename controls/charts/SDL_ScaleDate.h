// Calendar and date-time label formatting of the axis scales: serial days since 30 December 1899.
#pragma once

#include "vcl/Classes.h"

#include <cstdint>

namespace SdlDate {

// A calendar value split into its parts; Year may be below 1 or above 9999 (proleptic Gregorian).
struct TDateParts {
    std::int64_t Year = 1899;
    int Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Day number of a calendar date: days since 30 December 1899 (negative before it).
std::int64_t DayNumber(std::int64_t year, int month, int day);
// The serial value of midnight of that date.
double EncodeDay(std::int64_t year, int month, int day);
// Splits a serial value, rounded to whole milliseconds first; the time of day is never negative
// (-0.75 is 29 December 1899, 06:00). Values within 1e-8 of 0 count as 0.
TDateParts Decode(double value);
int DaysInMonth(std::int64_t year, int month);

// Abbreviation of month 1..12 in the user's locale (English when the locale has none).
AnsiString ShortMonthName(int month);

// Applies a date-time pattern: yyyy yy mmm mm m dd d hh h nn n ss s zz (three digits of
// milliseconds, as zzz) am/pm (lower case; makes h and hh a 12-hour clock), text in double or
// single quotes copied; other characters are copied as they are.
AnsiString FormatCalendar(const AnsiString& pattern, double value);

} // namespace SdlDate
