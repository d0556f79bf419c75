// Standard controls: label, group box, check box, radio button, edit box and push button, in the
// classic grey look. Used on the user-interface thread only.
#pragma once

#include "vcl/Controls.h"

#include <memory>

class QString;
class TLineText;

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// Static text. With AutoSize the label takes the size of its text (keeping its right edge for
// right-justified text only when the caller moves it). Transparent labels let the parent show.
class TLabel : public TGraphicControl {
    VCL_DECLARE_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* owner);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool GetShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* GetFocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);

protected:
    void Paint() override;
    void AdjustSize() override;
    void Notification(TComponent* component, bool removing) override;
    UINT TextFlags() const;

private:
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

// A frame with a caption that groups other controls.
class TCustomGroupBox : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* owner);
    TRect AlignRect() const override;

protected:
    void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* owner);
};

// Base of check boxes and radio buttons: a box or circle followed by the caption.
class TButtonControl : public TWinControl {
    VCL_DECLARE_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner);
    bool GetChecked() const { return state_ == cbChecked; }
    virtual void SetChecked(bool v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    void DefaultHandler(TMessage& msg) override;

protected:
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void KeyPress(char& key) override;
    void Click() override;
    // Toggles as a user's click does.
    virtual void Toggle() = 0;
    void UserClick();
    virtual bool IsRadio() const { return false; }
    TCheckBoxState state_ = cbUnchecked;
    TAlignment alignment_ = taRightJustify;
    bool wordWrap_ = false;
    bool fromUser_ = false;
};

// Setting Checked or State in code fires OnClick, as a user's click does (not while loading).
class TCheckBox : public TButtonControl {
    VCL_DECLARE_CLASS(TCheckBox, TButtonControl)
public:
    explicit TCheckBox(TComponent* owner);
    TCheckBoxState GetState() const { return state_; }
    void SetState(TCheckBoxState s);
    void SetChecked(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
    bool GetAllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) { allowGrayed_ = v; }

protected:
    void Toggle() override;

private:
    bool allowGrayed_ = false;
};

// Checking a radio button unchecks the other radio buttons of the same parent.
class TRadioButton : public TButtonControl {
    VCL_DECLARE_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);
    void SetChecked(bool v) override;

protected:
    void Toggle() override { SetChecked(true); }
    bool IsRadio() const override { return true; }
};

// The edit's change notice, sent through WndProc as the command message's notification.
inline constexpr UINT CN_COMMAND = CM_BASE + 0x0F00 + WM_COMMAND;
inline constexpr WORD EN_CHANGE = 0x0300;
// Asked before Return or Escape go to the form's default and cancel buttons: WParam is the key;
// a control that wants the key itself answers 1.
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 0x0F01;

enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = unsigned; // bit (1 << TBevelEdge)
inline constexpr TBevelEdges BevelEdgesAll = 0x0F;

// A single-line edit box (a Qt line edit inside the control's widget).
//
// Keys come in two phases as in a Windows edit: WM_KEYDOWN (virtual key, KeyDown) and then, for
// printable characters and the codes 3, 8, 9, 10, 13, 22, 24 and 27, WM_CHAR (KeyPress). Either
// phase may be overridden in WndProc and dropped (WParam 0) or passed on; a dropped key-down never
// suppresses the character. Delete, arrows, Home and End act at key-down; the base inserts only
// characters that are passed on (never one below 32), Backspace (8) deletes, and 3, 22 and 24
// become WM_COPY, WM_PASTE and WM_CUT, as Shift+Ins, Ctrl+Ins, Shift+Del and the context menu do.
// A Tab key-down that is passed on moves the focus (Shift: back) and then has no character phase.
// Typed Return and Escape first go to the form (CM_DIALOGKEY: default and cancel buttons) unless
// the edit answers CM_WANTSPECIALKEY.
// Every change of the text (typed or set) sends one CN_COMMAND with EN_CHANGE, whose default
// handling calls Change. Caret, selection and lengths count characters of the UTF-8 window text.
// Text committed by an input method (dead keys, compositions) and a key that carries several
// characters arrive as WM_CHAR per character; a range the input method replaces is selected first
// (an empty commit deletes it through WM_CLEAR), so the control's rules see it as they see keys.
// MaxLength limits what the user types, commits and pastes, counted in characters as the user sees
// them (a letter with its combining marks, an emoji with its skin tone, a flag: one each). A commit
// or paste that does not fit is refused whole. Text the program sets is kept whole.
// A long text (megabytes pasted) is laid out only around the caret, so typing, pasting and painting
// cost in proportion to its length. In such a text, word steps and a mouse selection stop where the
// part laid out ends; Undo takes back a change made on the whole text (a paste, a selection wider
// than that part deleted) while no change followed it, and otherwise the changes made since the
// part last moved.
class TCustomEdit : public TWinControl {
    VCL_DECLARE_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;
    AnsiString GetText() const override;
    void SetText(const AnsiString& s) override;
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v) { charCase_ = v; }
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    bool GetAutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }
    int GetSelStart() const;
    void SetSelStart(int v);
    int GetSelLength() const;
    void SetSelLength(int v);
    // The selected part of the window text.
    AnsiString GetSelText() const;
    void SelectAll();
    void Clear() { SetText(AnsiString()); }
    void SetFocus() override;
    // Set by typing and by the program; SetText clears it.
    bool GetModified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    bool CanUndo() const;
    void Undo();
    // Through WM_COPY, WM_CUT and WM_PASTE, so subclasses see them.
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }
    // Text alignment inside the text rectangle.
    TAlignment GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment a);
    // Bevels drawn around the edit inside its bounds (the text moves in by their width).
    TBevelKind GetBevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind v);
    TBevelEdges GetBevelEdges() const { return bevelEdges_; }
    void SetBevelEdges(TBevelEdges v);
    TBevelCut GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    // Transparent: the parent's picture shows behind the text.
    bool GetTransparentBackground() const { return transparentBackground_; }
    void SetTransparentBackground(bool v);
    // The rectangle the text is laid out in (client coordinates).
    TRect GetTextRect() const;
    void SetTextRect(const TRect& r);
    // Character index nearest a client point, and the client point of a character's top-left
    // (index = length gives the end of the text).
    int CharFromPos(int x, int y) const;
    TPoint PosFromChar(int index) const;
    // Whether the mouse is over the edit.
    bool MouseInControl() const { return mouseIn_; }
    // The context menu the edit shows when no PopupMenu is set: Undo, Cut, Copy, Paste, Delete
    // and Select All, through the edit's messages. Made on first use; owned by the edit.
    TPopupMenu* GetStandardMenu();
    void DefaultHandler(TMessage& msg) override;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    // Whether insert in place of the selection keeps the window text within MaxLength.
    bool FitsMaxLength(const AnsiString& insert) const;
    // Painting around the line edit's own: before it (behind the text; only seen where the
    // background is transparent) and after it, on a canvas of the client area.
    virtual void PaintBackground(TCanvas* canvas);
    virtual void PaintOverlay(TCanvas* canvas);
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void UpdateWidgetGeometry() override;
    void MouseEnter() override;
    void MouseLeave() override;
    // The bevel's width on each side (left, top, right, bottom).
    TRect BevelInsets() const;

private:
    class TLineEdit;
    friend class TLineEdit;
    void KeyEvent(void* qtKeyEvent);
    void NativeKeyDown(WORD key);
    void NativeChar(unsigned code);
    // Runs an edit of the line edit's text and marks the text modified, unless the change
    // handler freed the control.
    void Edited(const std::function<void()>& edit);
    // Text committed by an input method, through WM_CHAR one character at a time, in place of the
    // selection or, when ranged, of length UTF-16 units from start units away from the caret; a
    // range the control takes nothing for stays as it was. Refused whole when it does not fit
    // MaxLength.
    void TypeCommitted(const AnsiString& text, bool ranged, int start, int length);
    // After every change of the text: the case rule, the kept copy, one change notice.
    void EditTextChanged();
    // The selection replaced on the whole text (a long one), told and marked as the user's change.
    void ReplaceSelection(const QString& text);
    // Keys that reach the ends of a long text or change it beyond the part laid out; true when taken.
    bool WholeTextKey(WORD key, const void* qtKeyEvent);
    void PaintBevel(TCanvas* canvas);
    TLineEdit* edit_ = nullptr;
    std::unique_ptr<TLineText> line_;
    int maxLength_ = 0;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    bool hideSelection_ = true;
    bool settingText_ = false;
    bool modified_ = false;
    bool mouseIn_ = false;
    bool focusMoved_ = false;
    bool transparentBackground_ = false;
    TAlignment textAlignment_ = taLeftJustify;
    TBevelKind bevelKind_ = bkNone;
    TBevelEdges bevelEdges_ = BevelEdgesAll;
    TBevelCut bevelInner_ = bvRaised;
    TBevelCut bevelOuter_ = bvLowered;
    TRect textRect_;
    bool customTextRect_ = false;
    TPopupMenu* standardMenu_ = nullptr;
    void* pendingMouse_ = nullptr; // the Qt mouse event being dispatched, for the native handling
};

class TEdit : public TCustomEdit {
    VCL_DECLARE_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner);
};

namespace Vcl {
// The published properties of an edit box, without Text and OnChange (subclasses add them where
// they want them in their table).
template <class T> void PublishEditProps(TClassBuilder<T>& b) {
    PublishWinControlProps(b);
    b.Bool("AutoSelect", &T::GetAutoSelect, &T::SetAutoSelect, true)
        .Bool("AutoSize", &T::GetAutoSize, &T::SetAutoSize, true)
        .Set("BevelEdges", &T::GetBevelEdges, &T::SetBevelEdges, {"beLeft", "beTop", "beRight", "beBottom"},
             BevelEdgesAll)
        .Enum("BevelInner", &T::GetBevelInner, &T::SetBevelInner,
              {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, bvRaised)
        .Enum("BevelKind", &T::GetBevelKind, &T::SetBevelKind, {"bkNone", "bkTile", "bkSoft", "bkFlat"},
              bkNone)
        .Enum("BevelOuter", &T::GetBevelOuter, &T::SetBevelOuter,
              {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, bvLowered)
        .Enum("BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle, {"bsNone", "bsSingle"}, bsSingle)
        .Enum("CharCase", &T::GetCharCase, &T::SetCharCase, {"ecNormal", "ecUpperCase", "ecLowerCase"},
              ecNormal)
        .Bool("HideSelection", &T::GetHideSelection, &T::SetHideSelection, true)
        .Int("MaxLength", &T::GetMaxLength, &T::SetMaxLength, 0)
        .Char("PasswordChar", &T::GetPasswordChar, &T::SetPasswordChar, '\0')
        .Bool("ReadOnly", &T::GetReadOnly, &T::SetReadOnly, false);
}
} // namespace Vcl

// A push button. Clicking it sets its form's ModalResult when ModalResult is not mrNone.
class TButton : public TButtonControl {
    VCL_DECLARE_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);
    bool GetDefault() const { return default_; }
    void SetDefault(bool v);
    bool GetCancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    int GetModalResult() const { return modalResult_; }
    void SetModalResult(int v) { modalResult_ = v; }
    void Click() override;

protected:
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Toggle() override {}

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    bool pressed_ = false;
};
