// The list box TListBox (painted rows, standard or owner-drawn); popup lists show it in a
// THintWindow (vcl/HintWindow.h). User-interface thread only.
#pragma once

#include "vcl/Controls.h"
#include "vcl/HintWindow.h"

#include <memory>

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TOwnerDrawStateItem { odSelected, odFocused };
using TOwnerDrawState = unsigned; // bits (1 << TOwnerDrawStateItem)
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

// A list of rows of ItemHeight pixels from TopIndex down, the ItemIndex row highlighted. Up, Down,
// Home, End, Page Up and Page Down move the selection; a left press selects the row under it; the
// wheel scrolls. With more rows than fit, a scroll bar strip of SM_CXVSCROLL shows on the right.
class TListBox : public TCustomControl {
    VCL_DECLARE_CLASS(TListBox, TCustomControl)
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;
    TStringList* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items);
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v); // -1 for none; out of range is ignored
    int GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    TListBoxStyle GetStyle() const { return style_; }
    void SetStyle(TListBoxStyle v);
    int GetTopIndex() const { return topIndex_; }
    void SetTopIndex(int v);
    int Count() const;
    // Row at a client point, -1 below the last.
    int ItemAtPos(const TPoint& p) const;
    TRect ItemRect(int index) const;
    // Rows that fit the height.
    int VisibleRows() const;
    void Clear();

    TDrawItemEvent OnDrawItem;

protected:
    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DefaultHandler(TMessage& msg) override;

private:
    void Changed();
    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    int topIndex_ = 0;
    TListBoxStyle style_ = lbStandard;
};
