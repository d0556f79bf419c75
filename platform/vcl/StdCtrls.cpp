// Standard controls: label, group box, check box, radio button, edit box and push button.
//
// Sections: drawing helpers - TLabel - TGroupBox - check box and radio button - TCustomEdit (the
// line edit inside it, text and selection, keys and clipboard, bevels) - TButton. A long text's
// parts are kept by TLineText (vcl/LineText.h).
#include "vcl/StdCtrls.h"

#include "user/UserQt.h"
#include "vcl/ControlsQt.h"
#include "vcl/Forms.h"
#include "vcl/LineText.h"
#include "vcl/SysUtils.h"

#include "gdi/GdiQt.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

// Draws or measures text with DrawTextA on the canvas's device context, using a transparent
// background and the canvas font's colour. The rectangle is written back, so with DT_CALCRECT the
// caller gets the measured size. Returns DrawTextA's result, the text height.
int Vcl::CanvasDrawText(TCanvas* canvas, const AnsiString& text, TRect& rect, UINT flags) {
    canvas->TextWidth("X"); // selects the canvas font into the device context
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->GetFont()->GetColor())));
    // A RECT copy is needed because DrawTextA updates it. It is copied back below.
    RECT r = rect;
    int h = DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    rect = TRect(r);
    return h;
}

// Draws width rings, each one pixel further inward, with top and left in topLeft and bottom and
// right in bottomRight. On return, rect is the area inside all width rings.
void Vcl::CanvasFrame3D(TCanvas* canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width) {
    TPen* pen = canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    // Rings past the middle of the rectangle draw nothing new: they are counted, not drawn.
    const std::int64_t span =
        std::max<std::int64_t>(std::int64_t(rect.Right) - rect.Left, std::int64_t(rect.Bottom) - rect.Top);
    // Works in 64 bits so that extreme rectangles or widths cannot overflow. For example, a 10x4
    // rectangle with width 8 gives span 10, so 6 rings are drawn, and the other 2 only shrink the
    // rectangle below. A negative width draws nothing.
    const int drawn = static_cast<int>(std::clamp<std::int64_t>(span / 2 + 1, 0, std::max(0, width)));
    const auto inset = [](int v, std::int64_t by) {
        return static_cast<int>(std::clamp<std::int64_t>(v + by, INT_MIN, INT_MAX));
    };
    for (int i = 0; i < drawn; ++i) {
        // Right and Bottom are exclusive edges, so the ring's far side is drawn one pixel in from
        // them.
        --rect.Right;
        --rect.Bottom;
        pen->SetColor(topLeft);
        canvas->MoveTo(rect.Left, rect.Bottom);
        canvas->LineTo(rect.Left, rect.Top);
        canvas->LineTo(rect.Right, rect.Top);
        pen->SetColor(bottomRight);
        canvas->LineTo(rect.Right, rect.Bottom);
        // LineTo stops short of its end point, so going to Left - 1 makes the bottom line cover
        // the left column too.
        canvas->LineTo(rect.Left - 1, rect.Bottom);
        ++rect.Left;
        ++rect.Top;
    }
    // Rings that were counted but not drawn still shrink the rectangle, clamped to the int range.
    // In the 10x4 example, rest is 2, so Left and Top move in by 2 and Right and Bottom move back
    // by 2.
    const std::int64_t rest = std::max(0, width) - drawn;
    rect = TRect(inset(rect.Left, rest), inset(rect.Top, rest), inset(rect.Right, -rest),
                 inset(rect.Bottom, -rest));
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
    // A label takes its parent's colour unless it is given its own.
    parentColor_ = true;
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    // AdjustSize does nothing while AutoSize is off or the form is loading, so turning AutoSize on
    // resizes the label at once.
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
    // The old target stops notifying this label. The new one will notify it when it is freed, so
    // that Notification can clear the pointer instead of keeping a dangling one.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, bool removing) {
    TGraphicControl::Notification(component, removing);
    if (removing && component == focusControl_) focusControl_ = nullptr;
}

// Builds the DrawText flags shared by measuring and painting: tabs expand, WordWrap chooses
// wrapping over a single line, DT_NOPREFIX shows & literally when ShowAccelChar is off, and
// Alignment picks centre or right.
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
    // An empty caption is measured as one blank, so an auto-sized empty label keeps one line's
    // height.
    AnsiString text = GetCaption().empty() ? AnsiString(" ") : GetCaption();
    // With WordWrap, lines break at the current width. Without it, a zero width lets DT_CALCRECT
    // widen the rectangle to the text. Alignment flags are dropped because the measurement starts
    // at x 0.
    TRect r(0, 0, wordWrap_ ? width_ : 0, 0);
    UINT flags = (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT;
    if (!wordWrap_) flags &= ~DT_WORDBREAK;
    Vcl::CanvasDrawText(c, text, r, flags);
    // Only the size changes; the label keeps its position.
    SetBounds(left_, top_, r.Width(), r.Height());
}

void TLabel::Paint() {
    TCanvas* c = GetCanvas();
    TRect client(0, 0, width_, height_);
    // A transparent label leaves what lies behind it and draws only the text.
    if (!transparent_) {
        c->GetBrush()->SetColor(color_);
        c->GetBrush()->SetStyle(bsSolid);
        c->FillRect(client);
    }
    c->GetBrush()->SetStyle(bsClear);
    TRect r = client;
    UINT flags = TextFlags();
    // Measures the text to place it vertically. For example, a client height of 17 and a text
    // height of 13 give an offset of 2 for tlCenter and 4 for tlBottom.
    if (layout_ != tlTop) {
        TRect calc = r;
        Vcl::CanvasDrawText(c, GetCaption(), calc, flags | DT_CALCRECT);
        int offset = layout_ == tlBottom ? r.Height() - calc.Height() : (r.Height() - calc.Height()) / 2;
        r.Top += offset;
    }
    // A disabled label is drawn embossed: a highlight copy one pixel down and right, then the text
    // in the shadow colour. The font colour is left as shadow on the canvas.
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
    // A group box takes its parent's colour by default.
    parentColor_ = true;
    SetBounds(0, 0, 185, 105);
}

TRect TCustomGroupBox::AlignRect() const {
    TRect r = TCustomControl::AlignRect();
    // Children align inside 2-pixel margins and below the caption line, which is the font height's
    // absolute value plus 2, so a height of -11 lowers the top by 13. The sum is kept in 64 bits
    // and capped at INT_MAX.
    const std::int64_t h = std::abs(static_cast<std::int64_t>(font_->GetHeight())) + 2;
    return TRect(r.Left + 2, static_cast<int>(std::min<std::int64_t>(r.Top + h, INT_MAX)), r.Right - 2,
                 r.Bottom - 2);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    int th = c->TextHeight("0");
    // The frame starts at half the text height, so the caption sits across the top edge.
    TRect frame(0, th / 2 - 1, width_, height_);
    TRect outer = frame;
    // Two one-pixel frames with swapped colours, the inner one offset by one pixel, give an etched
    // line.
    Vcl::CanvasFrame3D(c, outer, clBtnShadow, clBtnHighlight, 1);
    TRect inner(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom);
    Vcl::CanvasFrame3D(c, inner, clBtnHighlight, clBtnShadow, 1);
    if (!GetCaption().empty()) {
        AnsiString text = GetCaption();
        // The caption starts at x 8. DT_CALCRECT widens this rectangle to the text.
        TRect r(8, 0, 8, th);
        Vcl::CanvasDrawText(c, text, r, DT_SINGLELINE | DT_CALCRECT);
        c->GetBrush()->SetColor(color_);
        c->GetBrush()->SetStyle(bsSolid);
        // Fills the text's background one pixel wider on each side so the frame line is cut behind
        // the caption.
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
    // Buttons, check boxes and radio buttons count a quick second press as another click.
    controlStyle_ &= ~csDoubleClicks;
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
}

// Base behaviour: sets the state and repaints without firing Click. TCheckBox and TRadioButton
// replace this with their own setters.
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
    // An OnKeyPress handler may free the control, so nothing is touched after that.
    TDestroyWatch watch(this);
    TWinControl::KeyPress(key);
    if (watch.Destroyed()) return;
    // Space clicks. The key is set to 0 so that later handling treats it as consumed.
    if (key == ' ') {
        key = 0;
        UserClick();
    }
}

// A user's click toggles first; Toggle fires the click itself through the state change. The
// click handler may free the control.
void TButtonControl::UserClick() {
    TDestroyWatch watch(this);
    // fromUser_ stays true unless a setter that fires Click itself (TCheckBox::SetState,
    // TRadioButton::SetChecked) clears it. That is how the check below knows whether a click has
    // already happened.
    fromUser_ = true;
    Toggle();
    if (watch.Destroyed()) return;
    if (fromUser_) Click(); // no state change happened (radio already checked, button)
    // The field is reset only when the control still exists after the click handlers.
    if (!watch.Destroyed()) fromUser_ = false;
}

void TButtonControl::Click() {
    TWinControl::Click();
}

void TButtonControl::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_LBUTTONUP) {
        // A click needs a press pending on this control and a release inside the client area (0 <=
        // x < width, 0 <= y < height). The pending flag is cleared either way, so it never carries
        // over to a later release.
        const int x = GET_X_LPARAM(msg.LParam), y = GET_Y_LPARAM(msg.LParam);
        bool inside = clickPending_ && x >= 0 && y >= 0 && x < width_ && y < height_;
        clickPending_ = false;
        TDestroyWatch watch(this);
        // MouseUp runs first, so OnMouseUp comes before OnClick. Returning afterwards keeps this
        // message from the base handler.
        MouseUp(mbLeft, Vcl::ShiftFromMouseFlags(msg.WParam), x, y);
        if (!watch.Destroyed() && inside && enabled_) UserClick();
        return;
    }
    TWinControl::DefaultHandler(msg);
}

void TButtonControl::WidgetPaint(QPainter& p, const TRect&) {
    p.fillRect(QRect(0, 0, width_, height_), Vcl::ToQColor(color_));
    // A 13-pixel box is centred vertically; with a height of 17 it starts at y 2. taRightJustify
    // puts the box at x 0 with the text to its right; otherwise the box sits at the right edge.
    const int box = 13;
    int by = (height_ - box) / 2;
    int bx = alignment_ == taRightJustify ? 0 : width_ - box;
    QRect boxRect(bx, by, box, box);
    // Antialiasing is used only for the round radio shapes; the check box's square lines stay
    // crisp.
    p.setRenderHint(QPainter::Antialiasing, IsRadio());
    if (IsRadio()) {
        p.setPen(Vcl::ToQColor(clBtnShadow));
        p.setBrush(Vcl::ToQColor(enabled_ ? clWindow : clBtnFace));
        // The half-pixel inset places the one-pixel outline on pixel centres.
        p.drawEllipse(QRectF(boxRect).adjusted(0.5, 0.5, -0.5, -0.5));
        if (state_ == cbChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(Vcl::ToQColor(enabled_ ? clWindowText : clGrayText));
            p.drawEllipse(QRectF(boxRect.center().x() - 1.5, boxRect.center().y() - 1.5, 4, 4));
        }
    } else {
        // The check box is white only when it is enabled and not grayed; otherwise it takes the
        // face colour.
        p.fillRect(boxRect.adjusted(2, 2, -2, -2),
                   Vcl::ToQColor(enabled_ && state_ != cbGrayed ? clWindow : clBtnFace));
        Vcl::Draw3DFrame(p, boxRect, false, true);
        Vcl::Draw3DFrame(p, boxRect.adjusted(1, 1, -1, -1), false, false);
        if (state_ != cbUnchecked) {
            QPen pen(Vcl::ToQColor(state_ == cbGrayed || !enabled_ ? clBtnShadow : clWindowText));
            pen.setWidth(1);
            p.setPen(pen);
            // The check mark is two strokes, (3,5) to (5,7) to (9,3) inside the box, each drawn
            // three times one pixel lower to make it 3 pixels thick.
            for (int i = 0; i < 3; ++i) {
                p.drawLine(bx + 3, by + 5 + i, bx + 5, by + 7 + i);
                p.drawLine(bx + 5, by + 7 + i, bx + 9, by + 3 + i);
            }
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(Vcl::ToQFont(font_.get()));
    p.setPen(Vcl::ToQColor(enabled_ ? font_->GetColor() : clGrayText));
    // The text area leaves out the box and a 4-pixel gap next to it.
    QRect textRect = alignment_ == taRightJustify ? QRect(box + 4, 0, width_ - box - 4, height_)
                                                  : QRect(0, 0, width_ - box - 4, height_);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | (wordWrap_ ? Qt::TextWordWrap : 0);
    p.drawText(textRect, flags, Vcl::ToQString(GetCaption()));
    if (Focused()) {
        p.setPen(QPen(Vcl::ToQColor(clWindowText), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The dotted focus rectangle surrounds the text as laid out with the same flags, not the
        // whole control.
        QRect br = p.boundingRect(textRect, flags, Vcl::ToQString(GetCaption()));
        p.drawRect(br.adjusted(-1, 0, 0, -1));
    }
}

VCL_REGISTER_CLASS(TCheckBox) {
    Vcl::PublishWinControlProps(b);
    // Check boxes and radio buttons default to taRightJustify: box at the left, text to its right.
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

// Any real state change fires Click, except while loading. fromUser_ is cleared so that UserClick
// does not fire a second Click.
void TCheckBox::SetState(TCheckBoxState s) {
    if (s == state_) return;
    state_ = s;
    Invalidate();
    fromUser_ = false;
    if (!IsLoading()) Click();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, unchecked and
// checked alternate.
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
    // Unchecking only repaints; it fires no Click.
    if (!v) return;
    if (parent_) {
        // Checking unchecks every other TRadioButton with the same parent. Their SetChecked(false)
        // fires no click. An already checked button returns early above, so UserClick then fires
        // its own Click.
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

namespace {
// Keyboard scan code of a key for the key data of WM_KEYDOWN and WM_CHAR: only the keypad's
// codes matter to callers (bit 6 of the scan code marks the keypad's digits and point).
unsigned ScanCode(WORD vk, bool keypad) {
    // Keys outside the keypad get scan code 0.
    if (!keypad) return 0;
    static const unsigned pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    // The table is indexed by vk - VK_NUMPAD0; the ten keypad digit codes are consecutive.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return pad[vk - VK_NUMPAD0];
    switch (vk) {
    case VK_DECIMAL:
    case VK_SEPARATOR:
        return 0x53;
    case VK_MULTIPLY:
        return 0x37;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_ADD:
        return 0x4E;
    default:
        return 0;
    }
}

// Codes that get a WM_CHAR after their WM_KEYDOWN: some control codes, among them those NativeChar
// acts on (3, 8, 22, 24), and every code from 32 up except 127. That includes the non-ASCII code
// points KeyEvent puts here.
bool HasCharPhase(unsigned code) {
    switch (code) {
    case 3:
    case 8:
    case 9:
    case 10:
    case 13:
    case 22:
    case 24:
    case 27:
        return true;
    default:
        return code >= 32 && code != 127;
    }
}

// A count of characters or units of the whole text as the class library's int.
int Count(qsizetype n) {
    // A size beyond INT_MAX is reported as INT_MAX, so it never wraps to a negative int.
    return static_cast<int>(std::min<qsizetype>(n, INT_MAX));
}
} // namespace

// The QLineEdit inside a TCustomEdit. It sends keys, input-method commits, mouse events and focus
// changes through the owner's messages, and the owner hands them back to QLineEdit's own handlers.
// Once the owner's destructor nulls owner_, it behaves as a plain QLineEdit.
class TCustomEdit::TLineEdit : public QLineEdit {
public:
    TLineEdit(TCustomEdit* owner, QWidget* parent) : QLineEdit(parent), owner_(owner) {}
    TCustomEdit* owner_;
    // These wrappers let the owner reach QLineEdit's protected members.
    bool MoveFocus(bool next) { return focusNextPrevChild(next); }
    QRect CaretRect() const { return cursorRect(); }
    // Runs QLineEdit's own key handling, bypassing this class's override. The owner uses it after
    // its messages have run.
    void NativeKey(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }
    void NativeMouse(QMouseEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            QLineEdit::mousePressEvent(e);
            break;
        case QEvent::MouseButtonRelease:
            QLineEdit::mouseReleaseEvent(e);
            break;
        case QEvent::MouseButtonDblClick:
            QLineEdit::mouseDoubleClickEvent(e);
            break;
        default:
            // Move events, and any other type passed here, go to the move handler.
            QLineEdit::mouseMoveEvent(e);
            break;
        }
    }

protected:
    bool event(QEvent* e) override {
        // Tab reaches the edit's key phases instead of Qt's focus chain.
        if (owner_ && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                owner_->KeyEvent(k);
                // Consuming the event keeps QWidget::event from moving focus on Tab itself; the
                // control's NativeKeyDown does that after its key phases.
                return true;
            }
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The owner's KeyEvent sends WM_KEYDOWN and WM_CHAR; its NativeKeyDown and NativeChar then
        // do the line edit's work.
        if (owner_)
            Vcl::Guarded(owner_, [&] { owner_->KeyEvent(e); });
        else
            QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // A release the owner's key messages report as handled does not reach the line edit.
        if (owner_ && Vcl::SendKeyMessages(owner_, e, false)) return;
        QLineEdit::keyReleaseEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        // A pure composition update, with nothing committed and nothing to replace, stays entirely
        // the line edit's.
        if (!owner_ || (e->commitString().isEmpty() && e->replacementLength() <= 0))
            return QLineEdit::inputMethodEvent(e);
        // The composition being shown stays the line edit's; what is committed (a dead-key
        // composition, an input method's word) and the range it replaces go through the control,
        // so its character filter sees them as it sees keys and a prefix or suffix it keeps stays.
        QInputMethodEvent shown(e->preeditString(), e->attributes());
        QLineEdit::inputMethodEvent(&shown);
        const QString commit = e->commitString();
        // A replacement exists when it has a length or a nonzero start relative to the caret.
        const bool ranged = e->replacementLength() > 0 || e->replacementStart() != 0;
        const int start = e->replacementStart(), length = e->replacementLength();
        TCustomEdit* owner = owner_;
        Vcl::Guarded(owner, [&] { owner->TypeCommitted(Vcl::FromQString(commit), ranged, start, length); });
    }
    void Mouse(QMouseEvent* e, UINT left, UINT right, UINT middle) {
        if (!owner_) return NativeMouse(e);
        // Picks the message for the event's button. Move events always become WM_MOUSEMOVE; other
        // buttons have no message and go straight to the line edit.
        UINT msg = e->button() == Qt::LeftButton     ? left
                   : e->button() == Qt::RightButton  ? right
                   : e->button() == Qt::MiddleButton ? middle
                                                     : (e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : 0);
        if (e->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
        if (!msg) return NativeMouse(e);
        WPARAM flags = 0;
        if (e->buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton) flags |= MK_RBUTTON;
        if (e->buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
        if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
        // The parent is the control's widget, so the coordinates are relative to the control.
        const QPoint p = mapTo(parentWidget(), e->position().toPoint());
        TCustomEdit* owner = owner_;
        TDestroyWatch watch(owner);
        // The Qt event waits here so that DefaultHandler can pass it to the line edit after the
        // control's mouse handlers have run.
        owner->pendingMouse_ = e;
        Vcl::Guarded(owner, [&] { owner->Perform(msg, flags, MAKELPARAM(p.x(), p.y())); });
        // Cleared only when the control survived; DefaultHandler also clears it once it uses the
        // event.
        if (!watch.Destroyed()) owner->pendingMouse_ = nullptr;
    }
    void mousePressEvent(QMouseEvent* e) override {
        Mouse(e, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        Mouse(e, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, 0, 0, 0); }
    void contextMenuEvent(QContextMenuEvent* e) override {
        // The right button's release shows the control's PopupMenu; without one, the edit's own.
        if (!owner_ || owner_->GetPopupMenu()) return;
        const QPoint g = e->globalPos();
        owner_->GetStandardMenu()->Popup(g.x(), g.y());
    }
    void paintEvent(QPaintEvent* e) override {
        // The owner's PaintBackground runs before the line edit paints and PaintOverlay (the
        // bevel) after, so the bevel lies over the frame.
        if (owner_) PaintHook(true);
        QLineEdit::paintEvent(e);
        if (owner_) PaintHook(false);
    }
    void PaintHook(bool before) {
        QPainter painter(this);
        // Wraps the widget's QPainter in a device context so that TCanvas code can draw on the
        // line edit.
        HDC dc = CreateDCForPainter(&painter, width(), height());
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.GetFont()->Assign(owner_->GetFont());
        canvas.GetBrush()->SetColor(owner_->GetColor());
        owner_->GuardedPaint([&] {
            if (before)
                owner_->PaintBackground(&canvas);
            else
                owner_->PaintOverlay(&canvas);
            // Reset only when the paint ran to its end.
            owner_->paintFailureReported_ = false;
        });
        // The canvas lets go of the handle before the device context is released.
        canvas.SetHandle(nullptr);
        ReleasePainterDC(dc);
    }
    void focusInEvent(QFocusEvent* e) override {
        // Focus that arrives by keyboard or from the program selects the text (AutoSelect);
        // a mouse press places the caret instead, and returning from another window or a popup
        // keeps the selection there was.
        const Qt::FocusReason reason = e->reason();
        const bool entered = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        if (!owner_) return QLineEdit::focusInEvent(e);
        // The selection and caret are read before QLineEdit's handler changes them.
        const bool hadSelection = owner_->line_->HasSelection();
        const qsizetype caret = owner_->line_->Caret();
        QLineEdit::focusInEvent(e); // selects all itself on Tab and shortcuts
        if (owner_) {
            if (entered && owner_->GetAutoSelect())
                owner_->SelectAll();
            else if (entered && !hadSelection && hasSelectedText())
                owner_->line_->Select(caret, caret);
            // WM_SETFOCUS is sent after the selection is settled.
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
    // line_ keeps the whole text; the line edit may hold only the part laid out for a long text.
    line_ = std::make_unique<TLineText>(edit_);
    edit_->setProperty(TLineText::Property, QVariant::fromValue(static_cast<void*>(line_.get()))); // tests
    edit_->setMaxLength(std::numeric_limits<int>::max()); // MaxLength 0: no limit
    edit_->setAcceptDrops(false);
    edit_->setContextMenuPolicy(Qt::DefaultContextMenu);
    edit_->show();
    // Each change in the line edit updates text_ and sends EN_CHANGE through EditTextChanged.
    QObject::connect(edit_, &QLineEdit::textChanged, [this] {
        Vcl::TWidgetCallScope scope;
        line_->Forget();
        EditTextChanged();
    });
    // Caret and selection moves are reported to line_ so that it follows them.
    QObject::connect(edit_, &QLineEdit::selectionChanged, [this] { line_->LineSelectionChanged(); });
    QObject::connect(edit_, &QLineEdit::cursorPositionChanged, [this] { line_->LineSelectionChanged(); });
    SetTabStop(true);
    // Focusing the control focuses the line edit.
    widget_->setFocusProxy(edit_);
    SetBounds(0, 0, 121, 21);
    // Puts the initial colour and font into the line edit's palette.
    ColorChanged();
    FontChanged();
}

TCustomEdit::~TCustomEdit() {
    // With owner_ null, the line edit's handlers fall back to QLineEdit and stop calling into this
    // object. disconnect drops the lambdas that hold this.
    edit_->owner_ = nullptr;
    edit_->disconnect();
}

AnsiString TCustomEdit::GetText() const {
    return text_;
}

void TCustomEdit::EditTextChanged() {
    // text_ is the UTF-8 copy of the whole text that GetText returns.
    text_ = line_->Utf8();
    if (charCase_ != ecNormal) {
        // The caret keeps its distance from the end (a mapping can lengthen the text before it).
        AnsiString mapped = charCase_ == ecUpperCase ? AnsiUpperCase(text_) : AnsiLowerCase(text_);
        if (mapped != text_) {
            QString c = Vcl::ToQString(mapped);
            // For example, a text of 5 units with the caret at 2 (3 units after it) mapped to 6
            // units puts the caret at 6 - 3 = 3.
            const qsizetype caret = std::max<qsizetype>(0, c.size() - (line_->Size() - line_->Caret()));
            line_->Set(std::move(c), caret, caret);
            text_ = std::move(mapped);
        }
    }
    // EN_CHANGE reaches DefaultHandler's CN_COMMAND case, which calls Change and so OnChange.
    Perform(CN_COMMAND, MAKEWPARAM(0, EN_CHANGE), 0);
}

// Replaces the selection on the whole text kept by line_ rather than in the line edit. NativeChar,
// WM_CUT, WM_PASTE, WM_CLEAR and WholeTextKey use it when the selection reaches outside the
// laid-out part or the text grows long.
void TCustomEdit::ReplaceSelection(const QString& text) {
    TDestroyWatch watch(this);
    line_->Replace(text);
    EditTextChanged();
    if (!watch.Destroyed()) modified_ = true;
}

void TCustomEdit::SetText(const AnsiString& s) {
    // Even an unchanged text counts as not modified after SetText.
    modified_ = false;
    if (s == text_) return;
    // Text set by the program is kept whole: MaxLength limits only what the user types and pastes.
    // Change fires once, when the text differs from what the edit holds.
    settingText_ = true;
    const QString text = Vcl::ToQString(s);
    // The sizes are compared first, so a full comparison runs only for texts of equal length.
    const bool changed = text.size() != line_->Size() || text != line_->Whole();
    line_->Forget();
    // The caret goes to the end, with nothing selected.
    line_->Set(text, text.size(), text.size());
    TDestroyWatch watch(this);
    if (changed) EditTextChanged();
    if (watch.Destroyed()) return;
    settingText_ = false;
    // Cleared again after the change handlers ran, so text set by the program never counts as
    // modified.
    modified_ = false;
}

void TCustomEdit::SetMaxLength(int v) {
    // Enforced here on typing and pasting, in characters; the line edit's own limit stays off, as
    // it counts UTF-16 units and cuts text the program sets.
    maxLength_ = std::max(0, v);
}

bool TCustomEdit::FitsMaxLength(const AnsiString& insert) const {
    // MaxLength 0 means no limit.
    if (maxLength_ <= 0) return true;
    QString t = line_->Whole();
    const qsizetype start = line_->SelStart();
    // Builds the text as it would be after the insert replaces the selection. For example, with
    // MaxLength 5, "abcd" with "b" selected and "xy" inserted gives "axycd", 5 characters, which
    // fits.
    t.replace(start, line_->SelEnd() - start, Vcl::ToQString(insert));
    return GraphemeCount(Vcl::FromQString(t)) <= maxLength_;
}

// Types a commit from an input method, or a key carrying several characters. Each character goes
// through WM_CHAR, so key handlers and MaxLength apply. A ranged commit first selects the range it
// replaces, and a commit that changes nothing restores the caret and selection.
void TCustomEdit::TypeCommitted(const AnsiString& text, bool ranged, int start, int length) {
    TDestroyWatch watch(this);
    const QString before = line_->Whole();
    const qsizetype caret = line_->Caret(), anchor = line_->Anchor();
    const qsizetype selStart = line_->HasSelection() ? line_->SelStart() : -1;
    const qsizetype selLength = line_->SelEnd() - line_->SelStart();
    QString typed = Vcl::ToQString(text);
    // Control characters and DEL are dropped, as NativeChar would refuse them anyway.
    typed.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    bool rangeEmpty = true;
    if (ranged) {
        // As the toolkit's line edit counts it: from the caret once the selection is gone, in
        // UTF-16 units. A range that meets the selection is replaced together with it in one step,
        // so a commit the control refuses leaves both; one apart from it follows its deletion.
        qint64 size = before.size();
        qint64 first = selStart >= 0 ? selStart : caret;
        const qint64 gone = selStart >= 0 ? selLength : 0;
        // For example, with size 10, no selection, the caret at 6, start -2 and length 2: the
        // range is 4..6 and it reaches the caret, so 4..6 is selected and replaced. With 6..8
        // selected, start -1 and length 1 give 5..6, which meets the selection, so 'to' becomes 8
        // and 5..8 goes in one step.
        qint64 from = std::clamp<qint64>(first + start, 0, size - gone);
        qint64 to = std::clamp<qint64>(from + std::max(0, length), from, size - gone);
        if (from <= first && first <= to) {
            to += gone;
        } else if (gone > 0) {
            // The range lies apart from the selection, so the selection is deleted first and the
            // range is computed again on the shorter text.
            Perform(WM_CLEAR);
            if (watch.Destroyed()) return;
            size = line_->Size();
            first = line_->SelStart();
            from = std::clamp<qint64>(first + start, 0, size);
            to = std::clamp<qint64>(from + std::max(0, length), from, size);
        }
        // Whole characters: never half of a pair.
        const auto paired = [this](qint64 at) {
            return line_->At(at).isLowSurrogate() && line_->At(at - 1).isHighSurrogate();
        };
        // Both ends move outward so the range never splits a surrogate pair.
        if (from > 0 && from < size && paired(from)) --from;
        if (to > 0 && to < size && paired(to)) ++to;
        line_->Select(from, to);
        rangeEmpty = to == from;
    }
    if (typed.isEmpty()) {
        // An empty commit with a range just deletes it.
        if (!rangeEmpty) Perform(WM_CLEAR);
    } else if (FitsMaxLength(Vcl::FromQString(typed))) {
        for (const char32_t c : typed.toUcs4()) {
            // lParam 1 is a repeat count of one. WndProc lets each character's handlers change or
            // drop it.
            TMessage m{WM_CHAR, static_cast<WPARAM>(c), 1, 0};
            WndProc(m);
            if (watch.Destroyed()) return;
        }
    }
    if (watch.Destroyed() || !ranged || line_->Whole() != before) return;
    // Nothing was taken: the caret and selection go back to where they were.
    line_->Select(anchor, caret);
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
    // Any nonzero character switches on Qt's password echo; the character itself is not passed to
    // the line edit.
    edit_->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

int TCustomEdit::GetSelStart() const {
    // The selection start in UTF-16 units of the whole text, turned into a character index.
    return Count(line_->Characters(line_->SelStart()));
}

void TCustomEdit::SetSelStart(int v) {
    // A negative start counts as 0; the selection becomes an empty caret there.
    const qsizetype at = line_->Unit(std::max(0, v));
    line_->Select(at, at);
}

int TCustomEdit::GetSelLength() const {
    if (!line_->HasSelection()) return 0;
    // The length in characters is the difference between the character indices of the two ends.
    return Count(line_->Characters(line_->SelEnd()) - line_->Characters(line_->SelStart()));
}

void TCustomEdit::SetSelLength(int v) {
    const int start = GetSelStart();
    // Counts v characters from the current start. The sum is formed in qsizetype, so start + v
    // cannot overflow int.
    line_->Select(line_->Unit(start), line_->Unit(static_cast<qsizetype>(start) + std::max(0, v)));
}

AnsiString TCustomEdit::GetSelText() const {
    return Vcl::FromQString(line_->Selected());
}

void TCustomEdit::SelectAll() {
    line_->Select(0, line_->Size());
}

bool TCustomEdit::CanUndo() const {
    // Undo is available from either the line edit's history or the whole-text history in line_.
    return edit_->isUndoAvailable() || line_->CanUndo();
}

void TCustomEdit::Undo() {
    // The line edit's history first: it holds only changes made after one on the whole text.
    if (edit_->isUndoAvailable()) return edit_->undo();
    if (!line_->CanUndo()) return;
    TDestroyWatch watch(this);
    line_->Undo();
    EditTextChanged();
    // The undone text counts as modified when the control survives the change handlers.
    if (!watch.Destroyed()) modified_ = true;
}

void TCustomEdit::SetFocus() {
    // Makes the edit the form's active control first. OtherFocusReason then counts as entering in
    // focusInEvent, so AutoSelect applies.
    if (TCustomForm* f = GetParentForm()) f->SetActiveControl(this);
    edit_->setFocus(Qt::OtherFocusReason);
}

void TCustomEdit::SetTextAlignment(TAlignment a) {
    textAlignment_ = a;
    // The text is always centred vertically; only the horizontal alignment follows the property.
    Qt::Alignment h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    edit_->setAlignment(h | Qt::AlignVCenter);
}

void TCustomEdit::SetBevelKind(TBevelKind v) {
    if (v == bevelKind_) return;
    bevelKind_ = v;
    // Bevel changes move the text margins and repaint the bevel.
    UpdateWidgetGeometry();
    edit_->update();
}

void TCustomEdit::SetBevelEdges(TBevelEdges v) {
    // Bits outside BevelEdgesAll are dropped before comparing, so they never cause a change.
    v &= BevelEdgesAll;
    if (v == bevelEdges_) return;
    bevelEdges_ = v;
    UpdateWidgetGeometry();
    edit_->update();
}

void TCustomEdit::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    UpdateWidgetGeometry();
    edit_->update();
}

void TCustomEdit::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    UpdateWidgetGeometry();
    edit_->update();
}

TRect TCustomEdit::BevelInsets() const {
    if (bevelKind_ == bkNone) return TRect(0, 0, 0, 0);
    // Each edge is one pixel per cut that is not bvNone, or 1 for bkFlat. For example, inner and
    // outer both set on all edges give 2 on each side; edges not in the set give 0.
    int w = (bevelInner_ != bvNone ? 1 : 0) + (bevelOuter_ != bvNone ? 1 : 0);
    if (bevelKind_ == bkFlat) w = 1;
    auto has = [this](TBevelEdge e) { return (bevelEdges_ & (1u << e)) != 0; };
    return TRect(has(beLeft) ? w : 0, has(beTop) ? w : 0, has(beRight) ? w : 0, has(beBottom) ? w : 0);
}

void TCustomEdit::PaintBevel(TCanvas* canvas) {
    if (bevelKind_ == bkNone) return;
    auto has = [this](TBevelEdge e) { return (bevelEdges_ & (1u << e)) != 0; };
    TRect r(0, 0, width_, height_);
    // One ring per cut, outer first: lowered shows dark top-left and light bottom-right.
    auto ring = [&](TBevelCut cut, TColor dark, TColor light) {
        if (cut == bvNone) return;
        // A raised cut swaps the colours, and bvSpace draws both sides in the face colour.
        const TColor tl = cut == bvRaised ? light : cut == bvSpace ? clBtnFace : dark;
        const TColor br = cut == bvRaised ? dark : cut == bvSpace ? clBtnFace : light;
        TCanvas& c = *canvas;
        c.GetPen()->SetWidth(1);
        c.GetPen()->SetStyle(psSolid);
        if (has(beTop)) {
            c.GetPen()->SetColor(tl);
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Right, r.Top);
        }
        if (has(beLeft)) {
            c.GetPen()->SetColor(tl);
            c.MoveTo(r.Left, r.Top);
            c.LineTo(r.Left, r.Bottom);
        }
        if (has(beBottom)) {
            c.GetPen()->SetColor(br);
            // Right and Bottom are exclusive, so the lines go one pixel inside them.
            c.MoveTo(r.Left, r.Bottom - 1);
            c.LineTo(r.Right, r.Bottom - 1);
        }
        if (has(beRight)) {
            c.GetPen()->SetColor(br);
            c.MoveTo(r.Right - 1, r.Top);
            c.LineTo(r.Right - 1, r.Bottom);
        }
        // Only edges that were drawn move inward for the next ring.
        if (has(beLeft)) ++r.Left;
        if (has(beTop)) ++r.Top;
        if (has(beRight)) --r.Right;
        if (has(beBottom)) --r.Bottom;
    };
    if (bevelKind_ == bkFlat) {
        // A flat bevel is a single ring in the window frame colour.
        ring(bvLowered, clWindowFrame, clWindowFrame);
        return;
    }
    ring(bevelOuter_, clBtnShadow, clBtnHighlight);
    // bkSoft draws the inner ring in shadow and face colours; other kinds use the dark shadow and
    // light 3D colours.
    ring(bevelInner_, bevelKind_ == bkSoft ? clBtnShadow : cl3DDkShadow,
         bevelKind_ == bkSoft ? clBtnFace : cl3DLight);
}

void TCustomEdit::SetTransparentBackground(bool v) {
    if (v == transparentBackground_) return;
    transparentBackground_ = v;
    // ColorChanged applies the transparency to the palette and widget.
    ColorChanged();
}

TRect TCustomEdit::GetTextRect() const {
    // Once SetTextRect has been called, its rectangle is used; otherwise it is the client area
    // minus the bevel insets.
    if (customTextRect_) return textRect_;
    const TRect b = BevelInsets();
    return TRect(b.Left, b.Top, width_ - b.Right, height_ - b.Bottom);
}

void TCustomEdit::SetTextRect(const TRect& r) {
    textRect_ = r;
    customTextRect_ = true;
    UpdateWidgetGeometry();
}

int TCustomEdit::CharFromPos(int x, int y) const {
    // The point is made relative to the line edit, which gives a unit in the laid-out part. Base
    // adds that part's start in the whole text, and the result is a character index.
    const int u = edit_->cursorPositionAt(QPoint(x - edit_->x(), y - edit_->y()));
    return Count(line_->Characters(line_->Base() + u));
}

TPoint TCustomEdit::PosFromChar(int index) const {
    // The caret's place at that index, the selection kept as it was. An index outside the part of
    // a long text laid out stands at that part's end.
    const bool sel = edit_->hasSelectedText();
    const int start = edit_->selectionStart();
    const int length = static_cast<int>(edit_->selectedText().size());
    const int caret = edit_->cursorPosition();
    const qsizetype at = line_->Unit(std::max(0, index)) - line_->Base();
    // The blocker keeps the temporary caret moves from reaching line_ through
    // cursorPositionChanged and selectionChanged.
    const QSignalBlocker block(edit_);
    edit_->setCursorPosition(static_cast<int>(std::clamp<qsizetype>(at, 0, edit_->text().size())));
    const QRect r = edit_->CaretRect();
    if (sel)
        edit_->setSelection(caret == start ? start + length : start, caret == start ? -length : length);
    else
        edit_->setCursorPosition(caret);
    // Returns the x centre and the top of the caret, in control coordinates.
    return TPoint(r.center().x() + edit_->x(), r.top() + edit_->y());
}

TPopupMenu* TCustomEdit::GetStandardMenu() {
    // The menu is built once and owned by the control. Its items go through Perform, so read-only
    // and password rules apply to them as to keys.
    if (standardMenu_) return standardMenu_;
    standardMenu_ = new TPopupMenu(this);
    auto add = [this](const char* caption, std::function<void()> run) {
        auto* item = new TMenuItem(standardMenu_);
        item->SetCaption(caption);
        item->OnClick = [run](TObject*) { run(); };
        standardMenu_->GetItems()->Add(item);
    };
    add("&Undo", [this] { Undo(); });
    add("-", [] {});
    add("Cu&t", [this] { Perform(WM_CUT); });
    add("&Copy", [this] { Perform(WM_COPY); });
    add("&Paste", [this] { Perform(WM_PASTE); });
    add("&Delete", [this] { Perform(WM_CLEAR); });
    add("-", [] {});
    add("Select &All", [this] { SelectAll(); });
    return standardMenu_;
}

void TCustomEdit::KeyEvent(void* qtKeyEvent) {
    auto* e = static_cast<QKeyEvent*>(qtKeyEvent);
    const TKeyTranslation k = TranslateKeyEvent(e);
    const WORD vk = k.VirtualKey;
    const Qt::KeyboardModifiers mods = e->modifiers();
    unsigned code = static_cast<unsigned char>(k.Char);
    // Ctrl+Return types code 10.
    if (vk == VK_RETURN && (mods & Qt::ControlModifier)) code = 10;
    if (code == 0 && !e->text().isEmpty()) {
        // When the translation gives no ASCII character, the key's first non-ASCII code point is
        // used as the character code.
        const char32_t c = e->text().toUcs4().value(0);
        if (c >= 0x80) code = static_cast<unsigned>(c);
    }
    // Alt combinations have no character phase; Alt with a letter goes to the form's accelerators
    // below.
    const bool charPhase = HasCharPhase(code) && !(mods & Qt::AltModifier);
    const bool several = e->text().toUcs4().size() > 1 && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    // The key data holds a repeat count of 1 and the scan code in bits 16 up.
    const LPARAM data = static_cast<LPARAM>(1u | (ScanCode(vk, mods & Qt::KeypadModifier) << 16));
    TDestroyWatch watch(this);
    // NativeKeyDown sets focusMoved_ when Tab moved focus, and then no character is typed.
    focusMoved_ = false;
    // Return and Escape are offered to the control first. When it does not want them and
    // WM_GETDLGCODE lacks DLGC_WANTALLKEYS, the form's CM_DIALOGKEY gets them, and a nonzero
    // answer consumes the key.
    const bool special = (vk == VK_RETURN || vk == VK_ESCAPE) && Perform(CM_WANTSPECIALKEY, vk) == 0;
    if (watch.Destroyed()) return;
    if (special && !(Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS)) {
        TCustomForm* form = GetParentForm();
        const unsigned shiftBits = ((mods & Qt::ShiftModifier) ? ssShift : 0u) |
                                   ((mods & Qt::ControlModifier) ? ssCtrl : 0u) |
                                   ((mods & Qt::AltModifier) ? ssAlt : 0u);
        if (form && form->Perform(CM_DIALOGKEY, vk, static_cast<LPARAM>(shiftBits)) != 0) return;
        if (watch.Destroyed()) return;
    }
    // Keys without a virtual key skip the key-down phase.
    if (vk != 0) {
        TMessage m{WM_KEYDOWN, vk, data, 0};
        WndProc(m);
        if (watch.Destroyed()) return;
    }
    if (several && !focusMoved_) {
        // A key that carries several characters (a composed sequence) types them all, as a commit.
        TypeCommitted(Vcl::FromQString(e->text()), false, 0, 0);
    } else if (charPhase && !focusMoved_) {
        TMessage m{WM_CHAR, code, data, 0};
        WndProc(m);
    } else if ((mods & Qt::AltModifier) && static_cast<unsigned char>(k.Char) > ' ') {
        // Alt and a letter: the form's accelerators.
        if (TCustomForm* form = GetParentForm()) form->Perform(CM_DIALOGCHAR, static_cast<BYTE>(k.Char));
    }
}

// The key-down default action. Tab moves focus; Insert and Delete with modifiers use the
// clipboard; Backspace, Return and Escape do nothing here. Any other key is replayed to the line
// edit as a Qt key event built from the current modifiers.
void TCustomEdit::NativeKeyDown(WORD key) {
    const TShiftState shift = Vcl::KeyboardShiftState();
    const bool ctrl = shift.Contains(ssCtrl), sh = shift.Contains(ssShift), alt = shift.Contains(ssAlt);
    switch (key) {
    case VK_TAB:
        // Ctrl or Alt with Tab leaves focus where it is.
        if (!ctrl && !alt) focusMoved_ = edit_->MoveFocus(!sh);
        return;
    case VK_INSERT:
        // Shift+Insert pastes and Ctrl+Insert copies; other combinations do nothing.
        if (sh && !ctrl)
            Perform(WM_PASTE);
        else if (ctrl && !sh)
            Perform(WM_COPY);
        return;
    case VK_DELETE:
        if (sh) {
            Perform(WM_CUT);
            return;
        }
        break;
    case VK_BACK:
    case VK_RETURN:
    case VK_ESCAPE:
        return;
    default:
        break;
    }
    const int qtKey = QtKeyFromVirtualKey(key);
    // A key with no Qt equivalent does nothing.
    if (qtKey == 0) return;
    // Keys that type a character act in the character phase.
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde &&
        (!ctrl || qtKey == Qt::Key_C || qtKey == Qt::Key_V || qtKey == Qt::Key_X))
        return;
    Qt::KeyboardModifiers mods;
    if (sh) mods |= Qt::ShiftModifier;
    if (ctrl) mods |= Qt::ControlModifier;
    if (alt) mods |= Qt::AltModifier;
    QKeyEvent ev(QEvent::KeyPress, qtKey, mods, QString());
    // When the line edit has no history of its own, undo falls back to line_'s whole-text history.
    if (ev.matches(QKeySequence::Undo) && !edit_->isUndoAvailable() && line_->CanUndo()) return Undo();
    line_->MakeRoom();
    // When line_ is split, keys that act on the whole text are handled there and do not reach the
    // line edit.
    if (WholeTextKey(key, &ev)) return;
    const QString before = edit_->text();
    // A password's layout steps by UTF-16 unit: Delete takes a whole pair here, and a caret moved
    // into a pair goes on to its edge, so no character is ever cut in half.
    const int at = edit_->cursorPosition();
    if (key == VK_DELETE && !edit_->hasSelectedText() && !ctrl && at + 1 < before.size() &&
        before.at(at).isHighSurrogate() && before.at(at + 1).isLowSurrogate()) {
        if (readOnly_) return;
        edit_->setSelection(at, 2);
        Edited([this] { edit_->del(); });
        return;
    }
    // Shift extends a selection: one reaching out of the part laid out keeps its far end.
    TDestroyWatch watch(this);
    if (sh)
        line_->ExtendOuter([&] { edit_->NativeKey(&ev); });
    else
        edit_->NativeKey(&ev);
    if (watch.Destroyed()) return;
    const QString now = edit_->text();
    const int caret = edit_->cursorPosition();
    // A caret left between the halves of a pair moves on, forward for keys that go right or down
    // and backward otherwise.
    if (caret > 0 && caret < now.size() && now.at(caret).isLowSurrogate() &&
        now.at(caret - 1).isHighSurrogate()) {
        if (key == VK_RIGHT || key == VK_END || key == VK_DOWN || key == VK_NEXT)
            edit_->cursorForward(sh, 1);
        else
            edit_->cursorBackward(sh, 1);
    }
    // Only a key that changed the text marks the edit as modified.
    if (now != before) modified_ = true;
}

bool TCustomEdit::WholeTextKey(WORD key, const void* qtKeyEvent) {
    // The whole-text handling applies only while the text is split across the laid-out part.
    if (!line_->Split()) return false;
    const auto* e = static_cast<const QKeyEvent*>(qtKeyEvent);
    const auto is = [e](QKeySequence::StandardKey k) { return e->matches(k); };
    const qsizetype size = line_->Size();
    if (is(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::MoveToStartOfBlock) ||
               is(QKeySequence::MoveToStartOfDocument)) {
        line_->Select(0, 0);
    } else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::MoveToEndOfBlock) ||
               is(QKeySequence::MoveToEndOfDocument)) {
        line_->Select(size, size);
    } else if (is(QKeySequence::SelectStartOfLine) || is(QKeySequence::SelectStartOfBlock) ||
               is(QKeySequence::SelectStartOfDocument)) {
        // The anchor stays and the caret goes to the start of the whole text, so the selection
        // covers it up to the anchor.
        line_->Select(line_->Anchor(), 0);
    } else if (is(QKeySequence::SelectEndOfLine) || is(QKeySequence::SelectEndOfBlock) ||
               is(QKeySequence::SelectEndOfDocument)) {
        line_->Select(line_->Anchor(), size);
    } else if (is(QKeySequence::DeleteEndOfLine) || is(QKeySequence::DeleteCompleteLine) ||
               (line_->Outer() && key == VK_DELETE)) {
        // A read-only edit consumes these keys without changing anything.
        if (readOnly_) return true;
        if (!line_->Outer()) {
            const qsizetype caret = line_->Caret();
            // Delete-complete-line selects from 0, delete-to-end from the caret, each up to the
            // end of the whole text.
            line_->Select(is(QKeySequence::DeleteCompleteLine) ? 0 : caret, size);
        }
        if (line_->HasSelection()) ReplaceSelection(QString());
    } else {
        return false;
    }
    return true;
}

// Runs an edit on the line edit and marks the text modified only when the control survives the
// change handlers.
void TCustomEdit::Edited(const std::function<void()>& edit) {
    TDestroyWatch watch(this);
    edit();
    if (!watch.Destroyed()) modified_ = true;
}

void TCustomEdit::NativeChar(unsigned code) {
    switch (code) {
    // Ctrl+C, Ctrl+V and Ctrl+X arrive as codes 3, 22 and 24.
    case 3:
        Perform(WM_COPY);
        return;
    case 22:
        Perform(WM_PASTE);
        return;
    case 24:
        Perform(WM_CUT);
        return;
    case 8:
        if (readOnly_) return;
        // With the selection reaching outside the laid-out part, Backspace deletes that selection
        // on the whole text.
        if (line_->Outer()) return ReplaceSelection(QString());
        line_->MakeRoom();
        if (!edit_->hasSelectedText()) {
            // The whole character before the caret, also where the layout steps by UTF-16 unit.
            const QString t = edit_->text();
            const int at = edit_->cursorPosition();
            if (at >= 2 && t.at(at - 1).isLowSurrogate() && t.at(at - 2).isHighSurrogate())
                edit_->setSelection(at, -2);
        }
        Edited([this] { edit_->backspace(); });
        return;
    default:
        // Control codes, DEL, values past U+10FFFF and surrogate code points are not typed;
        // neither is anything in a read-only edit.
        if (code < 32 || code == 127 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || readOnly_)
            return;
        // One code point becomes one or two UTF-16 units.
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        if (!FitsMaxLength(Vcl::FromQString(one))) return;
        if (line_->Outer()) return ReplaceSelection(one);
        Edited([&] { edit_->insert(one); });
        return;
    }
}

// A left press puts the caret at the point and focuses the edit as a mouse press does; the press
// then reaches the mouse events.
void TCustomEdit::DefaultHandler(TMessage& msg) {
    switch (msg.Msg) {
    case WM_KEYDOWN: {
        TDestroyWatch watch(this);
        TWinControl::DefaultHandler(msg);
        // The base handler runs the key-down handlers first. One that sets the key to 0 stops the
        // native action.
        if (!watch.Destroyed() && msg.WParam != 0) NativeKeyDown(static_cast<WORD>(msg.WParam));
        return;
    }
    case WM_CHAR: {
        TDestroyWatch watch(this);
        // Only codes below 0x80 go to the base handler; higher code points go straight to
        // NativeChar.
        if (msg.WParam < 0x80) TWinControl::DefaultHandler(msg);
        if (!watch.Destroyed() && msg.WParam != 0) NativeChar(static_cast<unsigned>(msg.WParam));
        return;
    }
    case WM_COPY:
        // A password edit never copies.
        if (!passwordChar_ && line_->HasSelection()) SetClipboardText(Vcl::FromQString(line_->Selected()));
        return;
    case WM_CUT:
        if (passwordChar_ || readOnly_ || !line_->HasSelection()) return;
        SetClipboardText(Vcl::FromQString(line_->Selected()));
        if (line_->Outer()) return ReplaceSelection(QString());
        Edited([this] { edit_->del(); });
        return;
    case WM_PASTE: {
        if (readOnly_) return;
        AnsiString clip = GetClipboardText();
        // Only the clipboard's first line is pasted.
        const std::size_t br = clip.find_first_of("\r\n");
        if (br != AnsiString::npos) clip.erase(br);
        // Taken whole or not at all: a paste never ends in half of what the user sees.
        if (clip.empty() || !FitsMaxLength(clip)) return;
        const QString t = Vcl::ToQString(clip);
        // A text that grows long goes in on the whole text, not through the line edit.
        if (line_->Split() ||
            line_->Size() - (line_->SelEnd() - line_->SelStart()) + t.size() > line_->Span())
            return ReplaceSelection(t);
        Edited([&] { edit_->insert(t); });
        return;
    }
    case WM_CLEAR:
        if (readOnly_ || !line_->HasSelection()) return;
        if (line_->Outer()) return ReplaceSelection(QString());
        Edited([this] { edit_->del(); });
        return;
    case CN_COMMAND:
        // Only EN_CHANGE is acted on, and it fires Change.
        if (HIWORD(msg.WParam) == EN_CHANGE) Change();
        return;
    default:
        break;
    }
    // A Qt event left by TLineEdit::Mouse reaches QLineEdit's own handling here, after the
    // control's mouse handlers have run. It is cleared first so that it is used only once.
    if (pendingMouse_ &&
        (msg.Msg == WM_LBUTTONDOWN || msg.Msg == WM_LBUTTONUP || msg.Msg == WM_MOUSEMOVE ||
         msg.Msg == WM_LBUTTONDBLCLK || msg.Msg == WM_RBUTTONDOWN || msg.Msg == WM_RBUTTONUP)) {
        auto* e = static_cast<QMouseEvent*>(pendingMouse_);
        pendingMouse_ = nullptr;
        TDestroyWatch watch(this);
        // Shift extends a selection: one reaching out of the part laid out keeps its far end.
        if (e->modifiers() & Qt::ShiftModifier)
            line_->ExtendOuter([&] { edit_->NativeMouse(e); });
        else
            edit_->NativeMouse(e);
        if (watch.Destroyed()) return;
    } else if (msg.Msg == WM_LBUTTONDOWN && GetEnabled()) {
        const QPoint at(GET_X_LPARAM(msg.LParam) - edit_->x(), GET_Y_LPARAM(msg.LParam) - edit_->y());
        edit_->setCursorPosition(edit_->cursorPositionAt(at));
        if (!edit_->hasFocus()) edit_->setFocus(Qt::MouseFocusReason); // keeps the caret
    }
    TWinControl::DefaultHandler(msg);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// Empty hook run before the line edit paints; subclasses may draw under the text.
void TCustomEdit::PaintBackground(TCanvas*) {}

void TCustomEdit::PaintOverlay(TCanvas* canvas) {
    PaintBevel(canvas);
}

void TCustomEdit::MouseEnter() {
    mouseIn_ = true;
    TWinControl::MouseEnter();
}

void TCustomEdit::MouseLeave() {
    mouseIn_ = false;
    TWinControl::MouseLeave();
}

void TCustomEdit::FontChanged() {
    TWinControl::FontChanged();
    edit_->setFont(Vcl::ToQFont(font_.get()));
    QPalette pal = edit_->palette();
    // The font colour reaches the line edit through the palette's Text role.
    pal.setColor(QPalette::Text, Vcl::ToQColor(font_->GetColor()));
    edit_->setPalette(pal);
}

void TCustomEdit::ColorChanged() {
    TWinControl::ColorChanged();
    QPalette pal = edit_->palette();
    // With TransparentBackground, the Base role is transparent and the widget draws no system
    // background, so what lies behind shows through.
    pal.setColor(QPalette::Base, transparentBackground_ ? QColor(Qt::transparent) : Vcl::ToQColor(color_));
    edit_->setPalette(pal);
    edit_->setAutoFillBackground(false);
    widget_->setAttribute(Qt::WA_NoSystemBackground, transparentBackground_);
    widget_->update();
}

void TCustomEdit::EnabledChanged() {
    TWinControl::EnabledChanged();
    edit_->setEnabled(enabled_);
}

void TCustomEdit::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    edit_->setGeometry(0, 0, width_, height_);
    const TRect r = GetTextRect();
    // The margins are the text rectangle's distances from each edge; right and bottom never go
    // below 0.
    edit_->setTextMargins(r.Left, r.Top, std::max(0, width_ - r.Right), std::max(0, height_ - r.Bottom));
}

VCL_REGISTER_CLASS(TEdit) {
    Vcl::PublishEditProps(b);
    b.String("Text", &TEdit::GetText, &TEdit::SetText).Event("OnChange", &TEdit::OnChange);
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
    // The modal result is set on the parent form before OnClick runs.
    if (modalResult_ != mrNone) {
        if (TCustomForm* f = GetParentForm()) f->SetModalResult(modalResult_);
    }
    TButtonControl::Click();
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Only a left press on an enabled button draws it pressed.
    if (button == mbLeft && enabled_) {
        pressed_ = true;
        Invalidate();
    }
    TButtonControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Any release ends the pressed look, wherever the mouse is.
    if (pressed_) {
        pressed_ = false;
        Invalidate();
    }
    TButtonControl::MouseUp(button, shift, x, y);
}

void TButton::WidgetPaint(QPainter& p, const TRect&) {
    QRect r(0, 0, width_, height_);
    p.fillRect(r, Vcl::ToQColor(color_));
    // The default button gets an outer frame line, and the rest is drawn one pixel inside it.
    if (default_) {
        p.setPen(Vcl::ToQColor(clWindowFrame));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    // A pressed button is drawn flat with a shadow line, and its text moves one pixel down and
    // right.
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
    // A disabled button is drawn embossed: a highlight copy one pixel down and right, then the
    // text in the shadow colour.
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
        // The dotted focus rectangle is inset 4 pixels from the edges.
        p.drawRect(QRect(0, 0, width_, height_).adjusted(4, 4, -5, -5));
    }
}
