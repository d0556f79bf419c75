// Chart math: tick raster, fixed-width number texts, automatic decimal places, rounding helpers.
#include "charts/SDL_math.h"

#include "vcl/SysUtils.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Decimal logarithms of 2 and 5 and the natural logarithm of 10, in extended precision; they split
// the fraction of a decade into the 1-2-5 bins.
constexpr Extended Log10Of2 = 0.30102999566398119521373889472449302677L;
constexpr Extended Log10Of5 = 0.69897000433601880478626110527550697323L;
constexpr Extended Ln10 = 2.30258509299404568401799145468436420760L;

// First measures the text with a null buffer, then formats into a buffer one longer for the
// terminator and cuts it to the measured length. An error or empty result gives an empty string.
AnsiString Printf(const char* format, int width, int precision, Extended value) {
    const int n = std::snprintf(nullptr, 0, format, width, precision, value);
    if (n <= 0) return AnsiString();
    AnsiString text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, width, precision, value);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Pads on the left only; text longer than the width is never cut.
AnsiString RightAligned(AnsiString text, int width) {
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Sign position (blank or "-"), one digit, ".", one digit, "E", exponent sign, four exponent
// digits, right-aligned in the field.
AnsiString Scientific(Extended value, int field) {
    // signbit also marks -0, so minus zero gets "-".
    const char sign = std::signbit(value) ? '-' : ' ';
    if (!std::isfinite(value))
        return RightAligned(AnsiString(1, sign) + (std::isnan(value) ? "NAN" : "INF"), field);
    // Example: 1500 gives "1.5e+03"; atoi of "+03" is 3, the tail becomes "E+0003", and the result
    // is " 1.5E+0003".
    const AnsiString raw = Printf("%*.*Le", 0, 1, std::fabs(value)); // "1.5e+12"
    const std::size_t e = raw.find('e');
    if (e == AnsiString::npos) return RightAligned(raw, field);
    const int exponent = std::atoi(raw.c_str() + e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return RightAligned(AnsiString(1, sign) + raw.substr(0, e) + tail, field);
}

// Cuts a four-digit exponent to two digits; an exponent that needs more turns every character
// into "*".
void TrimExponent(AnsiString& text) {
    // p skips the "E" and the exponent sign. Example: " 1.5E+0003" loses "00" and becomes "
    // 1.5E+03". An exponent of 300 fails the test, so the eight remaining characters, padding
    // included, all become "*".
    const std::size_t e = text.find('E');
    if (e == AnsiString::npos) return;
    const std::size_t p = e + 2; // first exponent digit
    if (text.size() - p != 4) return;
    const bool fits = text[p] == '0' && text[p + 1] == '0';
    text.erase(p, 2);
    if (!fits) text.assign(text.size(), '*');
}

// Labels are texts on screen: the decimal point becomes the user's separator.
AnsiString LocalSeparator(AnsiString text) {
    const char separator = FormatSettings.DecimalSeparator;
    if (separator != '.') {
        const std::size_t point = text.find('.');
        // Only the first point is replaced.
        if (point != AnsiString::npos) text[point] = separator;
    }
    return text;
}

// trimmedDecimals picks the one negative decimals value that gets the two-digit exponent: -1 for
// scale labels, -2 for fields.
AnsiString NumberText(int width, int decimals, Extended value, int trimmedDecimals) {
    if (decimals >= 0) return LocalSeparator(Printf("%*.*Lf", width, decimals, value));
    AnsiString text = Scientific(value, width + 2);
    if (decimals == trimmedDecimals) TrimExponent(text);
    return LocalSeparator(text);
}

// NaN goes to INT_MIN and out-of-range values to the nearer limit; other values are truncated
// toward zero.
int Saturated(Extended x) {
    if (std::isnan(x)) return INT_MIN;
    if (x >= static_cast<Extended>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<Extended>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

} // namespace

void CalcScaleTicks(int NTicks, Extended& FirstTick, Extended& Step, Extended Low, Extended High,
                    WORD& NrMinor) {
    if (Low == High) {
        FirstTick = Low;
        Step = 0;
        NrMinor = 1;
        return;
    }
    const Extended d = Low < High ? 1 : -1;
    // Example: Low 0, High 100, NTicks 4: 100 / 4 = 25, t = 1.39794, f = 0.39794.
    Extended t = std::log(std::fabs(High - Low) / NTicks) / Ln10;
    Extended f = t - std::trunc(t);
    // A fraction within 1e-10 of a whole number is snapped to it, so an exact decade does not land
    // in the wrong bin through rounding.
    if (std::fabs(f) < 1e-10L || std::fabs(f) > 0.9999999999L) {
        f = 0;
        t = std::nearbyint(t);
    }
    // trunc moves toward zero, so a negative t is shifted down one decade and f made positive. For
    // t = -1.3: t becomes -2.3 and f 0.7, which lands in the last bin; t becomes -2 + 0.699,
    // giving a Step of 0.05.
    if (t < 0 && f != 0) t -= 1;
    if (f < 0) f += 1;
    if (f < Log10Of2 + 1e-10L) {
        t = std::trunc(t);
        NrMinor = 5;
    } else if (f < Log10Of5 + 1e-10L) {
        t = std::trunc(t) + Log10Of2;
        NrMinor = 4;
    } else {
        t = std::trunc(t) + Log10Of5;
        NrMinor = 5;
    }
    Step = std::exp(t * Ln10) * d;
    // Starts one step before the truncated multiple of Low, then walks forward. In the example,
    // Step is 20 and FirstTick starts at -20 and stops at 0; d keeps the walk right on a falling
    // axis.
    FirstTick = (std::trunc(Low / Step) - 1) * Step;
    // A step below the precision of Low would never move the tick: stop rather than spin.
    while (d * (Low - FirstTick) > 0.001L * std::fabs(Step) && FirstTick + Step != FirstTick)
        FirstTick += Step;
}

void FormatScaleNumber(int Width, int Decimals, AnsiString& Text, double Value) {
    Text = NumberText(Width, Decimals, Value, -1);
}

void FormatFloatField(int Width, int Decimals, AnsiString& Text, Extended Value) {
    Text = NumberText(std::abs(Width), Decimals, Value, -2);
    if (Width >= 0) return;
    std::size_t i = 0;
    // Example: 7 in Width -4 with Decimals 0 gives "   7", then "0007". A text that fills the
    // width has no blanks and stays as it is.
    while (i < Text.size() && Text[i] == ' ')
        Text[i++] = '0';
    if (i < Text.size() && Text[i] == '-') {
        Text[i] = '0';
        Text[0] = '-';
    }
}

int AutoDecPlaces(int DecPlaces, Extended A, Extended B) {
    // -3 is treated the same as -2.
    if (DecPlaces != -2 && DecPlaces != -3) return DecPlaces;
    const Extended r = std::fabs(A - B);
    if (!std::isfinite(r) || r >= 1e6L || r <= 1e-4L) return -1;
    if (r >= 100) return 0;
    // Uses the natural logarithm. Examples: r 10 gives 2 - round(0.92) = 1 place, r 0.5 gives 2
    // places, and r 0.001 gives 2 - round(-2.76) = 5 places.
    return 2 - static_cast<int>(std::nearbyint(std::log(r) / 2.5L));
}

int AutoDecPlacesLog(int DecPlaces, Extended A, Extended B) {
    if (DecPlaces != -2) return DecPlaces;
    // After the swap B is the smaller bound.
    if (A < B) std::swap(A, B);
    if (!std::isfinite(A - B) || A - B >= 1e6L || A - B <= 1e-4L) return -1;
    if (B >= 1) return 0;
    // Example: B 0.01 gives 1 - (-2) = 3 places. B 0 makes the logarithm infinite, which gives -1.
    const Extended places = 1 - std::nearbyint(std::log(std::fabs(B)) / Ln10);
    return std::isfinite(places) ? Saturated(places) : -1;
}

int Sign(double X) {
    return X >= 0 ? 1 : -1;
}

int FloorInt(double X) {
    // Rounds to nearest and steps down when that lies above X: 2.5 gives 2, and -2.5 gives -2,
    // stepped down to -3. An infinity stays infinite and saturates.
    Extended r = std::nearbyint(static_cast<Extended>(X));
    if (r > X) r -= 1;
    return Saturated(r);
}

int CeilInt(double X) {
    Extended r = std::nearbyint(static_cast<Extended>(X));
    if (r < X) r += 1;
    return Saturated(r);
}

void SwapInt(int& A, int& B) {
    std::swap(A, B);
}

void SwapDouble(double& A, double& B) {
    std::swap(A, B);
}

void SwapExtended(Extended& A, Extended& B) {
    std::swap(A, B);
}
