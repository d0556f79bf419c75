// The typed edit TAdvEdit: edit types, prefix and suffix, value conversion, validation, key and
// clipboard filter, flat look, label, lookup list, persistence, links and drag-and-drop.
#pragma once

#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <functional>
#include <memory>

enum TAdvEditType {
    etString,
    etNumeric,
    etFloat,
    etUppercase,
    etMixedCase,
    etLowerCase,
    etPassword,
    etMoney,
    etRange,
    etHex,
    etAlphaNumeric,
    etValidChars
};
enum TEditAlign { eaLeft, eaRight, eaDefault, eaCenter };
enum TPrecisionDisplay { pdNormal, pdShortest };

// What a text looks like as a number (the classification of the key filter, paste and setters).
enum TAdvTextKind { tkText, tkInteger, tkFloat, tkHex };

using TValueValidateEvent = std::function<void(TObject* Sender, const AnsiString& value, bool& IsValid)>;
using TClipboardEvent = std::function<void(TObject* Sender, const AnsiString& value, bool& allow)>;

namespace AdvEditText {
// Classifies text under the separators of FormatSettings.
TAdvTextKind Kind(const AnsiString& s);
// Thousand separators removed, then the locale's float conversion; 0 for text that is no number.
double ToFloat(const AnsiString& s);
// Digits from the end with weights 1, 16, 256 ...; other characters count 0; wraps at 32 bits.
std::int32_t HexToInt(const AnsiString& s);
// Point as decimal separator whatever the locale; 0 for text that is no number.
double PointToFloat(const AnsiString& s);
// The mixed-case form ("mcdonald" -> "McDonald", "john smith" -> "John Smith").
AnsiString MixedCase(const AnsiString& s);
// Characters of UTF-8 text, and Copy counted in characters (1-based start).
int Length(const AnsiString& s);
AnsiString Copy(const AnsiString& s, int index, int count);
} // namespace AdvEditText

// The store behind the edits' persistence: an INI file or a registry key seen as one.
class TEditStore {
public:
    TEditStore(bool registry, const AnsiString& key);
    ~TEditStore();
    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) const;
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int def) const;
    bool ValueExists(const AnsiString& section, const AnsiString& ident) const;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    void EraseSection(const AnsiString& section);

private:
    std::unique_ptr<class TIniFile> ini_;
    std::unique_ptr<class TRegistryIniFile> reg_;
};

// A single-line edit whose EditType decides what it accepts and how Text and FloatValue convert.
// Text is the value without Prefix and Suffix; the window text (GetWindowText) carries them.
// User-interface thread only.
class TAdvEdit : public TCustomEdit {
    VCL_DECLARE_CLASS(TAdvEdit, TCustomEdit)
public:
    explicit TAdvEdit(TComponent* owner);
    ~TAdvEdit() override;

    // The value between prefix and suffix, and the whole window text.
    AnsiString GetText() const override;
    void SetText(const AnsiString& value) override;
    AnsiString GetWindowText() const { return TCustomEdit::GetText(); }
    void SetWindowText(const AnsiString& s) { TCustomEdit::SetText(s); }

    double GetFloatValue() const;
    void SetFloatValue(double v);
    void SetIntValue(int v);

    TAdvEditType GetEditType() const { return editType_; }
    void SetEditType(TAdvEditType v);
    short GetPrecision() const { return precision_; }
    void SetPrecision(short v);
    TPrecisionDisplay GetPrecisionDisplay() const { return precisionDisplay_; }
    void SetPrecisionDisplay(TPrecisionDisplay v);
    AnsiString GetPrefix() const { return prefix_; }
    void SetPrefix(const AnsiString& v);
    AnsiString GetSuffix() const { return suffix_; }
    void SetSuffix(const AnsiString& v);
    bool GetSigned() const { return signed_; }
    void SetSigned(bool v) { signed_ = v; }
    bool GetAllowNumericNullValue() const { return allowNumericNullValue_; }
    void SetAllowNumericNullValue(bool v) { allowNumericNullValue_ = v; }
    bool GetAutoThousandSeparator() const { return autoThousandSeparator_; }
    void SetAutoThousandSeparator(bool v);
    AnsiString GetValidChars() const { return validChars_; }
    void SetValidChars(const AnsiString& v) { validChars_ = v; }
    TEditAlign GetEditAlign() const { return editAlign_; }
    void SetEditAlign(TEditAlign v);
    TEditAlign GetFocusAlign() const { return focusAlign_; }
    void SetFocusAlign(TEditAlign v) { focusAlign_ = v; }
    bool GetCanUndo() const { return canUndo_; }
    void SetCanUndo(bool v);
    bool GetShowError() const { return showError_; }
    void SetShowError(bool v) { showError_ = v; }
    TColor GetErrorColor() const { return errorColor_; }
    void SetErrorColor(TColor v) { errorColor_ = v; }
    TColor GetErrorFontColor() const { return errorFontColor_; }
    void SetErrorFontColor(TColor v) { errorFontColor_ = v; }
    bool GetShowModified() const { return showModified_; }
    void SetShowModified(bool v) { showModified_ = v; }
    TColor GetModifiedColor() const { return modifiedColor_; }
    void SetModifiedColor(TColor v) { modifiedColor_ = v; }
    TColor GetFocusColor() const { return focusColor_; }
    void SetFocusColor(TColor v) { focusColor_ = v; }
    TColor GetFocusFontColor() const { return focusFontColor_; }
    void SetFocusFontColor(TColor v) { focusFontColor_ = v; }
    int GetFocusWidthInc() const { return focusWidthInc_; }
    void SetFocusWidthInc(int v) { focusWidthInc_ = v; }
    bool GetAutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool v) { autoFocus_ = v; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}
    bool GetError() const { return error_; }
    bool GetIsModified() const { return isModified_; }

    virtual std::uint32_t GetVersionNr() const { return 0x0208010E; }
    virtual bool ValidateValue(const AnsiString& value);
    virtual void SetModified(bool flag);

    TValueValidateEvent OnValueValidate;

protected:
    virtual void DoValidate(const AnsiString& value, bool& IsValid);
    void Loaded() override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void SetErrorState(bool on);
    // Thousand separators put back into the integer part (etMoney after typing and value writes).
    void ApplyThousandSeparators();
    // The value selected (focus entry, Escape, money paste).
    void SelectValue();
    void ApplyAlignment(TEditAlign a);
    bool IsNumericType() const {
        return editType_ == etNumeric || editType_ == etFloat || editType_ == etMoney;
    }
    bool HasFocus() const { return focused_; }

    TAdvEditType editType_ = etString;
    short precision_ = 0;
    TPrecisionDisplay precisionDisplay_ = pdNormal;
    AnsiString prefix_, suffix_;
    bool signed_ = false;
    bool allowNumericNullValue_ = false;
    bool autoThousandSeparator_ = true;
    AnsiString validChars_;
    TEditAlign editAlign_ = eaLeft;
    TEditAlign focusAlign_ = eaDefault;
    bool canUndo_ = true;
    bool showError_ = false;
    TColor errorColor_ = clRed;
    TColor errorFontColor_ = clWhite;
    bool showModified_ = false;
    TColor modifiedColor_ = clHighlight;
    TColor focusColor_ = clNone;
    TColor focusFontColor_ = clWindowText;
    int focusWidthInc_ = 0;
    bool autoFocus_ = false;

    TColor normalColor_ = clWindow;
    TColor normalFontColor_ = clWindowText;
    TEditAlign savedAlign_ = eaLeft;
    bool error_ = false;
    bool isModified_ = false;
    AnsiString entryText_;
    bool validating_ = false;
    bool alignChanging_ = false;
    bool wholeReplace_ = false;
    bool focused_ = false;
};
