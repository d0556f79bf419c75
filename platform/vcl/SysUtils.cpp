// Runtime helpers: Format, FormatDateTime, conversions, string and file-name helpers, rounding.
//
// Sections: 1 Format - 2 number formats - 3 dates and times - 4 conversions - 5 strings - 6 file
// names - 7 rounding.
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <cstring>
#include <utility>

#include <atomic>
#include <clocale>
#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace {
// The money settings of the process locale, when it names a currency symbol.
void LocaleCurrency(TFormatSettings& fs) {
    locale_t loc = newlocale(LC_MONETARY_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return;
    // The first byte of a numeric locale item, or CHAR_MAX when the item is missing. CHAR_MAX is
    // the locale convention for "not given", so every comparison with 1 below reads it as false.
    auto flag = [loc](nl_item item) {
        const char* v = nl_langinfo_l(item, loc);
        return v ? static_cast<unsigned char>(v[0]) : static_cast<unsigned char>(CHAR_MAX);
    };
    const char* symbol = nl_langinfo_l(CURRENCY_SYMBOL, loc);
    // Only a non-empty symbol of at most 16 bytes is taken. Otherwise CurrencyString,
    // CurrencyFormat, NegCurrFormat and CurrencyDecimals all keep their defaults.
    if (symbol && symbol[0] && std::strlen(symbol) <= 16) {
        fs.CurrencyString = symbol;
        const bool before = flag(P_CS_PRECEDES) == 1, space = flag(P_SEP_BY_SPACE) == 1;
        // The four positive patterns in the order of kPositiveMoney: symbol before without a space
        // 0, after without a space 1, before with a space 2, after with a space 3.
        fs.CurrencyFormat = static_cast<BYTE>(before ? (space ? 2 : 0) : (space ? 3 : 1));
        const bool nBefore = flag(N_CS_PRECEDES) == 1, nSpace = flag(N_SEP_BY_SPACE) == 1;
        // By the sign's place: parentheses, before all, after all, before the symbol, after it.
        static const BYTE kNeg[5][2][2] = {
            {{4, 15}, {0, 14}}, {{5, 8}, {1, 9}}, {{7, 10}, {3, 11}}, {{5, 8}, {1, 9}}, {{7, 10}, {2, 12}}};
        const unsigned posn = flag(N_SIGN_POSN);
        // The sign position picks the row, and any value above 4, CHAR_MAX included, takes row 1.
        // Within the row the symbol-before flag picks the pair and the space flag the entry. The
        // result indexes kNegativeMoney.
        fs.NegCurrFormat = kNeg[posn <= 4 ? posn : 1][nBefore][nSpace];
        const unsigned digits = flag(FRAC_DIGITS);
        // An unspecified count (CHAR_MAX) or any count above 18 leaves CurrencyDecimals as it was;
        // the 'M' specifier caps places at 18 in any case.
        if (digits <= 18) fs.CurrencyDecimals = static_cast<BYTE>(digits);
    }
    freelocale(loc);
}

// Settings from the numeric category of the environment's locale, then from its money category.
// The defaults stay whenever the locale cannot be opened.
TFormatSettings LocaleFormatSettings() {
    TFormatSettings fs;
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return fs;
    const char* point = nl_langinfo_l(RADIXCHAR, loc);
    const char* group = nl_langinfo_l(THOUSEP, loc);
    // Only a separator of exactly one byte is taken, so a multi-byte one keeps the default.
    if (point && point[0] && !point[1]) fs.DecimalSeparator = point[0];
    // An empty or multi-byte thousands separator falls back to whichever of '.' and ',' the
    // decimal separator is not.
    if (group && group[0] && !group[1])
        fs.ThousandSeparator = group[0];
    else
        fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
    // The two separators must differ because Localized maps '.' and ',' one to one. A locale
    // giving ',' for both ends with '.' for thousands.
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = fs.DecimalSeparator == ',' ? '.' : ',';
    freelocale(loc);
    LocaleCurrency(fs);
    return fs;
}

// "." and "," of a C-formatted number replaced by the separators of the settings.
AnsiString Localized(AnsiString s) {
    // The settings are read at each call, so a change to FormatSettings applies to the next text
    // formatted. The default pair needs no mapping and returns at once.
    const TFormatSettings fs = FormatSettings;
    if (fs.DecimalSeparator == '.' && fs.ThousandSeparator == ',') return s;
    // Each character is mapped once in a single pass, so swapped separators work: "1,234.5" with
    // ',' as decimal and '.' as thousands becomes "1.234,5", not "1,234,5".
    for (char& c : s) {
        if (c == '.')
            c = fs.DecimalSeparator;
        else if (c == ',')
            c = fs.ThousandSeparator;
    }
    return s;
}

// Formats one double with a "*" precision through snprintf. It uses a 512-byte stack buffer first,
// then, when snprintf reports a longer result, a second call into a string of exactly that length.
// An encoding error gives an empty string.
AnsiString Printf(const char* fmt, int precision, double v) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, fmt, precision, v);
    if (n < 0) return AnsiString();
    if (static_cast<std::size_t>(n) < sizeof buf) return AnsiString(buf, static_cast<std::size_t>(n));
    // The extra byte holds the terminator snprintf writes; the resize drops it again.
    AnsiString big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt, precision, v);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Rewrites the exponent of a printf result: "E+05" -> "E+005" (at least digits digits, sign kept)
// or, with digits 0, "E+05" -> "E5" and "E-05" -> "E-5".
AnsiString FixExponent(const AnsiString& s, int digits) {
    std::size_t e = s.find_first_of("eE");
    // A text without an exponent (fixed form, "NAN", "INF") comes back unchanged.
    if (e == AnsiString::npos) return s;
    AnsiString mantissa = s.substr(0, e);
    // printf always writes a sign right after the E, so the exponent digits start two places
    // later.
    char sign = s[e + 1];
    AnsiString exp = s.substr(e + 2);
    // Leading zeros are stripped but one digit always stays, so "E+00" keeps its "0".
    while (exp.size() > 1 && exp[0] == '0')
        exp.erase(0, 1);
    if (digits == 0) return mantissa + "E" + (sign == '-' ? "-" : "") + exp;
    // With digits 3, "1.5E+05" strips to "5" and pads to "005", giving "1.5E+005". An exponent
    // longer than digits is kept whole.
    while (static_cast<int>(exp.size()) < digits)
        exp.insert(0, "0");
    return mantissa + "E" + sign + exp;
}

// Non-finite values print as the class library does.
bool NonFinite(double v, AnsiString& out) {
    if (std::isnan(v))
        out = "NAN";
    else if (std::isinf(v))
        out = v > 0 ? "INF" : "-INF";
    else
        return false;
    return true;
}

// Scientific notation with digits significant digits, rounded toward zero where rounding to the
// nearest would pass the largest double, so the text always reads back.
AnsiString Scientific(double v, int digits) {
    // "%.*E" takes the count of digits after the point, hence digits - 1 for digits significant
    // digits.
    AnsiString s = Printf("%.*E", digits - 1, v);
    // The largest double with 15 digits prints as 1.79769313486232E+308, which lies above the
    // largest double and reads back as infinity. Printed toward zero it is 1.79769313486231E+308,
    // which reads back.
    if (std::isinf(std::strtod(s.c_str(), nullptr))) {
        const int mode = std::fegetround();
        std::fesetround(FE_TOWARDZERO);
        s = Printf("%.*E", digits - 1, v);
        // The caller's rounding mode is put back before the text is returned.
        std::fesetround(mode);
    }
    return s;
}

AnsiString GeneralFloat(double v, int precision) {
    AnsiString s;
    if (NonFinite(v, s)) return s;
    // A precision outside 1..18 falls back to 15 significant digits.
    if (precision <= 0 || precision > 18) precision = 15;
    // Rounded past the largest double the text would read back as infinity: 17 digits always
    // read back as the value itself.
    if (std::isinf(std::strtod(Printf("%.*E", precision - 1, v).c_str(), nullptr))) precision = 17;
    // %G picks fixed or exponent form itself and drops trailing zeros. FixExponent with 0 then
    // shortens the exponent: 1e20 printed as "1E+20" becomes "1E20", and 1e-5 printed as "1E-05"
    // becomes "1E-5".
    s = FixExponent(Printf("%.*G", precision, v), 0);
    // A negative zero prints as "-0" and is shown as "0".
    if (s == "-0") s = "0";
    return s;
}

// Rounds a string of decimal digits to its first count digits, a tie (next digit 5 or more) away
// from zero; true when the carry ran out of the front ("999" -> "000", the caller adds the "1").
bool RoundDigits(AnsiString& digits, std::size_t count) {
    // The tie test looks only at the first dropped digit. The callers print 20 digits beyond
    // count, so that digit comes from the exact decimal expansion.
    const bool up = digits.size() > count && digits[count] >= '5';
    digits.resize(count);
    if (!up) return false;
    // "1995" rounded to 3 digits sees '5', resizes to "199", turns both 9s into 0s and the 1 into
    // 2, giving "200".
    for (std::size_t i = count; i > 0; --i) {
        if (digits[i - 1] != '9') {
            ++digits[i - 1];
            return false;
        }
        digits[i - 1] = '0';
    }
    return true;
}

// Fixed notation with decimals places, a tie rounded away from zero as the class library does
// (printf would take the even neighbour of an exact binary tie).
AnsiString Fixed(double v, int decimals) {
    // The 20 digits beyond the requested places come from printf's exact decimal expansion, so the
    // first of them alone decides the rounding, not printf's own tie rule.
    const AnsiString s = Printf("%.*f", decimals + 20, v);
    const bool negative = s[0] == '-';
    const std::size_t point = s.find('.');
    const std::size_t first = negative ? 1 : 0;
    // The digits without sign and point; point - first is the count of integer digits.
    AnsiString digits = s.substr(first, point - first) + s.substr(point + 1);
    // 0.125 with 2 places gives digits "0125000…", which round to 3 digits as "013", so the result
    // is "0.13" where printf gives "0.12". A carry out of the front, such as 99.5 with 0 places
    // turning "99" into "00", adds a leading 1 for "100".
    if (RoundDigits(digits, point - first + static_cast<std::size_t>(decimals))) digits.insert(0, "1");
    // The last decimals digits are the fraction, so a carry that added a digit lengthens only the
    // integer part.
    const std::size_t intDigits = digits.size() - static_cast<std::size_t>(decimals);
    AnsiString out = digits.substr(0, intDigits);
    if (decimals > 0) out += "." + digits.substr(intDigits);
    if (negative && digits.find_first_not_of('0') != AnsiString::npos) out.insert(0, "-"); // no "-0.0"
    return out;
}

// |v| as intDigits digits, a point and fracDigits digits, scaled by a power of ten (returned in
// exponent) so that the first digit is not zero. Taken from printf's decimal digits, so no scaling
// can overflow or underflow whatever the value and the digit counts.
AnsiString ScientificDigits(double v, int intDigits, int fracDigits, int& exponent) {
    // The total count of digits kept; the first intDigits of them go before the point.
    const std::size_t significant =
        static_cast<std::size_t>(intDigits) + static_cast<std::size_t>(fracDigits);
    AnsiString digits;
    exponent = 0;
    // Zero has no first non-zero digit, so it is shown as all zeros with exponent 0.
    if (v == 0) {
        digits.assign(significant, '0');
    } else {
        // "d.ddd...e+XX" with 20 digits beyond those kept, for the tie rule.
        const AnsiString s = Printf("%.*e", static_cast<int>(significant) + 19, std::fabs(v));
        const std::size_t e = s.find('e');
        // The mantissa's digits without its point: the one digit before it and all those after it.
        digits = s.substr(0, 1) + s.substr(2, e - 2);
        int power = std::atoi(s.c_str() + e + 1);
        // 9.96 with 2 significant digits rounds "99" up to "00" with a carry. The inserted 1 and
        // the dropped last digit give "10", and the power goes from 0 to 1, so the result reads
        // 1.0 with exponent 1 rather than 10.0 with exponent 0.
        if (RoundDigits(digits, significant)) {
            digits.insert(0, "1");
            digits.pop_back();
            ++power;
        }
        // Each extra integer digit lowers the exponent by one. 12345 with 2 integer digits and 1
        // fraction digit gives digits "123" at power 4, shown as "12.3" with exponent 3.
        exponent = power - (intDigits - 1);
    }
    AnsiString out = digits.substr(0, static_cast<std::size_t>(intDigits));
    if (fracDigits > 0) out += "." + digits.substr(static_cast<std::size_t>(intDigits));
    return out;
}

// Inserts ',' every three integer digits, counted back from the point or the end, after any
// leading '-'. The fraction is left as it is: "-1234567.89" becomes "-1,234,567.89". The separator
// is always ','; Localized maps it afterwards.
AnsiString GroupThousands(const AnsiString& fixed) {
    std::size_t start = (!fixed.empty() && fixed[0] == '-') ? 1 : 0;
    std::size_t end = fixed.find('.');
    if (end == AnsiString::npos) end = fixed.size();
    AnsiString out = fixed.substr(0, start);
    AnsiString digits = fixed.substr(start, end - start);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when the digits from i to the end number a multiple of
        // three, and never before the first digit.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + fixed.substr(end);
}

// The digits of v in base, built from the last digit forward. The base can be at most 16, the
// length of the digit table; zero gives "0".
AnsiString UnsignedText(std::uint64_t v, int base, bool upper) {
    if (v == 0) return "0";
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    AnsiString s;
    while (v) {
        s.insert(s.begin(), digits[v % static_cast<unsigned>(base)]);
        v /= static_cast<unsigned>(base);
    }
    return s;
}

// Pads digits (after any sign) with zeros to at least n digits.
AnsiString ZeroPad(const AnsiString& s, int n) {
    // A leading '-' is not counted among the digits, so ZeroPad("-5", 3) gives "-005".
    std::size_t sign = (!s.empty() && s[0] == '-') ? 1 : 0;
    int have = static_cast<int>(s.size() - sign);
    if (have >= n) return s;
    return s.substr(0, sign) + AnsiString(static_cast<std::size_t>(n - have), '0') + s.substr(sign);
}

// The class library's money patterns by CurrencyFormat and NegCurrFormat: "$" stands for the
// symbol, "1" for the amount.
const char* const kPositiveMoney[] = {"$1", "1$", "$ 1", "1 $"};
// Indexed by NegCurrFormat, 0..15.
const char* const kNegativeMoney[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                      "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

// An amount (digits with separators, a leading "-" when negative) with the currency symbol and
// sign placed as the settings say.
AnsiString Money(const AnsiString& amount, const TFormatSettings& fs) {
    // The amount's own '-' is dropped; the chosen pattern decides where a sign or parentheses go.
    const bool negative = !amount.empty() && amount[0] == '-';
    // Out-of-range settings fall back to pattern 1 ("-$1") for negatives and pattern 0 ("$1") for
    // positives.
    const char* pattern = negative ? kNegativeMoney[fs.NegCurrFormat < 16 ? fs.NegCurrFormat : 1]
                                   : kPositiveMoney[fs.CurrencyFormat < 4 ? fs.CurrencyFormat : 0];
    AnsiString out;
    // Only the pattern is scanned for "$" and "1", so a symbol or amount containing those
    // characters is copied as it is. "-1,234.50" with NegCurrFormat 0 and symbol "$" gives
    // "($1,234.50)".
    for (const char* p = pattern; *p; ++p) {
        if (*p == '$')
            out += fs.CurrencyString;
        else if (*p == '1')
            out += amount.substr(negative ? 1 : 0);
        else
            out += *p;
    }
    return out;
}

// The state of one Format call. The format text and the argument array are borrowed, so both must
// outlive Run.
struct TFormatter {
    const AnsiString& Fmt;
    const TVarRec* Args;
    std::size_t ArgCount;
    std::size_t Limit = AnsiString::npos; // the text is cut here, and never built beyond
    // The index of the argument the next specifier takes. Take moves it forward, and an index
    // prefix sets it directly.
    std::size_t Next = 0;

    // Past the last argument it returns null, which every caller treats as a bad specifier.
    const TVarRec* Take() { return Next < ArgCount ? &Args[Next++] : nullptr; }

    // Reads digits or "*" at i; -1 when there are none.
    bool Number(std::size_t& i, int& value, bool& ok) {
        // -1 means "not given". A "*" takes the next argument, which must be an integer, clamped
        // to 0..INT_MAX, so a negative one becomes 0.
        value = -1;
        if (i < Fmt.size() && Fmt[i] == '*') {
            ++i;
            const TVarRec* a = Take();
            // Returns false and also sets ok to false for the caller.
            if (!a || a->Kind != TVarRec::vtInteger) return ok = false;
            value = static_cast<int>(std::clamp<std::int64_t>(a->Int, 0, INT_MAX));
            return true;
        }
        if (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i]))) {
            long long v = 0;
            while (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i]))) {
                // The value saturates at INT_MAX instead of overflowing.
                v = std::min<long long>(v * 10 + (Fmt[i] - '0'), INT_MAX);
                ++i;
            }
            value = static_cast<int>(v);
        }
        return true;
    }

    // One specifier starting after "%"; false when it is bad.
    bool Spec(std::size_t& i, AnsiString& out) {
        // Parses and formats one specifier in this order: [index:] [-] [width] [.precision] type.
        // i moves past everything read.
        bool ok = true;
        bool left = false;
        bool zeroWidth = false;
        int width = -1;
        int precision = -1;
        // [index:]
        std::size_t j = i;
        // A run of digits is an argument index only when a ':' follows it; otherwise the same
        // digits are read again below as the width.
        while (j < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[j])))
            ++j;
        if (j > i && j < Fmt.size() && Fmt[j] == ':') {
            // An index moves the argument cursor, and later specifiers go on from there:
            // Format("%1:s %0:s %s", {"a", "b"}) gives "b a b".
            Next = static_cast<std::size_t>(std::strtoul(Fmt.substr(i, j - i).c_str(), nullptr, 10));
            i = j + 1;
        } else if (i < Fmt.size() && Fmt[i] == '*' && i + 1 < Fmt.size() && Fmt[i + 1] == ':') {
            const TVarRec* a = Take();
            if (!a || a->Kind != TVarRec::vtInteger || a->Int < 0) return false;
            Next = static_cast<std::size_t>(a->Int);
            i += 2;
        }
        if (i < Fmt.size() && Fmt[i] == '-') {
            left = true;
            ++i;
        }
        // The '0' is not consumed here. Number reads it as part of the width, so "%05d" gives
        // width 5 with zero padding.
        if (i < Fmt.size() && Fmt[i] == '0') zeroWidth = true;
        if (!Number(i, width, ok) || !ok) return false;
        if (i < Fmt.size() && Fmt[i] == '.') {
            ++i;
            if (!Number(i, precision, ok) || !ok) return false;
            // A point with no digits after it means precision 0.
            if (precision < 0) precision = 0;
        }
        if (i >= Fmt.size()) return false;
        // Specifier letters are case-insensitive.
        const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(Fmt[i])));
        ++i;
        // Each specifier takes one value argument after any "*" arguments for index, width and
        // precision.
        const TVarRec* a = Take();
        if (!a) return false;
        const bool isInt =
            a->Kind == TVarRec::vtInteger || a->Kind == TVarRec::vtInt64 || a->Kind == TVarRec::vtUInt64;
        AnsiString text;
        bool numeric = true;
        switch (type) {
        case 'D':
        case 'U': {
            // D and U accept only the integer kinds.
            if (!isInt) return false;
            // U of a negative value shows its bit pattern: -1 gives 4294967295 as vtInteger and
            // 18446744073709551615 as vtInt64. D shows the value signed.
            if (a->Kind == TVarRec::vtUInt64)
                text = UnsignedText(a->UInt, 10, true);
            else if (type == 'U' && a->Int < 0)
                text = UnsignedText(a->Kind == TVarRec::vtInteger ? static_cast<std::uint32_t>(a->Int)
                                                                  : static_cast<std::uint64_t>(a->Int),
                                    10, true);
            else
                text = std::to_string(a->Int);
            // Precision is a minimum count of digits, capped at MaxFormatWidth: "%.4d" of -7 gives
            // "-0007".
            if (precision >= 0) text = ZeroPad(text, std::min(precision, MaxFormatWidth));
            break;
        }
        case 'X': {
            if (!isInt) return false;
            // A vtInteger is taken as 32 bits, so -1 gives "FFFFFFFF" rather than sixteen Fs.
            std::uint64_t v = a->Kind == TVarRec::vtUInt64    ? a->UInt
                              : a->Kind == TVarRec::vtInteger ? static_cast<std::uint32_t>(a->Int)
                                                              : static_cast<std::uint64_t>(a->Int);
            text = UnsignedText(v, 16, true);
            if (precision >= 0) text = ZeroPad(text, std::min(precision, MaxFormatWidth));
            break;
        }
        case 'F':
        case 'N':
        case 'M':
        case 'E':
        case 'G': {
            double v;
            // Integer arguments are converted to double, so a 64-bit value above 2^53 may lose low
            // digits.
            if (a->Kind == TVarRec::vtExtended)
                v = a->Float;
            else if (a->Kind == TVarRec::vtUInt64)
                v = static_cast<double>(a->UInt);
            else if (isInt)
                v = static_cast<double>(a->Int);
            else
                return false;
            // NAN, INF and -INF skip all precision handling.
            if (NonFinite(v, text)) break;
            if (type == 'F' || type == 'N') {
                // For F and N, precision counts places after the point: 2 by default, at most 18.
                // N then groups thousands before Localized, so ',' and '.' are mapped together.
                int p = precision < 0 ? 2 : std::min(precision, 18);
                text = Fixed(v, p);
                if (type != 'F') text = GroupThousands(text);
                text = Localized(text);
            } else if (type == 'M') {
                const TFormatSettings& fs = FormatSettings;
                // M takes its default places from CurrencyDecimals. The amount is grouped and
                // localized, then placed in the money pattern of the settings.
                const int p = std::min<int>(precision < 0 ? fs.CurrencyDecimals : precision, 18);
                text = Localized(GroupThousands(Fixed(v, p)));
                text = Money(text, fs);
            } else if (type == 'E') {
                // For E, precision counts significant digits, 1..18, 15 by default, and the
                // exponent has at least three digits: 1234.5 with "%.3e" gives "1.23E+003".
                int p = precision < 0 ? 15 : std::clamp(precision, 1, 18);
                text = Localized(FixExponent(Scientific(v, p), 3));
            } else {
                // For G, precision counts significant digits. 0 becomes 1, and GeneralFloat maps
                // anything above 18 back to 15.
                text = Localized(GeneralFloat(v, precision < 0 ? 15 : std::max(precision, 1)));
            }
            break;
        }
        case 'S': {
            numeric = false;
            if (a->Kind == TVarRec::vtString || a->Kind == TVarRec::vtChar)
                text = a->Str;
            else
                return false;
            // Precision cuts the string to that many bytes, not characters.
            if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
                text.resize(static_cast<std::size_t>(precision));
            break;
        }
        case 'P': {
            if (a->Kind != TVarRec::vtPointer) return false;
            // Upper-case hex padded to two digits per pointer byte.
            text =
                ZeroPad(UnsignedText(reinterpret_cast<std::uintptr_t>(a->Ptr), 16, true), 2 * sizeof(void*));
            break;
        }
        default:
            return false;
        }
        width = std::min(width, MaxFormatWidth); // a string's precision only cuts, so it needs no bound
        // Padding never cuts: a text longer than the width is kept whole, and width -1 (none
        // given) adds nothing.
        if (width > 0 && static_cast<int>(text.size()) < width) {
            const std::size_t pad = static_cast<std::size_t>(width) - text.size();
            if (left)
                text += AnsiString(pad, ' ');
            else if (zeroWidth && numeric && text.find_first_of("NI") == AnsiString::npos)
                text = ZeroPad(text, width - ((!text.empty() && text[0] == '-') ? 1 : 0));
            else
                text.insert(0, pad, ' ');
        }
        out += text;
        return true;
    }

    // Copies plain text, turns "%%" into '%', and hands each other '%' to Spec, appending its
    // piece. Arguments are consumed in the order the specifiers ask for them.
    AnsiString Run() {
        AnsiString out;
        std::size_t i = 0;
        while (i < Fmt.size()) {
            if (out.size() >= Limit) break; // each piece is bounded, so this is never far over
            const char c = Fmt[i];
            if (c != '%') {
                out += c;
                ++i;
                continue;
            }
            if (i + 1 < Fmt.size() && Fmt[i + 1] == '%') {
                out += '%';
                i += 2;
                continue;
            }
            const std::size_t start = i;
            ++i;
            AnsiString piece;
            // A bad specifier stops formatting. The result is the text so far plus the rest of the
            // format from that '%', unchanged and still cut at Limit; no further arguments are
            // taken.
            if (!Spec(i, piece)) return Cut(out + Fmt.substr(start));
            out += piece;
        }
        return Cut(out);
    }

    // Cuts s to Limit bytes; the default npos keeps everything.
    AnsiString Cut(AnsiString s) const {
        if (s.size() > Limit) s.resize(Limit);
        return s;
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Format

AnsiString Format(const AnsiString& format, std::initializer_list<TVarRec> args) {
    // The braced list lives until the end of the full expression, which covers Run.
    TFormatter f{format, args.begin(), args.size()};
    return f.Run();
}

AnsiString Format(const AnsiString& format, const std::vector<TVarRec>& args) {
    TFormatter f{format, args.data(), args.size()};
    return f.Run();
}

// The output is cut to maxLength bytes, and building stops once it reaches that length.
AnsiString Format(const AnsiString& format, const std::vector<TVarRec>& args, std::size_t maxLength) {
    TFormatter f{format, args.data(), args.size(), maxLength};
    return f.Run();
}

// ---------------------------------------------------------------------------------------------
// 2. Number formats

TFormatSettings FormatSettings = LocaleFormatSettings();

// 15 significant digits in the shortest form, with the settings' separators: 1234.5 gives "1234.5"
// and 1e20 gives "1E20".
AnsiString FloatToStr(double value) {
    return Localized(GeneralFloat(value, 15));
}

namespace {
// One section of a FormatFloat pattern, as ParseSection reads it.
struct TFloatSection {
    // Literal text before the first digit placeholder or point.
    AnsiString Prefix;
    // Literal text after the last digit placeholder.
    AnsiString Suffix;
    int IntZeros = 0;  // '0' before the point
    int FracZeros = 0; // '0' after the point
    int FracMax = 0;   // '0' and '#' after the point
    // Set by a ',' anywhere in the section.
    bool Thousands = false;
    bool Point = false;
    // Set by E+ or E- (either case). ExpPlus shows positive exponents with '+', and ExpDigits, the
    // count of '0's after the sign, is the minimum count of exponent digits.
    bool Exponent = false;
    bool ExpPlus = false;
    int ExpDigits = 0;
    // Set by at least one '0' or '#'.
    bool HasDigits = false;
};

TFloatSection ParseSection(const AnsiString& f) {
    TFloatSection s;
    bool afterPoint = false;
    bool seenDigit = false;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // A quoted run is literal and its quotes are dropped; without a closing quote it runs to
        // the end.
        if (c == '"' || c == '\'') {
            std::size_t end = f.find(c, i + 1);
            AnsiString lit = f.substr(i + 1, end == AnsiString::npos ? AnsiString::npos : end - i - 1);
            (seenDigit ? s.Suffix : s.Prefix) += lit;
            i = end == AnsiString::npos ? f.size() : end + 1;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!s.Suffix.empty()) s.Suffix.clear(); // a literal between digits is dropped
            seenDigit = s.HasDigits = true;
            if (afterPoint) {
                ++s.FracMax;
                // FracZeros is the position of the last '0' after the point, so "0.#0" has
                // FracZeros 2 and FracMax 2, and both places always show.
                if (c == '0') s.FracZeros = s.FracMax;
            } else if (c == '0') {
                ++s.IntZeros;
            }
        } else if (c == '.') {
            // Only the first point counts; a later one is neither a point nor literal text.
            if (!afterPoint) s.Point = afterPoint = true;
            seenDigit = true;
        } else if (c == ',') {
            s.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            s.Exponent = true;
            s.ExpPlus = f[i + 1] == '+';
            i += 2;
            // Only '0's count as exponent digits; a '#' after E+ becomes literal text.
            while (i < f.size() && f[i] == '0') {
                ++s.ExpDigits;
                ++i;
            }
            continue;
        } else {
            (seenDigit ? s.Suffix : s.Prefix) += c;
        }
        ++i;
    }
    return s;
}

// Splits at ';' outside quotes, leaving the quotes in each section for ParseSection. There is
// always at least one section, possibly empty: "0;;0" gives three, the second empty.
std::vector<AnsiString> SplitSections(const AnsiString& f) {
    std::vector<AnsiString> out(1);
    char quote = 0;
    for (char c : f) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}
} // namespace

AnsiString FormatFloat(const AnsiString& format, double value) {
    AnsiString special;
    if (NonFinite(value, special)) return special;
    std::vector<AnsiString> sections = SplitSections(format);
    AnsiString f = sections[0];
    bool negativeSection = false;
    // The second section is used only for negative values and only when it is non-empty; otherwise
    // the first section formats the value with its minus sign.
    if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
        f = sections[1];
        negativeSection = true;
    }
    TFloatSection s = ParseSection(f);
    // An empty section formats as FloatToStr does.
    if (!s.HasDigits && f.empty()) return Localized(GeneralFloat(value, 15));
    // The negative section shows the magnitude, so any sign must come from its literals.
    double v = negativeSection ? -value : value;
    AnsiString digits;
    int exponent = 0;
    // Exponent form keeps at least one integer digit and FracMax digits after the point.
    if (s.Exponent)
        digits = (v < 0 ? "-" : "") + ScientificDigits(v, std::max(s.IntZeros, 1), s.FracMax, exponent);
    else
        digits = Fixed(v, s.FracMax);
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    std::size_t point = digits.find('.');
    AnsiString intPart = digits.substr(0, point);
    AnsiString frac = point == AnsiString::npos ? AnsiString() : digits.substr(point + 1);
    // Trailing zeros past FracZeros are dropped: 1.5 with "0.0##" is first printed with 3 places
    // as "1.500" and shown as "1.5".
    while (static_cast<int>(frac.size()) > s.FracZeros && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    // With no '0' before the point, a lone zero integer part shows as nothing: 0.5 with "#.##"
    // gives ".5".
    if (intPart == "0" && s.IntZeros == 0) intPart.clear();
    // '0' placeholders pad the integer part: 7 with "000" gives "007".
    if (static_cast<int>(intPart.size()) < s.IntZeros)
        intPart.insert(0, static_cast<std::size_t>(s.IntZeros) - intPart.size(), '0');
    if (negative && std::all_of(intPart.begin(), intPart.end(), [](char c) { return c == '0'; }) &&
        std::all_of(frac.begin(), frac.end(), [](char c) { return c == '0'; }))
        negative = false; // -0.00 shows as 0.00
    // The third section applies only to a value exactly zero, negative zero included, not to one
    // that merely rounds to zero. It is formatted as a format of its own, so one without digits
    // prints just its literals.
    if (!negative && value == 0 && sections.size() > 2 && !sections[2].empty())
        return FormatFloat(sections[2], 0);
    if (s.Thousands) intPart = GroupThousands(intPart);
    AnsiString out = intPart;
    if (!frac.empty()) out += "." + frac;
    out = Localized(out); // the pattern's "." and "," stand for the separators of the settings
    if (s.Exponent) {
        AnsiString e = std::to_string(std::abs(exponent));
        while (static_cast<int>(e.size()) < s.ExpDigits)
            e.insert(0, "0");
        // The exponent is added after Localized, so its letter and digits are never mapped.
        // Negative exponents always show '-'; positive ones show '+' only with E+.
        out += "E" + AnsiString(exponent < 0 ? "-" : (s.ExpPlus ? "+" : "")) + e;
    }
    // The sign goes before the prefix: -5 with "'$'0" gives "-$5".
    return (negative ? "-" : "") + s.Prefix + out + s.Suffix;
}

// ---------------------------------------------------------------------------------------------
// 3. Dates and times

namespace {
// Days from 1970-01-01 for a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting starts in March: January and February belong to the year before, so the leap day
    // falls at the end of the counting year.
    y -= m <= 2;
    // Eras are 400-year cycles of 146097 days; the adjustment makes the division round negative
    // years downward.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day of the March-based year: (153 * month + 2) / 5 gives the days before that month,
    // with March as month 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself: y 1969, era 4,
    // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 gives 1970-01-01, and day z + 1 is always the civil day
// after day z.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The year of the era, with the leap days of the 4-, 100- and 400-year rules taken out before
    // dividing by 365.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

const std::int64_t kEpochOffset = 25569; // 1970-01-01 as a TDateTime

bool IsLeap(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12.
unsigned DaysInMonth(unsigned y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 0001-01-01 and the first day after 9999-12-31: the dates the calendar functions work on.
constexpr double kFirstDay = -693593.0;
constexpr double kPastLastDay = 2958466.0;

// Splits a date-time into whole days and milliseconds of the day, the time of day always counted
// forward (as the class library does for dates before 1899-12-30: -1.25 is 1899-12-29 06:00). A
// time that rounds to 24:00 is the next day's midnight, later in time whatever the sign. No
// bounds: the caller passes a finite value inside the range or just past it.
void SplitRounded(TDateTime dt, std::int64_t& days, std::int64_t& msec) {
    // trunc, not floor, so a negative value keeps the day of its integer part.
    days = static_cast<std::int64_t>(std::trunc(dt));
    // For -1.25, days is -1 and msec is round(0.25 * MSecsPerDay) = 21600000, i.e. 06:00. A value
    // such as 0.99999999999 rounds up to 86400000 and moves to the next day's midnight.
    msec = static_cast<std::int64_t>(std::llround(std::fabs(dt - static_cast<double>(days)) * MSecsPerDay));
    if (msec >= 86400000) {
        msec -= 86400000;
        ++days;
    }
}

// Finite and, rounded to the millisecond, on a day from 0001-01-01 to 9999-12-31.
bool InDateRange(TDateTime dt) {
    // Values at or below kFirstDay - 1 are out. A value between kFirstDay - 1 and kFirstDay
    // truncates to kFirstDay with its time counted forward, so it still lies on 0001-01-01.
    if (!std::isfinite(dt) || dt <= kFirstDay - 1 || dt >= kPastLastDay) return false;
    std::int64_t days, msec;
    SplitRounded(dt, days, msec);
    // After rounding the day must be below kPastLastDay, so a value that rounds to midnight of
    // 10000-01-01 is out.
    return days < static_cast<std::int64_t>(kPastLastDay);
}

// Dates outside the range are taken at its ends (not-a-number as day 0), so no conversion below
// leaves its type; the last millisecond of 9999-12-31 is the latest.
void Split(TDateTime dt, std::int64_t& days, std::int64_t& msec) {
    if (std::isnan(dt)) dt = 0;
    // The bounds lie one step inside the open range, so any value beyond it lands on the first or
    // last day.
    dt = std::clamp(dt, std::nextafter(kFirstDay - 1, 0.0), std::nextafter(kPastLastDay, 0.0));
    SplitRounded(dt, days, msec);
    // A value just below kPastLastDay can round to the following midnight; it becomes the last
    // millisecond of 9999-12-31 instead.
    if (days >= static_cast<std::int64_t>(kPastLastDay)) {
        days = static_cast<std::int64_t>(kPastLastDay) - 1;
        msec = 86400000 - 1;
    }
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// word must be lower case, since only s is folded. Returns false when s ends before word does.
bool StartsNoCase(const AnsiString& s, std::size_t i, const char* word) {
    for (std::size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    return true;
}

// At least two digits: 5 gives "05" and 123 gives "123".
AnsiString Two(unsigned v) {
    return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}
} // namespace

TDateTime Now() {
    using namespace std::chrono;
    // One clock reading feeds both the calendar fields and the milliseconds, so the two agree.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TDateTime d = 0;
    TDateTime tm = 0;
    // A failed encoding leaves d or tm at 0. A leap second (tm_sec 60) is shown as second 59 so
    // that the time encodes.
    TryEncodeDate(static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                  static_cast<WORD>(local.tm_mday), d);
    TryEncodeTime(static_cast<WORD>(local.tm_hour), static_cast<WORD>(local.tm_min),
                  static_cast<WORD>(std::min(local.tm_sec, 59)), static_cast<WORD>(ms), tm);
    return d + tm;
}

TDateTime Date() {
    // The whole-day part of Now, i.e. midnight of today.
    return std::floor(Now());
}

TDateTime Time() {
    const TDateTime n = Now();
    return n - std::floor(n);
}

bool TryEncodeDate(WORD year, WORD month, WORD day, TDateTime& result) {
    // Year 1..9999 and month 1..12, with the day checked against the month's length, 29 February
    // only in leap years.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // 2000-01-01 is 10957 days after 1970-01-01, giving 10957 + 25569 = 36526.
    result = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
    return true;
}

bool TryEncodeTime(WORD hour, WORD min, WORD sec, WORD msec, TDateTime& result) {
    if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
    // The time as a fraction of MSecsPerDay milliseconds.
    result = ((hour * 3600000.0) + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(WORD year, WORD month, WORD day) {
    TDateTime r;
    // Throws EConvertError for anything TryEncodeDate rejects.
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(WORD hour, WORD min, WORD sec, WORD msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime dt, WORD& year, WORD& month, WORD& day) {
    std::int64_t days, msec;
    // Split clamps the value to 0001..9999 and rounds the time, so a time that rounds to 24:00
    // also moves the date to the next day.
    Split(dt, days, msec);
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days - kEpochOffset, y, m, d);
    // Split keeps the day within 0001..9999, so the clamp never changes the year.
    year = static_cast<WORD>(std::clamp<std::int64_t>(y, 0, 65535));
    month = static_cast<WORD>(m);
    day = static_cast<WORD>(d);
}

void DecodeTime(TDateTime dt, WORD& hour, WORD& min, WORD& sec, WORD& msec) {
    std::int64_t days, ms;
    Split(dt, days, ms);
    // Fields from the rounded milliseconds of the day: 0.75 gives 64800000 ms, i.e. 18:00:00.000.
    hour = static_cast<WORD>(ms / 3600000);
    min = static_cast<WORD>(ms / 60000 % 60);
    sec = static_cast<WORD>(ms / 1000 % 60);
    msec = static_cast<WORD>(ms % 1000);
}

int DayOfWeek(TDateTime dt) {
    std::int64_t days, ms;
    Split(dt, days, ms);
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((days - 1) % 7 + 7) % 7) + 1;
}

TDateTime IncHour(TDateTime dt, std::int64_t hours) {
    // Adds the hours as a fraction of a day, with no range check, so FormatDateTime may reject the
    // result.
    return dt + static_cast<double>(hours) / 24.0;
}

TDateTime IncMinute(TDateTime dt, std::int64_t minutes) {
    return dt + static_cast<double>(minutes) / 1440.0;
}

TDateTime IncSecond(TDateTime dt, std::int64_t seconds) {
    return dt + static_cast<double>(seconds) / 86400.0;
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime dt) {
    // Out-of-range or non-finite values throw here instead of being clamped as Split would clamp
    // them.
    if (!InDateRange(dt)) throw EConvertError("Invalid date value " + FloatToStr(dt) + " for FormatDateTime");
    WORD year, month, day, hour, min, sec, msec;
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    // 12-hour clock when the pattern has an am/pm marker anywhere.
    bool twelve = false;
    {
        // The scan skips quoted text, so a marker inside quotes does not switch the clock.
        char quote = 0;
        for (std::size_t i = 0; i < format.size(); ++i) {
            if (quote) {
                if (format[i] == quote) quote = 0;
            } else if (format[i] == '"' || format[i] == '\'') {
                quote = format[i];
            } else if (StartsNoCase(format, i, "am/pm") || StartsNoCase(format, i, "a/p") ||
                       StartsNoCase(format, i, "ampm")) {
                twelve = true;
            }
        }
    }
    // Hour 0 and hour 12 both show as 12 on the 12-hour clock; 13 shows as 1.
    const unsigned hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const unsigned shownHour = twelve ? hour12 : hour;
    AnsiString out;
    bool afterHour = false;
    std::size_t i = 0;
    // The length of the run of letter c at i, in any mix of cases: "MMmm" counts 4.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const char c = format[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            // Only the same quote character closes the run; an unterminated one runs to the end.
            std::size_t end = format.find(c, i + 1);
            out += format.substr(i + 1, end == AnsiString::npos ? AnsiString::npos : end - i - 1);
            i = end == AnsiString::npos ? format.size() : end + 1;
            continue;
        }
        if (StartsNoCase(format, i, "am/pm")) {
            out += hour < 12 ? "am" : "pm";
            // The case follows the first letter only: "AM/PM" and "Am/pm" give upper case, "am/PM"
            // lower case.
            if (std::isupper(static_cast<unsigned char>(c)))
                out = out.substr(0, out.size() - 2) + (hour < 12 ? "AM" : "PM");
            i += 5;
            continue;
        }
        if (StartsNoCase(format, i, "a/p")) {
            const bool up = std::isupper(static_cast<unsigned char>(c));
            out += hour < 12 ? (up ? "A" : "a") : (up ? "P" : "p");
            i += 3;
            continue;
        }
        if (StartsNoCase(format, i, "ampm")) {
            // "ampm" always gives upper case.
            out += hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        std::size_t n = 0;
        switch (lc) {
        case 'y':
            n = run('y');
            // One or two 'y' give two digits, and three or more give the year padded to four: year
            // 1999 with "yy" gives "99".
            out += n <= 2 ? Two(year % 100) : ZeroPad(std::to_string(year), 4);
            afterHour = false;
            break;
        case 'm':
            n = run('m');
            // An 'm' right after an hour field means minutes. afterHour is cleared by the other
            // fields but not by literals or separators, so "hh:mm" reads minutes while "hh dd mm"
            // reads the month.
            if (afterHour && n <= 2) {
                out += n == 2 ? Two(min) : std::to_string(min);
            } else if (n >= 4) {
                // Four or more 'm' give the English month name and three give its short form;
                // names do not follow the locale.
                out += kLongMonths[month - 1];
            } else if (n == 3) {
                out += kShortMonths[month - 1];
            } else {
                out += n == 2 ? Two(month) : std::to_string(month);
            }
            afterHour = false;
            break;
        case 'd':
            n = run('d');
            // "dddd" and "ddd" give the English weekday name from DayOfWeek.
            if (n >= 4)
                out += kLongDays[DayOfWeek(dt) - 1];
            else if (n == 3)
                out += kShortDays[DayOfWeek(dt) - 1];
            else
                out += n == 2 ? Two(day) : std::to_string(day);
            afterHour = false;
            break;
        case 'h':
            n = run('h');
            // Hours follow the 12-hour clock whenever the pattern holds a marker anywhere.
            out += n >= 2 ? Two(shownHour) : std::to_string(shownHour);
            afterHour = true;
            break;
        case 'n':
            n = run('n');
            out += n >= 2 ? Two(min) : std::to_string(min);
            afterHour = false;
            break;
        case 's':
            n = run('s');
            out += n >= 2 ? Two(sec) : std::to_string(sec);
            afterHour = false;
            break;
        case 'z': {
            n = run('z');
            AnsiString z = std::to_string(msec);
            // "zzz" pads milliseconds to three digits; one or two 'z' leave them unpadded.
            if (n >= 3) z = AnsiString(3 - z.size(), '0') + z;
            out += z;
            afterHour = false;
            break;
        }
        // '/' and ':' are copied as they are, not replaced by locale separators.
        case '/':
            out += '/';
            n = 1;
            break;
        case ':':
            out += ':';
            n = 1;
            break;
        default:
            // Any other character, an unrecognised letter included, is copied one at a time.
            out += c;
            n = 1;
            break;
        }
        i += n;
    }
    return out;
}

AnsiString DateToStr(TDateTime dt) {
    // A fixed day/month/year pattern, independent of FormatSettings.
    return FormatDateTime("dd/mm/yyyy", dt);
}

AnsiString TimeToStr(TDateTime dt) {
    return FormatDateTime("hh:nn:ss", dt);
}

AnsiString DateTimeToStr(TDateTime dt) {
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", dt);
}

// ---------------------------------------------------------------------------------------------
// 4. Conversions

AnsiString IntToStr(int value) {
    return std::to_string(value);
}

AnsiString IntToStr(std::int64_t value) {
    return std::to_string(value);
}

AnsiString IntToHex(std::int64_t value, int digits) {
    // A negative value shows its 64-bit pattern, so -1 gives sixteen Fs. digits is a minimum,
    // clamped to 0..32.
    return ZeroPad(UnsignedText(static_cast<std::uint64_t>(value), 16, true), std::clamp(digits, 0, 32));
}

bool TryStrToInt64(const AnsiString& s, std::int64_t& value) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // Leading and trailing bytes up to ' ', control characters included, are ignored.
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    std::size_t end = n;
    while (end > i && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    bool negative = false;
    // At most one sign is allowed: "--5" fails on the second '-'.
    if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    // Hex is marked after the sign by "$" or "0x", so "-$10" gives -16.
    if (i < end && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < end && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without digits is no number.
    if (i >= end) return false;
    std::uint64_t v = 0;
    // The negative side may reach 2^63, one more than the positive side.
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < end; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(s[i]));
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        // True when v * base + d would pass limit, so "9223372036854775808" fails while
        // "-9223372036854775808" succeeds.
        if (v > (limit - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) {
            // Hex may spell the full 64-bit pattern of a negative number.
            if (base != 16 || negative || v > (~0ull - static_cast<std::uint64_t>(d)) / 16) return false;
        }
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    // 0 - v wraps in unsigned arithmetic, so negating 2^63 gives the smallest int64 without a
    // signed overflow.
    value = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

bool TryStrToInt(const AnsiString& s, int& value) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    // In a text TryStrToInt64 accepted, these characters can appear only in a hex prefix.
    const bool hex = s.find_first_of("$xX") != AnsiString::npos;
    // Hex of up to 32 bits is read as a 32-bit pattern: "$FFFFFFFF" gives -1, while the decimal
    // "4294967295" fails.
    if (hex && v >= 0 && v <= 0xFFFFFFFFll) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const AnsiString& s) {
    int v;
    // The message quotes the text as given, before trimming.
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

std::int64_t StrToInt64(const AnsiString& s) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int StrToIntDef(const AnsiString& s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(const AnsiString& s, std::int64_t def) {
    std::int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(const AnsiString& s, double& value) {
    AnsiString t = Trim(s);
    // The settings' decimal separator is the only point accepted: with ',' as separator, "1.5"
    // fails and "1,5" reads as 1.5.
    const char point = FormatSettings.DecimalSeparator;
    if (point != '.') {
        if (t.find('.') != AnsiString::npos) return false;
        std::replace(t.begin(), t.end(), point, '.');
    }
    if (t.empty()) return false;
    // Only plain decimal forms: digits, one point, an optional exponent.
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        digits = ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            digits = ++i;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        bool expDigits = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            expDigits = ++i;
        if (!expDigits) return false;
    }
    if (i != t.size()) return false;
    errno = 0;
    // The C locale's conversion, whatever LC_NUMERIC the process runs under.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const double v = cLocale ? strtod_l(t.c_str(), nullptr, cLocale) : std::strtod(t.c_str(), nullptr);
    // Overflow to infinity fails. Underflow, as in "1e-400", is accepted with whatever value
    // strtod returns.
    if (errno == ERANGE && std::isinf(v)) return false;
    value = v;
    return true;
}

double StrToFloat(const AnsiString& s) {
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const AnsiString& s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// 5. Strings

AnsiString TrimLeft(const AnsiString& s) {
    // Bytes up to ' ' count as blank; bytes from 0x80 up are never trimmed.
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    return s.substr(i);
}

AnsiString TrimRight(const AnsiString& s) {
    std::size_t end = s.size();
    while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= ' ')
        --end;
    return s.substr(0, end);
}

AnsiString Trim(const AnsiString& s) {
    return TrimLeft(TrimRight(s));
}

// ASCII letters only; every other byte, UTF-8 ones included, stays as it is.
AnsiString UpperCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

AnsiString LowerCase(const AnsiString& s) {
    AnsiString r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

namespace {
// Unicode's simple case mapping, one code point to one code point, so texts keep their length in
// characters (German sharp s stays as it is in upper case); the one exception is capital I with dot
// above, whose lower case is two code points. Bytes that are no valid UTF-8 are kept.
AnsiString MapCase(const AnsiString& s, bool upper) {
    AnsiString r;
    r.reserve(s.size());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            r += upper ? ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c))
                       : ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte sets the sequence length. 0x80..0xC1 (continuation bytes and overlong
        // two-byte leads) and 0xF5 and above are invalid.
        const std::size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                                : c >= 0xE0 && c <= 0xEF ? 3
                                : c >= 0xF0 && c <= 0xF4 ? 4
                                                         : 0;
        char32_t cp = len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        bool valid = len != 0 && i + len <= n;
        // Each continuation byte must have the form 10xxxxxx, and a sequence cut short by the end
        // of the text is invalid.
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Overlong forms, surrogates and values above U+10FFFF are no characters.
        if (valid && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                      (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        // An invalid lead byte is copied alone; its continuation bytes then fail as leads and are
        // copied one by one too.
        if (!valid) {
            r += s[i];
            ++i;
            continue;
        }
        if (!upper && cp == 0x130) {
            // Capital I with dot above has no one-character lower case: Unicode maps it to i and
            // a combining dot above.
            r += "i\xCC\x87";
            i += len;
            continue;
        }
        // A code point with no simple mapping comes back unchanged from QChar.
        const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
        AppendUtf8(r, m);
        i += len;
    }
    return r;
}
} // namespace

// Writes one to four bytes by the code's size; the four-byte form's lead byte takes bits 18 to 20.
void AppendUtf8(AnsiString& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((code >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

AnsiString AnsiUpperCase(const AnsiString& s) {
    return MapCase(s, true);
}

AnsiString AnsiLowerCase(const AnsiString& s) {
    return MapCase(s, false);
}

// Each step to the next grapheme boundary ends one user-perceived character, so "e" followed by a
// combining accent counts as 1.
int GraphemeCount(const AnsiString& s) {
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

int CompareStr(const AnsiString& a, const AnsiString& b) {
    // Compares bytes as unsigned char; when one string is a prefix of the other, the shorter comes
    // first. The result is reduced to -1, 0 or 1.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareText(const AnsiString& a, const AnsiString& b) {
    // Case-insensitive for ASCII letters only.
    return CompareStr(UpperCase(a), UpperCase(b));
}

bool SameText(const AnsiString& a, const AnsiString& b) {
    // UpperCase keeps the length, so strings of different sizes can never match, and the size
    // check settles them at once.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
    // Unicode simple upper case: "ß" and "SS" differ, since ß stays as it is.
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// The 1-based position of the first match; 0 for no match and for an empty sub.
int Pos(const AnsiString& sub, const AnsiString& s) {
    if (sub.empty()) return 0;
    const std::size_t p = s.find(sub);
    return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}

AnsiString Copy(const AnsiString& s, int index, int count) {
    // An index below 1 counts as 1. An index past the end or a count ≤ 0 gives an empty string,
    // and a count past the end is cut: Copy("hello", 2, 3) is "ell", Copy("hello", 4, 10) is "lo".
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<std::size_t>(index) > s.size()) return AnsiString();
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& from, const AnsiString& to, unsigned flags) {
    if (from.empty()) return s;
    // The search runs on ASCII-upper-cased copies, which keep the byte offsets, while the pieces
    // copied come from s, so unmatched text keeps its case.
    const AnsiString hay = (flags & rfIgnoreCase) ? UpperCase(s) : s;
    const AnsiString needle = (flags & rfIgnoreCase) ? UpperCase(from) : from;
    AnsiString out;
    std::size_t i = 0;
    while (true) {
        const std::size_t p = hay.find(needle, i);
        if (p == AnsiString::npos) break;
        out += s.substr(i, p - i) + to;
        // The search resumes after the match, so replaced text is never searched again: "a" to
        // "aa" in "aaa" gives "aaaaaa".
        i = p + from.size();
        if (!(flags & rfReplaceAll)) break;
    }
    return out + s.substr(i);
}

AnsiString QuotedStr(const AnsiString& s) {
    // "it's" gives "'it''s'".
    return "'" + StringReplace(s, "'", "''", rfReplaceAll) + "'";
}

// ---------------------------------------------------------------------------------------------
// 6. File names

AnsiString ExtractFilePath(const AnsiString& fileName) {
    // Only '/' separates, and the path keeps its trailing slash: "a/b.txt" gives "a/".
    const std::size_t p = fileName.rfind('/');
    return p == AnsiString::npos ? AnsiString() : fileName.substr(0, p + 1);
}

AnsiString ExtractFileDir(const AnsiString& fileName) {
    const std::size_t p = fileName.rfind('/');
    if (p == AnsiString::npos) return AnsiString();
    // The path without its trailing slash, except for the root: "a/b.txt" gives "a" and "/x" gives
    // "/".
    return p == 0 ? AnsiString("/") : fileName.substr(0, p);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
    const std::size_t p = fileName.rfind('/');
    return p == AnsiString::npos ? fileName : fileName.substr(p + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    // A dot in a folder name is no extension, so "a.b/c" has none. The extension includes its dot,
    // so "x." gives ".".
    if (dot == AnsiString::npos || (slash != AnsiString::npos && dot < slash)) return AnsiString();
    return fileName.substr(dot);
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
    // extension should carry its own dot: ChangeFileExt("a.txt", ".bak") is "a.bak". A name
    // without an extension gets it appended.
    const AnsiString ext = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - ext.size()) + extension;
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
    return (!path.empty() && path.back() == '/') ? path : path + "/";
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path) {
    // The root "/" is kept whole.
    return (path.size() > 1 && path.back() == '/') ? path.substr(0, path.size() - 1) : path;
}

bool FileExists(const AnsiString& fileName) {
    struct stat st {};
    // stat follows symbolic links, so a link to a file counts and a dangling link does not.
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const AnsiString& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // Errors are ignored; the answer is whether the folder exists afterwards, so an existing
    // folder gives true.
    std::filesystem::create_directories(path, ec);
    return DirectoryExists(path);
}

bool DeleteFile(const AnsiString& fileName) {
    // unlink removes files and links, never folders.
    return !fileName.empty() && ::unlink(fileName.c_str()) == 0;
}

bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
    return std::rename(oldName.c_str(), newName.c_str()) == 0;
}

AnsiString GetCurrentDir() {
    std::error_code ec;
    // On failure current_path returns an empty path, so the result is empty.
    return std::filesystem::current_path(ec).string();
}

// ---------------------------------------------------------------------------------------------
// 7. Rounding

std::int64_t Round64(double value) {
    // NaN gives 0.
    if (std::isnan(value)) return 0;
    // Ties to even whatever the floating-point rounding mode is.
    const double f = std::floor(value);
    const double diff = value - f;
    // An exact .5 goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 because
    // the floor -3 is odd.
    double r = diff < 0.5 ? f : diff > 0.5 ? f + 1 : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    // 9.2233720368547758e18 is 2^63. Results at or beyond either end, infinities included,
    // saturate instead of overflowing the cast.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

int Round(double value) {
    // The 64-bit result clamped to int's range.
    return static_cast<int>(std::clamp<std::int64_t>(Round64(value), INT_MIN, INT_MAX));
}

std::int64_t Trunc64(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

int Trunc(double value) {
    return static_cast<int>(std::clamp<std::int64_t>(Trunc64(value), INT_MIN, INT_MAX));
}

double Frac(double value) {
    // The sign is kept: -1.25 gives -0.25.
    return value - std::trunc(value);
}

double Int(double value) {
    return std::trunc(value);
}

bool ReadRegularFile(const AnsiString& fileName, AnsiString& text, std::size_t maxBytes) {
    // True only when the whole file was read.
    return ReadRegularFileStatus(fileName, text, maxBytes) == 0;
}

// Reads a whole regular file of at most maxBytes into text. Returns 0, or an errno-style status
// that FileReadProblem can describe.
int ReadRegularFileStatus(const AnsiString& fileName, AnsiString& text, std::size_t maxBytes) {
    text.clear();
    // O_NONBLOCK keeps the open from waiting on a FIFO or device. The checks below use fstat on
    // this descriptor, so the file checked is the file read.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // ENOTDIR, a path component that is a file, is reported as absent.
    if (fd < 0) return errno == ENOTDIR ? ENOENT : errno;
    struct stat info {};
    int status = 0;
    // The checks run in order: stat error, folder, other non-regular file, size over maxBytes.
    // Only a regular file within the limit is read.
    if (::fstat(fd, &info) != 0)
        status = errno;
    else if (S_ISDIR(info.st_mode))
        status = EISDIR;
    else if (!S_ISREG(info.st_mode))
        status = EINVAL;
    else if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        status = EFBIG;
    else
        text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (status == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // EINTR retries the read; end of file or any other error ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = errno;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > maxBytes) status = EFBIG; // it grew while being read
    }
    ::close(fd);
    // On any error text comes back empty, never partly read.
    if (status != 0) text.clear();
    return status;
}

// Short descriptions of the statuses ReadRegularFileStatus sets itself; other errors use the
// system's message.
AnsiString FileReadProblem(int status) {
    switch (status) {
    case 0:
        return "read";
    case ENOENT:
        return "absent";
    case EFBIG:
        return "too large";
    case EISDIR:
        return "a folder";
    case EINVAL:
        return "not a regular file";
    default:
        return std::strerror(status);
    }
}

namespace {
// Writes all of size bytes to fd: 0, or the errno of the write that failed.
int WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would never finish the loop, so it counts as EIO.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Copies the file from to a new file to, with its permissions, flushed to disk. 0, or the errno
// of the step that failed (EEXIST when to exists); what a failed copy made is removed.
int CopyToNewFile(const AnsiString& from, const AnsiString& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return errno;
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // O_EXCL makes an existing to fail with EEXIST without touching it. The source's permission
    // bits are used, filtered by the process umask.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 is the end of the file; a failed read ends the copy with its errno.
            error = n < 0 ? errno : 0;
            break;
        }
        error = WriteAll(out, buffer, static_cast<std::size_t>(n));
    }
    // fsync before close puts the copy on disk before success is reported. A close error counts
    // too, unless an earlier error is already kept.
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    // Reached only after to was created here, so the unlink never removes a file that existed
    // before.
    if (error != 0) ::unlink(to.c_str());
    return error;
}

AnsiString DamagedCopyName(const AnsiString& fileName, int n) {
    // n 1 gives "name.damaged", and n 2..9 gives "name.damaged.n".
    return fileName + ".damaged" + (n == 1 ? AnsiString() : "." + std::to_string(n));
}

// All nine names taken: the oldest copy (.damaged) goes, the others move down one name, so
// .damaged.9 is free for the newest.
int DropOldestDamagedCopy(const AnsiString& fileName) {
    std::error_code ec; // a copy moved aside may be a folder
    // Removing a missing name succeeds and removes nothing.
    std::filesystem::remove_all(DamagedCopyName(fileName, 1).c_str(), ec);
    if (ec) return ec.value();
    // Each name moves down one; missing names are skipped, and any other rename error stops with
    // its errno.
    for (int n = 2; n <= 9; ++n)
        if (std::rename(DamagedCopyName(fileName, n).c_str(), DamagedCopyName(fileName, n - 1).c_str()) !=
                0 &&
            errno != ENOENT)
            return errno;
    return 0;
}
} // namespace

// Keeps fileName under the first free damaged-copy name, moved there or copied. Returns 0 with
// keptAs set, or an errno-style status with keptAs empty.
int KeepDamagedFile(const AnsiString& fileName, bool moveAside, AnsiString& keptAs) {
    keptAs.clear();
    // The first round looks for a free name among the nine. Only when all are taken does the
    // second round drop the oldest and look again, and .damaged.9 is then free.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            if (const int error = DropOldestDamagedCopy(fileName)) return error;
        for (int n = 1; n <= 9; ++n) {
            const AnsiString copy = DamagedCopyName(fileName, n);
            struct stat info {};
            // lstat, so even a dangling link under the name counts as taken.
            if (::lstat(copy.c_str(), &info) == 0) continue;
            if (errno != ENOENT) return errno;
            if (moveAside) {
                // Refuses to replace a copy that appeared meanwhile.
                int moved = ::renameat2(AT_FDCWD, fileName.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE);
                if (moved != 0 && errno == EINVAL) // a file system without the flag: checked just above
                    moved = std::rename(fileName.c_str(), copy.c_str());
                if (moved != 0) {
                    // A name taken between the check and the rename moves on to the next name.
                    if (errno == EEXIST) continue;
                    return errno;
                }
            } else if (const int error = CopyToNewFile(fileName, copy)) {
                if (error == EEXIST) continue;
                return error;
            }
            // keptAs names the copy only on success.
            keptAs = copy;
            return 0;
        }
    }
    // Both rounds found every name taken at the moment of use.
    return EEXIST;
}

AnsiString DamagedFileKeeping(const AnsiString& fileName) {
    // The user-facing description of the naming KeepDamagedFile uses.
    return "Before it saves settings, the program keeps the file as " + fileName +
           ".damaged (or .damaged.2 ... .9; the oldest of nine copies makes room); a file it cannot keep is "
           "not replaced.";
}

namespace {
// Function-local statics are built on first use, whatever the order of static initialisation.
std::mutex& NoticeLock() {
    static std::mutex lock;
    return lock;
}
std::set<AnsiString>& NoticedFiles() {
    static std::set<AnsiString> files;
    return files;
}
std::vector<AnsiString>& PendingNotices() {
    static std::vector<AnsiString> notices;
    return notices;
}
} // namespace

void AddFileNotice(const AnsiString& fileName, const AnsiString& text) {
    std::lock_guard<std::mutex> lock(NoticeLock());
    // Only the first notice for each file name is queued. The set is never cleared, so a file
    // gives at most one notice per process, even after TakeFileNotices.
    if (NoticedFiles().insert(fileName).second) PendingNotices().push_back(text);
}

std::vector<AnsiString> TakeFileNotices() {
    std::lock_guard<std::mutex> lock(NoticeLock());
    // Moves the queue out and leaves it empty, under the same lock that guards AddFileNotice.
    return std::exchange(PendingNotices(), {});
}

namespace {
// The file a write of fileName replaces: the end of its chain of symbolic links (a relative one
// taken from its link's folder), fileName itself when that is no link. 0, or ELOOP for a chain
// longer than the system follows, or the errno of reading a link.
int WriteTarget(const AnsiString& fileName, AnsiString& target) {
    std::filesystem::path at(fileName);
    // Up to 40 links are followed; a chain of 41 or more gives ELOOP.
    for (int links = 0; links <= 40; ++links) {
        struct stat info {};
        // A name that does not exist, or is no link, is the target, so a dangling link leads to
        // the missing file it names.
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = at.string();
            return 0;
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) return ec.value();
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return ELOOP;
}
} // namespace

// Replaces the file fileName resolves to with text in one rename. Returns 0, or the errno of the
// step that failed.
int WriteFileAtomically(const AnsiString& fileName, const AnsiString& text, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    AnsiString target;
    // Writing to the resolved target replaces the file a link points to, while the link itself
    // stays.
    if (const int error = WriteTarget(fileName, target)) return error;
    // The temporary file sits beside the target, so the rename stays on one file system. The
    // process id and counter keep the names of concurrent writers apart.
    const AnsiString temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL refuses a leftover file of the same name; mode, filtered by the umask, becomes the
    // new file's permissions.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    auto fail = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return error;
    };
    if (const int error = WriteAll(fd, text.data(), text.size())) return fail(error);
    // fsync before the rename, so readers see either the old content or the whole new one.
    if (::fsync(fd) != 0) return fail(errno);
    ::close(fd);
    // A failed rename removes the temporary file and leaves the target untouched.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable.
    const AnsiString folder = std::filesystem::path(target).parent_path().string();
    // Errors opening or syncing the folder are ignored, since the content is already in place.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// File search

int FindFirst(const AnsiString& pattern, int, TSearchRec& rec) {
    // The attribute argument is ignored. The listing is taken whole now, and FindNext hands it
    // out.
    rec = TSearchRec();
    const std::size_t slash = pattern.rfind('/');
    // Without a slash the current folder is searched and names come back bare; with one, Folder
    // keeps the part up to and including the slash.
    const AnsiString folder = slash == AnsiString::npos ? AnsiString(".") : pattern.substr(0, slash + 1);
    const AnsiString mask = slash == AnsiString::npos ? pattern : pattern.substr(slash + 1);
    std::vector<AnsiString> names;
    // A directory listing never yields "." and "..", so they are added when the mask matches them.
    for (const char* dot : {".", ".."})
        if (fnmatch(mask.c_str(), dot, 0) == 0) names.emplace_back(dot);
    std::error_code ec;
    // A listing error ends the listing quietly, with the names found so far.
    for (std::filesystem::directory_iterator it(folder.empty() ? "/" : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const AnsiString name = it->path().filename().string();
        // With FNM_PERIOD a leading dot must be matched by a dot in the mask, so "*" skips hidden
        // names.
        if (fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) == 0) names.push_back(name);
    }
    // Sorted descending, so FindNext, taking from the back, returns names in ascending byte order.
    std::sort(names.begin(), names.end(), std::greater<>());
    rec.Pending = std::move(names);
    rec.Folder = slash == AnsiString::npos ? AnsiString() : folder;
    return FindNext(rec);
}

int FindNext(TSearchRec& rec) {
    // ENOENT when no names remain, which also ends FindFirst when nothing matched.
    if (rec.Pending.empty()) return ENOENT;
    const AnsiString name = rec.Pending.back();
    rec.Pending.pop_back();
    rec.Name = name;
    std::error_code ec;
    // is_directory follows links, and an error counts as no folder.
    rec.Directory = std::filesystem::is_directory(
        std::filesystem::path(rec.Folder.empty() ? "." : rec.Folder) / name, ec);
    return 0;
}

void FindClose(TSearchRec& rec) {
    // Drops the pending names; rec can then be reused by FindFirst.
    rec.Pending.clear();
}
