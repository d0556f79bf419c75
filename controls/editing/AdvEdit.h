// The typed edit TAdvEdit: edit types, prefix and suffix, value conversion, validation, key and
// clipboard filter, flat look, label, lookup list, persistence, links and drag-and-drop.
#pragma once

#include "editing/AdvEddd.h"
#include "vcl/ListBox.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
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

enum TLabelPosition {
    lpLeftTop,
    lpLeftCenter,
    lpLeftBottom,
    lpTopLeft,
    lpBottomLeft,
    lpLeftTopLeft,
    lpLeftCenterLeft,
    lpLeftBottomLeft,
    lpTopCenter,
    lpBottomCenter,
    lpRightTop,
    lpRightCenter,
    lpRighBottom
};

// Top-left corner of an edit's label: edit bounds, label size, the caption's text width, margin.
TPoint AdvEditLabelOrigin(TLabelPosition position, const TRect& edit, int labelWidth, int labelHeight,
                          int textWidth, int margin);

// What a text looks like as a number (the classification of the key filter, paste and setters).
enum TAdvTextKind { tkText, tkInteger, tkFloat, tkHex };

using TValueValidateEvent = std::function<void(TObject* Sender, const AnsiString& value, bool& IsValid)>;
using TClipboardEvent = std::function<void(TObject* Sender, const AnsiString& value, bool& allow)>;

namespace AdvEditText {
// Classifies text under the separators of FormatSettings.
TAdvTextKind Kind(const AnsiString& s);
// Thousand separators removed, then the locale's float conversion; 0 for text that is no number.
double ToFloat(const AnsiString& s);
// Digits from the end with weights 1, 16, 256 ...; other characters count 0; 64 bits in two's
// complement (as values are written); a leading minus negates.
std::int64_t HexToInt(const AnsiString& s);
// A number in exponent form ("9.6e+24", "1e-07") spelled out in digits with the decimal separator.
AnsiString WithoutExponent(const AnsiString& s);
// Point as decimal separator whatever the locale; 0 for text that is no number.
double PointToFloat(const AnsiString& s);
// The mixed-case form ("mcdonald" -> "McDonald", "john smith" -> "John Smith", "ÜBER" -> "Über").
AnsiString MixedCase(const AnsiString& s);
// The UTF-8 form of a code point, and the first code point of UTF-8 text.
AnsiString Utf8(char32_t c);
char32_t FirstCodePoint(const AnsiString& s);
// A character upper- or lower-cased (Unicode, one character to one).
char32_t CaseChar(char32_t c, bool upper);
// Whether every character of text is one of the characters of set.
bool AllIn(const AnsiString& text, const AnsiString& set);
// Characters of UTF-8 text, and Copy counted in characters (1-based start).
int Length(const AnsiString& s);
AnsiString Copy(const AnsiString& s, int index, int count);
} // namespace AdvEditText

enum TPersistenceLocation { plInifile, plRegistry };

// The lookup list of a typed edit: entries offered while typing, values taken for them, history.
class TLookupSettings : public TPersistent {
    VCL_DECLARE_CLASS(TLookupSettings, TPersistent)
public:
    TLookupSettings();
    ~TLookupSettings() override;
    void Assign(const TPersistent* source) override;
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    TStringList* GetDisplayList() const { return displayList_.get(); }
    TStringList* GetValueList() const { return valueList_.get(); }
    int GetNumChars() const { return numChars_; }
    void SetNumChars(int v) { numChars_ = v; }
    int GetDisplayCount() const { return displayCount_; }
    void SetDisplayCount(int v) { displayCount_ = std::clamp(v, 0, CoordinateLimit / 16); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v) { caseSensitive_ = v; }
    bool GetHistory() const { return history_; }
    void SetHistory(bool v) { history_ = v; }
    bool GetMulti() const { return multi_; }
    void SetMulti(bool v) { multi_ = v; }
    char GetSeparator() const { return separator_; }
    void SetSeparator(char v) { separator_ = v; }

private:
    bool enabled_ = false;
    std::unique_ptr<TStringList> displayList_, valueList_;
    int numChars_ = 2;
    int displayCount_ = 4;
    TColor color_ = clWindow;
    bool caseSensitive_ = false;
    bool history_ = false;
    bool multi_ = false;
    char separator_ = ';';
};

// Where a typed edit keeps its text and lookup history.
class TPersistence : public TPersistent {
    VCL_DECLARE_CLASS(TPersistence, TPersistent)
public:
    bool GetEnable() const { return enable_; }
    void SetEnable(bool v) { enable_ = v; }
    AnsiString GetKey() const { return key_; }
    void SetKey(const AnsiString& v) { key_ = v; }
    AnsiString GetSection() const { return section_; }
    void SetSection(const AnsiString& v) { section_ = v; }
    TPersistenceLocation GetLocation() const { return location_; }
    void SetLocation(TPersistenceLocation v) { location_ = v; }

private:
    bool enable_ = false;
    AnsiString key_, section_;
    TPersistenceLocation location_ = plInifile;
};

// The lookup popup: a window that never takes the focus holding an owner-drawn list box that
// fills it; a press within 10 pixels of its bottom-right corner resizes it.
class TListHintWindow : public THintWindow {
    VCL_DECLARE_CLASS(TListHintWindow, THintWindow)
public:
    explicit TListHintWindow(TComponent* owner);
    TListBox* GetListBox() const { return listBox_; }
    // Whether a client point is the bottom-right sizing corner.
    bool InSizingCorner(int x, int y) const { return x >= GetWidth() - 10 && y >= GetHeight() - 10; }
    // A row was chosen: a button release in the list (not ending a resize) or Enter.
    TNotifyEvent OnSelect;

protected:
    // A thin border, and the drop shadow the current system gives popup lists.
    void CreateParams(TCreateParams& params) override;

private:
    TListBox* listBox_; // owned through the component tree
    bool sizing_ = false;
    TPoint sizeStart_;
    TPoint sizeOrigin_;
};

// The store behind the edits' persistence: an INI file or a registry key seen as one. The file
// is read once; writes are kept until UpdateFile writes them in one replacement of the file.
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
    // Throws the store's exception when the file cannot be written.
    void UpdateFile();

private:
    std::unique_ptr<class TMemIniFile> ini_;
    std::unique_ptr<class TRegistryIniFile> reg_;
};

class TAdvEdit;

// The drop target of a typed edit: a drop caret follows the pointer; dropped text (its first line)
// goes in at the character under the drop point, moving a selection dragged within the edit.
class TEditDropTarget : public TAEDropTarget {
public:
    explicit TEditDropTarget(TAdvEdit* edit) : edit_(edit) {}
    void DropText(TPoint pt, const AnsiString& text) override;
    void DragMouseMove(TPoint pt, bool& allow) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    // The edit is going away: later calls do nothing.
    void Detach() { edit_ = nullptr; }

private:
    TAdvEdit* edit_;
    DWORD keyState_ = 0;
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
    void SetFocusWidthInc(int v) { focusWidthInc_ = std::clamp(v, -CoordinateLimit, CoordinateLimit); }
    bool GetAutoFocus() const { return autoFocus_; }
    void SetAutoFocus(bool v) { autoFocus_ = v; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}
    bool GetReturnIsTab() const { return returnIsTab_; }
    void SetReturnIsTab(bool v) { returnIsTab_ = v; }
    short GetLengthLimit() const { return lengthLimit_; }
    void SetLengthLimit(short v) { lengthLimit_ = v; }
    bool GetTabOnFullLength() const { return tabOnFullLength_; }
    void SetTabOnFullLength(bool v) { tabOnFullLength_ = v; }
    bool GetExcelStyleDecimalSeparator() const { return excelStyleDecimalSeparator_; }
    void SetExcelStyleDecimalSeparator(bool v) { excelStyleDecimalSeparator_ = v; }
    // Look (flat, transparent, borders, prompt, error marker).
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    TColor GetFlatLineColor() const { return flatLineColor_; }
    void SetFlatLineColor(TColor v);
    bool GetFlatParentColor() const { return flatParentColor_; }
    void SetFlatParentColor(bool v);
    bool GetSoftBorder() const { return softBorder_; }
    void SetSoftBorder(bool v);
    bool GetTransparent() const { return GetTransparentBackground(); }
    void SetTransparent(bool v);
    bool GetFocusBorder() const { return focusBorder_; }
    void SetFocusBorder(bool v);
    TColor GetFocusBorderColor() const { return focusBorderColor_; }
    void SetFocusBorderColor(TColor v);
    TColor GetDisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor v);
    bool GetDisabledBorder() const { return disabledBorder_; }
    void SetDisabledBorder(bool v);
    AnsiString GetEmptyText() const { return emptyText_; }
    void SetEmptyText(const AnsiString& v);
    int GetErrorMarkerPos() const { return errorMarkerPos_; }
    void SetErrorMarkerPos(int v);
    int GetErrorMarkerLen() const { return errorMarkerLen_; }
    void SetErrorMarkerLen(int v);
    bool GetHintShowLargeText() const { return hintShowLargeText_; }
    void SetHintShowLargeText(bool v) { hintShowLargeText_ = v; }
    // Colour, enabled state and visibility keep the label and the saved colours in step.
    void SetColor(TColor c);
    void SetEnabled(bool v) override;
    void SetVisible(bool v) override;
    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    // The attached label (made on the first caption write; owned by the edit).
    AnsiString GetLabelCaption() const;
    void SetLabelCaption(const AnsiString& v);
    TLabelPosition GetLabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition v);
    int GetLabelMargin() const { return labelMargin_; }
    void SetLabelMargin(int v);
    bool GetLabelTransparent() const { return labelTransparent_; }
    void SetLabelTransparent(bool v);
    bool GetLabelAlwaysEnabled() const { return labelAlwaysEnabled_; }
    void SetLabelAlwaysEnabled(bool v);
    TFont* GetLabelFont() const { return labelFont_.get(); }
    bool GetFocusLabel() const { return focusLabel_; }
    void SetFocusLabel(bool v) { focusLabel_ = v; }
    TLabel* GetEditLabel() const { return label_.get(); }
    // Lookup list, persistence and links.
    TLookupSettings* GetLookup() const { return lookup_.get(); }
    TPersistence* GetPersistence() const { return persistence_.get(); }
    bool GetShowURL() const { return showURL_; }
    void SetShowURL(bool v);
    TColor GetURLColor() const { return urlColor_; }
    void SetURLColor(TColor v) { urlColor_ = v; }
    TListHintWindow* GetLookupWindow() const { return lookupWindow_.get(); }
    bool LookupVisible() const { return lookupWindow_ && lookupWindow_->GetVisible(); }
    // Takes the highlighted lookup row into the edit.
    void TakeLookupEntry();
    // Drag-and-drop.
    bool GetOleDropTarget() const { return oleDropTarget_; }
    void SetOleDropTarget(bool v);
    bool GetOleDropSource() const { return oleDropSource_; }
    void SetOleDropSource(bool v) { oleDropSource_ = v; }
    bool DragInProgress() const { return dragInProgress_; }
    TPoint GetDropCaret() const { return dropCaret_; }
    void SetDropCaret(TPoint p);
    virtual bool CheckURL() const;
    virtual void LoadLookupHistory();
    virtual void SaveLookupHistory();
    // Places the label beside the edit.
    void UpdateLabel();
    bool GetError() const { return error_; }
    bool GetIsModified() const { return isModified_; }

    virtual std::uint32_t GetVersionNr() const { return 0x0208010E; }
    // Characters, key-down, clipboard messages and the change notice pass the edit's rules here.
    void WndProc(TMessage& msg) override;
    virtual bool ValidateValue(const AnsiString& value);
    virtual void SetModified(bool flag);

    TValueValidateEvent OnValueValidate;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardCut;
    TClipboardEvent OnClipboardPaste;
    std::function<void(TObject* Sender, AnsiString& Value)> OnLookupSelect;
    std::function<void(TObject* Sender, int Index, AnsiString& Value)> OnLookupIndexSelect;
    std::function<void(TObject* Sender, const AnsiString& URL, bool& Show)> OnURLClick;
    TNotifyEvent OnLabelClick;
    TNotifyEvent OnLabelDblClick;

protected:
    void PaintOverlay(TCanvas* canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void FontChanged() override;
    // The text rectangle of the current Flat state.
    void ApplyTextRect();
    void PaintBorder(TCanvas* canvas);
    void UpdateURLLook();
    void SetURLLook(bool on);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    std::unique_ptr<TEditStore> OpenStore() const;
    // The key filter, the clipboard rules and the change notice.
    void CharMessage(TMessage& msg);
    void KeyDownMessage(TMessage& msg);
    bool SpecialKey(WORD key);
    void PasteMessage();
    // Posts a key-down to the edit (a Tab moves the focus on); tests may watch it.
    virtual void PostKeyDown(WORD key);
    // The keyboard's shift state now; tests may set it.
    virtual TShiftState KeyShift() const;
    // Characters of the value before the decimal separator (a sign not counted when Signed).
    int IntegerLength(const AnsiString& value) const;
    // Whether a separator typed at the value position passes the spacing rule.
    bool SpacingAllows(const AnsiString& value, int valuePos) const;
    // The selection cut to the value between prefix and suffix.
    void KeepSelectionInValue();
    // After characters were deleted: money regroups, separators stay in place, mixed case re-mixes.
    void AfterDeletion();
    // The sign of the value switched, the caret moving with the text.
    void ToggleSign();
    // Called after accepted input and pastes; the lookup list follows the text.
    virtual void UpdateLookup();
    // Keys for the visible lookup list; true when it took the key.
    bool LookupKeyDown(WORD key);
    // The edit's change notice before OnChange: repaint and the link look.
    void ChangeNotice();
    virtual void DoValidate(const AnsiString& value, bool& IsValid);
    void Loaded() override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void SetErrorState(bool on);
    // Thousand separators put back into the integer part (etMoney after typing and value writes).
    void ApplyThousandSeparators();
    // The integer part rewritten from its digits, grouped or not; the caret keeps its digit.
    void Regroup(bool group);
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
    int focusWidthAdded_ = 0; // pixels the focus added to the width
    bool returnIsTab_ = false;
    short lengthLimit_ = 0;
    bool tabOnFullLength_ = false;
    bool excelStyleDecimalSeparator_ = false;
    bool cutting_ = false;
    bool flat_ = false;
    TColor flatLineColor_ = clBlack;
    bool flatParentColor_ = true;
    bool softBorder_ = false;
    bool focusBorder_ = false;
    TColor focusBorderColor_ = clNone;
    TColor disabledColor_ = clSilver;
    bool disabledBorder_ = true;
    AnsiString emptyText_;
    int errorMarkerPos_ = 0;
    int errorMarkerLen_ = 0;
    bool hintShowLargeText_ = false;
    TLabelPosition labelPosition_ = lpLeftTop;
    int labelMargin_ = 4;
    bool labelTransparent_ = false;
    bool labelAlwaysEnabled_ = false;
    bool focusLabel_ = false;
    std::unique_ptr<TFont> labelFont_;
    std::unique_ptr<TLabel> label_;
    TBorderStyle savedBorderStyle_ = bsSingle;
    TColor enabledColor_ = clWindow;
    bool hovered_ = false;
    int loadedHeight_ = -1;
    TPoint dropCaret_{-1, -1};
    std::unique_ptr<TLookupSettings> lookup_;
    std::unique_ptr<TPersistence> persistence_;
    std::unique_ptr<TListHintWindow> lookupWindow_;
    bool showURL_ = false;
    TColor urlColor_ = clBlue;
    bool urlShown_ = false;
    int fragmentStart_ = 0;
    bool oleDropTarget_ = false;
    bool oleDropSource_ = false;
    bool dropRegistered_ = false;
    TEditDropTarget* dropTarget_ = nullptr; // referenced while registered
    bool dragPending_ = false;
    bool dragInProgress_ = false;
    bool MouseMessage(TMessage& msg);
    bool escapeTaken_ = false;
    bool specialTaken_ = false;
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
