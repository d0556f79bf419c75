// Further controls: panel, image, shape, paint box, bevel, radio group and colour box.
#include "vcl/ExtCtrls.h"

#include "gdi/GdiQt.h"
#include "vcl/ControlsQt.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TPanel

VCL_REGISTER_CLASS(TCustomPanel) {}

// A new panel starts at 185 by 41.
TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
}

// Bevels, bevel width and border style all feed FrameWidth and so AlignRect; Realign runs before
// the repaint, while alignment only moves the caption and just repaints.
void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
    // Zero or negative widths become 1.
    v = std::clamp(v, 1, CoordinateLimit);
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

// The frame is the border width plus the width of each bevel that is not bvNone plus 1 for a
// single border: border 2, a raised outer bevel of width 1, no inner bevel and bsSingle give 2 + 1
// + 1 = 4.
int TCustomPanel::FrameWidth() const {
    int w = borderWidth_;
    if (bevelOuter_ != bvNone) w += bevelWidth_;
    if (bevelInner_ != bvNone) w += bevelWidth_;
    if (borderStyle_ == bsSingle) w += 1;
    return w;
}

// The client rectangle inset by FrameWidth on every side: a 185 by 41 client with a frame of 4
// gives (4, 4, 181, 37).
TRect TCustomPanel::AlignRect() const {
    TRect r = GetClientRect();
    int fw = FrameWidth();
    return TRect(r.Left + fw, r.Top + fw, r.Right - fw, r.Bottom - fw);
}

// CanvasFrame3D shrinks r by each ring it draws, so the single border, outer bevel, BorderWidth
// gap and inner bevel nest inward in that order, and the fill and caption get only what is left.
void TCustomPanel::Paint() {
    TCanvas* c = GetCanvas();
    TRect r(0, 0, width_, height_);
    if (borderStyle_ == bsSingle) Vcl::CanvasFrame3D(c, r, clWindowFrame, clWindowFrame, 1);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        bool raised = cut == bvRaised;
        Vcl::CanvasFrame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
                           bevelWidth_);
    };
    bevel(bevelOuter_);
    // The BorderWidth gap between the two bevels is stepped over here.
    r = TRect(r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_, r.Bottom - borderWidth_);
    bevel(bevelInner_);
    c->GetBrush()->SetColor(color_);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(r);
    // Without a caption, painting ends with the fill.
    if (GetCaption().empty()) return;
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    if (alignment_ == taCenter)
        flags |= DT_CENTER;
    else if (alignment_ == taRightJustify)
        flags |= DT_RIGHT;
    // A disabled panel draws its caption in clGrayText by changing the canvas font's colour.
    if (!enabled_) c->GetFont()->SetColor(clGrayText);
    Vcl::CanvasDrawText(c, GetCaption(), r, flags);
}

VCL_REGISTER_CLASS(TPanel) {
    Vcl::PublishWinControlProps(b);
    b.Enum("Alignment", &TPanel::GetAlignment, &TPanel::SetAlignment,
           {"taLeftJustify", "taRightJustify", "taCenter"}, taCenter)
        .Enum("BevelInner", &TPanel::GetBevelInner, &TPanel::SetBevelInner,
              {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, bvNone)
        .Enum("BevelOuter", &TPanel::GetBevelOuter, &TPanel::SetBevelOuter,
              {"bvNone", "bvLowered", "bvRaised", "bvSpace"}, bvRaised)
        .Int("BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth, 1)
        .Int("BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth, 0)
        .Enum("BorderStyle", &TPanel::GetBorderStyle, &TPanel::SetBorderStyle, {"bsNone", "bsSingle"}, bsNone)
        .String("Caption", &TPanel::GetCaption, &TPanel::SetCaption)
        .Bool("ParentBackground", &TPanel::GetParentBackground, &TPanel::SetParentBackground, false);
}

TPanel::TPanel(TComponent* owner) : TCustomPanel(owner) {}

// ---------------------------------------------------------------------------------------------
// TImage

VCL_REGISTER_CLASS(TImage) {
    Vcl::PublishControlProps(b);
    b.Bool("AutoSize", &TImage::GetAutoSize, &TImage::SetAutoSize, false)
        .Bool("Center", &TImage::GetCenter, &TImage::SetCenter, false)
        .Object("Picture", &TImage::GetPicture)
        .Bool("Proportional", &TImage::GetProportional, &TImage::SetProportional, false)
        .Bool("Stretch", &TImage::GetStretch, &TImage::SetStretch, false)
        .Bool("Transparent", &TImage::GetTransparent, &TImage::SetTransparent, false);
}

// Every change to the picture goes through PictureChanged, which reapplies transparency, autosize
// and a repaint.
TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

// The picture's OnChange is cleared so changes during teardown no longer reach this image.
TImage::~TImage() {
    picture_->OnChange = nullptr;
}

// With no graphic or an empty one, the picture first gets a blank bitmap the size of the control,
// at least 1 by 1; any other non-bitmap graphic throws.
TCanvas* TImage::GetCanvas() {
    if (!picture_->GetGraphic() || picture_->GetGraphic()->GetEmpty()) {
        TBitmap bmp;
        bmp.SetSize(std::max(1, width_), std::max(1, height_));
        picture_->SetGraphic(&bmp);
    }
    TBitmap* bmp = dynamic_cast<TBitmap*>(picture_->GetGraphic());
    if (!bmp) throw Exception("Can only modify an image if it contains a bitmap");
    // Drawing outside a paint lands in the bitmap; show it at the next paint.
    Invalidate();
    return bmp->GetCanvas();
}

void TImage::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    if (v == center_) return;
    center_ = v;
    Invalidate();
}

void TImage::SetProportional(bool v) {
    if (v == proportional_) return;
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    // The flag is pushed onto the current graphic here; PictureChanged sets it on graphics
    // assigned later.
    if (TGraphic* g = picture_->GetGraphic()) g->SetTransparent(v);
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustSize();
}

void TImage::AdjustSize() {
    // AutoSize does nothing while loading or for a picture with zero width or height, and it keeps
    // left and top.
    if (!autoSize_ || IsLoading()) return;
    if (picture_->GetWidth() > 0 && picture_->GetHeight() > 0)
        SetBounds(left_, top_, picture_->GetWidth(), picture_->GetHeight());
}

void TImage::PictureChanged() {
    if (TGraphic* g = picture_->GetGraphic()) {
        if (transparent_ && !g->GetTransparent()) g->SetTransparent(true);
    }
    AdjustSize();
    Invalidate();
}

// The picture's own size, scaled either when Stretch is set or when Proportional is set and the
// picture is larger than the control. Proportional keeps the aspect ratio: a 200 by 100 picture in
// a 100 by 100 image scales by min(0.5, 1.0) to 100 by 50. Proportional alone never enlarges a
// smaller picture, and Stretch without Proportional fills the control.
TRect TImage::DestRect() const {
    int pw = picture_->GetWidth(), ph = picture_->GetHeight();
    int w = pw, h = ph;
    if (stretch_ || (proportional_ && (pw > width_ || ph > height_))) {
        if (proportional_ && pw > 0 && ph > 0) {
            double scale = std::min(static_cast<double>(width_) / pw, static_cast<double>(height_) / ph);
            w = static_cast<int>(pw * scale);
            h = static_cast<int>(ph * scale);
        } else {
            w = width_;
            h = height_;
        }
    }
    int x = 0, y = 0;
    if (center_) {
        // Centering the 100 by 50 example gives y = 25 and the rectangle (0, 25, 100, 75); a
        // picture wider than the control gets a negative x, so its middle stays in the middle.
        x = (width_ - w) / 2;
        y = (height_ - h) / 2;
    }
    return TRect(x, y, x + w, y + h);
}

void TImage::WidgetPaint(QPainter& painter, const TRect& dirty) {
    // Opaque bitmaps (the live display image) are drawn from the bitmap's memory, only the exposed
    // part converted; everything else paints through the canvas.
    auto* bmp = dynamic_cast<TBitmap*>(picture_->GetGraphic());
    if (!bmp || bmp->GetEmpty() || bmp->GetTransparent()) {
        TGraphicControl::WidgetPaint(painter, dirty);
        return;
    }
    // A bitmap that yields no view falls back to the canvas path as well.
    QImage view = BitmapView(bmp->GetHandle());
    if (view.isNull()) {
        TGraphicControl::WidgetPaint(painter, dirty);
        return;
    }
    TRect d = DestRect();
    painter.save();
    // The clip limits drawing to the exposed part, and save and restore keep the painter unchanged
    // for the caller.
    painter.setClipRect(QRect(dirty.Left, dirty.Top, dirty.Width(), dirty.Height()));
    DrawBitmapView(painter, view, QRect(d.Left, d.Top, d.Width(), d.Height()));
    painter.restore();
}

void TImage::Paint() {
    TGraphic* g = picture_->GetGraphic();
    if (!g || g->GetEmpty()) return;
    // The control's canvas is named explicitly because TImage::GetCanvas would return the bitmap's
    // canvas and may create a bitmap.
    TCanvas* c = TGraphicControl::GetCanvas();
    TRect d = DestRect();
    // A destination the size of the graphic is drawn as is; any other size is stretched into it.
    if (d.Width() == g->GetWidth() && d.Height() == g->GetHeight())
        c->Draw(d.Left, d.Top, g);
    else
        c->StretchDraw(d, g);
}

// ---------------------------------------------------------------------------------------------
// TShape

VCL_REGISTER_CLASS(TShape) {
    Vcl::PublishControlProps(b);
    b.Object("Brush", &TShape::GetBrush)
        .Object("Pen", &TShape::GetPen)
        .Enum("Shape", &TShape::GetShape, &TShape::SetShape,
              {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"},
              stRectangle);
}

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // Any change to the pen or brush repaints the shape; the destructor clears both hooks.
    pen_->OnChange = [this](TObject*) { Invalidate(); };
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() {
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}

// The shape is inset by half the pen width so thick outlines stay inside the bounds. In a 65 by 65
// shape, pen width 1 gives x = 0 and w = 65, pen width 3 gives x = 1 and w = 63, and pen width 0
// gives w = 64.
void TShape::Paint() {
    TCanvas* c = TGraphicControl::GetCanvas();
    c->SetPen(pen_.get());
    c->SetBrush(brush_.get());
    int pw = pen_->GetWidth();
    int x = pw / 2, y = x;
    int w = width_ - pw + 1, h = height_ - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    // Square kinds take the shorter side and centre along the longer: w = 100, h = 60 gives x +=
    // 20 and w = 60.
    if (w < h && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
        y += (h - w) / 2;
        h = w;
    } else if (h < w && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
        x += (w - h) / 2;
        w = h;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        c->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        // Corners are rounded by a quarter of the shorter side, 15 for a 60-pixel square.
        c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
        break;
    case stEllipse:
    case stCircle:
        c->Ellipse(x, y, x + w, y + h);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TPaintBox and TBevel

VCL_REGISTER_CLASS(TPaintBox) {
    Vcl::PublishControlProps(b);
    b.Event("OnPaint", &TPaintBox::OnPaint);
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
}

// A paint box draws nothing of its own; all of its painting is OnPaint.
void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}

VCL_REGISTER_CLASS(TBevel) {
    Vcl::PublishControlProps(b);
    b.Enum("Shape", &TBevel::GetShape, &TBevel::SetShape,
           {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}, bsBox)
        .Enum("Style", &TBevel::GetStyle, &TBevel::SetStyle, {"bsLowered", "bsRaised"}, bsLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = TGraphicControl::GetCanvas();
    // Lowered puts the shadow first and the highlight second; raised swaps them.
    TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    TPen* pen = c->GetPen();
    pen->SetWidth(1);
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        pen->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    TRect r(0, 0, width_, height_);
    switch (shape_) {
    case bsBox:
        Vcl::CanvasFrame3D(c, r, c1, c2, 1);
        break;
    case bsFrame: {
        // Two one-pixel frames offset by one pixel: b in the second colour first, then a in the
        // first colour over it, which gives a groove when lowered and a ridge when raised.
        TRect a(0, 0, width_ - 1, height_ - 1), b(1, 1, width_, height_);
        Vcl::CanvasFrame3D(c, b, c2, c2, 1);
        Vcl::CanvasFrame3D(c, a, c1, c1, 1);
        break;
    }
    case bsTopLine:
        line(c1, 0, 0, width_, 0);
        line(c2, 0, 1, width_, 1);
        break;
    case bsBottomLine:
        // Bottom and right lines use the last two pixel rows or columns, mirroring top and left.
        line(c1, 0, height_ - 2, width_, height_ - 2);
        line(c2, 0, height_ - 1, width_, height_ - 1);
        break;
    case bsLeftLine:
        line(c1, 0, 0, 0, height_);
        line(c2, 1, 0, 1, height_);
        break;
    case bsRightLine:
        line(c1, width_ - 2, 0, width_ - 2, height_);
        line(c2, width_ - 1, 0, width_ - 1, height_);
        break;
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

VCL_REGISTER_CLASS(TCustomRadioGroup) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
    // Any change to Items rebuilds the buttons.
    items_->OnChange = [this](TObject*) { UpdateButtons(); };
}

// The buttons are created without an owner and are deleted only here and in UpdateButtons.
TCustomRadioGroup::~TCustomRadioGroup() {
    items_->OnChange = nullptr;
    for (TRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
}

void TCustomRadioGroup::SetColumns(int v) {
    v = std::clamp(v, 1, 16);
    if (v == columns_) return;
    columns_ = v;
    ArrangeButtons();
}

// Trims or grows the button list to the item count, then sets captions and checks with updating_
// raised so ButtonClicked ignores them. An index left at or past the new count becomes -1
// afterwards.
void TCustomRadioGroup::UpdateButtons() {
    while (static_cast<int>(buttons_.size()) > items_->Count()) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items_->Count()) {
        auto* b = new TRadioButton(nullptr);
        b->SetParent(this);
        // Each new button is parented to the group and reports its clicks with its own pointer, so
        // ButtonClicked can find its position.
        b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
        buttons_.push_back(b);
    }
    updating_ = true;
    for (int i = 0; i < items_->Count(); ++i) {
        buttons_[static_cast<std::size_t>(i)]->SetCaption(items_->Get(i));
        buttons_[static_cast<std::size_t>(i)]->SetChecked(i == itemIndex_);
    }
    updating_ = false;
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    ArrangeButtons();
}

// Buttons fill column by column. With 5 buttons in 2 columns, rows = 3 and button 3 lands at
// column 1, row 0. For a 185 by 105 group with a 13-pixel font: top 15, column width 87, row
// height 28, button height 17 and first y 20.
void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    int th = std::abs(font_->GetHeight());
    int count = static_cast<int>(buttons_.size());
    int rows = (count + columns_ - 1) / columns_;
    int top = th + 2;
    int areaW = width_ - 10, areaH = height_ - top - 4;
    int colW = areaW / columns_;
    int rowH = rows > 0 ? areaH / rows : areaH;
    for (int i = 0; i < count; ++i) {
        int col = i / rows, row = i % rows;
        int bh = std::max(th + 4, 17);
        int y = top + row * rowH + (rowH - bh) / 2;
        buttons_[static_cast<std::size_t>(i)]->SetBounds(8 + col * colW, y, colW - 2, bh);
    }
}

// Clicks raised by UpdateButtons or SetItemIndex, clicks from buttons not in the list, and clicks
// that leave a button unchecked are ignored; while loading, the index is taken without Click.
void TCustomRadioGroup::ButtonClicked(TRadioButton* b) {
    if (updating_) return;
    auto it = std::find(buttons_.begin(), buttons_.end(), b);
    if (it == buttons_.end() || !b->GetChecked()) return;
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    if (!IsLoading()) Click();
}

// While loading, the value is stored unclamped because the items may not be there yet; Loaded
// applies it later. Otherwise it is clamped to -1..Count-1, so 5 with 3 items becomes 2, and Click
// fires only on a real change.
void TCustomRadioGroup::SetItemIndex(int v) {
    if (IsLoading()) {
        itemIndex_ = v;
        return;
    }
    v = std::clamp(v, -1, items_->Count() - 1);
    if (v == itemIndex_) return;
    itemIndex_ = v;
    updating_ = true;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetChecked(static_cast<int>(i) == v);
    updating_ = false;
    Click();
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    // The buttons are built once loading ends, when both Items and ItemIndex are known.
    UpdateButtons();
}

void TCustomRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    ArrangeButtons();
}

void TCustomRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    ArrangeButtons();
}

VCL_REGISTER_CLASS(TRadioGroup) {
    Vcl::PublishWinControlProps(b);
    b.String("Caption", &TRadioGroup::GetCaption, &TRadioGroup::SetCaption)
        .Int("Columns", &TRadioGroup::GetColumns, &TRadioGroup::SetColumns, 1)
        .Int("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex, -1)
        .Strings("Items", &TRadioGroup::GetItems);
}

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}

// ---------------------------------------------------------------------------------------------
// TColorBox

namespace {
struct TNamedColor {
    TColor Color;
    const char* Name;
};
// The lists Fill offers, in display order within each group.
const TNamedColor kStandardColors[] = {
    {clBlack, "Black"},   {clMaroon, "Maroon"},   {clGreen, "Green"}, {clOlive, "Olive"},
    {clNavy, "Navy"},     {clPurple, "Purple"},   {clTeal, "Teal"},   {clGray, "Gray"},
    {clSilver, "Silver"}, {clRed, "Red"},         {clLime, "Lime"},   {clYellow, "Yellow"},
    {clBlue, "Blue"},     {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},   {clWhite, "White"}};
const TNamedColor kExtendedColors[] = {
    {clMoneyGreen, "Money Green"}, {clSkyBlue, "Sky Blue"}, {clCream, "Cream"}, {clMedGray, "Medium Gray"}};
const TNamedColor kSystemColors[] = {{clScrollBar, "ScrollBar"},
                                     {clBackground, "Background"},
                                     {clActiveCaption, "ActiveCaption"},
                                     {clInactiveCaption, "InactiveCaption"},
                                     {clMenu, "Menu"},
                                     {clWindow, "Window"},
                                     {clWindowFrame, "WindowFrame"},
                                     {clMenuText, "MenuText"},
                                     {clWindowText, "WindowText"},
                                     {clCaptionText, "CaptionText"},
                                     {clActiveBorder, "ActiveBorder"},
                                     {clInactiveBorder, "InactiveBorder"},
                                     {clAppWorkSpace, "AppWorkSpace"},
                                     {clHighlight, "Highlight"},
                                     {clHighlightText, "HighlightText"},
                                     {clBtnFace, "BtnFace"},
                                     {clBtnShadow, "BtnShadow"},
                                     {clGrayText, "GrayText"},
                                     {clBtnText, "BtnText"},
                                     {clInactiveCaptionText, "InactiveCaptionText"},
                                     {clBtnHighlight, "BtnHighlight"},
                                     {cl3DDkShadow, "3DDkShadow"},
                                     {cl3DLight, "3DLight"},
                                     {clInfoText, "InfoText"},
                                     {clInfoBk, "InfoBk"}};
} // namespace

VCL_REGISTER_CLASS(TColorBox) {
    Vcl::PublishWinControlProps(b);
    b.Color("DefaultColorColor", &TColorBox::GetDefaultColorColor, &TColorBox::SetDefaultColorColor, clBlack)
        .Int("DropDownCount", &TColorBox::GetDropDownCount, &TColorBox::SetDropDownCount, 8)
        .Int("ItemHeight", &TColorBox::GetItemHeight, &TColorBox::SetItemHeight, 16)
        .Color("NoneColorColor", &TColorBox::GetNoneColorColor, &TColorBox::SetNoneColorColor, clBlack)
        .Color("Selected", &TColorBox::GetSelected, &TColorBox::SetSelected, clBlack)
        .Set("Style", &TColorBox::GetStyle, &TColorBox::SetStyle,
             {"cbStandardColors", "cbExtendedColors", "cbSystemColors", "cbIncludeNone", "cbIncludeDefault",
              "cbCustomColor", "cbPrettyNames"},
             7u)
        .Event("OnChange", &TColorBox::OnChange)
        .Event("OnSelect", &TColorBox::OnSelect);
}

TColorBox::TColorBox(TComponent* owner) : TWinControl(owner) {
    combo_ = new QComboBox(widget_);
    combo_->show();
    // Index changes raise OnSelect then OnChange, except while Fill rebuilds the list; OnChange is
    // skipped when OnSelect freed the box, and the scope covers handlers that free it inside the
    // signal.
    QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int) {
        if (filling_) return;
        Vcl::TWidgetCallScope scope;
        TDestroyWatch watch(this);
        if (OnSelect) OnSelect(this);
        if (!watch.Destroyed() && OnChange) OnChange(this);
    });
    SetTabStop(true);
    // Focus given to the control goes to the combo.
    widget_->setFocusProxy(combo_);
    SetBounds(0, 0, 145, 22);
    Fill();
    FontChanged();
}

TColorBox::~TColorBox() {
    // Taking the list down may change the current index; nobody listens any more.
    combo_->disconnect();
}

// Rebuilds the list from the style bits in the order None, Default, standard, extended, system. It
// keeps the previous colour when it is still listed, otherwise picks the first item, or -1 for an
// empty list; filling_ keeps all of this from raising events.
void TColorBox::Fill() {
    filling_ = true;
    // Read before clearing; when nothing is selected this is pendingSelected_.
    TColor keep = GetSelected();
    colors_.clear();
    names_.clear();
    combo_->clear();
    auto add = [this](TColor c, const AnsiString& name) {
        colors_.push_back(c);
        names_.push_back(name);
        QPixmap swatch(16, 12);
        swatch.fill(Vcl::ToQColor(c));
        {
            QPainter p(&swatch);
            p.setPen(Qt::black);
            // The 16 by 12 swatch gets a one-pixel black outline on its edge pixels.
            p.drawRect(0, 0, 15, 11);
        }
        combo_->addItem(QIcon(swatch), Vcl::ToQString(name));
    };
    if (style_ & (1u << cbIncludeNone)) add(clNone, "None");
    if (style_ & (1u << cbIncludeDefault)) add(clDefault, "Default");
    if (style_ & (1u << cbStandardColors))
        for (const auto& c : kStandardColors)
            add(c.Color, c.Name);
    if (style_ & (1u << cbExtendedColors))
        for (const auto& c : kExtendedColors)
            add(c.Color, c.Name);
    if (style_ & (1u << cbSystemColors))
        for (const auto& c : kSystemColors)
            add(c.Color, c.Name);
    filling_ = false;
    auto it = std::find(colors_.begin(), colors_.end(), keep);
    filling_ = true;
    combo_->setCurrentIndex(it == colors_.end() ? (colors_.empty() ? -1 : 0)
                                                : static_cast<int>(it - colors_.begin()));
    filling_ = false;
}

TColor TColorBox::GetSelected() const {
    int i = combo_ ? combo_->currentIndex() : -1;
    // Returns the remembered colour when nothing valid is selected.
    if (i < 0 || i >= static_cast<int>(colors_.size())) return pendingSelected_;
    return colors_[static_cast<std::size_t>(i)];
}

void TColorBox::SetSelected(TColor c) {
    // Remembered even when not listed, so a later Fill or Loaded can select it. Selecting a listed
    // colour here raises OnSelect and OnChange through the signal.
    pendingSelected_ = c;
    auto it = std::find(colors_.begin(), colors_.end(), c);
    if (it != colors_.end()) combo_->setCurrentIndex(static_cast<int>(it - colors_.begin()));
}

void TColorBox::SetStyle(TColorBoxStyles s) {
    if (s == style_) return;
    style_ = s;
    Fill();
}

int TColorBox::GetItemIndex() const {
    return combo_->currentIndex();
}

void TColorBox::SetItemIndex(int i) {
    // Indexes are clamped to -1..Count-1.
    combo_->setCurrentIndex(std::clamp(i, -1, Count() - 1));
}

void TColorBox::UpdateWidgetGeometry() {
    TWinControl::UpdateWidgetGeometry();
    // The combo covers the whole control.
    combo_->setGeometry(0, 0, width_, height_);
}

void TColorBox::FontChanged() {
    TWinControl::FontChanged();
    combo_->setFont(Vcl::ToQFont(font_.get()));
}

void TColorBox::Loaded() {
    TWinControl::Loaded();
    // The remembered colour is matched again against the list as it stands once loading has
    // finished.
    SetSelected(pendingSelected_);
}
