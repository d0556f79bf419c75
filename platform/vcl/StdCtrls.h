// Standard controls: label, group box, check box, radio button, edit box and push button, in the
// classic grey look. Used on the user-interface thread only.
#pragma once

#include "vcl/Controls.h"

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

// A single-line edit box (a Qt line edit inside the control's widget).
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
    int GetSelStart() const;
    void SetSelStart(int v);
    int GetSelLength() const;
    void SetSelLength(int v);
    void SelectAll();
    void Clear() { SetText(AnsiString()); }
    void SetFocus() override;

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void DefaultHandler(TMessage& msg) override;
    void FontChanged() override;
    void ColorChanged() override;
    void EnabledChanged() override;
    void UpdateWidgetGeometry() override;

private:
    class TLineEdit;
    TLineEdit* edit_ = nullptr;
    int maxLength_ = 0;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    bool settingText_ = false;
};

class TEdit : public TCustomEdit {
    VCL_DECLARE_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner);
};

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
