// Typed edit property check: random keys, selections, pastes, cuts and value writes per edit
// type (seeded, so every run is the same); after each step the text is one the type accepts,
// prefix and suffix are intact, the caret stays in the value, and Text and the value agree.
#include "advedit_support.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns PostKeyDown into a no-op and reports an empty shift state, so every key that Drive sends
// through Perform is read as unshifted and starts no PostKeyDown work.
class TQuietEdit : public TAdvEdit {
public:
    using TAdvEdit::TAdvEdit;

protected:
    void PostKeyDown(WORD) override {}
    TShiftState KeyShift() const override { return TShiftState(); }
};

// One edit setup per row, fed to the setters in Drive; rows that omit the last three fields get
// pdNormal, no valid characters and MaxLength 0.
struct TConfig {
    const char* Name;
    TAdvEditType Type;
    // Rows use -1, 0, 2 and 4; Broken limits the decimals only when Precision is above zero and
    // Display is pdNormal.
    short Precision;
    bool Signed;
    const char* Prefix;
    const char* Suffix;
    TPrecisionDisplay Display = pdNormal;
    const char* ValidChars = "";
    // Zero turns off both over-limit checks in Drive, which run only when MaxLength is above zero.
    int MaxLength = 0;
};

// Each row becomes one test instance named by Name, so each Name must be unique and made only of
// letters, digits and underscores.
const TConfig Configs[] = {
    {"Numeric", etNumeric, 0, false, "", ""},
    {"NumericSignedFenced", etNumeric, 0, true, "N ", " pcs"},
    {"FloatTwoSuffixed", etFloat, 2, true, "", " EUR"},
    {"FloatNoDecimals", etFloat, 0, true, "", ""},
    {"FloatShortest", etFloat, -1, true, "~", ""},
    {"MoneyTwoPrefixed", etMoney, 2, true, "EUR ", ""},
    {"MoneyFourPrefixed", etMoney, 4, false, "EUR ", ""},
    {"MoneyShortestSuffixed", etMoney, 2, true, "", " EUR", pdShortest},
    {"MoneyNegativePrecision", etMoney, -1, true, "$", "."},
    {"Hex", etHex, 0, false, "0x", ""},
    {"Uppercase", etUppercase, 0, false, "«", "»"},
    {"Lowercase", etLowerCase, 0, false, "", ""},
    {"MixedCase", etMixedCase, 0, false, "", ""},
    {"ValidChars", etValidChars, 0, false, "", "", pdNormal, "äöü0123"},
    {"AlphaNumeric", etAlphaNumeric, 0, false, "", ""},
    {"Range", etRange, 0, false, "[", "]"},
    {"StringFenced", etString, 0, false, "<", ">"},
    // MaxLength limits typing and pasting; the values written keep their prefix and suffix.
    {"NumericLimited", etNumeric, 0, true, "N ", " pcs", pdNormal, "", 6},
    {"FloatLimitedSuffixed", etFloat, 2, true, "", " EUR", pdNormal, "", 8},
    {"FloatShortestLimited", etFloat, -1, true, "~", "", pdNormal, "", 5},
    {"MoneyLimitedPrefixed", etMoney, 2, true, "EUR ", "", pdNormal, "", 9},
    {"MoneyShortestLimited", etMoney, 2, true, "", " EUR", pdShortest, "", 7},
    {"HexLimited", etHex, 0, false, "0x", "", pdNormal, "", 5},
    {"UppercaseLimited", etUppercase, 0, false, "«", "»", pdNormal, "", 4},
    {"LowercaseLimited", etLowerCase, 0, false, "", "", pdNormal, "", 3},
    {"MixedCaseLimited", etMixedCase, 0, false, "(", ")", pdNormal, "", 6},
    {"ValidCharsLimited", etValidChars, 0, false, "", "", pdNormal, "äöü0123", 2},
    {"AlphaNumericLimited", etAlphaNumeric, 0, false, "[", "]", pdNormal, "", 4},
    {"RangeLimited", etRange, 0, false, "[", "]", pdNormal, "", 5},
    {"StringLimitedFenced", etString, 0, false, "<", ">", pdNormal, "", 3},
    {"PasswordLimited", etPassword, 0, false, "", "", pdNormal, "", 4},
};

// Picked uniformly by index, so repeated entries weigh more: '0' and '5' each come up 2 times in
// 29, and the two 8s make backspace 2 in 29.
const char32_t Keys[] = {U'0', U'1', U'2', U'3', U'4',  U'5', U'6', U'7', U'8', U'9',
                         U'0', U'5', U'-', U'.', U',',  U'.', U',', U'a', U'F', U'x',
                         U' ', U';', U'ä', U'ß', U'中', U'É', U'😀', 8,    8};

// A mix of well-formed and broken numbers, hex text, overlong digit runs, multi-byte text and a
// two-line clip; only the part before the newline counts for the length check in Drive.
const char* const Pastes[] = {"0.123",
                              "-3",
                              "12",
                              "1,234.5",
                              "1.5,000",
                              "9.6e24",
                              "1e-7",
                              "12345678901234567890123",
                              "abc",
                              "ÄÖü",
                              "-",
                              ".",
                              ",5",
                              "5,",
                              "1-2",
                              "0x1F",
                              " 7",
                              "中文",
                              "FFFFFFFFFFFFFFFFF",
                              "1\n2",
                              "ÜBER mcdonald",
                              "äö1",
                              "😀😀"};

// Includes 2^32, a value just above 32 bits, along with tiny, huge and negative values, so value
// writes test the formatting of all of them.
const double Values[] = {0, 0.5, -1.25, 1e-7, 9.6e24, 4294967296.0, -1, 123456.789, 1e300, -0.001};

// The digits of a number text as a double: separators out, the decimal separator as a point.
bool ReadNumber(const AnsiString& v, double& out) {
    // Drops thousand separators and maps the decimal separator to '.', e.g. with ',' as decimal
    // and '.' as thousand separator "-1.234,5" becomes "-1234.5".
    AnsiString t;
    for (char c : v) {
        if (c == FormatSettings.ThousandSeparator) continue;
        t += c == FormatSettings.DecimalSeparator ? '.' : c;
    }
    // Text that is only a sign, a separator or nothing reads as zero and counts as valid, so
    // Broken expects FloatValue 0 for it.
    if (t.empty() || t == "-" || t == "." || t == "-.") {
        out = 0;
        return true;
    }
    const char* end = t.data() + t.size();
    // from_chars always reads '.' as the decimal point, whatever the locale, which is why the
    // mapping above is needed.
    const auto r = std::from_chars(t.data(), end, out);
    // Only an underflow is forgiven. The whole text was read, and no character other than '-' or
    // '0' comes before the point, so the number is a zero integer part with a very long run of
    // fraction zeros.
    if (r.ec == std::errc::result_out_of_range && r.ptr == end && t.find_first_not_of("-0") >= t.find('.')) {
        out = 0; // below the smallest double: reads as zero
        return true;
    }
    // Valid only when there is no error and every character was read, so trailing junk fails.
    return r.ec == std::errc() && r.ptr == end;
}

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// What is wrong with the edit now (empty when nothing is).
std::string Broken(const TAdvEdit& e, const TConfig& c, bool checkCaret) {
    const AnsiString window = e.GetWindowText(), prefix = c.Prefix, suffix = c.Suffix;
    if (window.compare(0, prefix.size(), prefix) != 0) return "prefix lost";
    // The length test comes first so that window.size() - suffix.size() cannot wrap around below
    // zero.
    if (window.size() < prefix.size() + suffix.size() ||
        window.compare(window.size() - suffix.size(), suffix.size(), suffix) != 0)
        return "suffix lost";
    const AnsiString v = e.GetText();
    if (v != window.substr(prefix.size(), window.size() - prefix.size() - suffix.size()))
        return "Text is not the window text between prefix and suffix";
    // Unfenced edits skip this check because there is nothing outside the value. Positions use the
    // units of AdvEditText::Length, the same units as SelStart. With "EUR " and value "12.50" the
    // selection must lie within 4..9.
    if (checkCaret && (!prefix.empty() || !suffix.empty())) {
        const int pl = AdvEditText::Length(prefix);
        const int start = e.GetSelStart(), stop = start + e.GetSelLength();
        if (start < pl || stop > pl + AdvEditText::Length(v)) return "selection outside the value";
    }
    // Read at check time, so the checks follow the separators of the current Drive run.
    const char ds = FormatSettings.DecimalSeparator, ts = FormatSettings.ThousandSeparator;
    switch (c.Type) {
    case etNumeric:
    case etFloat:
    case etMoney: {
        // Skips one leading minus. A thousand separator right after it, or first in the text, is
        // refused.
        std::size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
        if (i < v.size() && v[i] == ts) return "thousand separator first";
        bool fraction = false;
        int decimals = 0;
        // Thousand separators may stand anywhere in the integer part, since the loop does no
        // group-of-three check. decimals counts only the digits after the decimal separator.
        for (; i < v.size(); ++i) {
            if (v[i] == ds) {
                if (fraction || c.Type == etNumeric) return "decimal separator not allowed here";
                fraction = true;
            } else if (v[i] == ts) {
                if (fraction) return "thousand separator in the fraction";
            } else if (IsDigitChar(v[i])) {
                decimals += fraction;
            } else {
                return "not a number character";
            }
        }
        // Empty text and a lone "-" skip the kind check, because they are accepted partial
        // entries.
        if (!v.empty() && v != "-" && AdvEditText::Kind(v) != tkInteger && AdvEditText::Kind(v) != tkFloat)
            return "text kind is not a number";
        // With Precision 2 and pdNormal, "1.234" has 3 decimals and fails. pdShortest and a
        // Precision of 0 or less show any number of decimals.
        if (c.Precision > 0 && c.Display == pdNormal && decimals > c.Precision)
            return "more decimals than Precision";
        double expected = 0;
        if (!ReadNumber(v, expected)) return "text does not read as a number";
        const double got = e.GetFloatValue();
        // Exact equality covers an expected value of 0, where the relative bound is 0. For
        // 123456.789 the tolerance is about 1.2e-7.
        if (!(got == expected || std::fabs(got - expected) <= 1e-12 * std::fabs(expected)))
            return "FloatValue " + std::to_string(got) + " disagrees with the text";
        return {};
    }
    case etHex: {
        const std::size_t first = !v.empty() && v[0] == '-' ? 1 : 0;
        std::uint64_t sum = 0;
        for (std::size_t i = first; i < v.size(); ++i) {
            const char ch = v[i];
            const int d = IsDigitChar(ch)          ? ch - '0'
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
            if (d < 0) return "not a hex digit";
            // More than 16 digits make sum wrap. The size check below rejects that text
            // afterwards, so the wrapped value is never compared.
            sum = sum * 16 + static_cast<std::uint64_t>(d);
        }
        if (v.size() - first > 16) return "more hex digits than 64 bits";
        // The sign is applied in unsigned arithmetic and then read back as a signed 64-bit value,
        // e.g. "-1F" gives sum 31 and an expected value of -31.0.
        const auto expected = static_cast<double>(static_cast<std::int64_t>(first ? 0 - sum : sum));
        // Compared exactly, with no tolerance, unlike the decimal number types.
        if (e.GetFloatValue() != expected) return "FloatValue disagrees with the hex text";
        return {};
    }
    case etUppercase:
        return v == AnsiUpperCase(v) ? std::string() : "lower case in an upper-case edit";
    case etLowerCase:
        return v == AnsiLowerCase(v) ? std::string() : "upper case in a lower-case edit";
    case etMixedCase:
        return v == AdvEditText::MixedCase(v) ? std::string() : "not in mixed case";
    case etValidChars:
        return AdvEditText::AllIn(v, c.ValidChars) ? std::string() : "a character outside ValidChars";
    // Checks byte by byte, so only ASCII letters and digits pass, and any byte of a multi-byte
    // character fails.
    case etAlphaNumeric:
        for (char ch : v)
            if (!(IsDigitChar(ch) || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')))
                return "not alphanumeric";
        return {};
    case etRange:
        // Digits, commas, minus signs and semicolons are the only characters accepted.
        for (char ch : v)
            if (!(IsDigitChar(ch) || ch == ',' || ch == '-' || ch == ';')) return "not a range character";
        return {};
    // String, password and other types are checked only for prefix, suffix, Text and caret above.
    default:
        return {};
    }
}

// Wraps text in double quotes for the failure log, so leading or trailing spaces stay visible.
std::string Quote(const AnsiString& s) {
    return "\"" + s + "\"";
}

// Runs one seeded series of random steps on a fresh edit. After each step it checks the rules, and
// at the first broken rule it reports that rule with the last six steps and stops.
void Drive(const TConfig& c, char ds, char ts, unsigned seed, int steps) {
    // Built with this run's decimal and thousand separators and kept until Drive returns.
    TSeparators sep(ds, ts);
    TQuietEdit edit(nullptr);
    edit.SetPrecision(c.Precision); // taken while etString
    edit.SetEditType(c.Type);
    edit.SetSigned(c.Signed);
    edit.SetPrecisionDisplay(c.Display);
    edit.SetValidChars(c.ValidChars);
    edit.SetPrefix(c.Prefix);
    edit.SetSuffix(c.Suffix);
    edit.SetMaxLength(c.MaxLength);
    // A fixed seed gives the same series of steps on every run, so a reported seed and step can be
    // replayed.
    std::mt19937 random(seed);
    // Returns 0..n-1, so n must be at least 1; pick(length + 1) keeps that true for an empty
    // window.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::deque<std::string> log;
    for (int step = 0; step < steps; ++step) {
        std::ostringstream what;
        what << "window " << Quote(edit.GetWindowText()) << " sel " << edit.GetSelStart() << "+"
             << edit.GetSelLength() << ": ";
        bool checkCaret = true;
        std::string overLimit; // set when user input went past MaxLength
        // Lengths from before the step, in characters, used by the MaxLength checks. lengthBefore
        // counts the whole window, including the prefix and suffix.
        const int lengthBefore = AdvEditText::Length(edit.GetWindowText());
        const int valueBefore = AdvEditText::Length(edit.GetText());
        const int selBefore = edit.GetSelLength();
        // 20 slots: 4 select, 9 key, 3 paste, and 1 each for delete, cut, move and value write.
        const int op = pick(20);
        if (op < 4) {
            const int length = AdvEditText::Length(edit.GetWindowText());
            // start is in 0..length and count in 0..length - start. The range may cover the prefix
            // or suffix, so the caret check is off for this step.
            const int start = pick(length + 1);
            const int count = pick(length - start + 1);
            edit.SetSelStart(start);
            edit.SetSelLength(count);
            what << "select " << start << "+" << count;
            checkCaret = false;
        } else if (op < 13) {
            const char32_t key = Keys[pick(static_cast<int>(std::size(Keys)))];
            what << "key " << static_cast<unsigned>(key);
            // Backspace arrives as a key-down followed by char 8, the order a keyboard produces.
            if (key == 8) edit.Perform(WM_KEYDOWN, VK_BACK, 1);
            edit.Perform(WM_CHAR, static_cast<WPARAM>(key), 1);
            // A full edit takes no more characters (a minus toggles the sign: the edit's own text).
            if (c.MaxLength > 0 && key != 8 && key != U'-' && selBefore == 0 && lengthBefore >= c.MaxLength &&
                AdvEditText::Length(edit.GetWindowText()) > lengthBefore)
                overLimit = "a key typed past MaxLength";
        } else if (op < 16) {
            const char* clip = Pastes[pick(static_cast<int>(std::size(Pastes)))];
            what << "paste " << Quote(clip);
            SetClipboardText(clip);
            // The window from before the paste, to tell whether the paste changed anything.
            const AnsiString window = edit.GetWindowText();
            edit.Perform(WM_PASTE);
            AnsiString line = clip;
            // Keeps the text up to the first newline; with no newline, find returns npos and min
            // keeps the whole clip. "1\n2" counts as "1".
            line.erase(std::min(line.size(), line.find('\n')));
            // Predicted value length is clip + value - selection. With limit 6, value "1234" and
            // no selection, "-3" makes 6 and passes, while "0.123" makes 9, so any change to the
            // window fails.
            if (c.MaxLength > 0 && AdvEditText::Length(line) + valueBefore - selBefore > c.MaxLength &&
                edit.GetWindowText() != window)
                overLimit = "a paste past MaxLength taken";
        } else if (op < 17) {
            what << "delete";
            edit.Perform(WM_KEYDOWN, VK_DELETE, 1);
        } else if (op < 18) {
            what << "cut";
            edit.Perform(WM_CUT);
        } else if (op < 19) {
            const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
            const WORD key = keys[pick(4)];
            what << "move " << key;
            edit.Perform(WM_KEYDOWN, key, 1);
            // Arrow, Home and End keys can leave the caret anywhere, so the caret check is off.
            checkCaret = false;
        } else {
            const double v = Values[pick(static_cast<int>(std::size(Values)))];
            what << "FloatValue := " << v;
            edit.SetFloatValue(v);
            // A value write sets the selection however the edit chooses, so the caret is not
            // checked.
            checkCaret = false;
        }
        what << " -> " << Quote(edit.GetWindowText()) << " sel " << edit.GetSelStart() << "+"
             << edit.GetSelLength();
        log.push_back(what.str());
        // Keeps only the six latest steps for the failure trail.
        if (log.size() > 6) log.pop_front();
        // A MaxLength breach is reported in place of whatever Broken would find.
        std::string broken = overLimit.empty() ? Broken(edit, c, checkCaret) : overLimit;
        // No key, paste, prefix or suffix contains a '?', so any '?' in the window, or the given
        // byte sequence, must come from the edit.
        if (broken.empty() && (edit.GetWindowText().find("\xEF\xBF\xBD") != AnsiString::npos ||
                               edit.GetWindowText().find('?') != AnsiString::npos))
            broken = "a character cut in half";
        if (!broken.empty()) {
            std::string trail;
            for (const std::string& line : log)
                trail += "\n  " + line;
            ADD_FAILURE() << c.Name << " (separators '" << ds << "' '" << ts << "', seed " << seed
                          << ", step " << step << "): " << broken << trail;
            // Stops at the first failure, so one fault gives one report instead of a run of
            // follow-on failures.
            return;
        }
    }
}

class AdvEditProperty : public testing::TestWithParam<TConfig> {};

TEST_P(AdvEditProperty, RandomInputKeepsTheRules) {
    const TConfig& c = GetParam();
    // Each setup runs seeds 1..4 with '.' as decimal separator and seeds 101..104 with ',', at
    // 1500 steps each: 12000 steps per setup.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        Drive(c, '.', ',', seed, 1500);
        Drive(c, ',', '.', seed + 100, 1500);
    }
}

// Test names come from TConfig::Name.
INSTANTIATE_TEST_SUITE_P(Table, AdvEditProperty, testing::ValuesIn(Configs),
                         [](const testing::TestParamInfo<TConfig>& i) { return std::string(i.param.Name); });

} // namespace
