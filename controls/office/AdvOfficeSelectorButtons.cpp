// The office selector button and the colour selector: opening and closing the drop-down, building
// its panel, taking a choice, the colour glyph and the 42 default tools.
//
// Sections: 1 office selector - 2 colour selector - 3 published classes.
#include "office/AdvOfficeSelectors.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// 1. Office selector

VCL_REGISTER_CLASS(TAdvCustomOfficeSelector) {}

// Creates the tools collection and the selection, drag-grip and caption appearances that each
// drop-down panel later receives by pointer; the button starts at 23x22 with no caption shown.
TAdvCustomOfficeSelector::TAdvCustomOfficeSelector(TComponent* owner)
    : TAdvCustomGlowButton(owner), tools_(std::make_unique<TAdvSelectorItems>(this)),
      selection_(std::make_unique<TSelectionAppearance>()),
      dragGrip_(std::make_unique<TVistaBackgroundHot>()),
      captionAppearance_(std::make_unique<TGradientCaption>()) {
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
    SetColor(clBtnFace);
    GetFont()->SetName("Tahoma");
    // Any change to the selection colours repaints the button.
    selection_->OnChange = [this](TObject*) { Invalidate(); };
    SetShowCaption(false);
}

TAdvCustomOfficeSelector::~TAdvCustomOfficeSelector() {
    delete window_; // owned as a component; its panels go with it
    window_ = nullptr;
    itemPanel_ = nullptr;
}

DWORD TAdvCustomOfficeSelector::GetVersionNr() const {
    return 0x01010201;
}

// Copies the base appearance into the drop-down and selection colours, so panels built afterwards
// match the new style; for style 8 or any style above 9 those colours keep their current values.
void TAdvCustomOfficeSelector::SetComponentStyle(BYTE style) {
    TAdvCustomGlowButton::SetComponentStyle(style);
    if (style > 9 || style == 8) return;
    // The drop-down follows the button's new face.
    TGlowButtonAppearance* a = GetAppearance();
    colorDropDown_ = a->GetColor();
    colorDropDownTo_ = clNone;
    borderDropDownColor_ = a->GetBorderColor();
    selection_->SetColorHot(a->GetColorHot());
    selection_->SetColorHotTo(a->GetColorHotTo());
    selection_->SetColorDown(a->GetColorDown());
    selection_->SetColorDownTo(a->GetColorDownTo());
    selection_->SetColorChecked(a->GetColorChecked());
    selection_->SetColorCheckedTo(a->GetColorCheckedTo());
}

// Moves the free notification from the old image list to the new one, so Notification can clear
// toolImages_ if the list is destroyed first; setting the same list again does nothing.
void TAdvCustomOfficeSelector::SetToolImages(TCustomImageList* v) {
    if (v == toolImages_) return;
    if (toolImages_) toolImages_->RemoveFreeNotification(this);
    toolImages_ = v;
    if (v) v->FreeNotification(this);
    Invalidate();
}

// storedIndex_ is always kept, but selectedIndex_ only changes when the index is below the tool
// count, which negative values also pass. Example: with 42 tools, 50 is stored but not applied,
// while -1 is applied.
void TAdvCustomOfficeSelector::SetSelectedIndex(int index) {
    if (index < tools_->Count()) {
        selectedIndex_ = index;
        Invalidate();
    }
    storedIndex_ = index;
}

// Applies the stored index once streaming has finished and the tools exist, so an index read
// before the Tools collection is not lost.
void TAdvCustomOfficeSelector::Loaded() {
    TAdvCustomGlowButton::Loaded();
    if (storedIndex_ < tools_->Count()) selectedIndex_ = storedIndex_;
}

// Drops pointers to components being freed: the image list, the drop-down window (which owns the
// item panel, so both pointers go) or the item panel alone.
void TAdvCustomOfficeSelector::Notification(TComponent* component, bool removing) {
    TAdvCustomGlowButton::Notification(component, removing);
    if (!removing) return;
    if (component == toolImages_) {
        toolImages_ = nullptr;
        Invalidate();
    }
    if (component == window_) {
        window_ = nullptr;
        itemPanel_ = nullptr;
    }
    if (component == itemPanel_) itemPanel_ = nullptr;
}

void TAdvCustomOfficeSelector::Paint() {
    TAdvCustomGlowButton::Paint();
}

void TAdvCustomOfficeSelector::MouseEnter() {
    // TDestroyWatch lets each mouse and key handler stop before touching members if the inherited
    // call or an event handler freed the selector.
    TDestroyWatch watch(this);
    TAdvCustomGlowButton::MouseEnter();
    if (watch.Destroyed()) return;
    // The hot state is taken only when enabled and no control holds the mouse capture, and it
    // repaints at once.
    if (!hotFlag_ && GetEnabled() && !GetCapture()) {
        hotFlag_ = true;
        Repaint();
    }
}

void TAdvCustomOfficeSelector::MouseLeave() {
    TDestroyWatch watch(this);
    TAdvCustomGlowButton::MouseLeave();
    if (watch.Destroyed()) return;
    if (hotFlag_ && GetEnabled()) {
        hotFlag_ = false;
        Invalidate();
    }
}

void TAdvCustomOfficeSelector::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomGlowButton::MouseDown(button, shift, x, y);
    if (watch.Destroyed()) return;
    // OnClick is fired from MouseUp instead of through the inherited click.
    clickPending_ = false; // the selector fires OnClick itself
    if (button != mbLeft) return;
    pressedFlag_ = true;
    // With a drop-down button, a left press opens the drop-down when the button is not split or
    // the press lands right of width minus 12 (width 40: x 30 opens it, x 20 runs ClickAction);
    // without one, ClickAction opens it.
    if (GetDropDownButton() && (x > GetWidth() - 12 || !GetDropDownSplit()))
        ShowDropDown();
    else
        ClickAction();
}

// Without a drop-down button the whole button opens the drop-down. With one, the main part reports
// the panel's current item, index -1 with no item when no panel exists, or the panel's index with
// no item when it lies outside the tools.
void TAdvCustomOfficeSelector::ClickAction() {
    if (!GetDropDownButton()) {
        ShowDropDown();
        return;
    }
    if (!itemPanel_) {
        DoSelect(-1, nullptr);
        return;
    }
    const int i = itemPanel_->GetItemIndex();
    DoSelect(i, i >= 0 && i < tools_->Count() ? tools_->GetItem(i) : nullptr);
}

void TAdvCustomOfficeSelector::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TDestroyWatch watch(this);
    TAdvCustomGlowButton::MouseUp(button, shift, x, y);
    if (watch.Destroyed() || button != mbLeft) return;
    pressedFlag_ = false;
    // OnClick fires on left release only with a drop-down button and only left of the last 8
    // pixels (width 40: x below 32); the second destroy check covers OnClick freeing the selector.
    if (GetDropDownButton() && x < GetWidth() - 8 && OnClick) OnClick(this);
    if (!watch.Destroyed()) Invalidate();
}

void TAdvCustomOfficeSelector::KeyDown(WORD& key, TShiftState shift) {
    TDestroyWatch watch(this);
    TAdvCustomGlowButton::KeyDown(key, shift);
    // F2 opens the drop-down, or hides it when it is already showing and docked.
    if (!watch.Destroyed() && key == VK_F2) ShowDropDown();
}

// The window is created on first use and again after each close frees it. Opening while it is
// visible hides it, unless its panel floats, in which case the panel is docked and shown under the
// button again. The panel is rebuilt on every opening, so changes made meanwhile appear.
void TAdvCustomOfficeSelector::ShowDropDown() {
    if (!window_) {
        window_ = new TSelectorDropDownWindow(this);
        window_->OnHide = [this](TObject*) { WindowHidden(); };
        window_->OnClose = [this](TObject* s, TCloseAction& a) { DropDownWindowClose(s, a); };
    } else if (window_->GetVisible()) {
        TAdvCustomSelectorPanel* panel = window_->GetSelectorPanel();
        if (!panel || !panel->GetFloating()) {
            HideDropDown();
            return;
        }
        panel->SetFloating(false);
    }
    CreateSelectorPanel();
    if (!window_) return;
    window_->ShowUnder(this);
    SetDrawState(2);
    SetDropDownShowing(true);
    TDestroyWatch watch(this);
    if (OnDropDown) OnDropDown(this);
    if (!watch.Destroyed()) Invalidate();
}

void TAdvCustomOfficeSelector::HideDropDown() {
    if (window_) window_->Hide();
}

// Runs when the window hides: the button returns to draw state 0 and not showing, then WM_CLOSE is
// queued rather than sent, so the close happens after this notification returns and
// DropDownWindowClose frees the window.
void TAdvCustomOfficeSelector::WindowHidden() {
    SetDrawState(0);
    ClearPressed();
    SetDropDownShowing(false);
    Invalidate();
    if (window_) PostMessage(window_->GetHandle(), WM_CLOSE, 0, 0);
}

// caFree makes the window free itself; the pointers are cleared now so nothing uses the window or
// its item panel afterwards, and the next ShowDropDown builds a fresh one.
void TAdvCustomOfficeSelector::DropDownWindowClose(TObject*, TCloseAction& action) {
    action = caFree;
    window_ = nullptr;
    itemPanel_ = nullptr;
}

// Hides after a mouse-up on a panel unless the panel floats and CloseOnSelect is off; a floating
// panel still closes when CloseOnSelect is on.
void TAdvCustomOfficeSelector::HideIfNotFloating(TAdvCustomSelectorPanel* panel) {
    if (!(panel && panel->GetFloating() && !closeOnSelect_)) HideDropDown();
}

// The item panel is owned by the window, so it is created once per window and reparented if it
// sits elsewhere. Its handlers, colours and appearances are reassigned on every call, so the panel
// reflects the selector's current settings each time it opens.
void TAdvCustomOfficeSelector::CreateSelectorPanel() {
    if (!itemPanel_ && window_) {
        itemPanel_ = new TAdvSelectorPanel(window_);
        itemPanel_->SetParent(window_);
    } else if (itemPanel_ && itemPanel_->GetParent() != window_) {
        itemPanel_->SetParent(window_);
    }
    if (!itemPanel_) return;
    TAdvSelectorPanel* p = itemPanel_;
    p->SetWindowBorderColor(borderDropDownColor_);
    // Handlers read itemPanel_ when they run rather than holding p.
    p->OnPanelMouseUp = [this](TObject*) { HideIfNotFloating(itemPanel_); };
    // A panel choice first becomes SelectedIndex, then PanelItemSelected reports it; derived
    // classes override PanelItemSelected to act on that new index.
    p->OnSelect = [this](TObject*) {
        SetSelectedIndex(itemPanel_->GetItemIndex());
        PanelItemSelected();
    };
    p->OnHotTool = [this](TObject*, int i) {
        if (OnHotTool) OnHotTool(this, i);
    };
    // On tearing off, the window grows 20 pixels in client height before the items are laid out
    // and the window refitted; the button then drops its pressed and showing state.
    p->OnFloating = [this](TObject*) {
        if (window_) window_->SetClientHeight(window_->GetClientHeight() + 20);
        itemPanel_->SetItemsPosition();
        if (window_) window_->FitToPanel();
        itemPanel_->ResetPressedState();
        pressedFlag_ = false;
        SetDropDownShowing(false);
        SetDrawState(0);
        Invalidate();
        if (OnDropDownFloat) OnDropDownFloat(this);
    };
    p->OnCloseBtnClick = [this](TObject*) {
        if (OnDropDownClose) OnDropDownClose(this);
    };
    // A panel draw handler is installed only while OnDrawItem is set, so clearing OnDrawItem takes
    // effect at the next opening.
    if (OnDrawItem)
        p->OnDrawItem = [this](TObject*, int index, const TRect& r) {
            OnDrawItem(this, itemPanel_->GetCanvas(), index, r);
        };
    else
        p->OnDrawItem = nullptr;
    p->ResetFloatingState();
    p->SetColor(colorDropDown_);
    p->SetColorTo(colorDropDownTo_);
    p->SetColorFloating(colorDropDownFloating_);
    p->SetColorFloatingTo(colorDropDownFloatingTo_);
    p->SetBorderColor(GetAppearance()->GetBorderColor());
    p->SetSelectionAppearance(selection_.get());
    p->SetDragGripAppearance(dragGrip_.get());
    p->SetGripPosition(dragGripPosition_);
    p->SetCaptionAppearance(captionAppearance_.get());
    p->SetImages(toolImages_);
    p->SetAllowFloating(allowFloating_);
    p->SetCaption(GetCaption());
    // Items are cleared and copied from tools_ each time, so edits to Tools between openings are
    // picked up; only the listed fields are copied.
    p->GetItems()->Clear();
    for (int i = 0; i < tools_->Count(); ++i) {
        TAdvSelectorItem* t = tools_->GetItem(i);
        TAdvSelectorItem* it = p->GetItems()->Add();
        it->SetCaption(t->GetCaption());
        it->SetCaptionAlignment(t->GetCaptionAlignment());
        it->SetImageIndex(t->GetImageIndex());
        it->SetHint(t->GetHint());
        it->SetValue(t->GetValue());
        it->SetEnable(t->GetEnable());
        it->SetItemType(t->GetItemType());
        it->SetBackGroundColor(t->GetBackGroundColor());
    }
    p->SetItemIndex(-1);
    p->SetItemIndex(selectedIndex_);
    p->SetButtonsPerRow(buttonsPerRow_);
    p->SetItemsPosition();
    window_->SetSelectorPanel(p);
    p->SetBounds(0, 0, p->GetWidth(), p->GetHeight());
    p->SetCaptionWithImage(false);
}

void TAdvCustomOfficeSelector::PanelItemSelected() {
    // A negative panel index reports nothing; an index past the tools reports the index with no
    // item.
    if (!itemPanel_) return;
    const int i = itemPanel_->GetItemIndex();
    if (i >= 0) DoSelect(i, i < tools_->Count() ? tools_->GetItem(i) : nullptr);
}

// Only fires OnSelect here; the colour selector adds OnSelectColor after it.
void TAdvCustomOfficeSelector::DoSelect(int index, TAdvSelectorItem* item) {
    if (OnSelect) OnSelect(this, index, item);
}

// ---------------------------------------------------------------------------------------------
// 2. Colour selector

VCL_REGISTER_CLASS(TAdvCustomOfficeColorSelector) {}

TAdvCustomOfficeColorSelector::TAdvCustomOfficeColorSelector(TComponent* owner)
    : TAdvCustomOfficeSelector(owner) {
    // The discrete grid is laid out with eight buttons per row.
    SetButtonsPerRow(8);
}

// PreparePanel creates these panels with the selector as owner and the window as parent; they are
// freed here and when the window goes.
TAdvCustomOfficeColorSelector::~TAdvCustomOfficeColorSelector() {
    delete cube_;
    cube_ = nullptr;
    delete spectrum_;
    spectrum_ = nullptr;
}

void TAdvCustomOfficeColorSelector::SetShowSelectedColor(bool v) {
    showSelectedColor_ = v;
    Invalidate();
}

void TAdvCustomOfficeColorSelector::SetSelectedColor(TColor v) {
    selectedColor_ = v;
    Invalidate();
}

void TAdvCustomOfficeColorSelector::Notification(TComponent* component, bool removing) {
    // Taken before the inherited call, because that call clears window_ and the comparison would
    // then fail.
    const bool windowGoes = removing && component == window_;
    TAdvCustomOfficeSelector::Notification(component, removing);
    if (!removing) return;
    if (component == cube_) cube_ = nullptr;
    if (component == spectrum_) spectrum_ = nullptr;
    // The colour panels lived in the window: they go with it.
    if (windowGoes) {
        TAdvColorCubePanel* cube = cube_;
        TAdvColorSpectrumPanel* spectrum = spectrum_;
        // Both pointers are cleared before the deletes, so a Notification reentered during them
        // finds nothing left to match.
        cube_ = nullptr;
        spectrum_ = nullptr;
        delete cube;
        delete spectrum;
    }
}

void TAdvCustomOfficeColorSelector::DropDownWindowClose(TObject* sender, TCloseAction& action) {
    TAdvCustomOfficeSelector::DropDownWindowClose(sender, action);
    // The window frees itself after this; its colour panels are freed with it (Notification).
    if (auto* w = dynamic_cast<TSelectorDropDownWindow*>(sender)) window_ = w;
}

void TAdvCustomOfficeColorSelector::DoSelect(int index, TAdvSelectorItem* item) {
    TDestroyWatch watch(this);
    // OnSelect runs first; OnSelectColor follows with selectedColor_ unless OnSelect freed the
    // selector.
    TAdvCustomOfficeSelector::DoSelect(index, item);
    if (!watch.Destroyed() && OnSelectColor) OnSelectColor(this, selectedColor_);
}

void TAdvCustomOfficeColorSelector::PanelItemSelected() {
    // Relies on SetSelectedIndex having run just before, as the grid's OnSelect handler does.
    const int i = GetSelectedIndex();
    if (i < 0) {
        TAdvCustomOfficeSelector::PanelItemSelected();
        return;
    }
    TAdvSelectorItem* tool = i < GetTools()->Count() ? GetTools()->GetItem(i) : nullptr;
    // A tool with clNone leaves selectedColor_ unchanged; among the default tools only the last
    // one has it.
    if (tool && tool->GetBackGroundColor() != clNone) selectedColor_ = tool->GetBackGroundColor();
    // In the default tools index 41 is the full-width "More Colors..." button (Automatic at 0,
    // swatches at 1 to 40); it opens a colour dialog only when no OnSelect handler is set,
    // otherwise it takes the normal path.
    if (i == 41 && tool && tool->GetItemType() == itFullWidthButton && !OnSelect) {
        // The drop-down stays up while the modal dialog is active and is set to hide on
        // deactivation again afterwards.
        if (window_) window_->SetHideOnDeactivate(false);
        // Handlers may free the selector while the dialog is up, or when told of the colour.
        TDestroyWatch watch(this);
        {
            TColorDialog dialog(this);
            if (selectedColor_ != clNone) dialog.SetColor(selectedColor_);
            const bool chosen = dialog.Execute();
            if (watch.Destroyed()) return;
            if (chosen) SetSelectedColor(dialog.GetColor());
        }
        // OnSelectColor fires even when the dialog is cancelled, with the colour unchanged;
        // returning afterwards keeps the base path from reporting the colour a second time.
        if (OnSelectColor) OnSelectColor(this, selectedColor_);
        if (!watch.Destroyed() && window_) window_->SetHideOnDeactivate(true);
        return;
    }
    TAdvCustomOfficeSelector::PanelItemSelected();
}

// Creates the cube or spectrum panel once, owned by the selector but parented to the window, and
// returns null when neither the panel nor a window exists. The handlers capture the member pointer
// by reference, so they see it once cleared or replaced.
template <class P> P* TAdvCustomOfficeColorSelector::PreparePanel(P*& panel) {
    if (!panel && window_) {
        panel = new P(this);
        panel->SetParent(window_);
        panel->SetWindowBorderColor(GetBorderDropDownColor());
        // A colour picked in the cube or spectrum is not a tool, so it is reported with index -1
        // and no item.
        panel->OnSelect = [this, &panel](TObject*) {
            selectedColor_ = panel->GetSelectedColor();
            DoSelect(-1, nullptr);
        };
        panel->OnPanelMouseUp = [this, &panel](TObject*) { HideIfNotFloating(panel); };
        // On tearing off, the window grows 20 pixels and whichever colour panels exist are resized
        // before the window is refitted.
        panel->OnFloating = [this](TObject*) {
            if (window_) window_->SetClientHeight(window_->GetClientHeight() + 20);
            if (cube_) cube_->SetPanelSize();
            if (spectrum_) spectrum_->SetSpectrum();
            if (window_) window_->FitToPanel();
        };
    }
    if (panel && panel->GetParent() != window_) panel->SetParent(window_);
    return panel;
}

void TAdvCustomOfficeColorSelector::CreateSelectorPanel() {
    // Settings each cube or spectrum panel receives on every opening; the discrete grid receives
    // its own through the base CreateSelectorPanel.
    auto common = [this](TAdvCustomSelectorPanel* p) {
        window_->SetSelectorPanel(p);
        p->SetColor(GetColorDropDown());
        p->SetColorTo(GetColorDropDownTo());
        p->SetColorFloating(GetColorDropDownFloating());
        p->SetColorFloatingTo(GetColorDropDownFloatingTo());
        p->SetDragGripAppearance(GetDragGripAppearance());
        p->SetGripPosition(GetDragGripPosition());
        p->SetCaptionAppearance(GetCaptionAppearance());
        p->SetAllowFloating(GetAllowFloating());
        p->SetCaption(GetCaption());
    };
    // All three views share the one window: the chosen one is built or refreshed and the other two
    // are hidden.
    switch (selectionStyle_) {
    case csDiscrete: {
        if (cube_) cube_->Hide();
        if (spectrum_) spectrum_->Hide();
        TAdvCustomOfficeSelector::CreateSelectorPanel();
        TAdvSelectorPanel* grid = GetItemPanel();
        if (!grid) return;
        // Replaces the base handlers so the grid draws swatches through DrawColorItem, in place of
        // any OnDrawItem handler.
        grid->OnPanelMouseUp = [this](TObject*) { HideIfNotFloating(itemPanel_); };
        grid->OnDrawItem = [this](TObject*, int index, const TRect& r) {
            DrawColorItem(itemPanel_->GetCanvas(), index, r);
        };
        grid->SetMinButtonSize(18, 18);
        // Selects the first tool with selectedColor_. Example with the default tools: 0xFF0000
        // selects index 14, while 0x000000 selects Automatic at 0 before the swatch at 1.
        if (selectedColor_ != clNone) {
            for (int i = 0; i < GetTools()->Count(); ++i) {
                if (GetTools()->GetItem(i)->GetBackGroundColor() == selectedColor_) {
                    grid->SetItemIndex(i);
                    SetSelectedIndex(i);
                    break;
                }
            }
        }
        grid->SetButtonsPerRow(GetButtonsPerRow());
        grid->SetItemsPosition();
        grid->Show();
        break;
    }
    case csColorCube: {
        if (itemPanel_) itemPanel_->Hide();
        if (spectrum_) spectrum_->Hide();
        TAdvColorCubePanel* cube = PreparePanel(cube_);
        if (!cube) return;
        cube->SetShowRGBHint(showRGBHint_);
        cube->ResetFloatingState();
        common(cube);
        cube->SetSelectedColor(selectedColor_);
        cube->ClearHotCell();
        cube->SetPanelSize();
        cube->SetBounds(0, 0, cube->GetWidth(), cube->GetHeight());
        cube->Show();
        break;
    }
    case csSpectrum: {
        if (itemPanel_) itemPanel_->Hide();
        if (cube_) cube_->Hide();
        TAdvColorSpectrumPanel* spectrum = PreparePanel(spectrum_);
        if (!spectrum) return;
        spectrum->ResetFloatingState();
        common(spectrum);
        spectrum->SetSelectedColor(selectedColor_);
        spectrum->SetSpectrum();
        spectrum->SetBounds(0, 0, spectrum->GetWidth(), spectrum->GetHeight());
        spectrum->Show();
        break;
    }
    }
}

void TAdvCustomOfficeColorSelector::DrawColorItem(TCanvas* c, int index, const TRect& r) {
    // Out-of-range indexes draw nothing. Swatches are 12x12 with a gray outline: a cell at left
    // 10, top 20 gives 13,23 to 25,35 at the 3-pixel inset.
    if (index < 0 || index >= GetTools()->Count()) return;
    TAdvSelectorItem* t = GetTools()->GetItem(index);
    const TColor colour = t->GetBackGroundColor();
    auto swatch = [&](int inset) {
        c->GetPen()->SetColor(clGray);
        c->GetPen()->SetStyle(psSolid);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(colour);
        c->Rectangle(r.Left + inset, r.Top + inset, r.Left + inset + 12, r.Top + inset + 12);
    };
    // Auto-size buttons show only the swatch, and nothing at all for clNone.
    if (t->GetItemType() == itAutoSizeButton) {
        if (colour != clNone) swatch(3);
        return;
    }
    if (colour != clNone) swatch(4);
    c->GetBrush()->SetStyle(bsClear);
    const AnsiString caption = t->GetCaption();
    if (caption.empty()) return;
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    // taCenter captions are centred; taRightJustify ones get no horizontal flag and start at the
    // left edge; other alignments draw no text.
    if (t->GetCaptionAlignment() == taCenter)
        DrawTextA(c->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &rc,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    else if (t->GetCaptionAlignment() == taRightJustify)
        DrawTextA(c->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &rc,
                  DT_VCENTER | DT_SINGLELINE);
}

namespace {
// Sizes a 32-bit bitmap with every pixel transparent (alpha 0).
void ClearGlyph(TBitmap* b, int w, int h) {
    b->SetPixelFormat(pf32bit);
    // Sizes below 1 become 1, e.g. a width of -2 from a button 1 pixel wide.
    b->SetSize(std::max(w, 1), std::max(h, 1));
    for (int y = 0; y < b->GetHeight(); ++y)
        std::memset(b->ScanLine(y), 0, static_cast<std::size_t>(b->GetWidth()) * 4);
}
} // namespace

// Puts the selected colour into the button glyph under the picture, over the bottom of the
// image-list image, or as a plain swatch; nothing happens when the colour is hidden, clNone or
// there is no bitmap.
void TAdvCustomOfficeColorSelector::DrawGlyph(TBitmap* bitmap) {
    if (!showSelectedColor_ || selectedColor_ == clNone || !bitmap) return;
    TCanvas* c = nullptr;
    TGDIPPicture* picture = GetPicture();
    if (!picture->GetEmpty() && picture->GetImageSizes()) {
        const int pw = picture->GetWidth(), ph = picture->GetHeight();
        // A 4-pixel colour bar sits under the picture, both clipped to the button less 3 and 2
        // pixels. Example: a 16x16 picture on a 40x22 button gives w 16, h 20 and a natural-size
        // picture; at height 18, h is 16 and the picture shrinks to 16x12.
        const int w = std::min(GetWidth() - 3, pw), h = std::min(GetHeight() - 2, ph + 4);
        ClearGlyph(bitmap, w, h);
        c = bitmap->GetCanvas();
        if (w == pw && h == ph + 4)
            picture->Draw(c, TRect(0, 0, pw, ph));
        else
            picture->Draw(c, TRect(0, 0, w, h - 4));
        c->GetPen()->SetColor(selectedColor_);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(selectedColor_);
        c->Rectangle(1, h - 4, w - 1, h);
        return;
    }
    TCustomImageList* images = GetImages();
    if (images && GetImageIndex() >= 0) {
        const int iw = images->GetWidth(), ih = images->GetHeight();
        // Here the bar covers the bottom 4 rows of the image area. Example: 16x16 images on a
        // 40x22 button give w 16, h 16; the image is drawn whole and rows 12 to 16 are filled.
        const int w = std::min(GetWidth() - 3, iw), h = std::min(GetHeight() - 2, ih);
        ClearGlyph(bitmap, w, h);
        c = bitmap->GetCanvas();
        if (w == iw && h == ih) {
            images->Draw(c, 0, 0, GetImageIndex());
        } else {
            TBitmap image;
            images->GetBitmap(GetImageIndex(), &image);
            // When clipped, the image is stretched into the area above the bar.
            StretchBlt(c->GetHandle(), 0, 0, w, h - 4, image.GetCanvas()->GetHandle(), 0, 0, iw, ih, SRCCOPY);
        }
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(selectedColor_);
        c->FillRect(TRect(0, h - 4, w, h));
        return;
    }
    TRect r = GetClientRect();
    // The drop-down arrow's 13 pixels come off the right or bottom edge first. Example: a 40x22
    // client with the arrow on the right gives right 27, w 23, h 18 and a swatch from 2,2 to
    // 21,16.
    if (GetDropDownButton()) (GetDropDownPosition() == dpRight ? r.Right : r.Bottom) -= 13;
    const int w = r.Right - 4, h = r.Bottom - 4;
    ClearGlyph(bitmap, w, h);
    c = bitmap->GetCanvas();
    c->GetPen()->SetColor(selectedColor_);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(selectedColor_);
    c->Rectangle(2, 2, w - 2, h - 2);
    // The caption sits beside the swatch only when it is shown and not empty.
    SetCaptionBesideGlyph(GetShowCaption() && !GetCaption().empty());
}

// ---------------------------------------------------------------------------------------------
// 3. Published classes

VCL_REGISTER_CLASS(TAdvOfficeColorSelector) {
    using T = TAdvOfficeColorSelector;
    Vcl::PublishWinControlProps(b);
    // Color is left out of the published set; the drop-down colours are published separately.
    b.Hide("Color");
    b.String("Caption", &T::GetCaption, &T::SetCaption, AnsiString())
        .Bool("AllowFloating", &T::GetAllowFloating, &T::SetAllowFloating, false)
        .Bool("CloseOnSelect", &T::GetCloseOnSelect, &T::SetCloseOnSelect, false)
        .Object("CaptionAppearance", &T::GetCaptionAppearance)
        .Object("DragGripAppearance", &T::GetDragGripAppearance)
        .Enum("DragGripPosition", &T::GetDragGripPosition, &T::SetDragGripPosition, {"gpTop", "gpBottom"},
              gpTop)
        .Bool("DropDownButton", &T::GetDropDownButton, &T::SetDropDownButton, false)
        .Bool("DropDownSplit", &T::GetDropDownSplit, &T::SetDropDownSplit, true)
        .Object("Appearance", &T::GetAppearance)
        .Enum("Layout", &T::GetLayout, &T::SetLayout,
              {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
               "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
              blGlyphLeft)
        .Enum("SelectionStyle", &T::GetSelectionStyle, &T::SetSelectionStyle,
              {"csDiscrete", "csColorCube", "csSpectrum"}, csDiscrete)
        .Bool("ShowSelectedColor", &T::GetShowSelectedColor, &T::SetShowSelectedColor, true)
        .Color("SelectedColor", &T::GetSelectedColor, &T::SetSelectedColor)
        .Bool("ShowRGBHint", &T::GetShowRGBHint, &T::SetShowRGBHint)
        .Bool("ShowCaption", &T::GetShowCaption, &T::SetShowCaption, false)
        .Color("BorderDropDownColor", &T::GetBorderDropDownColor, &T::SetBorderDropDownColor, clGray)
        .Color("ColorDropDown", &T::GetColorDropDown, &T::SetColorDropDown)
        .Color("ColorDropDownTo", &T::GetColorDropDownTo, &T::SetColorDropDownTo, clNone)
        .Color("ColorDropDownFloating", &T::GetColorDropDownFloating, &T::SetColorDropDownFloating)
        .Color("ColorDropDownFloatingTo", &T::GetColorDropDownFloatingTo, &T::SetColorDropDownFloatingTo,
               clNone)
        .Object("SelectionAppearance", &T::GetSelectionAppearance)
        .Collection("Tools", &T::GetTools)
        .String("Version", &T::GetVersion, &T::SetVersion, "1.1.2.1")
        .Event("OnDropDown", &T::OnDropDown)
        .Event("OnDropDownFloat", &T::OnDropDownFloat)
        .Event("OnDropDownClose", &T::OnDropDownClose)
        .Event("OnSelect", &T::OnSelect)
        .Event("OnSelectColor", &T::OnSelectColor);
}

TAdvOfficeColorSelector::TAdvOfficeColorSelector(TComponent* owner) : TAdvCustomOfficeColorSelector(owner) {
    FillDefaultTools();
}

// Clears first, so calling it again does not duplicate tools. Builds 42 tools: full-width
// "Automatic" with 0x000000 at index 0, the 40 table colours at 1 to 40, and full-width "More
// Colors..." with clNone at 41, which PanelItemSelected recognises by index.
void TAdvOfficeColorSelector::FillDefaultTools() {
    static const TColor colours[40] = {
        0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x353333, 0x333333, 0x000080, 0x0066FF,
        0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080, 0x0000FF, 0x0099FF, 0x00CC99, 0x669933,
        0xCCCC33, 0xFF6633, 0x800080, 0x999999, 0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00,
        0x663399, 0xC0C0C0, 0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};
    TAdvSelectorItems* tools = GetTools();
    tools->Clear();
    auto wide = [&](const char* caption, const char* hint, TColor colour) {
        TAdvSelectorItem* it = tools->Add();
        it->SetCaption(caption);
        it->SetHint(hint);
        it->SetBackGroundColor(colour);
        it->SetItemType(itFullWidthButton);
        it->SetCaptionAlignment(taCenter);
    };
    wide("Automatic", "Automatic", 0x000000);
    for (TColor c : colours)
        tools->Add()->SetBackGroundColor(c);
    wide("More Colors...", "More Colors", clNone);
}
