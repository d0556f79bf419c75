// Calendar and date-time label formatting of the axis scales: serial days since 30 December 1899.
#include "charts/SDL_ScaleDate.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

namespace SdlDate {

namespace {
// Decode turns days into whole milliseconds with this factor, so every time part afterwards comes
// from exact integer arithmetic.
constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 1970-01-01 to 1899-12-30.
constexpr std::int64_t kEpochShift = -25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as months 11 and 12 of the previous year, so the leap day falls
    // at the end of the shifted year; for example, 2024-02-10 is counted in year 2023.
    y -= m <= 2;
    // Eras are 400 years of 146097 days; subtracting 399 makes the division round down for
    // negative years, so year -1 lands in era -1 rather than 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year: the month term maps March to 0 and February to 11, and (153 *
    // mp + 2) / 5 adds up the 31/30-day month lengths; April 1 gives (153 + 2) / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the count from the era origin of 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil; writes the date of day z, counted from 1970-01-01, into y, m and d.
void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Year of era 0..399: the subtracted terms remove the leap days counted so far before dividing
    // by 365.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March-based shift: January and February belong to the following civil year.
    y = yoe + era * 400 + (m <= 2);
}

// Pads with zeros to at least width but never truncates, so Digits(2024, 2) is "2024"; a negative
// value keeps its sign before the zeros.
AnsiString Digits(std::int64_t v, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(v));
    return buffer;
}

// Only s is lowered, so word must be written in lower case; a match running past the end of s
// fails.
bool StartsNoCase(const AnsiString& s, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i]; ++i)
        if (at + i >= s.size() ||
            std::tolower(static_cast<unsigned char>(s[at + i])) != static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

std::array<AnsiString, 12> LoadMonthNames() {
    static const char* const english[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<AnsiString, 12> names;
    // The empty locale name takes LC_TIME from the environment; if newlocale fails, every name
    // falls back to English.
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    for (int i = 0; i < 12; ++i) {
        const char* name = loc ? nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc) : nullptr;
        // An empty locale name also falls back to the English abbreviation.
        names[static_cast<std::size_t>(i)] = name && *name ? name : english[i];
    }
    // Freed only after the loop has assigned all twelve names, because the text returned by
    // nl_langinfo_l belongs to loc.
    if (loc) freelocale(loc);
    return names;
}
} // namespace

// 1899-12-30 gives -25569 - (-25569) = 0, and 1970-01-01 gives 0 + 25569 = 25569.
std::int64_t DayNumber(std::int64_t year, int month, int day) {
    return DaysFromCivil(year, month, day) - kEpochShift;
}

double EncodeDay(std::int64_t year, int month, int day) {
    return static_cast<double>(DayNumber(year, month, day));
}

// Gregorian leap rule: 1900 has 28 February days, 2000 has 29; month 0 reads as December and 13 as
// January through the modulo.
int DaysInMonth(std::int64_t year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1 + 12) % 12];
}

TDateParts Decode(double value) {
    if (std::fabs(value) < 1e-8) value = 0;
    // Whole milliseconds first, so 0.9999999 of a second never prints as 1000 ms.
    const double total = std::round(value * static_cast<double>(kMSecsPerDay));
    // Clamping keeps the conversion within the int64 range, which ends just above 9.22e18.
    const double limit = 9.0e18;
    const std::int64_t ms = static_cast<std::int64_t>(total > limit    ? limit
                                                      : total < -limit ? -limit
                                                                       : total);
    // C++ division truncates toward zero, so a negative remainder is moved into the previous day;
    // -1.25 gives -108000000 ms, which becomes day -2 at 18:00.
    std::int64_t days = ms / kMSecsPerDay, rest = ms % kMSecsPerDay;
    if (rest < 0) {
        rest += kMSecsPerDay;
        --days;
    }
    TDateParts p;
    // days counts from 1899-12-30; adding kEpochShift rebases it on 1970-01-01 for CivilFromDays.
    CivilFromDays(days + kEpochShift, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(rest / 3600000);
    p.Minute = static_cast<int>(rest / 60000 % 60);
    p.Second = static_cast<int>(rest / 1000 % 60);
    p.MSec = static_cast<int>(rest % 1000);
    return p;
}

AnsiString ShortMonthName(int month) {
    // The locale is read once, on the first call, and the cached names serve every later call.
    static const std::array<AnsiString, 12> names = LoadMonthNames();
    return names[static_cast<std::size_t>((month - 1 + 12) % 12)];
}

AnsiString FormatCalendar(const AnsiString& pattern, double value) {
    const TDateParts p = Decode(value);
    // Any "am/pm" anywhere in the pattern, even inside quoted text, switches every h to the
    // 12-hour clock.
    bool twelve = false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (StartsNoCase(pattern, i, "am/pm")) twelve = true;
    // Hours 0 and 12 read 12, and 13 reads 1.
    const int hour = twelve ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
    AnsiString out;
    // Set while an m can only mean minutes, as in "hh:mm".
    bool afterHour = false;
    std::size_t i = 0;
    // Length of the case-insensitive run of c starting at i; c must be lower case.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        // An unterminated quote copies the rest of the pattern literally.
        if (c == '"' || c == '\'') {
            const std::size_t end = pattern.find(c, i + 1);
            out += pattern.substr(i + 1, end == AnsiString::npos ? AnsiString::npos : end - i - 1);
            i = end == AnsiString::npos ? pattern.size() : end + 1;
            continue;
        }
        if (StartsNoCase(pattern, i, "am/pm")) {
            out += p.Hour < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t n = 1;
        bool hourNow = false;
        switch (lc) {
        case 'y':
            n = run('y');
            // One or two y print two digits, three or more print at least four; the double modulo
            // keeps negative years in 0..99, so -5 reads "95".
            out += n <= 2 ? Digits(((p.Year % 100) + 100) % 100, 2) : Digits(p.Year, 4);
            break;
        case 'm':
            n = run('m');
            // "mmm" is always the month name; m or mm following an hour field print minutes
            // instead.
            if (afterHour && n <= 2)
                out += Digits(p.Minute, n == 2 ? 2 : 1);
            else if (n >= 3)
                out += ShortMonthName(p.Month);
            else
                out += Digits(p.Month, n == 2 ? 2 : 1);
            break;
        case 'd':
            n = run('d');
            out += Digits(p.Day, n >= 2 ? 2 : 1);
            break;
        case 'h':
            n = run('h');
            out += Digits(hour, n >= 2 ? 2 : 1);
            hourNow = true;
            break;
        case 'n':
            n = run('n');
            out += Digits(p.Minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            n = run('s');
            out += Digits(p.Second, n >= 2 ? 2 : 1);
            break;
        case 'z':
            n = run('z');
            // A single z prints milliseconds unpadded; zz or longer prints exactly three digits.
            out += Digits(p.MSec, n >= 2 ? 3 : 1);
            break;
        default:
            out += c;
            break;
        }
        // An h sets the flag, non-letters such as ':' keep it, and any other letter clears it, so
        // in "hh dd mm" the mm is the month; quoted text and am/pm skip this line and leave it
        // unchanged.
        if (lc != ' ') afterHour = hourNow || (afterHour && !std::isalpha(static_cast<unsigned char>(c)));
        i += n;
    }
    return out;
}

} // namespace SdlDate
