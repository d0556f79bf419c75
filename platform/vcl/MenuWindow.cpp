// Owner-drawn popup menu windows (layout, painting through the items' handlers, keys and mouse,
// submenus) and the popup list window that measures items and runs the chosen one.
//
// Sections: 1 popup list - 2 the menu window - 3 sessions and the functions of MenuWindow.h.
#include "vcl/MenuWindow.h"

#include "gdi/GdiQt.h"
#include "testing/Probes.h"
#include "user/UserQt.h"
#include "vcl/Controls.h"
#include "vcl/ControlsQt.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace {

// ---------------------------------------------------------------------------------------------
// 1. Popup list

std::vector<TPopupMenu*>& KnownMenus() {
    // Allocated once and never destroyed, so registering and unregistering still find the vector
    // while the program exits.
    static auto* menus = new std::vector<TPopupMenu*>;
    return *menus;
}

// Searches the registered menus in order of registration; the first menu with an item for the
// command wins.
TMenuItem* FindCommandItem(WORD command) {
    for (TPopupMenu* m : KnownMenus())
        if (TMenuItem* item = m->FindItem(command)) return item;
    return nullptr;
}

// A 1 x 1 bitmap whose canvas holds the menu font, for measuring.
TCanvas* MeasureCanvas() {
    // Created only once. The menu font is assigned again on each call, so measurements follow
    // later changes to ScreenMenuFont.
    static TBitmap* bitmap = [] {
        auto* b = new TBitmap;
        b->SetSize(1, 1);
        return b;
    }();
    TCanvas* c = bitmap->GetCanvas();
    c->GetFont()->Assign(ScreenMenuFont());
    return c;
}

// The plain size of an item that has no measure handler.
void PlainMeasure(TMenuItem* item, TCanvas* canvas, int& width, int& height) {
    if (item->IsLine()) {
        // A separator is 8 pixels tall; its width stays whatever the caller passed in.
        height = 8;
        return;
    }
    // A fixed 32 pixels plus the caption's width without accelerator markers. Items with a
    // shortcut add a 16-pixel gap plus the shortcut text's width.
    width = 32 + canvas->TextWidth(Vcl::StripAccelChars(item->GetCaption()));
    if (item->GetShortCut()) width += 16 + canvas->TextWidth(ShortCutToText(item->GetShortCut()));
}

void MeasureMenuItem(TMenuItem* item, int& width, int& height) {
    TCanvas* canvas = MeasureCanvas();
    // A measure handler gets the measuring canvas and adjusts the incoming sizes in place;
    // otherwise the plain sizes are used.
    if (item->OnMeasureItem)
        item->MeasureItem(canvas, width, height);
    else
        PlainMeasure(item, canvas, width, height);
}

LRESULT PopupListProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        // The low word of wParam is the command, and TrackMenuWindow posts it once a session ends.
        // A command that no registered menu knows is ignored.
        if (TMenuItem* item = FindCommandItem(static_cast<WORD>(wParam & 0xFFFF))) item->Click();
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Only menu measurements are answered. A null struct, or one for another control type,
        // gets FALSE.
        if (!m || m->CtlType != ODT_MENU) return FALSE;
        TMenuItem* item = FindCommandItem(static_cast<WORD>(m->itemID));
        if (!item) return FALSE;
        int w = static_cast<int>(m->itemWidth), h = static_cast<int>(m->itemHeight);
        MeasureMenuItem(item, w, h);
        // Negative sizes from a handler are raised to 0 before they are converted to the unsigned
        // fields.
        m->itemWidth = static_cast<UINT>(std::max(0, w));
        m->itemHeight = static_cast<UINT>(std::max(0, h));
        return TRUE;
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// 2. The menu window

class TMenuWindow;

// One open popup menu: its windows by level (level 1 first) and the outcome.
struct TSession {
    TPopupMenu* Menu = nullptr;
    std::vector<QPointer<TMenuWindow>> Windows;
    // The command of the item chosen, 0 when the menu closed without a choice.
    WORD Chosen = 0;
    // Set by the first EndSession and never cleared, so ending a session more than once has no
    // effect.
    bool Done = false;
    QEventLoop Loop;
};
// The one open session. It points at a TSession on TrackMenuWindow's stack and is valid only while
// that call runs.
TSession* gSession = nullptr;

void EndSession(TSession* session, WORD chosen);

bool HasSubItems(TMenuItem* item) {
    // An item opens a submenu only if at least one of its children is visible; an item whose
    // children are all hidden is treated as a command.
    for (int i = 0; i < item->Count(); ++i)
        if (item->GetItem(i)->GetVisible()) return true;
    return false;
}

class TMenuWindow : public QWidget {
public:
    TMenuWindow(TSession* session, TMenuItem* parentItem, int level)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), session_(session), parent_(parentItem),
          level_(level) {
        // Not deleted by Qt on close; Close removes the window itself through deleteLater.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        scrollTimer_.setInterval(60);
        QObject::connect(&scrollTimer_, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
        // Messages sent to the handle reach Proc; the keyboard and mouse events below are turned
        // into such messages.
        handle_ = CreateWindowHandle(this, [this](UINT msg, WPARAM w, LPARAM l) { return Proc(msg, w, l); });
        // Device contexts handed out for this window draw into bitmap_. Releasing one schedules a
        // Qt repaint, and paintEvent then copies the bitmap to the screen.
        SetWindowSurface(
            handle_,
            [this]() -> HDC {
                if (!bitmap_) return nullptr;
                HDC dc = CreateCompatibleDC(nullptr);
                SelectObject(dc, bitmap_);
                SetDCWindow(dc, handle_);
                return dc;
            },
            [this](HDC dc) {
                DeleteDC(dc);
                update();
            });
    }
    ~TMenuWindow() override {
        // Frees what Close did not: Close clears handle_, so a closed window only frees its bitmap
        // here.
        if (handle_) DestroyWindowHandle(handle_);
        if (bitmap_) DeleteObject(bitmap_);
    }

    HWND Handle() const { return handle_; }
    int Level() const { return level_; }
    bool OpensLeft() const { return opensLeft_; }
    int Hover() const { return hover_; }
    TMenuItem* ParentItem() const { return parent_; }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // The items' rectangles in window coordinates (scrolled).
    std::vector<TRect> Rects() const {
        std::vector<TRect> out;
        for (std::size_t i = 0; i < rects_.size(); ++i)
            out.push_back(Shown(i));
        return out;
    }

    // Measures the visible items and sizes the window (the position stays). A menu longer than
    // the screen gets the screen's height and scroll arrows at its top and bottom; one wider than
    // the screen is cut at its edge.
    void Layout() {
        // Only visible children get a place, so indexes into items_ and rects_ skip hidden items.
        items_.clear();
        rects_.clear();
        for (int i = 0; i < parent_->Count(); ++i)
            if (parent_->GetItem(i)->GetVisible()) items_.push_back(parent_->GetItem(i));
        const TSize preset = MenuItemMeasurePreset();
        // Items start 3 pixels in from the frame. The sums are kept in 64 bits so that many tall
        // items cannot overflow int.
        std::int64_t x = 3, y = 3, columnWidth = 0, bottom = 3;
        std::size_t columnStart = 0;
        // Each item in the finished column gets the column's widest width, so highlights line up
        // on the right.
        auto endColumn = [&](std::size_t end) {
            for (std::size_t k = columnStart; k < end; ++k)
                rects_[k].Right =
                    static_cast<int>(std::min<std::int64_t>(rects_[k].Left + columnWidth, kFar));
        };
        for (std::size_t i = 0; i < items_.size(); ++i) {
            int w = preset.cx, h = preset.cy;
            MeasureMenuItem(items_[i], w, h);
            // A handler's sizes are kept to the coordinate range, so the sums below stay in range.
            w = std::clamp(w, 0, CoordinateLimit);
            h = std::clamp(h, 0, CoordinateLimit);
            // A break starts a new column to the right of the widest item so far, back at the top.
            // A break on the first item is ignored because no column precedes it.
            if (i > 0 && items_[i]->GetBreak() != mbNone) {
                endColumn(i);
                x += columnWidth;
                y = 3;
                columnWidth = 0;
                columnStart = i;
            }
            // Items from here on are dropped from items_, so nothing is drawn, hit or chosen for
            // them.
            if (x >= kFar || y >= kFar) { // beyond any screen: not laid out
                items_.resize(i);
                break;
            }
            rects_.push_back(TRect(static_cast<int>(x), static_cast<int>(y),
                                   static_cast<int>(std::min<std::int64_t>(x + w, kFar)),
                                   static_cast<int>(std::min<std::int64_t>(y + h, kFar))));
            y += h;
            columnWidth = std::max<std::int64_t>(columnWidth, w);
            bottom = std::max(bottom, y);
        }
        endColumn(items_.size());
        const int sw = std::max(1, GetSystemMetrics(SM_CXSCREEN)),
                  sh = std::max(1, GetSystemMetrics(SM_CYSCREEN));
        // The full size is the content plus the 3-pixel margin on the right and at the bottom.
        const std::int64_t fullWidth = x + columnWidth + 3, fullHeight = bottom + 3;
        const int width = static_cast<int>(std::min<std::int64_t>(fullWidth, sw));
        // Scrolling needs the screen to be taller than four arrow strips (64 pixels); on a shorter
        // screen the window is simply cut to the screen's height.
        scrolling_ = fullHeight > sh && sh > 4 * kArrow;
        const int height = scrolling_ ? sh : static_cast<int>(std::min<std::int64_t>(fullHeight, sh));
        // The height of the content is kept for MaxScroll, clamped to kFar so that it fits in int.
        contentBottom_ = static_cast<int>(std::min<std::int64_t>(bottom, kFar));
        // Cut at the window's right edge: what lies beyond is not shown.
        for (TRect& r : rects_) {
            // Items of a menu wider than the screen are clipped to the window's inner right edge.
            r.Left = std::min(r.Left, width - 3);
            r.Right = std::min(r.Right, width - 3);
        }
        // A hover that pointed past the items after the relayout is dropped.
        if (hover_ >= static_cast<int>(items_.size())) hover_ = -1;
        // The bitmap is made again only when the size changed, so relayouts that keep the size
        // reuse it.
        if (!bitmap_ || width != width_ || height != height_) {
            if (bitmap_) DeleteObject(bitmap_);
            BITMAPINFO info{};
            info.bmiHeader.biWidth = std::max(1, width);
            info.bmiHeader.biHeight = std::max(1, height);
            info.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            width_ = width;
            height_ = height;
        }
        resize(width_, height_);
        // The scroll offset is brought into the new range; it drops to 0 when the menu no longer
        // scrolls.
        scroll_ = std::clamp(scroll_, 0, MaxScroll());
    }

    // Level 1: at (x, y) by the alignment, kept on the screen.
    void PlaceAt(int x, int y, TPopupAlignment alignment) {
        int left = x;
        // paRight puts the window's right edge at x, and paCenter centers it on x. For example,
        // width 200 and x = 500 give a left edge of 300 with paRight and 400 with paCenter.
        if (alignment == paRight)
            left = x - width_;
        else if (alignment == paCenter)
            left = x - width_ / 2;
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        if (left + width_ > sw) left = sw - width_;
        left = std::max(0, left);
        int top = y;
        // A menu that would run past the bottom opens upward from y instead. For example, y = 700,
        // height 300 and screen height 800 give a top of 400.
        if (top + height_ > sh) top = y - height_;
        top = std::max(0, top);
        move(left, top);
    }

    // A submenu beside the parent window's item: to the right, or to the left without room there
    // (or when the parent itself went left and there is room on that side).
    void PlaceBeside(TMenuWindow* parent, const TRect& itemRect) {
        const QRect p = parent->geometry();
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // Either way the submenu overlaps its parent by 3 pixels, the width of the frame.
        const int right = p.x() + p.width() - 3, left = p.x() - width_ + 3;
        // Once a submenu opens to the left, its own submenus keep going left while they fit on the
        // screen.
        opensLeft_ = right + width_ > sw || (parent->OpensLeft() && left >= 0);
        int x = opensLeft_ ? std::max(0, left) : right;
        int top = p.y() + itemRect.Top - 3;
        // A submenu that would run past the bottom is lifted so that its bottom meets the screen's
        // bottom.
        if (top + height_ > sh) top = sh - height_;
        move(x, std::max(0, top));
    }

    void Open() {
        // Belongs to the window it opened on (a submenu to its menu's): a dialog asked for while the
        // menu is up, or once its closed window has become the active one, goes over that window.
        winId();
        if (QWindow* handle = windowHandle()) {
            // Level 1 has no parent menu window and falls back to OwnerWindow(nullptr).
            QWidget* opener = parentWindow_ ? parentWindow_ : OwnerWindow(nullptr);
            handle->setTransientParent(opener ? opener->windowHandle() : nullptr);
        }
        show();
        raise();
        // Focus lets the window receive keyPressEvent for the keyboard handling in Proc.
        setFocus(Qt::PopupFocusReason);
        PaintAll();
        if (TestProbes::MenuWindowShown) TestProbes::MenuWindowShown(handle_);
    }

    // Tells the procedure chain the window goes (hide, destroy), then removes it.
    void Close() {
        // Close can be reached again while it runs, for example through closeEvent after hide();
        // the flag makes later calls return.
        if (closing_) return;
        closing_ = true;
        scrollTimer_.stop();
        // Submenus close before their parent, so the deepest window goes first.
        if (child_) child_->Close();
        // The procedure gets WM_SHOWWINDOW and WM_DESTROY while the handle still exists; only
        // after that are the surface and the handle released.
        SendMessageA(handle_, WM_SHOWWINDOW, FALSE, 0);
        hide();
        SendMessageA(handle_, WM_DESTROY, 0, 0);
        SetWindowSurface(handle_, nullptr, nullptr);
        DestroyWindowHandle(handle_);
        handle_ = nullptr;
        // The parent's link is cleared so that it does not close this window again or treat it as
        // its open submenu.
        if (parentWindow_ && parentWindow_->child_ == this) parentWindow_->child_ = nullptr;
        // Without a session, Route and closeEvent no longer act for this window.
        session_ = nullptr;
        // Deleted later, not here, because Close is often reached from this window's own message
        // and event handlers.
        deleteLater();
    }

    // Frame, then every item through its draw handler, on the window's own surface.
    void PaintAll() {
        if (!handle_ || !bitmap_) return;
        HDC dc = GetWindowDC(handle_);
        if (!dc) return;
        // Background and frame are drawn through Proc, as the procedure chain would draw them.
        SendMessageA(handle_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        SendMessageA(handle_, WM_NCPAINT, 1, 0);
        const TRect view = View();
        // The loop checks handle_ because a draw handler may close the menu; once the handle is
        // gone, nothing more is drawn.
        for (std::size_t i = 0; i < items_.size() && handle_; ++i) {
            const TRect shown = Shown(i);
            // Items lying wholly outside the view between the scroll arrows are skipped.
            if (shown.Bottom <= view.Top || shown.Top >= view.Bottom) continue;
            const int saved = SaveDC(dc);
            // Items cut by the view are clipped to it, so they do not draw over the arrow strips.
            if (scrolling_) IntersectClipRect(dc, 0, view.Top, width_, view.Bottom);
            TCanvas canvas;
            canvas.SetHandle(dc);
            canvas.GetFont()->Assign(ScreenMenuFont());
            TMenuItem* item = items_[i];
            TOwnerDrawState state = 0;
            if (static_cast<int>(i) == hover_) state |= 1u << odSelected;
            if (!item->GetEnabled()) state |= (1u << odDisabled) | (1u << odGrayed);
            if (item->GetChecked()) state |= 1u << odChecked;
            if (item->GetDefault()) state |= 1u << odDefault;
            // Each item is drawn through AdvancedDrawItem on a fresh canvas with the menu font, at
            // its scrolled rectangle, with the state built above.
            item->AdvancedDrawItem(&canvas, shown, state, false);
            canvas.SetHandle(nullptr);
            RestoreDC(dc, saved);
        }
        if (scrolling_ && handle_) PaintArrows(dc);
        // With the handle gone there is no window to release the device context to, so it is
        // deleted.
        if (handle_)
            ReleaseDC(handle_, dc);
        else
            DeleteDC(dc);
    }

    int HitTest(int x, int y) const {
        const TRect view = View();
        // Points over the arrow strips hit no item. Separators return -1 as well, so they can
        // never be hovered or chosen by mouse.
        if (y < view.Top || y >= view.Bottom) return -1;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const TRect r = Shown(i);
            if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
                return items_[i]->IsLine() ? -1 : static_cast<int>(i);
        }
        return -1;
    }

    TMenuWindow* Child() const { return child_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!bitmap_) return;
        QPainter p(this);
        p.drawImage(0, 0, BitmapToImage(bitmap_));
    }
    void mouseMoveEvent(QMouseEvent* e) override { Route(e, WM_MOUSEMOVE); }
    void mousePressEvent(QMouseEvent* e) override { Route(e, WM_LBUTTONDOWN); }
    void mouseReleaseEvent(QMouseEvent* e) override { Route(e, WM_LBUTTONUP); }
    void wheelEvent(QWheelEvent* e) override {
        if (!handle_) return;
        // One notch of 120 moves three items, like the scroll arrows held for three steps.
        const int notches = e->angleDelta().y() / 120;
        SendMessageA(handle_, WM_MOUSEWHEEL,
                     MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(notches * 120))), 0);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const TKeyTranslation k = TranslateKeyEvent(e);
        HWND self = handle_;
        if (k.VirtualKey) SendMessageA(self, WM_KEYDOWN, k.VirtualKey, 0);
        // The character as a code point: shortcut letters beyond ASCII (Ä, ü, é, ж) too.
        unsigned code = static_cast<unsigned char>(k.Char);
        // Text typed without Ctrl or Alt that is outside ASCII is passed on as its first code
        // point.
        if (code == 0 && !e->text().isEmpty() &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const char32_t c = e->text().toUcs4().value(0);
            if (c >= 0x80) code = static_cast<unsigned>(c);
        }
        // IsWindow is checked because the WM_KEYDOWN above may have closed the window. Return and
        // Escape are handled as keys only and are not also sent as characters.
        if (code && IsWindow(self) && k.VirtualKey != VK_RETURN && k.VirtualKey != VK_ESCAPE)
            SendMessageA(self, WM_CHAR, code, 0);
    }
    void closeEvent(QCloseEvent* e) override {
        // The window system closed the popup (a click elsewhere, another window activated).
        if (handle_) SendMessageA(handle_, WM_CLOSE, 0, 0);
        // A close from the window system ends the session with nothing chosen, unless the session
        // has already ended.
        if (session_ && !session_->Done) EndSession(session_, 0);
        e->accept();
    }

private:
    // Mouse events go to the menu window under the pointer; a press outside every window of the
    // menu closes it.
    void Route(QMouseEvent* e, UINT msg) {
        if (!session_) return;
        const QPoint global = e->globalPosition().toPoint();
        TMenuWindow* target = nullptr;
        for (auto& w : session_->Windows)
            if (w && w->handle_ && w->geometry().contains(global)) target = w.data();
        // Every other window's arrow scrolling stops as soon as the pointer moves elsewhere.
        if (msg == WM_MOUSEMOVE) // only the window under the pointer may keep scrolling
            for (auto& w : session_->Windows)
                if (w && w.data() != target) w->StopScrolling();
        if (!target) {
            // Only a press outside every menu window ends the session; moves and releases outside
            // are ignored.
            if (msg == WM_LBUTTONDOWN) EndSession(session_, 0);
            return;
        }
        const QPoint local = global - target->geometry().topLeft();
        const WPARAM flags = (e->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0;
        // The target gets the point in its own window coordinates, with MK_LBUTTON while the left
        // button is held.
        SendMessageA(target->handle_, msg, flags, MAKELPARAM(local.x(), local.y()));
    }

    void SetHover(int index) {
        if (index == hover_) return;
        hover_ = index;
        // Scrolls first, so the hovered item is in view when the window repaints.
        EnsureVisible(index);
        PaintAll();
    }

    // Scrolling: the part between the arrows that shows items, and an item's place in it.
    static constexpr int kArrow = 16;
    // Items starting this far down or right are beyond any screen and are not laid out; with each
    // size inside the coordinate range, the sums stay in int.
    static constexpr std::int64_t kFar = std::int64_t{1} << 30;
    TRect View() const {
        return scrolling_ ? TRect(0, kArrow, width_, height_ - kArrow) : TRect(0, 0, width_, height_);
    }
    TRect Shown(std::size_t i) const {
        TRect r = rects_[i];
        if (scrolling_) {
            // Content y = 3 maps to the top of the view at kArrow when scroll_ is 0. For example,
            // with scroll_ 40 an item at content y = 43 shows at 16.
            const int dy = kArrow - 3 - scroll_;
            r.Top += dy;
            r.Bottom += dy;
        }
        return r;
    }
    int MaxScroll() const {
        if (!scrolling_) return 0;
        // The scrollable distance is the content height minus the view height. For example,
        // contentBottom_ 1003 on an 800-pixel screen gives 1000 - 768 = 232.
        return std::max(0, (contentBottom_ - 3) - (View().Bottom - View().Top));
    }
    void ScrollTo(int offset) {
        offset = std::clamp(offset, 0, MaxScroll());
        if (offset == scroll_) return;
        scroll_ = offset;
        PaintAll();
    }
    void EnsureVisible(int index) {
        // Does nothing unless the menu scrolls and the index is valid; the caller repaints
        // afterward.
        if (!scrolling_ || index < 0 || index >= static_cast<int>(rects_.size())) return;
        const TRect& r = rects_[static_cast<std::size_t>(index)];
        const int height = View().Bottom - View().Top;
        // The offset moves the least that brings the whole item into the view, whether it sticks
        // out above or below.
        if (r.Top - 3 < scroll_)
            scroll_ = r.Top - 3;
        else if (r.Bottom - 3 > scroll_ + height)
            scroll_ = r.Bottom - 3 - height;
        scroll_ = std::clamp(scroll_, 0, MaxScroll());
    }
    // Moves by whole items: the offset becomes the top of the n-th item edge above or below.
    void ScrollItems(int n) {
        int offset = scroll_;
        for (int k = 0; k < std::abs(n); ++k) {
            // Each step goes to the nearest item edge past the current offset, or to the end of
            // the range when there is none. For example, with item edges at 0, 20 and 40 and an
            // offset of 5, n = 1 gives 20 and n = -1 gives 0.
            int next = n > 0 ? MaxScroll() : 0;
            for (const TRect& r : rects_) {
                const int top = r.Top - 3;
                if (n > 0 && top > offset) next = std::min(next, top);
                if (n < 0 && top < offset) next = std::max(next, top);
            }
            offset = next;
        }
        ScrollTo(offset);
    }
    void PaintArrows(HDC dc) {
        const int cx = width_ / 2;
        auto strip = [&](int top, int bottom, bool up, bool active) {
            RECT back{3, top, width_ - 3, bottom};
            FillRect(dc, &back, GetSysColorBrush(COLOR_MENU));
            HBRUSH ink = GetSysColorBrush(active ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
            // Each arrow is four rows, 1, 3, 5 and 7 pixels wide, pointing up or down around the
            // strip's middle.
            const int y0 = (top + bottom) / 2 - 2;
            for (int k = 0; k < 4; ++k) {
                const int y = up ? y0 + k : y0 + 3 - k;
                RECT line{cx - k, y, cx + k + 1, y + 1};
                FillRect(dc, &line, ink);
            }
        };
        // An arrow is drawn in gray once there is nothing more to scroll in its direction.
        strip(3, kArrow, true, scroll_ > 0);
        strip(height_ - kArrow, height_ - 3, false, scroll_ < MaxScroll());
    }
    // While the pointer rests on an arrow the menu keeps scrolling.
    void ArrowHover(int y) {
        const int was = scrollStep_;
        // -1 over the top strip, 1 over the bottom strip, otherwise 0; always 0 when the menu does
        // not scroll.
        scrollStep_ = !scrolling_ ? 0 : y < kArrow ? -1 : y >= height_ - kArrow ? 1 : 0;
        // Staying over the same arrow leaves the timer running, so scrolling continues at its 60
        // ms pace.
        if (scrollStep_ == was) return;
        scrollTimer_.stop();
        if (scrollStep_ != 0) { // one item at once, then on while the pointer stays
            ScrollItems(scrollStep_);
            scrollTimer_.start();
        }
    }
    void StopScrolling() {
        scrollStep_ = 0;
        scrollTimer_.stop();
    }
    void ScrollTimerTick() {
        if (scrollStep_ == 0 || closing_) {
            scrollTimer_.stop();
            return;
        }
        ScrollItems(scrollStep_);
        // The timer stops once the offset reaches the end in the direction of travel.
        if (scroll_ == (scrollStep_ < 0 ? 0 : MaxScroll())) scrollTimer_.stop(); // at the end
    }
    // The first or last item that can be chosen (enabled, no separator).
    int EnabledEnd(bool last) const {
        const int n = static_cast<int>(items_.size());
        for (int k = 0; k < n; ++k) {
            const int i = last ? n - 1 - k : k;
            const TMenuItem* item = items_[static_cast<std::size_t>(i)];
            if (!item->IsLine() && item->GetEnabled()) return i;
        }
        return -1;
    }

    void OpenSub(int index, bool selectFirst) {
        TMenuItem* item = items_[static_cast<std::size_t>(index)];
        // A pointer moving back onto the item whose submenu is already open keeps that submenu.
        // Only a request from the keyboard selects its first item, and only when nothing there is
        // hovered yet.
        if (child_ && child_->parent_ == item) {
            if (selectFirst && child_->hover_ < 0) child_->Step(1);
            return;
        }
        CloseSub();
        auto* w = new TMenuWindow(session_, item, level_ + 1);
        w->parentWindow_ = this;
        child_ = w;
        // The new window takes index level_ in Windows; entries at that index and beyond, left by
        // an older submenu, are dropped.
        session_->Windows.resize(static_cast<std::size_t>(level_));
        session_->Windows.push_back(w);
        w->Layout();
        w->PlaceBeside(this, Shown(static_cast<std::size_t>(index)));
        // Keyboard opening starts the submenu on its first item that is not a separator.
        if (selectFirst) w->hover_ = w->NextSelectable(-1, 1);
        w->Open();
    }

    void CloseSub() {
        if (child_) child_->Close();
        child_ = nullptr;
    }

    int NextSelectable(int from, int step) const {
        const int n = static_cast<int>(items_.size());
        if (n == 0) return -1;
        int i = from;
        for (int k = 0; k < n; ++k) {
            // Starting from -1, the first step lands on the first or last item; after that the
            // index wraps around. Separators are skipped, but disabled items are not.
            i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
            if (!items_[static_cast<std::size_t>(i)]->IsLine()) return i;
        }
        return -1;
    }

    void Step(int step) { SetHover(NextSelectable(hover_, step)); }

    void Activate(int index) {
        TMenuItem* item = items_[static_cast<std::size_t>(index)];
        // A disabled item does nothing when activated.
        if (!item->GetEnabled()) return;
        // An item with a submenu opens it with the first item selected instead of ending the
        // session.
        if (HasSubItems(item)) {
            OpenSub(index, true);
            return;
        }
        // A leaf ends the whole session with its command, which TrackMenuWindow then posts.
        EndSession(session_, item->GetCommand());
    }

    void Back() {
        if (level_ > 1) {
            TMenuWindow* parent = parentWindow_;
            // The submenu closes before focus returns to its parent window.
            Close();
            if (parent) parent->setFocus(Qt::PopupFocusReason);
        } else {
            // Backing out of the top level ends the menu with nothing chosen.
            EndSession(session_, 0);
        }
    }

    void AccessKey(unsigned ch) {
        std::vector<int> matches;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!items_[i]->IsLine() && IsAccel(ch, items_[i]->GetCaption()))
                matches.push_back(static_cast<int>(i));
        if (matches.empty()) return;
        // A single match is chosen at once; with several, each key press moves the hover to the
        // next match after the current one, wrapping to the first.
        if (matches.size() == 1) {
            SetHover(matches[0]);
            Activate(matches[0]);
            return;
        }
        auto next = std::upper_bound(matches.begin(), matches.end(), hover_);
        SetHover(next == matches.end() ? matches[0] : *next);
    }

    // The menu window's own procedure.
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
        // alive turns null if this window is deleted while a handler called from here runs; the
        // mouse-move branch checks it before it uses items_ again.
        QPointer<TMenuWindow> alive(this);
        switch (msg) {
        case WM_ERASEBKGND: {
            auto dc = reinterpret_cast<HDC>(wParam);
            RECT r{0, 0, width_, height_};
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
            return 1;
        }
        case WM_NCPAINT: {
            HDC dc = GetWindowDC(handle_);
            if (!dc) return 0;
            RECT r{0, 0, width_, height_};
            // A 1-pixel shadow line and two menu-colored rings inside it make the 3-pixel border
            // that the margins in Layout leave room for.
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            for (int k = 1; k < 3; ++k) {
                RECT inner{k, k, width_ - k, height_ - k};
                FrameRect(dc, &inner, GetSysColorBrush(COLOR_MENU));
            }
            ReleaseDC(handle_, dc);
            return 0;
        }
        case WM_MOUSEMOVE: {
            // Arrow scrolling is updated before the hit test. Over a strip the hit test gives -1,
            // so the hover is cleared and any open submenu closes.
            ArrowHover(GET_Y_LPARAM(lParam));
            const int index = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (index == hover_) return 0;
            SetHover(index);
            if (!alive) return 0;
            // Hovering an enabled item with a submenu opens the submenu without selecting anything
            // in it; hovering anything else closes the open submenu.
            if (index >= 0 && HasSubItems(items_[static_cast<std::size_t>(index)]) &&
                items_[static_cast<std::size_t>(index)]->GetEnabled())
                OpenSub(index, false);
            else
                CloseSub();
            return 0;
        }
        case WM_LBUTTONUP: {
            const int index = HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // Items are chosen on release; presses inside the menu have no action in this
            // procedure.
            if (index >= 0) Activate(index);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // The wheel delta is the signed high word of wParam: +120 gives -3, three items up.
            ScrollItems(-3 * static_cast<short>(HIWORD(wParam)) / 120);
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
            case VK_HOME:
                // Home and End go to the first or last enabled item, while Up and Down also stop
                // on disabled ones.
                if (const int i = EnabledEnd(false); i >= 0) SetHover(i);
                break;
            case VK_END:
                if (const int i = EnabledEnd(true); i >= 0) SetHover(i);
                break;
            case VK_DOWN:
                Step(1);
                break;
            case VK_UP:
                Step(-1);
                break;
            case VK_RIGHT:
                if (hover_ >= 0 && HasSubItems(items_[static_cast<std::size_t>(hover_)]) &&
                    items_[static_cast<std::size_t>(hover_)]->GetEnabled())
                    OpenSub(hover_, true);
                break;
            case VK_LEFT:
                // Left only backs out of submenus, while Escape at level 1 ends the menu.
                if (level_ > 1) Back();
                break;
            case VK_ESCAPE:
                Back();
                break;
            case VK_RETURN:
                if (hover_ >= 0) Activate(hover_);
                break;
            default:
                break;
            }
            return 0;
        case WM_CHAR:
            AccessKey(static_cast<unsigned>(wParam));
            return 0;
        default:
            return 0;
        }
    }

    TSession* session_;
    TMenuItem* parent_;
    int level_;
    bool scrolling_ = false;
    int scroll_ = 0;        // pixels of the items scrolled above the top arrow
    int contentBottom_ = 3; // the items' bottom edge before scrolling
    int scrollStep_ = 0;    // -1 up, 1 down while the pointer rests on an arrow
    QTimer scrollTimer_;
    HWND handle_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int hover_ = -1;
    bool opensLeft_ = false;
    bool closing_ = false;
    std::vector<TMenuItem*> items_;
    std::vector<TRect> rects_;
    TMenuWindow* parentWindow_ = nullptr;
    QPointer<TMenuWindow> child_;
};

// ---------------------------------------------------------------------------------------------
// 3. Sessions

void EndSession(TSession* session, WORD chosen) {
    // Only the first call acts; later calls, including the one after the loop in TrackMenuWindow,
    // return at once.
    if (!session || session->Done) return;
    session->Done = true;
    session->Chosen = chosen;
    // Windows close from the deepest level up; entries whose window is already deleted are
    // skipped.
    for (auto it = session->Windows.rbegin(); it != session->Windows.rend(); ++it)
        if (*it) (*it)->Close();
    session->Windows.clear();
    // Lets RunQuitableLoop in TrackMenuWindow return.
    session->Loop.exit(0);
}

TMenuWindow* WindowOf(HWND window) {
    // Only windows of the current session are found, and only while that session runs.
    if (!gSession || !window) return nullptr;
    for (auto& w : gSession->Windows)
        if (w && w->Handle() == window) return w.data();
    return nullptr;
}

} // namespace

HWND PopupListWindow() {
    static HWND window = nullptr;
    // A new list window is allocated whenever the old handle is missing or no longer valid.
    if (!window || !IsWindow(window)) window = AllocateHWnd(PopupListProc);
    return window;
}

TFont* ScreenMenuFont() {
    // One font shared by measuring and drawing, never freed.
    static TFont* font = new TFont;
    return font;
}

TSize MenuItemMeasurePreset() {
    TCanvas* c = MeasureCanvas();
    TEXTMETRICA tm;
    GetTextMetricsA(c->GetHandle(), &tm);
    // The preset has width 0 and a height of the menu font's text height plus 4 pixels; measuring
    // then starts from these values.
    return TSize(0, static_cast<int>(tm.tmHeight) + 4);
}

bool GetMenuWindowInfo(HWND window, TMenuWindowInfo& info) {
    TMenuWindow* w = WindowOf(window);
    if (!w) return false;
    info.Menu = gSession->Menu;
    info.Parent = w->ParentItem();
    info.Level = w->Level();
    info.OpensLeft = w->OpensLeft();
    info.Hover = w->Hover();
    info.Items = w->Items();
    info.ItemRects = w->Rects();
    return true;
}

HWND OpenMenuWindow(int level) {
    // Levels count from 1, like TMenuWindow::Level; a level past the open windows returns null.
    if (!gSession || level < 1 || level > static_cast<int>(gSession->Windows.size())) return nullptr;
    TMenuWindow* w = gSession->Windows[static_cast<std::size_t>(level - 1)].data();
    return w ? w->Handle() : nullptr;
}

namespace Vcl {

void RegisterPopupMenu(TPopupMenu* menu, bool add) {
    auto& menus = KnownMenus();
    // Any earlier entry is removed before adding, so a menu is listed at most once. Unregistering
    // the menu of the open session ends that session.
    menus.erase(std::remove(menus.begin(), menus.end(), menu), menus.end());
    if (add) menus.push_back(menu);
    if (!add && gSession && gSession->Menu == menu) EndSession(gSession, 0);
}

void TrackMenuWindow(TPopupMenu* menu, int x, int y) {
    // Does nothing off the user-interface thread or for a menu without visible items.
    if (!menu || !IsUserInterfaceThread() || !HasSubItems(menu->GetItems())) return;
    // An open session, from this menu or another, ends before the new one starts.
    if (gSession) EndSession(gSession, 0);
    // The session lives on this stack frame, so gSession must be cleared before returning.
    TSession session;
    session.Menu = menu;
    gSession = &session;
    auto* root = new TMenuWindow(&session, menu->GetItems(), 1);
    session.Windows.push_back(root);
    root->Layout();
    root->PlaceAt(x, y, menu->GetAlignment());
    root->Open();
    // A session that already ended while the window opened, for example through a draw handler,
    // does not run the loop.
    if (!session.Done) RunQuitableLoop(session.Loop);
    EndSession(&session, session.Chosen); // a quit ended the loop: close what is still open
    // gSession is cleared only if it still points to this session.
    if (gSession == &session) gSession = nullptr;
    // The chosen command is posted, not run here, so the item's Click runs through PopupListProc
    // after all menu windows are closed.
    if (session.Chosen) PostMessageA(PopupListWindow(), WM_COMMAND, session.Chosen, 0);
}

void CloseMenuWindows(TPopupMenu* menu) {
    if (gSession && gSession->Menu == menu) EndSession(gSession, 0);
}

bool MenuWindowsOpen(const TPopupMenu* menu) {
    return gSession && gSession->Menu == menu && !gSession->Done;
}

void MenuWindowsChanged(TPopupMenu* menu, bool rebuild) {
    if (!gSession || gSession->Menu != menu || gSession->Done) return;
    for (auto& w : gSession->Windows) {
        if (!w) continue;
        // Rebuilding lays out every window again, for example after items changed; otherwise the
        // windows are only repainted.
        if (rebuild) w->Layout();
        w->PaintAll();
    }
}

void DrawPlainMenuItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, TOwnerDrawState state, bool) {
    const bool selected = InState(state, odSelected);
    // The whole rectangle is filled with the highlight color for the hovered item and the menu
    // color otherwise, separators included.
    canvas->GetBrush()->SetColor(selected ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (item->IsLine()) {
        // A separator is a line in the middle of its rectangle, inset 2 pixels at each end.
        const int y = (rect.Top + rect.Bottom) / 2;
        canvas->GetPen()->SetColor(clBtnShadow);
        canvas->MoveTo(rect.Left + 2, y);
        canvas->LineTo(rect.Right - 2, y);
        return;
    }
    canvas->GetBrush()->SetStyle(bsClear);
    // Disabled items are gray even when hovered.
    canvas->GetFont()->SetColor(!item->GetEnabled() ? clGrayText : selected ? clHighlightText : clMenuText);
    TRect r(rect.Left + 20, rect.Top, rect.Right - 8, rect.Bottom);
    AnsiString caption = item->GetCaption();
    // The caption is drawn 20 pixels in from the left, without DT_NOPREFIX, so its accelerator
    // markers are handled as prefixes rather than drawn.
    CanvasDrawText(canvas, caption, r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (item->GetShortCut()) {
        TRect s(rect.Left + 20, rect.Top, rect.Right - 8, rect.Bottom);
        // The shortcut is drawn right-aligned in the same rectangle, with DT_NOPREFIX so that its
        // characters are drawn as they are.
        CanvasDrawText(canvas, ShortCutToText(item->GetShortCut()), s,
                       DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
}

} // namespace Vcl
