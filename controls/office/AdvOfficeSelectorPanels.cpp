// The selector drop-down window and its panels: the panel frame (background, grip, floating
// caption and close button), the item grid, the colour cube and the colour spectrum.
//
// Sections: 1 panel frame - 2 item grid - 3 colour cube - 4 colour spectrum - 5 drop-down window.
#include "office/AdvOfficeSelectors.h"

#include "kernel/Kernel.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cstring>

namespace {
// Half-open containment: the left and top edges count as inside, the right and bottom edges do
// not. A 10×10 rect at the origin holds (9,9) but not (10,0).
bool In(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// 1. Panel frame

VCL_REGISTER_CLASS(TAdvCustomSelectorPanel) {
    using T = TAdvCustomSelectorPanel;
    // Besides the shared window-control properties, this publishes the panel's colours, grip,
    // caption and events, each with its default. A stored value equal to its default presumably
    // need not be streamed.
    Vcl::PublishWinControlProps(b);
    b.Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clNone)
        .Color("ColorFloating", &T::GetColorFloating, &T::SetColorFloating)
        .Color("ColorFloatingTo", &T::GetColorFloatingTo, &T::SetColorFloatingTo, clNone)
        .Color("WindowBorderColor", &T::GetWindowBorderColor, &T::SetWindowBorderColor, clGray)
        .Enum("GradientDirection", &T::GetGradientDirection, &T::SetGradientDirection,
              {"gdVertical", "gdHorizontal"}, gdHorizontal)
        .Bool("AllowFloating", &T::GetAllowFloating, &T::SetAllowFloating, false)
        .Enum("GripPosition", &T::GetGripPosition, &T::SetGripPosition, {"gpTop", "gpBottom"}, gpTop)
        .Object("DragGripAppearance", &T::GetDragGripAppearance)
        .Object("CaptionAppearance", &T::GetCaptionAppearance)
        .Event("OnFloating", &T::OnFloating)
        .Event("OnCloseBtnClick", &T::OnCloseBtnClick);
}

// The panel keeps its owner so that KeyDown can later find the drop-down window. The grip look and
// the caption look are owned by the panel and die with it.
TAdvCustomSelectorPanel::TAdvCustomSelectorPanel(TComponent* owner)
    : TCustomPanel(owner), ownerRef_(owner), dragGrip_(std::make_unique<TVistaBackgroundHot>()),
      captionAppearance_(std::make_unique<TGradientCaption>()) {
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetColor(0xF7F8F9);
}

TAdvCustomSelectorPanel::~TAdvCustomSelectorPanel() {
    // The window and the panel point at each other. This clears the window's link, but only while
    // it still names this panel, so a freed panel is never reached through the window.
    if (window_ && window_->GetSelectorPanel() == this) window_->SetSelectorPanel(nullptr);
}

void TAdvCustomSelectorPanel::SetFloating(bool value) {
    // Setting the same value does nothing. OnFloating fires only on the change to floating, never
    // on the change back.
    if (value == floating_) return;
    floating_ = value;
    if (value && OnFloating) OnFloating(this);
}

void TAdvCustomSelectorPanel::ResetFloatingState() {
    // Clears floating and the close-button hover and press flags at once. It fires no OnFloating
    // and does not repaint.
    floating_ = closeHot_ = closeDown_ = false;
}

void TAdvCustomSelectorPanel::Paint() {
    TCanvas* c = GetCanvas();
    const int w = GetWidth(), h = GetHeight();
    const TRect r(0, 0, w, h);
    // While floating, the floating colour pair is used; otherwise the panel colour and ColorTo are
    // used. A `to` of clNone means a solid fill instead of a gradient.
    const TColor from = floating_ ? colorFloating_ : GetColor(), to = floating_ ? colorFloatingTo_ : colorTo_;
    if (to == clNone) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(from);
        c->FillRect(r);
    } else {
        DrawGradient(c, from, to, gradientDirection_ == gdHorizontal, r, 40);
    }
    if (floating_) {
        const TRect cr = CaptionRect();
        TGradientCaption* ca = captionAppearance_.get();
        // Caption fill rules: both colours clNone draws nothing; exactly one clNone fills solid
        // with the other; two real colours draw a gradient.
        if (ca->GetColor() != clNone || ca->GetColorTo() != clNone) {
            if (ca->GetColor() == clNone || ca->GetColorTo() == clNone) {
                c->GetBrush()->SetStyle(bsSolid);
                c->GetBrush()->SetColor(ca->GetColor() == clNone ? ca->GetColorTo() : ca->GetColor());
                c->FillRect(cr);
            } else {
                DrawGradient(c, ca->GetColor(), ca->GetColorTo(), ca->GetDirection() == gdHorizontal, cr, 80);
            }
        }
        if (ca->GetBorderColor() != clNone) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(ca->GetBorderColor());
            c->FrameRect(cr);
        }
        if (!GetCaption().empty()) {
            c->GetBrush()->SetStyle(bsClear);
            c->GetFont()->Assign(GetFont());
            c->GetFont()->SetStyle(TFontStyles() << fsBold);
            c->GetFont()->SetColor(ca->GetTextColor());
            // The caption text starts 3 px inside the caption and stops 2 px before the close
            // button. It is therefore clipped rather than drawn under the cross.
            RECT tr{cr.Left + 3, cr.Top, CloseRect().Left - 2, cr.Bottom};
            const AnsiString text = GetCaption();
            DrawTextA(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &tr,
                      DT_VCENTER | DT_SINGLELINE);
        }
        DrawCloseButton(c);
    } else if (allowFloating_) {
        const TRect g = GripRect();
        TVistaBackgroundHot* a = dragGrip_.get();
        const TColor border = gripHot_ ? a->BorderColorHot : a->GetBorderColor();
        if (gripHot_)
            DrawVistaGradient(c, g, a->ColorHot, a->ColorHotTo, a->ColorMirrorHot, a->ColorMirrorHotTo,
                              border, a->GradientHot, a->GradientMirrorHot, GetEnabled(), false);
        else
            DrawVistaGradient(c, g, a->GetColor(), a->GetColorTo(), a->GetColorMirror(),
                              a->GetColorMirrorTo(), border, a->GetGradient(), a->GetGradientMirror(),
                              GetEnabled(), false);
        // Four 2×2 dots are spaced 4 px apart, so the row spans 16 px and is centred on the grip's
        // width. Each dot has a white copy 1 px down and right, drawn first as a light edge.
        int x = (g.Width() - 16) / 2 + 1;
        const int y = g.Top + 3;
        const TColor dot = BlendColor(border, clBlack, 50);
        c->GetBrush()->SetStyle(bsSolid);
        for (int i = 0; i < 4; ++i, x += 4) {
            c->GetBrush()->SetColor(clWhite);
            c->FillRect(TRect(x + 1, y + 1, x + 3, y + 3));
            c->GetBrush()->SetColor(dot);
            c->FillRect(TRect(x, y, x + 2, y + 2));
        }
    }
    c->GetBrush()->SetStyle(bsClear);
    c->GetPen()->SetColor(windowBorderColor_);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    // The outline is drawn in WindowBorderColor. LineTo leaves out its end point, so the right
    // edge runs from y=h up to y=-1 to cover every row from 0 to h-1, including the top-right
    // corner left open by the top edge.
    c->MoveTo(0, h - 1);
    c->LineTo(0, 0);
    c->LineTo(w - 1, 0);
    c->MoveTo(0, h - 1);
    c->LineTo(w - 1, h - 1);
    c->MoveTo(w - 1, h);
    c->LineTo(w - 1, -1);
}

void TAdvCustomSelectorPanel::DrawCloseButton(TCanvas* c) {
    // The close button exists only while floating. Calling this on a docked panel draws nothing.
    if (!floating_) return;
    const TRect r = CloseRect();
    TGradientCaption* ca = captionAppearance_.get();
    TGlowButtonAppearance* a = ca->GetButtonAppearance();
    TColor text = ca->GetTextColor();
    // Down wins over hot. A pressed button uses the down colour set and down text colour even
    // while the mouse is also over it.
    if (closeDown_ || closeHot_) {
        const TGlowColorSet s = GlowColorSetOf(*a, closeDown_ ? gskDown : gskHot);
        text = closeDown_ ? ca->GetTextColorDown() : ca->GetTextColorHot();
        if (s.ColorTo == clNone) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(s.Color);
            c->FillRect(r);
        } else {
            DrawVistaGradient(c, r, s.Color, s.ColorTo, s.ColorMirror, s.ColorMirrorTo, s.BorderColor,
                              s.Gradient, s.GradientMirror, true, false);
        }
    }
    DrawCross(c, r, text, 7);
}

void TAdvCustomSelectorPanel::DragWindow() {
    // Mouse capture is released before the parent form gets the system command. That lets the
    // form's own move handling drive the mouse from this press.
    SetMouseCapture(false);
    if (TCustomForm* form = GetParentForm()) form->Perform(WM_SYSCOMMAND, 0xF012, 0);
}

void TAdvCustomSelectorPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The mouse and floating handlers may free the panel (with its selector): then the press ends.
    TDestroyWatch watch(this);
    TCustomPanel::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    // A press on the grip of a docked panel turns it floating and starts a drag at once.
    // OnFloating may free the panel, so the watch is checked again before any member is touched.
    if (!floating_ && In(GripRect(), x, y)) {
        SetFloating(true);
        if (watch.Destroyed()) return;
        // Clears pressed-item state so that the press which started the drag does not count as an
        // item press.
        ResetPressedState();
        Invalidate();
        DragWindow();
    } else if (floating_) {
        const TRect close = CloseRect();
        // In the floating caption, only the part left of the close button starts a drag. A press
        // on the button only marks it down; the close itself waits for MouseUp.
        if (In(CaptionRect(), x, y) && x < close.Left) {
            DragWindow();
        } else if (In(close, x, y)) {
            if (!closeDown_) {
                closeDown_ = true;
                // Only the button is redrawn, straight onto the canvas, instead of invalidating
                // the whole panel.
                DrawCloseButton(GetCanvas());
            }
        } else if (closeDown_) {
            closeDown_ = false;
            Invalidate();
        }
    }
}

void TAdvCustomSelectorPanel::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomPanel::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    if (floating_) {
        // The size-all cursor and grip hover belong to the docked state, so both are dropped while
        // floating.
        if (GetCursor() == crSizeAll) SetCursor(crDefault);
        if (gripHot_) gripHot_ = false;
        const bool inClose = In(CloseRect(), x, y);
        if (inClose && !closeHot_) {
            closeHot_ = true;
            // Entering the close button with the left button held re-arms the press. Dragging out
            // and back in before release still closes.
            if (shift.Contains(ssLeft)) closeDown_ = true;
            Invalidate();
        } else if (!inClose && (closeHot_ || closeDown_)) {
            closeHot_ = closeDown_ = false;
            Invalidate();
        }
        return;
    }
    const bool inGrip = In(GripRect(), x, y);
    if (inGrip != gripHot_) {
        gripHot_ = inGrip;
        SetCursor(inGrip ? crSizeAll : crDefault);
        Invalidate();
    }
}

void TAdvCustomSelectorPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TCustomPanel::MouseUp(button, shift, x, y);
    if (watch.Destroyed()) return;
    // The close completes only when the press began on the button (closeDown_) and the release is
    // also inside it. A press elsewhere dragged onto the button does nothing.
    if (floating_ && closeDown_ && In(CloseRect(), x, y)) {
        closeDown_ = false;
        Invalidate();
        // The window is hidden before OnCloseBtnClick fires. Either step may free the panel, hence
        // the watch checks between and after them.
        if (window_) window_->Hide();
        if (!watch.Destroyed() && OnCloseBtnClick) OnCloseBtnClick(this);
        if (watch.Destroyed()) return;
    }
    // A release anywhere else just cancels a pending close press.
    if (closeDown_) {
        closeDown_ = false;
        Invalidate();
    }
}

void TAdvCustomSelectorPanel::MouseLeave() {
    TDestroyWatch watch(this);
    TCustomPanel::MouseLeave();
    if (watch.Destroyed()) return;
    if (closeHot_ || closeDown_ || gripHot_) {
        closeHot_ = closeDown_ = gripHot_ = false;
        Invalidate();
    }
}

void TAdvCustomSelectorPanel::KeyDown(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    TCustomPanel::KeyDown(key, shift);
    // F2 hides the owner, but only when the owner is a drop-down window. A panel placed on an
    // ordinary form ignores the key.
    if (!watch.Destroyed() && key == VK_F2)
        if (auto* w = dynamic_cast<TSelectorDropDownWindow*>(ownerRef_)) w->Hide();
}

// ---------------------------------------------------------------------------------------------
// 2. Item grid

VCL_REGISTER_CLASS(TAdvSelectorPanel) {}

// The item list gets this panel as its owner. ShowHint is on so that each item's hint, set in
// MouseMove, can appear.
TAdvSelectorPanel::TAdvSelectorPanel(TComponent* owner)
    : TAdvCustomSelectorPanel(owner), items_(std::make_unique<TAdvSelectorItems>(this)),
      selection_(std::make_unique<TSelectionAppearance>()) {
    SetShowHint(true);
}

TAdvSelectorPanel::~TAdvSelectorPanel() = default;

void TAdvSelectorPanel::SetItemIndex(int i) {
    // Any negative value clears the selection to -1. An index past the end, the current index, a
    // disabled item or a caption item leaves the selection as it was.
    if (i < 0) {
        itemIndex_ = -1;
        return;
    }
    if (i >= items_->Count() || i == itemIndex_) return;
    TAdvSelectorItem* it = items_->GetItem(i);
    if (!it->GetEnable() || it->GetItemType() == itCaption) return;
    itemIndex_ = i;
}

void TAdvSelectorPanel::ResetPressedState() {
    pressedItem_ = -1;
    mousePressed_ = false;
}

int TAdvSelectorPanel::ItemAtPos(int x, int y) const {
    // Returns the first item whose rect holds the point, or -1. With overlapping rects, the lower
    // index wins.
    for (int i = 0; i < items_->Count(); ++i)
        if (In(items_->GetItem(i)->ItemRect, x, y)) return i;
    return -1;
}

void TAdvSelectorPanel::SetItemsPosition() {
    TGridMetrics m;
    m.MinButtonWidth = minButtonWidth_;
    m.MinButtonHeight = minButtonHeight_;
    m.ButtonMargin = buttonMargin_;
    m.ButtonsPerRow = buttonsPerRow_;
    if (images_) {
        m.ImageWidth = images_->GetWidth();
        m.ImageHeight = images_->GetHeight();
    }
    m.AllowFloating = allowFloating_;
    m.Floating = floating_;
    m.GripPosition = gripPosition_;
    // LayoutGrid receives the items and two ways to measure text: a width callback and the height
    // of "gh", both taken with the panel font. The resulting rects are stored back into the items
    // in the same order.
    std::vector<const TAdvSelectorItem*> list;
    for (int i = 0; i < items_->Count(); ++i)
        list.push_back(items_->GetItem(i));
    TCanvas* c = GetCanvas();
    c->GetFont()->Assign(GetFont());
    const TGridLayout l = LayoutGrid(
        m, list, [c](const AnsiString& s) { return c->TextWidth(s); }, c->TextHeight("gh"));
    for (int i = 0; i < items_->Count(); ++i)
        items_->GetItem(i)->ItemRect = l.Rects[static_cast<std::size_t>(i)];
    widestCaption_ = l.WidestCaption;
    // The width always follows the layout. The height follows it only when there are items; an
    // empty panel keeps its current height.
    SetBounds(GetLeft(), GetTop(), l.Width, items_->Count() > 0 ? l.Height : GetHeight());
}

void TAdvSelectorPanel::Paint() {
    TAdvCustomSelectorPanel::Paint();
    // The item handler may free the panel: then no item more is drawn.
    TDestroyWatch watch(this);
    // The frame is painted first, then every item in index order, each drawn as not redrawOnly.
    for (int i = 0; !watch.Destroyed() && i < items_->Count(); ++i)
        DrawItem(i, false);
}

void TAdvSelectorPanel::DrawItem(int i, bool redrawOnly) {
    if (i < 0 || i >= items_->Count()) return;
    TAdvSelectorItem* it = items_->GetItem(i);
    TCanvas* c = GetCanvas();
    const TRect R = it->ItemRect;
    // T is the text area: the item rect with its left side moved in by the button margin. Image
    // drawing moves it further right.
    TRect T(R.Left + buttonMargin_, R.Top, R.Right, R.Bottom);
    TSelectionAppearance* sa = selection_.get();
    auto background = [&](TGlowSetKind kind) {
        const TGlowColorSet s = GlowColorSetOf(*sa, kind);
        if (s.ColorTo == clNone) {
            // A disabled state with no gradient and a clNone colour draws no background at all.
            if (kind == gskDisabled && s.Color == clNone) return;
            c->GetPen()->SetColor(s.Color);
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(s.Color);
            c->Rectangle(R);
        } else {
            DrawVistaGradient(c, R, s.Color, s.ColorTo, s.ColorMirror, s.ColorMirrorTo, s.BorderColor,
                              s.Gradient, s.GradientMirror, GetEnabled(), sa->GetRounded());
        }
    };
    auto swatch = [&] {
        // The colour swatch is an inset rect, 3 px inside the item, and appears only for items
        // with a BackGroundColor. It is skipped whenever an OnDrawItem handler is set.
        if (OnDrawItem || it->GetBackGroundColor() == clNone) return;
        c->GetPen()->SetColor(clGray);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(it->GetBackGroundColor());
        c->Rectangle(R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3);
    };
    TColor text = sa->GetTextColor();
    bool imageEnabled = true;
    // States are chosen in priority order: caption, disabled, pressed, hot, checked. For example,
    // the selected item under the mouse gets the hot look, not the checked look.
    if (it->GetItemType() == itCaption) {
        swatch();
        if (!OnDrawItem && (it->GetImageIndex() >= 0 || !it->GetCaption().empty())) {
            TGradientCaption* ca = captionAppearance_.get();
            // Unlike the frame caption, this tests "exactly one colour is clNone" directly. The
            // result is the same: a solid fill for one colour, a gradient for two, nothing for
            // none.
            if ((ca->GetColor() == clNone) != (ca->GetColorTo() == clNone)) {
                c->GetBrush()->SetStyle(bsSolid);
                c->GetBrush()->SetColor(ca->GetColor() == clNone ? ca->GetColorTo() : ca->GetColor());
                c->FillRect(R);
            } else if (ca->GetColor() != clNone) {
                DrawGradient(c, ca->GetColor(), ca->GetColorTo(), ca->GetDirection() == gdHorizontal, R, 80);
            }
            if (ca->GetBorderColor() != clNone) {
                c->GetBrush()->SetColor(ca->GetBorderColor());
                c->FrameRect(R);
            }
        } else if (!OnDrawItem) {
            c->GetPen()->SetColor(windowBorderColor_);
            c->MoveTo(R.Left, (R.Top + R.Bottom) / 2);
            c->LineTo(R.Right, (R.Top + R.Bottom) / 2);
        }
        text = captionAppearance_->GetTextColor();
    } else if (!it->GetEnable()) {
        background(gskDisabled);
        text = sa->GetTextColorDisabled();
        imageEnabled = false;
    } else if (i == pressedItem_) {
        background(gskDown);
        text = sa->GetTextColorDown();
    } else if (i == hotItem_) {
        background(gskHot);
        text = sa->GetTextColorHot();
    } else if (!redrawOnly) {
        swatch();
        if (i == itemIndex_) {
            background(gskChecked);
            text = sa->GetTextColorChecked();
        }
    } else {
        Invalidate();
        return;
    }
    // A set OnDrawItem handler replaces the default caption and image drawing, but only after the
    // state background above has been drawn.
    if (OnDrawItem) {
        OnDrawItem(this, i, R);
        return;
    }
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    c->GetFont()->SetColor(text);
    const AnsiString caption = it->GetCaption();
    auto draw = [&](UINT flags) {
        RECT rc{T.Left, T.Top, T.Right, T.Bottom};
        DrawTextA(c->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &rc, flags);
    };
    // A left-justified caption is drawn before the image, and the image is placed after the widest
    // caption plus 2 px. Images in a left-justified column therefore line up.
    if (it->GetCaptionAlignment() == taLeftJustify && !caption.empty()) draw(DT_VCENTER | DT_SINGLELINE);
    if (images_ && it->GetImageIndex() >= 0) {
        const int x = it->GetCaptionAlignment() == taLeftJustify ? T.Left + widestCaption_ + 2 : T.Left;
        images_->Draw(c, x, T.Top + 2, it->GetImageIndex(), imageEnabled);
        // For centred and right-aligned captions, the text area starts after the image and a 2 px
        // gap.
        T.Left += images_->GetWidth() + 2;
    }
    if (!caption.empty()) {
        if (it->GetCaptionAlignment() == taCenter)
            draw(DT_VCENTER | DT_SINGLELINE | DT_CENTER);
        else if (it->GetCaptionAlignment() == taRightJustify)
            draw(DT_VCENTER | DT_SINGLELINE);
    }
}

void TAdvSelectorPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Set before the base handler runs, so a grip press can clear it again through
    // ResetPressedState. On a floating panel, presses in the top 20 px do not count as item
    // presses.
    if (!floating_ || y > 20) mousePressed_ = true;
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    const int i = ItemAtPos(x, y);
    // Only an enabled, non-caption item can become pressed.
    if (i >= 0 && items_->GetItem(i)->GetEnable() && items_->GetItem(i)->GetItemType() != itCaption) {
        pressedItem_ = i;
        Invalidate();
    }
}

void TAdvSelectorPanel::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    const int i = ItemAtPos(x, y);
    if (i < 0) {
        if (hotItem_ >= 0) {
            hotItem_ = -1;
            pressedItem_ = -1;
            Invalidate();
        }
        return;
    }
    if (i == hotItem_) return;
    // Moving from one hot item to another carries a held press across to the new item.
    if (hotItem_ >= 0) {
        if (pressedItem_ >= 0) pressedItem_ = i;
        hotItem_ = -1;
    }
    TAdvSelectorItem* it = items_->GetItem(i);
    const bool usable = it->GetEnable() && it->GetItemType() != itCaption;
    if (usable) {
        hotItem_ = i;
        // A press that began on no item becomes a press on the first usable item the mouse enters
        // while the button is held.
        if (mousePressed_) pressedItem_ = i;
    }
    Invalidate();
    // The hint is switched and any shown hint cancelled, so the new item's hint can appear.
    SetHint(it->GetHint());
    Application->CancelHint();
    if (usable && OnHotTool) OnHotTool(this, i);
}

void TAdvSelectorPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The select handlers may free the panel (with its selector): then the release ends.
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseUp(button, shift, x, y);
    if (watch.Destroyed()) return;
    mousePressed_ = false;
    if (hotItem_ < 0 && pressedItem_ < 0) return;
    // An item is selected only when the release happens over a hot item while one is pressed.
    // OnPanelMouseUp fires whenever either was set, even with no selection.
    if (hotItem_ >= 0 && pressedItem_ >= 0) {
        SetItemIndex(pressedItem_);
        Invalidate();
        if (OnSelect) OnSelect(this);
        if (watch.Destroyed()) return;
    }
    if (OnPanelMouseUp) OnPanelMouseUp(this);
    // Any handler may free the panel, so the hot and pressed state is cleared only while it still
    // exists.
    if (!watch.Destroyed()) hotItem_ = pressedItem_ = -1;
}

void TAdvSelectorPanel::MouseLeave() {
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseLeave();
    if (watch.Destroyed()) return;
    // Leaving the panel drops hover and press. A press dragged out and released elsewhere
    // therefore selects nothing.
    hotItem_ = pressedItem_ = -1;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// 3. Colour cube

VCL_REGISTER_CLASS(TAdvColorCubePanel) {}

TAdvColorCubePanel::TAdvColorCubePanel(TComponent* owner) : TAdvCustomSelectorPanel(owner) {
    SetShowRGBHint(true);
}

// The RGB hint flag also drives ShowHint. Turning it off hides every hint of this panel.
void TAdvColorCubePanel::SetShowRGBHint(bool v) {
    showRGBHint_ = v;
    SetShowHint(v);
}

void TAdvColorCubePanel::SelectByColor(TColor c, int n) {
    selectedColor_ = c;
    // Cells are numbered 1 to 127. A valid n is taken as given, without checking it against the
    // colour. Otherwise the first cell holding colour c is chosen, or -1 when none does:
    // SelectByColor(c, 0) searches.
    if (n >= 1 && n <= 127) {
        selectedCell_ = n;
        return;
    }
    selectedCell_ = -1;
    const auto& cells = CubeCells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].Color == c) {
            selectedCell_ = static_cast<int>(i) + 1;
            break;
        }
}

void TAdvColorCubePanel::SetPanelSize() {
    // The width is fixed at 182. The height is 180 when floating, 168 when docked with floating
    // allowed, and 160 otherwise, which leaves room for the caption or grip.
    SetBounds(GetLeft(), GetTop(), 182, floating_ ? 180 : allowFloating_ ? 168 : 160);
}

namespace {
void Hexagon(TCanvas* c, int x, int y, int w, int h) {
    // Points are at (x±w, y±h) and (x, y±2h), a hexagon 2w wide and 4h tall. With w=6 and h=3, a
    // cell spans 12×12 px around its centre.
    const TPoint p[6] = {TPoint(x - w, y - h), TPoint(x, y - 2 * h), TPoint(x + w, y - h),
                         TPoint(x + w, y + h), TPoint(x, y + 2 * h), TPoint(x - w, y + h)};
    c->Polygon(p, 6);
}
} // namespace

void TAdvColorCubePanel::DrawCell(TCanvas* c, int index) {
    if (index < 1 || index > 127) return;
    // Cell numbers are one-based, so cell n lives at CubeCells()[n-1].
    const TCubeCell& cell = CubeCells()[static_cast<std::size_t>(index - 1)];
    c->GetPen()->SetColor(cell.Color);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(cell.Color);
    Hexagon(c, cell.X, cell.Y, 6, 3);
    auto marker = [&](TColor outer) {
        c->GetBrush()->SetStyle(bsClear);
        c->GetPen()->SetColor(outer);
        Hexagon(c, cell.X, cell.Y, 5, 3);
        c->GetPen()->SetColor(clWhite);
        Hexagon(c, cell.X, cell.Y, 4, 2);
    };
    // The hot marker is drawn before the selected marker. When one cell is both, the black ring
    // covers the red one.
    if (index == hotCell_) marker(clRed);
    if (index == selectedCell_) marker(clBlack);
}

void TAdvColorCubePanel::Paint() {
    TAdvCustomSelectorPanel::Paint();
    TCanvas* c = GetCanvas();
    for (int i = 1; i <= 127; ++i)
        DrawCell(c, i);
}

void TAdvColorCubePanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    // CubeCellAt returns a one-based cell or a negative value. A press on a cell selects it at
    // once and fires OnSelect; there is no separate release step.
    const int cell = CubeCellAt(x, y);
    if (cell < 0) return;
    SelectByColor(CubeCells()[static_cast<std::size_t>(cell - 1)].Color, cell);
    Invalidate();
    if (OnSelect) OnSelect(this);
}

void TAdvColorCubePanel::MouseMove(TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseMove(shift, x, y);
    if (watch.Destroyed()) return;
    const int cell = CubeCellAt(x, y);
    if (cell < 0) {
        // Away from every cell, the hint is emptied so no stale RGB hint remains.
        if (showRGBHint_) {
            SetHint(AnsiString());
            Application->CancelHint();
        }
        return;
    }
    // The hint changes only when a different cell becomes hot, not on every move within one cell.
    if (cell == hotCell_) return;
    hotCell_ = cell;
    Invalidate();
    if (showRGBHint_) {
        SetHint(CubeHint(CubeCells()[static_cast<std::size_t>(cell - 1)].Color));
        Application->CancelHint();
    }
}

void TAdvColorCubePanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomSelectorPanel::MouseUp(button, shift, x, y);
    if (!watch.Destroyed() && OnPanelMouseUp) OnPanelMouseUp(this);
}

// ---------------------------------------------------------------------------------------------
// 4. Colour spectrum

VCL_REGISTER_CLASS(TAdvColorSpectrumPanel) {}

TAdvColorSpectrumPanel::TAdvColorSpectrumPanel(TComponent* owner) : TAdvCustomSelectorPanel(owner) {
    // The spectrum picture is a child image that gets its own mouse events. Its handlers forward
    // to ImageMove, ImageDown and OnPanelMouseUp.
    image_ = new TImage(this);
    image_->SetParent(this);
    image_->SetBounds(11, 10, 128, 128);
    TBitmap spectrum;
    spectrum.LoadFromResourceName(nullptr, "OFFSPECTRUM");
    image_->GetPicture()->SetBitmap(&spectrum);
    image_->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { ImageMove(x, y); };
    image_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ImageDown(); };
    image_->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        if (OnPanelMouseUp) OnPanelMouseUp(this);
    };
    Screen->SetCursors(crSpectrumPipette, LoadCursorA(nullptr, "KRV_OFFCUR1"));
    image_->SetCursor(crSpectrumPipette);
}

void TAdvColorSpectrumPanel::SetSpectrum() {
    // Height is 194 when floating, 182 when docked with floating allowed, and 174 otherwise. The
    // image top is 30 below a caption, 18 below a top grip, and 10 otherwise.
    const int height = floating_ ? 194 : allowFloating_ ? 182 : 174;
    SetBounds(GetLeft(), GetTop(), 150, height);
    int top = 10;
    if (allowFloating_) top = floating_ ? 30 : gripPosition_ == gpTop ? 18 : 10;
    // The image is centred in the 150 px width. A 128 px image gets left=(150-128)/2=11.
    const int left = (150 - image_->GetWidth()) / 2;
    image_->SetBounds(left, top, image_->GetWidth(), image_->GetHeight());
    const int bottom = top + image_->GetHeight();
    // The two swatches sit 8 px under the image and are 20 px tall. With left=11 and top=10, the
    // selected swatch spans x 10–73 and the hover swatch x 77–140, both at y 146–166.
    selectedSwatch_ = TRect(left - 1, bottom + 8, left + image_->GetWidth() / 2 - 2, bottom + 28);
    hoverSwatch_ = TRect(selectedSwatch_.Right + 4, selectedSwatch_.Top, left + image_->GetWidth() + 1,
                         selectedSwatch_.Bottom);
    hoverColor_ = clNone;
    Invalidate();
}

void TAdvColorSpectrumPanel::Paint() {
    TAdvCustomSelectorPanel::Paint();
    TCanvas* c = GetCanvas();
    const TRect ir = image_->GetBoundsRect();
    c->GetBrush()->SetStyle(bsClear);
    c->GetPen()->SetColor(clWhite);
    // The image gets a white 1 px frame, then a grey frame 1 px further out.
    c->Rectangle(ir.Left - 1, ir.Top - 1, ir.Right + 1, ir.Bottom + 1);
    c->GetPen()->SetColor(clGray);
    c->Rectangle(ir.Left - 2, ir.Top - 2, ir.Right + 2, ir.Bottom + 2);
    for (const auto& [r, colour] :
         {std::pair{selectedSwatch_, selectedColor_}, std::pair{hoverSwatch_, hoverColor_}}) {
        c->GetBrush()->SetStyle(bsClear);
        c->GetPen()->SetColor(clGray);
        c->Rectangle(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
        c->GetPen()->SetColor(clWhite);
        // A swatch whose colour is clNone keeps the clear brush, so only its grey and white
        // outlines show.
        if (colour != clNone) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(colour);
        }
        c->Rectangle(r);
    }
}

void TAdvColorSpectrumPanel::ImageMove(int x, int y) {
    TBitmap* b = image_->GetPicture()->GetBitmap();
    // Coordinates are the image's own. A point outside the bitmap, or a missing bitmap, leaves the
    // hover colour unchanged.
    if (!b || x < 0 || y < 0 || x >= b->GetWidth() || y >= b->GetHeight()) return;
    hoverColor_ = b->GetCanvas()->GetPixel(x, y);
    Invalidate();
}

void TAdvColorSpectrumPanel::ImageDown() {
    // A click commits whatever colour was last hovered. After SetSpectrum, until the mouse moves
    // over the image, that colour is clNone.
    SetSelectedColor(hoverColor_);
    Invalidate();
    if (OnSelect) OnSelect(this);
}

// ---------------------------------------------------------------------------------------------
// 5. Drop-down window

VCL_REGISTER_CLASS(TSelectorDropDownWindow) {}

TSelectorDropDownWindow::TSelectorDropDownWindow(TComponent* owner) : TForm(owner) {
    // The window is borderless, stays on top, and starts hidden at 100×100. ShowUnder later sizes
    // and places it.
    SetBorderIcons(0);
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetVisible(false);
    SetBounds(0, 0, 100, 100);
    // The window is always fitted to its panel; scroll bars would only steal its room.
    SetAutoScroll(false);
    SetBorderWidth(0);
    hideTimer_ = new TTimer(this);
    hideTimer_->SetEnabled(false);
    hideTimer_->SetInterval(1);
    // The timer disables itself after one tick. Each arming by a deactivation therefore causes
    // exactly one more Hide.
    hideTimer_->OnTimer = [this](TObject*) {
        Hide();
        hideTimer_->SetEnabled(false);
    };
    OnActivate = [this](TObject*) { Activated(true); };
    OnDeactivate = [this](TObject*) { Activated(false); };
    OnMessage(WM_NCHITTEST, [this](TMessage& m) {
        // The hit point arrives in screen coordinates and is converted to client coordinates.
        // DropDownHitTest then picks the hit-test result from the window's client size.
        const TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        m.Result = DropDownHitTest(p.x, p.y, GetClientWidth(), GetClientHeight());
    });
}

TSelectorDropDownWindow::~TSelectorDropDownWindow() {
    // The timer is stopped, and the panel's back link cleared, so that neither can reach this
    // window after it is freed.
    if (hideTimer_) hideTimer_->SetEnabled(false);
    if (panel_) panel_->window_ = nullptr;
}

void TSelectorDropDownWindow::SetSelectorPanel(TAdvCustomSelectorPanel* v) {
    // Sets the panel's back link, used by its close button and destructor. Passing null only
    // clears this side of the link.
    panel_ = v;
    if (v) v->window_ = this;
}

void TSelectorDropDownWindow::FitToPanel() {
    if (!panel_) return;
    // The client area takes the panel's own GetPanelHeight and its width.
    SetClientHeight(panel_->GetPanelHeight());
    SetClientWidth(panel_->GetWidth());
}

void TSelectorDropDownWindow::ShowUnder(TControl* button) {
    // poDesigned keeps the form from moving itself. The size is fitted before placement, so
    // DropDownPlacement works with the final width and height.
    SetPosition(poDesigned);
    FitToPanel();
    // The anchor point is the button's bottom-left corner in screen coordinates. Placement may
    // flip the window upward or right-align it within that monitor's work area, recorded in
    // upward_ and rightAligned_.
    const TPoint p = button->ClientToScreen(TPoint(0, button->GetHeight()));
    const TDropDownPlace place = DropDownPlacement(p, button->GetWidth(), button->GetHeight(), GetWidth(),
                                                   GetHeight(), Screen->MonitorWorkAreaAt(p));
    upward_ = place.Upward;
    rightAligned_ = place.RightAligned;
    SetBounds(place.Left, place.Top, GetWidth(), GetHeight());
    shown_ = true;
    Show();
}

void TSelectorDropDownWindow::Activated(bool active) {
    if (active) {
        // On activation, focus goes to the panel. The owner's form is also told, through
        // WM_NCACTIVATE, to keep drawing its caption as active while the drop-down holds focus.
        if (panel_ && panel_->CanFocus()) panel_->SetFocus();
        if (auto* owner = dynamic_cast<TControl*>(GetOwner()))
            if (TCustomForm* form = owner->GetParentForm()) form->Perform(WM_NCACTIVATE, 1, 0);
        return;
    }
    // Losing activation hides the window only when hiding is enabled, the window is visible, and
    // the panel is not floating. A floating panel stays up as a free tool window.
    if (hideOnDeactivate_ && GetVisible() && !(panel_ && panel_->GetFloating())) {
        Hide();
        hideTimer_->SetEnabled(true);
    }
}
