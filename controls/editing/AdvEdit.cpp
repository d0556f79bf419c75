// The typed edit: text classification and conversion, value, type and precision rules, focus
// handling, validation and the error and modified states.
//
// Sections: text helpers - persistence store - class table - model.
#include "editing/AdvEdit.h"

#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {
// Only the ASCII digits '0' to '9' count, whatever the locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Hex letters are accepted in both cases, so "1a" and "1A" both pass.
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Reads the global format settings on every call, so a change to the decimal separator takes
// effect on the next call.
char DS() {
    return FormatSettings.DecimalSeparator;
}
// Like DS, this is read on every call. A zero separator is possible, and Regroup then inserts
// none.
char TS() {
    return FormatSettings.ThousandSeparator;
}

// Trunc into 64 bits, saturating (non-finite and out-of-range values never reach the cast).
std::int64_t SaturatedTrunc(double v) {
    if (std::isnan(v)) return 0;
    // The literal rounds to 2^63 as a double, so every value from 2^63 upward clamps to the
    // maximum. The cast below only sees values strictly inside the range. For example, 1e19 gives
    // INT64_MAX and -1e19 gives INT64_MIN.
    if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Builds a printf-style format from the precision and the type letter: precision 2 with 'f' gives
// "%.2f", and with 'n' gives "%.2n".
AnsiString Decimals(int precision, char type) {
    return "%." + IntToStr(precision) + type;
}

bool IsUtf8Lead(char c) {
    // True for every byte that is not a continuation byte (10xxxxxx), so ASCII bytes and lead
    // bytes both count. Counting these bytes gives the character count.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Text helpers

TAdvTextKind AdvEditText::Kind(const AnsiString& s) {
    // Empty text is plain text. A text that starts with the thousand separator can never be a
    // float.
    if (s.empty()) return tkText;
    const char ts = TS(), ds = DS();
    // All three flags start true and are knocked out per character. The float test accepts the
    // literal ',' and '.' characters, while minus signs and decimal separators are counted against
    // the current settings.
    bool isInt = true, isFloat = s[0] != ts, isHex = true;
    int minus = 0, points = 0;
    std::ptrdiff_t lastTs = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '-') ++minus;
        if (c == ds) ++points;
        if (c != '-' && !IsDigit(c)) isInt = false;
        if (c != ',' && c != '-' && c != '.' && !IsDigit(c)) isFloat = false;
        if (c == ts) {
            // Two thousand separators closer than three places apart rule out a float. With ',' as
            // separator, "1,2,345" has separators at 1 and 3 (gap 2), so it is not a float, while
            // "12,345" stays one.
            if (lastTs >= 0 && static_cast<std::ptrdiff_t>(i) - lastTs < 3) isFloat = false;
            lastTs = static_cast<std::ptrdiff_t>(i);
        }
        if (c != '-' && !IsHexDigit(c)) isHex = false;
    }
    // Two minus signs or two decimal separators make the text plain text, however digit-like it
    // is: with '.' as separator, "1.2.3" is text. The position of a single minus is not checked.
    if (minus >= 2 || points >= 2) return tkText;
    // The order decides overlaps: "123" is an integer before it could be a float or hex, and "1A"
    // only passes the hex test.
    if (isInt) return tkInteger;
    if (isFloat) return tkFloat;
    if (isHex) return tkHex;
    return tkText;
}

// Thousand separators are stripped first, so with ',' as separator "1,234.5" parses as 1234.5. Any
// text the conversion rejects, including an empty one, yields 0.
double AdvEditText::ToFloat(const AnsiString& s) {
    AnsiString t = s;
    t.erase(std::remove(t.begin(), t.end(), TS()), t.end());
    double v = 0;
    return TryStrToFloat(t, v) ? v : 0;
}

std::int64_t AdvEditText::HexToInt(const AnsiString& s) {
    // 64 bits in two's complement, the width values are written with; a leading minus negates.
    const std::size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
    std::uint64_t sum = 0, weight = 1;
    // Walks from the last character to the first. Each step multiplies the weight by 16. A
    // character that is not a hex digit adds 0 but still takes a place.
    for (std::size_t i = s.size(); i-- > first;) {
        const char c = s[i];
        std::uint64_t d = 0;
        if (IsDigit(c))
            d = static_cast<std::uint64_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint64_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<std::uint64_t>(c - 'a' + 10);
        // Unsigned arithmetic wraps, so more than 16 digits keep only the low 64 bits.
        // "FFFFFFFFFFFFFFFF" therefore comes out as -1.
        sum += d * weight;
        weight *= 16;
    }
    // Negation happens in unsigned arithmetic before the cast: "-1A" gives sum 26 and returns -26.
    return static_cast<std::int64_t>(first ? 0 - sum : sum);
}

// Spells out a number in exponent form as plain digits. "1.5e+03" becomes "1500" and "1.5e-3"
// becomes "0.0015" (with '.' as separator). Text without 'e' or 'E' comes back unchanged.
AnsiString AdvEditText::WithoutExponent(const AnsiString& s) {
    const std::size_t e = s.find_first_of("eE");
    if (e == AnsiString::npos) return s;
    const char ds = DS();
    AnsiString mantissa = s.substr(0, e);
    AnsiString sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    int exponent = 0;
    const char* from = s.data() + e + 1;
    // The conversion does not accept a leading '+', so it is skipped by hand. An empty or
    // non-numeric exponent fails the parse and returns the input unchanged.
    if (from < s.data() + s.size() && *from == '+') ++from;
    if (std::from_chars(from, s.data() + s.size(), exponent).ec != std::errc()) return s;
    const std::size_t point = mantissa.find(ds);
    AnsiString digits = mantissa;
    // at is the position of the decimal point within the digits, or the end if there is none.
    // Adding the exponent moves it: "1.5e3" has at 1, which becomes 4.
    long long at = static_cast<long long>(mantissa.size());
    if (point != AnsiString::npos) {
        digits.erase(point, 1);
        at = static_cast<long long>(point);
    }
    // The mantissa must be digits with at most one separator. Anything else, for example a letter
    // in it, returns the input unchanged.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return s;
    // A double's exponent stays within a few hundred; anything else is no number to spell out.
    if (exponent < -400 || exponent > 400) return s;
    at += exponent;
    AnsiString r;
    // Three cases. If the point falls before the first digit, zeros are padded after "0." plus the
    // separator. If it falls past the last digit, zeros are appended. Otherwise the point is
    // inserted inside the digits.
    if (at <= 0)
        r = AnsiString("0") + ds + AnsiString(static_cast<std::size_t>(-at), '0') + digits;
    else if (at >= static_cast<long long>(digits.size()))
        r = digits + AnsiString(static_cast<std::size_t>(at) - digits.size(), '0');
    else
        r = digits.substr(0, static_cast<std::size_t>(at)) + ds + digits.substr(static_cast<std::size_t>(at));
    // Trailing zeros after a separator are dropped, and then a bare trailing separator: "1.50"
    // becomes "1.5" and "2.0" becomes "2".
    const std::size_t p = r.find(ds);
    if (p != AnsiString::npos) {
        while (r.size() > p + 1 && r.back() == '0')
            r.pop_back();
        if (r.back() == ds) r.pop_back();
    }
    std::size_t lead = 0;
    // Leading zeros go, but the one in front of a separator stays: "0012" becomes "12" while "0.5"
    // keeps its zero.
    while (lead + 1 < r.size() && r[lead] == '0' && r[lead + 1] != ds)
        ++lead;
    return sign + r.substr(lead);
}

// Always parses with '.' as the point, whatever the locale, since the standard conversion ignores
// it. Leading spaces and one '+' are skipped.
double AdvEditText::PointToFloat(const AnsiString& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data() + i, end, v);
    // The whole remaining text must be consumed. Trailing characters, overflow, and parsed
    // infinities or NaNs all give 0.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return 0;
    return v;
}

namespace {
// The byte just past the UTF-8 character at byte at (a stray continuation byte stays with the
// character before).
std::size_t NextCharacter(const AnsiString& s, std::size_t at) {
    // Returns at most s.size(). Continuation bytes after at are absorbed into the same character.
    std::size_t next = at + 1;
    while (next < s.size() && !IsUtf8Lead(s[next]))
        ++next;
    return next;
}
} // namespace

AnsiString AdvEditText::MixedCase(const AnsiString& s) {
    // Built once on first use: the bytes after which the next character is raised to upper case.
    static const auto separator = [] {
        std::array<bool, 256> is{};
        for (const char c : std::string_view(" \"$()*,-./:[\\]"))
            is[static_cast<unsigned char>(c)] = true;
        return is;
    }();
    // Whether the character at i of n goes upper case, from the source character before and the
    // last three written, newest first (each as its byte when it is one byte long, else 0):
    // "Mc" and "Mac" at the start, " Mc" inside, " I" and " II" in the last two places.
    const auto raise = [](std::size_t i, std::size_t n, char before, const char* w) {
        // Compares the written characters newest-first against a pattern spelled backwards. "cM"
        // matches when 'M' then 'c' were just written, that is, the text so far ends in "Mc".
        const auto was = [w](const char* ascii) {
            for (int back = 0; ascii[back]; ++back)
                if (w[back] != ascii[back]) return false;
            return true;
        };
        // For example, "mcdonald" raises i=0 and i=2 and gives "McDonald". For "henry ii", i=6
        // follows a space and i=7 follows "I " within the last two places, giving "Henry II".
        // "louis iii" gives "Louis III" the same way.
        return i == 0 || separator[static_cast<unsigned char>(before)] || (i == 2 && was("cM")) ||
               (i == 3 && was("caM")) || (i >= 3 && was("cM ")) ||
               (i + 2 >= n && ((i >= 2 && was("I ")) || (i >= 3 && was("II "))));
    };
    // The last three written characters, newest at index 0, with zero meaning none yet or a
    // multibyte character.
    char written[3] = {0, 0, 0};
    const auto wrote = [&written](char c) {
        written[2] = written[1];
        written[1] = written[0];
        written[0] = c;
    };
    // Pure ASCII input, including an empty string, takes this path. Case changes by plus or minus
    // 32 only on letters.
    if (std::all_of(s.begin(), s.end(), [](char c) { return !(static_cast<unsigned char>(c) & 0x80); })) {
        AnsiString out(s.size(), '\0');
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            const bool up = raise(i, s.size(), i ? s[i - 1] : '\0', written);
            out[i] = static_cast<char>(up ? (c >= 'a' && c <= 'z' ? c - 32 : c)
                                          : (c >= 'A' && c <= 'Z' ? c + 32 : c));
            wrote(out[i]);
        }
        return out;
    }
    // From here on s contains a non-ASCII byte and so is not empty, which makes s[0] below valid.
    // Library case mapping is applied to the whole string and the three strings are walked
    // together.
    const AnsiString upper = AnsiUpperCase(s), lower = AnsiLowerCase(s);
    // Characters as the walk counts them: a stray continuation byte in front is one.
    const std::size_t n = static_cast<std::size_t>(Length(s)) + (IsUtf8Lead(s[0]) ? 0 : 1);
    AnsiString out;
    out.reserve(s.size());
    char before = 0;
    // A multibyte character yields 0, which matches no pattern letter and is not a separator.
    const auto single = [](const AnsiString& t, std::size_t at, std::size_t next) {
        return next == at + 1 ? t[at] : '\0';
    };
    std::size_t at = 0, atUp = 0, atLow = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Case mapping keeps one character per character, so the three walk in step.
        if (atUp >= upper.size() || atLow >= lower.size()) return s;
        const std::size_t next = NextCharacter(s, at), nextUp = NextCharacter(upper, atUp),
                          nextLow = NextCharacter(lower, atLow);
        if (raise(i, n, before, written)) {
            out.append(upper, atUp, nextUp - atUp);
            wrote(single(upper, atUp, nextUp));
        } else {
            out.append(lower, atLow, nextLow - atLow);
            wrote(single(lower, atLow, nextLow));
        }
        before = single(s, at, next);
        at = next;
        atUp = nextUp;
        atLow = nextLow;
    }
    // Leftover bytes in either mapped string mean the counts differed, and the input is returned
    // unchanged.
    if (atUp != upper.size() || atLow != lower.size()) return s;
    return out;
}

AnsiString AdvEditText::Utf8(char32_t c) {
    AnsiString r;
    AppendUtf8(r, c);
    return r;
}

char32_t AdvEditText::FirstCodePoint(const AnsiString& s) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    // The sequence length comes from the lead byte. A stray continuation byte, or a sequence cut
    // short by the end of the string, returns that first byte's value as it is.
    const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || s.size() < len) return c;
    // For example, "é" is C3 A9: (0x03 << 6) | 0x29 gives U+00E9. The continuation bytes are
    // masked but not checked.
    char32_t cp = len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3Fu);
    return cp;
}

// Zero passes through. If the mapped text holds more than one character, only the first is
// returned.
char32_t AdvEditText::CaseChar(char32_t c, bool upper) {
    if (c == 0) return c;
    const AnsiString m = upper ? AnsiUpperCase(Utf8(c)) : AnsiLowerCase(Utf8(c));
    return FirstCodePoint(m);
}

// Empty text is always accepted. ASCII members of the set go into a lookup table, and any other
// character is searched for as a byte substring of set.
bool AdvEditText::AllIn(const AnsiString& text, const AnsiString& set) {
    std::array<bool, 128> ascii{};
    for (const char c : set)
        if (!(static_cast<unsigned char>(c) & 0x80)) ascii[static_cast<unsigned char>(c)] = true;
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        // An ASCII byte is taken alone only when the next byte begins a new character. A stray
        // continuation byte behind it joins it into one substring search.
        if (!(c & 0x80) && (at + 1 == text.size() || IsUtf8Lead(text[at + 1]))) {
            if (!ascii[c]) return false;
            ++at;
            continue;
        }
        const std::size_t next = NextCharacter(text, at);
        if (set.find(std::string_view(text).substr(at, next - at)) == AnsiString::npos) return false;
        at = next;
    }
    return true;
}

int AdvEditText::Length(const AnsiString& s) {
    // Counts characters as non-continuation bytes: "aé" is 3 bytes and 2 characters.
    return static_cast<int>(std::count_if(s.begin(), s.end(), IsUtf8Lead));
}

// Works in characters, with a 1-based index. An index below 1 counts as 1. A count of zero or
// less, or a start past the end, gives an empty result, and a count past the end is clipped:
// Copy("abcdef", 2, 3) takes bytes 1 to 4, giving "bcd".
AnsiString AdvEditText::Copy(const AnsiString& s, int index, int count) {
    // Byte offset of the character with the 1-based index.
    auto offset = [&s](int ch) {
        std::size_t i = 0;
        int n = 1;
        while (i < s.size() && n < ch) {
            ++i;
            while (i < s.size() && !IsUtf8Lead(s[i]))
                ++i;
            ++n;
        }
        return i;
    };
    if (count <= 0) return AnsiString();
    index = std::max(index, 1);
    const std::size_t from = offset(index);
    const std::size_t to = offset(index + count);
    return from < s.size() ? s.substr(from, to - from) : AnsiString();
}

// ---------------------------------------------------------------------------------------------
// Persistence store

TEditStore::TEditStore(bool registry, const AnsiString& key) {
    // Exactly one backend is created. Every method below dispatches on whether ini_ is set, so
    // reg_ is the one in use otherwise.
    if (registry)
        reg_ = std::make_unique<TRegistryIniFile>(key, false);
    else
        ini_ = std::make_unique<TMemIniFile>(key);
}

TEditStore::~TEditStore() = default;

AnsiString TEditStore::ReadString(const AnsiString& section, const AnsiString& ident,
                                  const AnsiString& def) const {
    return ini_ ? ini_->ReadString(section, ident, def) : reg_->ReadString(section, ident, def);
}

int TEditStore::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const {
    return ini_ ? ini_->ReadInteger(section, ident, def) : reg_->ReadInteger(section, ident, def);
}

bool TEditStore::ValueExists(const AnsiString& section, const AnsiString& ident) const {
    return ini_ ? ini_->ValueExists(section, ident) : reg_->ValueExists(section, ident);
}

void TEditStore::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
    if (ini_)
        ini_->WriteString(section, ident, value);
    else
        reg_->WriteString(section, ident, value);
}

void TEditStore::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
    if (ini_)
        ini_->WriteInteger(section, ident, value);
    else
        reg_->WriteInteger(section, ident, value);
}

void TEditStore::EraseSection(const AnsiString& section) {
    if (ini_)
        ini_->EraseSection(section);
    else
        reg_->EraseSection(section);
}

// The in-memory ini file keeps its writes in memory until this call, so anything written without
// it is lost.
void TEditStore::UpdateFile() {
    if (ini_)
        ini_->UpdateFile();
    else
        reg_->UpdateFile();
}

// ---------------------------------------------------------------------------------------------
// Class table

VCL_REGISTER_CLASS(TAdvEdit) {
    // Each entry gives a property name, its getter and setter, and a default where one is listed.
    // LabelFont, Lookup and Persistence have only getters, since they are sub-objects the edit
    // owns.
    Vcl::PublishEditProps(b);
    b.Bool("AllowNumericNullValue", &TAdvEdit::GetAllowNumericNullValue, &TAdvEdit::SetAllowNumericNullValue,
           false)
        .Bool("AutoFocus", &TAdvEdit::GetAutoFocus, &TAdvEdit::SetAutoFocus, false)
        .Bool("AutoThousandSeparator", &TAdvEdit::GetAutoThousandSeparator,
              &TAdvEdit::SetAutoThousandSeparator, true)
        .Bool("CanUndo", &TAdvEdit::GetCanUndo, &TAdvEdit::SetCanUndo, true)
        .Enum("EditAlign", &TAdvEdit::GetEditAlign, &TAdvEdit::SetEditAlign,
              {"eaLeft", "eaRight", "eaDefault", "eaCenter"}, eaLeft)
        .Enum("EditType", &TAdvEdit::GetEditType, &TAdvEdit::SetEditType,
              {"etString", "etNumeric", "etFloat", "etUppercase", "etMixedCase", "etLowerCase", "etPassword",
               "etMoney", "etRange", "etHex", "etAlphaNumeric", "etValidChars"},
              etString)
        .Color("ErrorColor", &TAdvEdit::GetErrorColor, &TAdvEdit::SetErrorColor, clRed)
        .Color("ErrorFontColor", &TAdvEdit::GetErrorFontColor, &TAdvEdit::SetErrorFontColor, clWhite)
        .Enum("FocusAlign", &TAdvEdit::GetFocusAlign, &TAdvEdit::SetFocusAlign,
              {"eaLeft", "eaRight", "eaDefault", "eaCenter"}, eaDefault)
        .Color("FocusColor", &TAdvEdit::GetFocusColor, &TAdvEdit::SetFocusColor, clNone)
        .Color("FocusFontColor", &TAdvEdit::GetFocusFontColor, &TAdvEdit::SetFocusFontColor, clWindowText)
        .Int("FocusWidthInc", &TAdvEdit::GetFocusWidthInc, &TAdvEdit::SetFocusWidthInc, 0)
        .Color("ModifiedColor", &TAdvEdit::GetModifiedColor, &TAdvEdit::SetModifiedColor, clHighlight)
        .Int("Precision", &TAdvEdit::GetPrecision, &TAdvEdit::SetPrecision, 0)
        .Enum("PrecisionDisplay", &TAdvEdit::GetPrecisionDisplay, &TAdvEdit::SetPrecisionDisplay,
              {"pdNormal", "pdShortest"}, pdNormal)
        .String("Prefix", &TAdvEdit::GetPrefix, &TAdvEdit::SetPrefix, "")
        .Bool("ShowError", &TAdvEdit::GetShowError, &TAdvEdit::SetShowError, false)
        .Bool("ShowModified", &TAdvEdit::GetShowModified, &TAdvEdit::SetShowModified, false)
        .Bool("Signed", &TAdvEdit::GetSigned, &TAdvEdit::SetSigned, false)
        .String("Suffix", &TAdvEdit::GetSuffix, &TAdvEdit::SetSuffix, "")
        .String("Text", &TAdvEdit::GetText, &TAdvEdit::SetText)
        .String("ValidChars", &TAdvEdit::GetValidChars, &TAdvEdit::SetValidChars, "")
        .String("Version", &TAdvEdit::GetVersion, &TAdvEdit::SetVersion, "2.8.1.14")
        // Keys and clipboard
        .Bool("ExcelStyleDecimalSeparator", &TAdvEdit::GetExcelStyleDecimalSeparator,
              &TAdvEdit::SetExcelStyleDecimalSeparator, false)
        .Int("LengthLimit", &TAdvEdit::GetLengthLimit, &TAdvEdit::SetLengthLimit, 0)
        .Bool("ReturnIsTab", &TAdvEdit::GetReturnIsTab, &TAdvEdit::SetReturnIsTab, false)
        .Bool("TabOnFullLength", &TAdvEdit::GetTabOnFullLength, &TAdvEdit::SetTabOnFullLength, false)
        // Look and label
        .Color("DisabledColor", &TAdvEdit::GetDisabledColor, &TAdvEdit::SetDisabledColor, clSilver)
        .Bool("DisabledBorder", &TAdvEdit::GetDisabledBorder, &TAdvEdit::SetDisabledBorder, true)
        .String("EmptyText", &TAdvEdit::GetEmptyText, &TAdvEdit::SetEmptyText, "")
        .Int("ErrorMarkerLen", &TAdvEdit::GetErrorMarkerLen, &TAdvEdit::SetErrorMarkerLen, 0)
        .Int("ErrorMarkerPos", &TAdvEdit::GetErrorMarkerPos, &TAdvEdit::SetErrorMarkerPos, 0)
        .Bool("Flat", &TAdvEdit::GetFlat, &TAdvEdit::SetFlat, false)
        .Color("FlatLineColor", &TAdvEdit::GetFlatLineColor, &TAdvEdit::SetFlatLineColor, clBlack)
        .Bool("FlatParentColor", &TAdvEdit::GetFlatParentColor, &TAdvEdit::SetFlatParentColor, true)
        .Bool("FocusBorder", &TAdvEdit::GetFocusBorder, &TAdvEdit::SetFocusBorder, false)
        .Color("FocusBorderColor", &TAdvEdit::GetFocusBorderColor, &TAdvEdit::SetFocusBorderColor, clNone)
        .Bool("FocusLabel", &TAdvEdit::GetFocusLabel, &TAdvEdit::SetFocusLabel, false)
        .Bool("HintShowLargeText", &TAdvEdit::GetHintShowLargeText, &TAdvEdit::SetHintShowLargeText, false)
        .Bool("LabelAlwaysEnabled", &TAdvEdit::GetLabelAlwaysEnabled, &TAdvEdit::SetLabelAlwaysEnabled, false)
        .String("LabelCaption", &TAdvEdit::GetLabelCaption, &TAdvEdit::SetLabelCaption, "")
        .Object("LabelFont", &TAdvEdit::GetLabelFont)
        .Int("LabelMargin", &TAdvEdit::GetLabelMargin, &TAdvEdit::SetLabelMargin, 4)
        .Enum("LabelPosition", &TAdvEdit::GetLabelPosition, &TAdvEdit::SetLabelPosition,
              {"lpLeftTop", "lpLeftCenter", "lpLeftBottom", "lpTopLeft", "lpBottomLeft", "lpLeftTopLeft",
               "lpLeftCenterLeft", "lpLeftBottomLeft", "lpTopCenter", "lpBottomCenter", "lpRightTop",
               "lpRightCenter", "lpRighBottom"},
              lpLeftTop)
        .Bool("LabelTransparent", &TAdvEdit::GetLabelTransparent, &TAdvEdit::SetLabelTransparent, false)
        .Bool("SoftBorder", &TAdvEdit::GetSoftBorder, &TAdvEdit::SetSoftBorder, false)
        .Bool("Transparent", &TAdvEdit::GetTransparent, &TAdvEdit::SetTransparent, false)
        // Lookup, persistence, links, drag-and-drop
        .Object("Lookup", &TAdvEdit::GetLookup)
        .Object("Persistence", &TAdvEdit::GetPersistence)
        .Bool("OleDropSource", &TAdvEdit::GetOleDropSource, &TAdvEdit::SetOleDropSource, false)
        .Bool("OleDropTarget", &TAdvEdit::GetOleDropTarget, &TAdvEdit::SetOleDropTarget, false)
        .Bool("ShowURL", &TAdvEdit::GetShowURL, &TAdvEdit::SetShowURL, false)
        .Color("URLColor", &TAdvEdit::GetURLColor, &TAdvEdit::SetURLColor, clBlue)
        .Event("OnChange", &TAdvEdit::OnChange)
        .Event("OnClipboardCopy", &TAdvEdit::OnClipboardCopy)
        .Event("OnClipboardCut", &TAdvEdit::OnClipboardCut)
        .Event("OnClipboardPaste", &TAdvEdit::OnClipboardPaste)
        .Event("OnLabelClick", &TAdvEdit::OnLabelClick)
        .Event("OnLabelDblClick", &TAdvEdit::OnLabelDblClick)
        .Event("OnLookupIndexSelect", &TAdvEdit::OnLookupIndexSelect)
        .Event("OnLookupSelect", &TAdvEdit::OnLookupSelect)
        .Event("OnURLClick", &TAdvEdit::OnURLClick)
        .Event("OnValueValidate", &TAdvEdit::OnValueValidate);
}

// ---------------------------------------------------------------------------------------------
// Model

TAdvEdit::TAdvEdit(TComponent* owner)
    : TCustomEdit(owner), labelFont_(std::make_unique<TFont>()), lookup_(std::make_unique<TLookupSettings>()),
      persistence_(std::make_unique<TPersistence>()) {
    // The colors at construction become the normal ones. Loaded captures them again after
    // streaming.
    normalColor_ = enabledColor_ = GetColor();
    normalFontColor_ = GetFont()->GetColor();
    // Any change to the label font redraws the label.
    labelFont_->OnChange = [this](TObject*) { UpdateLabel(); };
}

TAdvEdit::~TAdvEdit() {
    // The window goes with the edit: text and history are saved now.
    try {
        SaveLookupHistory();
    } catch (const Exception&) {
        // A store that cannot be written loses the history, not the program.
    }
    // The callback is detached before the label goes, so a font change during teardown cannot call
    // back into this edit.
    labelFont_->OnChange = nullptr;
    label_.reset();
    SetOleDropTarget(false);
}

AnsiString TAdvEdit::GetVersion() const {
    const std::uint32_t v = GetVersionNr();
    return IntToStr(static_cast<int>(v >> 24)) + "." + IntToStr(static_cast<int>((v >> 16) & 0xFF)) + "." +
           IntToStr(static_cast<int>((v >> 8) & 0xFF)) + "." + IntToStr(static_cast<int>(v & 0xFF));
}

AnsiString TAdvEdit::GetText() const {
    AnsiString s = GetWindowText();
    // The prefix is removed only when the window text really starts with it.
    if (!prefix_.empty() && s.compare(0, prefix_.size(), prefix_) == 0) s.erase(0, prefix_.size());
    const int cut = AdvEditText::Length(suffix_);
    // The suffix is cut by its character count from the end, without checking that the text ends
    // with it. With prefix "$" and suffix " kg", "$12 kg" gives "12".
    if (cut > 0) s = AdvEditText::Copy(s, 1, std::max(0, AdvEditText::Length(s) - cut));
    return s;
}

void TAdvEdit::SetText(const AnsiString& value) {
    AnsiString v = value;
    const bool numeric = IsNumericType() || editType_ == etHex;
    // Numeric and hex edits never show empty text unless nulls are allowed: "" becomes "0".
    if (v.empty() && numeric && !allowNumericNullValue_) v = "0";
    // Shortest display rewrites float and money values through %g with the exponent spelled out.
    // Otherwise a precision of 1 or more formats money with grouping ('n') and floats without
    // ('f'). For example, money "1234.5" at precision 2 becomes "1,234.50" when ',' is the
    // separator.
    if (precisionDisplay_ == pdShortest && (editType_ == etFloat || editType_ == etMoney)) {
        v = AdvEditText::WithoutExponent(Format("%g", {AdvEditText::ToFloat(v)}));
    } else if (precision_ >= 1 && !v.empty()) {
        if (editType_ == etMoney)
            v = Format(Decimals(precision_, 'n'), {AdvEditText::ToFloat(v)});
        else if (editType_ == etFloat)
            v = Format(Decimals(precision_, 'f'), {AdvEditText::ToFloat(v)});
    }
    if (editType_ == etHex) v = UpperCase(v);
    // Setting the window text may run handlers that free the edit. After that, no member may be
    // touched.
    TDestroyWatch watch(this);
    SetWindowText(prefix_ + v + suffix_);
    if (watch.Destroyed()) return;
    // Text set in code counts as unmodified. The value setters mark the edit modified again
    // afterwards.
    TCustomEdit::SetModified(false);
    isModified_ = false;
    UpdateURLLook();
}

double TAdvEdit::GetFloatValue() const {
    const AnsiString t = GetText();
    switch (editType_) {
    case etString:
        // String edits parse only plain '.' numbers that fill the whole text, and anything else
        // gives 0.
        return AdvEditText::PointToFloat(t);
    case etNumeric:
    case etFloat:
        // A lone "-" being typed reads as 0.
        return (t.empty() || t == "-") ? 0 : AdvEditText::ToFloat(t);
    case etMoney: {
        AnsiString m = t;
        m.erase(std::remove(m.begin(), m.end(), TS()), m.end());
        // A trailing decimal separator is dropped first, so money "12." reads as 12.
        if (!m.empty() && m.back() == DS()) m.pop_back();
        return (m.empty() || m == "-") ? 0 : AdvEditText::ToFloat(m);
    }
    case etHex:
        // Values beyond 2^53 lose low bits when held as a double.
        return static_cast<double>(AdvEditText::HexToInt(t));
    default:
        return 0;
    }
}

void TAdvEdit::SetFloatValue(double v) {
    // Number edits show no exponent (their keys cannot type one) and no infinity.
    if (std::isnan(v)) v = 0;
    // Infinity is clamped to the largest finite double of the same sign.
    if (std::isinf(v)) v = v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    TDestroyWatch watch(this);
    switch (editType_) {
    case etString:
        // String edits use %g when precision is negative, and that can show an exponent.
        SetText(precision_ < 0 ? Format("%g", {v}) : Format(Decimals(precision_, 'f'), {v}));
        break;
    case etFloat:
    case etMoney:
        // Shown shortest, the value is not first rounded to Precision decimals.
        SetText(precision_ < 0 || precisionDisplay_ == pdShortest
                    ? AdvEditText::WithoutExponent(Format("%g", {v}))
                    : Format(Decimals(precision_, 'f'), {v}));
        if (!watch.Destroyed() && editType_ == etMoney) ApplyThousandSeparators();
        break;
    case etNumeric:
        // Numeric edits with a precision of 0 or more use the grouped 'n' format, so the default
        // precision 0 shows 1234 as "1,234" with ',' as separator.
        SetText(precision_ < 0 ? AdvEditText::WithoutExponent(Format("%g", {v}))
                               : Format(Decimals(precision_, 'n'), {v}));
        break;
    case etHex:
        // IntToHex with width 0 uses as many digits as the value needs.
        SetText(IntToHex(SaturatedTrunc(v), 0));
        break;
    default:
        break;
    }
    // Unlike SetText, setting a value marks the edit modified, and SetModified recolors it when
    // ShowModified is on.
    if (!watch.Destroyed()) SetModified(true);
}

// Only numeric, float, money and hex edits take an integer. Other types keep their text but are
// still marked modified.
void TAdvEdit::SetIntValue(int v) {
    TDestroyWatch watch(this);
    switch (editType_) {
    case etNumeric:
    case etFloat:
    case etMoney:
        SetText(IntToStr(v));
        if (!watch.Destroyed() && editType_ == etMoney) ApplyThousandSeparators();
        break;
    case etHex:
        // A negative value is widened to 64 bits first, so -1 shows as sixteen F's, which HexToInt
        // reads back as -1.
        SetText(IntToHex(static_cast<std::int64_t>(v), 0));
        break;
    default:
        break;
    }
    if (!watch.Destroyed()) SetModified(true);
}

void TAdvEdit::ApplyThousandSeparators() {
    // Adds thousand separators or removes them, according to AutoThousandSeparator.
    Regroup(autoThousandSeparator_);
}

void TAdvEdit::Regroup(bool group) {
    const AnsiString s0 = GetText();
    if (s0.empty()) return;
    const char ts = TS(), ds = DS();
    const int pl = AdvEditText::Length(prefix_);
    // The caret keeps its place among the characters that are not thousand separators.
    const int caretInValue = std::clamp(GetSelStart() - pl, 0, AdvEditText::Length(s0));
    const AnsiString beforeCaret = AdvEditText::Copy(s0, 1, caretInValue);
    // Counts the characters before the caret that are not separators. This is the caret's place
    // once separators move.
    const auto kept = std::count_if(beforeCaret.begin(), beforeCaret.end(),
                                    [ts](char c) { return c != ts && IsUtf8Lead(c); });
    AnsiString s = s0;
    AnsiString sign;
    // s is known not to be empty here, because s0 was checked.
    if (s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const std::size_t at = s.find(ds);
    // The fraction is kept as it is, from the decimal separator on.
    const AnsiString fraction = at == AnsiString::npos ? AnsiString() : s.substr(at);
    // The integer part from its own digits, so any number of them stays exact.
    AnsiString digits;
    // Only digits are kept from the integer part, so old separators vanish, and leading zeros are
    // stripped down to a single "0".
    for (char c : s.substr(0, at))
        if (IsDigit(c)) digits += c;
    const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, zeros);
    if (digits.empty()) digits = "0";
    AnsiString integer;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose remaining count is a multiple of three.
        // "1234567" gets one before i=1 and one before i=4, giving "1,234,567". With a sign and a
        // fraction, "-01234567.5" becomes "-1,234,567.5".
        if (group && ts != 0 && i > 0 && (digits.size() - i) % 3 == 0) integer += ts;
        integer += digits[i];
    }
    const AnsiString value = sign + integer + fraction;
    const AnsiString text = prefix_ + value + suffix_;
    // The window is written only when the text actually changes, with wholeReplace_ raised for the
    // duration of that write.
    if (text != GetWindowText()) {
        wholeReplace_ = true;
        SetWindowText(text);
        wholeReplace_ = false;
    }
    int caret = 0;
    std::ptrdiff_t n = 0;
    // Walks the new value until the same number of non-separator characters has passed. A caret
    // after "1234" in "1234567" lands after "1,234" (character 5).
    for (std::size_t i = 0; i < value.size() && n < kept; ++i) {
        if (!IsUtf8Lead(value[i])) continue;
        ++caret;
        if (value[i] != ts) ++n;
    }
    SetSelStart(pl + caret);
    SetSelLength(0);
}

void TAdvEdit::SetEditType(TAdvEditType v) {
    if (v == editType_) return;
    editType_ = v;
    // Password edits always mask with '*' and lose undo. Leaving the password type clears the mask
    // but does not bring undo back.
    if (v == etPassword) {
        SetPasswordChar('*');
        canUndo_ = false;
    } else {
        SetPasswordChar(0);
    }
    const AnsiString t = GetText();
    // Empty text stays empty when nulls are allowed.
    if (t.empty() && allowNumericNullValue_) return;
    const TAdvTextKind kind = AdvEditText::Kind(t);
    // Text that does not fit the new type becomes 0, which marks the edit modified. Switching to
    // numeric with "1.5" gives "0", while hex keeps integer or hex text. Other target types keep
    // the text as it is.
    switch (v) {
    case etNumeric:
        if (kind != tkInteger) SetIntValue(0);
        break;
    case etFloat:
    case etMoney:
        if (kind != tkInteger && kind != tkFloat) SetFloatValue(0);
        break;
    case etHex:
        if (kind != tkInteger && kind != tkHex) SetIntValue(0);
        break;
    default:
        break;
    }
}

void TAdvEdit::SetPrecision(short v) {
    if (v == precision_) return;
    // Precision only applies to string, float and money edits. For other types the new value is
    // not stored at all.
    if (editType_ != etString && editType_ != etFloat && editType_ != etMoney) return;
    precision_ = v;
    const AnsiString t = GetText();
    if (t.empty() && allowNumericNullValue_) return;
    const TAdvTextKind kind = AdvEditText::Kind(t);
    // Text that is not an integer or a float is replaced by 0, and the edit ends up marked
    // modified.
    SetFloatValue(kind == tkInteger || kind == tkFloat ? GetFloatValue() : 0);
}

void TAdvEdit::SetPrecisionDisplay(TPrecisionDisplay v) {
    precisionDisplay_ = v;
    // Always reformats the current value, which also marks the edit modified.
    SetFloatValue(GetFloatValue());
}

void TAdvEdit::SetPrefix(const AnsiString& v) {
    // The text is read with the old affixes so that the old prefix is stripped. SetText then
    // rebuilds the text with the new one and clears the modified state.
    const AnsiString t = GetText();
    prefix_ = v;
    SetText(t);
}

void TAdvEdit::SetSuffix(const AnsiString& v) {
    // Same order as SetPrefix: the old suffix must still be in place when the text is read.
    const AnsiString t = GetText();
    suffix_ = v;
    SetText(t);
}

void TAdvEdit::SetAutoThousandSeparator(bool v) {
    if (v == autoThousandSeparator_) return;
    autoThousandSeparator_ = v;
    // Only float and money edits regroup, and not while loading, because streamed text is set
    // later.
    if ((editType_ == etFloat || editType_ == etMoney) && !IsLoading()) ApplyThousandSeparators();
}

void TAdvEdit::SetEditAlign(TEditAlign v) {
    if (v == editAlign_) return;
    editAlign_ = v;
    ApplyAlignment(v);
}

void TAdvEdit::ApplyAlignment(TEditAlign a) {
    // eaDefault and eaLeft both give left justification.
    SetTextAlignment(a == eaRight ? taRightJustify : a == eaCenter ? taCenter : taLeftJustify);
}

void TAdvEdit::SetCanUndo(bool v) {
    // Undo can never be turned on for a password edit.
    if (v && editType_ == etPassword) v = false;
    canUndo_ = v;
}

bool TAdvEdit::ValidateValue(const AnsiString& value) {
    // A validation started from inside the handler reports valid without calling it again.
    if (validating_) return true;
    // The handler may free the edit: then the flag goes with it.
    TWatchedFlag validating(this, validating_, true);
    // With no handler set, every value is valid.
    bool valid = true;
    DoValidate(value, valid);
    return valid;
}

void TAdvEdit::DoValidate(const AnsiString& value, bool& IsValid) {
    if (OnValueValidate) OnValueValidate(this, value, IsValid);
}

void TAdvEdit::SetModified(bool flag) {
    // Ignored while loading and for read-only edits, so neither the flag nor the color changes.
    if (IsLoading() || GetReadOnly()) return;
    if (showModified_) GetFont()->SetColor(flag ? modifiedColor_ : normalFontColor_);
    TCustomEdit::SetModified(flag);
    isModified_ = flag;
}

void TAdvEdit::SetErrorState(bool on) {
    // The state is kept even when errors are not shown. Only the colors depend on ShowError.
    if (IsLoading() || on == error_) return;
    error_ = on;
    if (!showError_) return;
    if (on) {
        TControl::SetColor(errorColor_);
        GetFont()->SetColor(errorFontColor_);
    } else if (!focused_) {
        TControl::SetColor(normalColor_);
        GetFont()->SetColor(normalFontColor_);
    } else {
        // When an error clears while the edit has focus, the focus colors come back, falling back
        // to the normal color.
        TControl::SetColor(focusColor_ != clNone ? focusColor_ : normalColor_);
        if (focusFontColor_ != clNone) GetFont()->SetColor(focusFontColor_);
    }
}

void TAdvEdit::Loaded() {
    TCustomEdit::Loaded();
    // Streamed colors replace the ones captured in the constructor.
    normalColor_ = enabledColor_ = GetColor();
    normalFontColor_ = GetFont()->GetColor();
    savedBorderStyle_ = GetBorderStyle();
    if (flat_) {
        // flat_ is cleared first so that SetFlat is called with a value different from the stored
        // one.
        flat_ = false;
        SetFlat(true);
    }
    ApplyAlignment(editAlign_);
    if (!GetEnabled()) TControl::SetColor(disabledColor_);
    // A negative loadedHeight_ means no height was recorded, and the bounds are then left as they
    // are.
    if (loadedHeight_ >= 0) SetBounds(GetLeft(), GetTop(), GetWidth(), loadedHeight_);
    ApplyTextRect();
    LoadLookupHistory();
    if (label_) {
        label_->SetEnabled(GetEnabled() || labelAlwaysEnabled_);
        UpdateLabel();
    }
}

void TAdvEdit::Change() {
    TDestroyWatch watch(this);
    TCustomEdit::Change();
    // Each change is validated only when errors are shown, and the result sets or clears the error
    // state.
    if (watch.Destroyed() || IsLoading() || !showError_) return;
    const bool valid = ValidateValue(GetText());
    if (!watch.Destroyed()) SetErrorState(!valid);
}

void TAdvEdit::SelectValue() {
    // Selects just the value, between the prefix and the suffix, counted in characters.
    const int start = AdvEditText::Length(prefix_);
    SetSelStart(start);
    SetSelLength(AdvEditText::Length(GetText()));
}

void TAdvEdit::DoEnter() {
    // Set before the base call, so that handlers run during entry see the edit as focused.
    focused_ = true;
    TDestroyWatch watch(this);
    TCustomEdit::DoEnter();
    if (watch.Destroyed() || IsLoading()) return;
    // The text on entry is recorded.
    entryText_ = GetText();
    if (focusColor_ != clNone) {
        // The current color is saved as the normal one before the focus color replaces it, so exit
        // can restore it.
        normalColor_ = GetColor();
        TControl::SetColor(focusColor_);
    }
    // A shown error or ShowModified owns the font color, so focus leaves it alone.
    if (!(error_ && showError_) && !showModified_) {
        normalFontColor_ = GetFont()->GetColor();
        if (focusFontColor_ != clNone) GetFont()->SetColor(focusFontColor_);
    }
    if (GetAutoSelect()) {
        SelectValue();
        if (showURL_) {
            const AnsiString t = GetText();
            std::size_t from = t.find("://");
            if (from != AnsiString::npos)
                from += 3;
            else if (LowerCase(t).compare(0, 7, "mailto:") == 0)
                from = 7;
            if (from != AnsiString::npos) {
                SetSelStart(AdvEditText::Length(prefix_) + AdvEditText::Length(t.substr(0, from)));
                SetSelLength(AdvEditText::Length(t.substr(from)));
            }
        }
    }
    if (focusLabel_) UpdateLabel();
    if (focusWidthInc_ > 0) {
        // The resize handler may free the edit.
        TWatchedFlag changing(this, alignChanging_, true);
        const int before = GetWidth();
        // The flag tells DoExit, which a resize can trigger, to skip its visual restore while the
        // width changes.
        SetWidth(before + focusWidthInc_);
        if (changing.Destroyed()) return;
        // What the bounds allowed is what comes off again.
        focusWidthAdded_ = GetWidth() - before;
    }
    // The alignment is saved so that DoExit can restore it.
    savedAlign_ = editAlign_;
    if (focusAlign_ != eaDefault && focusAlign_ != editAlign_) ApplyAlignment(focusAlign_);
    // Repaints when the empty-text prompt or the focus border has to change.
    if ((!emptyText_.empty() && GetText().empty()) || focusBorder_ || focusBorderColor_ != clNone)
        Invalidate();
}

void TAdvEdit::DoExit() {
    // Cleared first, so that error handling during exit restores normal rather than focus colors.
    focused_ = false;
    // The change and exit handlers may free the edit.
    TDestroyWatch watch(this);
    if (!IsLoading()) {
        if (lookupWindow_) lookupWindow_->Hide(); // the popup never takes the focus
        // An edit in error keeps its error color.
        if (!error_) TControl::SetColor(normalColor_);
        if (focusLabel_) UpdateLabel();
        if (!(error_ && showError_) && !showModified_) GetFont()->SetColor(normalFontColor_);
        const bool emptyNull = GetText().empty() && allowNumericNullValue_;
        // Float and money values are reformatted to their precision. The modified flag is restored
        // afterwards because SetFloatValue would set it.
        if (precision_ > 0 && (editType_ == etFloat || editType_ == etMoney) && !emptyNull) {
            const bool wasModified = isModified_;
            SetFloatValue(GetFloatValue());
            if (watch.Destroyed()) return;
            SetModified(wasModified);
        }
        // Empty numeric, float and money edits become zero unless nulls are allowed. Hex and
        // string edits may stay empty.
        if (GetText().empty() && !allowNumericNullValue_) {
            if (editType_ == etNumeric)
                SetText("0");
            else if (editType_ == etFloat || editType_ == etMoney)
                SetFloatValue(0);
            if (watch.Destroyed()) return;
        }
        // The handler runs here, but its result does not change the error state.
        ValidateValue(GetText());
        if (watch.Destroyed()) return;
    }
    TCustomEdit::DoExit();
    // While DoEnter is still resizing, the width, alignment and lookup steps are skipped.
    if (watch.Destroyed() || IsLoading() || alignChanging_) return;
    if (focusBorder_) Invalidate();
    // Removes exactly the width that DoEnter added. If constraints allowed only 10 of a 20
    // increase, 10 comes off.
    if (focusWidthAdded_ != 0) SetWidth(GetWidth() - focusWidthAdded_);
    if (watch.Destroyed()) return;
    focusWidthAdded_ = 0;
    if (focusAlign_ != eaDefault) ApplyAlignment(savedAlign_);
    if (!emptyText_.empty() && GetText().empty()) Invalidate();
    // With history on, the trimmed text joins the lookup list once. Empty text and text already
    // listed are not added.
    if (lookup_->GetEnabled() && lookup_->GetHistory()) {
        const AnsiString t = Trim(GetText());
        if (!t.empty() && lookup_->GetDisplayList()->IndexOf(t) < 0) lookup_->GetDisplayList()->Add(t);
    }
    // Repaints so the focus border color or the error marker is drawn for the unfocused state.
    if (focusBorderColor_ != clNone || errorMarkerLen_ > 0) Invalidate();
}
