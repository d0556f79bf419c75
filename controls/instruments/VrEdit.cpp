// The instrument edit boxes: look, key filter and range validation of the numeric edit.
#include "instruments/VrEdit.h"

#include "vcl/EditTools.h"
#include "vcl/SysUtils.h"

#include <cmath>
#include <cstdio>

namespace {
// The locale's decimal separator (the class library formats numbers with ".").
constexpr char DecimalSeparator = '.';
// Posted to itself to take the focus back once the focus change that is under way has ended; a
// window that is gone by then (its form closing) never gets it.
constexpr UINT VrRefocusMessage = CM_BASE + 0x0A01;

// The text read as a number; false for text that is not one.
bool ReadNumber(const AnsiString& text, double& value) {
    // Surrounding blanks are ignored, and infinity and NaN count as not a number, so they never
    // pass the range check.
    return TryStrToFloat(Trim(text), value) && std::isfinite(value);
}

// v in fixed-point form with the given decimals, at most 18 significant digits.
AnsiString FixedText(double v, int decimals) {
    char buffer[400];
    const double magnitude = std::fabs(v);
    // The integer digits of the magnitude, at least 1. For example, 12345.6 has 5 integer digits,
    // which leaves room for 13 decimals.
    const int intDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
    const int room = std::max(0, 18 - intDigits);
    // Only as many decimals as fit the 18-digit budget are printed from the double.
    std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, room), v);
    AnsiString s = buffer;
    for (char& c : s)
        if (c == '.') c = DecimalSeparator;
    // Pad with zeros when the digit limit cut decimals short, so the text keeps its form.
    if (decimals > room) {
        if (room == 0) s += DecimalSeparator;
        s.append(static_cast<std::size_t>(decimals - room), '0');
    }
    return s;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TVrCustomEdit

VCL_REGISTER_CLASS(TVrCustomEdit) {}

// Applied here because SetAlignment does nothing while the value is unchanged.
TVrCustomEdit::TVrCustomEdit(TComponent* owner) : TCustomEdit(owner) {
    SetColor(clBlack);
    GetFont()->SetColor(clLime);
    Vcl::SetEditAlignment(this, alignment_);
}

void TVrCustomEdit::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Vcl::SetEditAlignment(this, v);
}

// ---------------------------------------------------------------------------------------------
// TVrNumEdit

VCL_REGISTER_CLASS(TVrNumEdit) {
    Vcl::PublishWinControlProps(b);
    // The Version setter ignores writes, so the property always reads VrVersionString.
    b.String("Version", &TVrNumEdit::GetVersion, &TVrNumEdit::SetVersion, VrVersionString)
        .Enum("Alignment", &TVrNumEdit::GetAlignment, &TVrNumEdit::SetAlignment,
              {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
        .Bool("AutoSelect", &TVrNumEdit::GetAutoSelect, &TVrNumEdit::SetAutoSelect, true)
        .Bool("AutoSize", &TVrNumEdit::GetAutoSize, &TVrNumEdit::SetAutoSize, true)
        .Enum("BorderStyle", &TVrNumEdit::GetBorderStyle, &TVrNumEdit::SetBorderStyle, {"bsNone", "bsSingle"},
              bsSingle)
        .Int("MaxLength", &TVrNumEdit::GetMaxLength, &TVrNumEdit::SetMaxLength, 0)
        .Bool("ReadOnly", &TVrNumEdit::GetReadOnly, &TVrNumEdit::SetReadOnly, false)
        .Float("MinValue", &TVrNumEdit::GetMinValue, &TVrNumEdit::SetMinValue, 0.0)
        .Float("MaxValue", &TVrNumEdit::GetMaxValue, &TVrNumEdit::SetMaxValue, 10000.0)
        .Int("Decimals", &TVrNumEdit::GetDecimals, &TVrNumEdit::SetDecimals, 0)
        .Bool("RestoreOnEsc", &TVrNumEdit::GetRestoreOnEsc, &TVrNumEdit::SetRestoreOnEsc, false)
        .String("Text", &TVrNumEdit::GetText, &TVrNumEdit::SetText)
        .Event("OnChange", &TVrNumEdit::OnChange)
        .Event("OnError", &TVrNumEdit::OnError);
}

TVrNumEdit::TVrNumEdit(TComponent* owner) : TVrCustomEdit(owner) {}

void TVrNumEdit::SetMinValue(double v) {
    // Values not below MaxValue are refused, NaN included, so MinValue stays below MaxValue. The
    // current text is then checked against the new range.
    if (v == minValue_ || !(v < maxValue_)) return;
    minValue_ = v;
    ValidateText();
}

void TVrNumEdit::SetMaxValue(double v) {
    if (v == maxValue_ || !(v > minValue_)) return;
    maxValue_ = v;
    ValidateText();
}

void TVrNumEdit::SetDecimals(int v) {
    if (v < 0 || v == decimals_) return;
    decimals_ = v;
    ValidateText();
}

double TVrNumEdit::GetValue() const {
    double v = 0;
    // A lone "-", "1.2.3" or empty text all read as MinValue.
    if (!ReadNumber(GetText(), v)) return minValue_;
    return v;
}

void TVrNumEdit::SetValue(double v) {
    // Setting the text runs change handlers that may free the control; the watch guards the call
    // that follows.
    TDestroyWatch watch(this);
    // ValidateText then rounds the FloatToStr form to Decimals, or reports it as out of range.
    SetText(FloatToStr(v));
    if (!watch.Destroyed()) ValidateText();
}

void TVrNumEdit::ValidateText() {
    // While loading, the stored text is left as it is.
    if (IsLoading()) return;
    const AnsiString text = Trim(GetText());
    // Empty text is neither rewritten nor reported.
    if (text.empty()) return;
    double v = 0;
    if (ReadNumber(text, v) && minValue_ <= v && v <= maxValue_) {
        // For example, 3.14159 with Decimals 2 becomes "3.14".
        SetText(FixedText(v, decimals_));
        return;
    }
    if (!OnError) return;
    // If the handler leaves CanExit unchanged, the focus moves on as usual.
    bool canExit = true;
    TDestroyWatch watch(this);
    OnError(this, canExit);
    // The focus is taken back by a posted message rather than here, because the focus change that
    // called DoExit has not ended yet. The watch and handle checks cover a handler that freed the
    // control or its window.
    if (!canExit && !watch.Destroyed() && HandleAllocated()) PostMessage(GetHandle(), VrRefocusMessage, 0, 0);
}

void TVrNumEdit::DefaultHandler(TMessage& msg) {
    if (msg.Msg == VrRefocusMessage) {
        // The control may have been hidden or disabled since the message was posted.
        if (CanFocus()) SetFocus();
        return;
    }
    TVrCustomEdit::DefaultHandler(msg);
}

char TVrNumEdit::FilterKey(char key) {
    // Esc brings back the text saved when the edit got the focus, and the key itself is dropped.
    if (key == 27 && restoreOnEsc_) {
        SetText(savedText_);
        return 0;
    }
    const bool digit = key >= '0' && key <= '9';
    // Letters, blanks and other control keys are dropped; backspace (8) passes through.
    if (!(key == 8 || key == '-' || digit || key == DecimalSeparator)) return 0;
    if (key == '-') {
        AnsiString text = GetText();
        int caret = GetSelStart();
        // Removes the first character as the sign and moves the caret with the text. For example,
        // caret 2 in "-123" ends at 1, and caret 2 in "123" ends at 3 after the insert.
        if (text.find('-') != AnsiString::npos) {
            text.erase(0, 1);
            --caret;
        } else {
            text.insert(0, 1, '-');
            ++caret;
        }
        TDestroyWatch watch(this);
        SetText(text);
        // The caret is held at 0 when it sat before the sign that was removed.
        if (!watch.Destroyed()) SetSelStart(std::max(0, caret));
        // The key is consumed so the edit does not insert a second "-".
        return 0;
    }
    // A point is refused when Decimals is 0 or the text already has one.
    if (key == DecimalSeparator && (decimals_ == 0 || GetText().find(DecimalSeparator) != AnsiString::npos))
        return 0;
    return key;
}

void TVrNumEdit::KeyPress(char& key) {
    TDestroyWatch watch(this);
    // The inherited handler runs first and may change or clear the key, or free the control.
    TVrCustomEdit::KeyPress(key);
    if (watch.Destroyed())
        key = 0;
    else if (key != 0)
        key = FilterKey(key);
}

void TVrNumEdit::DoEnter() {
    // This is the text that Esc restores when RestoreOnEsc is set.
    savedText_ = GetText();
    TVrCustomEdit::DoEnter();
}

void TVrNumEdit::DoExit() {
    // Leaving must never throw out of the focus handler.
    TDestroyWatch watch(this);
    // An exception from OnError or the text setters is swallowed so that the inherited exit still
    // runs.
    try {
        ValidateText();
    } catch (const std::exception&) {
    }
    if (!watch.Destroyed()) TVrCustomEdit::DoExit();
}
