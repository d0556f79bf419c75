// Controls: the widget bridge, TControl, TWinControl (children, alignment, focus, handle),
// TCustomControl (backing bitmap) and TGraphicControl.
//
// Sections: conversions - the widget - cursor names and size constraints - TControl
// - TWinControl - TCustomControl - TGraphicControl.
#include "vcl/Controls.h"

#include "gdi/GdiQt.h"
#include "testing/Probes.h"
#include "user/UserQt.h"
#include "vcl/ControlsQt.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cctype>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Conversions

QString Vcl::ToQString(const AnsiString& s) {
    // The AnsiString's bytes are read as UTF-8, and its length is passed explicitly, so embedded
    // zero bytes are kept and no terminator is needed.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The inverse of ToQString: re-encodes as UTF-8, so valid UTF-8 text makes the round trip
// unchanged.
AnsiString Vcl::FromQString(const QString& s) {
    return s.toUtf8().toStdString();
}

// ColorToRGB resolves system colors such as clBtnFace to their current RGB value before the value
// is split into components. The resulting QColor is fully opaque.
QColor Vcl::ToQColor(TColor c) {
    TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(static_cast<COLORREF>(rgb)), GetGValue(static_cast<COLORREF>(rgb)),
                  GetBValue(static_cast<COLORREF>(rgb)));
}

QFont Vcl::ToQFont(const TFont* font) {
    // The GDI layer knows the font substitutions; its handle gives the Qt font.
    return QtFontOf(const_cast<TFont*>(font)->GetHandle());
}

// Removes accelerator markers: a single '&' is dropped and "&&" becomes one literal '&'. For
// example, "&File && Edit" gives "File & Edit", and a lone trailing '&' is simply dropped.
AnsiString Vcl::StripAccelChars(const AnsiString& s) {
    AnsiString out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // The doubled ampersand is consumed as a pair, so "&&&X" gives "&X" and not "&&X".
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// Draws a one-pixel frame on the rectangle's inclusive edges. The top and left edges get the first
// color and the bottom and right edges the second; raised swaps the two, so a raised frame looks
// lit from the top left.
void Vcl::Draw3DFrame(QPainter& p, const QRect& r, bool raised, bool outer) {
    QColor light = ToQColor(outer ? clBtnHighlight : cl3DLight);
    QColor dark = ToQColor(outer ? cl3DDkShadow : clBtnShadow);
    // An inner frame always uses the button highlight and shadow; only the outer frame uses the
    // dark 3D shadow.
    if (!outer) light = ToQColor(clBtnHighlight), dark = ToQColor(clBtnShadow);
    QColor tl = raised ? light : dark;
    QColor br = raised ? dark : light;
    p.setPen(tl);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(br);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Renders the widget and its child widgets into the painter with the widget's top-left at (x, y).
// An empty QRegion means the whole widget.
void Vcl::RenderWidget(QWidget* w, QPainter& p, int x, int y) {
    w->render(&p, QPoint(x, y), QRegion(), QWidget::DrawChildren);
}

// Mouse message flags carry Shift, Ctrl and the buttons, but not Alt, so Alt is read from the
// current modifier state.
TShiftState Vcl::ShiftFromMouseFlags(WPARAM flags) {
    TShiftState s;
    if (flags & MK_SHIFT) s << ssShift;
    if (flags & MK_CONTROL) s << ssCtrl;
    if (flags & MK_LBUTTON) s << ssLeft;
    if (flags & MK_RBUTTON) s << ssRight;
    if (flags & MK_MBUTTON) s << ssMiddle;
    if (EventModifierDown(VK_MENU)) s << ssAlt;
    return s;
}

// Keyboard messages carry no shift flags, so every modifier comes from the current state, and no
// mouse buttons are reported.
TShiftState Vcl::KeyboardShiftState() {
    TShiftState s;
    if (EventModifierDown(VK_SHIFT)) s << ssShift;
    if (EventModifierDown(VK_CONTROL)) s << ssCtrl;
    if (EventModifierDown(VK_MENU)) s << ssAlt;
    return s;
}

namespace {
// QMouseEvent::buttons() lists the buttons held after the event, so on a release the released
// button is already absent from the flags. Alt is not encoded here.
WPARAM MouseFlags(const QMouseEvent* e) {
    WPARAM f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) f |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Packs x into the low 16 bits and y into the high 16, each truncated to 16 bits. For example, x =
// -1, y = 5 gives 0x0005FFFF. Coordinates outside the 16-bit signed range wrap.
LPARAM PointParam(int x, int y) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// Sign-extends the low word, so the 0xFFFF packed for -1 comes back as -1.
int ParamX(LPARAM l) {
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(l)));
}
// Same sign extension for the high word.
int ParamY(LPARAM l) {
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(l)));
}

// Only the three standard buttons map to messages. Any other button yields 0, and the callers drop
// the event on 0.
UINT ButtonMessage(Qt::MouseButton b, UINT left, UINT right, UINT middle) {
    if (b == Qt::LeftButton) return left;
    if (b == Qt::RightButton) return right;
    if (b == Qt::MiddleButton) return middle;
    return 0;
}

// Maps a built-in cursor id to a Qt shape. Anything not listed, crArrow and crDefault included,
// falls to the plain arrow.
Qt::CursorShape CursorShape(TCursor c) {
    switch (c) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    case crDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    // Both crNoDrop and crNo share the forbidden shape.
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crMultiDrag:
        return Qt::DragMoveCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}
} // namespace

namespace {
// Offers a typed character to the form as a dialog character: with Alt held, or, for a painted
// control that does not take characters, a plain printable one (native editors such as the edit
// box always take them). True when a control took it.
bool OfferDialogChar(TControl* control, char ch, bool alt, bool painted) {
    // Control characters and space are never offered. The cast to unsigned keeps bytes of 0x80 and
    // above, such as UTF-8 lead bytes, from counting as negative.
    if (static_cast<unsigned char>(ch) <= ' ') return false;
    // Without Alt, only a painted control that does not answer DLGC_WANTCHARS gives the character
    // to the form. WM_GETDLGCODE is asked only in that case.
    if (!alt && (!painted || (control->Perform(WM_GETDLGCODE) & DLGC_WANTCHARS))) return false;
    TCustomForm* form = control->GetParentForm();
    // With no form, or when no control of the form answers with a nonzero result, the character
    // was not taken.
    return form && form->Perform(CM_DIALOGCHAR, static_cast<BYTE>(ch)) != 0;
}

// Key messages of a key event; painted: the event reached the control's own painted widget
// rather than a native editor inside it.
bool SendKeyMessagesFrom(TControl* control, QKeyEvent* e, bool press, bool painted) {
    // A VirtualKey of 0 means the key has no virtual-key code, and a Char of 0 means it types no
    // character.
    TKeyTranslation key = TranslateKeyEvent(e);
    WORD vk = key.VirtualKey;
    bool eaten = false;
    // A handler that frees the control ends the key: it counts as taken.
    TDestroyWatch watch(control);
    if (press) {
        // Return and Escape go first to the form's controls (default and cancel buttons) unless
        // the focused control wants every key.
        if ((vk == VK_RETURN || vk == VK_ESCAPE) && !(control->Perform(WM_GETDLGCODE) & DLGC_WANTALLKEYS)) {
            // The shift bits come from the event's own modifiers rather than from the global
            // state, because the form's handler receives them in LParam.
            TCustomForm* form = control->GetParentForm();
            const Qt::KeyboardModifiers mods = e->modifiers();
            const unsigned shiftBits = ((mods & Qt::ShiftModifier) ? ssShift : 0u) |
                                       ((mods & Qt::ControlModifier) ? ssCtrl : 0u) |
                                       ((mods & Qt::AltModifier) ? ssAlt : 0u);
            // A form that takes Return or Escape ends the key here: the control gets neither
            // WM_KEYDOWN nor WM_CHAR.
            if (form && form->Perform(CM_DIALOGKEY, vk, static_cast<LPARAM>(shiftBits)) != 0) return true;
        }
        if (vk != 0) {
            // TWinControl::DefaultHandler writes the key left by the OnKeyDown handlers back into
            // WParam. A handler that sets the key to 0 therefore eats it.
            TMessage m{WM_KEYDOWN, vk, 1, 0};
            control->WndProc(m);
            if (watch.Destroyed()) return true;
            // Eaten keys also suppress the WM_CHAR and the accelerator offer that follow.
            eaten = m.WParam == 0;
        }
        // Alt and Ctrl are read before the handlers run, since both gate the steps below.
        const bool alt = e->modifiers() & Qt::AltModifier;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        char ch = key.Char;
        // With Alt held, no WM_CHAR is sent; the character goes straight to the accelerator offer.
        if (!eaten && ch != 0 && !alt) {
            TMessage m{WM_CHAR, static_cast<BYTE>(ch), 1, 0};
            control->WndProc(m);
            if (watch.Destroyed()) return true;
            // An OnKeyPress handler may replace the character. The replaced character is the one
            // offered as an accelerator, and 0 means it was eaten.
            ch = static_cast<char>(m.WParam);
            eaten = ch == 0;
        }
        // What the key handlers left is offered as an accelerator.
        if (!eaten && ch != 0 && !ctrl && OfferDialogChar(control, ch, alt, painted)) eaten = true;
    } else if (vk != 0) {
        // A release sends only WM_KEYUP. It is eaten when a handler zeroed the key or freed the
        // control.
        TMessage m{WM_KEYUP, vk, 1, 0};
        control->WndProc(m);
        eaten = watch.Destroyed() || m.WParam == 0;
    }
    return eaten;
}
} // namespace

// The public entry treats the control as not painted, so a plain printable character reaches the
// form as an accelerator only with Alt held.
bool Vcl::SendKeyMessages(TControl* control, QKeyEvent* e, bool press) {
    return SendKeyMessagesFrom(control, e, press, false);
}

// Runs work and sends any exception to the application's handler instead of letting it unwind into
// the toolkit's event dispatch. The sender is null when work freed the control. Without an
// Application, the exception is dropped.
void Vcl::Guarded(TControl* control, const std::function<void()>& work) {
    TDestroyWatch watch(control);
    try {
        work();
    } catch (...) {
        if (Application) Application->HandleException(watch.Destroyed() ? nullptr : control);
    }
}

namespace {
// The number of live TWidgetCallScope objects. While it is nonzero, a widget callback such as a
// paint event is running somewhere on the stack.
int WidgetCallDepth = 0;
} // namespace

// Scopes nest: each one adds one and its destructor takes it back.
Vcl::TWidgetCallScope::TWidgetCallScope() {
    ++WidgetCallDepth;
}

Vcl::TWidgetCallScope::~TWidgetCallScope() {
    --WidgetCallDepth;
}

// Null is ignored. With no widget call on the stack, the widget is deleted at once. Otherwise it
// is hidden and deleted later from the event loop, so a widget whose own paint event is running is
// not deleted beneath it.
void Vcl::DisposeWidget(QWidget* widget) {
    if (!widget) return;
    if (WidgetCallDepth == 0) {
        delete widget;
        return;
    }
    widget->hide();
    widget->deleteLater();
}

// ---------------------------------------------------------------------------------------------
// The widget

TControlWidget::TControlWidget(TControl* control, QWidget* parent) : QWidget(parent), control_(control) {
    // Mouse tracking delivers moves without a held button, so WM_MOUSEMOVE and hover work.
    setMouseTracking(true);
    // The widget starts hidden; UpdateWidgetVisibility shows it once the control is visible and
    // has a parent.
    hide();
}

// After Detach, control_ is null and the widget paints nothing.
void TControlWidget::paintEvent(QPaintEvent* e) {
    if (!control_) return;
    QPainter p(this);
    QRect r = e->rect();
    Vcl::TWidgetCallScope scope;
    // The scope defers any DisposeWidget made by the paint handler until the event loop.
    painting_ = true;
    TControl* control = control_;
    // QRect's right() and bottom() are inclusive while TRect's are exclusive. For example, a dirty
    // rectangle at (0,0) of 10 by 5 has right() 9 and becomes TRect(0, 0, 10, 5).
    control->GuardedPaint(
        [&] { control->WidgetPaint(p, TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1)); });
    painting_ = false;
}

// Exceptions from the press are reported through Guarded and never reach the toolkit.
void TControlWidget::mousePressEvent(QMouseEvent* e) {
    Vcl::Guarded(control_, [&] { Press(e, false); });
}

// A press, or the second press of a quick pair (Qt sends it as a double-click instead of a press).
// Either may activate the form first. A control without csDoubleClicks gets a plain press.
void TControlWidget::Press(QMouseEvent* e, bool dbl) {
    // A detached widget no longer forwards presses.
    if (!control_) return;
    TDestroyWatch watch(control_);
    // A press on an inactive form first asks the form about WM_MOUSEACTIVATE.
    if (TCustomForm* form = control_->GetParentForm()) {
        if (!form->Active()) {
            // The activation handler may free the control; the watch catches that before control_
            // is used again.
            LRESULT r = form->Perform(WM_MOUSEACTIVATE, 0, 0);
            if (watch.Destroyed()) return;
            // The "eat" answers swallow the press, so the control gets no button message.
            if (r == MA_NOACTIVATEANDEAT || r == MA_ACTIVATEANDEAT) return;
        }
    }
    // A double-click on a control without csDoubleClicks is sent as a plain down message.
    dbl = dbl && (control_->GetControlStyle() & csDoubleClicks);
    UINT msg = dbl ? ButtonMessage(e->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
                   : ButtonMessage(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    // Buttons other than left, right and middle produce no message.
    if (!msg) return;
    // Widget coordinates are the control's client coordinates.
    QPoint p = e->position().toPoint();
    TMessage m{msg, MouseFlags(e), PointParam(p.x(), p.y()), 0};
    control_->WndProc(m);
}

// A release goes straight to the control, with no activation step.
void TControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!control_) return;
    // As with presses, other buttons are ignored.
    UINT msg = ButtonMessage(e->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
    if (!msg) return;
    QPoint p = e->position().toPoint();
    TMessage m{msg, MouseFlags(e), PointParam(p.x(), p.y()), 0};
    Vcl::Guarded(control_, [&] { control_->WndProc(m); });
}

// The toolkit's double-click replaces the second press, so it goes through Press with dbl set.
void TControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    Vcl::Guarded(control_, [&] { Press(e, true); });
}

void TControlWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!control_) return;
    QPoint p = e->position().toPoint();
    TMessage m{WM_MOUSEMOVE, MouseFlags(e), PointParam(p.x(), p.y()), 0};
    Vcl::Guarded(control_, [&] { control_->WndProc(m); });
}

// The key's messages; the widget is gone when the control was freed by them.
void TControlWidget::keyPressEvent(QKeyEvent* e) {
    // Once detached, the widget falls back to the toolkit's default handling, which lets the key
    // propagate to the parent widget.
    if (!control_) return QWidget::keyPressEvent(e);
    TControl* control = control_;
    TDestroyWatch watch(control);
    // eaten starts true, so a key whose handler threw is not passed on.
    bool eaten = true;
    Vcl::Guarded(control, [&] { eaten = SendKeyMessagesFrom(control, e, true, true); });
    // Only a key the control left untouched, on a widget that still exists, goes on to the parent
    // widget.
    if (!watch.Destroyed() && !eaten) QWidget::keyPressEvent(e);
}

// Releases use the non-painted path; the painted flag only matters for presses.
void TControlWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!control_) return QWidget::keyReleaseEvent(e);
    TControl* control = control_;
    TDestroyWatch watch(control);
    bool eaten = true;
    Vcl::Guarded(control, [&] { eaten = Vcl::SendKeyMessages(control, e, false); });
    if (!watch.Destroyed() && !eaten) QWidget::keyReleaseEvent(e);
}

// The toolkit's base handling runs first. Then the control gets WM_SETFOCUS, and the form is told
// which control now has focus, the control being passed in LParam.
void TControlWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (!control_) return;
    TControl* control = control_;
    Vcl::Guarded(control, [&] {
        TDestroyWatch watch(control);
        control->Perform(WM_SETFOCUS);
        if (watch.Destroyed()) return;
        // This is skipped when WM_SETFOCUS freed the control, since the pointer would dangle.
        if (TCustomForm* form = control->GetParentForm())
            form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    });
}

// Base handling runs first, then WM_KILLFOCUS, which reaches DoExit in a windowed control.
void TControlWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (control_) Vcl::Guarded(control_, [&] { control_->Perform(WM_KILLFOCUS); });
}

// The entry is forwarded as CM_MOUSEENTER, which DefaultHandler turns into MouseEnter.
void TControlWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (control_) Vcl::Guarded(control_, [&] { control_->Perform(CM_MOUSEENTER); });
}

// The exit is forwarded as CM_MOUSELEAVE, which DefaultHandler turns into MouseLeave.
void TControlWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (control_) Vcl::Guarded(control_, [&] { control_->Perform(CM_MOUSELEAVE); });
}

// The new widget size goes to the WidgetResized hook, which is empty in TControl.
void TControlWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (control_)
        Vcl::Guarded(control_, [&] { control_->WidgetResized(e->size().width(), e->size().height()); });
}

// Exceptions from the wheel are reported through Guarded.
void TControlWidget::wheelEvent(QWheelEvent* e) {
    Vcl::Guarded(control_, [&] { Wheel(e); });
}

void TControlWidget::Wheel(QWheelEvent* e) {
    if (!control_) return;
    // Windows sends the wheel to the focused window with screen coordinates; here the control
    // under the pointer gets it, and an unhandled wheel goes on to the parent.
    QPoint g = e->globalPosition().toPoint();
    // The vertical angle delta is in eighths of a degree, so one common wheel notch gives 120.
    int delta = e->angleDelta().y();
    // The delta goes, as a 16-bit value, into the high word of WParam. For example, -120 becomes
    // 0xFF88 there.
    WPARAM flags = (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
    if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    // The position is in screen coordinates, as the wheel message expects.
    TMessage m{WM_MOUSEWHEEL, flags, PointParam(g.x(), g.y()), 0};
    control_->WndProc(m);
    // A Result of 0 means nobody handled the wheel; ignoring the event lets the toolkit pass it to
    // the parent widget.
    if (m.Result == 0) e->ignore();
}

// The toolkit's generic event entry, overridden for the context-menu event and for Tab.
bool TControlWidget::event(QEvent* e) {
    // The context-menu event is swallowed because popups come from WM_RBUTTONUP. The toolkit would
    // otherwise raise its own menu as well.
    if (e->type() == QEvent::ContextMenu) return true; // popups come from WM_RBUTTONUP
    // Tab moves the focus unless the control asks for it (WM_GETDLGCODE answers DLGC_WANTTAB).
    if (e->type() == QEvent::KeyPress && control_) {
        // Tab and Backtab are handled here because the toolkit's base event handling uses them to
        // move the focus before keyPressEvent would see them.
        auto* k = static_cast<QKeyEvent*>(e);
        TControl* control = control_;
        TDestroyWatch watch(control);
        // wantTab stays false when the control is freed or its handler throws, so the base handler
        // then decides.
        bool wantTab = false;
        Vcl::Guarded(control, [&] {
            // WM_GETDLGCODE is asked only for Tab or Backtab.
            wantTab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                      (control->Perform(WM_GETDLGCODE) & DLGC_WANTTAB);
            if (wantTab && !watch.Destroyed()) SendKeyMessagesFrom(control, k, true, true);
        });
        // A control that wants Tab, or one that was freed, consumes the event; otherwise the base
        // handler moves the focus.
        if (wantTab || watch.Destroyed()) return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------------------------------------
// Cursor names and size constraints

const std::vector<std::pair<AnsiString, int>>& CursorNames() {
    // Built once, on first use. Two names map to crSizeAll, and a search by value in list order
    // meets "crSizeAll" first.
    static const std::vector<std::pair<AnsiString, int>> names = {{"crDefault", crDefault},
                                                                  {"crNone", crNone},
                                                                  {"crArrow", crArrow},
                                                                  {"crCross", crCross},
                                                                  {"crIBeam", crIBeam},
                                                                  {"crSizeNESW", crSizeNESW},
                                                                  {"crSizeNS", crSizeNS},
                                                                  {"crSizeNWSE", crSizeNWSE},
                                                                  {"crSizeWE", crSizeWE},
                                                                  {"crUpArrow", crUpArrow},
                                                                  {"crHourGlass", crHourGlass},
                                                                  {"crDrag", crDrag},
                                                                  {"crNoDrop", crNoDrop},
                                                                  {"crHSplit", crHSplit},
                                                                  {"crVSplit", crVSplit},
                                                                  {"crMultiDrag", crMultiDrag},
                                                                  {"crNo", crNo},
                                                                  {"crAppStart", crAppStart},
                                                                  {"crHelp", crHelp},
                                                                  {"crHandPoint", crHandPoint},
                                                                  {"crSizeAll", crSizeAll},
                                                                  {"crSize", crSizeAll}};
    return names;
}

// Streams the four limits as integer properties with default 0, where 0 means no limit.
VCL_REGISTER_CLASS(TSizeConstraints) {
    b.Int("MaxHeight", &TSizeConstraints::GetMaxHeight, &TSizeConstraints::SetMaxHeight, 0)
        .Int("MaxWidth", &TSizeConstraints::GetMaxWidth, &TSizeConstraints::SetMaxWidth, 0)
        .Int("MinHeight", &TSizeConstraints::GetMinHeight, &TSizeConstraints::SetMinHeight, 0)
        .Int("MinWidth", &TSizeConstraints::GetMinWidth, &TSizeConstraints::SetMinWidth, 0);
}

// The value is clamped to 0..CoordinateLimit, and an unchanged value fires no Changed.
void TSizeConstraints::SetMinWidth(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == minWidth_) return;
    minWidth_ = v;
    // A nonzero maximum below the new minimum is raised to it: with a maximum of 50, a minimum of
    // 80 makes the maximum 80. A maximum of 0 stays unlimited.
    if (maxWidth_ && maxWidth_ < minWidth_) maxWidth_ = minWidth_;
    Changed();
}
// The same rule for heights.
void TSizeConstraints::SetMinHeight(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == minHeight_) return;
    minHeight_ = v;
    if (maxHeight_ && maxHeight_ < minHeight_) maxHeight_ = minHeight_;
    Changed();
}
// A nonzero maximum pulls a larger minimum down to it: with a minimum of 80, a maximum of 50 makes
// the minimum 50. Setting 0 removes the limit and leaves the minimum as it is.
void TSizeConstraints::SetMaxWidth(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == maxWidth_) return;
    maxWidth_ = v;
    // The check on maxWidth_ keeps a maximum of 0 from dragging the minimum to 0.
    if (maxWidth_ && minWidth_ > maxWidth_) minWidth_ = maxWidth_;
    Changed();
}
void TSizeConstraints::SetMaxHeight(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == maxHeight_) return;
    maxHeight_ = v;
    if (maxHeight_ && minHeight_ > maxHeight_) minHeight_ = maxHeight_;
    Changed();
}
// Copies all four limits at once without clamping or reconciling them, then fires a single
// Changed.
void TSizeConstraints::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSizeConstraints*>(source)) {
        minWidth_ = s->minWidth_;
        minHeight_ = s->minHeight_;
        maxWidth_ = s->maxWidth_;
        maxHeight_ = s->maxHeight_;
        Changed();
        return;
    }
    // Any other source goes to the base Assign.
    TPersistent::Assign(source);
}
// Applies the maximum first and the minimum second. With a minimum of 20 and a maximum of 100, 150
// gives 100 and 5 gives 20; with a maximum of 0, 150 stays 150.
int TSizeConstraints::ClampWidth(int w) const {
    if (maxWidth_ > 0 && w > maxWidth_) w = maxWidth_;
    if (w < minWidth_) w = minWidth_;
    return w;
}
// The same for heights.
int TSizeConstraints::ClampHeight(int h) const {
    if (maxHeight_ > 0 && h > maxHeight_) h = maxHeight_;
    if (h < minHeight_) h = minHeight_;
    return h;
}
// TControl hooks this to reapply its current bounds.
void TSizeConstraints::Changed() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TControl

VCL_REGISTER_CLASS(TControl) {}

// The widget is created in the constructor, so every control has one from the start.
TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
    widget_ = new TControlWidget(this);
    // A font change made by someone other than ParentFontChanged ends the font's link to the
    // parent. Every change reaches FontChanged either way.
    font_->OnChange = [this](TObject*) {
        if (!settingParentFont_) parentFont_ = false;
        FontChanged();
    };
    // Changed limits are applied at once by passing the current bounds through SetBounds, which
    // clamps them.
    constraints_->OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
}

// The action link is dropped first, so the action stops notifying this control.
TControl::~TControl() {
    SetAction(nullptr);
    // Detaching stops the widget from forwarding events to the half-destroyed control.
    if (auto* w = dynamic_cast<TControlWidget*>(widget_)) w->Detach();
    // The widget goes from inside its parent's: moved out first, it would make the toolkit walk
    // the whole window's focus chain.
    QWidget* widget = std::exchange(widget_, nullptr);
    // widget_ is already null here, so RemoveControl skips reparenting the widget out of its
    // parent. The widget stays inside its parent until it is disposed.
    if (widget) widget->hide();
    if (parent_) parent_->RemoveControl(this);
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    // Deleted now, or later from the event loop when a widget call is running.
    Vcl::DisposeWidget(widget);
}

// Only the pointer is replaced; the widget that was there is not deleted here.
void TControl::SetWidget(QWidget* w) {
    widget_ = w;
}

// A freed popup menu clears the pointer, so a right-click cannot open a dangling menu.
void TControl::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    if (removing && component == popupMenu_) popupMenu_ = nullptr;
    // A dying action has already detached the link.
    if (removing && actionLink_ &&
        (!actionLink_->GetAction() || static_cast<TComponent*>(actionLink_->GetAction()) == component)) {
        // The link is deleted when its action is the component going away, or when it no longer
        // holds an action.
        delete actionLink_;
        actionLink_ = nullptr;
    }
}

// Assigning the same action returns at once; so does clearing when there is no link. A null action
// deletes the link.
void TControl::SetAction(TBasicAction* action) {
    TBasicAction* old = GetAction();
    // With no action and a link still present, the code goes on and deletes that link.
    if (action == old && (action || !actionLink_)) return;
    if (old) old->RemoveFreeNotification(this);
    if (!action) {
        delete actionLink_;
        actionLink_ = nullptr;
        return;
    }
    // The link is created on first use and reused for later actions.
    if (!actionLink_) actionLink_ = CreateActionLink();
    actionLink_->SetAction(action);
    // The free notification lets Notification drop the link if the action is freed first.
    action->FreeNotification(this);
    // While the action is loading, only properties still at their defaults are taken over.
    ActionChange(action, action->IsLoading());
}

TControlActionLink* TControl::CreateActionLink() {
    return new TControlActionLink(this);
}

// Actions that are not TCustomAction are ignored.
void TControl::ActionChange(TBasicAction* sender, bool checkDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    // With defaults checked, the caption is copied only when it is empty or equal to the
    // component's Name.
    if (!checkDefaults || GetCaption().empty() || GetCaption() == GetName()) SetCaption(a->GetCaption());
    // With defaults checked, Enabled and Visible are copied only while they are still true, their
    // defaults; the hint is copied only while it is empty.
    if (!checkDefaults || GetEnabled()) SetEnabled(a->GetEnabled());
    if (!checkDefaults || GetHint().empty()) SetHint(a->GetHint());
    if (!checkDefaults || GetVisible()) SetVisible(a->GetVisible());
}

// Only the first single '&' in the caption counts. The loop bound means a trailing '&' has no
// letter and is ignored. For example, charCode 'f' matches "&File" by case folding.
bool IsAccel(unsigned charCode, const AnsiString& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // A doubled ampersand is skipped as a whole so its second '&' is not read as a marker.
        if (caption[i + 1] == '&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        // The letter after the ampersand, a whole UTF-8 character, matched without regard to case
        // by Unicode's case mapping (as the edits map case).
        const QString letter = Vcl::ToQString(caption.substr(i + 1, 4));
        // Up to four bytes are taken, the longest UTF-8 sequence, and only the first code point is
        // compared. A charCode of 0 or beyond U+10FFFF never matches.
        if (letter.isEmpty() || charCode == 0 || charCode > 0x10FFFF) return false;
        // value(0) gives 0 if the conversion produced nothing.
        const char32_t a = letter.toUcs4().value(0);
        const auto c = static_cast<char32_t>(charCode);
        return a == c || QChar::toCaseFolded(a) == QChar::toCaseFolded(c) ||
               QChar::toUpper(a) == QChar::toUpper(c) || QChar::toLower(a) == QChar::toLower(c);
    }
    return false;
}

// Moving to a new parent removes the control from the old one first. InsertControl sets parent_.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // A control cannot be made its own parent; the attempt throws.
    if (parent == this) throw Exception("A control cannot be its own parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// The walk starts at the control itself, so a form returns itself. A chain without a form gives
// null.
TCustomForm* TControl::GetParentForm() const {
    const TControl* c = this;
    while (c) {
        if (auto* f = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(f);
        c = c->parent_;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Inside the coordinate range, so that sums of a position and a size stay in int.
    left = std::clamp(left, -CoordinateLimit, CoordinateLimit);
    // The position is clamped to ±CoordinateLimit.
    top = std::clamp(top, -CoordinateLimit, CoordinateLimit);
    // Negative sizes become 0 before the constraints apply, and the result is clamped again. For
    // example, width -5 becomes 0, a minimum of 20 makes it 20.
    width = std::clamp(constraints_->ClampWidth(std::max(0, width)), 0, CoordinateLimit);
    height = std::clamp(constraints_->ClampHeight(std::max(0, height)), 0, CoordinateLimit);
    // Unchanged bounds do nothing: no geometry update, no realign, no Resize.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool resized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_) {
        TRect pc = parent_->GetClientRect();
        // The distance to the parent's right and bottom client edges is stored for anchoring. For
        // example, parent client right 300, left 50 and width 100 store 150.
        anchorRight_ = pc.Right - (left_ + width_);
        anchorBottom_ = pc.Bottom - (top_ + height_);
    }
    UpdateWidgetGeometry();
    if (parent_) parent_->ControlBoundsChanged(this);
    // An aligned control that moved or resized makes the parent lay out again. Realign's aligning_
    // flag stops the SetBounds calls it makes from recursing.
    if (parent_ && align_ != alNone && (resized || moved)) parent_->Realign();
    // Resize fires only when the size changed; a move alone fires nothing.
    if (resized) Resize();
}

// The width minus the client width is the non-client part. For example, width 100 with client
// right 96 and SetClientWidth(200) gives SetWidth(204).
void TControl::SetClientWidth(int v) {
    SetWidth(v + (width_ - GetClientRect().Right));
}
// The same for heights.
void TControl::SetClientHeight(int v) {
    SetHeight(v + (height_ - GetClientRect().Bottom));
}

// The widget's top-left corner mapped to screen coordinates. Without a widget, the origin is (0,0)
// and the conversions below return their input.
TPoint TControl::ClientOrigin() const {
    if (!widget_) return TPoint(0, 0);
    QPoint p = widget_->mapToGlobal(QPoint(0, 0));
    return TPoint(p.x(), p.y());
}

// Adds the client origin to a client point.
TPoint TControl::ClientToScreen(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.x + o.x, p.y + o.y);
}

// Subtracts the client origin from a screen point.
TPoint TControl::ScreenToClient(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.x - o.x, p.y - o.y);
}

// The widget takes the control's bounds, which are in the parent's client coordinates.
void TControl::UpdateWidgetGeometry() {
    if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

// Empty hook; subclasses react to toolkit-side resizes here.
void TControl::WidgetResized(int, int) {}

// Changing the alignment re-lays out all of the parent's aligned children.
void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    if (parent_) parent_->Realign();
}

// The control is showing when it is visible and its parent reports showing. A control without a
// parent is never showing here.
bool TControl::Showing() const {
    return visible_ && parent_ && parent_->Showing();
}

void TControl::UpdateWidgetVisibility() {
    if (!widget_) return;
    bool show = visible_ && parent_ != nullptr;
    // isHidden() equal to show means the widget is in the wrong state, so setVisible is called
    // only on a real change.
    if (widget_->isHidden() == show) widget_->setVisible(show);
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    UpdateWidgetVisibility();
    // Invisible aligned controls are skipped by AlignControls, so the others take up or give back
    // the space.
    if (parent_ && align_ != alNone) parent_->Realign();
    // WParam is 1 when the control became visible and 0 when it became hidden.
    Perform(CM_VISIBLECHANGED, v ? 1 : 0);
}

// A real change runs EnabledChanged first, then sends CM_ENABLEDCHANGED.
void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
}

void TControl::EnabledChanged() {
    // The widget's enabled state follows the control's.
    if (widget_) {
        // The toolkit disables child widgets along with this one.
        widget_->setEnabled(enabled_);
        // A disabled graphic control lets the mouse through to what lies beneath it; a disabled
        // widget would swallow the press or hand it to the parent instead.
        if (!dynamic_cast<TWinControl*>(this))
            widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled_);
    }
    // The control repaints, since disabled controls may draw differently.
    Invalidate();
}

// Setting the same color still ends the link to the parent's color.
void TControl::SetColor(TColor c) {
    if (c == color_) {
        parentColor_ = false;
        return;
    }
    color_ = c;
    parentColor_ = false;
    // ColorChanged repaints; in a windowed control it also passes the color on to children that
    // follow it.
    ColorChanged();
    Perform(CM_COLORCHANGED);
}

void TControl::ColorChanged() {
    Invalidate();
}

// Turning the link on copies the parent's color at once; turning it off keeps the current color.
void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) ParentColorChanged();
}

// Does nothing unless the link is on and a parent exists. An equal color fires nothing.
void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    if (color_ != parent_->GetColor()) {
        color_ = parent_->GetColor();
        ColorChanged();
        Perform(CM_COLORCHANGED);
    }
}

// As with colors, turning the link on takes the parent's font at once.
void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    // Assign fires the font's OnChange. This flag keeps that handler from turning parentFont_ back
    // off while it still runs FontChanged.
    settingParentFont_ = true;
    font_->Assign(parent_->GetFont());
    settingParentFont_ = false;
}

// Sends CM_FONTCHANGED, lets AdjustSize fit the new font, then repaints.
void TControl::FontChanged() {
    Perform(CM_FONTCHANGED);
    AdjustSize();
    Invalidate();
}

// Identical text does nothing.
void TControl::SetText(const AnsiString& s) {
    if (s == text_) return;
    text_ = s;
    TDestroyWatch watch(this);
    TextChanged();
    // TextChanged may free the control; CM_TEXTCHANGED is then not sent.
    if (!watch.Destroyed()) Perform(CM_TEXTCHANGED);
}

// Refits the size to the text and repaints.
void TControl::TextChanged() {
    AdjustSize();
    Invalidate();
}

// The hint is always stored, but becomes the tooltip only while ShowHint is on.
void TControl::SetHint(const AnsiString& s) {
    hint_ = s;
    if (widget_) widget_->setToolTip(showHint_ ? Vcl::ToQString(s) : QString());
}

// An explicit ShowHint ends following the parent's, and the tooltip is reapplied.
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
    SetHint(hint_);
}

// A real change applies the cursor to the widget and sends CM_CURSORCHANGED.
void TControl::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    ApplyCursor();
    Perform(CM_CURSORCHANGED);
}

// crDefault unsets the widget's cursor, so the parent widget's cursor shows through.
void TControl::ApplyCursor() {
    if (!widget_) return;
    if (cursor_ == crDefault) {
        widget_->unsetCursor();
        return;
    }
    // A positive id is looked up in Screen's cursor table first, so a cursor registered there wins
    // over the built-in shape.
    if (cursor_ > 0 && Screen) {
        HCURSOR h = Screen->GetCursors(cursor_);
        if (h) {
            widget_->setCursor(CursorFromHandle(h));
            return;
        }
    }
    // Unregistered and built-in ids take the mapped toolkit shape.
    widget_->setCursor(QCursor(CursorShape(cursor_)));
}

// The menu's free notification lets Notification clear the pointer when the menu is freed.
void TControl::SetPopupMenu(TPopupMenu* m) {
    if (m == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = m;
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

// Schedules a paint event; nothing is drawn before the event loop runs.
void TControl::Invalidate() {
    if (widget_) widget_->update();
}

// Paints at once when the widget is visible; otherwise only the scheduled update remains.
void TControl::Repaint() {
    Invalidate();
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

// Runs paint. An exception is reported once per control until a later paint succeeds:
// PaintBackingOnce and TGraphicControl::WidgetPaint clear paintFailureReported_ on success.
void TControl::GuardedPaint(const std::function<void()>& paint) {
    TDestroyWatch watch(this);
    try {
        paint();
    } catch (...) {
        const bool gone = watch.Destroyed();
        // Repeat failures of a live control are dropped, so a Paint that always throws does not
        // report on every frame.
        if (!gone && paintFailureReported_) return;
        // A freed control is not marked; its failure is always reported.
        if (!gone) paintFailureReported_ = true;
        std::exception_ptr error = std::current_exception();
        // Reported from the event loop: the painter of a paint event is still active here, and a
        // synchronous repaint's caller may be in the middle of an update. The sender is the
        // application once the control is gone.
        QPointer<QWidget> alive(gone ? nullptr : widget_);
        // The QPointer tells, when the report runs, whether the widget still exists. If not, this
        // is not passed and the sender is null.
        auto report = [this, alive, error] {
            if (Application)
                Application->ReportException(error, alive ? static_cast<TObject*>(this) : nullptr);
        };
        // Without an application object, there is no event loop, so the report runs at once.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
        else
            report();
    }
}

// Paints pending areas now; unlike Repaint, it does not invalidate first.
void TControl::Update() {
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

// The end of the parent's control list is the top. StackChild then moves the widget there, though
// a graphic control still stays below every windowed one.
void TControl::BringToFront() {
    if (!parent_) {
        if (widget_) widget_->raise();
        return;
    }
    // The control is removed and appended, so the list keeps one entry for it.
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    parent_->StackChild(this);
}

// Moves the control to the front of the list, the bottom of the stack, within its kind.
void TControl::SendToBack() {
    if (!parent_) {
        if (widget_) widget_->lower();
        return;
    }
    auto& v = parent_->controls_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    parent_->StackChild(this);
}

// pressCaptured_ counts too: it is set by a button press in DefaultHandler, as the toolkit grabs
// the mouse for a pressed button implicitly.
bool TControl::GetMouseCapture() const {
    return pressCaptured_ || (widget_ && QWidget::mouseGrabber() == widget_);
}

// Releasing always clears the press flag, but only releases the toolkit grab when this widget
// holds it.
void TControl::SetMouseCapture(bool v) {
    if (!v) pressCaptured_ = false;
    if (!widget_) return;
    if (v)
        widget_->grabMouse();
    else if (QWidget::mouseGrabber() == widget_)
        widget_->releaseMouse();
}

// Sends the message synchronously through WndProc and returns the Result a handler left.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
    TMessage m{msg, w, l, 0};
    WndProc(m);
    return m.Result;
}

// Without csDoubleClicks, a double-click becomes the same button's down message; each button's
// double-click is the same distance from its down message.
void TControl::WndProc(TMessage& msg) {
    if (!(controlStyle_ & csDoubleClicks) &&
        (msg.Msg == WM_LBUTTONDBLCLK || msg.Msg == WM_RBUTTONDBLCLK || msg.Msg == WM_MBUTTONDBLCLK))
        msg.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    // Dispatch runs after the conversion, so handlers see the converted message.
    Dispatch(msg);
}

// A registered handler replaces the default handling of its message entirely.
void TControl::Dispatch(TMessage& msg) {
    auto it = messageHandlers_.find(msg.Msg);
    if (it != messageHandlers_.end()) {
        // The handler is copied before the call: if it calls OnMessage for its own message, the
        // stored function is replaced or erased while the copy keeps running.
        auto handler = it->second; // the handler may replace itself
        handler(msg);
    } else {
        DefaultHandler(msg);
    }
}

// An empty handler removes the entry, bringing back DefaultHandler for that message.
void TControl::OnMessage(UINT msg, std::function<void(TMessage&)> handler) {
    if (handler)
        messageHandlers_[msg] = std::move(handler);
    else
        messageHandlers_.erase(msg);
}

void TControl::DefaultHandler(TMessage& msg) {
    // Only mouse messages carry a position and button flags.
    if (msg.Msg < WM_MOUSEFIRST || msg.Msg > WM_MBUTTONDBLCLK) {
        // Outside the mouse range, only the enter and leave notices are handled; anything else is
        // left with Result 0.
        if (msg.Msg == CM_MOUSEENTER)
            MouseEnter();
        else if (msg.Msg == CM_MOUSELEAVE)
            MouseLeave();
        return;
    }
    // The position is sign-extended, so presses above or left of the control give negative
    // coordinates.
    const int x = ParamX(msg.LParam), y = ParamY(msg.LParam);
    TShiftState shift = Vcl::ShiftFromMouseFlags(msg.WParam);
    switch (msg.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // A press of any button sets the capture flag read by GetMouseCapture; any release clears
        // it.
        pressCaptured_ = true;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        pressCaptured_ = false;
        break;
    default:
        break;
    }
    switch (msg.Msg) {
    case WM_LBUTTONDOWN:
        // Only a left press arms Click.
        clickPending_ = true;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, shift, x, y);
        break;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift, x, y);
        break;
    case WM_LBUTTONDBLCLK: {
        // A left double-click disarms Click, so the release that follows does not also fire Click.
        clickPending_ = false;
        TDestroyWatch watch(this);
        // Double-clicks add ssDouble; the left one also adds ssLeft explicitly.
        MouseDown(mbLeft, shift << ssDouble << ssLeft, x, y);
        // DblClick runs after MouseDown, unless MouseDown freed the control.
        if (!watch.Destroyed()) DblClick();
        break;
    }
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift << ssDouble, x, y);
        break;
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift << ssDouble, x, y);
        break;
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONUP: {
        // Click fires only for a release inside the control. For example, with width 100, a
        // release at x = 100 gives no click.
        bool click = clickPending_ && x >= 0 && y >= 0 && x < width_ && y < height_;
        clickPending_ = false;
        TDestroyWatch watch(this);
        MouseUp(mbLeft, shift, x, y);
        if (click && !watch.Destroyed()) Click();
        break;
    }
    // Right release: MouseUp first, then the popup.
    case WM_RBUTTONUP: {
        TDestroyWatch watch(this);
        MouseUp(mbRight, shift, x, y);
        if (watch.Destroyed()) break;
        // The nearest popup menu up the parent chain opens at the click.
        for (TControl* c = this; c; c = c->parent_) {
            // The search stops at the first menu with AutoPopup. A menu without it is passed over,
            // and the search goes on up the parents.
            if (c->popupMenu_ && c->popupMenu_->GetAutoPopup()) {
                // The menu opens at the click point in screen coordinates of this control, and
                // this control is recorded as the popup component even when the menu belongs to a
                // parent.
                TPoint sp = ClientToScreen(TPoint(x, y));
                c->popupMenu_->SetPopupComponent(this);
                c->popupMenu_->Popup(sp.x, sp.y);
                break;
            }
        }
        break;
    }
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        break;
    default:
        break;
    }
}

// OnClick wins over the linked action; with neither, nothing happens.
void TControl::Click() {
    // The control's own handler comes first; without one the linked action runs.
    if (OnClick)
        OnClick(this);
    else if (actionLink_)
        actionLink_->Execute();
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::WidgetPaint(QPainter&, const TRect&) {}

void TControl::Loaded() {
    TComponent::Loaded();
    // After streaming, AdjustSize fits the control to its loaded properties.
    AdjustSize();
}

// GrabImage returns a new bitmap; the unique_ptr frees it after the draw.
void TControl::PaintTo(TCanvas* canvas, int x, int y) {
    std::unique_ptr<TBitmap> image(GrabImage());
    canvas->Draw(x, y, image.get());
}

// Builds what lies beneath the control: the parent's own paint plus the graphic siblings that lie
// under this control, all limited to the visible client part. The result is drawn onto canvas at
// that part's offset.
void TControl::PaintParentBackground(TCanvas* canvas) {
    if (!parent_ || !canvas || width_ <= 0 || height_ <= 0) return;
    // Only the part of the control that can show: a huge control keeps a small picture.
    const TRect shown = VisibleClientArea();
    // The visible part is at least 1 by 1, and a control that is not shown or has no size returns
    // above.
    const int w = shown.Right - shown.Left, h = shown.Bottom - shown.Top;
    if (w <= 0 || h <= 0) return;
    // The area is in the parent's client coordinates. For example, a control at (10,20) with shown
    // (0,0,50,30) gives an area at (10,20) of 50 by 30.
    const QRect area(left_ + shown.Left, top_ + shown.Top, w, h);
    // The image is pre-filled with the parent's color, so parts the parent's paint leaves out
    // still show it.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Vcl::ToQColor(parent_->GetColor()));
    {
        QPainter p(&image);
        // The translation puts the area's top-left at the image's origin, so the parent can paint
        // in its own coordinates.
        p.translate(-area.left(), -area.top());
        // A virtual call, so a TCustomControl parent draws its backing bitmap and a plain
        // TWinControl fills its color.
        static_cast<TControl*>(parent_)->WidgetPaint(
            p, TRect(area.left(), area.top(), area.left() + w, area.top() + h));
        // Windowed controls lie above every graphic one; a graphic control only above those before it.
        const bool windowed = dynamic_cast<const TWinControl*>(this) != nullptr;
        // The sibling list is copied, so a sibling's paint cannot invalidate the loop.
        const std::vector<TControl*> siblings = parent_->controls_;
        for (TControl* sibling : siblings) {
            // A windowed control paints every graphic sibling under it; a graphic control stops at
            // itself, since only earlier ones lie beneath.
            if (sibling == this) {
                if (windowed) continue;
                break;
            }
            // Windowed and invisible siblings are skipped.
            if (dynamic_cast<TWinControl*>(sibling) || !sibling->visible_) continue;
            const QRect bounds(sibling->left_, sibling->top_, sibling->width_, sibling->height_);
            // The overlap, turned into the sibling's own coordinates. For example, a sibling at
            // (30,25) of 40 by 40 against the area (10,20)-(60,50) overlaps at (30,25)-(60,50),
            // which becomes (0,0) of 30 by 25.
            const QRect overlap = bounds.intersected(area).translated(-bounds.topLeft());
            if (overlap.isEmpty()) continue;
            p.save();
            p.translate(bounds.topLeft());
            p.setClipRect(overlap);
            sibling->WidgetPaint(
                p, TRect(overlap.left(), overlap.top(), overlap.right() + 1, overlap.bottom() + 1));
            p.restore();
        }
    }
    // If the canvas's DC has no painter, nothing is drawn.
    HDC dc = canvas->GetHandle();
    if (QPainter* target = LockPainter(dc)) {
        target->drawImage(shown.Left, shown.Top, image);
        UnlockPainter(dc);
    }
}

// Returns a new bitmap the caller owns, holding the widget and its children as currently rendered.
TBitmap* TControl::GrabImage() {
    auto* bmp = new TBitmap();
    bmp->SetPixelFormat(pf24bit);
    // The widget's own size: for a form that is its client area.
    int w = widget_ ? widget_->width() : 0, h = widget_ ? widget_->height() : 0;
    // A widget of zero size gives an empty bitmap of that size.
    bmp->SetSize(w, h);
    if (w <= 0 || h <= 0) return bmp;
    QImage img(w, h, QImage::Format_RGB32);
    // The pre-fill with the control's color shows wherever the rendering leaves pixels untouched.
    img.fill(Vcl::ToQColor(color_));
    {
        QPainter p(&img);
        Vcl::RenderWidget(widget_, p, 0, 0);
    }
    // Each 32-bit pixel is copied into the 24-bit bitmap as blue, green, red bytes, the order of
    // such bitmaps.
    for (int row = 0; row < h; ++row) {
        auto* dst = static_cast<BYTE*>(bmp->ScanLine(row));
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            dst[col * 3 + 0] = static_cast<BYTE>(qBlue(src[col]));
            dst[col * 3 + 1] = static_cast<BYTE>(qGreen(src[col]));
            dst[col * 3 + 2] = static_cast<BYTE>(qRed(src[col]));
        }
    }
    return bmp;
}

// ---------------------------------------------------------------------------------------------
// TWinControl

VCL_REGISTER_CLASS(TWinControl) {}

// The window handle exists from construction on.
TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    AllocateHandle();
    // No focus until SetTabStop(true) allows strong focus.
    widget_->setFocusPolicy(Qt::NoFocus);
}

// Destroying marks the control first, so children owned by it see their owner dying.
TWinControl::~TWinControl() {
    // Children this control owns, or whose owner is being freed, go now, inside it; children that
    // belong to other owners stay alive but lose their parent.
    Destroying();
    // The loop always ends: deleting a child runs its destructor, which removes it from controls_,
    // and SetParent(nullptr) removes it directly.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        const TComponent* owner = c->GetOwner();
        // A child owned by a component being destroyed is deleted here; any other child survives
        // without a parent.
        if (owner && owner->IsDestroying())
            delete c;
        else
            c->SetParent(nullptr);
    }
    // The handle goes after the children, whose widgets live inside this one.
    if (handle_) DestroyWindowHandle(handle_);
    handle_ = nullptr;
}

// Messages arriving through the handle reach WndProc, and its Result is returned to the sender.
void TWinControl::AllocateHandle() {
    // The lambda captures this; the destructor destroys the handle so the callback cannot outlive
    // the control.
    handle_ = CreateWindowHandle(widget_, [this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        TMessage m{msg, w, l, 0};
        WndProc(m);
        return m.Result;
    });
}

void TWinControl::InsertControl(TControl* c) {
    // Inserting an existing child again does nothing.
    if (c->parent_ == this) return;
    controls_.push_back(c);
    // Windowed children are appended to the tab list, so a newly added child comes last in the tab
    // order.
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
    c->parent_ = this;
    if (c->widget_) {
        // The widget moves into the client widget and is then stacked by kind, placed and shown.
        c->widget_->setParent(ClientWidget());
        StackChild(c);
        c->UpdateWidgetGeometry();
        c->UpdateWidgetVisibility();
    }
    // The anchor distances are recorded against the new parent's client area, as SetBounds does.
    TRect pc = GetClientRect();
    c->anchorRight_ = pc.Right - (c->left_ + c->width_);
    c->anchorBottom_ = pc.Bottom - (c->top_ + c->height_);
    // A child following its parent's color, font or cursor takes them over now.
    c->ParentColorChanged();
    c->ParentFontChanged();
    c->ApplyCursor();
    // An aligned child makes the parent lay out again.
    if (c->align_ != alNone) Realign();
}

namespace {
// Takes one element out of a list, searched from the end (the latest added go first when a
// parent is freed); false when it is not there.
template <class T, class U> bool EraseFromEnd(std::vector<T>& list, const U* item) {
    // The search runs from the end. std::next(it).base() turns the reverse iterator into the
    // forward iterator of the same element.
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it == list.rend()) return false;
    list.erase(std::next(it).base());
    return true;
}
} // namespace

void TWinControl::RemoveControl(TControl* c) {
    // A control that is not a child returns at once, so the tab list and the widget are left as
    // they are.
    if (!EraseFromEnd(controls_, c)) return;
    EraseFromEnd(tabList_, c);
    c->parent_ = nullptr;
    if (c->widget_) {
        // The widget is hidden before it leaves its parent, so it never shows as a window of its
        // own.
        c->widget_->hide();
        c->widget_->setParent(nullptr);
    }
    // A removed aligned child frees its space for the others.
    if (c->align_ != alNone) Realign();
}

// The children's widgets stack as the class library layers its controls: every graphic control
// below every windowed one, each kind in the order of the list (later ones above). The widget
// stack decides both what paints on top and which control the mouse reaches. The other children
// already stand in that order; c's widget moves to its place.
void TWinControl::StackChild(TControl* c) {
    // Only widgets that are direct children of the client widget are stacked.
    if (!c->widget_ || c->widget_->parentWidget() != ClientWidget()) return;
    const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    // The latest child, its widget already the top one, as a child just added: where it stays
    // when it is windowed or no windowed child is there to stay above it.
    const QObjectList& stack = ClientWidget()->children();
    // A fast path for the latest child just added. For example, a graphic child appended while a
    // windowed child exists still has to move down, so it does not take this path.
    if (!controls_.empty() && controls_.back() == c && !stack.isEmpty() && stack.last() == c->widget_ &&
        (windowed || tabList_.empty()))
        return;
    // The reverse search's base() points one past c; --it below gives c. A missing control makes
    // base() equal begin, which returns.
    auto it = std::find(controls_.rbegin(), controls_.rend(), c).base();
    if (it == controls_.begin()) return;
    --it;
    // Children whose widgets live elsewhere are left out of the ordering.
    auto stacks = [this](const TControl* other) {
        return other->widget_ && other->widget_->parentWidget() == ClientWidget();
    };
    // The next control of the same kind above c, else (for a graphic control) the lowest windowed.
    for (auto next = it + 1; next != controls_.end(); ++next) {
        // Stacked under the nearest later child of the same kind, c lands just above the earlier
        // ones. For example, with [G1, W1, G2], stacking G1 puts it under G2.
        if ((dynamic_cast<TWinControl*>(*next) != nullptr) == windowed && stacks(*next)) {
            c->widget_->stackUnder((*next)->widget_);
            return;
        }
    }
    // A graphic control with no later graphic sibling goes under the lowest windowed child. For
    // example, with [G1, W1, G2], G2 goes under W1.
    if (!windowed) {
        for (TControl* other : controls_) {
            if (dynamic_cast<TWinControl*>(other) && stacks(other)) {
                c->widget_->stackUnder(other->widget_);
                return;
            }
        }
    }
    // Nothing of the same kind is above c, and for a graphic control no windowed child exists, so
    // c goes to the top.
    c->widget_->raise();
}

// Only direct children count.
bool TWinControl::ContainsControl(const TControl* c) const {
    return std::find(controls_.begin(), controls_.end(), c) != controls_.end();
}

// Allows keyboard focus by both Tab and click when true, and none when false.
void TWinControl::SetTabStop(bool v) {
    tabStop_ = v;
    widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
}

// The tab order is the order of the windowed children in tabList_ of their parent.
int TWinControl::GetTabOrder() const {
    // Without a parent, or outside the parent's tab list, the order is -1.
    if (!parent_) return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A control without a parent has no tab order to set.
void TWinControl::SetTabOrder(int v) {
    if (!parent_) return;
    // Read from a description, the order waits for the siblings that follow in the text.
    if (IsLoading() && parent_->IsLoading()) {
        // A negative order read from a description is stored as 0. FixupTabList applies it once
        // loading ends.
        readTabOrder_ = std::max(0, v);
        return;
    }
    auto& list = parent_->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The position is clamped into the list. For example, with [A, B, C], B set to 5 becomes [A,
    // C, B], and -2 puts it first.
    v = std::clamp(v, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + v, this);
    parent_->ApplyTabOrder();
}

// Each child takes the tab order its description gave (one without keeps its place in the text);
// children given the same order keep their order in the text.
void TWinControl::FixupTabList() {
    // Every child's key is its read order, or else its current index. For example, A read 2, B
    // none and C read 0 give keys 2, 1, 0, and the list becomes [C, B, A].
    std::vector<std::pair<int, TWinControl*>> keyed;
    bool given = false;
    for (std::size_t i = 0; i < tabList_.size(); ++i) {
        TWinControl* c = tabList_[i];
        given = given || c->readTabOrder_ >= 0;
        // Each read order is used once: it is reset to -1 here.
        keyed.emplace_back(c->readTabOrder_ >= 0 ? c->readTabOrder_ : static_cast<int>(i), c);
        c->readTabOrder_ = -1;
    }
    // When no child gave an order, the list and the toolkit's focus chain stay as they are.
    if (!given) return;
    // A stable sort keeps children with equal keys in the order of the text.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        tabList_[i] = keyed[i].second;
    // The new list is handed to the toolkit's focus chain.
    ApplyTabOrder();
}

// Chains each widget to the next, which sets the toolkit's Tab order to the list order.
void TWinControl::ApplyTabOrder() {
    for (std::size_t i = 1; i < tabList_.size(); ++i)
        QWidget::setTabOrder(tabList_[i - 1]->widget_, tabList_[i]->widget_);
}

// Every control up to the top must be visible and enabled, and a form must be above.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    // A visible, enabled chain without a form still cannot take focus.
    return GetParentForm() != nullptr;
}

// The form learns its new active control before the toolkit moves the focus.
void TWinControl::SetFocus() {
    if (TCustomForm* f = GetParentForm()) f->SetActiveControl(this);
    widget_->setFocus(Qt::OtherFocusReason);
}

// Reads the toolkit's focus state directly.
bool TWinControl::Focused() const {
    return widget_->hasFocus();
}

void TWinControl::SetBorderWidth(int v) {
    // An unchanged width does nothing; a change re-lays out the children and repaints.
    v = std::clamp(v, 0, CoordinateLimit); // the layout insets by it on both sides
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}

// The client area shrunk by the border on every side. For example, a client of 200 by 100 with
// border 5 gives (5,5)-(195,95).
TRect TWinControl::AlignRect() const {
    TRect r = GetClientRect();
    return TRect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_,
                 r.Bottom - borderWidth_);
}

// Realigns only when the last matching disable ends. Calls with the count already at 0 are
// ignored.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() {
    // Layout is skipped while disabled, while already aligning, and while loading; Loaded realigns
    // afterwards.
    if (alignDisabled_ > 0 || aligning_ || IsLoading()) return;
    // aligning_ stops the SetBounds calls below from starting another layout through SetBounds.
    aligning_ = true;
    TRect r = AlignRect();
    AlignControls(r);
    aligning_ = false;
}

// Lays out top, bottom, left, right, then client children, each cutting its strip from rect. For
// example, rect (0,0)-(300,200): a top child of height 30 takes (0,0) 300 by 30, a bottom child of
// height 20 takes y 180, a left child of width 50 takes (0,30) 50 by 150, and a client child gets
// (50,30) 250 by 150.
void TWinControl::AlignControls(TRect& rect) {
    // Only visible children are laid out.
    auto pick = [this](TAlign a) {
        std::vector<TControl*> v;
        for (TControl* c : controls_)
            if (c->align_ == a && c->visible_) v.push_back(c);
        // The stable sort keeps the current on-screen order; ties keep the list order.
        std::stable_sort(v.begin(), v.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop:
                return x->top_ < y->top_;
            case alBottom:
                // Bottom children are sorted by lower edge, lowest first, so the lowest keeps the
                // outermost place.
                return x->top_ + x->height_ > y->top_ + y->height_;
            case alLeft:
                return x->left_ < y->left_;
            case alRight:
                // Right children are sorted by right edge, rightmost first.
                return x->left_ + x->width_ > y->left_ + y->width_;
            default:
                return false;
            }
        });
        return v;
    };
    // Top children keep their own heights. When rect runs out, SetBounds clamps the negative width
    // to 0.
    for (TControl* c : pick(alTop)) {
        c->SetBounds(rect.Left, rect.Top, rect.Width(), c->height_);
        // rect shrinks by the height after constraints, which may differ from the height asked
        // for.
        rect.Top += c->height_;
    }
    for (TControl* c : pick(alBottom)) {
        c->SetBounds(rect.Left, rect.Bottom - c->height_, rect.Width(), c->height_);
        rect.Bottom -= c->height_;
    }
    for (TControl* c : pick(alLeft)) {
        // Side children take whatever height is left between the top and bottom strips, at least
        // 0.
        c->SetBounds(rect.Left, rect.Top, c->width_, std::max(0, rect.Height()));
        rect.Left += c->width_;
    }
    for (TControl* c : pick(alRight)) {
        c->SetBounds(rect.Right - c->width_, rect.Top, c->width_, std::max(0, rect.Height()));
        rect.Right -= c->width_;
    }
    // Every client-aligned child gets the same remaining rectangle, so they overlap.
    for (TControl* c : pick(alClient))
        c->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
}

void TWinControl::Resize() {
    // Anchored children follow the right and bottom edges.
    TRect pc = GetClientRect();
    // Aligned children are skipped; Realign places them below.
    for (TControl* c : controls_) {
        if (c->align_ != alNone) continue;
        // anchors_ is a bit set indexed by the anchor kinds.
        bool l = c->anchors_ & (1u << akLeft), r = c->anchors_ & (1u << akRight);
        bool t = c->anchors_ & (1u << akTop), b = c->anchors_ & (1u << akBottom);
        int left = c->left_, top = c->top_, w = c->width_, h = c->height_;
        int keepRight = c->anchorRight_, keepBottom = c->anchorBottom_;
        // Anchored left and right, the width stretches; anchored right only, the control moves.
        // For example, left 10, width 80, kept right 110: a client right of 300 gives width 180,
        // or, without akLeft, left 110.
        if (r) {
            if (l)
                w = pc.Right - keepRight - left;
            else
                left = pc.Right - keepRight - w;
        }
        // The same for the bottom edge, with top and height.
        if (b) {
            if (t)
                h = pc.Bottom - keepBottom - top;
            else
                top = pc.Bottom - keepBottom - h;
        }
        // Controls not anchored right or bottom stay put, but their distances are refreshed for
        // later anchoring. SetBounds refreshes them for the others.
        if (r || b)
            c->SetBounds(left, top, w, h);
        else {
            c->anchorRight_ = pc.Right - (left + w);
            c->anchorBottom_ = pc.Bottom - (top + h);
        }
    }
    // The layout runs before OnResize, so the handler sees the children already placed.
    Realign();
    TControl::Resize();
}

// Pushes every child's bounds and visibility to its widget again.
void TWinControl::UpdateChildren() {
    for (TControl* c : controls_) {
        c->UpdateWidgetGeometry();
        c->UpdateWidgetVisibility();
    }
}

// Each child following the parent's color takes it; a windowed child then passes it further down
// its own children.
void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (TControl* c : controls_)
        c->ParentColorChanged();
}

// Fonts cascade down the same way through ParentFontChanged.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (TControl* c : controls_)
        c->ParentFontChanged();
}

// Adds nothing to TControl's behavior: the widget's enabled state and the repaint.
void TWinControl::EnabledChanged() {
    TControl::EnabledChanged();
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Tab orders read during loading are applied before the first layout, which was held off while
    // loading.
    FixupTabList();
    Realign();
}

// Fills only the dirty area with the control's color.
void TWinControl::WidgetPaint(QPainter& painter, const TRect& dirty) {
    painter.fillRect(QRect(dirty.Left, dirty.Top, dirty.Width(), dirty.Height()), Vcl::ToQColor(color_));
}

// Key messages go to the form first when it previews keys, then to this control. The key as
// changed by both ends up in WParam, and 0 there tells the sender the key was eaten.
void TWinControl::DefaultHandler(TMessage& msg) {
    switch (msg.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        WORD key = static_cast<WORD>(msg.WParam);
        TShiftState shift = Vcl::KeyboardShiftState();
        TCustomForm* form = GetParentForm();
        // The form itself does not preview its own keys twice.
        if (form && form != this && form->GetKeyPreview()) {
            if (msg.Msg == WM_KEYDOWN)
                form->KeyDown(key, shift);
            else
                form->KeyUp(key, shift);
        }
        // A key zeroed by the form's preview never reaches this control's handlers.
        if (key != 0) {
            if (msg.Msg == WM_KEYDOWN)
                KeyDown(key, shift);
            else
                KeyUp(key, shift);
        }
        // The final key is written back to WParam, which SendKeyMessagesFrom reads.
        msg.WParam = key;
        return;
    }
    // The character works the same way: the previewing form may change it or zero it.
    case WM_CHAR: {
        char ch = static_cast<char>(msg.WParam);
        TCustomForm* form = GetParentForm();
        if (form && form != this && form->GetKeyPreview()) form->KeyPress(ch);
        if (ch != 0) KeyPress(ch);
        // Stored as an unsigned byte, so characters above 0x7F do not sign-extend into WParam.
        msg.WParam = static_cast<BYTE>(ch);
        return;
    }
    // The focus messages become the OnEnter and OnExit events.
    case WM_SETFOCUS:
        DoEnter();
        return;
    case WM_KILLFOCUS:
        DoExit();
        return;
    // Each child gets the message in list order. Windowed children pass it down their own children
    // the same way, so the search reaches the whole tree.
    case CM_DIALOGCHAR:
    case CM_DIALOGKEY:
    case CM_FOCUSCHANGED: {
        // Offered to every child (and their children) until one takes it.
        std::vector<TControl*> children = controls_;
        // The loop works on a copy of the list, because a handler may add or remove children.
        for (TControl* c : children) {
            // A child removed by an earlier handler is skipped.
            if (!ContainsControl(c)) continue;
            c->WndProc(msg);
            // The first nonzero Result ends the search.
            if (msg.Result != 0) return;
        }
        return;
    }
    default:
        TControl::DefaultHandler(msg);
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

VCL_REGISTER_CLASS(TCustomControl) {}

// The backing bitmap covers every pixel painted, so the toolkit need not erase the background
// first.
TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    widget_->setAttribute(Qt::WA_OpaquePaintEvent);
}

// A pending region left at destruction is freed here.
TCustomControl::~TCustomControl() {
    if (pendingArea_) DeleteObject(pendingArea_);
}

// The region is only read by InvalidateRgn, so it is deleted right after.
void TCustomControl::InvalidateRect(const TRect& rect) {
    HRGN region = CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
    InvalidateRgn(region);
    DeleteObject(region);
}

// A null region marks the whole control.
void TCustomControl::InvalidateRgn(HRGN region) {
    if (!region) {
        Invalidate();
        return;
    }
    // A test hook, if set, sees every invalidated region.
    if (TestProbes::ControlInvalidated) TestProbes::ControlInvalidated(this, region);
    // During Paint, the request only asks for one more paint afterwards.
    if (inPaint_) {
        repaintAsked_ = true;
        return;
    }
    // While the whole control is already dirty, regions need not be collected.
    if (!dirty_) {
        if (!pendingArea_) pendingArea_ = CreateRectRgn(0, 0, 0, 0);
        // The new region is merged into the pending area, which PaintBacking later uses as the
        // clip.
        CombineRgn(pendingArea_, pendingArea_, region, RGN_OR);
    }
    RECT box{};
    GetRgnBox(region, &box);
    // Only the region's bounding box is refreshed on screen. An empty box refreshes nothing.
    if (widget_ && box.right > box.left && box.bottom > box.top)
        widget_->update(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

// The backing bitmap holds only the part of the client area that can show.
TRect TCustomControl::BackingArea() const {
    return VisibleClientArea();
}

// Intersects the client area with each ancestor's client area, shifted by the accumulated offsets.
// For example, a child at left 250 of width 100, in a parent of client width 300, gets Right 50.
TRect TControl::VisibleClientArea() const {
    // A control without a parent keeps its client area up to a size a bitmap can hold.
    const int limit = 4096;
    // A parentless control is limited to the bitmap-size bound from its top-left.
    TRect area = GetClientRect();
    if (!parent_) {
        area.Right = static_cast<int>(std::min<std::int64_t>(area.Right, std::int64_t(area.Left) + limit));
        area.Bottom = static_cast<int>(std::min<std::int64_t>(area.Bottom, std::int64_t(area.Top) + limit));
    }
    // Each parent's client area, in this control's client coordinates.
    std::int64_t dx = 0, dy = 0;
    const TControl* child = this;
    // The offsets add up in 64 bits, so deep nesting near the coordinate limits does not overflow;
    // each edge is clamped back into int.
    for (const TWinControl* p = parent_; p; child = p, p = p->GetParent()) {
        dx += child->GetLeft();
        dy += child->GetTop();
        const TRect pc = p->GetClientRect();
        auto clampTo = [](std::int64_t v) {
            return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
        };
        area.Left = std::max(area.Left, clampTo(pc.Left - dx));
        area.Top = std::max(area.Top, clampTo(pc.Top - dy));
        area.Right = std::min(area.Right, clampTo(pc.Right - dx));
        area.Bottom = std::min(area.Bottom, clampTo(pc.Bottom - dy));
    }
    // Nothing in view: one pixel inside the client area keeps the bitmap valid.
    const TRect client = GetClientRect();
    // The area is kept inside the client area and at least 1 by 1. For example, a client of
    // (0,0)-(0,0) gives (0,0)-(1,1), and an area starting past the right edge is pulled to its
    // last column.
    area.Left = std::clamp(area.Left, client.Left, std::max(client.Left, client.Right - 1));
    area.Top = std::clamp(area.Top, client.Top, std::max(client.Top, client.Bottom - 1));
    area.Right = std::max(area.Right, area.Left + 1);
    area.Bottom = std::max(area.Bottom, area.Top + 1);
    return area;
}

// Sizes the backing bitmap to BackingArea, creating it on first use.
void TCustomControl::PrepareBacking() {
    const TRect area = BackingArea();
    const int w = area.Width(), h = area.Height();
    bool fresh = false;
    // The canvas's OnChange shows drawing made outside Paint by scheduling an update. During
    // Paint, the paint event draws the result itself.
    if (!backing_) {
        backing_ = std::make_unique<TBitmap>();
        backing_->SetPixelFormat(pf24bit);
        backing_->GetCanvas()->OnChange = [this](TObject*) {
            if (!inPaint_ && widget_) widget_->update();
        };
        fresh = true;
    }
    // A bitmap that moved or changed size is resized, re-originated and marked dirty, since its
    // old pixels no longer fit.
    if (backing_->GetWidth() != w || backing_->GetHeight() != h || backingOrigin_.x != area.Left ||
        backingOrigin_.y != area.Top || fresh) {
        backing_->SetSize(w, h);
        backingOrigin_ = TPoint(area.Left, area.Top);
        // Client coordinates draw where they belong on the bitmap.
        SetViewportOrgEx(backing_->GetCanvas()->GetHandle(), -area.Left, -area.Top, nullptr);
        // For example, an area (0,200)-(300,400) gives a bitmap of 300 by 200 with its origin
        // shifted by -200, so client y 200 is row 0.
        dirty_ = true;
    }
}

// Reuses the picture when its size matches the area and makes a new 24-bit one otherwise. The
// origin is always set again, so client coordinates land on the picture. Returns whether the
// picture is new.
bool FitShownPicture(std::unique_ptr<TBitmap>& picture, const TRect& area) {
    const bool fresh =
        !picture || picture->GetWidth() != area.Width() || picture->GetHeight() != area.Height();
    if (fresh) {
        auto made = std::make_unique<TBitmap>();
        made->SetPixelFormat(pf24bit);
        made->SetSize(area.Width(), area.Height());
        picture = std::move(made);
    }
    // The viewport offset is reapplied even for a reused picture, because the area may have moved
    // at the same size.
    SetViewportOrgEx(picture->GetCanvas()->GetHandle(), -area.Left, -area.Top, nullptr);
    return fresh;
}

// Drawing outside Paint lands on the backing bitmap; the update shows it. Inside Paint, it is the
// canvas being painted.
TCanvas* TCustomControl::GetCanvas() {
    PrepareBacking();
    // The update is scheduled at once, besides the OnChange hook.
    if (!inPaint_ && widget_) widget_->update();
    return backing_->GetCanvas();
}

// The test hook sees the whole client area as invalidated.
void TCustomControl::Invalidate() {
    if (TestProbes::ControlInvalidated) {
        HRGN all = CreateRectRgn(0, 0, GetClientWidth(), GetClientHeight());
        TestProbes::ControlInvalidated(this, all);
        DeleteObject(all);
    }
    // During Paint, only one more paint is asked for.
    if (inPaint_) {
        repaintAsked_ = true;
        return;
    }
    dirty_ = true;
    TWinControl::Invalidate();
}

// Paints the backing bitmap now and shows it at once when the widget is visible. A failing Paint
// is reported through GuardedPaint.
void TCustomControl::Repaint() {
    if (inPaint_) {
        repaintAsked_ = true;
        return;
    }
    dirty_ = true;
    TDestroyWatch watch(this);
    // PaintBacking runs unconditionally; the dirty_ mark set above makes it paint the whole
    // control.
    GuardedPaint([this] { PaintBacking(); });
    if (watch.Destroyed()) return;
    // The control may be freed by its Paint; the watch is checked first.
    TWinControl::Invalidate();
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

// Brings the backing bitmap up to date: the whole of it when dirty, or only the pending area.
void TCustomControl::PaintBacking() {
    PrepareBacking();
    // With nothing marked, the bitmap is already current.
    if (!dirty_ && !pendingArea_) return;
    // Only the marked areas when the whole control is not marked.
    HRGN area = dirty_ ? nullptr : pendingArea_;
    // When the whole control is dirty, the pending area is not needed and is freed.
    if (dirty_ && pendingArea_) DeleteObject(pendingArea_);
    pendingArea_ = nullptr;
    // Flags are cleared before painting, so invalidations made by Paint are recorded anew.
    dirty_ = false;
    repaintAsked_ = false;
    TDestroyWatch watch(this);
    // PaintBackingOnce takes ownership of area and frees it.
    PaintBackingOnce(area);
    if (watch.Destroyed()) return;
    // A paint that asked for another (its handler moved a margin or the bounds) is followed by
    // one of the whole control, with the geometry it left; what that one asks for is dropped, so
    // a handler that always changes something cannot keep the control painting.
    if (!std::exchange(repaintAsked_, false)) return;
    // The follow-up paint re-prepares first, in case the handler changed the bounds.
    PrepareBacking();
    PaintBackingOnce(nullptr);
    if (watch.Destroyed()) return;
    repaintAsked_ = false;
    dirty_ = false;
    if (pendingArea_) DeleteObject(pendingArea_);
    pendingArea_ = nullptr;
}

// The clip scope owns area: it is freed on every exit, a throw from Paint included.
void TCustomControl::PaintBackingOnce(HRGN area) {
    inPaint_ = true;
    TCanvas* c = backing_->GetCanvas();
    // A handler of the paint may free the control, and its bitmap with it.
    TDestroyWatch watch(this);
    // The clip is deselected only while the control, and with it the canvas, still exists.
    struct TClipScope {
        const TDestroyWatch& Watch;
        HDC Dc;
        HRGN Area;
        ~TClipScope() {
            if (!Area) return;
            if (!Watch.Destroyed()) SelectClipRgn(Dc, nullptr);
            DeleteObject(Area);
        }
    } clip{watch, c->GetHandle(), area};
    // A null area means no clip: the whole bitmap is painted.
    if (area) {
        // The marked areas are in client coordinates, the clip in the bitmap's pixels.
        SelectClipRgn(clip.Dc, area);
        // The marked areas are shifted by -backingOrigin_, from client coordinates to bitmap
        // pixels.
        OffsetClipRgn(clip.Dc, -backingOrigin_.x, -backingOrigin_.y);
    }
    // Each paint starts from the control's font and color, a solid brush and a one-pixel solid
    // black pen, whatever the last Paint left behind.
    c->GetFont()->Assign(font_.get());
    c->GetBrush()->SetColor(color_);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetStyle(psSolid);
    // The background fill covers the whole bitmap but is limited by the clip to the marked areas.
    c->FillRect(TRect(backingOrigin_.x, backingOrigin_.y, backingOrigin_.x + backing_->GetWidth(),
                      backingOrigin_.y + backing_->GetHeight()));
    // On failure, a live control's flags are reset so later paints are not blocked, and the
    // exception goes on to the caller.
    try {
        Paint();
    } catch (...) {
        // After a successful paint, the next failure will be reported again.
        if (!watch.Destroyed()) {
            inPaint_ = false;
            repaintAsked_ = false;
        }
        throw;
    }
    if (watch.Destroyed()) return;
    inPaint_ = false;
    paintFailureReported_ = false;
}

// Brings the backing bitmap up to date, unless already inside Paint, then draws it at its client
// position.
void TCustomControl::WidgetPaint(QPainter& painter, const TRect&) {
    // Asked again from inside its own Paint (a child painting its background): the picture so far.
    // A Paint that throws still leaves what it drew on the screen; the exception goes on after.
    std::exception_ptr failed;
    // PaintBacking may free the control; the watch guards the use of backing_ below.
    TDestroyWatch watch(this);
    // Inside its own Paint, the control shows the picture so far without painting again.
    if (!inPaint_) {
        try {
            PaintBacking();
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // A freed control draws nothing, but its exception is still passed on.
    if (watch.Destroyed()) {
        if (failed) std::rethrow_exception(failed);
        return;
    }
    // The bitmap is at least 1 by 1, since VisibleClientArea never returns less.
    int w = backing_->GetWidth(), h = backing_->GetHeight();
    // The bitmap's rows run bottom-up: view the memory as an image, drawn upright.
    const auto* bottom = static_cast<const uchar*>(backing_->ScanLine(h - 1));
    // The image wraps the bitmap's memory without copying, with BytesPerRow giving the row
    // padding. The pixels are in blue, green, red byte order, matching Format_BGR888.
    const QImage img(bottom, w, h, backing_->BytesPerRow(), QImage::Format_BGR888);
    // The picture is drawn at backingOrigin_, the client position of its top-left pixel.
    DrawBitmapView(painter, img, QRect(backingOrigin_.x, backingOrigin_.y, w, h));
    if (failed) std::rethrow_exception(failed);
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

VCL_REGISTER_CLASS(TGraphicControl) {}

// The canvas gets a handle only for the length of each paint.
TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

// During Paint, this is the canvas bound to the paint event's painter.
TCanvas* TGraphicControl::GetCanvas() {
    if (inPaint_) return canvas_.get();
    // Outside a paint: a scratch surface of the control's size (measuring text, for instance).
    // Drawing on it cannot reach the screen by itself, so it schedules a paint event, in which
    // Paint draws the same picture from the control's state.
    if (!scratch_) {
        // The scratch bitmap is created on first use.
        scratch_ = std::make_unique<TBitmap>();
        // Drawing on it schedules a paint event, in which Paint draws the real picture.
        scratch_->GetCanvas()->OnChange = [this](TObject*) {
            if (widget_) widget_->update();
        };
    }
    // The scratch bitmap follows the control's size, at least 1 by 1. For example, a control of
    // width 0 gets a bitmap 1 wide.
    if (scratch_->GetWidth() != std::max(1, width_) || scratch_->GetHeight() != std::max(1, height_))
        scratch_->SetSize(std::max(1, width_), std::max(1, height_));
    // The control's font is applied, so text measured here matches what Paint will draw.
    scratch_->GetCanvas()->GetFont()->Assign(font_.get());
    return scratch_->GetCanvas();
}

// During Paint, only one more paint is asked for; otherwise an update is scheduled.
void TGraphicControl::Invalidate() {
    if (inPaint_) {
        repaintAsked_ = true;
        return;
    }
    TControl::Invalidate();
}

// The same for an immediate repaint.
void TGraphicControl::Repaint() {
    if (inPaint_) {
        repaintAsked_ = true;
        return;
    }
    TControl::Repaint();
}

// Paints through a DC that wraps the paint event's painter, with a width by height surface.
void TGraphicControl::WidgetPaint(QPainter& painter, const TRect&) {
    // The DC lives only for this paint; every path below releases it.
    HDC dc = CreateDCForPainter(&painter, width_, height_);
    canvas_->SetHandle(dc);
    canvas_->GetFont()->Assign(font_.get());
    canvas_->GetBrush()->SetColor(color_);
    canvas_->GetPen()->SetColor(clBlack);
    // followUp_ is cleared at the start. If this paint is itself a follow-up, the requests it
    // makes are dropped, so a Paint that always invalidates causes at most one extra paint.
    const bool followUp = std::exchange(followUp_, false);
    // Requests made before this paint are covered by it.
    repaintAsked_ = false;
    inPaint_ = true;
    // A handler of the paint may free the control: then only the painter's context goes.
    TDestroyWatch watch(this);
    // On failure, a live control is reset and unbound from the DC, and the DC is released in every
    // case before the exception goes on.
    try {
        Paint();
    } catch (...) {
        if (!watch.Destroyed()) {
            inPaint_ = false;
            repaintAsked_ = false;
            canvas_->SetHandle(nullptr);
        }
        // The DC belongs to the paint event, not to the control, so it is released even when the
        // control is gone.
        ReleasePainterDC(dc);
        throw;
    }
    // A freed control leaves only the DC to release.
    if (watch.Destroyed()) {
        ReleasePainterDC(dc);
        return;
    }
    inPaint_ = false;
    paintFailureReported_ = false;
    canvas_->SetHandle(nullptr);
    ReleasePainterDC(dc);
    // The paint event's painter already holds the parent's picture beneath: the paint asked for
    // comes as a paint event of its own, and what that one asks for is dropped.
    if (std::exchange(repaintAsked_, false) && !followUp) {
        // One extra paint event is scheduled, with followUp_ marking it so it asks for no more.
        followUp_ = true;
        TControl::Invalidate();
    }
}
