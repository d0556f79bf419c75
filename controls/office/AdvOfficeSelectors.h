// The office selectors: the painting routines and appearances of their drop-downs, the tool items,
// the drop-down window and its panels (item grid, colour cube, colour spectrum), the office
// selector button and the colour selector.
//
// Sections: 1 painting routines - 2 appearances - 3 items - 4 pure layout rules - 5 panels and
// the drop-down window - 6 the selector buttons.
#pragma once

#include "office/AdvGlowButton.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

#include <functional>
#include <memory>

enum TGradientDirection { gdVertical, gdHorizontal };
enum TGripPosition { gpTop, gpBottom };
enum TSelectorItemType { itAutoSizeButton, itFullWidthButton, itCaption };
enum TColorSelectionStyle { csDiscrete, csColorCube, csSpectrum };

// The screen cursor number of the spectrum's pipette.
inline constexpr int crSpectrumPipette = 54;

// ---------------------------------------------------------------------------------------------
// 1. Painting routines

// Fills the rectangle with `steps` bands (0 counts as 1) from `from` towards `to`; band i takes
// from + round(i x step) per channel, so the last band stops one step short of `to`.
void DrawGradient(TCanvas* canvas, TColor from, TColor to, bool horizontal, const TRect& r, int steps);
// The close cross of size s, both diagonals two pixels wide, centred in r.
void DrawCross(TCanvas* canvas, const TRect& r, TColor color, int size);
// Background and border of an item, grip or close button: a lower (mirror) and an upper half
// filled by their gradient kinds, and a rounded or square frame unless the border is clNone.
void DrawVistaGradient(TCanvas* canvas, const TRect& r, TColor color, TColor colorTo, TColor mirror,
                       TColor mirrorTo, TColor border, TGDIPGradient gradient, TGDIPGradient gradientMirror,
                       bool enabled, bool rounded);

// ---------------------------------------------------------------------------------------------
// 2. Appearances (owned by the selector, copied into each panel it builds)

// A property whose setter stores the value (when it differs, with `compare`) and then runs
// `notify`; the field is named after the property.
#define SELECTOR_PROP(Type, Name, init, compare, notify)                                                     \
public:                                                                                                      \
    Type Get##Name() const {                                                                                 \
        return Name##_;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type v) {                                                                                 \
        if (compare && v == Name##_) return;                                                                 \
        Name##_ = v;                                                                                         \
        notify;                                                                                              \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    Type Name##_ = init;

// Item colours of the grid per state, with their text colours.
class TSelectionAppearance : public TGlowButtonAppearance {
    VCL_DECLARE_CLASS(TSelectionAppearance, TGlowButtonAppearance)
public:
    void Assign(const TPersistent* source) override;
    SELECTOR_PROP(TColor, TextColor, clBlack, true, Changed())
    SELECTOR_PROP(TColor, TextColorHot, clWhite, true, Changed())
    SELECTOR_PROP(TColor, TextColorDown, clWhite, true, Changed())
    SELECTOR_PROP(TColor, TextColorChecked, clBlack, true, Changed())
    SELECTOR_PROP(TColor, TextColorDisabled, clGray, true, Changed())
    SELECTOR_PROP(bool, Rounded, false, true, Changed())
};

// Drag-grip colours: two halves and a border. Setters notify only on change.
class TVistaBackground : public TPersistent {
    VCL_DECLARE_CLASS(TVistaBackground, TPersistent)
public:
    void Assign(const TPersistent* source) override;
    SELECTOR_PROP(int, Steps, 64, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, Color, clWhite, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, ColorTo, clWhite, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, ColorMirror, clSilver, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, ColorMirrorTo, clWhite, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, BorderColor, clGray, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TGDIPGradient, GradientMirror, ggVertical, true, if (OnChange) OnChange(this))
    SELECTOR_PROP(TGDIPGradient, Gradient, ggVertical, true, if (OnChange) OnChange(this))
public:
    TNotifyEvent OnChange;
};

// The grip's colours while the mouse is over it (plain fields).
class TVistaBackgroundHot : public TVistaBackground {
    VCL_DECLARE_CLASS(TVistaBackgroundHot, TVistaBackground)
public:
    void Assign(const TPersistent* source) override;
    TColor ColorHot = 0xF5F0E1, ColorHotTo = 0xF9D2B2, ColorMirrorHot = 0xF5C8AD, ColorMirrorHotTo = 0xFFF8F4;
    TColor BorderColorHot = 0xFF0000;
    TGDIPGradient GradientHot = ggRadial, GradientMirrorHot = ggRadial;
};

// A gradient band with a border; setters always notify.
class TGradientBackground : public TPersistent {
    VCL_DECLARE_CLASS(TGradientBackground, TPersistent)
public:
    void Assign(const TPersistent* source) override;
    SELECTOR_PROP(int, Steps, 64, false, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, Color, clWhite, false, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, ColorTo, clBtnFace, false, if (OnChange) OnChange(this))
    SELECTOR_PROP(TGradientDirection, Direction, gdHorizontal, false, if (OnChange) OnChange(this))
    SELECTOR_PROP(TColor, BorderColor, clNone, false, if (OnChange) OnChange(this))
public:
    TNotifyEvent OnChange;
};

// The floating panel's caption bar and its close button.
class TGradientCaption : public TGradientBackground {
    VCL_DECLARE_CLASS(TGradientCaption, TGradientBackground)
public:
    TGradientCaption();
    void Assign(const TPersistent* source) override;
    TColor GetTextColor() const { return textColor_; }
    void SetTextColor(TColor v) { textColor_ = v; }
    TColor GetTextColorDown() const { return textColorDown_; }
    void SetTextColorDown(TColor v) { textColorDown_ = v; }
    TColor GetTextColorHot() const { return textColorHot_; }
    void SetTextColorHot(TColor v) { textColorHot_ = v; }
    TGlowButtonAppearance* GetButtonAppearance() const { return buttonAppearance_.get(); }
    void SetButtonAppearance(const TGlowButtonAppearance* v) { buttonAppearance_->Assign(v); }

private:
    TColor textColor_ = clWhite, textColorDown_ = clBlack, textColorHot_ = clBlack;
    std::unique_ptr<TGlowButtonAppearance> buttonAppearance_ = std::make_unique<TGlowButtonAppearance>();
};

// ---------------------------------------------------------------------------------------------
// 3. Items

// One tool of a selector, or one item of its grid, with its layout rectangle.
class TAdvSelectorItem : public TCollectionItem {
    VCL_DECLARE_CLASS(TAdvSelectorItem, TCollectionItem)
public:
    explicit TAdvSelectorItem(TCollection* collection) : TCollectionItem(collection) {}
    // Copies the nine properties of another item.
    void Assign(const TPersistent* source) override;
    TColor GetBackGroundColor() const { return backGroundColor_; }
    void SetBackGroundColor(TColor v) { backGroundColor_ = v; }
    const AnsiString& GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v) { caption_ = v; }
    TAlignment GetCaptionAlignment() const { return captionAlignment_; }
    void SetCaptionAlignment(TAlignment v) { captionAlignment_ = v; }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    const AnsiString& GetHint() const { return hint_; }
    void SetHint(const AnsiString& v) { hint_ = v; }
    const AnsiString& GetValue() const { return value_; }
    void SetValue(const AnsiString& v) { value_ = v; }
    bool GetEnable() const { return enable_; }
    void SetEnable(bool v) { enable_ = v; }
    TSelectorItemType GetItemType() const { return itemType_; }
    void SetItemType(TSelectorItemType v) { itemType_ = v; }
    int GetTag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    TRect ItemRect;

private:
    TColor backGroundColor_ = clNone;
    AnsiString caption_;
    TAlignment captionAlignment_ = taCenter;
    int imageIndex_ = -1;
    AnsiString hint_;
    AnsiString value_;
    bool enable_ = true;
    TSelectorItemType itemType_ = itAutoSizeButton;
    int tag_ = 0;
};

class TAdvSelectorItems : public TCollectionOf<TAdvSelectorItem> {
public:
    explicit TAdvSelectorItems(TPersistent* owner) : TCollectionOf<TAdvSelectorItem>(owner) {}
};

// ---------------------------------------------------------------------------------------------
// 4. Pure layout rules

// Where a drop-down of size (w, h) opens for a button whose bottom-left corner is at screen point
// p, inside a work area.
struct TDropDownPlace {
    int Left = 0, Top = 0;
    bool Upward = false, RightAligned = false;
};
TDropDownPlace DropDownPlacement(const TPoint& p, int buttonWidth, int buttonHeight, int w, int h,
                                 const TRect& workArea);
// The window's own hit test: HTBOTTOMRIGHT (17) in the bottom-right 10 x 10 pixels, else 0.
LRESULT DropDownHitTest(int x, int y, int width, int height);
// A panel's caption bar (while floating), close button and drag grip (docked with AllowFloating).
TRect PanelCaptionRect(int width, bool floating);
TRect PanelCloseRect(const TRect& caption);
TRect PanelGripRect(int width, int height, bool allowFloating, bool floating, TGripPosition position);

// The grid of items: sizes and rectangles as SetItemsPosition lays them out. Text widths come
// from `measure` (tw of a text); th is the height of "gh".
struct TGridMetrics {
    int MinButtonWidth = 16, MinButtonHeight = 16, ButtonMargin = 3, ButtonsPerRow = 1;
    int TopMargin = 4, LeftMargin = 4, CaptionItemHeight = 20;
    int ImageWidth = 0, ImageHeight = 0; // 0 without images
    bool AllowFloating = false, Floating = false;
    TGripPosition GripPosition = gpTop;
};
struct TGridLayout {
    int ButtonWidth = 0, ButtonHeight = 0, Width = 0, Height = 0, WidestCaption = 0;
    std::vector<TRect> Rects;
};
TGridLayout LayoutGrid(const TGridMetrics& m, const std::vector<const TAdvSelectorItem*>& items,
                       const std::function<int(const AnsiString&)>& textWidth, int textHeight);

// The cube's 127 cell centres (index 0 is cell 1) and colours; the cell at a point (1..127, or -1).
struct TCubeCell {
    int X = 0, Y = 0;
    TColor Color = 0;
};
const std::vector<TCubeCell>& CubeCells();
int CubeCellAt(int x, int y);
AnsiString CubeHint(TColor color);

// ---------------------------------------------------------------------------------------------
// 5. Panels and the drop-down window

class TSelectorDropDownWindow;

// The frame shared by the selector panels: background, window border, drag grip, tear-off into a
// floating window with a caption bar and a close button. Owns its two appearances.
class TAdvCustomSelectorPanel : public TCustomPanel {
    VCL_DECLARE_CLASS(TAdvCustomSelectorPanel, TCustomPanel)
public:
    explicit TAdvCustomSelectorPanel(TComponent* owner);
    ~TAdvCustomSelectorPanel() override;

    TColor GetColorTo() const { return colorTo_; }
    void SetColorTo(TColor v) { colorTo_ = v; }
    TGradientDirection GetGradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TGradientDirection v) { gradientDirection_ = v; }
    TColor GetWindowBorderColor() const { return windowBorderColor_; }
    void SetWindowBorderColor(TColor v) { windowBorderColor_ = v; }
    bool GetAllowFloating() const { return allowFloating_; }
    void SetAllowFloating(bool v) { allowFloating_ = v; }
    TVistaBackgroundHot* GetDragGripAppearance() const { return dragGrip_.get(); }
    void SetDragGripAppearance(const TVistaBackgroundHot* v) { dragGrip_->Assign(v); }
    TGripPosition GetGripPosition() const { return gripPosition_; }
    void SetGripPosition(TGripPosition v) { gripPosition_ = v; }
    TGradientCaption* GetCaptionAppearance() const { return captionAppearance_.get(); }
    void SetCaptionAppearance(const TGradientCaption* v) { captionAppearance_->Assign(v); }
    TColor GetColorFloating() const { return colorFloating_; }
    void SetColorFloating(TColor v) { colorFloating_ = v; }
    TColor GetColorFloatingTo() const { return colorFloatingTo_; }
    void SetColorFloatingTo(TColor v) { colorFloatingTo_ = v; }
    bool GetFloating() const { return floating_; }
    bool GetGripHot() const { return gripHot_; }
    bool GetCloseHot() const { return closeHot_; }
    bool GetCloseDown() const { return closeDown_; }
    TSelectorDropDownWindow* GetWindow() const { return window_; }

    virtual void ResetPressedState() {}
    virtual int GetPanelHeight() { return GetHeight(); }
    virtual void SetFloating(bool value);
    void ResetFloatingState();
    TRect CaptionRect() const { return PanelCaptionRect(GetWidth(), floating_); }
    TRect CloseRect() const { return PanelCloseRect(CaptionRect()); }
    TRect GripRect() const {
        return PanelGripRect(GetWidth(), GetHeight(), allowFloating_, floating_, gripPosition_);
    }

    TNotifyEvent OnPanelMouseUp;
    TNotifyEvent OnFloating;
    TNotifyEvent OnCloseBtnClick;

protected:
    friend class TSelectorDropDownWindow;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void DrawCloseButton(TCanvas* c);
    // Starts a move of the window that holds the panel.
    void DragWindow();

    TComponent* ownerRef_;
    TColor colorTo_ = clNone;
    TGradientDirection gradientDirection_ = gdHorizontal;
    TColor windowBorderColor_ = clGray;
    bool allowFloating_ = false;
    std::unique_ptr<TVistaBackgroundHot> dragGrip_;
    TGripPosition gripPosition_ = gpTop;
    bool gripHot_ = false, floating_ = false;
    std::unique_ptr<TGradientCaption> captionAppearance_;
    bool closeHot_ = false, closeDown_ = false;
    TColor colorFloatingTo_ = clNone, colorFloating_ = 0xF9DBC4;
    TSelectorDropDownWindow* window_ = nullptr;
};

using THotToolEvent = std::function<void(TObject* Sender, int HotItemIndex)>;
using TItemDrawEvent = std::function<void(TObject* Sender, int Index, const TRect& R)>;

// The grid of tools: small buttons in rows, full-width buttons and caption rows. Owns its items.
class TAdvSelectorPanel : public TAdvCustomSelectorPanel {
    VCL_DECLARE_CLASS(TAdvSelectorPanel, TAdvCustomSelectorPanel)
public:
    explicit TAdvSelectorPanel(TComponent* owner);
    ~TAdvSelectorPanel() override;

    TAdvSelectorItems* GetItems() const { return items_.get(); }
    int GetItemIndex() const { return itemIndex_; }
    // Takes only an enabled, non-caption item below the count; negative clears.
    void SetItemIndex(int i);
    int GetHotItem() const { return hotItem_; }
    int GetPressedItem() const { return pressedItem_; }
    int GetButtonsPerRow() const { return buttonsPerRow_; }
    void SetButtonsPerRow(int v) { buttonsPerRow_ = std::clamp(v, 1, 16); }
    int GetButtonMargin() const { return buttonMargin_; }
    void SetButtonMargin(int v) { buttonMargin_ = v; }
    TCustomImageList* GetImages() const { return images_; }
    void SetImages(TCustomImageList* v) { images_ = v; }
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { borderColor_ = v; }
    void SetMinButtonSize(int w, int h) {
        minButtonWidth_ = w;
        minButtonHeight_ = h;
    }
    TSelectionAppearance* GetSelectionAppearance() const { return selection_.get(); }
    void SetSelectionAppearance(const TSelectionAppearance* v) { selection_->Assign(v); }
    bool GetCaptionWithImage() const { return captionWithImage_; }
    void SetCaptionWithImage(bool v) { captionWithImage_ = v; }
    bool GetMousePressed() const { return mousePressed_; }
    int GetWidestCaption() const { return widestCaption_; }

    void ResetPressedState() override;
    int ItemAtPos(int x, int y) const;
    // Lays the items out and sizes the panel.
    void SetItemsPosition();
    void DrawItem(int index, bool redrawOnly);

    TNotifyEvent OnSelect;
    THotToolEvent OnHotTool;
    TItemDrawEvent OnDrawItem;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;

private:
    std::unique_ptr<TAdvSelectorItems> items_;
    std::unique_ptr<TSelectionAppearance> selection_;
    int itemIndex_ = -1, hotItem_ = -1, pressedItem_ = -1;
    int buttonsPerRow_ = 1, buttonMargin_ = 3, minButtonWidth_ = 16, minButtonHeight_ = 16;
    int widestCaption_ = 0;
    TCustomImageList* images_ = nullptr;
    TColor borderColor_ = clNone;
    bool captionWithImage_ = false, mousePressed_ = false;
};

// 127 hexagonal colour cells; hovering shows the cell's RGB hint, a click selects its colour.
class TAdvColorCubePanel : public TAdvCustomSelectorPanel {
    VCL_DECLARE_CLASS(TAdvColorCubePanel, TAdvCustomSelectorPanel)
public:
    explicit TAdvColorCubePanel(TComponent* owner);
    TColor GetSelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor v) { SelectByColor(v, -1); }
    // SelectedColor := c; the selected cell is n when 1..127, else the first cell of colour c.
    void SelectByColor(TColor c, int n);
    int GetSelectedCell() const { return selectedCell_; }
    int GetHotCell() const { return hotCell_; }
    void ClearHotCell() { hotCell_ = -1; }
    bool GetShowRGBHint() const { return showRGBHint_; }
    void SetShowRGBHint(bool v);
    // Width 182; height 160, 168 with AllowFloating, 180 while floating.
    void SetPanelSize();
    void DrawCell(TCanvas* c, int index);
    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TColor selectedColor_ = clNone;
    int selectedCell_ = -1, hotCell_ = -1;
    bool showRGBHint_ = true;
};

// A 128 x 128 spectrum picture; hovering previews the colour under the mouse, a click takes it.
class TAdvColorSpectrumPanel : public TAdvCustomSelectorPanel {
    VCL_DECLARE_CLASS(TAdvColorSpectrumPanel, TAdvCustomSelectorPanel)
public:
    explicit TAdvColorSpectrumPanel(TComponent* owner);
    TColor GetSelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor v) { selectedColor_ = v; }
    TColor GetHoverColor() const { return hoverColor_; }
    TImage* GetSpectrumImage() const { return image_; }
    TRect HoverSwatch() const { return hoverSwatch_; }
    TRect SelectedSwatch() const { return selectedSwatch_; }
    // Sizes the panel (150 x 174/182/194) and places the picture and the swatches.
    void SetSpectrum();
    TNotifyEvent OnSelect;

protected:
    void Paint() override;

private:
    void ImageMove(int x, int y);
    void ImageDown();
    TImage* image_ = nullptr; // owned as a child component
    TColor hoverColor_ = clNone, selectedColor_ = clWhite;
    TRect hoverSwatch_, selectedSwatch_;
};

class TAdvCustomOfficeSelector;

// The borderless window a selector drops down; holds one panel, hides when it loses activation
// (unless its panel floats) and is freed by its selector after hiding.
class TSelectorDropDownWindow : public TForm {
    VCL_DECLARE_CLASS(TSelectorDropDownWindow, TForm)
public:
    explicit TSelectorDropDownWindow(TComponent* owner);
    ~TSelectorDropDownWindow() override;
    TAdvCustomSelectorPanel* GetSelectorPanel() const { return panel_; }
    void SetSelectorPanel(TAdvCustomSelectorPanel* v);
    bool GetHideOnDeactivate() const { return hideOnDeactivate_; }
    void SetHideOnDeactivate(bool v) { hideOnDeactivate_ = v; }
    bool GetOpenedUpward() const { return upward_; }
    bool GetRightAligned() const { return rightAligned_; }
    bool GetShownFlag() const { return shown_; }
    // Height and width from the panel; nothing without one.
    void FitToPanel();
    // Places the window under or above the owner button and shows it.
    void ShowUnder(TControl* button);
    // The activation handling: focus the panel, or hide when deactivated.
    void Activated(bool active);

private:
    TAdvCustomSelectorPanel* panel_ = nullptr;
    bool hideOnDeactivate_ = true, upward_ = false, shown_ = false, rightAligned_ = false;
    TTimer* hideTimer_ = nullptr;
};

using TSelectEvent = std::function<void(TObject* Sender, int Index, TAdvSelectorItem* Item)>;
using TSelectorDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int Index, const TRect& R)>;

// A glow button that owns a list of tools and drops down a panel from which the user picks one.
// Owns its tools and appearances; the drop-down window (and its panels) are made at each opening
// and forgotten when the window frees itself. User-interface thread only.
class TAdvCustomOfficeSelector : public TAdvCustomGlowButton {
    VCL_DECLARE_CLASS(TAdvCustomOfficeSelector, TAdvCustomGlowButton)
public:
    explicit TAdvCustomOfficeSelector(TComponent* owner);
    ~TAdvCustomOfficeSelector() override;

    DWORD GetVersionNr() const override;
    void SetComponentStyle(BYTE style) override;

    TAdvSelectorItems* GetTools() const { return tools_.get(); }
    // Copies the items: the selector keeps owning its own collection.
    void SetTools(const TAdvSelectorItems* v) { tools_->Assign(v); }
    int GetSelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    int GetStoredIndex() const { return storedIndex_; }
    int GetButtonsPerRow() const { return buttonsPerRow_; }
    void SetButtonsPerRow(int v) { buttonsPerRow_ = std::clamp(v, 1, 16); }
    TColor GetColorDropDown() const { return colorDropDown_; }
    void SetColorDropDown(TColor v) { colorDropDown_ = v; }
    TColor GetColorDropDownTo() const { return colorDropDownTo_; }
    void SetColorDropDownTo(TColor v) { colorDropDownTo_ = v; }
    TColor GetBorderDropDownColor() const { return borderDropDownColor_; }
    void SetBorderDropDownColor(TColor v) { borderDropDownColor_ = v; }
    TColor GetColorDropDownFloating() const { return colorDropDownFloating_; }
    void SetColorDropDownFloating(TColor v) { colorDropDownFloating_ = v; }
    TColor GetColorDropDownFloatingTo() const { return colorDropDownFloatingTo_; }
    void SetColorDropDownFloatingTo(TColor v) { colorDropDownFloatingTo_ = v; }
    TSelectionAppearance* GetSelectionAppearance() const { return selection_.get(); }
    void SetSelectionAppearance(const TSelectionAppearance* v) { selection_->Assign(v); }
    TVistaBackgroundHot* GetDragGripAppearance() const { return dragGrip_.get(); }
    void SetDragGripAppearance(const TVistaBackgroundHot* v) { dragGrip_->Assign(v); }
    TGradientCaption* GetCaptionAppearance() const { return captionAppearance_.get(); }
    void SetCaptionAppearance(const TGradientCaption* v) { captionAppearance_->Assign(v); }
    bool GetAllowFloating() const { return allowFloating_; }
    void SetAllowFloating(bool v) { allowFloating_ = v; }
    bool GetCloseOnSelect() const { return closeOnSelect_; }
    void SetCloseOnSelect(bool v) { closeOnSelect_ = v; }
    TGripPosition GetDragGripPosition() const { return dragGripPosition_; }
    void SetDragGripPosition(TGripPosition v) { dragGripPosition_ = v; }
    TCustomImageList* GetToolImages() const { return toolImages_; }
    void SetToolImages(TCustomImageList* v);
    bool GetSelectorPressed() const { return pressedFlag_; }

    TSelectorDropDownWindow* GetDropDownWindow() const { return window_; }
    TAdvSelectorPanel* GetItemPanel() const { return itemPanel_; }
    void ShowDropDown();
    void HideDropDown();

    TNotifyEvent OnDropDown; // after the drop-down is shown (the glow button's own stays unused)
    TSelectEvent OnSelect;
    THotToolEvent OnHotTool;
    TSelectorDrawItemEvent OnDrawItem;
    TNotifyEvent OnDropDownFloat;
    TNotifyEvent OnDropDownClose;

protected:
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(WORD& key, TShiftState shift) override;

    virtual void PanelItemSelected();
    virtual void DrawSelection(const TRect&) {}
    virtual void CreateSelectorPanel();
    virtual void DoSelect(int index, TAdvSelectorItem* item);
    virtual void DropDownWindowClose(TObject* sender, TCloseAction& action);
    void ClickAction();
    void WindowHidden();
    void HideIfNotFloating(TAdvCustomSelectorPanel* panel);

    TSelectorDropDownWindow* window_ = nullptr; // owned as a component while it lives
    TAdvSelectorPanel* itemPanel_ = nullptr;    // owned by the window

private:
    bool pressedFlag_ = false, hotFlag_ = false;
    TCustomImageList* toolImages_ = nullptr;
    TColor colorDropDownTo_ = clNone, colorDropDown_ = 0xF7F8F9, borderDropDownColor_ = clGray;
    int selectedIndex_ = -1, storedIndex_ = -1, buttonsPerRow_ = 1;
    std::unique_ptr<TAdvSelectorItems> tools_;
    std::unique_ptr<TSelectionAppearance> selection_;
    bool allowFloating_ = false, closeOnSelect_ = false;
    std::unique_ptr<TVistaBackgroundHot> dragGrip_;
    TGripPosition dragGripPosition_ = gpTop;
    std::unique_ptr<TGradientCaption> captionAppearance_;
    TColor colorDropDownFloatingTo_ = clNone, colorDropDownFloating_ = 0xF9DBC4;
};

using TColorSelectEvent = std::function<void(TObject* Sender, TColor AColor)>;

// The colour selector: the glyph shows the selected colour; the drop-down is the grid of tools,
// the colour cube or the spectrum.
class TAdvCustomOfficeColorSelector : public TAdvCustomOfficeSelector {
    VCL_DECLARE_CLASS(TAdvCustomOfficeColorSelector, TAdvCustomOfficeSelector)
public:
    explicit TAdvCustomOfficeColorSelector(TComponent* owner);
    ~TAdvCustomOfficeColorSelector() override;
    TColorSelectionStyle GetSelectionStyle() const { return selectionStyle_; }
    void SetSelectionStyle(TColorSelectionStyle v) { selectionStyle_ = v; }
    bool GetShowSelectedColor() const { return showSelectedColor_; }
    void SetShowSelectedColor(bool v);
    TColor GetSelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor v);
    bool GetShowRGBHint() const { return showRGBHint_; }
    void SetShowRGBHint(bool v) { showRGBHint_ = v; }
    TAdvColorCubePanel* GetCubePanel() const { return cube_; }
    TAdvColorSpectrumPanel* GetSpectrumPanel() const { return spectrum_; }
    // Draws a tool's swatch and caption into the grid (its OnDrawItem).
    void DrawColorItem(TCanvas* canvas, int index, const TRect& r);

    TColorSelectEvent OnSelectColor;

protected:
    void DrawGlyph(TBitmap* bitmap) override;
    void PanelItemSelected() override;
    void CreateSelectorPanel() override;
    void DoSelect(int index, TAdvSelectorItem* item) override;
    void DropDownWindowClose(TObject* sender, TCloseAction& action) override;
    void Notification(TComponent* component, bool removing) override;
    virtual void FillDefaultTools() {}

private:
    template <class P> P* PreparePanel(P*& panel);
    TAdvColorCubePanel* cube_ = nullptr;
    TAdvColorSpectrumPanel* spectrum_ = nullptr;
    TColorSelectionStyle selectionStyle_ = csDiscrete;
    bool showSelectedColor_ = true;
    TColor selectedColor_ = clNone;
    bool showRGBHint_ = true;
};

// The colour selector as forms place it, with the 42 default tools.
class TAdvOfficeColorSelector : public TAdvCustomOfficeColorSelector {
    VCL_DECLARE_CLASS(TAdvOfficeColorSelector, TAdvCustomOfficeColorSelector)
public:
    explicit TAdvOfficeColorSelector(TComponent* owner);

protected:
    void FillDefaultTools() override;
};
