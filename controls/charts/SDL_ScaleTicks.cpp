// Tick plans of TScale: where the ticks of linear, logarithmic, time and date-time axes go and what
// their labels read. Drawing (SDL_Scale.cpp) carries the plan out.
//
// Sections: 1 the planner and label placement - 2 linear and logarithmic ticks - 3 time ticks -
// 4 date-time ticks - 5 TScale::Plan.
#include "charts/SDL_Scale.h"
#include "charts/SDL_ScaleDate.h"
#include "charts/SDL_math.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
// 1. The planner

class TScalePlanner {
public:
    // Fixes the axis line inside the margins: a horizontal axis at the bottom or top sets AxisY, a
    // vertical one at the left or right sets AxisX, each shifted by dx or dy.
    TScalePlanner(const TScale& s, const TScaleMeasure& measure, int dx, int dy)
        : s_(s), measure_(measure), horizontal_(s.Horizontal()) {
        switch (s.scaleType_) {
        case sctXB:
            plan_.AxisY = dy + s.height_ - s.marginBottom_ - 1;
            break;
        case sctXT:
            plan_.AxisY = dy + s.marginTop_;
            break;
        case sctYL:
            plan_.AxisX = dx + s.marginLeft_;
            break;
        case sctYR:
            plan_.AxisX = dx + s.width_ - s.marginRight_ - 1;
            break;
        }
    }

    // Date-time ticks are always used for ftDateTime; ftTime can decline and fall back to numbers,
    // and logarithmic ticks need lo > 0 and at least one decade, so a log range of 1..5 gets
    // linear ticks.
    TScalePlan Run() {
        bool done = false;
        if (s_.labelType_ == ftDateTime) {
            DateTimeTicks();
            done = true;
        } else if (s_.labelType_ == ftTime) {
            done = TimeTicks();
        }
        if (!done) {
            const double lo = std::min(s_.rangeLow_, s_.rangeHigh_),
                         hi = std::max(s_.rangeLow_, s_.rangeHigh_);
            if (s_.logarithmic_ && lo > 0 && std::fabs(std::log10(hi / lo)) >= 1)
                LogTicks();
            else
                LinearTicks();
        }
        Caption();
        // The plan is moved out, so each planner is meant for a single Run.
        return std::move(plan_);
    }

private:
    static constexpr int kMaxMarks = 100000; // guards the walks against degenerate ranges

    // Only the first TScale::MaxTicks values are recorded; later ticks still get marks.
    void Record(double v) {
        if (static_cast<int>(plan_.Recorded.size()) < TScale::MaxTicks) plan_.Recorded.push_back(v);
    }

    // The returned reference points into Marks and is invalidated by the next push_back, so
    // callers finish with one mark before calling Mark again.
    TScaleMark& Mark(double v, int length, bool major) {
        TScaleMark m;
        m.Value = v;
        const int p = s_.ValueToPixel(v);
        m.X = horizontal_ ? p : plan_.AxisX;
        m.Y = horizontal_ ? plan_.AxisY : p;
        m.Length = length;
        m.Major = major;
        plan_.Marks.push_back(std::move(m));
        return plan_.Marks.back();
    }

    // Top-left of a label of the tick at (x, y).
    TPoint Place(const AnsiString& text, int x, int y) const {
        // Horizontal labels are centred under the tick and kept 2 px from both ends; for sctXB
        // they sit above the axis line, otherwise 7 px below it.
        const TSize size = measure_(text);
        if (horizontal_) {
            int left = std::max(2, x - size.cx / 2);
            if (left + size.cx > s_.width_ - 2) left = s_.width_ - 2 - size.cx;
            return TPoint(left, s_.scaleType_ == sctXB ? y - 7 - size.cy : y + 7);
        }
        // Vertical labels are centred on the tick by the height of "0" and placed right of the
        // axis for sctYL, left of it otherwise.
        const int top = y - measure_("0").cy / 2;
        return TPoint(s_.scaleType_ == sctYL ? x + 8 : x - 6 - size.cx - 2, top);
    }

    void SetLabel(TScaleMark& m, const AnsiString& text, bool first) {
        m.HasLabel = true;
        m.LabelFirst = first;
        m.Label = {text, Place(text, m.X, m.Y)};
    }

    // The user text of the index-th labelled tick, or the number text with the inscript around it.
    AnsiString Decorate(const AnsiString& number, int index) const {
        // User text is split at '|'; an index past the last item reuses it, so "a|b" gives "b" for
        // index 5, and the number is ignored.
        if (s_.labelType_ == ftUserText) {
            const AnsiString& all = s_.userTickText_;
            std::vector<AnsiString> items;
            std::size_t start = 0;
            for (;;) {
                const std::size_t bar = all.find('|', start);
                items.push_back(all.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
                if (bar == AnsiString::npos) break;
                start = bar + 1;
            }
            return items[std::min<std::size_t>(static_cast<std::size_t>(index), items.size() - 1)];
        }
        // An empty number stays empty, so suppressed labels get no inscript either.
        if (number.empty()) return number;
        const std::size_t amp = s_.scaleInscript_.find('&');
        if (amp == AnsiString::npos) return s_.scaleInscript_ + number;
        // The first '&' in the inscript is replaced by the number: "& V" with "3" gives "3 V".
        return s_.scaleInscript_.substr(0, amp) + number + s_.scaleInscript_.substr(amp + 1);
    }

    void LinearTicks();
    AnsiString LinearText(double v, int dec) const;
    void LogTicks();
    bool TimeTicks();
    void DateTimeTicks();
    void SubDayTicks(double raw, int unit);
    void DayTicks(double raw);
    void MonthTicks();
    void YearTicks();
    void DateLine(TScaleMark& m, const AnsiString& datePattern, int& lastDay, bool& first);
    AnsiString DatePattern() const;
    void Message(const std::vector<const char*>& words);
    void Caption();

    const TScale& s_;
    const TScaleMeasure& measure_;
    const bool horizontal_;
    TScalePlan plan_;
};

// ---------------------------------------------------------------------------------------------
// 2. Linear and logarithmic ticks

AnsiString TScalePlanner::LinearText(double v, int dec) const {
    const double range = s_.rangeHigh_ - s_.rangeLow_;
    AnsiString text;
    // On a range wider than 100000, values negligible beside it print as zero, hiding rounding
    // residue such as 1e-9 on a 0..1e6 axis.
    if (std::fabs(v / range) >= 1e-14 || std::fabs(range) <= 100000)
        FormatScaleNumber(1, dec, text, v);
    else
        FormatScaleNumber(1, dec != 0 ? 1 : 0, text, 0.0);
    if (text.size() > 14) text.resize(14);
    // With no decimal places, non-integer ticks get an empty label.
    if (s_.decPlaces_ == 0 && std::fabs(v - std::nearbyint(v)) > 1e-6) text.clear();
    return text;
}

void TScalePlanner::LinearTicks() {
    Extended first = 0, step = 0;
    WORD minors = 1;
    CalcScaleTicks(s_.minTicks_, first, step, s_.rangeLow_, s_.rangeHigh_, minors);
    // A zero or non-finite step produces no ticks at all.
    if (step == 0 || !std::isfinite(static_cast<double>(step))) return;
    const Extended minor = step / minors;
    // d flips the comparisons for a reversed range, where rangeHigh_ is below rangeLow_.
    const double d = s_.rangeHigh_ > s_.rangeLow_ ? 1 : -1;
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    if (s_.shortTicks_) {
        for (int i = 0; i < kMaxMarks; ++i) {
            // Starting one major step before first lets minors below the first major appear; 0.001
            // of a step of tolerance keeps a tick lying on high despite rounding.
            const double v = static_cast<double>((first - step) + i * minor);
            if (d * (v - high) > 0.001 * std::fabs(static_cast<double>(minor))) break;
            if (d * v < d * low) continue;
            Record(v);
            Mark(v, 4, false);
        }
    }
    const int dec = AutoDecPlaces(s_.decPlaces_, s_.rangeHigh_, s_.rangeLow_);
    for (int i = 0; i < kMaxMarks; ++i) {
        const double v = static_cast<double>(first + i * step);
        if (d * (v - high) > 0.001 * std::fabs(static_cast<double>(step))) break;
        // Every minors-th minor coincides with a major, so on a horizontal scale with short ticks
        // the majors are already recorded.
        if (!horizontal_ || !s_.shortTicks_) Record(v);
        TScaleMark& m = Mark(v, horizontal_ ? 7 : 6, true);
        if (s_.labelType_ != ftNoFigs) SetLabel(m, Decorate(LinearText(v, dec), i), false);
    }
}

void TScalePlanner::LogTicks() {
    const double lo = std::min(s_.rangeLow_, s_.rangeHigh_), hi = std::max(s_.rangeLow_, s_.rangeHigh_);
    const int dec = AutoDecPlacesLog(s_.decPlaces_, hi, lo);
    // The 0.999999999 factor keeps base at or below lo: lo = 100 gives base 10, lo = 250 gives
    // 100; ticks below lo are rejected later.
    const double base = std::pow(10.0, FloorInt(std::log10(0.999999999 * lo)));
    // The intermediate mantissas 2..9 are only added when the decades plus 0.5 stay below
    // minTicks_; 1..1000 with minTicks_ 5 qualifies.
    const bool fine = std::fabs(std::log10(hi / lo)) + 0.5 < s_.minTicks_;
    int labelled = 0;
    auto tick = [&](double v, int mantissa) {
        if (!(v / 0.999999999 > lo && 0.999999999 * v < hi)) return;
        // Mantissas 1, 2 and 5 make labelled major ticks; the others become minor marks only with
        // short ticks.
        const bool main = mantissa == 1 || mantissa == 2 || mantissa == 5;
        if (!main) {
            if (!s_.shortTicks_) return;
            Record(v);
            Mark(v, 4, false);
            return;
        }
        Record(v);
        TScaleMark& m = Mark(v, 7, true);
        if (s_.labelType_ == ftNoFigs) return;
        AnsiString text;
        // With dec == -3 only powers of ten get text, their exponent, so 1000 reads "3"; 2 and 5
        // stay unlabelled.
        if (dec != -3)
            FormatScaleNumber(1, dec, text, v);
        else if (mantissa == 1)
            FormatScaleNumber(1, 0, text, std::nearbyint(std::log10(v)));
        if (text.size() > 14) text.resize(14);
        // Trailing zeros are trimmed only in fixed notation: "2.500" becomes "2.5" and "3.000"
        // becomes "3", while exponent forms stay.
        if (s_.decPlaces_ == -2) {
            const AnsiString lower = LowerCase(text);
            if (lower.find('.') != AnsiString::npos && lower.find('e') == AnsiString::npos) {
                while (!text.empty() && text.back() == '0')
                    text.pop_back();
                if (!text.empty() && text.back() == '.') text.pop_back();
            }
        }
        // labelled counts only the labelled majors in range, which index the user text items.
        SetLabel(m, Decorate(text, labelled++), false);
    };
    double m = 1;
    for (int guard = 0; guard < 1000; ++guard) {
        tick(base * m, 1);
        if (fine)
            for (int k = 2; k <= 9; ++k)
                tick(k * base * m, k);
        m *= 10;
        // The walk ends once the next decade starts above hi; the guard caps it at 1000 decades.
        if (!(m * base * 0.999999999 <= hi)) break;
    }
}

// ---------------------------------------------------------------------------------------------
// 3. Time ticks (values in seconds)

bool TScalePlanner::TimeTicks() {
    struct Step {
        double Seconds;
        int Minors;
    };
    static const Step steps[] = {{0.001, 5}, {0.002, 4}, {0.005, 5}, {0.01, 5}, {0.02, 4}, {0.05, 5},
                                 {0.1, 5},   {0.2, 4},   {0.5, 5},   {1, 5},    {2, 4},    {5, 5},
                                 {10, 5},    {20, 4},    {30, 6},    {60, 6},   {120, 6},  {180, 6},
                                 {300, 5},   {600, 5},   {1200, 6},  {1800, 6}, {3600, 6}, {7200, 4},
                                 {14400, 4}, {21600, 6}, {43200, 6}, {86400, 6}};
    // Seconds per wanted tick; outside 1 ms .. 1 day the scale falls back to numeric ticks.
    const double raw = std::fabs(s_.rangeHigh_ - s_.rangeLow_) / s_.minTicks_;
    if (!(raw >= 0.001 && raw < 86400)) return false;
    const Step* chosen = &steps[0];
    // The largest step not above raw wins: raw 45 chooses 30 s with 6 minors of 5 s.
    for (const Step& st : steps)
        if (st.Seconds <= raw) chosen = &st;
    const double d = s_.rangeHigh_ > s_.rangeLow_ ? 1 : -1;
    // major carries the direction, so count stays positive on a reversed range.
    const double major = d * chosen->Seconds, minor = major / chosen->Minors;
    const int count = Trunc((s_.rangeHigh_ - s_.rangeLow_) / minor) + 5;
    const double first = major * FloorInt(s_.rangeLow_ / major / 0.999999999);
    double bandLo = std::min(s_.rangeLow_, s_.rangeHigh_), bandHi = std::max(s_.rangeLow_, s_.rangeHigh_);
    // Widening each band end by a relative 1e-9 keeps ticks that rounding puts just outside the
    // range.
    bandLo = bandLo >= 0 ? bandLo * 0.999999999 : bandLo / 0.999999999;
    bandHi = bandHi >= 0 ? bandHi / 0.999999999 : bandHi * 0.999999999;
    auto inside = [&](double v) { return v >= bandLo && v <= bandHi; };
    if (s_.shortTicks_)
        for (int j = 0; j <= count && j < kMaxMarks; ++j) {
            const double v = first + j * minor;
            if (!inside(v)) continue;
            Record(v);
            Mark(v, 4, false);
        }
    const bool millis = chosen->Seconds < 1;
    for (int j = 0; j <= count && j < kMaxMarks; ++j) {
        const double v = first + j * minor;
        const double q = v / major;
        // A minor position is a major only when it lies within 0.01 of a whole multiple of major,
        // rounded half away from zero.
        const double r = q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5);
        if (!(std::fabs(q - r) < 0.01) || !inside(v)) continue;
        if (!s_.shortTicks_) Record(v);
        TScaleMark& m = Mark(v, 7, true);
        if (s_.labelType_ == ftNoFigs) continue;
        // Whole milliseconds first, so a value just below a second never reads "1000".
        const long long ms = std::llround(std::fabs(v) * 1000.0);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%c%02lld:%02lld:%02lld", v < 0 && ms != 0 ? '-' : ' ',
                      ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
        AnsiString text = buffer;
        if (millis) {
            std::snprintf(buffer, sizeof buffer, ".%03lld", ms % 1000);
            text += buffer;
        }
        // Every time label uses index 0, so with user text all of them show the first item.
        SetLabel(m, Decorate(text, 0), true);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// 4. Date-time ticks (values in days since 30 December 1899)

namespace {
// The order indexes the tables of SubDayTicks.
enum TSubDayUnit { sdHours, sdMinutes, sdSeconds, sdHundredths };

AnsiString Quoted(char c) {
    // Wraps a separator in double quotes so FormatCalendar copies it literally, ':' becoming
    // "\":\""; a double quote itself goes in single quotes.
    return c == '"' ? AnsiString("'\"'") : AnsiString("\"") + c + "\"";
}
} // namespace

// Centred at the pixel of the range midpoint: one line joined by spaces on a horizontal scale, one
// word per line downward from one line-height above it on a vertical one.
void TScalePlanner::Message(const std::vector<const char*>& words) {
    const double mid = (s_.rangeLow_ + s_.rangeHigh_) / 2;
    const int p = s_.ValueToPixel(mid);
    if (horizontal_) {
        AnsiString line;
        for (const char* w : words)
            line += (line.empty() ? "" : " ") + AnsiString(w);
        const TSize size = measure_(line);
        const int y = s_.scaleType_ == sctXB ? plan_.AxisY - 7 - size.cy : plan_.AxisY + 7;
        plan_.Message.push_back({line, TPoint(p - size.cx / 2, y)});
        return;
    }
    const int h = measure_("0").cy;
    int y = p - h;
    for (const char* w : words) {
        const TSize size = measure_(w);
        const int x = s_.scaleType_ == sctYR ? plan_.AxisX - 2 - size.cx : plan_.AxisX + 2;
        plan_.Message.push_back({w, TPoint(x, y)});
        y += h;
    }
}

// With doMMDDYY, month names, ylYY and '/' the result is mmm"/"dd"/"yy; no year also drops its
// separator, and any other order is day first.
AnsiString TScalePlanner::DatePattern() const {
    const TDTLabel& f = *s_.dateFormat_;
    const AnsiString sep = Quoted(f.GetDateSeparator());
    const AnsiString month = f.GetMonthName() ? "mmm" : "mm";
    const AnsiString year = f.GetYearLength() == ylNone ? "" : f.GetYearLength() == ylYY ? "yy" : "yyyy";
    switch (f.GetDateOrder()) {
    case doMMDDYY:
        return month + sep + "dd" + (year.empty() ? "" : sep + year);
    case doYYMMDD:
        return (year.empty() ? "" : year + sep) + month + sep + "dd";
    default:
        return "dd" + sep + month + (year.empty() ? "" : sep + year);
    }
}

// dtOnePerChart writes only on the first call because first is cleared every time; dtOnePerDay
// writes when the day of the month changes.
void TScalePlanner::DateLine(TScaleMark& m, const AnsiString& datePattern, int& lastDay, bool& first) {
    const TDateForTime mode = s_.dateFormat_->GetDateForTime();
    const int day = SdlDate::Decode(m.Value).Day;
    const bool write =
        mode == dtAllTicks || (mode == dtOnePerChart && first) || (mode == dtOnePerDay && day != lastDay);
    first = false;
    if (!write) return;
    lastDay = day;
    const AnsiString text = SdlDate::FormatCalendar(datePattern, m.Value);
    const int h = measure_("0").cy;
    int x = m.X, y = m.Y;
    // The date line sits one text height further from the axis: above the time label for sctXB,
    // below it otherwise.
    if (horizontal_)
        y += s_.scaleType_ == sctXB ? -h : h;
    else
        y += h;
    m.HasDate = true;
    m.Date = {text, Place(text, x, y)};
}

void TScalePlanner::DateTimeTicks() {
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    // Written so that a range end that is not a number is invalid too.
    if (!(low <= high && low >= -693593.0 && high <= 3000000.0)) {
        Message({"invalid", "DateTime", "scale"});
        return;
    }
    // Days per wanted tick.
    const double raw = (high - low) / s_.minTicks_;
    // The smallest step is one second on horizontal scales and a hundredth of a second (1/8640000
    // day) on vertical ones.
    if (horizontal_ ? raw <= 1.0 / 86400 : raw <= 1.0 / 8640000) {
        if (horizontal_)
            Message({"DateTime range is below 1 second"});
        else
            Message({"DateTime", "range is", "below 1", "second"});
        return;
    }
    // For example raw 0.01 day, 14.4 minutes, is at most 1/24 and chooses minutes; steps above a
    // day up to 30 go to days, up to 366 to months, beyond that to years.
    if (raw <= 1) {
        int unit = sdHours;
        if (raw <= 1.0 / 1440)
            unit = !horizontal_ && raw < 1.0 / 86400 ? sdHundredths : sdSeconds;
        else if (raw <= 1.0 / 24)
            unit = sdMinutes;
        SubDayTicks(raw, unit);
    } else if (raw <= 30) {
        DayTicks(raw);
    } else if (raw <= 366) {
        MonthTicks();
    } else {
        YearTicks();
    }
}

void TScalePlanner::SubDayTicks(double raw, int unit) {
    struct Table {
        double PerDay;
        int Steps[6], Minors[6];
    };
    static const Table tables[] = {
        {24, {1, 2, 3, 6, 8, 12}, {1, 1, 1, 2, 2, 3}},
        {1440, {1, 2, 5, 10, 20, 30}, {1, 1, 1, 2, 5, 10}},
        {86400, {1, 2, 5, 10, 20, 30}, {1, 1, 1, 2, 5, 10}},
        {8640000, {1, 2, 5, 10, 20, 50}, {1, 1, 1, 5, 10, 10}},
    };
    const Table& t = tables[unit];
    int k = 0;
    // Largest table step not above raw in the unit: 7 minutes gives step 5 with 1-minute minors,
    // 25 minutes gives 20 with 5-minute minors.
    for (int i = 0; i < 6; ++i)
        if (t.Steps[i] <= raw * t.PerDay) k = i;
    const int step = t.Steps[k];
    const double units = t.PerDay;
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    const int dayNumber = FloorInt(low);
    const double f = low - std::floor(low);
    // Rounds the time of day of low up to a multiple of step: step 3 hours at 0.3 day is 7.2 h, u
    // = 8 then 1, and CeilInt(8.2) / 24 gives 09:00.
    int u = CeilInt(f * units);
    if (u != 0) {
        u = step - (u % step);
        if (u == step) u = 0;
    }
    const double first = CeilInt(f * units + u) / units + dayNumber;
    const double stepDays = step / units, minorDays = t.Minors[k] / units;
    double start = first, advance = stepDays;
    // With short ticks the walk starts at or before low, so minors before the first major appear.
    if (s_.shortTicks_) {
        advance = minorDays;
        for (int guard = 0; start > low && guard < kMaxMarks; ++guard)
            start -= minorDays;
    }
    const TDTLabel& fmt = *s_.dateFormat_;
    const AnsiString ts = Quoted(fmt.GetTimeSeparator());
    AnsiString pattern;
    // tfHHhMM gives forms such as h"h"nn, tfAMPM such as h":"nn am/pm, and the default hh":"nn;
    // seconds and hundredths are appended for the finer units.
    switch (fmt.GetTimeFormat()) {
    case tfHHhMM: {
        static const char* const tail[4] = {"", "nn", "nn", "nn"};
        pattern = AnsiString("h\"h\"") + tail[unit];
        if (unit >= sdSeconds) pattern += ts + "ss";
        if (unit == sdHundredths) pattern += ".zz";
        break;
    }
    case tfAMPM:
        pattern = unit == sdHours ? AnsiString("h") : "h" + ts + "nn";
        if (unit >= sdSeconds) pattern += "\".\"ss";
        if (unit == sdHundredths) pattern += ".zz";
        pattern += " am/pm";
        break;
    default:
        pattern = "hh" + ts + "nn";
        if (unit >= sdSeconds) pattern += ts + "ss";
        if (unit == sdHundredths) pattern += ".zz";
        break;
    }
    const AnsiString datePattern = DatePattern();
    int lastDay = -1;
    bool firstMajor = true;
    for (int i = 0; i < kMaxMarks; ++i) {
        const double v = start + i * advance;
        // Written so that a value that is not a number ends the walk too; 1e-8 days of tolerance
        // keeps a tick on high.
        if (!(v - high < 1e-8)) break;
        if (v < low) continue;
        Record(v);
        const double q = v / stepDays;
        // Every table step divides a whole day, so multiples of stepDays from day 0 line up with
        // the aligned first; 0.1 of a step absorbs rounding.
        const bool major = !s_.shortTicks_ || std::fabs(q - std::nearbyint(q)) <= 0.1;
        TScaleMark& m = Mark(v, major ? 7 : 4, major);
        if (!major) continue;
        if (s_.labelType_ != ftNoFigs) SetLabel(m, SdlDate::FormatCalendar(pattern, v), true);
        // Only majors reach DateLine, so lastDay and firstMajor follow majors, labelled or not.
        DateLine(m, datePattern, lastDay, firstMajor);
    }
}

void TScalePlanner::DayTicks(double raw) {
    static const int steps[] = {1, 2, 3, 7, 14, 28};
    int step = 1;
    for (int s : steps)
        if (s <= raw) step = s;
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    const SdlDate::TDateParts lowParts = SdlDate::Decode(low);
    const double jan1 = SdlDate::EncodeDay(lowParts.Year, 1, 1);
    // Steps count from 1 January of low's year: step 7 with low on 20 January gives floor(19 / 7)
    // * 7 = 14, a start on 15 January; starts before low are skipped.
    const double first = jan1 + std::floor(std::floor(low - jan1) / step) * step;
    // Minor ticks are daily up to weekly steps and weekly above.
    const int minorStep = step <= 7 ? 1 : 7;
    const double advance = s_.shortTicks_ ? minorStep : step;
    const AnsiString pattern = DatePattern();
    const long long firstDay = std::llround(first);
    for (int i = 0; i < kMaxMarks; ++i) {
        const double v = first + i * advance;
        if (!(v - high < 1e-8)) break;
        if (v < low - 1e-8) continue;
        Record(v);
        const long long day = std::llround(v);
        // The double modulo keeps the remainder non-negative when day precedes firstDay.
        const bool major = !s_.shortTicks_ || ((day - firstDay) % step + step) % step == 0;
        TScaleMark& m = Mark(v, major ? 7 : 4, major);
        if (major && s_.labelType_ != ftNoFigs) SetLabel(m, SdlDate::FormatCalendar(pattern, v), true);
    }
}

void TScalePlanner::MonthTicks() {
    static const int steps[] = {1, 2, 3, 4, 6, 12};
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    // 30.4375 days is 365.25 / 12.
    const double rawMonths = (high - low) / 30.4375 / s_.minTicks_;
    int step = 1;
    for (int s : steps)
        if (s <= rawMonths) step = s;
    const SdlDate::TDateParts p = SdlDate::Decode(low);
    std::int64_t year = p.Year;
    int month = p.Month;
    auto nextMonth = [&](int n) {
        month += n;
        while (month > 12) {
            month -= 12;
            ++year;
        }
    };
    // Without short ticks a step above 1 starts on a month with (month - 1) divisible by step:
    // step 3 gives January, April, July and October.
    if (!s_.shortTicks_ && step > 1)
        while (month % step != 1)
            nextMonth(1);
    const TDTLabel& f = *s_.dateFormat_;
    const AnsiString sep = Quoted(f.GetDateSeparator());
    const AnsiString monthPart = f.GetMonthName() ? "mmm" : "mm";
    const AnsiString yearPart = f.GetYearLength() == ylNone ? "" : f.GetYearLength() == ylYY ? "yy" : "yyyy";
    const AnsiString pattern =
        f.GetDateOrder() == doYYMMDD ? yearPart + sep + monthPart : monthPart + sep + yearPart;
    for (int i = 0; i < kMaxMarks; ++i) {
        const double v = SdlDate::EncodeDay(year, month, 1);
        if (!(v - high < 1e-8)) break;
        const bool major = !s_.shortTicks_ || step == 1 || month % step == 1;
        // Ticks before low, such as the first of low's own month, are walked past without marks.
        if (v >= low - 1e-8) {
            Record(v);
            TScaleMark& m = Mark(v, major ? 7 : 4, major);
            if (major && s_.labelType_ != ftNoFigs) SetLabel(m, SdlDate::FormatCalendar(pattern, v), true);
        }
        nextMonth(s_.shortTicks_ ? 1 : step);
    }
}

void TScalePlanner::YearTicks() {
    const double low = s_.rangeLow_, high = s_.rangeHigh_;
    // Years per wanted tick, at least 1.
    const double raw = std::max(1.0, (high - low) / 365.25 / s_.minTicks_);
    const double lg = std::log10(raw);
    const double e = std::trunc(lg);
    const double frac = std::pow(10.0, lg - e);
    // Steps are 1, 2 or 5 times a power of ten: raw 30 gives lg 1.477, frac 3, mantissa 2 and step
    // 20.
    const int mantissa = frac < 2 ? 1 : frac < 5 ? 2 : 5;
    const int step = std::max(1, static_cast<int>(std::nearbyint(std::trunc(std::pow(10.0, e)) * mantissa)));
    int minor = step;
    if (s_.shortTicks_ && step >= 2)
        minor = std::max(1, static_cast<int>(std::nearbyint(mantissa == 5 ? step / 5.0 : step / 2.0)));
    std::int64_t year = SdlDate::Decode(low).Year;
    // Rounds year up to a multiple of minor, the inner modulo handling negative years; the next
    // line skips a 1 January that precedes low.
    year = (year % minor == 0) ? year : year + (minor - ((year % minor) + minor) % minor);
    if (SdlDate::EncodeDay(year, 1, 1) < low) year += minor;
    const TYearLength len = s_.dateFormat_->GetYearLength();
    // ylNone leaves all year ticks unlabelled, though they are still marked.
    const AnsiString pattern = len == ylNone ? "" : len == ylYY ? "yy" : "yyyy";
    for (int i = 0; i < kMaxMarks; ++i, year += minor) {
        const double v = SdlDate::EncodeDay(year, 1, 1);
        if (!(v - high < 1e-8)) break;
        const bool major = year % step == 0;
        Record(v);
        TScaleMark& m = Mark(v, major ? 7 : 4, major);
        if (major && s_.labelType_ != ftNoFigs && !pattern.empty())
            SetLabel(m, SdlDate::FormatCalendar(pattern, v), true);
    }
}

// ---------------------------------------------------------------------------------------------
// 5. Caption and TScale::Plan

void TScalePlanner::Caption() {
    // The anchor picks the start margin, the middle or the far end along the axis; captionPos
    // offsets it, and the alignment shifts x by the caption width.
    if (s_.caption_.empty()) return;
    int along;
    if (horizontal_) {
        const int span = (s_.width_ - s_.marginLeft_ - s_.marginRight_) / 2;
        along = s_.captionAnchor_ == uaSclTopLft   ? s_.marginLeft_
                : s_.captionAnchor_ == uaSclCenter ? s_.marginLeft_ + span
                                                   : s_.width_ - s_.marginRight_;
    } else {
        const int span = (s_.height_ - s_.marginTop_ - s_.marginBottom_) / 2;
        along = s_.captionAnchor_ == uaSclTopLft   ? s_.marginTop_
                : s_.captionAnchor_ == uaSclCenter ? s_.marginTop_ + span
                                                   : s_.height_ - s_.marginBottom_;
    }
    int x = horizontal_ ? along + s_.captionPosX_ : plan_.AxisX + s_.captionPosX_;
    const int y = horizontal_ ? plan_.AxisY + s_.captionPosY_ : along + s_.captionPosY_;
    const int w = measure_(s_.caption_).cx;
    if (s_.captionAlignment_ == taRightJustify) x -= w;
    if (s_.captionAlignment_ == taCenter) x -= w / 2;
    plan_.HasCaption = true;
    plan_.Caption = {s_.caption_, TPoint(x, y)};
}

// A new planner is built on every call; measure supplies the text sizes used for all label
// placement.
TScalePlan TScale::Plan(const TScaleMeasure& measure, int dx, int dy) const {
    return TScalePlanner(*this, measure, dx, dy).Run();
}
