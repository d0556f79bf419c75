// The painted list box and the non-activating popup window.
#include "vcl/ListBox.h"

#include "user/User.h"
#include "vcl/ControlsQt.h"

#include <algorithm>

// The published defaults, ItemHeight 13 and ItemIndex -1, are the same as the initial values of
// itemHeight_ and itemIndex_, so a new list box matches its defaults.
VCL_REGISTER_CLASS(TListBox) {
    Vcl::PublishWinControlProps(b);
    b.Int("ItemHeight", &TListBox::GetItemHeight, &TListBox::SetItemHeight, 13)
        .Int("ItemIndex", &TListBox::GetItemIndex, &TListBox::SetItemIndex, -1)
        .Strings("Items", &TListBox::GetItems)
        .Enum("Style", &TListBox::GetStyle, &TListBox::SetStyle, {"lbStandard", "lbOwnerDrawFixed"},
              lbStandard);
}

TListBox::TListBox(TComponent* owner) : TCustomControl(owner), items_(std::make_unique<TStringList>()) {
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    // Each change event of the item list runs Changed, which brings itemIndex_ and topIndex_ back
    // into range and repaints.
    items_->OnChange = [this](TObject*) { Changed(); };
}

TListBox::~TListBox() {
    // Cleared before items_ is destroyed, which happens after this body, so a change event raised
    // then cannot call Changed on a control that is already going away.
    items_->OnChange = nullptr;
}

void TListBox::SetItems(TStrings* items) {
    items_->Assign(items);
}

int TListBox::Count() const {
    return items_->Count();
}

void TListBox::Clear() {
    items_->Clear();
}

void TListBox::Changed() {
    // A selection past the new end is dropped, not moved to the last row: index 5 after the list
    // shrinks to 3 items becomes -1.
    if (itemIndex_ >= Count()) itemIndex_ = -1;
    // The outer max keeps the range valid on an empty list, where Count() - 1 is -1: topIndex_ is
    // then clamped into [0, 0].
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, Count() - 1));
    Invalidate();
}

void TListBox::SetItemIndex(int v) {
    // Out-of-range values and the current index return at once, without repainting.
    if (v < -1 || v >= Count() || v == itemIndex_) return;
    itemIndex_ = v;
    if (v >= 0) {
        // The selected row is scrolled into view. For example, with topIndex_ 0, 7 visible rows
        // and v = 10, the top becomes 10 - 7 + 1 = 4, so rows 4 to 10 show. Taking at least one
        // row keeps a control shorter than a row treating one row as visible.
        if (v < topIndex_) topIndex_ = v;
        const int rows = std::max(1, VisibleRows());
        if (v >= topIndex_ + rows) topIndex_ = v - rows + 1;
    }
    Invalidate();
}

void TListBox::SetItemHeight(int v) {
    // Zero and negative heights are refused because VisibleRows and ItemAtPos divide by
    // itemHeight_.
    if (v <= 0 || v == itemHeight_) return;
    itemHeight_ = v;
    Invalidate();
}

void TListBox::SetStyle(TListBoxStyle v) {
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TListBox::SetTopIndex(int v) {
    // The top may go no lower than where the last page is full: with 20 items and 7 visible rows
    // it is at most 13. With fewer items than rows it is 0.
    v = std::clamp(v, 0, std::max(0, Count() - VisibleRows()));
    if (v == topIndex_) return;
    topIndex_ = v;
    Invalidate();
}

int TListBox::VisibleRows() const {
    // Integer division counts only whole rows. The default height of 97 with 13-pixel rows gives 7
    // rows (91 pixels); the partial row below them is not counted.
    return GetClientHeight() / itemHeight_;
}

int TListBox::ItemAtPos(const TPoint& p) const {
    if (p.y < 0) return -1;
    // Only the vertical position picks the row, so any x maps to a row. For example, y = 30 with
    // 13-pixel rows gives topIndex_ + 2.
    const int i = topIndex_ + p.y / itemHeight_;
    return i < Count() ? i : -1;
}

TRect TListBox::ItemRect(int index) const {
    // Rows are narrowed by the scroll bar strip under the same test Paint uses to draw it, so text
    // does not run under the strip.
    const int right = GetClientWidth() - (Count() > VisibleRows() ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    // Rows above topIndex_ get negative tops; Paint starts at topIndex_ and never draws them.
    const int top = (index - topIndex_) * itemHeight_;
    return TRect(0, top, right, top + itemHeight_);
}

void TListBox::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(GetColor());
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(TRect(0, 0, GetClientWidth(), GetClientHeight()));
    c->GetFont()->Assign(GetFont());
    for (int i = topIndex_; i < Count(); ++i) {
        const TRect r = ItemRect(i);
        // Drawing stops at the first row that starts at or below the client bottom. A row cut off
        // by the bottom edge is still drawn and is clipped.
        if (r.Top >= GetClientHeight()) break;
        // Only the odSelected bit is ever set here.
        const TOwnerDrawState state = i == itemIndex_ ? (1u << odSelected) : 0;
        if (style_ == lbOwnerDrawFixed && OnDrawItem) {
            // The handler may free the list: then no item more is drawn.
            TDestroyWatch watch(this);
            OnDrawItem(this, i, r, state);
            if (watch.Destroyed()) return;
            // An owner-drawn row skips the standard drawing below.
            continue;
        }
        // The standard row is filled with the highlight or window color, and its text is drawn 2
        // pixels in from the left and clipped to the row.
        c->GetBrush()->SetColor(state ? clHighlight : GetColor());
        c->GetFont()->SetColor(state ? clHighlightText : GetFont()->GetColor());
        c->TextRect(r, r.Left + 2, r.Top, items_->Get(i));
    }
    if (Count() > VisibleRows()) {
        // The scroll bar strip: a track with a thumb for the visible part.
        const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetClientHeight();
        const TRect track(GetClientWidth() - w, 0, GetClientWidth(), h);
        c->GetBrush()->SetColor(clScrollBar);
        c->FillRect(track);
        // The thumb's top and height are scaled from the rows to the client height. For example,
        // with h = 97, 20 items, topIndex_ 5 and 7 visible rows, thumbTop = 97 * 5 / 20 = 24 and
        // thumbHeight = max(8, 97 * 7 / 20 = 33) = 33.
        const int thumbTop = h * topIndex_ / Count();
        const int thumbHeight = std::max(8, h * VisibleRows() / Count());
        c->GetBrush()->SetColor(clBtnFace);
        // The thumb's bottom is capped at the client height, so the 8-pixel minimum cannot push it
        // past the strip.
        c->FillRect(TRect(track.Left + 1, thumbTop, track.Right - 1, std::min(h, thumbTop + thumbHeight)));
    }
}

void TListBox::KeyDown(WORD& key, TShiftState shift) {
    // The base handler sees the key first; navigation then works on the key value as it stands
    // after that call.
    TCustomControl::KeyDown(key, shift);
    const int last = Count() - 1;
    if (last < 0) return;
    const int page = std::max(1, VisibleRows());
    int to = itemIndex_;
    switch (key) {
    case VK_UP:
        // With no selection (-1), Up goes to row 0 through the max, and Down also goes to row 0
        // (-1 + 1).
        to = std::max(0, itemIndex_ - 1);
        break;
    case VK_DOWN:
        to = std::min(last, itemIndex_ + 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = last;
        break;
    case VK_PRIOR:
        // A page is the number of visible rows, with at least one. For example, from row 10 with 7
        // rows visible, Page Up goes to 3.
        to = std::max(0, itemIndex_ - page);
        break;
    case VK_NEXT:
        to = std::min(last, itemIndex_ + page);
        break;
    default:
        // Other keys are left unchanged for the rest of the chain.
        return;
    }
    SetItemIndex(to);
    // Navigation keys are marked as handled even when the index did not change, for example Up on
    // row 0.
    key = 0;
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        const int i = ItemAtPos(TPoint(x, y));
        // A press below the last row, where ItemAtPos returns -1, keeps the current selection.
        if (i >= 0) SetItemIndex(i);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TListBox::DefaultHandler(TMessage& msg) {
    if (msg.Msg == WM_MOUSEWHEEL) {
        // The wheel delta is the signed high word of wParam, 120 per notch, and each notch moves
        // three rows. A delta of +120 moves the top up by 3; -240 moves it down by 6. Deltas under
        // 120 divide to 0 and do not scroll.
        const int delta = static_cast<short>(HIWORD(msg.WParam));
        SetTopIndex(topIndex_ - delta / 120 * 3);
        return;
    }
    TCustomControl::DefaultHandler(msg);
}
