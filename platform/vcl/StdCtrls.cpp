// Standard controls: label, group box, check box, radio button, edit box and push button.
#include "vcl/StdCtrls.h"

#include "user/UserQt.h"
#include "vcl/ControlsQt.h"
#include "vcl/Forms.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

int Vcl::CanvasDrawText(TCanvas* canvas, const AnsiString& text, TRect& rect, UINT flags) {
    canvas->TextWidth("X"); // selects the canvas font into the device context
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->GetFont()->GetColor())));
    RECT r = rect;
    int h = DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    rect = TRect(r);
    return h;
}

void Vcl::CanvasFrame3D(TCanvas* canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width) {
    TPen* pen = canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    for (int i = 0; i < width; ++i) {
        --rect.Right;
        --rect.Bottom;
        pen->SetColor(topLeft);
        canvas->MoveTo(rect.Left, rect.Bottom);
        canvas->LineTo(rect.Left, rect.Top);
        canvas->LineTo(rect.Right, rect.Top);
        pen->SetColor(bottomRight);
        canvas->LineTo(rect.Right, rect.Bottom);
        canvas->LineTo(rect.Left - 1, rect.Bottom);
        ++rect.Left;
        ++rect.Top;
    }
}

// ---------------------------------------------------------------------------------------------
// TLabel

VCL_REGISTER_CLASS(TLabel) {
    Vcl::PublishControlProps(b);
    b.Enum("Alignment", &TLabel::GetAlignment, &TLabel::SetAlignment,
           {"taLeftJustify", "taRightJustify", "taCenter"}, taLeftJustify)
        .Bool("AutoSize", &TLabel::GetAutoSize, &TLabel::SetAutoSize, true)
        .String("Caption", &TLabel::GetCaption, &TLabel::SetCaption)
        .template Component<TWinControl>("FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl)
        .Enum("Layout", &TLabel::GetLayout, &TLabel::SetLayout, {"tlTop", "tlCenter", "tlBottom"}, tlTop)
        .Bool("ShowAccelChar", &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar, true)
        .Bool("Transparent", &TLabel::GetTransparent, &TLabel::SetTransparent, false)
        .Bool("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap, false);
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    parentColor_ = true;
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustSize();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustSize();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* c) {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, bool removing) {
    TGraphicControl::Notification(component, removing);
    if (removing && component == focusControl_) focusControl_ = nullptr;
}

UINT TLabel::TextFlags() const {
    UINT f = DT_EXPANDTABS;
    if (wordWrap_)
        f |= DT_WORDBREAK;
    else
        f |= DT_SINGLELINE;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    if (alignment_ == taCenter)
        f |= DT_CENTER;
    else if (alignment_ == taRightJustify)
        f |= DT_RIGHT;
    return f;
}

void TLabel::AdjustSize() {
    if (!autoSize_ || IsLoading()) return;
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(font_.get());
    AnsiString text = GetCaption().empty() ? AnsiString(" ") : GetCaption();
    TRect r(0, 0, wordWrap_ ? width_ : 0, 0);
    UINT flags = (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    if (!wordWrap_) flags &= ~DT_WORDBREAK;
    Vcl::CanvasDrawText(c, text, r, flags);
    SetBounds(left_, top_, r.Width(), r.Height());
}

void TLabel::Paint() {
    TCanvas* c = GetCanvas();
    TRect client(0, 0, width_, height_);
    if (!transparent_) {
        c->GetBrush()->SetColor(color_);
        c->GetBrush()->SetStyle(bsSolid);
        c->FillRect(client);
    }
    c->GetBrush()->SetStyle(bsClear);
    TRect r = client;
    UINT flags = TextFlags();
    if (layout_ != tlTop) {
        TRect calc = r;
        Vcl::CanvasDrawText(c, GetCaption(), calc, flags | DT_CALCRECT);
        int offset = layout_ == tlBottom ? r.Height() - calc.Height() : (r.Height() - calc.Height()) / 2;
        r.Top += offset;
    }
    if (!enabled_) {
        c->GetFont()->SetColor(clBtnHighlight);
        TRect shadow(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
        Vcl::CanvasDrawText(c, GetCaption(), shadow, flags);
        c->GetFont()->SetColor(clBtnShadow);
    }
    Vcl::CanvasDrawText(c, GetCaption(), r, flags);
}

// ---------------------------------------------------------------------------------------------
// TGroupBox

VCL_REGISTER_CLASS(TCustomGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
    parentColor_ = true;
    SetBounds(0, 0, 185, 105);
}

TRect TCustomGroupBox::AlignRect() const {
    TRect r = TCustomControl::AlignRect();
    int h = std::abs(font_->GetHeight()) + 2;
    return TRect(r.Left + 2, r.Top + h, r.Right - 2, r.Bottom - 2);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    int th = c->TextHeight("0");
    TRect frame(0, th / 2 - 1, width_, height_);
    TRect outer = frame;
    Vcl::CanvasFrame3D(c, outer, clBtnShadow, clBtnHighlight, 1);
    TRect inner(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom);
    Vcl::CanvasFrame3D(c, inner, clBtnHighlight, clBtnShadow, 1);
    if (!GetCaption().empty()) {
        AnsiString text = GetCaption();
        TRect r(8, 0, 8, th);
        Vcl::CanvasDrawText(c, text, r, DT_SINGLELINE | DT_CALCRECT);
        c->GetBrush()->SetColor(color_);
        c->GetBrush()->SetStyle(bsSolid);
        c->FillRect(TRect(r.Left - 1, r.Top, r.Right + 1, r.Bottom));
        if (!enabled_) c->GetFont()->SetColor(clGrayText);
        Vcl::CanvasDrawText(c, text, r, DT_SINGLELINE);
    }
}

VCL_REGISTER_CLASS(TGroupBox) {
    Vcl::PublishWinControlProps(b);
    b.String("Caption", &TGroupBox::GetCaption, &TGroupBox::SetCaption);
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}

// ---------------------------------------------------------------------------------------------
// TButtonControl, TCheckBox, TRadioButton

VCL_REGISTER_CLASS(TButtonControl) {}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

void TButtonControl::SetChecked(bool v) {
    TCheckBoxState s = v ? cbChecked : cbUnchecked;
    if (s == state_) return;
    state_ = s;
    Invalidate();
}

void TButtonControl::SetAlignment(TAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TButtonControl::KeyPress(char& key) {
    TWinControl::KeyPress(key);
    if (key == ' ') {
        fromUser_ = true;
        Toggle();
        if (fromUser_) Click();
        fromUser_ = false;
        key = 0;
    }
}

void TButtonControl::Click() {
    TWinControl::Click();
}

void TButtonControl::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_LBUTTONUP) {
        // A user's click toggles first; Toggle fires the click itself through the state change.
        const int x = GET_X_LPARAM(msg.LParam), y = GET_Y_LPARAM(msg.LParam);
        bool inside = clickPending_ && x >= 0 && y >= 0 && x < width_ && y < height_;
        clickPending_ = false;
        MouseUp(mbLeft, Vcl::ShiftFromMouseFlags(msg.WParam), x, y);
        if (inside && enabled_) {
            fromUser_ = true;
            Toggle();
            if (fromUser_) Click(); // no state change happened (radio already checked, button)
            fromUser_ = false;
        }
        return;
    }
    TWinControl::DefaultHandler(msg);
}

void TButtonControl::WidgetPaint(QPainter& p, const TRect&) {
    p.fillRect(QRect(0, 0, width_, height_), Vcl::ToQColor(color_));
    const int box = 13;
    int by = (height_ - box) / 2;
    int bx = alignment_ == taRightJustify ? 0 : width_ - box;
    QRect boxRect(bx, by, box, box);
    p.setRenderHint(QPainter::Antialiasing, IsRadio());
    if (IsRadio()) {
        p.setPen(Vcl::ToQColor(clBtnShadow));
        p.setBrush(Vcl::ToQColor(enabled_ ? clWindow : clBtnFace));
        p.drawEllipse(QRectF(boxRect).adjusted(0.5, 0.5, -0.5, -0.5));
        if (state_ == cbChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(Vcl::ToQColor(enabled_ ? clWindowText : clGrayText));
            p.drawEllipse(QRectF(boxRect.center().x() - 1.5, boxRect.center().y() - 1.5, 4, 4));
        }
    } else {
        p.fillRect(boxRect.adjusted(2, 2, -2, -2),
                   Vcl::ToQColor(enabled_ && state_ != cbGrayed ? clWindow : clBtnFace));
        Vcl::Draw3DFrame(p, boxRect, false, true);
        Vcl::Draw3DFrame(p, boxRect.adjusted(1, 1, -1, -1), false, false);
        if (state_ != cbUnchecked) {
            QPen pen(Vcl::ToQColor(state_ == cbGrayed || !enabled_ ? clBtnShadow : clWindowText));
            pen.setWidth(1);
            p.setPen(pen);
            for (int i = 0; i < 3; ++i) {
                p.drawLine(bx + 3, by + 5 + i, bx + 5, by + 7 + i);
                p.drawLine(bx + 5, by + 7 + i, bx + 9, by + 3 + i);
            }
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(Vcl::ToQFont(font_.get()));
    p.setPen(Vcl::ToQColor(enabled_ ? font_->GetColor() : clGrayText));
    QRect textRect = alignment_ == taRightJustify ? QRect(box + 4, 0, width_ - box - 4, height_)
                                                  : QRect(0, 0, width_ - box - 4, height_);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
    p.drawText(textRect, flags, Vcl::ToQString(GetCaption()));
    if (Focused()) {
        p.setPen(QPen(Vcl::ToQColor(clWindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        QRect br = p.boundingRect(textRect, flags, Vcl::ToQString(GetCaption()));
        p.drawRect(br.adjusted(-1, 0, 0, -1));
    }
}

VCL_REGISTER_CLASS(TCheckBox) {
    Vcl::PublishWinControlProps(b);
    b.Enum("Alignment", &TCheckBox::GetAlignment, &TCheckBox::SetAlignment,
           {"taLeftJustify", "taRightJustify"}, taRightJustify)
        .Bool("AllowGrayed", &TCheckBox::GetAllowGrayed, &TCheckBox::SetAllowGrayed, false)
        .String("Caption", &TCheckBox::GetCaption, &TCheckBox::SetCaption)
        .Bool("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked, false)
        .Enum("State", &TCheckBox::GetState, &TCheckBox::SetState, {"cbUnchecked", "cbChecked", "cbGrayed"},
              cbUnchecked)
        .Bool("WordWrap", &TCheckBox::GetWordWrap, &TCheckBox::SetWordWrap, false);
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
    parentColor_ = true;
}

void TCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    Invalidate();
    fromUser_ = false;
    if (!IsLoading()) Click();
}

void TCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked:
        SetState(allowGrayed_ ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

VCL_REGISTER_CLASS(TRadioButton) {
    Vcl::PublishWinControlProps(b);
    b.Enum("Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment,
           {"taLeftJustify", "taRightJustify"}, taRightJustify)
        .String("Caption", &TRadioButton::GetCaption, &TRadioButton::SetCaption)
        .Bool("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked, false)
        .Bool("WordWrap", &TRadioButton::GetWordWrap, &TRadioButton::SetWordWrap, false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    parentColor_ = true;
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool v) {
    TCheckBoxState s = v ? cbChecked : cbUnchecked;
    if (s == state_) return;
    state_ = s;
    Invalidate();
    if (!v) return;
    if (parent_) {
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(parent_->GetControl(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    fromUser_ = false;
    if (!IsLoading()) Click();
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

class TCustomEdit::TLineEdit : public QLineEdit {
public:
    TLineEdit(TCustomEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {}
    TCustomEdit* owner_;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (owner_ && Vcl::SendKeyMessages(owner_, e, true)) return;
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (owner_ && Vcl::SendKeyMessages(owner_, e, false)) return;
        QLineEdit::keyReleaseEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        // Focus that arrives by keyboard or from the program selects the text (AutoSelect);
        // a mouse press places the caret instead, and returning from another window or a popup
        // keeps the selection there was.
        const Qt::FocusReason reason = e->reason();
        const bool entered = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        const bool hadSelection = hasSelectedText();
        const int caret = cursorPosition();
        QLineEdit::focusInEvent(e); // selects all itself on Tab and shortcuts
        if (owner_) {
            if (entered && owner_->GetAutoSelect())
                selectAll();
            else if (entered && !hadSelection && hasSelectedText())
                setCursorPosition(caret);
            owner_->Perform(WM_SETFOCUS);
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        if (owner_) owner_->Perform(WM_KILLFOCUS);
    }
};

VCL_REGISTER_CLASS(TCustomEdit) {}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    color_ = clWindow;
    edit_ = new TLineEdit(this, widget_);
    edit_->show();
    QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString& t) {
        if (charCase_ != ecNormal) {
            QString c = charCase_ == ecUpperCase ? t.toUpper() : t.toLower();
            if (c != t) {
                int pos = edit_->cursorPosition();
                edit_->setText(c);
                edit_->setCursorPosition(pos);
                return;
            }
        }
        text_ = Vcl::FromQString(t);
        if (!settingText_) Change();
    });
    SetTabStop(true);
    widget_->setFocusProxy(edit_);
    SetBounds(0, 0, 121, 21);
    ColorChanged();
    FontChanged();
}

TCustomEdit::~TCustomEdit() {
    edit_->owner_ = nullptr;
    edit_->disconnect();
}

AnsiString TCustomEdit::GetText() const {
    return text_;
}

void TCustomEdit::SetText(const AnsiString& s) {
    if (s == text_) return;
    QString q = Vcl::ToQString(s);
    if (maxLength_ > 0 && q.size() > maxLength_) q.truncate(maxLength_);
    // Change fires once, from the line edit's signal.
    edit_->setText(q);
}

void TCustomEdit::SetMaxLength(int v) {
    maxLength_ = std::max(0, v);
    edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    edit_->setReadOnly(v);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
    borderStyle_ = v;
    edit_->setFrame(v != bsNone);
}

void TCustomEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

int TCustomEdit::GetSelStart() const {
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void TCustomEdit::SetSelStart(int v) {
    edit_->setCursorPosition(v);
}

int TCustomEdit::GetSelLength() const {
    return static_cast<int>(edit_->selectedText().size());
}

void TCustomEdit::SetSelLength(int v) {
    edit_->setSelection(GetSelStart(), v);
}

void TCustomEdit::SelectAll() {
    edit_->selectAll();
}

void TCustomEdit::SetFocus() {
    if (TCustomForm* f = GetParentForm()) f->SetActiveControl(this);
    edit_->setFocus(Qt::OtherFocusReason);
}

// A left press puts the caret at the point and focuses the edit as a mouse press does; the press
// then reaches the mouse events.
void TCustomEdit::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_LBUTTONDOWN && GetEnabled()) {
        const QPoint at(GET_X_LPARAM(msg.LParam) - edit_->x(), GET_Y_LPARAM(msg.LParam) - edit_->y());
        edit_->setCursorPosition(edit_->cursorPositionAt(at));
        if (!edit_->hasFocus()) edit_->setFocus(Qt::MouseFocusReason); // keeps the caret
    }
    TWinControl::DefaultHandler(msg);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::FontChanged() {
    TWinControl::FontChanged();
    edit_->setFont(Vcl::ToQFont(font_.get()));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, Vcl::ToQColor(font_->GetColor()));
    edit_->setPalette(pal);
}

void TCustomEdit::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, Vcl::ToQColor(color_));
    edit_->setPalette(pal);
}

void TCustomEdit::EnabledChanged() {
    TWinControl::EnabledChanged();
    edit_->setEnabled(enabled_);
}

void TCustomEdit::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    edit_->setGeometry(0, 0, width_, height_);
}

VCL_REGISTER_CLASS(TEdit) {
    Vcl::PublishWinControlProps(b);
    b.Bool("AutoSelect", &TEdit::GetAutoSelect, &TEdit::SetAutoSelect, true)
        .Bool("AutoSize", &TEdit::GetAutoSize, &TEdit::SetAutoSize, true)
        .Enum("BorderStyle", &TEdit::GetBorderStyle, &TEdit::SetBorderStyle, {"bsNone", "bsSingle"}, bsSingle)
        .Enum("CharCase", &TEdit::GetCharCase, &TEdit::SetCharCase,
              {"ecNormal", "ecUpperCase", "ecLowerCase"}, ecNormal)
        .Int("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength, 0)
        .Char("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar, '\0')
        .Bool("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly, false)
        .String("Text", &TEdit::GetText, &TEdit::SetText)
        .Event("OnChange", &TEdit::OnChange);
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}

// ---------------------------------------------------------------------------------------------
// TButton

VCL_REGISTER_CLASS(TButton) {
    Vcl::PublishWinControlProps(b);
    b.Bool("Cancel", &TButton::GetCancel, &TButton::SetCancel, false)
        .String("Caption", &TButton::GetCaption, &TButton::SetCaption)
        .Bool("Default", &TButton::GetDefault, &TButton::SetDefault, false)
        .Enum("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult, ModalResultNames(), mrNone)
        .Bool("WordWrap", &TButton::GetWordWrap, &TButton::SetWordWrap, false);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    Invalidate();
}

void TButton::Click() {
    if (modalResult_ != mrNone) {
        if (TCustomForm* f = GetParentForm()) f->SetModalResult(modalResult_);
    }
    TButtonControl::Click();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && enabled_) {
        pressed_ = true;
        Invalidate();
    }
    TButtonControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TButtonControl::MouseUp(button, shift, x, y);
}

void TButton::WidgetPaint(QPainter& p, const TRect&) {
    QRect r(0, 0, width_, height_);
    p.fillRect(r, Vcl::ToQColor(color_));
    if (default_) {
        p.setPen(Vcl::ToQColor(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (pressed_) {
        p.setPen(Vcl::ToQColor(clBtnShadow));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else {
        Vcl::Draw3DFrame(p, r, true, true);
        Vcl::Draw3DFrame(p, r.adjusted(1, 1, -1, -1), true, false);
    }
    p.setFont(Vcl::ToQFont(font_.get()));
    QRect textRect(0, 0, width_, height_);
    if (pressed_) textRect.translate(1, 1);
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic | (GetWordWrap() ? Qt::TextWordWrap : 0);
    if (!enabled_) {
        p.setPen(Vcl::ToQColor(clBtnHighlight));
        p.drawText(textRect.translated(1, 1), flags, Vcl::ToQString(GetCaption()));
        p.setPen(Vcl::ToQColor(clBtnShadow));
    } else {
        p.setPen(Vcl::ToQColor(font_->GetColor()));
    }
    p.drawText(textRect, flags, Vcl::ToQString(GetCaption()));
    if (Focused()) {
        p.setPen(QPen(Vcl::ToQColor(clWindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, 0, width_, height_).adjusted(4, 4, -5, -5));
    }
}
