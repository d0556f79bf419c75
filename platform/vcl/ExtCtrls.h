// Further controls: panel, image, shape, paint box, bevel, radio group and colour box.
// Used on the user-interface thread only.
#pragma once

#include "vcl/StdCtrls.h"

#include <memory>

class QComboBox;

// A panel with optional raised or lowered bevels and a centred caption; it holds other controls.
class TCustomPanel : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner);
    TBevelCut GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool GetParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool v) { parentBackground_ = v; }
    TRect AlignRect() const override;

protected:
    void Paint() override;
    int FrameWidth() const;

    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
    bool parentBackground_ = false;
};

class TPanel : public TCustomPanel {
    VCL_DECLARE_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* owner);
};

// Shows a picture. Its Canvas draws into the picture's bitmap (creating one of the control's size
// when the picture is empty); a change of the picture repaints the control.
class TImage : public TGraphicControl {
    VCL_DECLARE_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    TPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(TPicture* p) { picture_->Assign(p); }
    TCanvas* GetCanvas();
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);
    bool GetCenter() const { return center_; }
    void SetCenter(bool v);
    bool GetProportional() const { return proportional_; }
    void SetProportional(bool v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    // Where the picture is drawn inside the control.
    TRect DestRect() const;

protected:
    void Paint() override;
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void PictureChanged();
    void AdjustSize() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A rectangle, square, rounded rectangle, ellipse or circle drawn with Pen and Brush.
class TShape : public TGraphicControl {
    VCL_DECLARE_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType GetShape() const { return shape_; }
    void SetShape(TShapeType v);
    TPen* GetPen() const { return pen_.get(); }
    void SetPen(TPen* p) { pen_->Assign(p); }
    TBrush* GetBrush() const { return brush_.get(); }
    void SetBrush(TBrush* b) { brush_->Assign(b); }

protected:
    void Paint() override;

private:
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

// A control that draws nothing itself: its OnPaint draws through Canvas.
class TPaintBox : public TGraphicControl {
    VCL_DECLARE_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A 3-D box, frame or line.
class TBevel : public TGraphicControl {
    VCL_DECLARE_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape GetShape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle GetStyle() const { return style_; }
    void SetStyle(TBevelStyle v);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// A group box of radio buttons made from Items; ItemIndex is the checked one (-1: none).
// Changing ItemIndex, by code or by a click, fires OnClick (not while loading).
class TCustomRadioGroup : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* s) { items_->Assign(s); }
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v);
    int GetColumns() const { return columns_; }
    void SetColumns(int v);
    // The radio button of item i (platform and tests).
    TRadioButton* GetButton(int i) const { return buttons_.at(static_cast<std::size_t>(i)); }

protected:
    void Loaded() override;
    void Resize() override;
    void FontChanged() override;
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* b);

private:
    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
    VCL_DECLARE_CLASS(TRadioGroup, TCustomRadioGroup)
public:
    explicit TRadioGroup(TComponent* owner);
};

// Colour box styles (bits).
enum TColorBoxStyle {
    cbStandardColors,
    cbExtendedColors,
    cbSystemColors,
    cbIncludeNone,
    cbIncludeDefault,
    cbCustomColor,
    cbPrettyNames
};
using TColorBoxStyles = unsigned;

// A drop-down list of colours with their names; Selected is the chosen colour.
class TColorBox : public TWinControl {
    VCL_DECLARE_CLASS(TColorBox, TWinControl)
public:
    explicit TColorBox(TComponent* owner);
    ~TColorBox() override;
    TColor GetSelected() const;
    void SetSelected(TColor c);
    TColorBoxStyles GetStyle() const { return style_; }
    void SetStyle(TColorBoxStyles s);
    TColor GetDefaultColorColor() const { return defaultColor_; }
    void SetDefaultColorColor(TColor c) { defaultColor_ = c; }
    TColor GetNoneColorColor() const { return noneColor_; }
    void SetNoneColorColor(TColor c) { noneColor_ = c; }
    int GetItemIndex() const;
    void SetItemIndex(int i);
    int Count() const { return static_cast<int>(colors_.size()); }
    TColor GetColorAt(int i) const { return colors_.at(static_cast<std::size_t>(i)); }
    AnsiString GetColorName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
    int GetDropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v) { dropDownCount_ = v; }
    int GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

protected:
    void UpdateWidgetGeometry() override;
    void FontChanged() override;
    void Loaded() override;
    void Fill();

private:
    QComboBox* combo_ = nullptr;
    TColorBoxStyles style_ = (1u << cbStandardColors) | (1u << cbExtendedColors) | (1u << cbSystemColors);
    std::vector<TColor> colors_;
    std::vector<AnsiString> names_;
    TColor defaultColor_ = clBlack;
    TColor noneColor_ = clBlack;
    TColor pendingSelected_ = clBlack;
    int dropDownCount_ = 8;
    int itemHeight_ = 16;
    bool filling_ = false;
};
