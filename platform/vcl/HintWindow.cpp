// THintWindow: a frameless tool-tip window of Qt shown without activation, and the monitor query.
#include "vcl/HintWindow.h"

#include "vcl/ControlsQt.h"

#include <QGuiApplication>
#include <QScreen>

VCL_REGISTER_CLASS(THintWindow) {}

// The font is built on the first call only, and later calls get the same object, which is never
// freed. The constructor copies it with Assign, so a change to one hint window's font leaves the
// shared font as it was.
TFont* Vcl::HintFont() {
    static TFont* font = [] {
        auto* f = new TFont;
        f->SetName("Tahoma");
        f->SetSize(8);
        f->SetColor(clInfoText);
        return f;
    }();
    return font;
}

// screenAt gives null for a point that lies on no screen, so the primary screen is used instead.
// With no screen at all, the whole screen size from GetSystemMetrics is used.
TRect Vcl::MonitorWorkAreaAt(const TPoint& p) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(p.x, p.y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const QRect r = screen->availableGeometry();
    // QRect's right() and bottom() are inclusive, and TRect's are exclusive. For example, a
    // 1920-wide screen at 0 has right() 1919, so the work area's Right is 1920.
    return TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

// SetParentFont(false) keeps the copied hint font from being replaced by the owner's font.
// CreateWnd, called from this constructor, reaches only THintWindow::CreateParams, because a
// virtual call made during construction does not dispatch to a descendant.
THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    visible_ = false;
    SetColor(clInfoBk);
    GetFont()->Assign(Vcl::HintFont());
    SetParentFont(false);
    CreateWnd();
}

THintWindow::~THintWindow() = default;

void THintWindow::CreateParams(TCreateParams& params) {
    params.Style = WS_POPUP | WS_BORDER;
}

void THintWindow::CreateWnd() {
    // params_ is reset before CreateParams, so a second CreateWnd from a descendant starts from
    // zeros instead of the earlier styles.
    params_ = TCreateParams();
    CreateParams(params_);
    // Without a widget the parameters are still kept for Paint and GetCreateParams.
    if (!widget_) return;
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!(params_.WindowClass.style & CS_DROPSHADOW)) flags |= Qt::NoDropShadowWindowHint;
    // A null parent makes the widget top-level, so its geometry is in screen coordinates. The
    // hide() afterwards keeps it hidden until ActivateHint.
    widget_->setParent(nullptr);
    widget_->setWindowFlags(flags);
    widget_->setAttribute(Qt::WA_ShowWithoutActivating);
    widget_->setFocusPolicy(Qt::NoFocus);
    widget_->hide();
}

// DT_CALCRECT measures the text on the scratch canvas without painting it, using this window's
// font. The result is padded by 6 across and 2 down: text that measures 40 by 13 gives TRect(0, 0,
// 46, 15).
TRect THintWindow::CalcHintRect(int, const AnsiString& hint, void*) {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.GetCanvas()->GetFont()->Assign(GetFont());
    RECT r{0, 0, 0, 0};
    DrawTextA(scratch.GetCanvas()->GetHandle(), hint.c_str(), static_cast<int>(hint.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return TRect(0, 0, r.right + 6, r.bottom + 2);
}

// The caption and bounds are set before showing, so the window first appears in its new place with
// the new text. Invalidate repaints it when it was already visible.
void THintWindow::ActivateHint(const TRect& rect, const AnsiString& hint) {
    SetCaption(hint);
    SetBoundsRect(rect);
    SetVisible(true);
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    SetVisible(false);
}

void THintWindow::SetVisible(bool v) {
    TCustomControl::SetVisible(v);
    // The window has no parent: show or hide it here.
    if (widget_ && widget_->isVisible() != v) {
        widget_->setVisible(v);
        if (v) widget_->raise();
    }
}

bool THintWindow::Showing() const {
    return visible_;
}

void THintWindow::UpdateWidgetGeometry() {
    // Bounds are screen coordinates: the window has no parent.
    if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

void THintWindow::Paint() {
    TCanvas* c = GetCanvas();
    const TRect r = GetClientRect();
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(r);
    // The frame follows the stored style, so a descendant whose CreateParams drops WS_BORDER gets
    // no frame.
    if (params_.Style & WS_BORDER) {
        c->GetBrush()->SetColor(clWindowFrame);
        c->FrameRect(r);
    }
    // A clear brush stops DrawTextA from filling a text background over the colour and frame
    // painted above.
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    RECT t{r.Left, r.Top, r.Right, r.Bottom};
    const AnsiString text = GetCaption();
    DrawTextA(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
