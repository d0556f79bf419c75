// Forms and the application: scrolling controls, the form window and its frame, form creation,
// TApplication and TScreen.
//
// Sections: parent links of form descriptions - TControlScrollBar - TScrollingWinControl - TScrollBox - the
// frame window - TCustomForm - TForm and form creation - TApplication - TScreen.
#include "vcl/Forms.h"

#include "gdi/GdiQt.h"
#include "user/UserQt.h"
#include "vcl/ControlsQt.h"
#include "vcl/FormReader.h"
#include "vcl/Menus.h"
#include "vcl/Resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <unistd.h>

// Every form constructed calls Screen->AddForm and, when destroyed, Screen->RemoveForm and
// Application->FormDestroyed, so forms depend on both of these globals.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// The table is built once, on the first call, as a function-local static and is returned by
// reference. Each entry pairs the spelling used in text with its value, for example "mrOk" with
// mrOk.
const std::vector<std::pair<AnsiString, int>>& ModalResultNames() {
    static const std::vector<std::pair<AnsiString, int>> names = {
        {"mrNone", mrNone},   {"mrOk", mrOk},           {"mrCancel", mrCancel},    {"mrAbort", mrAbort},
        {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore},   {"mrYes", mrYes},          {"mrNo", mrNo},
        {"mrAll", mrAll},     {"mrNoToAll", mrNoToAll}, {"mrYesToAll", mrYesToAll}};
    return names;
}

namespace {
// The pixel thickness reserved for each shown scroll bar. GetClientRect subtracts it from the
// client area, and UpdateScrollBars uses it when laying out the bars.
constexpr int kScrollBarSize = 16;

// Parent links of form descriptions: controls go into their parent control, menu items into
// their menu or item.
[[maybe_unused]] const int ControlsParentLink =
    Vcl::AddParentLink({[](TComponent* child, TComponent* parent) {
                            // Any control is claimed by this link, so later links never see it. It
                            // is parented only when the enclosing object is a windowed control;
                            // otherwise it is claimed but left without a parent.
                            if (auto* c = dynamic_cast<TControl*>(child)) {
                                if (auto* p = dynamic_cast<TWinControl*>(parent)) c->SetParent(p);
                                return true;
                            }
                            // A menu item nested directly in a menu joins that menu's Items. One
                            // nested in another item becomes a subitem of it. Inside any other
                            // object, the item is claimed but not placed.
                            if (auto* item = dynamic_cast<TMenuItem*>(child)) {
                                if (auto* menu = dynamic_cast<TMenu*>(parent))
                                    menu->GetItems()->Add(item);
                                else if (auto* p = dynamic_cast<TMenuItem*>(parent))
                                    p->Add(item);
                                return true;
                            }
                            // Returning false lets the remaining links, those added before this
                            // one, try the child.
                            return false;
                        },
                        [](TComponent* c) -> std::optional<TComponent*> {
                            // A control is written inside its parent control. A null parent makes
                            // the writer place it directly in the root.
                            if (auto* control = dynamic_cast<TControl*>(c)) return control->GetParent();
                            if (auto* item = dynamic_cast<TMenuItem*>(c)) {
                                // A top-level item's parent is the menu's own Items item, which is
                                // not written as an object. Such items are therefore written under
                                // the menu component, and Read puts them back into GetItems().
                                TMenuItem* p = item->GetParent();
                                if (!p) return nullptr;
                                if (p->GetMenu() && p == p->GetMenu()->GetItems()) return p->GetMenu();
                                return p;
                            }
                            // nullopt tells the writer that this link does not know the class, so
                            // it goes on to the next link.
                            return std::nullopt;
                        }});

// Upper-cases byte by byte with std::toupper; for example "TForm1" becomes "TFORM1". The cast to
// unsigned char keeps bytes above 127 valid arguments for toupper.
AnsiString UpperCase(AnsiString s) {
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TControlScrollBar

VCL_REGISTER_CLASS(TControlScrollBar) {
    // The last argument of each entry is the property's default value; for example, Increment
    // defaults to 8 and Visible to true.
    b.Int("Increment", &TControlScrollBar::GetIncrement, &TControlScrollBar::SetIncrement, 8)
        .Int("Margin", &TControlScrollBar::GetMargin, &TControlScrollBar::SetMargin, 0)
        .Int("Position", &TControlScrollBar::GetPosition, &TControlScrollBar::SetPosition, 0)
        .Int("Range", &TControlScrollBar::GetRange, &TControlScrollBar::SetRange, 0)
        .Bool("Smooth", &TControlScrollBar::GetSmooth, &TControlScrollBar::SetSmooth, false)
        .Bool("Tracking", &TControlScrollBar::GetTracking, &TControlScrollBar::SetTracking, false)
        .Bool("Visible", &TControlScrollBar::GetVisible, &TControlScrollBar::SetVisible, true);
}

// control_ is a back pointer to the scrolling control, which owns this bar through a unique_ptr,
// so the bar never outlives it.
TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind)
    : control_(control), kind_(kind) {}

// Returns the visible length along the bar's direction. It comes from GetClientRect, which already
// subtracts any bars that are shown.
static int CalcClientExtent(const TScrollingWinControl* c, TScrollBarKind kind) {
    TRect r = c->GetClientRect();
    return kind == sbHorizontal ? r.Width() : r.Height();
}

// With AutoScroll, the range is the larger of the set Range and calcRange_, the content extent
// that UpdateScrollBars measures from the children. For example, Range 0, content 500 and client
// height 300 give a visible bar; content 250 would not.
bool TControlScrollBar::IsScrollBarVisible() const {
    int range = control_->GetAutoScroll() ? std::max(range_, calcRange_) : range_;
    return visible_ && range > CalcClientExtent(control_, kind_);
}

// The position is clamped to 0..range-extent; for example, range 500 and extent 300 allow at most
// 200, so 250 becomes 200. While the control is loading, its children may not exist yet, so the
// value is only stored and Loaded applies it later.
void TControlScrollBar::SetPosition(int v) {
    int range = control_->GetAutoScroll() ? std::max(range_, calcRange_) : range_;
    int maxPos = std::max(0, range - CalcClientExtent(control_, kind_));
    v = std::clamp(v, 0, maxPos);
    if (control_->IsLoading()) {
        position_ = v;
        return;
    }
    if (v == position_) return;
    // Scrolling moves the children opposite to the position change. Going from 0 to 50 gives a
    // delta of -50, which shifts every child 50 pixels left or up.
    int delta = position_ - v;
    position_ = v;
    if (kind_ == sbHorizontal)
        control_->ScrollBy(delta, 0);
    else
        control_->ScrollBy(0, delta);
    // This brings the Qt bar's value and range in line with the new position. It also clamps the
    // position again if the content changed.
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetRange(int v) {
    // Negative ranges are stored as 0. An unchanged value skips the relayout.
    v = std::max(0, v);
    if (v == range_) return;
    range_ = v;
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    control_->UpdateScrollBars();
}

// Plain fields are copied directly. Range, Visible and Position go through their setters so that
// the control relays out. Position is set last so it is clamped against the range just copied.
// Other source types fall back to TPersistent::Assign.
void TControlScrollBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TControlScrollBar*>(source)) {
        increment_ = s->increment_;
        margin_ = s->margin_;
        tracking_ = s->tracking_;
        smooth_ = s->smooth_;
        SetRange(s->range_);
        SetVisible(s->visible_);
        SetPosition(s->position_);
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl

VCL_REGISTER_CLASS(TScrollingWinControl) {}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner), horz_(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      vert_(std::make_unique<TControlScrollBar>(this, sbVertical)) {
    // The viewport is a child widget inside this control's widget, and the bars sit beside it.
    // Both bars start hidden; UpdateScrollBars decides whether they are shown.
    viewport_ = new TControlWidget(this, widget_);
    viewport_->show();
    hbar_ = new QScrollBar(Qt::Horizontal, widget_);
    vbar_ = new QScrollBar(Qt::Vertical, widget_);
    hbar_->hide();
    vbar_->hide();
    // Dragging a Qt bar scrolls through SetPosition. The updatingBars_ check stops the echo when
    // UpdateScrollBars itself calls setValue on the bar.
    QObject::connect(hbar_, &QScrollBar::valueChanged, [this](int v) {
        if (!updatingBars_) horz_->SetPosition(v);
    });
    QObject::connect(vbar_, &QScrollBar::valueChanged, [this](int v) {
        if (!updatingBars_) vert_->SetPosition(v);
    });
}

TScrollingWinControl::~TScrollingWinControl() {
    // The viewport is detached and the bars' connections, whose lambdas capture this, are dropped.
    // This keeps late widget signals and events from reaching a control that is being destroyed.
    if (auto* w = dynamic_cast<TControlWidget*>(viewport_)) w->Detach();
    hbar_->disconnect();
    vbar_->disconnect();
}

void TScrollingWinControl::SetAutoScroll(bool v) {
    if (v == autoScroll_) return;
    autoScroll_ = v;
    UpdateScrollBars();
}

TRect TScrollingWinControl::GetClientRect() const {
    // Before a widget exists, the stored width and height stand in for it. For example, a 200x100
    // widget with frame width 2 and the vertical bar shown gives 180x96. Negative results are
    // clamped to 0.
    QSize inner = widget_ ? widget_->size() : QSize(width_, height_);
    int fw = FrameWidth();
    int w = inner.width() - 2 * fw, h = inner.height() - 2 * fw;
    if (hbar_ && !hbar_->isHidden()) h -= kScrollBarSize;
    if (vbar_ && !vbar_->isHidden()) w -= kScrollBarSize;
    return TRect(0, 0, std::max(0, w), std::max(0, h));
}

void TScrollingWinControl::ScrollBy(int dx, int dy) {
    // Children are moved by writing their fields and then updating each widget. This goes through
    // no setter that would report changed bounds back to this control for every step.
    for (TControl* c : controls_) {
        c->left_ += dx;
        c->top_ += dy;
        c->UpdateWidgetGeometry();
    }
}

void TScrollingWinControl::ScrollInView(TControl* control) {
    // Only direct children are scrolled into view. A control overhanging the left or top edge is
    // brought to that edge. One overhanging the right or bottom is scrolled by the overshoot; for
    // example, left 250, width 100 and client right 300 advance the position by 50.
    if (!control || control->GetParent() != this) return;
    TRect cr = GetClientRect();
    if (control->GetLeft() < 0)
        horz_->SetPosition(horz_->GetPosition() + control->GetLeft());
    else if (control->GetLeft() + control->GetWidth() > cr.Right)
        horz_->SetPosition(horz_->GetPosition() + control->GetLeft() + control->GetWidth() - cr.Right);
    if (control->GetTop() < 0)
        vert_->SetPosition(vert_->GetPosition() + control->GetTop());
    else if (control->GetTop() + control->GetHeight() > cr.Bottom)
        vert_->SetPosition(vert_->GetPosition() + control->GetTop() + control->GetHeight() - cr.Bottom);
}

void TScrollingWinControl::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_MOUSEWHEEL) {
        // The high word of WParam is the signed wheel delta, with 120 per notch. Shift selects the
        // horizontal bar. Each notch scrolls three increments, and turning away from the user
        // lowers the position: a delta of 240 with increment 8 moves the position up by 48. Deltas
        // under one notch, or a hidden bar, fall through to the default handling.
        int notches = static_cast<std::int16_t>(HIWORD(msg.WParam)) / 120;
        TControlScrollBar* bar = (msg.WParam & MK_SHIFT) ? horz_.get() : vert_.get();
        if (notches != 0 && bar->IsScrollBarVisible()) {
            bar->SetPosition(bar->GetPosition() - notches * 3 * bar->GetIncrement());
            msg.Result = 1;
            return;
        }
    }
    TWinControl::DefaultHandler(msg);
}

void TScrollingWinControl::UpdateScrollBars() {
    // Loading defers all of this to Loaded. updatingBars_ stops re-entry from the resizes and
    // bound changes that showing bars and scrolling children cause.
    if (updatingBars_ || IsLoading()) return;
    updatingBars_ = true;
    // The content extent is the far edge of each visible, unaligned child, plus the bar's position
    // to undo the current scroll, plus its margin. For example, a child at left -30 with width
    // 100, scrolled by 50 with margin 0, gives 120. Aligned children follow the client area and so
    // are not counted.
    int rx = 0, ry = 0;
    for (TControl* c : controls_) {
        if (!c->GetVisible() || c->GetAlign() != alNone) continue;
        rx = std::max(rx, c->GetLeft() + c->GetWidth() + horz_->position_ + horz_->margin_);
        ry = std::max(ry, c->GetTop() + c->GetHeight() + vert_->position_ + vert_->margin_);
    }
    horz_->calcRange_ = rx;
    vert_->calcRange_ = ry;
    // Showing one bar narrows the area, which may call for the other: two passes settle it, from
    // the whole area, so bars shown for an earlier, smaller size go once the content fits.
    hbar_->setVisible(false);
    vbar_->setVisible(false);
    for (int pass = 0; pass < 2; ++pass) {
        hbar_->setVisible(horz_->IsScrollBarVisible() && !IsLoading());
        vbar_->setVisible(vert_->IsScrollBarVisible() && !IsLoading());
    }
    // Positions beyond the new range come back.
    for (TControlScrollBar* bar : {horz_.get(), vert_.get()}) {
        // The range is worked out as in IsScrollBarVisible. A hidden bar allows position 0 only,
        // so content scrolled earlier comes back to its origin. A position above the maximum is
        // lowered, and the children are shifted back by the difference.
        int range = autoScroll_ ? std::max(bar->range_, bar->calcRange_) : bar->range_;
        int maxPos = std::max(0, range - CalcClientExtent(this, bar->kind_));
        if (!bar->IsScrollBarVisible()) maxPos = 0;
        if (bar->position_ > maxPos) {
            int delta = bar->position_ - maxPos;
            bar->position_ = maxPos;
            if (bar->kind_ == sbHorizontal)
                ScrollBy(delta, 0);
            else
                ScrollBy(0, delta);
        }
        // The Qt bar gets the maximum position, a page step equal to the client extent (at least
        // 1) and the bar's increment. setValue runs while updatingBars_ is still set, so it does
        // not call SetPosition again.
        QScrollBar* q = bar->kind_ == sbHorizontal ? hbar_ : vbar_;
        q->setRange(0, maxPos);
        q->setPageStep(std::max(1, CalcClientExtent(this, bar->kind_)));
        q->setSingleStep(bar->increment_);
        q->setValue(bar->position_);
    }
    updatingBars_ = false;
    // Lay out the viewport and the bars.
    QSize inner = widget_->size();
    // The viewport fills the client rect inside the frame width. The horizontal bar runs along the
    // bottom edge and the vertical bar along the right edge, each only as long as the client rect,
    // so they do not overlap in the corner.
    int fw = FrameWidth();
    TRect cr = GetClientRect();
    viewport_->setGeometry(fw, fw, cr.Width(), cr.Height());
    hbar_->setGeometry(fw, inner.height() - fw - kScrollBarSize, cr.Width(), kScrollBarSize);
    vbar_->setGeometry(inner.width() - fw - kScrollBarSize, fw, kScrollBarSize, cr.Height());
}

// A child that moves or resizes changes the content extent. During ScrollBy, which
// UpdateScrollBars itself triggers, the flag keeps this from recursing.
void TScrollingWinControl::ControlBoundsChanged(TControl*) {
    if (!updatingBars_) UpdateScrollBars();
}

void TScrollingWinControl::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    // A new size changes the client extent and so which bars are needed. The base geometry is
    // therefore applied first and the bars are reworked afterwards.
    UpdateScrollBars();
}

void TScrollingWinControl::Resize() {
    // The bars are settled before the base Resize runs, so work done there sees the final client
    // area.
    UpdateScrollBars();
    TWinControl::Resize();
}

void TScrollingWinControl::Loaded() {
    TWinControl::Loaded();
    // Positions read from the description apply now that the children exist.
    int hp = horz_->position_, vp = vert_->position_;
    horz_->position_ = 0;
    vert_->position_ = 0;
    UpdateScrollBars();
    horz_->SetPosition(hp);
    vert_->SetPosition(vp);
}

// ---------------------------------------------------------------------------------------------
// TScrollBox

VCL_REGISTER_CLASS(TScrollBox) {
    // A scroll box publishes the common control properties, with AutoScroll on and a single border
    // by default.
    Vcl::PublishControlProps(b);
    b.Bool("AutoScroll", &TScrollBox::GetAutoScroll, &TScrollBox::SetAutoScroll, true)
        .Enum("BorderStyle", &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle, {"bsNone", "bsSingle"},
              bsSingle)
        .Object("HorzScrollBar", &TScrollBox::GetHorzScrollBar)
        .Object("VertScrollBar", &TScrollBox::GetVertScrollBar)
        .Bool("TabStop", &TScrollBox::GetTabStop, &TScrollBox::SetTabStop, false)
        .Int("TabOrder", &TScrollBox::GetTabOrder, &TScrollBox::SetTabOrder)
        .Bool("DoubleBuffered", &TScrollBox::GetDoubleBuffered, &TScrollBox::SetDoubleBuffered, false)
        .Int("BorderWidth", &TScrollBox::GetBorderWidth, &TScrollBox::SetBorderWidth, 0)
        .template Event<TNotifyEvent>("OnEnter", &TScrollBox::OnEnter)
        .template Event<TNotifyEvent>("OnExit", &TScrollBox::OnExit);
}

// Default bounds for a new scroll box, before any description sets its own.
TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle v) {
    // The border style changes the frame width and so the client area. The bars are reworked and
    // the border is repainted.
    if (v == borderStyle_) return;
    borderStyle_ = v;
    UpdateScrollBars();
    Invalidate();
}

void TScrollBox::WidgetPaint(QPainter& painter, const TRect& dirty) {
    TScrollingWinControl::WidgetPaint(painter, dirty);
    // Painting may reach this method for the viewport as well as the outer widget. The two nested
    // 3D frames are drawn only on the outer widget's own surface.
    if (painter.device() == widget_ && borderStyle_ == bsSingle) {
        QRect r(0, 0, width_, height_);
        Vcl::Draw3DFrame(painter, r, false, true);
        Vcl::Draw3DFrame(painter, r.adjusted(1, 1, -1, -1), false, false);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame window of a form

class TFormFrame : public QWidget {
public:
    // The frame is the top-level window around a form's widget. WA_QuitOnClose is off so that
    // closing any form leaves the Qt event loop running; ending the program goes through
    // Application.
    explicit TFormFrame(TCustomForm* form) : form_(form) { setAttribute(Qt::WA_QuitOnClose, false); }
    // After Detach, window events still arriving for the frame no longer reach the form; the form
    // calls it as it is destroyed.
    void Detach() { form_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* e) override {
        // The frame never closes itself. The request becomes a SC_CLOSE system command, which the
        // form's DefaultHandler turns into Close, where the handlers decide.
        e->ignore();
        if (form_) Vcl::Guarded(form_, [&] { form_->Perform(WM_SYSCOMMAND, SC_CLOSE, 0); });
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // The size reported is the frame's, including the menu bar. FrameResized converts it to
        // the form's outer size.
        if (form_) Vcl::Guarded(form_, [&] { form_->FrameResized(e->size().width(), e->size().height()); });
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        if (form_) Vcl::Guarded(form_, [&] { form_->FrameMoved(pos().x(), pos().y()); });
    }
    void changeEvent(QEvent* e) override {
        // A window state change goes to FrameStateChanged, and an activation change tells the form
        // whether its frame is now the active window.
        QWidget::changeEvent(e);
        if (!form_) return;
        Vcl::Guarded(form_, [&] {
            if (e->type() == QEvent::WindowStateChange)
                form_->FrameStateChanged();
            else if (e->type() == QEvent::ActivationChange)
                form_->Activated(isActiveWindow());
        });
    }

private:
    TCustomForm* form_;
};

// ---------------------------------------------------------------------------------------------
// TCustomForm

VCL_REGISTER_CLASS(TCustomForm) {}

// Forms start hidden, in button-face colour, with their own font. The form's widget is placed
// inside the frame as its client widget.
TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner), icon_(std::make_unique<TIcon>()) {
    visible_ = false;
    color_ = clBtnFace;
    parentFont_ = false;
    frame_ = new TFormFrame(this);
    widget_->setParent(frame_);
    widget_->show();
    // The form's handle belongs to its window.
    if (handle_) DestroyWindowHandle(handle_);
    // Messages sent to the handle go through WndProc, and the handle returns the message's Result.
    // Any handle made before this point is destroyed and replaced, so the form's handle is the
    // frame's.
    handle_ = CreateWindowHandle(frame_, [this](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        TMessage m{msg, w, l, 0};
        WndProc(m);
        return m.Result;
    });
    Screen->AddForm(this);
    // 320x240 is the outer size, frame and caption included, for a form that no description
    // resizes.
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    // OnDestroy runs first, while the form is still complete. Anything it throws is swallowed,
    // because it would otherwise escape a destructor.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
        }
    }
    // Unregistering clears Screen's active form and Application's main form if they point here.
    // Detaching the frame keeps its remaining events from reaching this half-destroyed form.
    Screen->RemoveForm(this);
    Application->FormDestroyed(this);
    static_cast<TFormFrame*>(frame_)->Detach();
    frame_->hide();
    // The menu bar belongs to its menu component, not to this window.
    for (QMenuBar* bar : frame_->findChildren<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Menu bars are hidden and taken out of the frame so that disposing of the frame does not
        // take them along.
        bar->hide();
        bar->setParent(nullptr);
    }
    // The children go first while the frame still holds the client widget.
    if (menu_) menu_->RemoveFreeNotification(this);
    // The handle bound to the frame is destroyed before the frame. The client widget is then
    // detached from the frame, so the frame no longer holds it when it is disposed of.
    if (handle_) DestroyWindowHandle(handle_);
    handle_ = nullptr;
    widget_->setParent(nullptr);
    Vcl::DisposeWidget(frame_);
    frame_ = nullptr;
}

void TCustomForm::Notification(TComponent* component, bool removing) {
    // Only removals matter here. A freed main menu is dropped along with its menu bar, and a freed
    // active control is forgotten, so neither pointer dangles.
    TScrollingWinControl::Notification(component, removing);
    if (!removing) return;
    if (component == menu_) {
        menu_ = nullptr;
        UpdateMenuBar();
    }
    if (component == activeControl_) activeControl_ = nullptr;
}

void TCustomForm::NonClient(int& side, int& top, int& bottom) const {
    // side is each left or right border, top is border plus caption plus menu, and bottom is the
    // lower border, all from system metrics. For example, bsSizeable with a menu gives top =
    // SM_CXFRAME + SM_CYCAPTION + SM_CYMENU. bsNone has neither border nor caption, but a menu
    // still counts.
    int caption = 0;
    switch (borderStyle_) {
    case bsNone:
        side = 0;
        break;
    case bsSingle:
    case bsDialog:
        side = GetSystemMetrics(SM_CXFIXEDFRAME);
        caption = GetSystemMetrics(SM_CYCAPTION);
        break;
    case bsSizeable:
        side = GetSystemMetrics(SM_CXFRAME);
        caption = GetSystemMetrics(SM_CYCAPTION);
        break;
    case bsToolWindow:
        side = GetSystemMetrics(SM_CXFIXEDFRAME);
        caption = GetSystemMetrics(SM_CYSMCAPTION);
        break;
    case bsSizeToolWin:
        side = GetSystemMetrics(SM_CXFRAME);
        caption = GetSystemMetrics(SM_CYSMCAPTION);
        break;
    }
    int menu = menu_ ? GetSystemMetrics(SM_CYMENU) : 0;
    top = side + caption + menu;
    bottom = side;
}

TRect TCustomForm::GetClientRect() const {
    // The outer size less the non-client parts, less any bars shown. If side were 4, top 42 and
    // bottom 4, a 320x240 form would have 312x194, and 296x194 with a vertical bar shown. Each
    // result is at least 0.
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    int w = std::max(0, width_ - 2 * side), h = std::max(0, height_ - top - bottom);
    if (hbar_ && !hbar_->isHidden()) h -= kScrollBarSize;
    if (vbar_ && !vbar_->isHidden()) w -= kScrollBarSize;
    return TRect(0, 0, std::max(0, w), std::max(0, h));
}

TSize TCustomForm::FrameClientSize() const {
    // This is the same area without subtracting the scroll bars. The published ClientWidth and
    // ClientHeight use it, so the stored values do not depend on which bars happen to be shown.
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    return TSize(std::max(0, width_ - 2 * side), std::max(0, height_ - top - bottom));
}

void TCustomForm::SetClientWidth(int v) {
    // While loading, BorderStyle and Menu may still come later in the description. The request is
    // remembered for Loaded, which recomputes the outer size, but the width is set now from the
    // current measures as well.
    if (IsLoading()) pendingClientWidth_ = v; // applied once the menu and border are known
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    SetWidth(v + 2 * side);
}

void TCustomForm::SetClientHeight(int v) {
    // The height is remembered in the same way as the width, because a menu read afterwards adds
    // to the top border.
    if (IsLoading()) pendingClientHeight_ = v;
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    SetHeight(v + top + bottom);
}

TPoint TCustomForm::ClientOrigin() const {
    // The client origin is the viewport's top-left corner in screen coordinates. The viewport is
    // where the children and the form's painting live.
    QPoint p = viewport_->mapToGlobal(QPoint(0, 0));
    return TPoint(p.x(), p.y());
}

void TCustomForm::UpdateWidgetGeometry() {
    // The frame holds the menu bar above the client widget, so its size is the client size plus
    // the menu height, and the window system draws the caption and borders. settingFrame_ makes
    // FrameResized and FrameMoved ignore the events these calls raise.
    if (!frame_) return;
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    int menuH = menu_ ? GetSystemMetrics(SM_CYMENU) : 0;
    int cw = std::max(0, width_ - 2 * side), ch = std::max(0, height_ - top - bottom);
    settingFrame_ = true;
    if (frame_->pos() != QPoint(left_, top_)) frame_->move(left_, top_);
    const bool fixed = borderStyle_ == bsSingle || borderStyle_ == bsDialog || borderStyle_ == bsToolWindow;
    // Single, dialog and tool window borders fix the frame's size, so the user cannot resize them.
    if (fixed) {
        if (frame_->size() != QSize(cw, ch + menuH)) frame_->setFixedSize(cw, ch + menuH);
    } else {
        // The window system keeps the user's resizing within the constraints, which hold even when
        // the size itself does not change.
        TSizeConstraints* k = constraints_.get();
        // Constraints are form outer sizes, so the borders and caption are taken off to give frame
        // sizes; 0 means no limit. For example, MinWidth 200 with side 4 gives a frame minimum of
        // 192. A maximum is at least 1 pixel.
        int extraW = 2 * side, extraH = top + bottom - menuH;
        const QSize minimum(k->GetMinWidth() ? std::max(0, k->GetMinWidth() - extraW) : 0,
                            k->GetMinHeight() ? std::max(0, k->GetMinHeight() - extraH) : 0);
        const QSize maximum(k->GetMaxWidth() ? std::max(1, k->GetMaxWidth() - extraW) : QWIDGETSIZE_MAX,
                            k->GetMaxHeight() ? std::max(1, k->GetMaxHeight() - extraH) : QWIDGETSIZE_MAX);
        if (frame_->minimumSize() != minimum) frame_->setMinimumSize(minimum);
        if (frame_->maximumSize() != maximum) frame_->setMaximumSize(maximum);
        if (frame_->size() != QSize(cw, ch + menuH)) frame_->resize(cw, ch + menuH);
    }
    settingFrame_ = false;
    // The client widget sits below the menu strip and fills the rest of the frame.
    widget_->setGeometry(0, menuH, cw, ch);
    UpdateMenuBar();
    UpdateScrollBars();
}

void TCustomForm::UpdateMenuBar() {
    // A menu bar left in the frame by an earlier menu is hidden and taken out of the frame. The
    // current menu's bar is moved into the frame and stretched across the top, as wide as the
    // client widget.
    QMenuBar* bar = frame_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    QMenuBar* wanted = menu_ ? menu_->MenuBarWidget() : nullptr;
    if (bar && bar != wanted) {
        bar->hide();
        bar->setParent(nullptr);
    }
    if (wanted) {
        if (wanted->parentWidget() != frame_) wanted->setParent(frame_);
        int menuH = GetSystemMetrics(SM_CYMENU);
        wanted->setGeometry(0, 0, widget_->width(), menuH);
        wanted->show();
    }
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    // Free notification lets Notification clear menu_ when the menu component is freed first.
    if (menu == menu_) return;
    TRect client = GetClientRect();
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
    // The client area keeps its size; the window grows or shrinks by the menu bar.
    int side = 0, top = 0, bottom = 0;
    // At run time the height is recomputed so the client area keeps its height. While loading,
    // Loaded applies the pending client height instead.
    NonClient(side, top, bottom);
    if (!IsLoading()) height_ = client.Height() + top + bottom;
    UpdateWidgetGeometry();
}

void TCustomForm::FrameResized(int w, int h) {
    // The frame size is converted back to the outer size: width w + 2*side, and height h - menu +
    // top + bottom. For example, w 300, h 219, menu 19, side 4, top 42 and bottom 4 give 308x246.
    // An unchanged result stops here, before OnResize.
    if (settingFrame_) return;
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    int menuH = menu_ ? GetSystemMetrics(SM_CYMENU) : 0;
    int nw = w + 2 * side, nh = h - menuH + top + bottom;
    if (nw == width_ && nh == height_) return;
    width_ = nw;
    height_ = nh;
    widget_->setGeometry(0, menuH, w, h - menuH);
    UpdateMenuBar();
    UpdateScrollBars();
    Resize();
}

void TCustomForm::FrameMoved(int x, int y) {
    // The frame's position becomes the form's Left and Top, unless the move came from
    // UpdateWidgetGeometry itself.
    if (settingFrame_) return;
    left_ = x;
    top_ = y;
}

TWindowState TCustomForm::GetWindowState() const {
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState v) {
    // The state is always stored. A hidden frame is left alone, and SetVisible shows it in the
    // stored state. The other window state bits, such as full screen, are kept.
    windowState_ = v;
    if (!frame_->isVisible()) return;
    Qt::WindowStates s = frame_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (v == wsMinimized) s |= Qt::WindowMinimized;
    if (v == wsMaximized) s |= Qt::WindowMaximized;
    if (v == wsMaximized) FillWorkArea();
    frame_->setWindowState(s);
}

void TCustomForm::FillWorkArea() {
    // The form itself takes the work area, so it fills it with or without a window manager, and
    // its Width and Height report the maximised size.
    const TRect wa = Screen->GetWorkAreaRect();
    SetBounds(wa.Left, wa.Top, wa.Width(), wa.Height());
}

void TCustomForm::FrameStateChanged() {
    // A minimise the form did not ask for is routed through SC_MINIMIZE, as if the user had chosen
    // it. DefaultHandler sets sysMinimizeDone_ only when the minimise button is shown; otherwise
    // the minimise is undone. systemIconic_ marks the window as minimised by the window system, so
    // SetVisible can restore it.
    bool minimized = frame_->windowState() & Qt::WindowMinimized;
    if (minimized && windowState_ != wsMinimized) {
        // The window system minimised the window: ask the form as the system command would.
        sysMinimizeDone_ = false;
        Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        if (sysMinimizeDone_)
            systemIconic_ = true;
        else
            frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
        return;
    }
    if (!minimized && windowState_ == wsMinimized) windowState_ = wsNormal;
    if (!minimized) systemIconic_ = false;
    if (frame_->windowState() & Qt::WindowMaximized) windowState_ = wsMaximized;
}

namespace {
// A counter shared by every form. Each show, raise or activation gives the form the next value, so
// a higher stackLevel_ means a form came to the front more recently.
unsigned long long LastStackLevel = 0;
} // namespace

void TCustomForm::Activated(bool active) {
    // Screen's active form is set before OnActivate runs, and cleared only if it is still this
    // form before OnDeactivate runs.
    if (active) {
        stackLevel_ = ++LastStackLevel;
        Screen->activeForm_ = this;
        if (OnActivate) OnActivate(this);
    } else {
        if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
        if (OnDeactivate) OnDeactivate(this);
    }
}

bool TCustomForm::Active() const {
    return frame_ && frame_->isActiveWindow();
}

void TCustomForm::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    // The client size is taken before the style changes. At run time the outer size is rebuilt
    // around it from the new border measures.
    TRect client = GetClientRect();
    borderStyle_ = v;
    // Reading a description sets the client size afterwards; at run time the client area stays.
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    if (!IsLoading()) {
        width_ = client.Width() + 2 * side;
        height_ = client.Height() + top + bottom;
    }
    ApplyWindowFlags();
    UpdateWidgetGeometry();
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
    // The flags are rebuilt at once, so the title bar buttons change even on a shown window.
    borderIcons_ = v;
    ApplyWindowFlags();
}

TBorderIcons TCustomForm::GetShownBorderIcons() const {
    // BorderIcons is a bit set indexed by biSystemMenu and the others. The default 7 shows all
    // three buttons on single and sizeable borders. Dialog and tool borders keep only the system
    // menu bit, leaving 1, and bsNone shows none.
    switch (borderStyle_) {
    case bsNone:
        return 0;
    case bsDialog:
    case bsToolWindow:
    case bsSizeToolWin:
        return borderIcons_ & (1u << biSystemMenu);
    default:
        return borderIcons_;
    }
}

void TCustomForm::SetNoActivate(bool v) {
    if (v == noActivate_) return;
    noActivate_ = v;
    // The frame then shows without taking activation. ApplyWindowFlags also marks it as refusing
    // focus.
    frame_->setAttribute(Qt::WA_ShowWithoutActivating, v);
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    if (v == formStyle_) return;
    formStyle_ = v;
    ApplyWindowFlags();
}

// A tool or dialog window is never minimised or maximised: it asks for no buttons for that.
static void AskWindowHints(QWidget* frame, TBorderStyle style) {
    if (style == bsDialog || style == bsToolWindow || style == bsSizeToolWin) AskNoMinimiseMaximise(frame);
}

void TCustomForm::ApplyWindowFlags() {
    // Dialog and tool borders get a title and a close button only. Single and sizeable borders use
    // CustomizeWindowHint, so only the buttons picked from the shown icons appear, and maximise
    // only on a sizeable border. Forms that stay on top, and forms shown as dialogs, are kept
    // above others.
    Qt::WindowFlags f = Qt::Window;
    switch (borderStyle_) {
    case bsNone:
        f |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        f = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default: {
        const TBorderIcons icons = GetShownBorderIcons();
        f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (icons & (1u << biSystemMenu)) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons & (1u << biMinimize)) f |= Qt::WindowMinimizeButtonHint;
        if (icons & (1u << biMaximize) && borderStyle_ == bsSizeable) f |= Qt::WindowMaximizeButtonHint;
        break;
    }
    }
    if (formStyle_ == fsStayOnTop || asDialog_) f |= Qt::WindowStaysOnTopHint;
    if (noActivate_) f |= Qt::WindowDoesNotAcceptFocus;
    // Unchanged flags return early, because setWindowFlags hides a shown window. A frame that was
    // visible is shown again, after the no-minimise/maximise request is made again.
    if (frame_->windowFlags() == f) return;
    bool shown = frame_->isVisible();
    frame_->setWindowFlags(f);
    if (shown) {
        AskWindowHints(frame_, borderStyle_);
        frame_->show();
    }
}

void TCustomForm::SetText(const AnsiString& s) {
    // The caption is also the frame's window title.
    TScrollingWinControl::SetText(s);
    frame_->setWindowTitle(Vcl::ToQString(s));
}

bool TCustomForm::Showing() const {
    // A form counts as showing only when its own flag and its frame agree that it is visible.
    return visible_ && frame_ && frame_->isVisible();
}

void TCustomForm::PlaceOnFirstShow() {
    // Placement happens once, on the first show. Screen and desktop centring use the work area;
    // for example, a 0,0,1920,1040 area and a 320x240 form give 800,400. Main-form and owner-form
    // centring use that form's bounds, falling back to the work area when there is none or it is
    // this form. Other positions keep the designed bounds.
    if (placed_) return;
    placed_ = true;
    TCustomForm* over = nullptr;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: {
        TRect wa = Screen->GetWorkAreaRect();
        SetBounds(wa.Left + (wa.Width() - width_) / 2, wa.Top + (wa.Height() - height_) / 2, width_, height_);
        return;
    }
    case poMainFormCenter:
        over = Application->GetMainForm();
        break;
    case poOwnerFormCenter:
        over = dynamic_cast<TCustomForm*>(GetOwner());
        break;
    default:
        return;
    }
    if (!over || over == this) {
        TRect wa = Screen->GetWorkAreaRect();
        SetBounds(wa.Left + (wa.Width() - width_) / 2, wa.Top + (wa.Height() - height_) / 2, width_, height_);
        return;
    }
    SetBounds(over->GetLeft() + (over->GetWidth() - width_) / 2,
              over->GetTop() + (over->GetHeight() - height_) / 2, width_, height_);
}

void TCustomForm::SetVisible(bool v) {
    // While loading, the flag is only stored. InitializeForm shows the form after OnCreate.
    if (IsLoading()) {
        visible_ = v; // shown once created
        return;
    }
    // Restoring here keeps a form the window system minimised, then hidden, from reappearing only
    // as an icon when the program shows it again.
    if (v && systemIconic_) {
        // Shown again by the program: a window the window system minimised comes back restored
        // (a hidden one would otherwise reappear only as an icon).
        systemIconic_ = false;
        if (windowState_ == wsMinimized) windowState_ = wsNormal;
        if (frame_->windowState() & Qt::WindowMinimized)
            frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    }
    // The early return needs the flag and the frame to agree. A frame hidden some other way while
    // the flag says visible is shown again.
    if (v == visible_ && v == frame_->isVisible()) return;
    visible_ = v;
    // Placement, flags and geometry come before OnShow, so the handler sees the final bounds. The
    // frame is then shown in the stored window state, maximised forms first taking the work area,
    // and the form is stacked on top and realigned.
    if (v) {
        PlaceOnFirstShow();
        ApplyWindowFlags();
        UpdateWidgetGeometry();
        TDestroyWatch watch(this);
        if (OnShow) OnShow(this);
        if (watch.Destroyed() || !visible_) return; // OnShow freed or hid it again
        AskWindowHints(frame_, borderStyle_);
        switch (windowState_) {
        case wsMinimized:
            frame_->showMinimized();
            break;
        case wsMaximized:
            FillWorkArea();
            frame_->showMaximized();
            break;
        default:
            frame_->show();
            break;
        }
        stackLevel_ = ++LastStackLevel;
        Realign();
    } else {
        // Hiding ends dialog mode, so the stay-on-top flag goes at the next ApplyWindowFlags.
        // OnHide runs after the frame is hidden.
        asDialog_ = false;
        frame_->hide();
        if (OnHide) OnHide(this);
    }
}

void TCustomForm::Show() {
    // Show also raises the form, and activates it unless it is set not to activate.
    SetVisible(true);
    BringToFront();
}

void TCustomForm::ShowAsDialog() {
    // asDialog_ is set before Show, so ApplyWindowFlags adds the stay-on-top flag to the shown
    // window.
    asDialog_ = true;
    KeepAboveProgram(frame_);
    Show();
}

void TCustomForm::BringToFront() {
    // A hidden frame is neither raised nor activated. It still gets the next stack level when
    // shown.
    if (!frame_->isVisible()) return;
    stackLevel_ = ++LastStackLevel;
    if (QGuiApplication::platformName() != "offscreen") frame_->raise(); // offscreen cannot
    if (!noActivate_) frame_->activateWindow();
}

bool TCustomForm::CloseQuery() {
    // Closing is allowed unless OnCloseQuery sets the flag to false.
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

// closing_ makes a Close called from the form's own handlers do nothing.
void TCustomForm::Close() {
    if (closing_) return;
    // The handlers may free the form: then nothing of it is touched, the flag included.
    TWatchedFlag closing(this, closing_, true);
    // The default action is caHide, or caMinimize for an MDI child, and OnClose may change it;
    // caNone cancels. A modal form is hidden, with mrCancel when no result was set. Closing the
    // main form terminates the program whatever the action is. caFree hides the form and then
    // releases it.
    const bool can = CloseQuery();
    if (closing.Destroyed() || !can) return;
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (OnClose) OnClose(this, action);
    if (closing.Destroyed() || action == caNone) return;
    if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        SetVisible(false);
        return;
    }
    if (this == Application->GetMainForm()) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        SetVisible(false);
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        SetVisible(false);
        Release();
        break;
    default:
        break;
    }
}

void TCustomForm::Release() {
    // Frees the form after the message being handled returns.
    QPointer<QWidget> guard(frame_);
    // The deletion waits for the event loop. It is skipped when the frame widget no longer exists
    // by then.
    QTimer::singleShot(0, qApp, [this, guard] {
        if (guard) delete this;
    });
}

void TCustomForm::SetModalResult(TModalResult v) {
    // While the form is modal, any result other than mrNone hides it.
    modalResult_ = v;
    if (modal_ && v != mrNone) SetVisible(false);
}

TModalResult TCustomForm::ShowModal() {
    // A form already in ShowModal refuses a second modal show. TReset clears modal_ on every way
    // out, exceptions included.
    if (modal_) throw Exception("Cannot make a visible window modal");
    modalResult_ = mrNone;
    modal_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{modal_};
    // The form is shown as a dialog, then a modal-wait request on its handle runs. Afterwards a
    // still-visible form is hidden. The result is the form's own ModalResult if set, else the
    // request's answer, else mrCancel.
    ShowAsDialog();
    TDialogRequest request;
    request.Kind = TDialogRequest::dkModalWait;
    request.Caption = GetCaption();
    request.Window = handle_;
    int answer = RunDialog(request);
    if (visible_) SetVisible(false);
    if (modalResult_ == mrNone) modalResult_ = answer ? answer : mrCancel;
    return modalResult_;
}

void TCustomForm::SetActiveControl(TWinControl* c) {
    // Free notification lets Notification clear activeControl_ if that control is freed first.
    if (c == activeControl_) return;
    if (activeControl_) activeControl_->RemoveFreeNotification(this);
    activeControl_ = c;
    if (activeControl_) activeControl_->FreeNotification(this);
}

void TCustomForm::FocusControl(TWinControl* c) {
    if (c) c->SetFocus();
}

TCanvas* TCustomForm::GetCanvas() {
    // The canvas is created on first use and kept. WidgetPaint binds it to a device context only
    // while OnPaint runs.
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    return canvas_.get();
}

void TCustomForm::WidgetPaint(QPainter& painter, const TRect& dirty) {
    TScrollingWinControl::WidgetPaint(painter, dirty);
    // OnPaint runs only when the viewport is painted, where the form's drawing shows. The canvas
    // draws into a device context on the same painter, starting with the form's font and colour.
    if (!OnPaint || painter.device() != viewport_) return;
    TCanvas* c = GetCanvas();
    HDC dc = CreateDCForPainter(&painter, viewport_->width(), viewport_->height());
    c->SetHandle(dc);
    c->GetFont()->Assign(font_.get());
    c->GetBrush()->SetColor(color_);
    // The handler may free the form: then only the painter's context goes.
    TDestroyWatch watch(this);
    // The canvas is unbound only if the form survived the handler. The painter's context is
    // released on both the normal and the exception path, and exceptions are rethrown.
    inPaint_ = true;
    try {
        OnPaint(this);
    } catch (...) {
        if (!watch.Destroyed()) {
            inPaint_ = false;
            c->SetHandle(nullptr);
        }
        ReleasePainterDC(dc);
        throw;
    }
    if (!watch.Destroyed()) {
        inPaint_ = false;
        c->SetHandle(nullptr);
    }
    ReleasePainterDC(dc);
}

void TCustomForm::DefaultHandler(TMessage& msg) {
    switch (msg.Msg) {
    case WM_SYSCOMMAND:
        // The four low bits of a system command's WParam are masked off, as Win32 reserves them.
        // Commands not listed are swallowed without reaching the base handler.
        switch (msg.WParam & 0xFFF0) {
        case SC_CLOSE:
            Close();
            break;
        case SC_MINIMIZE:
            // A border without the button does not minimise (some window managers offer it anyway).
            if (!(GetShownBorderIcons() & (1u << biMinimize))) break;
            // The flag reports back to FrameStateChanged that the minimise went through, so it
            // keeps the window minimised.
            sysMinimizeDone_ = true;
            SetWindowState(wsMinimized);
            break;
        case SC_MAXIMIZE:
            SetWindowState(wsMaximized);
            break;
        case SC_RESTORE:
            SetWindowState(wsNormal);
            break;
        case SC_MOVE:
            // A move by the window system, following the pointer; where it refuses, none.
            if (frame_->windowHandle()) frame_->windowHandle()->startSystemMove();
            break;
        default:
            break;
        }
        return;
    case WM_CLOSE:
        Close();
        return;
    case WM_MOUSEACTIVATE:
        // A click on the form activates it.
        msg.Result = MA_ACTIVATE;
        return;
    default:
        TScrollingWinControl::DefaultHandler(msg);
    }
}

void TCustomForm::Loaded() {
    // Border and menu are known now, so the pending client sizes become outer sizes. The value -1
    // means none was given and is restored afterwards. The base Loaded runs last, so scroll
    // positions are applied against the final client area.
    int side = 0, top = 0, bottom = 0;
    NonClient(side, top, bottom);
    if (pendingClientWidth_ >= 0) width_ = pendingClientWidth_ + 2 * side;
    if (pendingClientHeight_ >= 0) height_ = pendingClientHeight_ + top + bottom;
    pendingClientWidth_ = pendingClientHeight_ = -1;
    UpdateWidgetGeometry();
    TScrollingWinControl::Loaded();
}

void TCustomForm::DoCreate() {
    // OnCreate runs only when called. InitializeForm calls it after the description has been read.
    if (OnCreate) OnCreate(this);
}

// ---------------------------------------------------------------------------------------------
// TForm and form creation

VCL_REGISTER_CLASS(TForm) {
    // The adapter hands the set value to SetBorderIcons. Width and Height are read within the
    // coordinate limits, but their stored test always answers false, so they are never written.
    // ClientWidth and ClientHeight come from FrameClientSize instead. OldCreateOrder and
    // TextHeight are type-checked on reading, then discarded.
    auto setIcons = [](TForm* f, unsigned v) { f->SetBorderIcons(v); };
    // A form stores its client size: the outer size depends on the frame and menu measures, so
    // only the client size reads back to the same form. Width and Height are still read.
    b.Int("Left", &TForm::GetLeft, &TForm::SetLeft)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Int("Top", &TForm::GetTop, &TForm::SetTop)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Add(
            "Width", pkInteger,
            [](TForm* f, const TPropValue& v, TReaderContext*) {
                f->SetWidth(static_cast<int>(Vcl::PropToIntIn(v, -CoordinateLimit, CoordinateLimit)));
            },
            [](const TForm* f) { return TPropValue::Integer(f->GetWidth()); },
            [](const TForm*) { return false; })
        .Add(
            "Height", pkInteger,
            [](TForm* f, const TPropValue& v, TReaderContext*) {
                f->SetHeight(static_cast<int>(Vcl::PropToIntIn(v, -CoordinateLimit, CoordinateLimit)));
            },
            [](const TForm* f) { return TPropValue::Integer(f->GetHeight()); },
            [](const TForm*) { return false; })
        .Int(
            "ClientWidth", [](TForm* f) { return f->FrameClientSize().cx; }, &TForm::SetClientWidth)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Int(
            "ClientHeight", [](TForm* f) { return f->FrameClientSize().cy; }, &TForm::SetClientHeight)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Enum("Align", &TForm::GetAlign, &TForm::SetAlign,
              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, alNone)
        .Bool("AutoScroll", &TForm::GetAutoScroll, &TForm::SetAutoScroll, true)
        .Set("BorderIcons", &TForm::GetBorderIcons, setIcons,
             {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, 7u)
        .Enum("BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle,
              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSizeable)
        .Int("BorderWidth", &TForm::GetBorderWidth, &TForm::SetBorderWidth, 0)
        .String("Caption", &TForm::GetCaption, &TForm::SetCaption)
        .Color("Color", &TForm::GetColor, &TForm::SetColor)
        .Object("Constraints", &TForm::GetConstraints)
        .Enum("Cursor", &TForm::GetCursor, &TForm::SetCursor, CursorNames(), crDefault)
        .Bool("Enabled", &TForm::GetEnabled, &TForm::SetEnabled, true)
        .Object("Font", &TForm::GetFont)
        .Bool("ParentFont", &TForm::GetParentFont, &TForm::SetParentFont, false)
        .Enum("FormStyle", &TForm::GetFormStyle, &TForm::SetFormStyle,
              {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, fsNormal)
        .String("Hint", &TForm::GetHint, &TForm::SetHint, AnsiString())
        .Bool("ShowHint", &TForm::GetShowHint, &TForm::SetShowHint, false)
        .Object("HorzScrollBar", &TForm::GetHorzScrollBar)
        .Object("VertScrollBar", &TForm::GetVertScrollBar)
        .Object("Icon", &TForm::GetIcon)
        .Bool("KeyPreview", &TForm::GetKeyPreview, &TForm::SetKeyPreview, false)
        .template Component<TMainMenu>("Menu", &TForm::GetMenu, &TForm::SetMenu)
        .template Component<TPopupMenu>("PopupMenu", &TForm::GetPopupMenu, &TForm::SetPopupMenu)
        .Enum("Position", &TForm::GetPosition, &TForm::SetPosition,
              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
               "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
              poDesigned)
        .Enum("WindowState", &TForm::GetWindowState, &TForm::SetWindowState,
              {"wsNormal", "wsMinimized", "wsMaximized"}, wsNormal)
        .Bool("Visible", &TForm::GetVisible, &TForm::SetVisible, false)
        .Bool("Scaled", &TForm::GetScaled, &TForm::SetScaled, true)
        .Int("PixelsPerInch", &TForm::GetPixelsPerInch, &TForm::SetPixelsPerInch)
        .Add(
            "OldCreateOrder", pkBoolean,
            [](TForm*, const TPropValue& v, TReaderContext*) { Vcl::PropToBool(v); },
            [](const TForm*) { return TPropValue::Boolean(false); }, [](const TForm*) { return false; })
        .Add(
            "TextHeight", pkInteger, [](TForm*, const TPropValue& v, TReaderContext*) { Vcl::PropToInt(v); },
            [](const TForm*) { return TPropValue::Integer(13); }, [](const TForm*) { return false; })
        .Int("Tag", &TForm::GetTag, &TForm::SetTag, 0)
        .template Event<TNotifyEvent>("OnActivate", &TForm::OnActivate)
        .template Event<TNotifyEvent>("OnClick", &TForm::OnClick)
        .template Event<TCloseEvent>("OnClose", &TForm::OnClose)
        .template Event<TCloseQueryEvent>("OnCloseQuery", &TForm::OnCloseQuery)
        .template Event<TNotifyEvent>("OnCreate", &TForm::OnCreate)
        .template Event<TNotifyEvent>("OnDblClick", &TForm::OnDblClick)
        .template Event<TNotifyEvent>("OnDeactivate", &TForm::OnDeactivate)
        .template Event<TNotifyEvent>("OnDestroy", &TForm::OnDestroy)
        .template Event<TNotifyEvent>("OnHide", &TForm::OnHide)
        .template Event<TKeyEvent>("OnKeyDown", &TForm::OnKeyDown)
        .template Event<TKeyPressEvent>("OnKeyPress", &TForm::OnKeyPress)
        .template Event<TKeyEvent>("OnKeyUp", &TForm::OnKeyUp)
        .template Event<TMouseEvent>("OnMouseDown", &TForm::OnMouseDown)
        .template Event<TMouseMoveEvent>("OnMouseMove", &TForm::OnMouseMove)
        .template Event<TMouseEvent>("OnMouseUp", &TForm::OnMouseUp)
        .template Event<TNotifyEvent>("OnPaint", &TForm::OnPaint)
        .template Event<TNotifyEvent>("OnResize", &TForm::OnResize)
        .template Event<TNotifyEvent>("OnShow", &TForm::OnShow);
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

void Vcl::InitializeForm(TCustomForm* form, const TClassInfo& cls) {
    // The resource is named after the class, upper-cased; for example, TForm1 reads resource
    // "TFORM1". A class with no description throws EResNotFound naming both.
    AnsiString resource = UpperCase(cls.Name);
    if (!Vcl::FindResource(resource))
        throw EResNotFound("Form description " + resource + " of class " + cls.Name + " not found");
    ::ReadFormResource(form, resource);
    // OnCreate runs after every property and component has been read and Loaded has run.
    form->DoCreate();
    // A form its creation already showed is left where it is: raised again, it would cover what
    // came up over it meanwhile (a menu opened by a click while it was starting).
    if (form->GetVisible() && !form->Showing()) {
        // A form the description marked Visible is shown now, after OnCreate, with its flag
        // cleared first so that Show goes through the full showing path.
        form->visible_ = false;
        form->Show();
    }
}

// ---------------------------------------------------------------------------------------------
// TApplication

VCL_REGISTER_CLASS(TApplication) {}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
    // Only the first call does anything. Closing the last window does not end the event loop;
    // Terminate does.
    if (initialized_) return;
    initialized_ = true;
    InitializeUserInterface();
    QApplication::setQuitOnLastWindowClosed(false);
    // Window procedures and calls queued to this thread report what escapes them here.
    SetExceptionHandler([](std::exception_ptr error) {
        // The Application check avoids reporting through a global that is no longer set.
        if (Application) Application->ReportException(error, Application);
    });
}

void TApplication::HandleException(TObject* sender) {
    ReportException(std::current_exception(), sender);
}

void TApplication::ReportException(std::exception_ptr error, TObject* sender) {
    // A null exception pointer is ignored. A std::exception goes to OnException with the sender,
    // or with the application when there is no sender; without a handler it is shown in a message
    // box. Any other exception is reported again as an Exception with the text "Unknown
    // exception".
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (OnException) {
            // A copy: the handler may replace itself. What it throws is shown, not passed on.
            auto handler = OnException;
            try {
                handler(sender ? sender : this, e);
                return;
            } catch (const std::exception& again) {
                ShowException(again);
                return;
            } catch (...) {
                ShowException(Exception("Unknown exception"));
                return;
            }
        }
        ShowException(e);
    } catch (...) {
        ReportException(std::make_exception_ptr(Exception("Unknown exception")), sender);
    }
}

void TApplication::ShowException(const std::exception& e) {
    // The flag stops a second message box opening while one is up, for example from an exception
    // raised during the box's own event handling. TReset clears it on every exit.
    if (showingException_) return;
    showingException_ = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{showingException_};
    // An empty message becomes "Unknown exception". A final full stop is added when missing, so
    // "Disk full" is shown as "Disk full.".
    AnsiString text = e.what();
    if (text.empty()) text = "Unknown exception";
    if (!text.empty() && text.back() != '.') text += '.';
    MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::Run() {
    // The main form is shown when ShowMainForm allows it and it is still hidden. After the message
    // loop returns, the exit routines run.
    if (mainForm_ && showMainForm_ && !mainForm_->GetVisible()) mainForm_->Show();
    RunMessageLoop();
    terminated_ = true;
    RunExitProcs();
}

void TApplication::ProcessMessages() {
    ProcessPendingMessages();
}

void TApplication::HandleMessage() {
    ProcessPendingMessages();
    // Waits up to 50 ms for events, so a loop calling this does not spin.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

void TApplication::Terminate() {
    // Posting the quit message makes the message loop in Run return.
    terminated_ = true;
    PostQuitMessage(0);
}

AnsiString TApplication::GetExeName() const {
    char buffer[4096];
    // readlink does not add a terminator, so the byte count n sets the length. Paths longer than
    // 4095 bytes are cut short, and a failure gives an empty name.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? AnsiString(buffer, static_cast<std::size_t>(n)) : AnsiString();
}

HWND TApplication::GetHandle() const {
    return mainForm_ ? mainForm_->GetHandle() : nullptr;
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
    // An empty caption falls back to the application title. The main form, when there is one, owns
    // the box.
    AnsiString c = caption.empty() ? title_ : caption;
    return MessageBoxA(mainForm_ ? mainForm_->GetHandle() : nullptr, text.c_str(), c.c_str(), flags);
}

void TApplication::AddExitProc(std::function<void()> proc) {
    // Empty functions are not stored. Registering anything marks the routines as not yet run.
    if (proc) exitProcs_.push_back(std::move(proc));
    exitProcsRun_ = false;
}

void TApplication::RunExitProcs() {
    // Routines run in reverse order of registration, each once.
    while (!exitProcs_.empty()) {
        // Each routine is taken off the list before it runs. A routine registered by another one
        // therefore runs in the same pass, and none runs twice.
        auto proc = std::move(exitProcs_.back());
        exitProcs_.pop_back();
        proc();
    }
    exitProcsRun_ = true;
}

void TApplication::Minimize() {
    // Minimising and restoring act on the main form; without one they do nothing.
    if (mainForm_) mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
    if (mainForm_) mainForm_->SetWindowState(wsNormal);
}

void TApplication::BringToFront() {
    if (mainForm_) mainForm_->BringToFront();
}

void TApplication::FormDestroyed(TCustomForm* form) {
    // Called by each form's destructor, so the main form pointer never outlives its form.
    if (mainForm_ == form) mainForm_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TScreen

VCL_REGISTER_CLASS(TScreen) {}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() = default;

int TScreen::GetWidth() const {
    // Screen sizes come from system metrics.
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::GetHeight() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TRect TScreen::GetWorkAreaRect() const {
    RECT r{};
    // When the work area is unavailable, the whole screen is used.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0)) return TRect(0, 0, GetWidth(), GetHeight());
    return TRect(r);
}

void TScreen::SetCursor(TCursor c) {
    // Qt keeps override cursors on a stack. The previous override is removed before a new one is
    // set, so this object holds at most one, and crDefault holds none.
    if (c == cursor_) return;
    if (cursor_ != crDefault) QApplication::restoreOverrideCursor();
    cursor_ = c;
    if (c != crDefault) QApplication::setOverrideCursor(CursorFromHandle(GetCursors(c)));
}

HCURSOR TScreen::GetCursors(int index) const {
    // Cursors registered through SetCursors come first. Otherwise the matching system cursor is
    // loaded, with crNo and crNoDrop sharing one, and unknown indexes get the arrow.
    for (auto& [i, h] : cursors_)
        if (i == index) return h;
    LPCSTR id = IDC_ARROW;
    switch (index) {
    case crCross:
        id = IDC_CROSS;
        break;
    case crIBeam:
        id = IDC_IBEAM;
        break;
    case crSizeNESW:
        id = IDC_SIZENESW;
        break;
    case crSizeNS:
        id = IDC_SIZENS;
        break;
    case crSizeNWSE:
        id = IDC_SIZENWSE;
        break;
    case crSizeWE:
        id = IDC_SIZEWE;
        break;
    case crUpArrow:
        id = IDC_UPARROW;
        break;
    case crHourGlass:
        id = IDC_WAIT;
        break;
    case crNo:
    case crNoDrop:
        id = IDC_NO;
        break;
    case crAppStart:
        id = IDC_APPSTARTING;
        break;
    case crHelp:
        id = IDC_HELP;
        break;
    case crHandPoint:
        id = IDC_HAND;
        break;
    case crSizeAll:
        id = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursorA(nullptr, id);
}

void TScreen::SetCursors(int index, HCURSOR cursor) {
    // Registering an index again replaces its cursor, so each index has one entry.
    for (auto& entry : cursors_) {
        if (entry.first == index) {
            entry.second = cursor;
            return;
        }
    }
    cursors_.emplace_back(index, cursor);
}

void TScreen::RemoveForm(TCustomForm* f) {
    // Every entry for the form is removed. Screen's active form is cleared if it was this one.
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    if (activeForm_ == f) activeForm_ = nullptr;
}

TStrings* TScreen::GetFonts() {
    // The family list is built on the first call and cached. Fonts installed later do not appear
    // in it.
    if (!fonts_) {
        fonts_ = std::make_unique<TStringList>();
        for (const QString& family : QFontDatabase::families())
            fonts_->Add(Vcl::FromQString(family));
    }
    return fonts_.get();
}

TRect TScreen::MonitorWorkAreaAt(const TPoint& p) const {
    // QRect's right() and bottom() are inclusive while TRect's edges are exclusive, hence +1. For
    // example, a screen at x 0 with width 1920 has right() 1919, which gives Right 1920. A point
    // on no screen gets the system work area.
    if (QScreen* screen = QGuiApplication::screenAt(QPoint(p.x, p.y))) {
        const QRect r = screen->availableGeometry();
        return TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TApplication::CancelHint() {
    // Hides any tooltip being shown.
    QToolTip::hideText();
}
