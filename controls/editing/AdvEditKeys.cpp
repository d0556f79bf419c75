// The typed edit's input filter: characters, key-down, Escape and Enter, the change notice and
// the clipboard rules.
#include "editing/AdvEdit.h"

#include "user/User.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <utility>

using AdvEditText::Length;

namespace {
// Only ASCII digits count, so digits of other scripts or full-width forms are filtered out like
// any other character.
bool IsDigit(unsigned c) {
    return c >= '0' && c <= '9';
}
// The three characters a range value accepts between its numbers, as in "1-5,8;10".
bool IsRangeSeparator(char c) {
    return c == ',' || c == '-' || c == ';';
}
// ASCII letters and digits only: accented letters and other non-ASCII characters fail.
bool IsAlphaNumeric(unsigned c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Read on each call, so a change of FormatSettings applies from the next key on.
char DS() {
    return FormatSettings.DecimalSeparator;
}
char TS() {
    return FormatSettings.ThousandSeparator;
}
// The value with count characters from the 0-based position removed.
AnsiString Without(const AnsiString& value, int pos, int count) {
    // A negative position or a count of zero or less returns the value unchanged. For example,
    // Without("1234", 1, 2) joins "1" and "4" into "14", and a backspace at value position 0 asks
    // for position -1, so nothing is removed.
    if (pos < 0 || count <= 0) return value;
    return AdvEditText::Copy(value, 1, pos) + AdvEditText::Copy(value, pos + count + 1, Length(value));
}
// Whether a pasted value is a number the typed edits can hold: a sign only in front (and only when
// signed), a decimal separator only when decimals are allowed, thousand separators only in the
// integer part and never first.
bool NumberShape(const AnsiString& v, bool sign, bool decimals) {
    // With '.' as decimal and ',' as thousand separator, "1,234.5" and "-12" (when signed) pass,
    // while ",123" and "1,2,3" fail. Separators only need to be at least three positions apart, so
    // "1,23,456" also passes.
    const char ds = DS(), ts = TS();
    std::size_t i = 0;
    if (i < v.size() && v[i] == '-') {
        if (!sign) return false;
        ++i;
    }
    if (i < v.size() && v[i] == ts) return false;
    bool fraction = false;
    std::size_t lastTs = AnsiString::npos;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        // The text kind takes only points and commas for separators.
        if ((c == ds || c == ts) && c != '.' && c != ',') return false;
        if (c == ds) {
            if (fraction || !decimals) return false;
            fraction = true;
        } else if (c == ts) {
            // As the text kind counts them: separators at least three apart.
            if (fraction || (lastTs != AnsiString::npos && i - lastTs < 3)) return false;
            lastTs = i;
        } else if (!IsDigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// A number text beyond the largest double: FloatValue could not read it.
bool TooLarge(const AnsiString& v) {
    // Thousand separators are stripped and a trailing decimal separator is dropped, so a value
    // being typed such as "12." is judged as 12. Empty text, a lone minus or an invalid shape
    // count as not too large and are left to the other checks.
    const char ts = TS(), ds = DS();
    AnsiString t;
    t.reserve(v.size());
    std::remove_copy(v.begin(), v.end(), std::back_inserter(t), ts);
    if (!t.empty() && t.back() == ds) t.pop_back();
    if (t.empty() || t == "-" || !NumberShape(t, true, true)) return false;
    // More digits before the separator than the largest double has (after leading zeros): too
    // large without converting them all.
    const std::size_t first = t.find_first_not_of("-0");
    const std::size_t point = std::min(t.find(ds), t.size());
    if (first < point && point - first > std::numeric_limits<double>::max_exponent10 + 1) return true;
    double d = 0;
    // Overflow shows up as a failed conversion.
    return !TryStrToFloat(t, d);
}

int HexDigits(const AnsiString& v) {
    // Every character but the minus is counted; sixteen of them fill 64 bits.
    return static_cast<int>(std::count_if(v.begin(), v.end(), [](char c) { return c != '-'; }));
}
} // namespace

void TAdvEdit::KeepSelectionInValue() {
    // Both ends of the selection are clamped into [prefix length, prefix length + value length].
    // With prefix "$" and suffix " kg" on "$12 kg", selecting everything becomes start 1, length
    // 2, which is just "12".
    if (prefix_.empty() && suffix_.empty()) return;
    const int pl = Length(prefix_);
    const int end = pl + Length(GetText());
    const int start = GetSelStart(), stop = start + GetSelLength();
    const int s = std::clamp(start, pl, end), e = std::clamp(stop, pl, end);
    // An unchanged selection is left alone. Otherwise the start is set first and the length is
    // then measured from it.
    if (s == start && e == stop) return;
    SetSelStart(s);
    SetSelLength(e - s);
}

void TAdvEdit::AfterDeletion() {
    const AnsiString v = GetText();
    if (v.empty()) return;
    // Money always regroups. Numeric and float regroup only when a thousand separator is present.
    // Mixed case is re-mixed with the caret kept.
    if (editType_ == etMoney)
        ApplyThousandSeparators();
    else if ((editType_ == etNumeric || editType_ == etFloat) && v.find(TS()) != AnsiString::npos)
        Regroup(true);
    else if (editType_ == etMixedCase) {
        const AnsiString mixed = AdvEditText::MixedCase(v);
        if (mixed != v) {
            const int at = GetSelStart();
            // Writing the window text raises the change handlers, which may free the edit.
            TDestroyWatch watch(this);
            SetWindowText(prefix_ + mixed + suffix_);
            if (!watch.Destroyed()) SetSelStart(at);
        }
    }
}

void TAdvEdit::PostKeyDown(WORD key) {
    // The key is posted rather than sent, so the Tab is handled after the current message has
    // finished.
    PostMessage(GetHandle(), WM_KEYDOWN, key, 0);
}

TShiftState TAdvEdit::KeyShift() const {
    return Vcl::KeyboardShiftState();
}

int TAdvEdit::IntegerLength(const AnsiString& value) const {
    // For "-1234.5" on a signed numeric edit, the whole part "-1234" gives 5 - 1 = 4. On unsigned
    // or text types the minus is counted.
    const std::size_t ds = value.find(DS());
    const AnsiString whole = ds == AnsiString::npos ? value : value.substr(0, ds);
    int n = Length(whole);
    if (signed_ && IsNumericType() && !whole.empty() && whole[0] == '-') --n;
    return n;
}

bool TAdvEdit::SpacingAllows(const AnsiString& value, int valuePos) const {
    // Digits between each thousand separator and the caret: exactly three to the nearest one.
    int smallest = 1 << 30;
    for (int i = 0; i < static_cast<int>(value.size()); ++i) {
        if (value[static_cast<std::size_t>(i)] != TS()) continue;
        const int distance = i < valuePos ? valuePos - i - 1 : i - valuePos;
        if (distance < 3) return false;
        smallest = std::min(smallest, distance);
    }
    return smallest == 1 << 30 || smallest < 4;
}

void TAdvEdit::ToggleSign() {
    // The caret moves one place with the text but never into the prefix. For "$-12" with the caret
    // after the minus (2), the result is "$12" with the caret at max(1, 1) = 1.
    const int pl = Length(prefix_);
    const int caret = GetSelStart();
    AnsiString v = GetText();
    int move;
    if (!v.empty() && v[0] == '-') {
        v.erase(0, 1);
        move = -1;
    } else {
        v.insert(0, "-");
        move = 1;
    }
    TDestroyWatch watch(this);
    SetWindowText(prefix_ + v + suffix_);
    if (watch.Destroyed()) return;
    SetSelStart(std::max(pl, caret + move));
    // Set only after the write, so the change handlers run before the edit counts as modified.
    SetModified(true);
}

void TAdvEdit::WndProc(TMessage& msg) {
    // Mouse messages that MouseMessage takes, for dragging, never reach the edit.
    if ((msg.Msg == WM_LBUTTONDOWN || msg.Msg == WM_MOUSEMOVE || msg.Msg == WM_LBUTTONUP) &&
        MouseMessage(msg))
        return;
    // Cases that return have passed the message on themselves where needed; only the break cases
    // reach the base handler below.
    TDestroyWatch watch(this);
    switch (msg.Msg) {
    case WM_CHAR:
        CharMessage(msg);
        return;
    case WM_KEYDOWN:
        KeyDownMessage(msg);
        return;
    case WM_PASTE:
        PasteMessage();
        return;
    case WM_COPY: {
        // cutting_ keeps OnClipboardCopy silent while a cut is in progress, since the cut has its
        // own event. The event gets the selected part of the value: the selection start minus the
        // prefix length, plus one for the 1-based Copy. A refusal returns before the control
        // copies anything.
        if (OnClipboardCopy && !cutting_) {
            bool allow = true;
            OnClipboardCopy(this,
                            AdvEditText::Copy(GetText(), GetSelStart() - Length(prefix_) + 1, GetSelLength()),
                            allow);
            if (!allow || watch.Destroyed()) return;
        }
        break;
    }
    case WM_CLEAR:
        // What an input method deletes around the caret: never the prefix or the suffix.
        KeepSelectionInValue();
        // A read-only edit or an empty selection deletes nothing; afterwards the value is
        // regrouped or re-mixed.
        if (GetReadOnly() || GetSelLength() == 0) return;
        TCustomEdit::WndProc(msg);
        if (!watch.Destroyed()) AfterDeletion();
        return;
    case WM_CUT: {
        // The selection is clamped before the event, so OnClipboardCut sees only value text. A
        // refused cut deletes nothing and skips AfterDeletion. cutting_ is reset only when the
        // edit survives.
        KeepSelectionInValue();
        cutting_ = true;
        bool allow = true;
        if (OnClipboardCut)
            OnClipboardCut(this,
                           AdvEditText::Copy(GetText(), GetSelStart() - Length(prefix_) + 1, GetSelLength()),
                           allow);
        if (allow && !watch.Destroyed()) TCustomEdit::WndProc(msg);
        if (watch.Destroyed()) return;
        cutting_ = false;
        if (allow) AfterDeletion();
        return;
    }
    case CM_WANTSPECIALKEY:
        // Escape restoring the text is the edit's own: the form's cancel button does not get it.
        if (msg.WParam == VK_ESCAPE && SpecialKey(VK_ESCAPE)) {
            if (!watch.Destroyed()) specialTaken_ = true;
            // A result of 1 tells the framework the edit wants the key. specialTaken_ records that
            // SpecialKey already ran, so the following key-down does not run it a second time.
            msg.Result = 1;
        }
        return;
    case CN_COMMAND:
        if (HIWORD(msg.WParam) == EN_CHANGE) {
            // CharMessage sets wholeReplace_ when a key arrives with all the window text selected.
            // The first change notice after it is dropped whole, reaching neither ChangeNotice nor
            // the base handler, and the flag is cleared so later notices pass.
            if (wholeReplace_) {
                wholeReplace_ = false;
                return;
            }
            ChangeNotice();
        }
        break;
    default:
        break;
    }
    TCustomEdit::WndProc(msg);
}

bool TAdvEdit::SpecialKey(WORD key) {
    TCustomForm* form = GetParentForm();
    // Without a parent form, or when the edit is itself that form, no key is taken.
    if (!form || form == static_cast<TControl*>(this)) return false;
    // Only with CanUndo and no key preview does Escape restore entryText_, reset the font colour,
    // select the value and clear Modified. It then posts Escape down and up to the parent so the
    // parent still sees the key.
    if (key == VK_ESCAPE && canUndo_ && !form->GetKeyPreview()) {
        TDestroyWatch watch(this);
        SetText(entryText_);
        if (watch.Destroyed()) return true;
        if (focusFontColor_ != clNone) GetFont()->SetColor(focusFontColor_);
        SelectValue();
        SetModified(false);
        if (TWinControl* parent = GetParent()) {
            PostMessage(parent->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessage(parent->GetHandle(), WM_KEYUP, VK_ESCAPE, 0);
        }
        return true;
    }
    // Enter is forwarded to a focused parent but never taken, so false is returned.
    if (key == VK_RETURN && !form->GetKeyPreview() && GetParent() && GetParent()->Focused()) {
        PostMessage(GetParent()->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(GetParent()->GetHandle(), WM_KEYUP, VK_RETURN, 0);
    }
    return false;
}

void TAdvEdit::CharMessage(TMessage& msg) {
    unsigned ch = static_cast<unsigned>(msg.WParam);
    const TShiftState shift = KeyShift();
    const bool ctrl = shift.Contains(ssCtrl);
    const int pl = Length(prefix_);
    const AnsiString window = GetWindowText();
    const bool wholeSelected = !window.empty() && GetSelLength() == Length(window);
    // Set before any check. drop() clears it again, so a refused key leaves no pending skip of the
    // change notice.
    wholeReplace_ = wholeSelected;
    // The change and key handlers may free the edit: then the character ends there.
    TDestroyWatch watch(this);
    auto drop = [&] {
        wholeReplace_ = false;
        // A zero character makes nothing insertable, and passOn writes back ch, which may have
        // been remapped.
        msg.WParam = 0;
        msg.Result = 0;
    };
    auto passOn = [&] {
        msg.WParam = ch;
        TCustomEdit::WndProc(msg);
    };
    // The Escape character that follows a key-down handled by SpecialKey is swallowed
    // (escapeTaken_ is set at 1036).
    if (ch == 27 && escapeTaken_) {
        escapeTaken_ = false;
        return drop();
    }
    // Ctrl+Enter arrives as a line feed (10).
    if (ch == 10 && ctrl) {
        drop();
        msg.Result = 1;
        return;
    }
    // OnKeyPress still sees Enter, but the control never does.
    if (ch == 13) {
        char k = '\r';
        if (OnKeyPress) OnKeyPress(this, k);
        if (watch.Destroyed()) return;
        return drop();
    }
    if (ch == 27 && !canUndo_) return passOn();
    // Ctrl+C, Ctrl+V and Ctrl+X reach the control, which turns them into the clipboard messages
    // handled in WndProc.
    if (ctrl && (ch == 3 || ch == 22 || ch == 24)) return passOn();
    // The remapping comes before every other rule, so all of them see the locale's decimal
    // separator.
    if (excelStyleDecimalSeparator_ && (ch == '.' || ch == ',') && (msg.LParam & (1 << 22))) ch = DS();
    // Typing never reaches into the prefix or the suffix.
    KeepSelectionInValue();

    const int caret = GetSelStart();
    const int selLength = GetSelLength();
    const int valuePos = caret - pl;
    const AnsiString value = GetText();
    // Backspace with no selection at or before the prefix end would delete prefix text.
    if (ch == 8 && !prefix_.empty() && caret <= pl && selLength == 0) return drop();

    // Once the integer part holds lengthLimit_ characters, new characters before the decimal
    // separator are refused, except backspace, the separator and a sign. For example, with limit 3
    // on "123.4", a '5' typed at value position 1 is dropped, while digits after the point still
    // go in. A selection skips the check because it is replaced.
    if (lengthLimit_ > 0 && selLength == 0 && IntegerLength(value) >= lengthLimit_) {
        const std::size_t ds = value.find(DS());
        const bool beforeSeparator = ds == AnsiString::npos || valuePos <= static_cast<int>(ds);
        const bool exempt =
            ch == 8 || ch == static_cast<unsigned char>(DS()) || (ch == '-' && signed_ && IsNumericType());
        if (beforeSeparator && !exempt) return drop();
    }
    if (ch == 8) {
        // The value as it will be after the deletion decides whether the edit becomes modified.
        const AnsiString after =
            selLength > 0 ? Without(value, valuePos, selLength) : Without(value, valuePos - 1, 1);
        if (after != value) SetModified(true);
        passOn();
        if (watch.Destroyed()) return;
        // A backspace over all the window text set wholeReplace_, which swallows the control's own
        // change notice. An emptied value therefore gets Change called directly.
        if (GetText().empty() && !after.empty()) Change();
        if (!watch.Destroyed()) AfterDeletion();
        return;
    }
    if (ch == 10 && ctrl) return drop();
    if (ch == '-' && IsNumericType() && !signed_) return drop();
    // The value as it would read with the digit in place of the selection is tested. A digit that
    // pushes the number past the largest double is dropped.
    if (IsNumericType() && IsDigit(ch) &&
        TooLarge(AdvEditText::Copy(value, 1, valuePos) + static_cast<char>(ch) +
                 AdvEditText::Copy(value, valuePos + selLength + 1, Length(value))))
        return drop();
    // Nothing goes in front of a sign.
    if ((IsNumericType() || editType_ == etHex) && ch >= 32 && ch != '-' && valuePos == 0 && selLength == 0 &&
        !value.empty() && value[0] == '-')
        return drop();

    const char ds = DS(), ts = TS();
    const unsigned uds = static_cast<unsigned char>(ds), uts = static_cast<unsigned char>(ts);
    bool passed = false;
    switch (editType_) {
    case etString:
    case etPassword:
        SetModified(true);
        passOn();
        passed = true;
        break;
    case etNumeric:
        if (ch == '-') {
            // With everything selected the value becomes just "-" with the caret after it;
            // otherwise a minus anywhere toggles the sign.
            if (wholeSelected) {
                SetWindowText(prefix_ + "-" + suffix_);
                if (watch.Destroyed()) return;
                SetSelStart(pl + 1);
                SetModified(true);
            } else {
                ToggleSign();
                if (watch.Destroyed()) return;
            }
            return drop();
        }
        // Control chords pass to the control unfiltered.
        if (ch == 8 || ch == 9 || ch == 13 || IsDigit(ch) || shift.Contains(ssCtrl)) {
            passOn();
            passed = true;
            break;
        }
        return drop();
    case etFloat:
    case etMoney: {
        if (editType_ == etFloat) {
            // A point or comma that is neither of the locale's separators is dropped. With a space
            // as thousand separator, for example, '.' is dropped when ',' is the decimal
            // separator.
            if ((ch == ',' || ch == '.') && ch != uds && ch != uts) return drop();
            if (!(ch == 8 || ch == 9 || ch == 13 || ch == ',' || ch == '-' || ch == '.' || IsDigit(ch)))
                return drop();
        } else {
            // Money takes no typed thousand separators, since ApplyThousandSeparators inserts
            // them. A decimal separator over a whole selection first empties the value, so the
            // rule at 912 turns it into "0" plus the separator.
            if (!(ch == 8 || ch == 9 || ch == 13 || ch == '-' || IsDigit(ch) || ch == uds)) return drop();
            if (ch == uds && wholeSelected && precision_ > 0) {
                SetWindowText(prefix_ + suffix_);
                if (watch.Destroyed()) return;
                SetSelStart(pl);
            }
        }
        const AnsiString v = GetText();
        const int vPos = GetSelStart() - pl;
        const int vSel = GetSelLength();
        const AnsiString selected = AdvEditText::Copy(v, vPos + 1, vSel);
        const std::size_t dsAt = v.find(ds);
        const AnsiString rest = AdvEditText::Copy(v, vPos + vSel + 1, Length(v));
        if (ch == uds) {
            const bool holds = dsAt != AnsiString::npos && selected.find(ds) == AnsiString::npos;
            // A second separator, or any separator at precision 0, is dropped. With precision, the
            // caret jumps past the existing separator, so typing '.' at value position 1 of "12.5"
            // moves the caret behind the point.
            if (holds || precision_ == 0) {
                if (precision_ > 0 && dsAt != AnsiString::npos) SetSelStart(pl + static_cast<int>(dsAt) + 1);
                return drop();
            }
            // The digits after it become the fraction: no separators, no more than Precision.
            const auto fractionDigits = std::count_if(
                rest.begin(), rest.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); });
            // With precision 2, a separator typed at value position 2 of "12345" would leave "345"
            // as three fraction digits, so it is dropped.
            if (rest.find(ts) != AnsiString::npos || (precision_ > 0 && fractionDigits > precision_))
                return drop();
        }
        if (ch == uts) {
            // Thousand separators belong to the integer part and never stand first.
            const bool inFraction = dsAt != AnsiString::npos && selected.find(ds) == AnsiString::npos &&
                                    vPos > static_cast<int>(dsAt);
            // The start of the value, or the place just after a leading minus.
            const bool first = vPos == 0 || (vPos == 1 && v[0] == '-');
            if (inFraction || first) return drop();
        }
        if (ch == ',' && ch != uts && v.find(',') != AnsiString::npos &&
            selected.find(',') == AnsiString::npos)
            return drop();
        // Both separators must keep the three-digit spacing from the thousand separators already
        // present.
        if ((ch == uts || ch == uds) && !SpacingAllows(v, vPos)) return drop();
        // A full fraction is overwritten rather than lengthened. With precision 2 on "1.25" and
        // the caret after the point, '3' replaces '2', giving "1.35". At the end of the value the
        // digit is dropped.
        if (IsDigit(ch) && vSel == 0 && precision_ > 0 && dsAt != AnsiString::npos &&
            vPos > static_cast<int>(dsAt)) {
            const int fraction = Length(v) - static_cast<int>(dsAt) - 1;
            if (fraction >= precision_) {
                if (vPos >= Length(v)) return drop();
                SetSelLength(1);
            }
        }
        if (ch == uds && v.empty() && vPos == 0) {
            SetWindowText(prefix_ + "0" + ds + suffix_);
            if (watch.Destroyed()) return;
            SetSelStart(pl + 2);
            SetModified(true);
            return drop();
        }
        // A minus replaces a selection only at the start; anywhere else it toggles the sign.
        if (ch == '-' && (vSel == 0 || vPos > 0)) {
            ToggleSign();
            if (watch.Destroyed()) return;
            return drop();
        }
        passOn();
        if (watch.Destroyed()) return;
        passed = true;
        // Regrouping waits while a decimal separator is typed.
        if (editType_ == etMoney && ch != uds && !GetText().empty()) ApplyThousandSeparators();
        break;
    }
    case etUppercase:
    case etLowerCase: {
        // A mapping to more than one character (capital I with dot above) types all of them.
        const AnsiString mapped = ch >= 32 && ch <= 0x10FFFF
                                      ? (editType_ == etUppercase ? AnsiUpperCase(AdvEditText::Utf8(ch))
                                                                  : AnsiLowerCase(AdvEditText::Utf8(ch)))
                                      : AnsiString();
        // The whole mapping or nothing: a lone combining mark would join the character before.
        if (Length(mapped) > 1 && !FitsMaxLength(mapped)) return drop();
        // A one-character mapping replaces ch by its code point. An empty mapping, for control
        // characters, passes ch unchanged.
        if (Length(mapped) <= 1) {
            if (!mapped.empty()) ch = static_cast<unsigned>(AdvEditText::FirstCodePoint(mapped));
            passOn();
        } else {
            // Each character of the mapping goes to the control as its own character message.
            for (int i = 1; i <= Length(mapped); ++i) {
                ch = static_cast<unsigned>(AdvEditText::FirstCodePoint(AdvEditText::Copy(mapped, i, 1)));
                passOn();
                if (watch.Destroyed()) return;
            }
        }
        passed = true;
        break;
    }
    case etMixedCase: {
        passOn();
        if (watch.Destroyed()) return;
        passed = true;
        // The whole value is rewritten in mixed case after the control inserts the character; the
        // caret position is kept.
        const int at = GetSelStart();
        SetWindowText(prefix_ + AdvEditText::MixedCase(GetText()) + suffix_);
        if (watch.Destroyed()) return;
        SetSelStart(at);
        break;
    }
    case etRange: {
        if (!(ch == 8 || ch == 9 || ch == 13 || IsDigit(ch) ||
              (ch < 0x80 && IsRangeSeparator(static_cast<char>(ch)))))
            return drop();
        SetModified(true);
        // caret is a window position, so a separator never goes into the prefix or next to another
        // separator; typing ',' right after "1-" is dropped.
        if (ch < 0x80 && IsRangeSeparator(static_cast<char>(ch))) {
            const AnsiString w = GetWindowText();
            const bool before = caret > 0 && caret <= static_cast<int>(w.size()) &&
                                IsRangeSeparator(w[static_cast<std::size_t>(caret - 1)]);
            const bool after =
                caret < static_cast<int>(w.size()) && IsRangeSeparator(w[static_cast<std::size_t>(caret)]);
            if (caret <= pl || before || after) return drop();
        }
        passOn();
        passed = true;
        break;
    }
    case etHex: {
        if (!(ch == 8 || ch == 9 || ch == 13 || ch == '-' || IsDigit(ch) || (ch >= 'A' && ch <= 'F') ||
              (ch >= 'a' && ch <= 'f')))
            return drop();
        // A sign only in front; no more digits than a 64-bit value holds.
        const AnsiString kept = Without(value, valuePos, selLength);
        if (ch == '-' && (valuePos != 0 || kept.find('-') != AnsiString::npos)) return drop();
        if (ch != '-' && ch >= 32 && HexDigits(kept) >= 16) return drop();
        SetModified(true);
        passOn();
        passed = true;
        break;
    }
    case etAlphaNumeric:
        if (!(ch == 8 || ch == 9 || ch == 13 || IsAlphaNumeric(ch))) return drop();
        SetModified(true);
        passOn();
        passed = true;
        break;
    case etValidChars:
        // The character's UTF-8 form must appear in validChars_. Backspace always passes.
        if (!(ch == 8 ||
              (ch != 0 && ch <= 0x10FFFF && validChars_.find(AdvEditText::Utf8(ch)) != AnsiString::npos)))
            return drop();
        SetModified(true);
        passOn();
        passed = true;
        break;
    }
    if (!passed || watch.Destroyed()) return;
    // A replaced selection is a deletion too.
    if (selLength > 0 && ch >= 32) AfterDeletion();
    if (watch.Destroyed()) return;
    KeepSelectionInValue();
    // With limit 3, once the integer part of "123" is full and the caret stands at value position
    // 3, a Tab moves the focus on.
    if (tabOnFullLength_ && lengthLimit_ > 0) {
        const AnsiString now = GetText();
        if (IntegerLength(now) >= lengthLimit_ && GetSelLength() == 0 && GetSelStart() - pl == lengthLimit_)
            PostKeyDown(VK_TAB);
    }
    // The control's own modify flag decides the modified colour and the lookup update.
    if (TCustomEdit::GetModified()) {
        if (showModified_) GetFont()->SetColor(modifiedColor_);
        UpdateLookup();
    }
}

void TAdvEdit::KeyDownMessage(TMessage& msg) {
    WORD key = static_cast<WORD>(msg.WParam);
    const TShiftState shift = KeyShift();
    const bool ctrl = shift.Contains(ssCtrl);
    // A consumed key never reaches the control.
    auto consume = [&] { msg.WParam = 0; };
    if (key == VK_ESCAPE || key == VK_RETURN) {
        // Asked already when the key came from the keyboard.
        TDestroyWatch watch(this);
        // specialTaken_ means CM_WANTSPECIALKEY already ran SpecialKey for this key. When the key
        // is taken, escapeTaken_ makes CharMessage swallow the matching Escape character.
        const bool taken = specialTaken_ || SpecialKey(key);
        if (watch.Destroyed()) return consume();
        specialTaken_ = false;
        if (taken) {
            escapeTaken_ = true;
            return consume();
        }
    }
    // The visible lookup list gets first claim on navigation keys.
    if (LookupKeyDown(key)) return consume();
    // Ctrl+Tab and Ctrl+Enter skip the prefix and suffix rules.
    if ((key == VK_TAB || key == VK_RETURN) && ctrl) return TCustomEdit::WndProc(msg);
    if (key == VK_RETURN && returnIsTab_) {
        if (GetVisible()) PostKeyDown(VK_TAB);
        return consume();
    }
    // Deleting never reaches into the prefix or the suffix.
    if (key == VK_DELETE) KeepSelectionInValue();
    const int pl = Length(prefix_);
    const int caret = GetSelStart();
    const int selLength = GetSelLength();
    const int valueEnd = pl + Length(GetText());
    // The caret never enters the suffix. Right at the value end is consumed with or without Shift,
    // as is Delete at the value end with no selection.
    if (!suffix_.empty()) {
        const int selEnd = caret + selLength;
        if (key == VK_RIGHT && selEnd >= valueEnd && !shift.Contains(ssShift)) return consume();
        if (key == VK_RIGHT && shift.Contains(ssShift) && selEnd >= valueEnd) return consume();
        if (key == VK_DELETE) {
            if (selEnd >= valueEnd && selLength == 0) return consume();
            SetModified(true);
        }
    }
    // Left at the prefix end is consumed unless Shift is held with a selection, so a selection can
    // still shrink.
    if (key == VK_LEFT && !prefix_.empty() && caret <= pl && !(shift.Contains(ssShift) && selLength > 0))
        return consume();
    // End goes to the value end, and Shift+End selects from the caret to it. Home and Shift+Home
    // work the same way at the prefix end.
    if (key == VK_END && !suffix_.empty()) {
        if (shift.Contains(ssShift))
            SetSelLength(valueEnd - caret);
        else
            SetSelStart(valueEnd);
        return consume();
    }
    if (key == VK_HOME && !prefix_.empty()) {
        if (shift.Contains(ssShift)) {
            SetSelStart(pl);
            SetSelLength(caret - pl);
        } else {
            SetSelStart(pl);
        }
        return consume();
    }
    if (key == VK_BACK && !prefix_.empty()) {
        // A key-down for Backspace within one character of the prefix end goes no further.
        if (caret <= pl + 1) return consume();
        SetModified(true);
    }
    if (key == VK_DELETE && caret >= pl) {
        const AnsiString value = GetText();
        const AnsiString after =
            selLength > 0 ? Without(value, caret - pl, selLength) : Without(value, caret - pl, 1);
        // With limit 3, deleting the point from "123.45" would leave "12345", whose integer part
        // of 5 exceeds the limit, so the key is consumed.
        if (lengthLimit_ > 0 && IntegerLength(after) > lengthLimit_) return consume();
        SetModified(true);
    }
    TDestroyWatch watch(this);
    TCustomEdit::WndProc(msg);
    if (watch.Destroyed()) return;
    if (key == VK_DELETE && msg.WParam != 0) AfterDeletion();
    if (watch.Destroyed()) return;
    // The control's own caret movement may land in the prefix; the caret is moved back to the
    // value start.
    if (GetSelStart() < pl && GetSelLength() == 0) SetSelStart(pl);
}

void TAdvEdit::PasteMessage() {
    AnsiString clip = GetClipboardText();
    // One line, as the edit shows one.
    const std::size_t br = clip.find_first_of("\r\n");
    // The edit shows one line, so the pasted text is cut at the first line break.
    if (br != AnsiString::npos) clip.erase(br);
    if (GetReadOnly() || clip.empty()) return;
    KeepSelectionInValue();
    const int pl = Length(prefix_);
    const AnsiString value = GetText();
    const int pos = std::clamp(GetSelStart() - pl, 0, Length(value));
    const int selLength = GetSelLength();
    // newValue is the value with the selection replaced. OnClipboardPaste judges and may change
    // this whole result, not the bare clipboard text.
    AnsiString newValue = AdvEditText::Copy(value, 1, pos) + clip +
                          AdvEditText::Copy(value, pos + selLength + 1, Length(value));
    TDestroyWatch watch(this);
    if (OnClipboardPaste) {
        bool allow = true;
        OnClipboardPaste(this, newValue, allow);
        if (!allow || watch.Destroyed()) return;
    }
    // Counted as the user sees characters, as typing counts them.
    if (GetMaxLength() > 0 && GraphemeCount(newValue) > GetMaxLength()) return;
    const bool hasMinus = newValue.find('-') != AnsiString::npos;
    AnsiString taken;
    bool take = false;
    switch (editType_) {
    case etString:
    case etPassword:
        take = true;
        taken = std::move(newValue);
        break;
    case etNumeric:
        // Numeric pastes must read as an integer, carry no thousand separator, and carry a minus
        // only when signed.
        take = AdvEditText::Kind(newValue) == tkInteger && (signed_ || !hasMinus) &&
               newValue.find(TS()) == AnsiString::npos && NumberShape(newValue, signed_, false);
        taken = std::move(newValue);
        break;
    case etFloat:
    case etMoney: {
        const TAdvTextKind kind = AdvEditText::Kind(newValue);
        // At precision 0, clipboard text holding a decimal separator is refused.
        take = (kind == tkInteger || kind == tkFloat) &&
               !(precision_ == 0 && clip.find(DS()) != AnsiString::npos) && (signed_ || !hasMinus) &&
               NumberShape(newValue, signed_, true);
        taken = std::move(newValue);
        break;
    }
    case etUppercase:
        take = true;
        taken = AnsiUpperCase(newValue);
        break;
    case etLowerCase:
        take = true;
        taken = AnsiLowerCase(newValue);
        break;
    case etMixedCase:
        take = true;
        taken = AdvEditText::MixedCase(newValue);
        break;
    case etAlphaNumeric:
        // The clipboard bytes are tested one by one, so any non-ASCII character refuses the paste.
        take = std::all_of(clip.begin(), clip.end(),
                           [](char c) { return IsAlphaNumeric(static_cast<unsigned char>(c)); });
        taken = std::move(newValue);
        break;
    case etValidChars:
        take = AdvEditText::AllIn(clip, validChars_);
        taken = std::move(newValue);
        break;
    case etRange:
    case etHex:
        // Range and hex edits take no paste.
        break;
    }
    if (!take || (IsNumericType() && TooLarge(taken))) return;
    SetWindowText(prefix_ + taken + suffix_);
    if (watch.Destroyed()) return;
    // Writing the value back through FloatValue reformats it to the precision and grouping.
    if (editType_ == etFloat || editType_ == etMoney) SetFloatValue(GetFloatValue());
    if (watch.Destroyed()) return;
    SetModified(true);
    if (editType_ == etMoney && Length(GetText()) > 3) {
        SelectValue();
    } else {
        // Case mapping can lengthen the pasted text (capital I with dot above): the caret goes
        // after all of it, never between a letter and its mark.
        int pasted = Length(clip);
        if (editType_ == etUppercase || editType_ == etLowerCase || editType_ == etMixedCase)
            pasted = std::max(0, Length(taken) - (Length(value) - selLength));
        // For example, "XY" pasted into "ab" at value position 1 gives "aXYb" with the caret at
        // prefix length + 3. A pasted selection instead stays selected from its start.
        SetSelStart(pl + pos + (selLength > 0 ? 0 : pasted));
        if (selLength > 0) SetSelLength(pasted);
    }
    // A reformatted value can be shorter than the pasted text: the selection stays inside it.
    KeepSelectionInValue();
    if (editType_ == etString || editType_ == etPassword || editType_ == etUppercase ||
        editType_ == etLowerCase || editType_ == etMixedCase)
        SetModified(true);
    UpdateLookup();
    // Unlike typing, the whole value length is compared here, and the comparison is for equality.
    if (tabOnFullLength_ && lengthLimit_ >= 1 && Length(GetText()) == lengthLimit_) PostKeyDown(VK_TAB);
}
